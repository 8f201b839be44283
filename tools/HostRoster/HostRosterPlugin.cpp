/*
 * Builds the dock panel and keeps its tree in step with the storage registry. Registry events end
 * in UpdateServersListDeferred, which sets m_updatePending and emits a queued signal;
 * UpdateServersList then clears the rows and makes them again through AddServerItem. User actions
 * take the other direction: a slot turns the row into its object with GetItemObject, asks that
 * object for the interface it needs, and gives up if there is none. Initialize must run first,
 * since it makes m_hosts and m_tree, and the slots that use either check it before touching it.
 */
#include "HostRosterPlugin.h"

#include "ProjectList.h"
#include "RosterText.h"

#include <qvl/interfaces/ILogger.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/client/IApplication.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QUrl>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cstdio>

using namespace qvl;

namespace {

// Check lines name this source as the panel's diagnostics always have.
const char* const kSource = "src/CHostRosterPlugin";

void LogDebug(const char* scope, const char* text)
{
    // The logger is looked up for each message, so one sent while there is no Logger import is
    // simply dropped. File and line are those of this helper, which leaves the scope text to tell
    // the callers apart.
    if (Ref<ILogger> logger = CHostRosterPlugin::GetImport<ILogger>("Logger"))
        logger->Log("Main", 2, CHostRosterPlugin::ClassID(), scope, __FILE__, __LINE__, text);
}

// The desktop's file manager shows files selected in their folders through this
// service of the session bus.
const char* const kFileManagerService = "org.freedesktop.FileManager1";
const char* const kFileManagerPath = "/org/freedesktop/FileManager1";

// Whether a file manager answers on the bus: one running now, or one the bus starts
// for the first call.
bool FileManagerOnBus(const QDBusConnection& bus)
{
    // A session without a bus gives no interface object, and that counts as no file manager.
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (names == nullptr)
        return false;
    // A running service settles the question without the second call over the bus.
    if (names->isServiceRegistered(kFileManagerService))
        return true;
    // An error reply is treated like a list without the service, so the caller falls back to
    // opening the folder.
    const QDBusReply<QStringList> activatable = names->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kFileManagerService);
}

}  // namespace

