// The context menu of a row of the services tree: the fixed entries of the
// row's kind, link and unlink of the selection, and the entries that the
// clicked project or folder contributes itself.
#include "HostRosterPlugin.h"
#include "ProjectList.h"
#include "RosterText.h"

#include <qvl/interfaces/IModifiable.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/IMenu.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>

#include <QMenu>

#include <algorithm>

using namespace qvl;

namespace {

// Check lines name this source as the panel's diagnostics always have.
const char* const kSource = "src/ProjectList";

// The labels are also the keys of the dispatch: RunContextEntry compares the chosen action's text
// with these constants, so the menu and the handler must go on using the same ones.
const char* const kAddProject = "Add new project";
const char* const kAddFolder = "Add new folder";
const char* const kLink = "Link selected data";
const char* const kUnlink = "Unlink selected data";
const char* const kDeleteAll = "Delete All";
const char* const kOpenInTab = "Open this data in a new tab";
const char* const kAddToView = "Add this data to view";
const char* const kDeleteData = "Delete data";
const char* const kOpenFolder = "Open containing folder";

// The active view of the active tab, as the view that data opens in.
Ref<IObject> ActiveView()
{
    // Each step may yield nothing: no application, no tab area, no active tab, or a view without
    // IDataView2. All of them end in an empty reference, and MakeContextMenu then leaves out "Add
    // this data to view".
    Ref<vk::IApplication> application = CHostRosterPlugin::GetImport<vk::IApplication>("Application");
    Ref<vk::IViewTabsArea> area;
    if (!application || application->GetViewTabsArea(area.OutParam()) < 0 || !area)
        return Ref<IObject>();
    Ref<vk::IViewTab> tab;
    Ref<IObject> view;
    if (area->GetActiveTab(tab.OutParam()) < 0 || !tab || tab->GetActiveView(view.OutParam()) < 0)
        return Ref<IObject>();
    return Ref<IObject>(QueryRef<vk::IDataView2>(view.Get()).Get());
}

// The entries the object's own menu offers, each action holding the raw
// pointer of its command; false when an entry is faulty, which ends the
// handler as its own check would.
bool AddContributedEntries(QMenu* menu, IObject* object, std::vector<QAction*>& contributed)
{
    // An object without a menu of its own is no error: items stays empty, the loop does not run
    // and the result is true.
    Ref<vk::IMenu> own = QueryRef<vk::IMenu>(object);
    Ref<ICollection> items;
    if (own)
        own->GetItems(items.OutParam());
    for (int i = 0; items && i < items->GetCount(); ++i) {
        Ref<vk::IMenuItem> item = items->GetItemRef<vk::IMenuItem>(i);
        // A false result can leave earlier entries already added to the menu, so the caller has to
        // drop the menu as a whole.
        QVL_POINTER_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_NULL", item, false, kSource, __LINE__);
        Ref<IString> text;
        item->GetText(text.OutParam());
        const std::string label = hostroster::Text(text.Get());
        QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF", label.empty(), false, kSource, __LINE__);
        Ref<IObject> command;
        item->GetCommand(command.OutParam());
        QVL_POINTER_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_NULL", command, false, kSource, __LINE__);
        QAction* action = menu->addAction(QString::fromStdString(label));
        // The void pointer is made from an IObject pointer, and RunContextEntry casts it back to
        // exactly that type. Storing another interface pointer here would break that cast.
        action->setData(QVariant::fromValue(static_cast<void*>(command.Get())));
        // The handler recognises these actions by pointer, not by text, so a contributed entry
        // labelled "Delete data" still runs its own command.
        contributed.push_back(action);
    }
    return true;
}

}  // namespace

// Gathers what the clicked row is and what its server can do, then turns that into a menu. Every
// early return leaves context.menu unset, which OnShowContextMenu takes as nothing to show.
ProjectList::ContextMenu ProjectList::MakeContextMenu(const QPoint& point)
{
    ContextMenu context;
    QTreeWidgetItem* row = itemAt(point);
    context.clicked = GetItemObject(row);
    if (!context.clicked || !Hosts())
        return context;
    QTreeWidgetItem* serverRow = row;
    // Servers are the top-level rows, so climbing to the row without a parent finds the server of
    // any project, folder or data row. A clicked server row is its own result.
    while (serverRow->parent() != nullptr)
        serverRow = serverRow->parent();
    Ref<vk::IDataServer> server = QueryRef<vk::IDataServer>(GetItemObject(serverRow).Get());
    if (!server)
        return context;
    context.server = Ref<IObject>(static_cast<IObject*>(server.Get()));
    const bool onServer = row == serverRow;
    const bool withProjects = static_cast<bool>(QueryRef<vk::IDataServer3>(server.Get()));
    const bool generic = static_cast<bool>(QueryRef<vk::IGenericDataServer>(server.Get()));
    Ref<vk::IData> data = QueryRef<vk::IData>(context.clicked.Get());
    Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(context.clicked.Get());
    const bool file = static_cast<bool>(QueryRef<vk::IFileData>(context.clicked.Get()));
    // Asked once, before the menu opens, so the view that decides whether the entry appears is the
    // same one that RunContextEntry later opens the data in.
    context.activeView = ActiveView();
    const bool several = selectedItems().size() > 1;
    const bool linked = data && hostroster::HasLinks(Hosts().Get(), data.Get());

    std::unique_ptr<QMenu> menu(new QMenu());
    // The order here is the order in the menu, and the conditions are independent of each other.
    // For example, a single selected, unlinked data row of a generic server that is neither a
    // folder nor file data gets "Delete data" alone.
    const std::pair<const char*, bool> fixed[] = {
        {kAddProject, onServer && withProjects},
        {kAddFolder, static_cast<bool>(folder)},
        {kLink, several && CanLinkSelectedData()},
        {kUnlink, several && CanUnlinkSelectedData()},
        {kDeleteAll, onServer && generic},
        {kOpenInTab, linked},
        {kAddToView, linked && context.activeView},
        {kDeleteData, data && generic},
        {kOpenFolder, file},
    };
    for (const auto& entry : fixed)
        if (entry.second)
            menu->addAction(entry.first);

    // A faulty contributed entry suppresses the whole menu of the row.
    if (!AddContributedEntries(menu.get(), context.clicked.Get(), context.contributed))
        return context;
    // Handed over last: on the return above, the local pointer deletes the menu and its actions,
    // so context.contributed may be read only when context.menu is set.
    context.menu = std::move(menu);
    return context;
}

