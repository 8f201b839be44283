#include "StorageHosts.h"

#include "DataAndServerPair.h"

#include <qvl/helpers/ExportProxy.h>

using namespace qvl;

namespace {

// Sets a project's auto-unlink flag back to what it was, however a move ends.
class AutoUnlinkPause {
public:
    explicit AutoUnlinkPause(vk::ICaseFile* project) : m_project(project)
    {
        m_project->GetAutoUnlink(&m_value);
        m_project->SetAutoUnlink(false);
    }
    ~AutoUnlinkPause() { m_project->SetAutoUnlink(m_value); }

private:
    vk::ICaseFile* m_project;
    bool m_value = true;
};

// Where in the collection the object stands, or -1.
template <class I>
int PlaceOf(ICollection2* items, I* wanted)
{
    for (int i = 0; i < items->GetCount(); ++i) {
        Ref<IObject> item;
        items->GetItem(i, item.OutParam());
        if (QueryRef<I>(item.Get()).Get() == wanted)
            return i;
    }
    return -1;
}

// Gives the caller a reference of its own to what the registry holds.
template <class T>
int HandOutHeld(T* held, T** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = held;
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

// Gives the caller the reference that was made for it.
template <class T>
int HandOver(Ref<T>& made, T** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = made.Detach();
    return STATUS_OK;
}

}  // namespace

int CStorageHosts::SServerData::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IObject>(IObject::IID(), this), QueryPart<IObject>(IObjectBase::IID(), this)});
}

CStorageHosts::~CStorageHosts()
{
    m_servers.clear();
    m_selectedData.Reset();
    m_selectedProject.Reset();
}