int CHostRosterPlugin::QueryInterface(const char* id, void** out)
{
    using vk::client::IGUIPlugin;
    // IObject and IObjectBase are answered through the same IGUIPlugin part as the plug-in
    // interface itself, so these three ids give one and the same pointer; several bases could
    // otherwise give different ones.
    return QueryFromTable(id, out,
                          {QueryPart<IGUIPlugin>(IGUIPlugin::IID(), this), QueryPart<IGUIPlugin>(IObject::IID(), this),
                           QueryPart<IGUIPlugin>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

// Null before Initialize and after Uninitialize, and also once Qt has destroyed the panel with the
// tree in it, because m_tree is a QPointer.
ProjectList* CHostRosterPlugin::Tree() const { return m_tree.data(); }

int CHostRosterPlugin::Initialize()
{
    // Queued delivery runs the rebuild in the thread this object lives in, whichever thread emits.
    // The unique flag keeps a repeated Initialize from connecting the slot twice, which would
    // rebuild twice per signal.
    connect(this, &CHostRosterPlugin::needUpdateServersList, this, &CHostRosterPlugin::UpdateServersList,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    // Without the registry (the import accessor says why) the panel still
    // comes up, with an empty tree.
    m_hosts = GetImport<vk::IStorageHosts3>("StorageHosts").Get();
    using H = vk::IStorageHosts;
    // One handler serves all these events, since each leads to the same full rebuild and none
    // needs its arguments.
    for (auto event : {&H::DataServerAdded, &H::DataServerUpdated, &H::DataServerRemoved, &H::DataServerActivated,
                       &H::DataServerDeactivated, &H::NewDataSelected})
        m_hosts.Connect(event, this, &CHostRosterPlugin::UpdateServersListDeferred, DELIVERY_DIRECT);
    m_hosts.Connect(&vk::IStorageHosts3::NewCaseFileSelected, this, &CHostRosterPlugin::UpdateServersListDeferred,
                    DELIVERY_DIRECT);

    Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    QVL_RETURN_FAIL_IF_NULL_AT(application, kSource, __LINE__);
    Ref<vk::IAccordion> accordion;
    application->GetAccordion("com.velquor.vk.client.tabs.services/1.0", accordion.OutParam());
    // Without its place in the docks the panel cannot be shown.
    QVL_RETURN_FAIL_IF_NULL_AT(accordion, kSource, __LINE__);

    auto* panel = new QWidget();
    panel->setObjectName("ServicesList");
    // Loaded before the first rebuild below, because AddFolderItem uses these icons for folders
    // and projects that bring none of their own.
    m_projectIcon = ProjectList::ResourceIcon("folders.png");
    m_folderIcon = ProjectList::ResourceIcon("folder.png");
    // The tree, the tool bar and the layout are children of the panel and are destroyed with it.
    m_tree = new ProjectList(panel);
    connect(m_tree, &QTreeWidget::itemActivated, this, &CHostRosterPlugin::OnItemActivated);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &CHostRosterPlugin::OnItemDoubleClick);
    // Direct delivery updates the tool bar before the call that changed the selection returns.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CHostRosterPlugin::OnItemSelectionChanged,
            Qt::DirectConnection);
    connect(m_tree, &QTreeWidget::itemClicked, this, &CHostRosterPlugin::OnItemClicked);
    connect(m_tree, &ProjectList::OpenDataInExplorer, this, &CHostRosterPlugin::OnOpenDataInExplorer);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CHostRosterPlugin::OnItemExpanded);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &CHostRosterPlugin::OnItemCollapsed);
    // The first filling is called directly, without the queue. The tool bar actions do not exist
    // yet at this point, which SetActionState allows for.
    UpdateServersList();

    auto* tools = new QToolBar(panel);
    tools->setIconSize(QSize(24, 24));
    auto addAction = [&](const char* icon, const char* text, bool enabled, void (CHostRosterPlugin::*slot)()) {
        auto* action = new QAction(ProjectList::ResourceIcon(icon), text, tools);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        tools->addAction(action);
        return action;
    };
    // This action is not kept in a member, as its state never follows the selection.
    addAction("folders.png", "Create new project", true, &CHostRosterPlugin::OnNewProjectActionClicked);
    // This action and the two below start disabled; OnItemSelectionChanged switches them from then
    // on.
    m_newFolderAction =
        addAction("folder-disabled.png", "Create new folder", false, &CHostRosterPlugin::OnNewFolderActionClicked);
    m_linkAction = addAction("link-disabled.png", "Link selected data", false, &CHostRosterPlugin::OnLinkClicked);
    m_unlinkAction =
        addAction("unlink-disabled.png", "Unlink selected data", false, &CHostRosterPlugin::OnUnlinkClicked);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(tools);
    layout->addWidget(m_tree);

    m_panel = nullptr;
    accordion->AddDialog("Services", "com.velquor.vk.client.panel.services/1.0", -100, panel, true, m_panel.OutParam());
    return STATUS_OK;
}

// Clearing m_tree only forgets the widget and does not delete it. A rebuild still waiting in the
// event queue then finds no tree and returns.
int CHostRosterPlugin::Uninitialize()
{
    m_panel = nullptr;
    m_hosts = nullptr;
    m_tree = nullptr;
    return STATUS_OK;
}

void CHostRosterPlugin::UpdateServersListDeferred(NotifyData&)
{
    // Runs on the thread that fired the event: only the flag and the signal,
    // whose queued connection brings the rebuild to the GUI thread.
    bool expected = false;
    // The exchange is atomic because events may come from several threads. Of five events before
    // the next rebuild, the first turns the flag from false to true and emits; the other four find
    // it true and only log, so one rebuild follows.
    if (m_updatePending.compare_exchange_strong(expected, true))
        emit needUpdateServersList();
    else
        LogDebug("CHostRosterPlugin::UpdateServersListDeferred", "Prevent from updating servers list");
}

