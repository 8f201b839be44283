// The result of one Parse: fixed at construction, so any thread may read it.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/ILaunchArgs.h>

#include <map>
#include <set>
#include <string>

namespace vk {

class CCommandLineParameters : public ICommandLineParameters, public qvl::ObjectImpl {
public:
    using Options = std::map<std::string, std::string>;

    CCommandLineParameters(std::set<std::string> positional, Options options);

    QVL_IMPLEMENT_OBJECT(CCommandLineParameters)
    int QueryInterface(const char* id, void** out) override;

    int GetPositionalArguments(qvl::ICollection** out) override;
    int HasOption(const char* name, bool* out) override;
    int HasOptionValue(const char* name, bool* out) override;
    int GetOptionValue(const char* name, qvl::IString** out) override;
    using ICommandLineParameters::GetOptionsIterator;
    // The using line above keeps the base's other overloads callable on this class, since an
    // override hides them by name.
    int GetOptionsIterator(ICommandLineOptionsIterator** out) override;

private:
    // Sorted and without duplicates: a file named twice is kept once.
    const std::set<std::string> m_positional;
    // An empty value stands for an option given without one. Iterators point into this map, so it
    // must stay in place while they live.
    const Options m_options;
};

}  // namespace vk
