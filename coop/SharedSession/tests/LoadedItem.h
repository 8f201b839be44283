// Data items as the loaders make them, with their files and the user data
// that binds them to a room, and a loader of them.
#pragma once

#include "CoopShared.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/UserDataContainer.h>
#include <vk/IData.h>
#include <vk/ILoaders.h>

#include <QString>

#include <string>
#include <vector>

namespace sstest {

using coop::MakeCollection;
using coop::MakeString;
using qvl::Ref;

// A loaded item as the loaders make them: its files and room user data.
class CLoadedItem : public vk::IFileData1,
                    public qvl::IUserDataContainer,
                    public qvl::UserDataContainerImpl,
                    public qvl::ObjectImpl {
public:
    explicit CLoadedItem(std::vector<std::string> paths) : paths(std::move(paths)) {}
    QVL_IMPLEMENT_OBJECT(CLoadedItem)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IFileData1>(vk::IFileData1::IID(), this),
                                    qvl::QueryPart<vk::IFileData1>(vk::IFileData::IID(), this),
                                    qvl::QueryPart<vk::IFileData1>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IFileData1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this)});
    }
    int GetName(qvl::IString** out) override { return GetFileName(out); }
    int SetName(const char*) override { return 0; }
    int GetType(qvl::IString** out) override
    {
        *out = MakeString("test").Detach();
        return 0;
    }
    int GetController(qvl::IObject** out) override
    {
        *out = nullptr;
        return 0;
    }
    int HasFileName(bool* out) override
    {
        *out = true;
        return 0;
    }
    // An item of no paths has no file name.
    int GetFileName(qvl::IString** out) override
    {
        *out = paths.empty() ? nullptr : MakeString(paths.front()).Detach();
        return 0;
    }
    int SetFileName(const char*) override { return -11; }
    int IsMultiFile(bool* out) override
    {
        *out = paths.size() > 1;
        return 0;
    }
    int GetFileNames(qvl::ICollection** out) override
    {
        Ref<qvl::ICollection> names = MakeCollection();
        for (const std::string& path : paths)
            names->Add(MakeString(path).Get());
        *out = names.Detach();
        return 0;
    }
    std::vector<std::string> paths;
};

// The loaders: every file but those named "*.bad", which no loader reads.
inline int LoadFiles(const std::vector<std::string>& paths, vk::IData** out)
{
    for (const std::string& path : paths)
        if (QString::fromStdString(path).endsWith(".bad"))
            return -1;
    *out = Ref<vk::IData>(static_cast<vk::IFileData1*>(new CLoadedItem(paths))).Detach();
    return 0;
}

// The intake hub of a station, loading with LoadFiles.
class CItemHub : public vk::IIntakeHub, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CItemHub)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IIntakeHub>(vk::IIntakeHub::IID(), this),
                                    qvl::QueryPart<vk::IIntakeHub>(qvl::IObject::IID(), this)});
    }
    int LoadData(const char* path, vk::IData** out) override
    {
        ++loads;
        return LoadFiles({path}, out);
    }
    int SaveData(const char*, vk::IData*) override { return -11; }
    int GetLastFolder(qvl::IString**) override { return -11; }
    int SetLastFolder(const char*) override { return -11; }
    int loads = 0;
};

}  // namespace sstest
