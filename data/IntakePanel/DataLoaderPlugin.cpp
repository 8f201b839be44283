/*
 * Adds the open and save commands to the File menu, carries them out, and loads the files named at
 * launch. Initialize subscribes to the selected data, the selected project, the activated view and
 * the role in a shared session; those notifications set the members that the save commands use and
 * enable the menu items. An open runs from dialog to loader choice to load to OpenLoadedData. A
 * save runs from PlanSave or a dialog to SaveDataWith or SaveProjectWith. Launch names wait for
 * the event loop and then go through LoadPaths, which CCommandLineBudget bounds.
 */
#include "DataLoaderPlugin.h"

#include "CommandLineBudget.h"
#include "FileDialogText.h"
#include "FileMenuDialog.h"
#include "ProjectLoadProgress.h"
#include "ViewUtils.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <qvl/interfaces/IModifiable.h>
#include <qvl/utils/StringUtils.h>
#include <qvl/utils/Utilities.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>
#include <vk/client/IFailureBoxes.h>

#include <cstring>

namespace {

const char* kProjectFilter = "QVL Project Files (*.qvlprj)";
const char* kProjectSuffix = "qvlprj";

// A null object and a null string both become the empty string, so callers test only for empty.
std::string Text(qvl::IString* text)
{
    return text && text->GetString() ? std::string(text->GetString()) : std::string();
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The folder the File menu's dialogs were last left in; empty before any.
QString LastFolderOf(vk::IIntakeHub4* hub)
{
    // No hub, a failed call and no stored folder all give an empty string, which callers read as
    // "leave the dialog where it is".
    qvl::Ref<qvl::IString> folder;
    if (hub == nullptr || hub->GetLastFolder(folder.OutParam()) < 0)
        return QString();
    return QString::fromUtf8(Text(folder.Get()).c_str());
}

// The data's file name, empty when it has none.
std::string FileNameOf(vk::IData* data)
{
    // Data without the file interface, a failed query and data without a name all give the empty
    // string, on which PlanSave asks for a path.
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(data);
    bool has = false;
    if (!file || file->HasFileName(&has) < 0 || !has)
        return std::string();
    qvl::Ref<qvl::IString> name;
    file->GetFileName(name.OutParam());
    return Text(name.Get());
}

}  // namespace

int CDataLoaderPlugin::QueryInterface(const char* id, void** out)
{
    // The base interface is answered through the IGUIPlugin part, so a query for it gives the same
    // pointer whichever interface it was made from.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this)});
}

int CDataLoaderPlugin::Initialize()
{
    // The filters are built once, here. ChooseLoaderByFilter later turns a position in this list
    // into a position in the hub's proxies, so the proxies must keep their order while the plug-in
    // runs.
    qvl::Ref<vk::IIntakeHubInternal> hub = HubInternal();
    if (hub) {
        qvl::Ref<qvl::ICollection> loaders;
        hub->GetLoaderProxies(loaders.OutParam());
        m_openFilters = BuildFilterList(loaders.Get());
    }
    m_storageHosts = StorageHosts().Get();
    QVL_RETURN_FAIL_IF_NULL(m_storageHosts.Get());
    // The handlers enable and disable menu actions, which Qt allows on the GUI thread only, hence
    // the delivery on the owner's thread.
    m_storageHosts.Connect(&vk::IStorageHosts::NewDataSelected, this, &CDataLoaderPlugin::OnNewDataSelected, 0,
                           qvl::DELIVERY_OWNER_THREAD);
    m_storageHosts.Connect(&vk::IStorageHosts3::NewCaseFileSelected, this, &CDataLoaderPlugin::OnNewCaseFileSelected, 0,
                           qvl::DELIVERY_OWNER_THREAD);
    // The subscriptions above already exist when the actions are made, so the Apply methods test
    // each action for null before using it.
    QVL_FORWARD_FAILURE(InitGui());
    // The queued connection puts the loading off until control is back in the event loop, so the
    // rest of this method has run by then and the tabs area is connected before the first file
    // opens.
    if (LaunchArgs()) {
        connect(this, &CDataLoaderPlugin::LoadingFromCommandLineRequested, this,
                &CDataLoaderPlugin::OnLoadingFromCommandLineRequested, Qt::QueuedConnection);
        emit LoadingFromCommandLineRequested();
    }
    // The session is optional: without one RoleOf reports every tab as the user's own.
    m_sharedSession = SharedSession().Get();
    if (m_sharedSession)
        m_sharedSession.Connect(&coop::ISharedSession::RoleChanged, this, &CDataLoaderPlugin::OnRoleChanged, 0,
                                qvl::DELIVERY_OWNER_THREAD);
    // InitGui has already refused a missing application.
    qvl::Ref<vk::IViewTabsArea2> area =
        qvl::QueryRef<vk::IViewTabsArea2>(GetViewTabsAreaRef(Application().Get()).Get());
    QVL_RETURN_EPOINTER_IF_NULL(area.Get());
    m_tabsArea = area.Get();
    m_tabsArea.Connect(&vk::IViewTabsArea::ViewActivated, this, &CDataLoaderPlugin::OnViewActivated, 0,
                       qvl::DELIVERY_OWNER_THREAD);
    // The action is created disabled; this gives it the state that fits the view known so far.
    UpdateOpenToLayerAction();
    return qvl::STATUS_OK;
}

int CDataLoaderPlugin::Uninitialize()
{
    // For each source the connections are released before its pointer is cleared, while the source
    // can still be reached through it.
    m_storageHosts.ReleaseConnections();
    m_storageHosts = nullptr;
    m_savers.clear();
    // The selection and its savers are references held by this object; dropping them here keeps
    // the plug-in from prolonging their lives after it has shut down.
    m_selectedData.Reset();
    m_selectedProject.Reset();
    m_sharedSession.ReleaseConnections();
    m_sharedSession = nullptr;
    m_tabsArea.ReleaseConnections();
    m_tabsArea = nullptr;
    return qvl::STATUS_OK;
}

QMainWindow* CDataLoaderPlugin::MainWindow()
{
    // Null both without an application and when the application hands out no window; the callers
    // test for it.
    qvl::Ref<vk::IApplication> application = Application();
    QMainWindow* window = nullptr;
    if (application)
        application->GetMainWindow(&window);
    return window;
}

int CDataLoaderPlugin::InitGui()
{
    QVL_CHECK_PRECOND(Application());
    QMainWindow* window = MainWindow();
    QVL_RETURN_FAIL_IF_NULL(window);
    // Projects need both a loader and a saver. With only one of them none of the project items is
    // installed, not even the half that would work.
    return InstallMenuItems(window, CaseFileLoader() && CaseFileSaver());
}

int CDataLoaderPlugin::InstallMenuItems(QMainWindow* window, bool withProjects)
{
    QVL_RETURN_FAIL_IF_NULL(window);
    // QMainWindow makes an empty menu bar when it has none, so a window without a File menu is
    // caught by the search for menuFile below. That failure goes back through InitGui and makes
    // Initialize fail.
    QMenuBar* bar = window->menuBar();
    QVL_RETURN_FAIL_IF_NULL(bar);
    QMenu* menu = bar->findChild<QMenu*>("menuFile");
    QVL_RETURN_FAIL_IF_NULL(menu);
    if (!withProjects)
        QVL_LOG_AS(CDataLoaderPlugin, qvl::LOG_INFO, "CDataLoaderPlugin::InitGui")
            << "No project loader & saver found, skipping add to the menu";

    // Collected first and inserted together, so the order of the make calls is the order in the
    // menu.
    QList<QAction*> items;
    // Each action belongs to the window, which deletes it. An empty key sequence leaves the action
    // without a shortcut.
    auto make = [&](const char* text, const QKeySequence& shortcut, void (CDataLoaderPlugin::*slot)(), bool enabled) {
        QAction* action = new QAction(QString::fromUtf8(text), window);
        action->setShortcut(shortcut);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        items.append(action);
        return action;
    };
    make("Open...", QKeySequence(Qt::CTRL | Qt::Key_O), &CDataLoaderPlugin::OnLoadDataClicked, true);
    // Starts disabled; ApplyActiveTab enables it once the current view is shown in a tab that may
    // take layers.
    m_openToLayerAction = make("Open to layer...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O),
                               &CDataLoaderPlugin::OnLoadDataToLayerClicked, false);
    if (withProjects)
        make("Open project...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
             &CDataLoaderPlugin::OnLoadProjectClicked, true);
    // Both save items wait for ApplySelectedData to find a saver for the selected data.
    m_saveAction = make("Save", QKeySequence(Qt::CTRL | Qt::Key_S), &CDataLoaderPlugin::OnSaveDataClicked, false);
    m_saveAsAction = make("Save As...", QKeySequence(), &CDataLoaderPlugin::OnSaveAsDataClicked, false);
    if (withProjects) {
        // Without projects these two members are not assigned here, which is why
        // ApplySelectedProject tests them.
        m_saveProjectAction = make("Save Project", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                                   &CDataLoaderPlugin::OnSaveProjectClicked, false);
        m_saveProjectAsAction =
            make("Save Project As...", QKeySequence(), &CDataLoaderPlugin::OnSaveProjectAsClicked, false);
    }
    // Inserting before the present first item puts the plug-in's items at the top of the menu, and
    // the separator then divides them from what was there.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    menu->insertActions(first, items);
    // Without a first item both calls append.
    menu->insertSeparator(first);
    return qvl::STATUS_OK;
}

// A dialog lists its folder as it is made and watches it while it lives,
// and the program may start in a folder of any size that keeps changing:
// each data dialog is made when a request needs it, not at start, and goes
// with the request, so that a closed dialog costs nothing. What the user
// chose in it, the type and the files, is kept for the next one, as a dialog
// kept for every request would keep it. It is made in the folder it starts
// in, so that it lists no other folder first.
std::unique_ptr<CFileMenuDialog> CDataLoaderPlugin::NewDataDialog(const char* caption)
{
    // The null goes through OpenDialog and SaveDialog to the click handlers, which stop at their
    // assertion.
    if (!Application())
        return nullptr;
    return std::make_unique<CFileMenuDialog>(MainWindow(), caption, QString(), LastFolderOf(IntakeHub().Get()));
}

std::unique_ptr<CFileMenuDialog> CDataLoaderPlugin::OpenDialog()
{
    std::unique_ptr<CFileMenuDialog> dialog = NewDataDialog("Select data file to open");
    if (dialog) {
        dialog->setNameFilters(m_openFilters);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // Restored last, when the filters and the file mode that the kept choice refers to are
        // already in the dialog.
        dialog->Restore(m_openKept);
    }
    return dialog;
}

std::unique_ptr<CFileMenuDialog> CDataLoaderPlugin::SaveDialog()
{
    std::unique_ptr<CFileMenuDialog> dialog = NewDataDialog("Select file to save data");
    if (dialog) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->Restore(m_saveKept);
    }
    return dialog;
}

