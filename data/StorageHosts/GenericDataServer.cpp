/*
 * Keeps the list of open projects and turns changes in them into the server's own events. The
 * constructor subscribes to the list, and each list update rebuilds the watches on the projects
 * and their folders, whose handlers fire the events. Lookups by path walk the folders of the
 * projects with a test for the item, while lookups by object ask the projects themselves. The
 * collection, string and project factories are imports of CGenericDataServerFactory. The
 * collection factory must be set before a server is made, since the list is created once, in the
 * constructor.
 */
#include "GenericDataServer.h"

#include "GenericDataServerFactory.h"
#include "LoadedPaths.h"

using namespace qvl;

namespace {

Ref<IStringFactory> Strings() { return CGenericDataServerFactory::GetImport<IStringFactory>("String"); }

// The text of a name; null for a missing name, which matches no path.
const char* TextOf(IString* s) { return s != nullptr ? s->GetString() : nullptr; }

// A failed call counts as having no file, so such an item is passed over by the path searches.
bool HasFile(vk::IFileData* item)
{
    bool has = false;
    return item->HasFileName(&has) >= 0 && has;
}

// The item's file names when it is made of several files; false otherwise.
bool MultiFileNames(vk::IFileData* item, bool* failed, Ref<ICollection>* names)
{
    *failed = false;
    // An item without this interface is an ordinary single-file item. That is no failure, and the
    // caller goes on to compare its one file name.
    Ref<vk::IFileData1> files = QueryRef<vk::IFileData1>(item);
    if (!files)
        return false;
    bool multi = false;
    if (files->IsMultiFile(&multi) < 0) {
        *failed = true;
        return false;
    }
    if (!multi)
        return false;
    // The item is known to have several files even when its names cannot be read. The result is
    // then true with empty names, and callers must check names before using it.
    if (files->GetFileNames(names->OutParam()) < 0 || !*names)
        names->Reset();
    return true;
}

// The first open project that holds the item at any depth, asked with the
// project call that looks for that kind of item; empty when none does.
template <class T>
Ref<vk::ICaseFile> ProjectHolding(ICollection2* projects, T* item, int (vk::ICaseFile::*contains)(T*, bool*, bool))
{
    for (int i = 0; item != nullptr && projects != nullptr && i < projects->GetCount(); ++i) {
        Ref<vk::ICaseFile> project = projects->GetItemRef<vk::ICaseFile>(i);
        bool found = false;
        // A project whose call fails is treated as not holding the item, and the search goes on
        // with the next one.
        if (project && (project.Get()->*contains)(item, &found, false) >= 0 && found)
            return project;
    }
    return Ref<vk::ICaseFile>();
}

}  // namespace

CGenericDataServer::CGenericDataServer()
{
    Ref<ICollectionFactory> factory = CGenericDataServerFactory::GetImport<ICollectionFactory>("CollectionFactory");
    Ref<ICollection> list;
    if (factory)
        factory->CreateCollection(list.OutParam());
    Ref<ICollection2> projects = QueryRef<ICollection2>(list.Get());
    // Without a list the server still exists but has no projects: GetCurrentProject and
    // DeleteAllProjectData fail, and the searches find nothing.
    QVL_ASSERT_AND_RETURN_IF_NULL(projects);
    m_projects = projects.Get();
    // Notifications are switched on before the handler is connected. The watches on projects
    // depend on them, because they are built in that handler alone.
    m_projects->SetNotificationsEnabled(true);
    m_projects.Connect(&ICollection::SubscribeUpdated, this, &CGenericDataServer::OnProjectListUpdated);
}

CGenericDataServer::~CGenericDataServer()
{
    // Lets go of the watches on folders and projects before the list that holds those projects.
    m_folderWatches.clear();
    m_projectWatches.clear();
    m_projects = nullptr;
}

