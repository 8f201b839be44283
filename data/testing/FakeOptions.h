// A parsed command line for the tests: options with or without a value.
#pragma once

#include <String.h>

#include <vk/ILaunchArgs.h>

#include <qvl/ObjectImpl.h>
#include <qvl/Result.h>

#include <map>
#include <string>

namespace cliptest {

// Answers option queries from a fixed map in which an empty text stands for an option given
// without a value. Positional arguments and iteration are not supported and return
// STATUS_NOT_IMPLEMENTED.
class FakeOptions : public vk::ICommandLineParameters, public qvl::ObjectImpl {
public:
    explicit FakeOptions(std::map<std::string, std::string> options) : m_options(std::move(options)) {}
    QVL_IMPLEMENT_OBJECT(FakeOptions)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::ICommandLineParameters>(ICommandLineParameters::IID(), this),
                                    qvl::QueryPart<vk::ICommandLineParameters>(qvl::IObject::IID(), this)});
    }
    int GetPositionalArguments(qvl::ICollection**) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int HasOption(const char* name, bool* out) override
    {
        *out = m_options.count(name) != 0;
        return 0;
    }
    int HasOptionValue(const char* name, bool* out) override
    {
        // An absent option is an error, -1 with out untouched; a present one without a value is a
        // success that gives false.
        auto found = m_options.find(name);
        if (found == m_options.end())
            return -1;
        *out = !found->second.empty();
        return 0;
    }
    int GetOptionValue(const char* name, qvl::IString** out) override
    {
        // With {"in": "a.mov", "force": ""}, "in" gives a new string that the caller releases.
        // "force" gives -1 just like an unknown name, so HasOption is needed to tell those two
        // apart.
        auto found = m_options.find(name);
        if (found == m_options.end() || found->second.empty())
            return -1;
        *out = qvl::String::Create(found->second.c_str());
        return 0;
    }
    int GetOptionsIterator(vk::ICommandLineOptionsIterator**) override { return qvl::STATUS_NOT_IMPLEMENTED; }

private:
    std::map<std::string, std::string> m_options;
};

}  // namespace cliptest