QStringList CDataLoaderPlugin::BuildFilterList(qvl::ICollection* loaderProxies)
{
    // An item without a proxy or without metadata still adds an entry, of empty texts, so the list
    // handed on has one entry for each proxy, in their order. ChooseLoaderByFilter counts on that
    // order.
    std::vector<CFileDialogText::LoaderFormats> loaders;
    const int count = loaderProxies ? loaderProxies->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> item;
        loaderProxies->GetItem(i, item.OutParam());
        qvl::Ref<qvl::IExportProxy> proxy = qvl::QueryRef<qvl::IExportProxy>(item.Get());
        const char* description = proxy ? proxy->GetMetadataValue("description") : nullptr;
        const char* formats = proxy ? proxy->GetMetadataValue("formats") : nullptr;
        loaders.emplace_back(description ? description : "", formats ? formats : "");
    }
    QStringList filters;
    for (const std::string& filter : CFileDialogText::BuildFilterList(loaders))
        filters << QString::fromStdString(filter);
    return filters;
}

// Every file dialog of the plug-in starts in the folder that the last one
// was left in, whether the user chose a file there or cancelled it. Before
// any, it starts where Qt's dialog starts (the folder Qt's dialogs were last
// in, or the program's working folder): an empty folder would show the
// machine's drives ("Computer") instead.
void CDataLoaderPlugin::RestoreLastFolder(QFileDialog* dialog)
{
    if (!dialog)
        return;
    const QString last = LastFolderOf(IntakeHub().Get());
    if (!last.isEmpty())
        dialog->setDirectory(last);
    // QDialog emits finished on accept and on reject alike, so a cancelled dialog stores its
    // folder too. The plain pointer in the lambda is valid because the dialog itself is the
    // sender.
    connect(dialog, &QDialog::finished, this, [this, dialog] { StoreLastFolder(dialog); });
}