int CGenericDataServer::QueryInterface(const char* id, void** out)
{
    // The class reaches the base interfaces along more than one path. IObject and IObjectBase go
    // through IGenericDataServer here, so repeated queries give the same pointer and objects can
    // be compared by it.
    return QueryFromTable(id, out,
                          {QueryPart<vk::IGenericDataServer>(vk::IGenericDataServer::IID(), this),
                           QueryPart<vk::IGenericDataServer>(vk::IDataServer::IID(), this),
                           QueryPart<vk::IGenericDataServer>(IObject::IID(), this),
                           QueryPart<vk::IGenericDataServer>(IObjectBase::IID(), this),
                           QueryPart<vk::IGenericDataServer2>(vk::IGenericDataServer2::IID(), this),
                           QueryPart<vk::IGenericDataServer2>(vk::IDataServer1::IID(), this),
                           QueryPart<vk::IDataServer2>(vk::IDataServer2::IID(), this),
                           QueryPart<vk::IDataServer3>(vk::IDataServer3::IID(), this)});
}

int CGenericDataServer::GetName(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    Ref<IStringFactory> strings = Strings();
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(m_name.c_str(), out);
}

int CGenericDataServer::GetFlags(uint64_t* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = 0;
    return STATUS_OK;
}

int CGenericDataServer::GetData(int32_t, vk::IData**) { return STATUS_NOT_SUPPORTED; }
// Items live in the folders of the projects and have no index on the server, so the count is -1
// and GetData by index is not supported. Callers must not use the count as a size.
int32_t CGenericDataServer::GetDataCount() { return -1; }

int CGenericDataServer::GetTypeId(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    Ref<IStringFactory> strings = Strings();
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString("com.velquor.vk.CGenericDataServer/1.0", out);
}

int CGenericDataServer::SetName(const char* name)
{
    // Null is refused because assigning it to a std::string is undefined. An empty name is
    // accepted, and the event follows even when the name stays the same.
    QVL_CHECK_PRECOND(name != nullptr);
    m_name = name;
    FireUpdated(nullptr);
    return STATUS_OK;
}

void CGenericDataServer::OnProjectListUpdated(NotifyData&)
{
    FireProjectsListUpdated(nullptr);
    // The watches are rebuilt from nothing at each change of the list. That drops those of
    // projects that have left and keeps a project that stayed from being watched twice.
    m_folderWatches.clear();
    m_projectWatches.clear();
    for (int i = 0; m_projects && i < m_projects->GetCount(); ++i) {
        Ref<vk::ICaseFile> project = m_projects->GetItemRef<vk::ICaseFile>(i);
        if (!project)
            continue;
        NotifyRef<vk::ICaseFile> projectWatch(project.Get());
        projectWatch.Connect(&vk::ICaseFile::Updated, this, &CGenericDataServer::OnProjectUpdated);
        // The watch moves into the member list because the local one ends with this pass of the
        // loop, and the subscription has to outlast it.
        m_projectWatches.push_back(std::move(projectWatch));
        Ref<vk::IDataFolder2> folder = QueryRef<vk::IDataFolder2>(project.Get());
        // A project without this interface keeps its project watch but reports neither removed
        // items nor deletion requests.
        if (!folder)
            continue;
        NotifyRef<vk::IDataFolder2> folderWatch(folder.Get());
        folderWatch.Connect(&vk::IDataFolder::DataRemoved, this, &CGenericDataServer::OnDataRemoved);
        // Unlike the other subscriptions, this one asks for delivery on the owner thread. Its
        // handler deletes folders and changes the project list.
        folderWatch.Connect(&vk::IDataFolder2::DeletionRequested, this, &CGenericDataServer::OnDeletionRequested,
                            DELIVERY_OWNER_THREAD);
        m_folderWatches.push_back(std::move(folderWatch));
    }
}

// A change inside a project is announced as a change of the list, so listeners cannot tell the two
// apart from this event.
void CGenericDataServer::OnProjectUpdated(NotifyData&) { FireProjectsListUpdated(nullptr); }

void CGenericDataServer::OnDataRemoved(NotifyData& data)
{
    // The removed item travels as the event's argument, not as its sender, which is the folder.
    Ref<vk::IData> item = QueryRef<vk::IData>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(item);
    FireDataDeleted(item.Get());
}