void ProjectList::OnShowContextMenu(QPoint in_point)
{
    // The context has to outlive both exec and RunContextEntry. It owns the menu and so the chosen
    // action, and its references hold the clicked object and the server even if the tree is
    // rebuilt while the menu is open.
    ContextMenu context = MakeContextMenu(in_point);
    if (!context.menu)
        return;
    // Blocks in an event loop of its own and gives null when the menu is closed without a choice.
    QAction* chosen = context.menu->exec(mapToGlobal(in_point));
    if (chosen != nullptr)
        RunContextEntry(context, chosen);
}

void ProjectList::OpenAlone(vk::IData* data, IObject* view)
{
    Ref<vk::IApplication6> application = CHostRosterPlugin::GetImport<vk::IApplication6>("Application");
    if (!application || data == nullptr)
        return;
    // The switch belongs to the application, not to this call, so it must be turned on again
    // before leaving. A return added between the two calls would leave it off for later openings.
    application->SetUsingComplexViewBuilders(false);
    // A null view, as "Open this data in a new tab" passes, and a view without IDataView2 both end
    // in OpenData.
    if (Ref<vk::IDataView2> target = QueryRef<vk::IDataView2>(view))
        application->OpenDataInView(data, target.Get());
    else
        application->OpenData(data, static_cast<IObject*>(nullptr));
    application->SetUsingComplexViewBuilders(true);
}

void ProjectList::RunContextEntry(ContextMenu& context, QAction* chosen)
{
    if (chosen == nullptr || !context.clicked)
        return;
    const std::string text = chosen->text().toStdString();
    // Queried up front for all branches, and any of these may be empty, because the clicked object
    // and server offer only some of the interfaces.
    Ref<vk::IData> data = QueryRef<vk::IData>(context.clicked.Get());
    Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(context.clicked.Get());
    Ref<vk::IGenericDataServer> generic = QueryRef<vk::IGenericDataServer>(context.server.Get());
    Ref<vk::ICaseFileFactory> factory = CHostRosterPlugin::GetImport<vk::ICaseFileFactory>("CaseFileFactory");
    // Tested before the labels, since a contributed entry may carry the same text as a fixed one.
    if (std::find(context.contributed.begin(), context.contributed.end(), chosen) != context.contributed.end()) {
        // A contributed entry: its command runs on the clicked object.
        QVL_ASSERT_AND_RETURN_IF_AT(!chosen->data().isValid(), kSource, __LINE__);
        Ref<ICommand> command = QueryRef<ICommand>(static_cast<IObject*>(chosen->data().value<void*>()));
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(command, kSource, __LINE__);
        command->Execute(context.clicked.Get());
    } else if (text == kDeleteData) {
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(generic, kSource, __LINE__);
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(generic->RemoveData(data.Get()), kSource, __LINE__);
    } else if (text == kDeleteAll) {
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(generic, kSource, __LINE__);
        generic->DeleteAllProjectData();
    } else if (text == kAddProject) {
        Ref<vk::IDataServer3> server = QueryRef<vk::IDataServer3>(context.server.Get());
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(factory, kSource, __LINE__);
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(server, kSource, __LINE__);
        Ref<vk::ICaseFile> project;
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(factory->CreateProject(project.OutParam()), kSource, __LINE__);
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(project, kSource, __LINE__);
        Ref<ICollection> projects;
        server->GetProjects(projects.OutParam());
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(projects, kSource, __LINE__);
        // Index 0 puts the new project ahead of the server's existing ones.
        projects->InsertAt(0, project.Get());
    } else if (text == kAddFolder) {
        AddNewFolder(folder.Get(), kSource);
    } else if (text == kAddToView) {
        OpenAlone(data.Get(), context.activeView.Get());
    } else if (text == kOpenInTab) {
        OpenAlone(data.Get(), nullptr);
    } else if (text == kLink) {
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(LinkSelectedData(), kSource, __LINE__);
    } else if (text == kUnlink) {
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(UnlinkSelectedData(), kSource, __LINE__);
    } else if (text == kOpenFolder) {
        // The signal carries a raw pointer that this call keeps alive only until it returns, so a
        // slot that keeps it longer needs a reference of its own.
        emit OpenDataInExplorer(data.Get());
    }
}