void CDataLoaderPlugin::StoreLastFolder(QFileDialog* dialog)
{
    qvl::Ref<vk::IIntakeHub4> hub = IntakeHub();
    if (!hub || !dialog)
        return;
    // A dialog left on the machine's drives shows no folder, and Qt gives
    // its directory as "." then: the last folder stays as it was.
    const QDir shown = dialog->directory();
    if (shown.isRelative())
        return;
    // The folder is stored with a closing slash: "/data/scans" becomes "/data/scans/", while the
    // root "/" stays as it is.
    QString folder = shown.path();
    if (!folder.endsWith('/'))
        folder += '/';
    // The temporary string lives until the end of this statement, so the pointer is good for the
    // call but not beyond it.
    hub->SetLastFolder(Utf8(folder).c_str());
}

void CDataLoaderPlugin::ApplySelectedData(qvl::IObject* data, vk::IIntakeHubInternal* hub)
{
    // The old data and its savers go together before anything new is asked, so savers of the
    // former selection cannot remain beside the new one. A selection that is no data thus ends
    // with both empty and the save items disabled.
    m_selectedData.Reset();
    m_savers.clear();
    m_selectedData = qvl::QueryRef<vk::IData>(data);
    if (m_selectedData && hub) {
        qvl::Ref<qvl::ICollection> savers;
        hub->GetSaverProxiesForData(m_selectedData.Get(), savers.OutParam());
        // The collection is tested in the loop's condition, as the hub may have given none.
        for (int i = 0; savers && i < savers->GetCount(); ++i) {
            qvl::Ref<qvl::IObject> item;
            savers->GetItem(i, item.OutParam());
            if (qvl::Ref<qvl::IExportProxy> proxy = qvl::QueryRef<qvl::IExportProxy>(item.Get()))
                m_savers.push_back(proxy);
        }
    }
    // Without a hub the list stays empty as well, so data can be selected and still not be
    // savable.
    const bool canSave = !m_savers.empty();
    if (m_saveAction)
        m_saveAction->setEnabled(canSave);
    if (m_saveAsAction)
        m_saveAsAction->setEnabled(canSave);
}

void CDataLoaderPlugin::ApplySelectedProject(qvl::IObject* project)
{
    // Overwrites the former project even when the argument is no project; both project saves are
    // then disabled.
    m_selectedProject = qvl::QueryRef<vk::ICaseFile>(project);
    const bool selected = static_cast<bool>(m_selectedProject);
    if (m_saveProjectAction)
        m_saveProjectAction->setEnabled(selected);
    if (m_saveProjectAsAction)
        m_saveProjectAsAction->setEnabled(selected);
}

void CDataLoaderPlugin::ApplyActiveTab(bool hasActiveTab)
{
    if (m_openToLayerAction)
        m_openToLayerAction->setEnabled(hasActiveTab);
}

void CDataLoaderPlugin::OnNewDataSelected(qvl::NotifyData& data)
{
    ApplySelectedData(data.argument, HubInternal().Get());
}

void CDataLoaderPlugin::OnNewCaseFileSelected(qvl::NotifyData& data) { ApplySelectedProject(data.argument); }

void CDataLoaderPlugin::OnViewActivated(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    // An activated view that is no IDataView2 gives null here and clears the current view. The
    // former view's connections are released before it is replaced.
    if (view.Get() != m_currentView.Get()) {
        m_currentView.ReleaseConnections();
        m_currentView = view.Get();
    }
    // Run even when the view is the same, since its tab or the role in that tab may have changed
    // meanwhile.
    UpdateOpenToLayerAction();
}

void CDataLoaderPlugin::OnRoleChanged(qvl::NotifyData&) { UpdateOpenToLayerAction(); }

// A layer goes into the view last activated, so that view must still be
// shown in a tab; a tab shared in a cooperative room takes new layers only
// from the room's master.
void CDataLoaderPlugin::UpdateOpenToLayerAction()
{
    bool enabled = false;
    // m_currentView does not keep the view alive. Lock gives null once the view is gone, and the
    // action is then disabled.
    if (qvl::Ref<vk::IDataView2> view = m_currentView.Lock()) {
        qvl::Ref<vk::IViewTab> tab = ViewUtils::FindViewTabOfDataView(m_tabsArea.Get(), view.Get());
        enabled = tab && RoleOf(tab.Get()) == coop::ROLE_MASTER;
    }
    ApplyActiveTab(enabled);
}

int CDataLoaderPlugin::RoleOf(vk::IViewTab* tab)
{
    // Master is the answer without a session. It is set again after a failed call, which may have
    // written to the variable before it failed.
    int role = coop::ROLE_MASTER;
    // A plug-in that does not know its rooms yet leaves every tab ours.
    if (m_sharedSession && m_sharedSession->GetRoleOf(tab, &role) < 0)
        role = coop::ROLE_MASTER;
    return role;
}

// ---- Opening data and projects

void CDataLoaderPlugin::OnLoadDataClicked() { OnLoadDataInternal(false); }

void CDataLoaderPlugin::OnLoadDataToLayerClicked() { OnLoadDataInternal(true); }