int CStorageHosts::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IStorageHosts4>(vk::IStorageHosts4::IID(), this),
         QueryPart<vk::IStorageHosts4>(vk::IStorageHosts3::IID(), this),
         QueryPart<vk::IStorageHosts4>(vk::IStorageHosts2::IID(), this),
         QueryPart<vk::IStorageHosts4>(vk::IStorageHosts1::IID(), this),
         QueryPart<vk::IStorageHosts4>(vk::IStorageHosts::IID(), this),
         QueryPart<vk::IStorageHosts4>(IObject::IID(), this), QueryPart<vk::IStorageHosts4>(IObjectBase::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int CStorageHosts::OnShutdown()
{
    m_selectedData.Reset();
    m_selectedProject.Reset();
    std::vector<Ref<SServerData>> records = m_servers;
    for (auto& record : records) {
        Ref<vk::IDataServer> server = record->server.Get();
        if (Ref<vk::IGenericDataServer> generic = QueryRef<vk::IGenericDataServer>(server.Get()))
            generic->DeleteAllProjectData();
        RemoveServer(server.Get());
    }
    m_servers.clear();
    m_localStorageServer.Reset();
    m_genericServer.Reset();
    return STATUS_OK;
}

// ---- servers ----------------------------------------------------------------

int CStorageHosts::IndexOf(vk::IDataServer* server)
{
    for (size_t i = 0; i < m_servers.size(); ++i) {
        if (m_servers[i]->server.Get() == server)
            return static_cast<int>(i);
    }
    return -1;
}

int CStorageHosts::AddServer(vk::IDataServer* server, int* index)
{
    QVL_RETURN_EPOINTER_IF_NULL(server);
    Ref<SServerData> record(new SServerData());
    record->server = server;
    record->projectsServer = QueryRef<vk::IDataServer3>(server).Get();
    record->server.Connect(&vk::IDataServer::DataAdded, this, &CStorageHosts::OnServerUpdated);
    record->server.Connect(&vk::IDataServer::DataDeleted, this, &CStorageHosts::OnServerDataDeleted);
    record->server.Connect(&vk::IDataServer::DataUpdated, this, &CStorageHosts::OnServerUpdated);
    if (record->projectsServer)
        record->projectsServer.Connect(&vk::IDataServer3::ProjectsListUpdated, this, &CStorageHosts::OnServerUpdated);
    m_servers.push_back(record);
    if (index != nullptr)
        *index = static_cast<int>(m_servers.size()) - 1;
    RaiseDataServerAdded(nullptr);
    return STATUS_OK;
}

void CStorageHosts::OnServerUpdated(NotifyData&) { RaiseDataServerUpdated(nullptr); }

void CStorageHosts::OnServerDataDeleted(NotifyData& data)
{
    Ref<vk::IData> item = QueryRef<vk::IData>(data.argument);
    Ref<vk::IDataServer> server = QueryRef<vk::IDataServer>(data.sender);
    if (!item || !server)
        return;
    RaiseDataServerUpdated(nullptr);
    Ref<CDataAndServerPair> pair(new CDataAndServerPair(item.Get(), server.Get()));
    RaiseDataDeleted(static_cast<vk::IDataAndServerPair*>(pair.Get()));
}

bool CStorageHosts::ServerHolds(vk::IDataServer* server, vk::IData* data)
{
    // The server's own item list only: a server that keeps its items in
    // projects reports none, and its removal leaves the selection alone.
    const int count = server->GetDataCount();
    for (int i = 0; i < count; ++i) {
        Ref<vk::IData> item;
        if (server->GetData(i, item.OutParam()) >= 0 && item.Get() == data)
            return true;
    }
    return false;
}

int CStorageHosts::RemoveServer(vk::IDataServer* server)
{
    QVL_RETURN_EPOINTER_IF_NULL(server);
    const int index = IndexOf(server);
    if (index < 0)
        return STATUS_FAIL;
    Ref<vk::IDataServer> held(server);
    // The server goes whatever the deselection gives.
    if (m_selectedData && ServerHolds(server, m_selectedData.Get()))
        SelectData(nullptr);
    Ref<SServerData> record = m_servers[static_cast<size_t>(index)];
    if (record->active)
        RaiseDataServerDeactivated(server);
    m_servers.erase(m_servers.begin() + index);
    record.Reset();
    RaiseDataServerRemoved(server);
    return STATUS_OK;
}

int CStorageHosts::GetServer(int index, vk::IDataServer** out)
{
    QVL_CHECK_PRECOND(out != nullptr && index >= 0 && index < GetServerCount());
    *out = m_servers[static_cast<size_t>(index)]->server.Get();
    (*out)->AddRef();
    return STATUS_OK;
}

int CStorageHosts::GetServerCount() { return static_cast<int>(m_servers.size()); }

int CStorageHosts::GetActiveServer(vk::IDataServer** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    for (auto& record : m_servers) {
        if (record->active) {
            *out = record->server.Get();
            (*out)->AddRef();
            return STATUS_OK;
        }
    }
    return STATUS_FAIL;
}

int CStorageHosts::ActivateServer(int index)
{
    QVL_CHECK_PRECOND(index >= 0 && index < GetServerCount());
    Ref<SServerData> record = m_servers[static_cast<size_t>(index)];
    if (record->active)
        return STATUS_OK;
    Ref<vk::IDataServer1> typed = QueryRef<vk::IDataServer1>(record->server.Get());
    Ref<IString> typeId;
    if (typed && typed->GetTypeId(typeId.OutParam()) >= 0 && typeId && typeId->GetString() != nullptr) {
        const std::string type = typeId->GetString();
        std::vector<Ref<SServerData>> records = m_servers;
        for (auto& other : records) {
            Ref<vk::IDataServer1> otherTyped = QueryRef<vk::IDataServer1>(other->server.Get());
            if (!otherTyped || otherTyped.Get() == typed.Get())
                continue;
            Ref<IString> otherType;
            if (otherTyped->GetTypeId(otherType.OutParam()) >= 0 && otherType && otherType->GetString() != nullptr &&
                type == otherType->GetString())
                DeactivateServerObj(QueryRef<vk::IDataServer>(otherTyped.Get()).Get());
        }
    }
    record->active = true;
    RaiseDataServerActivated(record->server.Get());
    return STATUS_OK;
}

int CStorageHosts::DeactivateServer(int index)
{
    QVL_CHECK_PRECOND(index >= 0 && index < GetServerCount());
    Ref<SServerData> record = m_servers[static_cast<size_t>(index)];
    if (!record->active)
        return STATUS_OK;
    record->active = false;
    RaiseDataServerDeactivated(record->server.Get());
    return STATUS_OK;
}

int CStorageHosts::DeactivateAllServers()
{
    for (int i = 0; i < GetServerCount(); ++i)
        QVL_FORWARD_FAILURE(DeactivateServer(i));
    return STATUS_OK;
}

int CStorageHosts::GetActiveServers(ICollection** out)
{
    Ref<ICollectionFactory> factory = GetImport<ICollectionFactory>("Collection");
    QVL_RETURN_FAIL_IF_NULL(factory);
    Ref<ICollection> active;
    QVL_FORWARD_FAILURE(factory->CreateCollection(active.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(active);
    for (auto& record : m_servers) {
        if (record->active)
            active->Add(record->server.Get());
    }
    return HandOver(active, out);
}

int CStorageHosts::IsServerActive(vk::IDataServer* server, bool* out)
{
    QVL_CHECK_PRECOND(server != nullptr && out != nullptr);
    const int index = IndexOf(server);
    QVL_RETURN_FAIL_IF(index < 0);
    *out = m_servers[static_cast<size_t>(index)]->active;
    return STATUS_OK;
}

int CStorageHosts::ActivateServerObj(vk::IDataServer* server)
{
    QVL_CHECK_PRECOND(server != nullptr);
    const int index = IndexOf(server);
    QVL_RETURN_FAIL_IF(index < 0);
    return ActivateServer(index);
}

int CStorageHosts::DeactivateServerObj(vk::IDataServer* server)
{
    QVL_CHECK_PRECOND(server != nullptr);
    const int index = IndexOf(server);
    QVL_RETURN_FAIL_IF(index < 0);
    return DeactivateServer(index);
}

int CStorageHosts::CreateBuiltInServer(const char* factoryImport, const char* serverInterface,
                                       Ref<vk::IDataServer>* field)
{
    if (*field)
        return STATUS_OK;
    Ref<IFactory> factory = GetImport<IFactory>(factoryImport);
    if (factory) {
        Ref<IObject> made;
        factory->CreateObject(made.OutParam());
        if (AnswersInterface(made.Get(), serverInterface))
            *field = QueryRef<vk::IDataServer>(made.Get());
    }
    AddServer(field->Get(), nullptr);
    return STATUS_OK;
}

int CStorageHosts::GetGenericServer(vk::IDataServer** out)
{
    if (!m_genericServer) {
        CreateBuiltInServer("GenericDataServerFactory", vk::IGenericDataServer::IID(), &m_genericServer);
        if (Ref<vk::IDataServer3> projects = QueryRef<vk::IDataServer3>(m_genericServer.Get())) {
            Ref<vk::ICaseFile> current;
            QVL_FORWARD_FAILURE(projects->GetCurrentProject(current.OutParam()));
        }
    }
    return HandOutHeld(m_genericServer.Get(), out);
}

int CStorageHosts::GetLocalStorageServer(vk::IDataServer** out)
{
    CreateBuiltInServer("LocalDataServerFactory", vk::ILocalStorageDataServer2::IID(), &m_localStorageServer);
    return HandOutHeld(m_localStorageServer.Get(), out);
}

// ---- selection --------------------------------------------------------------

int CStorageHosts::GetSelectedData(vk::IData** out) { return HandOutHeld(m_selectedData.Get(), out); }

int CStorageHosts::SelectData(vk::IData* data) { return SelectDataKeepingProject(data, false); }

int CStorageHosts::SelectDataKeepingProject(vk::IData* data, bool keepProject)
{
    if (data == m_selectedData.Get())
        return STATUS_OK;
    m_selectedData = data;
    if (!keepProject) {
        Ref<vk::ICaseFile> project;
        if (data != nullptr && GetProjectOfData(data, project.OutParam()) < 0)
            project.Reset();
        if (project.Get() != m_selectedProject.Get())
            QVL_FORWARD_FAILURE(SelectProject(project.Get()));
    }
    Ref<vk::IDataServer> server;
    if (GetServerOfData(data, server.OutParam()) >= 0 && server)
        ActivateServerObj(server.Get());
    RaiseNewDataSelected(m_selectedData.Get());
    return STATUS_OK;
}

int CStorageHosts::GetSelectedProject(vk::ICaseFile** out) { return HandOutHeld(m_selectedProject.Get(), out); }

int CStorageHosts::SelectProject(vk::ICaseFile* project)
{
    if (project == m_selectedProject.Get())
        return STATUS_OK;
    m_selectedProject = project;
    Ref<vk::IData> selected = m_selectedData;
    Ref<vk::IDataServer> dataServer;
    if (GetServerOfData(selected.Get(), dataServer.OutParam()) < 0)
        dataServer.Reset();
    bool inProject = false;
    if (project != nullptr && selected && project->ContainsData(selected.Get(), &inProject, false) >= 0 && inProject) {
        Ref<vk::IDataServer> server;
        // No server holds the project: the activation refuses the null server.
        if (GetServerOfProject(project, server.OutParam()) >= 0)
            ActivateServerObj(server.Get());
    } else if (QueryRef<vk::IDataServer3>(dataServer.Get())) {
        // The item lies outside the newly selected project: it is deselected,
        // and the project stays selected.
        QVL_FORWARD_FAILURE(SelectDataKeepingProject(nullptr, true));
    }
    RaiseNewCaseFileSelected(m_selectedProject.Get());
    return STATUS_OK;
}

// ---- lookups ----------------------------------------------------------------

int CStorageHosts::FindData(vk::IData* data, vk::IDataServer** server, vk::ICaseFile** project)
{
    QVL_CHECK_PRECOND(data != nullptr && server != nullptr && project != nullptr);
    for (auto& record : m_servers) {
        vk::IDataServer* candidate = record->server.Get();
        if (vk::IDataServer3* projects = record->projectsServer.Get()) {
            bool found = false;
            if (projects->ContainsData(data, &found) < 0 || !found)
                continue;
            Ref<vk::ICaseFile> holder;
            QVL_FORWARD_FAILURE(projects->GetProjectOfData(data, holder.OutParam()));
            QVL_RETURN_FAIL_IF_NULL(holder);
            *server = candidate;
            candidate->AddRef();
            *project = holder.Detach();
            return STATUS_OK;
        }
        const int count = candidate->GetDataCount();
        for (int i = 0; i < count; ++i) {
            Ref<vk::IData> item;
            if (candidate->GetData(i, item.OutParam()) >= 0 && item.Get() == data) {
                *server = candidate;
                candidate->AddRef();
                *project = nullptr;
                return STATUS_OK;
            }
        }
    }
    return STATUS_FAIL;
}

int CStorageHosts::FindFolder(vk::IDataFolder* folder, vk::IDataServer** server, vk::ICaseFile** project)
{
    QVL_CHECK_PRECOND(folder != nullptr && server != nullptr && project != nullptr);
    for (auto& record : m_servers) {
        vk::IDataServer3* projects = record->projectsServer.Get();
        bool found = false;
        if (projects == nullptr || projects->ContainsFolder(folder, &found) < 0 || !found)
            continue;
        Ref<vk::ICaseFile> holder;
        QVL_FORWARD_FAILURE(projects->GetProjectOfFolder(folder, holder.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(holder);
        *server = record->server.Get();
        (*server)->AddRef();
        *project = holder.Detach();
        return STATUS_OK;
    }
    return STATUS_FAIL;
}

int CStorageHosts::GetServerOfData(vk::IData* data, vk::IDataServer** out)
{
    Ref<vk::IDataServer> server;
    Ref<vk::ICaseFile> project;
    QVL_FORWARD_FAILURE(FindData(data, server.OutParam(), project.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(server);
    return HandOver(server, out);
}

int CStorageHosts::GetProjectOfData(vk::IData* data, vk::ICaseFile** out)
{
    Ref<vk::IDataServer> server;
    Ref<vk::ICaseFile> project;
    QVL_FORWARD_FAILURE(FindData(data, server.OutParam(), project.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(project);
    return HandOver(project, out);
}

int CStorageHosts::GetServerOfFolder(vk::IDataFolder* folder, vk::IDataServer** out)
{
    Ref<vk::IDataServer> server;
    Ref<vk::ICaseFile> project;
    QVL_FORWARD_FAILURE(FindFolder(folder, server.OutParam(), project.OutParam()));
    QVL_RETURN_FAIL_IF(!server || !project);
    return HandOver(server, out);
}

int CStorageHosts::GetProjectOfFolder(vk::IDataFolder* folder, vk::ICaseFile** out)
{
    Ref<vk::IDataServer> server;
    Ref<vk::ICaseFile> project;
    QVL_FORWARD_FAILURE(FindFolder(folder, server.OutParam(), project.OutParam()));
    return HandOver(project, out);
}

int CStorageHosts::GetServerOfProject(vk::ICaseFile* project, vk::IDataServer** out)
{
    QVL_CHECK_PRECOND(project != nullptr && out != nullptr);
    for (auto& record : m_servers) {
        bool holds = false;
        if (record->projectsServer && record->projectsServer->ContainsProject(project, &holds) >= 0 && holds) {
            *out = record->server.Get();
            (*out)->AddRef();
            return STATUS_OK;
        }
    }
    return STATUS_OK;
}

// ---- loads ------------------------------------------------------------------

Ref<vk::IDataServer2> CStorageHosts::GenericServerLoads()
{
    Ref<vk::IDataServer> server;
    if (GetGenericServer(server.OutParam()) < 0)
        return Ref<vk::IDataServer2>();
    return QueryRef<vk::IDataServer2>(server.Get());
}

int CStorageHosts::FindLoadedInGenericServer(const char* path, vk::IData** out)
{
    Ref<vk::IDataServer2> loaded = GenericServerLoads();
    return loaded ? loaded->FindLoadedData(path, out) : STATUS_FAIL;
}

int CStorageHosts::FindLoadedMultiInGenericServer(ICollection* paths, vk::IData** out)
{
    Ref<vk::IDataServer2> loaded = GenericServerLoads();
    return loaded ? loaded->FindLoadedMultiData(paths, out) : STATUS_FAIL;
}

int CStorageHosts::AddDataToGenericServer(vk::IData* data)
{
    Ref<vk::IGenericDataServer> generic = QueryRef<vk::IGenericDataServer>(m_genericServer.Get());
    QVL_CHECK_PRECOND(data != nullptr && generic);
    return generic->AddData(data);
}

int CStorageHosts::Load(const char* path, ICollection* paths, const HubLoad& load, vk::IData** out)
{
    Ref<vk::IData> found;
    const int reuse = paths != nullptr
                          ? FindLoadedMultiInGenericServer(paths, found.OutParam())
                          : (path != nullptr ? FindLoadedInGenericServer(path, found.OutParam()) : STATUS_FAIL);
    if (reuse >= 0 && found)
        return HandOver(found, out);
    Ref<vk::IIntakeHub> hub = GetImport<vk::IIntakeHub>("IntakeHub");
    QVL_RETURN_FAIL_IF_NULL(hub);
    Ref<vk::IData> loaded;
    QVL_FORWARD_FAILURE(load(hub.Get(), loaded.OutParam()));
    QVL_FORWARD_FAILURE(AddDataToGenericServer(loaded.Get()));
    return HandOver(loaded, out);
}

template <class I>
static I* As(vk::IIntakeHub* hub, Ref<I>* holder)
{
    *holder = QueryRef<I>(hub);
    return holder->Get();
}

#define CASEFILE_HUB_CALL(Version, call)                                                                               \
    [&](vk::IIntakeHub* hub, vk::IData** item) -> int {                                                                \
        Ref<Version> typed;                                                                                            \
        QVL_RETURN_FAIL_IF_NULL(As<Version>(hub, &typed));                                                             \
        return typed->call;                                                                                            \
    }

int CStorageHosts::LoadDataWithProxy(const char* path, IExportProxy* loader, vk::IData** out)
{
    return Load(path, nullptr, CASEFILE_HUB_CALL(vk::IIntakeHub3, LoadData(path, loader, item)), out);
}

int CStorageHosts::LoadDataWithLoader2(const char* path, vk::IDataLoader2* loader, vk::IData** out)
{
    return Load(path, nullptr, CASEFILE_HUB_CALL(vk::IIntakeHub3, LoadDataWithLoader2(path, loader, item)), out);
}

int CStorageHosts::LoadDataWithLoader(const char* path, vk::IDataLoader* loader, vk::IData** out)
{
    return Load(path, nullptr, CASEFILE_HUB_CALL(vk::IIntakeHub2, LoadDataWithLoader(path, loader, item)), out);
}

int CStorageHosts::LoadDataAs(const char* path, const char* interfaceId, vk::IData** out)
{
    return Load(path, nullptr, CASEFILE_HUB_CALL(vk::IIntakeHub2, LoadDataAs(path, interfaceId, item)), out);
}

int CStorageHosts::LoadData(const char* path, vk::IData** out)
{
    return Load(
        path, nullptr, [&](vk::IIntakeHub* hub, vk::IData** item) { return hub->LoadData(path, item); }, out);
}

int CStorageHosts::LoadMultiWithLoader2(ICollection* paths, vk::IMultiDataLoader2* loader, vk::IData** out)
{
    return Load(nullptr, paths, CASEFILE_HUB_CALL(vk::IIntakeHub4, LoadMultiWithLoader2(paths, loader, item)), out);
}

int CStorageHosts::LoadMultiWithLoader(ICollection* paths, vk::IMultiDataLoader* loader, vk::IData** out)
{
    return Load(nullptr, paths, CASEFILE_HUB_CALL(vk::IIntakeHub2, LoadMultiWithLoader(paths, loader, item)), out);
}

int CStorageHosts::LoadMultiDataAs(ICollection* paths, const char* interfaceId, vk::IData** out)
{
    return Load(nullptr, paths, CASEFILE_HUB_CALL(vk::IIntakeHub2, LoadMultiDataAs(paths, interfaceId, item)), out);
}

int CStorageHosts::LoadMultiData(ICollection* paths, vk::IData** out)
{
    return Load(nullptr, paths, CASEFILE_HUB_CALL(vk::IIntakeHub2, LoadMultiData(paths, item)), out);
}

// ---- moves ------------------------------------------------------------------

int CStorageHosts::MoveData(vk::IData* data, vk::IDataFolder* target)
{
    QVL_CHECK_PRECOND(data != nullptr && target != nullptr);
    Ref<ICollection2> items;
    QVL_FORWARD_FAILURE(target->GetData(items.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(items);
    return MoveDataAt(data, target, items->GetCount());
}

int CStorageHosts::MoveDataAt(vk::IData* data, vk::IDataFolder* target, int index)
{
    QVL_CHECK_PRECOND(data != nullptr && target != nullptr);
    Ref<ICollection2> targetItems;
    QVL_FORWARD_FAILURE(target->GetData(targetItems.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(targetItems);
    const int present = PlaceOf(targetItems.Get(), data);
    if (present >= 0)
        return targetItems->Move(present, index);
    Ref<vk::IDataServer> server;
    Ref<vk::ICaseFile> project;
    QVL_FORWARD_FAILURE(FindData(data, server.OutParam(), project.OutParam()));
    QVL_RETURN_FAIL_IF(!server || !project);
    AutoUnlinkPause pause(project.Get());
    Ref<vk::IDataFolder> source;
    project->FindFolderOfData(data, source.OutParam());
    QVL_RETURN_FAIL_IF_NULL(source);
    Ref<ICollection2> sourceItems;
    source->GetData(sourceItems.OutParam());
    QVL_RETURN_FAIL_IF_NULL(sourceItems);
    QVL_FORWARD_FAILURE(targetItems->InsertAt(index, data));
    QVL_FORWARD_FAILURE(sourceItems->Remove(data));
    if (data == m_selectedData.Get())
        return SelectProjectAfterMove(data, target);
    return STATUS_OK;
}

int CStorageHosts::MoveFolder(vk::IDataFolder* folder, vk::IDataFolder* target)
{
    QVL_CHECK_PRECOND(folder != nullptr && target != nullptr);
    Ref<ICollection2> subFolders;
    QVL_FORWARD_FAILURE(target->GetSubFolders(subFolders.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(subFolders);
    return MoveFolderAt(folder, target, subFolders->GetCount());
}

int CStorageHosts::MoveFolderAt(vk::IDataFolder* folder, vk::IDataFolder* target, int index)
{
    QVL_CHECK_PRECOND(folder != nullptr && target != nullptr);
    QVL_RETURN_FAIL_IF(QueryRef<vk::ICaseFile>(folder));
    Ref<ICollection2> targetFolders;
    QVL_FORWARD_FAILURE(target->GetSubFolders(targetFolders.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(targetFolders);
    const int present = PlaceOf(targetFolders.Get(), folder);
    if (present >= 0)
        return targetFolders->Move(present, index);
    // A folder moved into itself or below itself would leave the tree.
    bool inside = false;
    QVL_FORWARD_FAILURE(folder->ContainsFolder(target, &inside, false));
    QVL_RETURN_FAIL_IF(inside);
    Ref<vk::IDataServer> server;
    Ref<vk::ICaseFile> project;
    QVL_FORWARD_FAILURE(FindFolder(folder, server.OutParam(), project.OutParam()));
    QVL_RETURN_FAIL_IF(!server || !project);
    AutoUnlinkPause pause(project.Get());
    Ref<vk::IDataFolder> parent;
    project->FindParentFolder(folder, parent.OutParam());
    QVL_RETURN_FAIL_IF_NULL(parent);
    Ref<ICollection2> parentFolders;
    parent->GetSubFolders(parentFolders.OutParam());
    QVL_RETURN_FAIL_IF_NULL(parentFolders);
    // Held: the parent's reference may be its last until the target has it.
    Ref<vk::IDataFolder> held(folder);
    QVL_FORWARD_FAILURE(parentFolders->Remove(folder));
    QVL_FORWARD_FAILURE(targetFolders->InsertAt(index, folder));
    bool holdsSelected = false;
    if (m_selectedData && target->ContainsData(m_selectedData.Get(), &holdsSelected, false) >= 0 && holdsSelected)
        return SelectProjectAfterMove(m_selectedData.Get(), target);
    return STATUS_OK;
}

int CStorageHosts::SelectProjectAfterMove(vk::IData* selected, vk::IDataFolder* target)
{
    Ref<vk::ICaseFile> selectProject = QueryRef<vk::ICaseFile>(target);
    if (!selectProject) {
        QVL_FORWARD_FAILURE(GetProjectOfData(selected, selectProject.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(selectProject);
    }
    QVL_FORWARD_FAILURE(SelectProject(selectProject.Get()));
    return STATUS_OK;
}

// ---- events -----------------------------------------------------------------

#define CASEFILE_RAISE(Method, Iface, Name)                                                                            \
    void CStorageHosts::Method(IObject* argument)                                                                      \
    {                                                                                                                  \
        m_events.Fire(Iface::IID(), Name, static_cast<vk::IStorageHosts4*>(this), argument);                           \
    }
CASEFILE_RAISE(RaiseNewDataSelected, vk::IStorageHosts, "NewDataSelected")
CASEFILE_RAISE(RaiseDataServerAdded, vk::IStorageHosts, "DataServerAdded")
CASEFILE_RAISE(RaiseDataServerUpdated, vk::IStorageHosts, "DataServerUpdated")
CASEFILE_RAISE(RaiseDataServerRemoved, vk::IStorageHosts, "DataServerRemoved")
CASEFILE_RAISE(RaiseDataServerActivated, vk::IStorageHosts, "DataServerActivated")
CASEFILE_RAISE(RaiseDataServerDeactivated, vk::IStorageHosts, "DataServerDeactivated")
CASEFILE_RAISE(RaiseNewCaseFileSelected, vk::IStorageHosts3, "NewCaseFileSelected")
CASEFILE_RAISE(RaiseDataDeleted, vk::IStorageHosts4, "DataDeleted")