void CGenericDataServer::OnDeletionRequested(NotifyData& data)
{
    // The sender is the project itself, seen through two interfaces: one to empty it and one to
    // take it off the list.
    Ref<vk::ICaseFile> project = QueryRef<vk::ICaseFile>(data.sender);
    Ref<vk::IDataFolder2> folder = QueryRef<vk::IDataFolder2>(data.sender);
    QVL_ASSERT_AND_RETURN_IF_NULL(project);
    QVL_ASSERT_AND_RETURN_IF_NULL(folder);
    // The contents go first, while the project is still in the list and watched. Removing it from
    // the list makes OnProjectListUpdated drop the watches. If the deletion fails, the project
    // stays in the list.
    QVL_ASSERT_AND_RETURN_IF_FAILED(folder->DeleteAllSubFoldersAndDataRecursively());
    QVL_ASSERT_AND_RETURN_IF_NULL(m_projects.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_projects->Remove(project.Get()));
}

int CGenericDataServer::GetCurrentProject(vk::ICaseFile** out)
{
    QVL_RETURN_FAIL_IF_NULL(m_projects.Get());
    for (int i = 0; i < m_projects->GetCount(); ++i) {
        Ref<vk::ICaseFile> project = m_projects->GetItemRef<vk::ICaseFile>(i);
        bool isDefault = false;
        // The first project marked as default wins. One whose IsDefault call fails is passed over
        // like one that is not the default.
        if (project && project->IsDefault(&isDefault) >= 0 && isDefault) {
            if (out == nullptr)
                return STATUS_NULL_POINTER;
            *out = project.Detach();
            return STATUS_OK;
        }
    }
    Ref<vk::ICaseFileFactory> factory = CGenericDataServerFactory::GetImport<vk::ICaseFileFactory>("CaseFileFactory");
    QVL_RETURN_FAIL_IF_NULL(factory);
    Ref<vk::ICaseFile> project;
    QVL_FORWARD_FAILURE(factory->CreateProject(project.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(project);
    // Marked as default before it enters the list, so that listeners meet it in its final state
    // and the next call finds it instead of creating another.
    project->SetDefault(true);
    if (Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(project.Get()))
        folder->SetNew(false);
    // Placed at the front. A failure here returns before *out is written, and the new project is
    // released.
    QVL_FORWARD_FAILURE(m_projects->InsertAt(0, project.Get()));
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = project.Detach();
    return STATUS_OK;
}

int CGenericDataServer::AddData(vk::IData* data)
{
    QVL_CHECK_PRECOND(data != nullptr);
    Ref<vk::ICaseFile> project;
    // Creates the default project if there is none, so adding the first item to an empty server
    // works and also changes the project list.
    QVL_FORWARD_FAILURE(GetCurrentProject(project.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(project);
    Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(project.Get());
    QVL_RETURN_FAIL_IF_NULL(folder);
    Ref<ICollection2> items;
    QVL_FORWARD_FAILURE(folder->GetData(items.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(items);
    // New items go to the front of the project's top folder: adding A and then B leaves B before
    // A.
    return items->InsertAt(0, data);
}

int CGenericDataServer::RemoveData(vk::IData* data)
{
    QVL_CHECK_PRECOND(data != nullptr);
    for (int i = 0; m_projects && i < m_projects->GetCount(); ++i) {
        Ref<vk::ICaseFile> project = m_projects->GetItemRef<vk::ICaseFile>(i);
        bool found = false;
        if (!project || project->ContainsData(data, &found, false) < 0 || !found)
            continue;
        // An item may stand in several folders of one project: take it out of each.
        while (project->ContainsData(data, &found, false) >= 0 && found) {
            Ref<vk::IDataFolder> holder;
            project->FindFolderOfData(data, holder.OutParam());
            // A project that claims the item but names no folder for it ends the call with a
            // failure. Without this stop the loop would have nothing to remove.
            QVL_RETURN_FAIL_IF_NULL(holder);
            Ref<ICollection2> items;
            holder->GetData(items.OutParam());
            QVL_RETURN_FAIL_IF_NULL(items);
            QVL_FORWARD_FAILURE(items->Remove(data));
        }
    }
    return STATUS_OK;
}

int CGenericDataServer::DeleteAllProjectData()
{
    QVL_RETURN_FAIL_IF_NULL(m_projects.Get());
    for (int i = 0; i < m_projects->GetCount(); ++i) {
        Ref<vk::IDataFolder2> folder = m_projects->GetItemRef<vk::IDataFolder2>(i);
        // A failure here returns before the list is cleared, so the projects stay listed although
        // those before the failing one are already empty.
        if (folder)
            QVL_FORWARD_FAILURE(folder->DeleteAllSubFoldersAndDataRecursively());
    }
    m_projects->Clear();
    return STATUS_OK;
}

// Searches depth first: the folder's own items, then its subfolders in order, stopping at the
// first match. No match is also STATUS_OK with *found left as it was, so callers test *found and
// not the status.
int CGenericDataServer::SearchFolder(vk::IDataFolder* folder, const ItemTest& test, Ref<vk::IData>* found)
{
    QVL_CHECK_PRECOND(folder != nullptr);
    Ref<ICollection2> items;
    folder->GetData(items.OutParam());
    for (int i = 0; items && i < items->GetCount(); ++i) {
        Ref<vk::IData> item = items->GetItemRef<vk::IData>(i);
        Ref<vk::IFileData> file = QueryRef<vk::IFileData>(item.Get());
        if (file && test(file.Get())) {
            *found = item;
            return STATUS_OK;
        }
    }
    Ref<ICollection2> subFolders;
    folder->GetSubFolders(subFolders.OutParam());
    for (int i = 0; subFolders && i < subFolders->GetCount(); ++i) {
        Ref<vk::IDataFolder> sub = subFolders->GetItemRef<vk::IDataFolder>(i);
        // A subfolder that cannot be read as a folder arrives as null, fails the precondition and
        // ends the whole search.
        QVL_FORWARD_FAILURE(SearchFolder(sub.Get(), test, found));
        if (*found)
            return STATUS_OK;
    }
    return STATUS_OK;
}

int CGenericDataServer::FindLoaded(const ItemTest& test, vk::IData** out)
{
    *out = nullptr;
    Ref<vk::IData> found;
    // Projects are searched in list order until one gives a match, so a file loaded in two
    // projects is found in the earlier one. When nothing matches, the result is STATUS_OK with a
    // null *out.
    for (int i = 0; m_projects && i < m_projects->GetCount() && !found; ++i) {
        Ref<vk::IDataFolder> folder = m_projects->GetItemRef<vk::IDataFolder>(i);
        QVL_FORWARD_FAILURE(SearchFolder(folder.Get(), test, &found));
    }
    *out = found.Detach();
    return STATUS_OK;
}

int CGenericDataServer::FindLoadedData(const char* path, vk::IData** out)
{
    QVL_CHECK_PRECOND(path != nullptr && out != nullptr);
    const std::string wanted = path;
    return FindLoaded(
        [&wanted](vk::IFileData* item) {
            if (!HasFile(item))
                return false;
            bool failed = false;
            Ref<ICollection> names;
            // An item of several files matches a single path only when its list has exactly one
            // name. With the files a and b, it is not found by the path a.
            if (MultiFileNames(item, &failed, &names))
                return names && names->GetCount() == 1 &&
                       CLoadedPaths::Same(TextOf(names->GetItemRef<IString>(0).Get()), wanted.c_str());
            // Whether the item has several files is unknown here, so its single name is not
            // compared.
            if (failed)
                return false;
            Ref<IString> name;
            return item->GetFileName(name.OutParam()) >= 0 && name && name->GetString() != nullptr &&
                   CLoadedPaths::Same(name->GetString(), wanted.c_str());
        },
        out);
}

int CGenericDataServer::FindLoadedMultiData(ICollection* paths, vk::IData** out)
{
    QVL_CHECK_PRECOND(paths != nullptr && out != nullptr);
    std::vector<Ref<IString>> wanted;
    for (int i = 0; i < paths->GetCount(); ++i)
        wanted.push_back(paths->GetItemRef<IString>(i));
    return FindLoaded(
        [&wanted](vk::IFileData* item) {
            // An empty list of paths matches nothing. Without this check it would equal an item
            // whose own list of names is empty.
            if (wanted.empty() || !HasFile(item))
                return false;
            bool failed = false;
            Ref<ICollection> names;
            if (MultiFileNames(item, &failed, &names)) {
                if (!names || names->GetCount() != static_cast<int>(wanted.size()))
                    return false;
                // Names are compared position by position, so an item made of a and b is not found
                // by the list b, a.
                for (size_t i = 0; i < wanted.size(); ++i) {
                    if (!CLoadedPaths::Same(TextOf(names->GetItemRef<IString>(static_cast<int>(i)).Get()),
                                            TextOf(wanted[i].Get())))
                        return false;
                }
                return true;
            }
            // A single-file item can still answer a list of exactly one path, the counterpart of
            // the one-name rule in FindLoadedData.
            if (failed || wanted.size() != 1)
                return false;
            Ref<IString> name;
            return item->GetFileName(name.OutParam()) >= 0 && name && name->GetString() != nullptr &&
                   CLoadedPaths::Same(name->GetString(), TextOf(wanted[0].Get()));
        },
        out);
}

int CGenericDataServer::GetProjects(ICollection** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = m_projects.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CGenericDataServer::ContainsData(vk::IData* data, bool* out)
{
    // A null item gives false with STATUS_OK, and so does a project whose call fails.
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<bool>(ProjectHolding(m_projects.Get(), data, &vk::ICaseFile::ContainsData));
    return STATUS_OK;
}

int CGenericDataServer::ContainsFolder(vk::IDataFolder* folder, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<bool>(ProjectHolding(m_projects.Get(), folder, &vk::ICaseFile::ContainsFolder));
    return STATUS_OK;
}

int CGenericDataServer::ContainsProject(vk::ICaseFile* project, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    for (int i = 0; project != nullptr && m_projects && i < m_projects->GetCount(); ++i) {
        // Compares object pointers, so it asks whether this very project is open and not whether
        // an equal one is.
        if (m_projects->GetItemRef<vk::ICaseFile>(i).Get() == project)
            *out = true;
    }
    return STATUS_OK;
}

int CGenericDataServer::GetProjectOfData(vk::IData* data, vk::ICaseFile** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    Ref<vk::ICaseFile> project = ProjectHolding(m_projects.Get(), data, &vk::ICaseFile::ContainsData);
    // Having no holder is a failure here, whereas ContainsData reports it as false with STATUS_OK.
    // *out is then left unwritten.
    if (!project)
        return STATUS_FAIL;
    *out = project.Detach();
    return STATUS_OK;
}

int CGenericDataServer::GetProjectOfFolder(vk::IDataFolder* folder, vk::ICaseFile** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // Asks with the folder call of the projects, and otherwise follows the rules of
    // GetProjectOfData, including STATUS_FAIL when no project holds the folder.
    Ref<vk::ICaseFile> project = ProjectHolding(m_projects.Get(), folder, &vk::ICaseFile::ContainsFolder);
    if (!project)
        return STATUS_FAIL;
    *out = project.Detach();
    return STATUS_OK;
}

void CGenericDataServer::FireDataAdded(IObject* argument)
{
    // The cast settles which of the inherited interfaces is passed as the sender. IDataServer is
    // reached through IGenericDataServer, the same path that QueryInterface uses for that id.
    m_events.Fire(vk::IDataServer::IID(), "DataAdded", static_cast<vk::IGenericDataServer*>(this), argument);
}
void CGenericDataServer::FireDataDeleted(IObject* argument)
{
    m_events.Fire(vk::IDataServer::IID(), "DataDeleted", static_cast<vk::IGenericDataServer*>(this), argument);
}
void CGenericDataServer::FireDataUpdated(IObject* argument)
{
    m_events.Fire(vk::IDataServer::IID(), "DataUpdated", static_cast<vk::IGenericDataServer*>(this), argument);
}
void CGenericDataServer::FireUpdated(IObject* argument)
{
    // This event belongs to IGenericDataServer2, so both the id and the sender change together.
    // Listeners subscribed through another interface id are not addressed by it.
    m_events.Fire(vk::IGenericDataServer2::IID(), "Updated", static_cast<vk::IGenericDataServer2*>(this), argument);
}
void CGenericDataServer::FireProjectsListUpdated(IObject* argument)
{
    // Fired with a null argument for changes of the list and of a single project, so listeners
    // have to read the projects again to learn what changed.
    m_events.Fire(vk::IDataServer3::IID(), "ProjectsListUpdated", static_cast<vk::IDataServer3*>(this), argument);
}