void CDataLoaderPlugin::OnLoadDataInternal(bool toLayer)
{
    std::unique_ptr<CFileMenuDialog> dialog = OpenDialog();
    QVL_ASSERT_AND_RETURN_IF_NULL(dialog.get());
    RestoreLastFolder(dialog.get());
    const int shown = dialog->exec();
    // Kept before the result is looked at, so the type picked in a cancelled dialog is there again
    // next time.
    m_openKept = dialog->Keep();
    if (shown != QDialog::Accepted)
        return;
    std::vector<std::string> paths;
    for (const QString& file : dialog->selectedFiles())
        paths.push_back(Utf8(file));
    if (paths.empty())
        return;
    const QString filter = dialog->selectedNameFilter();
    {
        // What the loaders say of why, and the message here that the files
        // did not load, are one failure: one box holds them all.
        vk::FailureScope failure(Application().Get());
        // A single file goes through the plain load. Several go through one multi-file load that
        // gives a single data, not one data for each file.
        if (paths.size() == 1) {
            if (LoadOneFile(paths.front(), filter, toLayer) < 0)
                QVL_LOG_ERROR(CDataLoaderPlugin) << "Cannot load data file \"" << paths.front() << "\".";
        } else {
            // Tested before any load, because one loader has to take the whole list.
            if (!CFileDialogText::HaveSameSuffix(paths)) {
                QVL_LOG_ERROR(CDataLoaderPlugin) << "Cannot load files with different extensions";
                return;
            }
            if (LoadSeveralFiles(paths, filter, toLayer) < 0) {
                // Three paths give the first name and "2 other files", two paths the first name
                // and "1 other file".
                const size_t others = paths.size() - 1;
                QVL_LOG_ERROR(CDataLoaderPlugin) << "Cannot load data files \"" << paths.front() << "\" and " << others
                                                 << (others == 1 ? " other file." : " other files.");
            }
        }
    }
}

int CDataLoaderPlugin::ChooseLoaderByFilter(const QString& filter, vk::IIntakeHubInternal* hub,
                                            qvl::Ref<vk::IDataLoader>* loader)
{
    // Has three outcomes: a failure when the filter is not in the list, success with a loader, and
    // success with a null loader, which tells the caller to let the hub or the hosts choose by the
    // file. Callers must therefore test the loader as well as the result.
    QVL_CHECK_PRECOND(loader);
    loader->Reset();
    const int index = m_openFilters.indexOf(filter);
    if (index < 0)
        return qvl::STATUS_FAIL;
    // The first filter belongs to no single loader, so it means the automatic choice.
    if (index == 0 || !hub)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::ICollection> proxies;
    hub->GetLoaderProxies(proxies.OutParam());
    qvl::Ref<qvl::IObject> item;
    // Filter 3 stands for proxy 2, because of the entry that comes before the loaders' own. A
    // proxy that cannot be had falls back to the automatic choice instead of failing.
    if (!proxies || proxies->GetItem(index - 1, item.OutParam()) < 0)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IExportProxy> proxy = qvl::QueryRef<qvl::IExportProxy>(item.Get());
    qvl::Ref<qvl::IObject> object;
    if (proxy)
        proxy->GetObject(object.OutParam());
    *loader = qvl::QueryRef<vk::IDataLoader>(object.Get());
    return qvl::STATUS_OK;
}

int CDataLoaderPlugin::LoadOneFile(const std::string& path, const QString& filter, bool toLayer)
{
    qvl::Ref<vk::IDataLoader> loader;
    QVL_FORWARD_FAILURE(ChooseLoaderByFilter(filter, HubInternal().Get(), &loader));
    qvl::Ref<vk::IStorageHosts2> hosts = qvl::QueryRef<vk::IStorageHosts2>(StorageHosts().Get());
    qvl::Ref<vk::IIntakeHub4> hub = IntakeHub();
    qvl::Ref<vk::IData> data;
    // The storage hosts are preferred and the hub is used only without them. With neither, this
    // initial value is what the caller gets.
    int result = qvl::STATUS_FAIL;
    if (hosts)
        result = loader ? hosts->LoadDataWithLoader(path.c_str(), loader.Get(), data.OutParam())
                        : hosts->LoadData(path.c_str(), data.OutParam());
    else if (hub)
        result = loader ? hub->LoadDataWithLoader(path.c_str(), loader.Get(), data.OutParam())
                        : hub->LoadData(path.c_str(), data.OutParam());
    QVL_FORWARD_FAILURE(result);
    return OpenLoadedData(data.Get(), toLayer);
}

int CDataLoaderPlugin::LoadSeveralFiles(const std::vector<std::string>& paths, const QString& filter, bool toLayer)
{
    qvl::Ref<vk::IDataLoader> loader;
    QVL_FORWARD_FAILURE(ChooseLoaderByFilter(filter, HubInternal().Get(), &loader));
    qvl::Ref<qvl::ICollectionFactory> collections = CollectionFactory();
    qvl::Ref<qvl::IStringFactory> strings = StringFactory();
    QVL_RETURN_FAIL_IF_NULL(collections.Get());
    QVL_RETURN_FAIL_IF_NULL(strings.Get());
    qvl::Ref<qvl::ICollection> list;
    QVL_FORWARD_FAILURE(collections->CreateCollection(list.OutParam()));
    for (const std::string& path : paths) {
        qvl::Ref<qvl::IString> text;
        QVL_FORWARD_FAILURE(strings->CreateString(path.c_str(), text.OutParam()));
        list->Add(text.Get());
    }
    qvl::Ref<vk::IStorageHosts2> hosts = qvl::QueryRef<vk::IStorageHosts2>(StorageHosts().Get());
    qvl::Ref<vk::IIntakeHub4> hub = IntakeHub();
    // From here on at least one of the two is set, and the expressions below use the hub whenever
    // hosts is null.
    QVL_RETURN_FAIL_IF(!hosts && !hub);
    qvl::Ref<vk::IData> data;
    int result = qvl::STATUS_FAIL;
    if (loader) {
        // A loader may offer either interface for several files; the first is taken when both are
        // there. With neither, result keeps its failure and the message below gives the reason.
        qvl::Ref<vk::IMultiDataLoader> multi = qvl::QueryRef<vk::IMultiDataLoader>(loader.Get());
        qvl::Ref<vk::IMultiDataLoader2> multi2 = qvl::QueryRef<vk::IMultiDataLoader2>(loader.Get());
        if (multi)
            result = hosts ? hosts->LoadMultiWithLoader(list.Get(), multi.Get(), data.OutParam())
                           : hub->LoadMultiWithLoader(list.Get(), multi.Get(), data.OutParam());
        else if (multi2)
            result = hosts ? hosts->LoadMultiWithLoader2(list.Get(), multi2.Get(), data.OutParam())
                           : hub->LoadMultiWithLoader2(list.Get(), multi2.Get(), data.OutParam());
        else {
            // Why the files did not load, shown under the caller's message.
            QVL_LOG_ERROR(CDataLoaderPlugin)
                << "Cannot load \"" << paths.front() << "\" and " << paths.size() - 1
                << (paths.size() == 2 ? " other file" : " other files") << " together: the loader of the type \""
                << Utf8(filter) << "\" reads one file at a time.";
        }
    } else {
        // No loader was picked by the filter, so the choice for the whole list is left to the
        // hosts or the hub.
        result =
            hosts ? hosts->LoadMultiData(list.Get(), data.OutParam()) : hub->LoadMultiData(list.Get(), data.OutParam());
    }
    QVL_FORWARD_FAILURE(result);
    return OpenLoadedData(data.Get(), toLayer);
}

