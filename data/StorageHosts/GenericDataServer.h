// The in-memory data server: the list of open projects, in which every
// loaded data item lives; new items go to the default project.
#pragma once

#include <qvl/helpers/NotifyRef.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>

#include <functional>
#include <string>
#include <vector>

class CGenericDataServer : public vk::IGenericDataServer,
                           public vk::IGenericDataServer2,
                           public vk::IDataServer2,
                           public vk::IDataServer3,
                           public qvl::ObjectImpl {
public:
    CGenericDataServer();
    virtual ~CGenericDataServer();

    QVL_IMPLEMENT_OBJECT(CGenericDataServer)
    int QueryInterface(const char* id, void** out) override;

    // IDataServer
    int GetName(qvl::IString** out) override;
    int GetFlags(uint64_t* out) override;
    int GetData(int32_t index, vk::IData** out) override;
    int32_t GetDataCount() override;
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataAdded, "DataAdded")
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataDeleted, "DataDeleted")
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataUpdated, "DataUpdated")
    // IDataServer1
    int GetTypeId(qvl::IString** out) override;
    // IGenericDataServer, IGenericDataServer2
    int AddData(vk::IData* data) override;
    int RemoveData(vk::IData* data) override;
    int DeleteAllProjectData() override;
    int SetName(const char* name) override;
    QVL_IMPLEMENT_EVENT(vk::IGenericDataServer2, Updated, "Updated")
    // IDataServer2
    int FindLoadedMultiData(qvl::ICollection* paths, vk::IData** out) override;
    int FindLoadedData(const char* path, vk::IData** out) override;
    // IDataServer3
    int GetProjects(qvl::ICollection** out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataServer3, ProjectsListUpdated, "ProjectsListUpdated")
    int GetCurrentProject(vk::ICaseFile** out) override;
    int ContainsData(vk::IData* data, bool* out) override;
    int ContainsFolder(vk::IDataFolder* folder, bool* out) override;
    int ContainsProject(vk::ICaseFile* project, bool* out) override;
    int GetProjectOfData(vk::IData* data, vk::ICaseFile** out) override;
    int GetProjectOfFolder(vk::IDataFolder* folder, vk::ICaseFile** out) override;

    virtual void FireDataAdded(qvl::IObject* argument);
    virtual void FireDataDeleted(qvl::IObject* argument);
    virtual void FireDataUpdated(qvl::IObject* argument);
    virtual void FireUpdated(qvl::IObject* argument);
    virtual void FireProjectsListUpdated(qvl::IObject* argument);

private:
    using ItemTest = std::function<bool(vk::IFileData*)>;
    int FindLoaded(const ItemTest& test, vk::IData** out);
    int SearchFolder(vk::IDataFolder* folder, const ItemTest& test, qvl::Ref<vk::IData>* found);

    void OnProjectListUpdated(qvl::NotifyData& data);
    void OnProjectUpdated(qvl::NotifyData& data);
    void OnDataRemoved(qvl::NotifyData& data);
    void OnDeletionRequested(qvl::NotifyData& data);

    std::string m_name = "In memory server";
    qvl::NotifyRef<qvl::ICollection2> m_projects;
    std::vector<qvl::NotifyRef<vk::ICaseFile>> m_projectWatches;
    std::vector<qvl::NotifyRef<vk::IDataFolder2>> m_folderWatches;
};