void CHostRosterPlugin::UpdateServersList()
{
    qvl::internal::HPFTimer<CHostRosterPlugin> timer("CHostRosterPlugin::UpdateServersList");
    LogDebug("CHostRosterPlugin::UpdateServersList", "Update servers list");
    // Cleared before the registry is read: an event that arrives during the rebuild queues another
    // one. Clearing it at the end would swallow that event and leave the tree out of date.
    m_updatePending.store(false);
    if (!m_tree)
        return;
    ++m_rebuilds;
    // Setting the expanded state of rows fires the same signals as a user's click. While this flag
    // is set SaveExpandedState ignores them, so it has to stay set until RestoreExpandedStates is
    // done.
    m_restoring = true;
    m_tree->SetRebuilding(true);
    m_tree->setUpdatesEnabled(false);
    m_tree->ClearRows();
    // Must come before the rows, as AddDataItem looks up its link marker in this index.
    IndexLinkedData();
    // A failing server leaves its row as far as it was built; the others follow.
    for (int i = 0; m_hosts && i < m_hosts->GetServerCount(); ++i) {
        Ref<vk::IDataServer> server;
        m_hosts->GetServer(i, server.OutParam());
        AddServerItem(server.Get());
    }
    // The index holds only for this rebuild. A data row added at another time asks the registry
    // about its links instead.
    m_linkedDataIndexed = false;
    // Must follow the rows, which stamp each thumbnail they use with the current generation. With
    // generation 5, entries stamped 5 stay, one last stamped 4 is erased, and the counter moves on
    // to 6.
    DropUnshownThumbnails();
    // Needs the finished tree, since Qt keeps an expanded state only for items that are already in
    // a view.
    RestoreExpandedStates();
    m_tree->setUpdatesEnabled(true);
    m_tree->StartEditingNewFolder();
    m_tree->SetRebuilding(false);
    m_restoring = false;
}

void CHostRosterPlugin::OnNewProjectActionClicked()
{
    Ref<vk::IDataServer> server;
    if (m_hosts)
        m_hosts->GetGenericServer(server.OutParam());
    Ref<vk::IDataServer3> withProjects = QueryRef<vk::IDataServer3>(server.Get());
    // A missing registry, no generic server and a server without projects all end here.
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(withProjects, kSource, __LINE__);
    Ref<vk::ICaseFile> project;
    if (Ref<vk::ICaseFileFactory> factory = GetImport<vk::ICaseFileFactory>("CaseFileFactory"))
        factory->CreateProject(project.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(project, kSource, __LINE__);
    Ref<ICollection> projects;
    withProjects->GetProjects(projects.OutParam());
    // The new project goes in front of the existing ones. No row is made here; it appears with the
    // next rebuild.
    if (projects)
        projects->InsertAt(0, project.Get());
}

namespace {

// The action's icon follows whether it can be used.
void SetActionState(QAction* action, bool enabled, const char* on, const char* off)
{
    // Happens when the selection changes before the tool bar is made or after its actions are
    // destroyed.
    if (action == nullptr)
        return;
    action->setEnabled(enabled);
    action->setIcon(ProjectList::ResourceIcon(enabled ? on : off));
}

// The one selected folder or project, or none.
Ref<vk::IDataFolder> SelectedFolder(ProjectList* tree)
{
    if (tree == nullptr || tree->selectedItems().size() != 1)
        return Ref<vk::IDataFolder>();
    return QueryRef<vk::IDataFolder>(tree->GetItemObject(tree->selectedItems().first()).Get());
}

}  // namespace

void CHostRosterPlugin::OnItemSelectionChanged()
{
    UpdateLinkActions();
    UpdateNewFolderAction();
}

void CHostRosterPlugin::UpdateLinkActions()
{
    if (!m_tree)
        return;
    SetActionState(m_linkAction, m_tree->CanLinkSelectedData(), "link.png", "link-disabled.png");
    SetActionState(m_unlinkAction, m_tree->CanUnlinkSelectedData(), "unlink.png", "unlink-disabled.png");
}

void CHostRosterPlugin::UpdateNewFolderAction()
{
    SetActionState(m_newFolderAction, static_cast<bool>(SelectedFolder(m_tree)), "folder.png", "folder-disabled.png");
}

void CHostRosterPlugin::OnNewFolderActionClicked()
{
    // The selection is read again at the click, by the same rule that enabled the action.
    if (Ref<vk::IDataFolder> parent = SelectedFolder(m_tree))
        ProjectList::AddNewFolder(parent.Get(), kSource);
}

// Expanding and collapsing share one call, because SaveExpandedState reads the new state from the
// item itself.
void CHostRosterPlugin::OnItemExpanded(QTreeWidgetItem* item) { SaveExpandedState(item); }

void CHostRosterPlugin::OnItemCollapsed(QTreeWidgetItem* item) { SaveExpandedState(item); }

void CHostRosterPlugin::OnLinkClicked()
{
    if (m_tree)
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_tree->LinkSelectedData(), kSource, __LINE__);
}

