// The data server registry: the ordered list of data servers with their
// active flags, the selected data item and project, loads of files through
// the loader aggregator, and moves of items and folders inside projects.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/ILoaders.h>
#include <vk/IStorageHosts.h>

#include <functional>
#include <vector>

class CStorageHosts : public vk::IStorageHosts4,
                      public qvl::IImportsContainer,
                      public qvl::Singleton<CStorageHosts, vk::IStorageHosts3>,
                      public qvl::ImportsContainerImpl<CStorageHosts>,
                      public qvl::ObjectImpl {
public:
    // The registry's record of one registered server.
    class SServerData : public qvl::IObject, public qvl::ObjectImpl {
    public:
        QVL_IMPLEMENT_OBJECT(SServerData)
        int QueryInterface(const char* id, void** out) override;

        bool active = false;
        qvl::NotifyRef<vk::IDataServer> server;
        qvl::NotifyRef<vk::IDataServer3> projectsServer;
    };

    CStorageHosts() = default;
    ~CStorageHosts();

    QVL_IMPLEMENT_OBJECT(CStorageHosts)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CStorageHosts)
    int QueryInterface(const char* id, void** out) override;
    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    int OnShutdown() override;

    // 1.0
    int GetSelectedData(vk::IData** out) override;
    int SelectData(vk::IData* data) override;
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, NewDataSelected, "NewDataSelected")
    int AddServer(vk::IDataServer* server, int* index) override;
    int RemoveServer(vk::IDataServer* server) override;
    int GetServer(int index, vk::IDataServer** out) override;
    int GetServerCount() override;
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerAdded, "DataServerAdded")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerUpdated, "DataServerUpdated")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerRemoved, "DataServerRemoved")
    int GetActiveServer(vk::IDataServer** out) override;
    int ActivateServer(int index) override;
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerActivated, "DataServerActivated")
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, DataServerDeactivated, "DataServerDeactivated")
    int GetGenericServer(vk::IDataServer** out) override;
    int GetLocalStorageServer(vk::IDataServer** out) override;
    // 1.1
    int GetActiveServers(qvl::ICollection** out) override;
    int IsServerActive(vk::IDataServer* server, bool* out) override;
    int ActivateServerObj(vk::IDataServer* server) override;
    int DeactivateServerObj(vk::IDataServer* server) override;
    int DeactivateServer(int index) override;
    int DeactivateAllServers() override;
    // 1.2
    int LoadDataWithProxy(const char* path, qvl::IExportProxy* loader, vk::IData** out) override;
    int LoadDataWithLoader2(const char* path, vk::IDataLoader2* loader, vk::IData** out) override;
    int LoadDataWithLoader(const char* path, vk::IDataLoader* loader, vk::IData** out) override;
    int LoadDataAs(const char* path, const char* interfaceId, vk::IData** out) override;
    int LoadData(const char* path, vk::IData** out) override;
    int LoadMultiWithLoader2(qvl::ICollection* paths, vk::IMultiDataLoader2* loader, vk::IData** out) override;
    int LoadMultiWithLoader(qvl::ICollection* paths, vk::IMultiDataLoader* loader, vk::IData** out) override;
    int LoadMultiDataAs(qvl::ICollection* paths, const char* interfaceId, vk::IData** out) override;
    int LoadMultiData(qvl::ICollection* paths, vk::IData** out) override;
    // 1.3
    int GetSelectedProject(vk::ICaseFile** out) override;
    int SelectProject(vk::ICaseFile* project) override;
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts3, NewCaseFileSelected, "NewCaseFileSelected")
    int MoveData(vk::IData* data, vk::IDataFolder* target) override;
    int MoveDataAt(vk::IData* data, vk::IDataFolder* target, int index) override;
    int MoveFolder(vk::IDataFolder* folder, vk::IDataFolder* target) override;
    int MoveFolderAt(vk::IDataFolder* folder, vk::IDataFolder* target, int index) override;
    int GetServerOfData(vk::IData* data, vk::IDataServer** out) override;
    int GetServerOfProject(vk::ICaseFile* project, vk::IDataServer** out) override;
    int GetServerOfFolder(vk::IDataFolder* folder, vk::IDataServer** out) override;
    int GetProjectOfData(vk::IData* data, vk::ICaseFile** out) override;
    int GetProjectOfFolder(vk::IDataFolder* folder, vk::ICaseFile** out) override;
    int FindData(vk::IData* data, vk::IDataServer** server, vk::ICaseFile** project) override;
    int FindFolder(vk::IDataFolder* folder, vk::IDataServer** server, vk::ICaseFile** project) override;
    // 1.4
    QVL_IMPLEMENT_EVENT(vk::IStorageHosts4, DataDeleted, "DataDeleted")

    virtual void RaiseNewDataSelected(qvl::IObject* argument);
    virtual void RaiseDataServerAdded(qvl::IObject* argument);
    virtual void RaiseDataServerUpdated(qvl::IObject* argument);
    virtual void RaiseDataServerRemoved(qvl::IObject* argument);
    virtual void RaiseDataServerActivated(qvl::IObject* argument);
    virtual void RaiseDataServerDeactivated(qvl::IObject* argument);
    virtual void RaiseNewCaseFileSelected(qvl::IObject* argument);
    virtual void RaiseDataDeleted(qvl::IObject* argument);

private:
    using HubLoad = std::function<int(vk::IIntakeHub*, vk::IData**)>;
    int Load(const char* path, qvl::ICollection* paths, const HubLoad& load, vk::IData** out);
    // The generic server's index of loaded files; empty when it has none.
    qvl::Ref<vk::IDataServer2> GenericServerLoads();
    int FindLoadedInGenericServer(const char* path, vk::IData** out);
    int FindLoadedMultiInGenericServer(qvl::ICollection* paths, vk::IData** out);
    int AddDataToGenericServer(vk::IData* data);
    int SelectDataKeepingProject(vk::IData* data, bool keepProject);
    // The selected item was moved into the target: the project now holding
    // it becomes the selected one (the target itself when it is a project).
    int SelectProjectAfterMove(vk::IData* selected, vk::IDataFolder* target);
    // The server made by the factory import, kept when it answers the interface.
    int CreateBuiltInServer(const char* factoryImport, const char* serverInterface, qvl::Ref<vk::IDataServer>* field);
    int IndexOf(vk::IDataServer* server);
    bool ServerHolds(vk::IDataServer* server, vk::IData* data);

    void OnServerUpdated(qvl::NotifyData& data);
    void OnServerDataDeleted(qvl::NotifyData& data);

    qvl::Ref<vk::IDataServer> m_genericServer;
    qvl::Ref<vk::IDataServer> m_localStorageServer;
    std::vector<qvl::Ref<SServerData>> m_servers;
    qvl::Ref<vk::IData> m_selectedData;
    qvl::Ref<vk::ICaseFile> m_selectedProject;
};
