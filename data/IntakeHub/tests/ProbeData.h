// A data item that names the loader that made it and answers whatever extra
// data interface identifiers a test gives it.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/IData.h>

#include <String.h>

#include <set>
#include <string>

namespace intaketest {

class CProbeData : public vk::IFileData, public qvl::ObjectImpl {
public:
    CProbeData(std::string maker, std::string file, std::set<std::string> answers = {})
        : maker(std::move(maker)), file(std::move(file)), answers(std::move(answers))
    {
    }
    QVL_IMPLEMENT_OBJECT(CProbeData)
    int QueryInterface(const char* id, void** out) override
    {
        if (id != nullptr && answers.count(id) != 0) {
            *out = static_cast<vk::IFileData*>(this);
            AddRef();
            return 0;
        }
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IFileData>(vk::IFileData::IID(), this),
                                    qvl::QueryPart<vk::IFileData>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IFileData>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IFileData>(qvl::IObjectBase::IID(), this)});
    }
    int GetName(qvl::IString** out) override
    {
        *out = qvl::String::Create(maker);
        return 0;
    }
    int SetName(const char* name) override
    {
        maker = name;
        return 0;
    }
    int GetType(qvl::IString** out) override
    {
        *out = qvl::String::Create("probe");
        return 0;
    }
    int GetController(qvl::IObject** out) override
    {
        *out = nullptr;
        return 0;
    }
    int HasFileName(bool* out) override
    {
        *out = !file.empty();
        return 0;
    }
    int GetFileName(qvl::IString** out) override
    {
        *out = qvl::String::Create(file);
        return 0;
    }
    int SetFileName(const char* path) override
    {
        file = path;
        return 0;
    }

    std::string maker;
    std::string file;
    std::set<std::string> answers;
};

}  // namespace intaketest