void CHostRosterPlugin::OnUnlinkClicked()
{
    if (m_tree)
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_tree->UnlinkSelectedData(), kSource, __LINE__);
}

// Returns null when there is nothing to offer: a row that is not data, no registry, or no links.
// The caller owns the menu.
std::unique_ptr<QMenu> CHostRosterPlugin::MakeLinksMenu(QTreeWidgetItem* item)
{
    Ref<vk::IData> data = m_tree ? QueryRef<vk::IData>(m_tree->GetItemObject(item).Get()) : Ref<vk::IData>();
    if (!data || !m_hosts)
        return nullptr;
    Ref<vk::ICaseFile> project;
    Ref<ICollection> links;
    // Data without a project is reported as a failed check, while data without links below is an
    // ordinary case and stays quiet.
    if (m_hosts->GetProjectOfData(data.Get(), project.OutParam()) < 0 || !project) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_FAILED", kSource, __LINE__);
        return nullptr;
    }
    if (project->GetLinksWith(data.Get(), links.OutParam()) < 0 || !links || links->GetCount() == 0)
        return nullptr;
    std::unique_ptr<QMenu> menu(new QMenu());
    for (int i = 0; i < links->GetCount(); ++i) {
        Ref<vk::IDataLink> link = links->GetItemRef<vk::IDataLink>(i);
        Ref<ICollection2> items;
        if (link)
            link->GetItems(items.OutParam());
        QStringList others;
        for (int j = 0; items && j < items->GetCount(); ++j) {
            Ref<vk::IData> other = items->GetItemRef<vk::IData>(j);
            // The row's own item is left out: for data A, a first link that holds A, B and C reads
            // "Link 1: with 'B', 'C'".
            if (other && other.Get() != data.Get())
                others << "'" + QString::fromStdString(hostroster::NameOf(other.Get())) + "'";
        }
        QAction* action = menu->addAction(QString("Link %1: with %2").arg(i + 1).arg(others.join(", ")));
        // The link lives in the project for as long as the menu is open.
        action->setData(QVariant::fromValue(static_cast<void*>(static_cast<IObject*>(link.Get()))));
    }
    return menu;
}

void CHostRosterPlugin::SelectLinkItems(QAction* chosen)
{
    // The menu gives a null action when it is closed without a choice.
    if (chosen == nullptr || !m_tree)
        return;
    // The pointer passed through void* as an IObject*, so it must come back as exactly that type
    // before another interface is asked for.
    Ref<vk::IDataLink> link = QueryRef<vk::IDataLink>(static_cast<IObject*>(chosen->data().value<void*>()));
    Ref<ICollection2> items;
    if (!link || link->GetItems(items.OutParam()) < 0 || !items)
        return;
    // Cleared only once the link's items are at hand, so a link that cannot be read leaves the
    // selection as it was.
    m_tree->clearSelection();
    // The link's items are listed on the output as they are selected.
    std::printf("\n");
    for (int i = 0; i < items->GetCount(); ++i)
        if (Ref<vk::IData> item = items->GetItemRef<vk::IData>(i)) {
            std::printf("%s\n", hostroster::NameOf(item.Get()).c_str());
            // An item without a row is still printed, but nothing is selected for it.
            if (QTreeWidgetItem* row = m_tree->FindItemByObject(item.Get()))
                row->setSelected(true);
        }
    std::fflush(stdout);
}

void CHostRosterPlugin::OnItemClicked(QTreeWidgetItem* item, int column)
{
    // Column 1 is where AddDataItem puts the link marker; clicks on the name are left to the tree.
    if (column != 1 || item == nullptr || !m_tree)
        return;
    // The menu must outlive SelectLinkItems, because the chosen action belongs to it.
    std::unique_ptr<QMenu> menu = MakeLinksMenu(item);
    if (!menu)
        return;
    const QRect rect = m_tree->visualItemRect(item);
    // The row's right edge less the width of column 1: with an edge at 299 and a width of 24, the
    // menu opens at x = 275.
    const QPoint at(rect.right() - m_tree->columnWidth(1), rect.top());
    SelectLinkItems(menu->exec(m_tree->mapToGlobal(at)));
}