int CDataLoaderPlugin::OpenLoadedData(vk::IData* data, bool toLayer)
{
    qvl::Ref<vk::IApplication> application = Application();
    // Also catches a load that reported success but gave no data.
    QVL_CHECK_PRECOND(data && application);
    qvl::Ref<vk::IViewTab> tab;
    // The tab stays null when no layer was asked for, when there is no tabs area and when no tab
    // is active. In all three cases the data opens as it would without a layer.
    if (toLayer) {
        qvl::Ref<vk::IViewTabsArea> area;
        QVL_FORWARD_FAILURE(application->GetViewTabsArea(area.OutParam()));
        if (area)
            QVL_FORWARD_FAILURE(area->GetActiveTab(tab.OutParam()));
    }
    if (!tab) {
        // No options are passed here; the command line passes its parameters in their place.
        QVL_FORWARD_FAILURE(application->OpenData(data, nullptr));
        return qvl::STATUS_OK;
    }
    qvl::Ref<qvl::IObject> active;
    QVL_FORWARD_FAILURE(tab->GetActiveView(active.OutParam()));
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(active.Get());
    QVL_RETURN_EPOINTER_IF_NULL(view.Get());
    qvl::Ref<vk::IApplication2> application2 = qvl::QueryRef<vk::IApplication2>(application.Get());
    QVL_RETURN_EPOINTER_IF_NULL(application2.Get());
    // An application that opens data in a view decides itself how the data
    // looks there and tells its own failures; the load itself succeeded.
    if (qvl::Ref<vk::IApplication5> application5 = qvl::QueryRef<vk::IApplication5>(application.Get())) {
        application5->OpenDataInView(data, view.Get());
        return qvl::STATUS_OK;
    }
    // For an application without IApplication5 the layer is made and placed here. It is added
    // before it is selected, and each failure is returned, unlike in the branch above.
    qvl::Ref<vk::IDataViewLayer> layer;
    QVL_FORWARD_FAILURE(application2->CreateDataViewLayer(data, layer.OutParam()));
    QVL_FORWARD_FAILURE(view->AddLayer(layer.Get()));
    QVL_FORWARD_FAILURE(view->SelectLayer(layer.Get()));
    return qvl::STATUS_OK;
}