void CHostRosterPlugin::OnItemDoubleClick(QTreeWidgetItem* item, int)
{
    if (!m_tree || !m_hosts)
        return;
    Ref<vk::ICaseFile> project = QueryRef<vk::ICaseFile>(m_tree->GetItemObject(item).Get());
    Ref<vk::IData> selected;
    m_hosts->GetSelectedData(selected.OutParam());
    // A double click selects a project only while no data is selected in the registry.
    if (project && !selected)
        m_hosts->SelectProject(project.Get());
}

void CHostRosterPlugin::OnItemActivated(QTreeWidgetItem* item)
{
    // Top-level rows are servers and have nothing to open. Projects and folders drop out below, as
    // they are not data.
    if (!m_tree || item == nullptr || item->parent() == nullptr)
        return;
    Ref<vk::IData> data = QueryRef<vk::IData>(m_tree->GetItemObject(item).Get());
    Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    if (!data || !application)
        return;
    // Data that the application cannot open is shown in its folder instead.
    if (application->OpenData(data.Get(), static_cast<IObject*>(nullptr)) < 0)
        OnOpenDataInExplorer(data.Get());
}

int CHostRosterPlugin::OnOpenDataInExplorer(vk::IData* data)
{
    QVL_CHECK_PRECOND_AT(data != nullptr, kSource, __LINE__);
    Ref<vk::IFileData> file = QueryRef<vk::IFileData>(data);
    QVL_RETURN_FAIL_IF_NULL_AT(file, kSource, __LINE__);
    Ref<vk::IFileData1> multi = QueryRef<vk::IFileData1>(data);
    bool several = false;
    Ref<ICollection> files;
    // The answer in several counts only if the call succeeded; otherwise the data is treated as a
    // single file.
    if (multi && multi->IsMultiFile(&several) >= 0 && several) {
        QVL_FORWARD_FAILURE_AT(multi->GetFileNames(files.OutParam()), kSource, __LINE__);
    } else {
        Ref<ICollectionFactory> collections = GetImport<ICollectionFactory>("CollectionFactory");
        QVL_RETURN_FAIL_IF_NULL_AT(collections, kSource, __LINE__);
        // A single name is wrapped in a collection of its own, so that OpenContainingFolder has
        // one kind of input.
        QVL_FORWARD_FAILURE_AT(collections->CreateCollection(files.OutParam()), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(files, kSource, __LINE__);
        Ref<IString> name;
        file->GetFileName(name.OutParam());
        QVL_RETURN_FAIL_IF_AT(hostroster::Text(name.Get()).empty(), kSource, __LINE__);
        files->Add(name.Get());
    }
    // A multi-file item can succeed above and still give no names, which would break the
    // precondition of the next call.
    QVL_RETURN_FAIL_IF_AT(!files || files->GetCount() == 0, kSource, __LINE__);
    return OpenContainingFolder(files.Get());
}

int CHostRosterPlugin::OpenContainingFolder(ICollection* files)
{
    QVL_CHECK_PRECOND_AT(files != nullptr && files->GetCount() > 0, kSource, __LINE__);
    const QString path = QString::fromStdString(hostroster::Text(files->GetItemRef<IString>(0).Get()));
    const QFileInfo info(path);
    // A file that is gone is a failure here, even if its folder still exists.
    QVL_RETURN_FAIL_IF_AT(path.isEmpty() || !info.exists(), kSource, __LINE__);
    // The path travels as a URL, never through a command line that a name could
    // break out of. The file manager selects the file in its folder; where none
    // answers on the bus, or it refuses, the desktop opens the folder.
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (FileManagerOnBus(bus)) {
        QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath, kFileManagerService,
                                                           QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
        // The call does not block, so the success returned below means only that it was sent. The
        // handler runs after this method has returned, which is why it holds its own copy of the
        // folder, and it leaves deleting the watcher to the event loop because the watcher is
        // still emitting.
        auto* reply = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(reply, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher* answered) {
            if (answered->isError())
                QDesktopServices::openUrl(folder);
            answered->deleteLater();
        });
        return STATUS_OK;
    }
    // Without a file manager on the bus the outcome is known at once and goes back to the caller,
    // unlike in the handler above.
    QVL_RETURN_FAIL_IF_AT(!QDesktopServices::openUrl(folder), kSource, __LINE__);
    return STATUS_OK;
}