void CDataLoaderPlugin::OnLoadProjectClicked()
{
    QMainWindow* window = MainWindow();
    QVL_ASSERT_AND_RETURN_IF_NULL(window);
    CFileMenuDialog dialog(window, "Select project file to open", kProjectFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    RestoreLastFolder(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    {
        vk::FailureScope failure(Application().Get());
        LoadProject(Utf8(dialog.selectedFiles().first()));
    }
    StoreLastFolder(&dialog);
}

int CDataLoaderPlugin::LoadProject(const std::string& path)
{
    // Runs in two stages: the first gets a project out of whichever loader interface is there, the
    // second registers it with the generic server. Nothing is registered before the load has
    // succeeded.
    qvl::Ref<vk::ICaseFileLoader> loader = CaseFileLoader();
    qvl::Ref<vk::ICaseFile> project;
    int loaded = qvl::STATUS_FAIL;
    // A loader that tells how its load goes loads behind a progress dialog
    // while the window answers, and stops when the user cancels: the
    // project then opens nothing, as one that fails, and no error is told.
    if (qvl::Ref<vk::ICaseFileLoader3> watched = qvl::QueryRef<vk::ICaseFileLoader3>(loader.Get())) {
        // Held by a Ref, as the loader works with the same object during the call.
        qvl::Ref<CProjectLoadProgress> progress(new CProjectLoadProgress(path));
        loaded = watched->LoadProjectWatched(path.c_str(), progress.Get(), project.OutParam());
        // Closed on every outcome of the load, before its result is looked at.
        progress->Close();
        // Cancelling wins over the result: a project that was finished in the same moment is
        // dropped too. The failure returned makes LoadPaths count the name as refused.
        if (progress->Cancelled()) {
            project.Reset();
            QVL_LOG_INFO(CDataLoaderPlugin) << "Loading project from " << path << " was cancelled.";
            return qvl::STATUS_FAIL;
        }
    } else if (loader) {
        loaded = loader->LoadProject(path.c_str(), nullptr, project.OutParam());
    }
    // Reached without any loader as well, and when a loader reports success but gives no project.
    if (loaded < 0 || !project) {
        // The loader that can tell why names the file that is missing or
        // cannot be read, and why, or the memory that the project's data
        // would take.
        qvl::Ref<qvl::IString> why;
        if (qvl::Ref<vk::ICaseFileLoader2> telling = qvl::QueryRef<vk::ICaseFileLoader2>(loader.Get()))
            telling->GetFailure(why.OutParam());
        // With a reason the line ends in a colon, the reason and a full stop; without one it ends
        // after the path.
        const std::string reason = Text(why.Get());
        QVL_LOG_ERROR(CDataLoaderPlugin) << "Error loading project from " << path
                                         << (reason.empty() ? std::string() : ": " + reason + ".");
        return qvl::STATUS_FAIL;
    }
    qvl::Ref<vk::IStorageHosts3> hosts = StorageHosts();
    if (!hosts) {
        QVL_LOG_ERROR(CDataLoaderPlugin) << "Wrong data servers version";
        return qvl::STATUS_FAIL;
    }
    qvl::Ref<vk::IDataServer> generic;
    hosts->GetGenericServer(generic.OutParam());
    qvl::Ref<vk::IDataServer3> server = qvl::QueryRef<vk::IDataServer3>(generic.Get());
    QVL_RETURN_FAIL_IF_NULL(server.Get());
    qvl::Ref<qvl::ICollection> projects;
    QVL_FORWARD_FAILURE(server->GetProjects(projects.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(projects.Get());
    // Adding the project to the collection that the server handed out is the step that registers
    // it; no other call here does.
    projects->Add(project.Get());
    qvl::Ref<vk::IData> selected;
    hosts->GetSelectedData(selected.OutParam());
    // Selected only when no data is selected, so that opening a project does not take the
    // selection away from data in use.
    if (!selected)
        hosts->SelectProject(project.Get());
    return qvl::STATUS_OK;
}

// ---- The command line

void CDataLoaderPlugin::OnLoadingFromCommandLineRequested()
{
    // The request is served once: with the signal disconnected, emitting it again would load
    // nothing.
    disconnect(this, &CDataLoaderPlugin::LoadingFromCommandLineRequested, nullptr, nullptr);
    qvl::Ref<vk::IApplication4> application = qvl::QueryRef<vk::IApplication4>(Application().Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(application.Get());
    qvl::Ref<vk::IStorageHosts3> hosts = StorageHosts();
    QVL_ASSERT_AND_RETURN_IF_NULL(hosts.Get());
    qvl::Ref<vk::IDataServer> generic;
    QVL_ASSERT_AND_RETURN_IF_FAILED(hosts->GetGenericServer(generic.OutParam()));
    // A null server is let through: projects do not need it, and openData turns it into a failure
    // at the first data file.
    qvl::Ref<vk::IGenericDataServer> server = qvl::QueryRef<vk::IGenericDataServer>(generic.Get());
    qvl::Ref<vk::ILaunchArgs> args = LaunchArgs();
    QVL_ASSERT_AND_RETURN_IF_NULL(args.Get());
    qvl::Ref<vk::ICommandLineParameters> parameters;
    QVL_ASSERT_AND_RETURN_IF_FAILED(args->GetParameters(parameters.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(parameters.Get());
    qvl::Ref<qvl::ICollection> positional;
    QVL_ASSERT_AND_RETURN_IF_FAILED(parameters->GetPositionalArguments(positional.OutParam()));
    std::vector<std::string> paths;
    // An argument that is no string becomes an empty path instead of being skipped, so it still
    // counts among the names.
    for (int i = 0; positional && i < positional->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        positional->GetItem(i, item.OutParam());
        paths.push_back(Text(qvl::QueryRef<qvl::IString>(item.Get()).Get()));
    }
    if (paths.empty())
        return;
    qvl::Ref<vk::IIntakeHubInternal> hub = HubInternal();
    QVL_ASSERT_AND_RETURN_IF_NULL(hub.Get());
    // A failure to register or to show loaded data stops the list, and is
    // told once, here.
    auto openData = [server, application, parameters](vk::IData* data) -> int {
        // The data is registered before it is shown. A failed AddData returns its own code and the
        // data gets no view. The references are captured by value and so stay alive as long as the
        // function does.
        const int added = server ? server->AddData(data) : qvl::STATUS_FAIL;
        return added < 0 ? added : application->OpenData(data, parameters.Get());
    };
    auto openProject = [this](const std::string& path) { return LoadProject(path); };
    // LoadPaths gives the number of data opened, or the negative code of the failure that stopped
    // the list. Files that merely did not load are no failure here.
    QVL_ASSERT_AND_RETURN_IF_FAILED(LoadPaths(paths, hub.Get(), parameters.Get(), openData, openProject));
}

int CDataLoaderPlugin::LoadPaths(const std::vector<std::string>& paths, vk::IIntakeHubInternal* hub,
                                 qvl::IObject* options, const std::function<int(vk::IData*)>& openData,
                                 const std::function<int(const std::string&)>& openProject, uint64_t budget,
                                 const std::function<uint64_t()>& heldNow)
{
    // Messages are logged under the slot that started the loading, though this method may be
    // called with other functions for opening and measuring.
    static constexpr const char* kScope = "CDataLoaderPlugin::OnLoadingFromCommandLineRequested";
    QVL_RETURN_FAIL_IF_NULL(hub);
    // The budget gets a copy of the paths in the same order, so an index from Choose also serves
    // for paths below.
    CCommandLineBudget names(paths, budget,
                             [hub](const std::string& extension) { return fileheaders::LoaderKindOf(hub, extension); });
    // What the program's memory grew by, from `before`.
    const auto grownSince = [&heldNow](uint64_t before) {
        // Memory can shrink during a load. That counts as no growth, since the unsigned difference
        // would otherwise wrap to a huge number.
        const uint64_t now = heldNow();
        return now > before ? now - before : 0;
    };
    const auto tell = [&names] {
        const std::string told = names.Told();
        if (!told.empty())
            QVL_LOG_AS(CDataLoaderPlugin, qvl::LOG_ERROR, kScope) << told;
    };
    // Counts the data shown; a project that opens does not raise it.
    int opened = 0;
    const qvl::Ref<vk::IApplication> application = Application();
    // Choosing again after each batch fills the tabs of names that failed. With 25 names that all
    // fit, the first pass takes 20; if 2 of them are refused, the second looks at names 21 and 22.
    // The inner loop settles every name of a batch, and Choose does not go back, so the loop ends.
    for (std::vector<size_t> chosen = names.Choose(); !chosen.empty(); chosen = names.Choose()) {
        for (const size_t i : chosen) {
            // Asked again just before the load, because names loaded since the choice may have
            // taken more than their estimates.
            if (!names.Fits(i))
                continue;
            // Each name is a failure of its own, told with its reasons; what
            // did not open is told at the end besides.
            vk::FailureScope failure(application.Get());
            const std::string& path = paths[i];
            const std::string extension = CFileDialogText::GetFileExtension(path);
            if (extension == "qvlprj") {
                // Its loader bounds what its items take and tells its refusal.
                const uint64_t before = heldNow();
                // A project cannot be taken back once open, so closable is false and the result of
                // Loaded is not needed: it is charged in full even when it goes over the budget.
                if (openProject(path) < 0)
                    names.Refused(i);
                else
                    names.Loaded(i, grownSince(before), false);
                continue;
            }
            qvl::Ref<qvl::IExportProxy> proxy;
            hub->GetLoaderProxyByExtension(extension.c_str(), "", false, proxy.OutParam());
            qvl::Ref<qvl::IObject> object;
            if (proxy)
                proxy->GetObject(object.OutParam());
            qvl::Ref<vk::IDataLoader> loader1 = qvl::QueryRef<vk::IDataLoader>(object.Get());
            qvl::Ref<vk::IDataLoader2> loader2 = qvl::QueryRef<vk::IDataLoader2>(object.Get());
            qvl::Ref<vk::IDataLoader3> loader3 = qvl::QueryRef<vk::IDataLoader3>(object.Get());
            // The warning is for a proxy whose object is no usable loader. A null id is replaced
            // by an empty text before it is written.
            if (!loader1 && !loader2) {
                if (proxy)
                    QVL_LOG_AS(CDataLoaderPlugin, qvl::LOG_WARN, kScope)
                        << "Cannot load the data loader \"" << (proxy->GetId() ? proxy->GetId() : "")
                        << "\" for file \"" << path << "\".";
                names.Refused(i);
                continue;
            }
            // Each file is its own item: a loader that refuses several files
            // at once still loads every one of them.
            const uint64_t before = heldNow();
            qvl::Ref<vk::IData> data;
            // The newest interface is tried first, and only that one receives the options of the
            // command line.
            const int loaded = loader3   ? loader3->LoadDataWithOptions(path.c_str(), options, data.OutParam())
                               : loader2 ? loader2->LoadData(path.c_str(), data.OutParam())
                                         : loader1->LoadData(path.c_str(), data.OutParam());
            // Success without data counts as a failure too, or the null would go on to openData.
            if (loaded < 0 || !data) {
                QVL_LOG_AS(CDataLoaderPlugin, qvl::LOG_ERROR, kScope) << "Cannot load file \"" << path << "\".";
                names.Refused(i);
                continue;
            }
            // One that holds more than what is left goes again, before any
            // view holds it too; what its loader keeps of it for the next is
            // counted still.
            if (!names.Loaded(i, grownSince(before))) {
                // The data must go before the memory is measured again, so that Closed gets only
                // what stays behind. With 500 MB before, 800 MB loaded and 540 MB after the reset,
                // 40 MB are counted as kept.
                data.Reset();
                names.Closed(i, grownSince(before));
                continue;
            }
            // Shown only after Loaded has agreed, so data over the budget does not get a tab.
            const int shown = openData(data.Get());
            if (shown < 0) {
                // The name was already counted open, so this takes its charge back out of the sum
                // before the line is told. Names chosen but not yet loaded are then told as left.
                names.Refused(i);
                tell();
                return shown;
            }
            ++opened;
        }
    }
    // Told once, after the last batch; the early return above tells it for itself.
    tell();
    return opened;
}

// ---- Saving data

CDataLoaderPlugin::SaveStep CDataLoaderPlugin::PlanSave(std::string* path)
{
    // Decides only and writes nothing. The path is filled for all outcomes except an absent
    // selection and data without a file name, so the caller can name the file in its message.
    if (!m_selectedData)
        return SAVE_NOTHING_SELECTED;
    *path = FileNameOf(m_selectedData.Get());
    if (path->empty())
        return SAVE_ASK_PATH;
    // Data that keeps a modified flag is written only when it says it has
    // changed; data without one is written every time.
    if (qvl::Ref<qvl::IModifiable> modifiable = qvl::QueryRef<qvl::IModifiable>(m_selectedData.Get())) {
        bool modified = false;
        // A failed query is treated like unchanged data: nothing is written.
        if (modifiable->IsModified(&modified) < 0 || !modified)
            return SAVE_SKIPPED;
    }
    // Comes last, so that unchanged data of a type that cannot be written is skipped quietly
    // instead of raising an error.
    return SaverWrites(*path) ? SAVE_TO_FILE : SAVE_TYPE_NOT_WRITABLE;
}

bool CDataLoaderPlugin::SaverWrites(const std::string& path) const
{
    // The extension must equal one of a saver's extensions in full; a path without an extension
    // matches only a saver that lists an empty one.
    const std::string extension = CFileDialogText::GetFileExtension(path);
    for (const qvl::Ref<qvl::IExportProxy>& saver : m_savers) {
        const char* formats = saver->GetMetadataValue("formats");
        for (const std::string& served : CFileDialogText::ParseFormatExtensions(formats != nullptr ? formats : ""))
            if (served == extension)
                return true;
    }
    return false;
}

void CDataLoaderPlugin::OnSaveDataClicked()
{
    std::string path;
    switch (PlanSave(&path)) {
    case SAVE_NOTHING_SELECTED:
        // The condition is constant, so the macro leaves the method here and control does not run
        // on into the next case.
        QVL_ASSERT_AND_RETURN_IF(true);
    case SAVE_TO_FILE:
        SaveData(path);
        break;
    case SAVE_SKIPPED:
        QVL_LOG_DEBUG(CDataLoaderPlugin) << "Skip saving because data is modifiable and not modified";
        break;
    case SAVE_TYPE_NOT_WRITABLE:
        QVL_LOG_ERROR(CDataLoaderPlugin) << "Cannot save data to file \"" << path << "\". Files of the type \""
                                         << CFileDialogText::GetFileExtension(path)
                                         << "\" cannot be written; choose a type with \"Save As...\".";
        break;
    case SAVE_ASK_PATH:
        // Data that has no file yet gets one through the same dialog as "Save As...".
        OnSaveAsDataClicked();
        break;
    }
}

void CDataLoaderPlugin::OnSaveAsDataClicked()
{
    QVL_ASSERT_AND_RETURN_IF(!m_selectedData || m_savers.empty());
    std::unique_ptr<CFileMenuDialog> dialog = SaveDialog();
    QVL_ASSERT_AND_RETURN_IF_NULL(dialog.get());
    // The types offered are those of the first saver; the test at the top makes sure that there is
    // one.
    const char* formats = m_savers.front()->GetMetadataValue("formats");
    dialog->setNameFilter(QString::fromUtf8(formats ? formats : ""));
    qvl::Ref<qvl::IString> name;
    if (m_selectedData->GetName(name.OutParam()) >= 0 && name) {
        QString filter = dialog->selectedNameFilter();
        // Before the dialog is shown it may have no selected type yet. The first type then stands
        // in, so that the suggested name still gets a fitting extension.
        if (filter.isEmpty() && !dialog->nameFilters().isEmpty())
            filter = dialog->nameFilters().first();
        dialog->selectFile(QString::fromStdString(CFileDialogText::SuggestSaveName(Text(name.Get()), Utf8(filter))));
    }
    RestoreLastFolder(dialog.get());
    const int shown = dialog->exec();
    // Kept on a cancel as well, as for the open dialog.
    m_saveKept = dialog->Keep();
    if (shown != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    SaveData(Utf8(dialog->selectedFiles().first()));
    StoreLastFolder(dialog.get());
}

void CDataLoaderPlugin::SaveData(const std::string& path)
{
    QVL_ASSERT_AND_RETURN_IF(!m_selectedData || path.empty());
    SaveDataWith(IntakeHub().Get(), path);
}

int CDataLoaderPlugin::SaveDataWith(vk::IIntakeHub* hub, const std::string& path)
{
    QVL_CHECK_PRECOND(m_selectedData && !path.empty());
    QVL_RETURN_FAIL_IF_NULL(hub);
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(m_selectedData.Get());
    // Asked before the save, so the answer is about the data as it came. It stays false for data
    // without the file interface.
    bool hadFileName = false;
    if (file)
        file->HasFileName(&hadFileName);
    // On failure the method leaves here, so the modified flag and the file name stay as they were
    // and a later "Save" tries again.
    if (hub->SaveData(path.c_str(), m_selectedData.Get()) < 0) {
        // Logged under the operation that saves, not the helper for a given hub.
        QVL_LOG_AS(CDataLoaderPlugin, qvl::LOG_ERROR, "CDataLoaderPlugin::SaveData")
            << "Cannot save data to file \"" << path << "\". See log for details.";
        return qvl::STATUS_FAIL;
    }
    // Cleared only after a write that succeeded. From then on PlanSave skips the data until
    // something marks it modified again.
    if (qvl::Ref<qvl::IModifiable> modifiable = qvl::QueryRef<qvl::IModifiable>(m_selectedData.Get()))
        modifiable->SetModified(false);
    // Data that came from a file keeps it: a later "Save" writes there.
    if (file && !hadFileName)
        file->SetFileName(path.c_str());
    return qvl::STATUS_OK;
}

// ---- Saving projects

void CDataLoaderPlugin::OnSaveProjectClicked()
{
    if (!m_selectedProject)
        return;
    qvl::Ref<qvl::IString> file;
    m_selectedProject->GetFileName(file.OutParam());
    // Unlike data, a project with a file name is written on every "Save", whether it was modified
    // or not.
    const std::string path = Text(file.Get());
    if (!path.empty())
        SaveProject(path);
    else
        OnSaveProjectAsClicked();
}

void CDataLoaderPlugin::OnSaveProjectAsClicked()
{
    if (!m_selectedProject)
        return;
    QMainWindow* window = MainWindow();
    QVL_ASSERT_AND_RETURN_IF_NULL(window);
    CFileMenuDialog dialog(window, "Select file to save project", kProjectFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the projects' one, or "Open
    // project..." would never list the file.
    dialog.setDefaultSuffix(kProjectSuffix);
    // The option is a negative: false makes Qt ask before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    RestoreLastFolder(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().first();
    qvl::Ref<vk::IDataFolder> folder = qvl::QueryRef<vk::IDataFolder>(m_selectedProject.Get());
    qvl::Ref<qvl::IString> file;
    m_selectedProject->GetFileName(file.OutParam());
    // True unless the folder says otherwise, so when the question cannot be answered the name is
    // left alone.
    bool nameSet = true;
    if (folder)
        folder->IsNameEdited(&nameSet);
    // Only a project that the user has not named and that has no file yet takes its name from the
    // file. QFileInfo::baseName stops at the first dot, so "/work/trial.v2.qvlprj" gives "trial".
    // It is set before the save so that the written project already has it.
    if (folder && !nameSet && Text(file.Get()).empty())
        folder->SetName(Utf8(QFileInfo(chosen).baseName()).c_str());
    SaveProject(Utf8(chosen));
    StoreLastFolder(&dialog);
}

int CDataLoaderPlugin::SaveProject(const std::string& path) { return SaveProjectWith(CaseFileSaver().Get(), path); }

int CDataLoaderPlugin::SaveProjectWith(vk::ICaseFileSaver* saver, const std::string& path)
{
    QVL_CHECK_PRECOND(m_selectedProject && !path.empty());
    QVL_RETURN_FAIL_IF_NULL(saver);
    // A failed write is a failure: the project keeps its file name, its
    // current-project mark and its modified state.
    if (saver->SaveProject(path.c_str(), m_selectedProject.Get()) < 0) {
        QVL_LOG_AS(CDataLoaderPlugin, qvl::LOG_ERROR, "CDataLoaderPlugin::SaveProject")
            << "Error saving project in " << path;
        return qvl::STATUS_FAIL;
    }
    // After a "Save As..." the project belongs to the new file, and the next "Save" writes there
    // without asking.
    m_selectedProject->SetFileName(path.c_str());
    bool current = false;
    // A saved project gives up its mark as the server's current one, but only when the server that
    // owns it is found; otherwise the mark stays. The server is then asked for its current project
    // after the mark is gone, and the answer is dropped at the end of the block.
    if (m_selectedProject->IsDefault(&current) >= 0 && current) {
        qvl::Ref<vk::IStorageHosts3> hosts = StorageHosts();
        qvl::Ref<vk::IDataServer> owner;
        if (hosts)
            hosts->GetServerOfProject(m_selectedProject.Get(), owner.OutParam());
        if (qvl::Ref<vk::IDataServer3> server = qvl::QueryRef<vk::IDataServer3>(owner.Get())) {
            m_selectedProject->SetDefault(false);
            qvl::Ref<vk::ICaseFile> fresh;
            server->GetCurrentProject(fresh.OutParam());
        }
    }
    // Cleared last, so that a change recorded by SetFileName or SetDefault above does not leave a
    // just-saved project marked as modified.
    if (qvl::Ref<qvl::IModifiable> modifiable = qvl::QueryRef<qvl::IModifiable>(m_selectedProject.Get()))
        modifiable->SetModified(false);
    return qvl::STATUS_OK;
}
