/*
 * Ties tree rows to the objects of the data server registry and turns edits of the rows into calls
 * on those objects. A tied row carries a raw pointer in the user role of column 0, and
 * m_rowObjects holds the reference that keeps the pointer valid, so rows have to go before
 * references. Renames and check box changes arrive through itemChanged, which is ignored while
 * m_rebuilding is set. A new folder keeps its new state until it is renamed or the selection moves
 * on. The link methods collect the selected data, build a link outside any project and then
 * compare it with the project's links or add it to them.
 */
#include "ProjectList.h"

#include "HostRosterPlugin.h"
#include "RosterText.h"

#include <qvl/interfaces/IModifiable.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/IWebData.h>
#include <vk/IPictureData.h>

#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>
#include <set>

using namespace qvl;
using hostroster::NameOf;
using hostroster::Text;

namespace {

// Check lines name this source as the panel's diagnostics always have.
const char* const kSource = "src/ProjectList";

// Column 1 holds only the link marker: no editor ever opens there.
class NoEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Item flags apply to a whole row, so a row that is editable in column 0 is editable in column
    // 1 too. Returning no widget is what keeps the view from editing here.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

}  // namespace

ProjectList::ProjectList(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("ProjectList");
    setFixedHeight(300);
    setHeaderHidden(true);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    // F2 is not among these triggers; keyPressEvent handles it, so that it can choose which rows
    // may be edited.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QWidget::customContextMenuRequested, this, &ProjectList::OnShowContextMenu);
    // The handler has to run inside the change itself: it reads m_rebuilding, which a queued call
    // would find already reset after the rebuild.
    connect(this, &QTreeWidget::itemChanged, this, &ProjectList::OnItemChanged, Qt::DirectConnection);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ProjectList::OnItemSelectionChanged);
    // The second column must exist before its resize mode is set below, as a tree widget starts
    // with one column.
    setColumnCount(2);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The view does not take ownership of a delegate; the parent given here deletes it.
    setItemDelegateForColumn(1, new NoEditDelegate(this));
}

// Members are destroyed before the base class, so rows left to the base destructor would outlive
// m_rowObjects and point at released objects.
ProjectList::~ProjectList()
{
    // The rows go before the references that keep their objects alive.
    clear();
}

// The pointer is stored as IObject* turned into void*, so readers must cast it back to exactly
// that type. References only pile up until ClearRows: tying a row to a second object keeps the
// first one alive as well. On a row already in the tree, setData also raises itemChanged.
void ProjectList::SetItemObject(QTreeWidgetItem* item, IObject* object)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(object)));
    m_rowObjects.emplace_back(object);
}

void ProjectList::ClearRows()
{
    clear();
    // No row is left that could point at these objects.
    m_rowObjects.clear();
}

// Looked up anew at each call and possibly empty, so callers test the result before using it.
Ref<vk::IStorageHosts3> ProjectList::Hosts() const
{
    return CHostRosterPlugin::GetImport<vk::IStorageHosts3>("StorageHosts");
}

QTreeWidgetItem* ProjectList::FindItemByObject(void* object) const
{
    if (object == nullptr)
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<ProjectList*>(this)); *it != nullptr; ++it)
        if ((*it)->data(0, Qt::UserRole).value<void*>() == object)
            return *it;
    return nullptr;
}

Ref<IObject> ProjectList::GetItemObject(QTreeWidgetItem* item) const
{
    if (item == nullptr)
        return Ref<IObject>();
    // A row that was never tied to an object has no value here; the conversion fails and the
    // caller gets an empty reference.
    QVariant value = item->data(0, Qt::UserRole);
    if (!value.convert(QMetaType::VoidStar))
        return Ref<IObject>();
    return Ref<IObject>(static_cast<IObject*>(value.value<void*>()));
}

// Collects the names in use from all projects of all servers, then tries suffixes from 1 up. With
// "Scan" and "Scan (1)" taken, "Scan" becomes "Scan (2)"; asking for "Scan (1)" gives "Scan (1)
// (1)". Without a registry nothing counts as taken and the name comes back unchanged.
std::string ProjectList::MakeUniqueDataName(const std::string& name, const vk::IData* renamed) const
{
    std::set<std::string> taken;
    const Ref<vk::IStorageHosts3> hosts = Hosts();
    for (int i = 0; hosts && i < hosts->GetServerCount(); ++i) {
        Ref<vk::IDataServer> server;
        hosts->GetServer(i, server.OutParam());
        Ref<vk::IDataServer3> withProjects = QueryRef<vk::IDataServer3>(server.Get());
        Ref<ICollection> projects;
        if (withProjects)
            withProjects->GetProjects(projects.OutParam());
        for (int p = 0; projects && p < projects->GetCount(); ++p) {
            Ref<ICollection> all;
            if (Ref<vk::IDataFolder> project = projects->GetItemRef<vk::IDataFolder>(p))
                project->GetAllData(all.OutParam());
            for (int d = 0; all && d < all->GetCount(); ++d) {
                Ref<vk::IFileData> file = all->GetItemRef<vk::IFileData>(d);
                // Starts as true so that an item whose answer is not written counts as having a
                // file and reserves no name.
                bool hasFile = true;
                if (file && QueryRef<vk::IData>(file.Get()).Get() != renamed && file->HasFileName(&hasFile) >= 0 &&
                    !hasFile)
                    taken.insert(NameOf(file.Get()));
            }
        }
    }
    if (taken.count(name) == 0)
        return name;
    for (int n = 1;; ++n) {
        const std::string candidate = name + " (" + std::to_string(n) + ")";
        if (taken.count(candidate) == 0)
            return candidate;
    }
}

bool ProjectList::CanDropFolderOn(vk::IDataFolder* dragged, vk::IDataFolder* target)
{
    if (dragged == nullptr || target == nullptr)
        return false;
    bool inside = false;
    // A failed query allows the drop; only a clear answer that the target is inside refuses it.
    return dragged->ContainsFolder(target, &inside, false) < 0 || !inside;
}

// The signal does not say what changed, and the column is ignored. Outside a rebuild, even a new
// icon on a data row therefore sets its name again and marks its project as modified.
void ProjectList::OnItemChanged(QTreeWidgetItem* item, int)
{
    const Ref<vk::IStorageHosts3> hosts = Hosts();
    if (m_rebuilding || item == nullptr || !hosts)
        return;
    Ref<IObject> object = GetItemObject(item);
    if (item->parent() == nullptr) {
        if (Ref<vk::IDataServer> server = QueryRef<vk::IDataServer>(object.Get())) {
            Ref<vk::IStorageHosts1> registry(hosts.Get());
            // A partially checked server counts as checked and is activated.
            if (item->checkState(0) != Qt::Unchecked)
                registry->ActivateServerObj(server.Get());
            else
                registry->DeactivateServerObj(server.Get());
        }
    }
    std::string text = item->text(0).toStdString();
    // The row shows " *" after the name of a modified item; it is a marker,
    // not a part of the name.
    const std::string marker = hostroster::kModifiedMarker;
    // Only a modified object loses the ending, and only once: "Scan *" gives "Scan". An unmodified
    // item whose name really ends that way keeps it.
    if (hostroster::IsModified(object.Get()) && text.size() >= marker.size() &&
        text.compare(text.size() - marker.size(), marker.size(), marker) == 0)
        text.erase(text.size() - marker.size());
    if (Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(object.Get())) {
        // Removes the marker wherever it stands, searching from the start after each cut. The
        // marker must not be empty, or find would match at 0 without end.
        for (size_t at = text.find(hostroster::kDefaultMarker); at != std::string::npos;
             at = text.find(hostroster::kDefaultMarker))
            text.erase(at, std::string(hostroster::kDefaultMarker).size());
        folder->SetName(text.c_str());
        // The name is settled, so StartEditingNewFolder will not open the editor for this folder
        // after the next rebuild.
        folder->SetNew(false);
        return;
    }
    if (Ref<vk::IData> data = QueryRef<vk::IData>(object.Get())) {
        // The item's own name is no other item's: taking it back is no clash.
        data->SetName(MakeUniqueDataName(text, data.Get()).c_str());
        Ref<vk::ICaseFile> project;
        if (hosts->GetProjectOfData(data.Get(), project.OutParam()) >= 0 && project)
            if (Ref<IModifiable> modifiable = QueryRef<IModifiable>(project.Get()))
                modifiable->SetModified(true);
    }
}

void ProjectList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_F2) {
        QTreeView::keyPressEvent(event);
        return;
    }
    // Accepted before the selection is looked at, so F2 does not travel on to the parent widget
    // even when nothing can be renamed.
    event->accept();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    Ref<IObject> object = GetItemObject(selected.first());
    if (QueryRef<vk::IData>(object.Get()) || QueryRef<vk::IDataFolder>(object.Get()))
        editItem(selected.first(), 0);
}

// The resources of a static library are registered by name, outside any
// namespace, before the first icon is asked for.
static void InitHostRosterResources() { Q_INIT_RESOURCE(HostRoster); }

QIcon ProjectList::ResourceIcon(const char* name)
{
    // The comma expression registers the resources while the static is initialised, which happens
    // once, on the first call.
    static const bool registered = (InitHostRosterResources(), true);
    (void)registered;
    return QIcon(QString(":/HostRoster/Resources/") + name);
}

void ProjectList::StartEditingNewFolder()
{
    for (QTreeWidgetItemIterator it(this); *it != nullptr; ++it) {
        Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(GetItemObject(*it).Get());
        bool isNew = false;
        if (folder && folder->IsNew(&isNew) >= 0 && isNew) {
            // Remembered so that OnItemSelectionChanged can end the new state if the user leaves
            // without renaming.
            m_newFolder = folder;
            edit(indexFromItem(*it, 0));
            return;
        }
    }
}

void ProjectList::AddNewFolder(vk::IDataFolder* parent, const char* source)
{
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(parent, source, __LINE__);
    Ref<vk::ICaseFileFactory> factory = CHostRosterPlugin::GetImport<vk::ICaseFileFactory>("CaseFileFactory");
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(factory, source, __LINE__);
    Ref<vk::IDataFolder> folder;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(factory->CreateFolder(folder.OutParam()), source, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(folder, source, __LINE__);
    // Set before the insertion, so the folder is never in the parent without a name. It is not
    // made unique: two calls can leave two folders of this name.
    folder->SetName("New Folder");
    Ref<ICollection2> subFolders;
    parent->GetSubFolders(subFolders.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(subFolders, source, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(subFolders->InsertAt(0, folder.Get()), source, __LINE__);
}

void ProjectList::OnItemSelectionChanged()
{
    if (!m_newFolder)
        return;
    // Moving on leaves the folder with the name it has.
    Ref<vk::IDataFolder> folder = std::move(m_newFolder);
    // The member is empty before SetNew runs, so a selection change raised from that call would
    // return at the test above.
    m_newFolder = nullptr;
    folder->SetNew(false);
}

// Both outputs are reset first and filled row by row, so after a false result they may hold part
// of the selection and must not be used.
bool ProjectList::SelectionLink(std::vector<Ref<vk::IData>>& items, Ref<vk::ICaseFile>& project) const
{
    items.clear();
    project = nullptr;
    const Ref<vk::IStorageHosts3> hosts = Hosts();
    if (!hosts)
        return false;
    for (QTreeWidgetItem* row : selectedItems()) {
        Ref<vk::IData> data = QueryRef<vk::IData>(GetItemObject(row).Get());
        if (!data)
            return false;
        Ref<vk::ICaseFile> own;
        if (hosts->GetProjectOfData(data.Get(), own.OutParam()) < 0)
            own = nullptr;
        if (project && own.Get() != project.Get())
            return false;
        if (!project)
            project = own;
        items.push_back(data);
    }
    return project && items.size() >= 2;
}

// The link belongs to no project yet, which lets callers build one just to ask about it. One item
// that cannot be added voids the whole link, while an empty list gives an empty link.
Ref<vk::IDataLink> ProjectList::MakeLink(const std::vector<Ref<vk::IData>>& items) const
{
    Ref<vk::ICaseFileFactory> factory = CHostRosterPlugin::GetImport<vk::ICaseFileFactory>("CaseFileFactory");
    Ref<vk::IDataLink> link;
    Ref<ICollection2> members;
    if (!factory || factory->CreateLink(link.OutParam()) < 0 || !link || link->GetItems(members.OutParam()) < 0 ||
        !members)
        return Ref<vk::IDataLink>();
    for (const Ref<vk::IData>& item : items)
        if (members->Add(item.Get()) < 0)
            return Ref<vk::IDataLink>();
    return link;
}

namespace {

// Whether the project has a link of exactly these items; a project that
// cannot tell has none.
bool HasLinkOf(vk::ICaseFile* project, vk::IDataLink* link)
{
    Ref<ICollection2> members;
    bool has = false;
    return link->GetItems(members.OutParam()) >= 0 && project->HasLink(members.Get(), &has) >= 0 && has;
}

}  // namespace

// Not the plain opposite of CanUnlinkSelectedData: both are false when the selection is unfit or
// no link can be made.
bool ProjectList::CanLinkSelectedData() const
{
    std::vector<Ref<vk::IData>> items;
    Ref<vk::ICaseFile> project;
    if (!SelectionLink(items, project))
        return false;
    Ref<vk::IDataLink> link = MakeLink(items);
    return link && !HasLinkOf(project.Get(), link.Get());
}

bool ProjectList::CanUnlinkSelectedData() const
{
    std::vector<Ref<vk::IData>> items;
    Ref<vk::ICaseFile> project;
    if (!SelectionLink(items, project))
        return false;
    Ref<vk::IDataLink> link = MakeLink(items);
    return link && HasLinkOf(project.Get(), link.Get());
}

namespace {

// Counts the row itself and everything below it, expanded or not: a leaf gives 1, a folder with
// three leaves gives 4.
int RowsIn(const QTreeWidgetItem* row)
{
    int rows = 1;
    for (int i = 0; i < row->childCount(); ++i)
        rows += RowsIn(row->child(i));
    return rows;
}

}  // namespace

// If a server's first project has two data rows, the first child of its second project gets 1 for
// its own step, then 3 for the first project's rows and 1 more, which makes 5. Positions compare
// only between rows of one server; a server row and a null row both give 0.
int ProjectList::PositionUnderServer(const QTreeWidgetItem* row)
{
    // The server's own row is 0; going up, every earlier sibling adds its
    // rows and every parent one.
    int position = 0;
    for (; row != nullptr && row->parent() != nullptr; row = row->parent()) {
        const QTreeWidgetItem* parent = row->parent();
        for (int i = 0, at = parent->indexOfChild(const_cast<QTreeWidgetItem*>(row)); i < at; ++i)
            position += RowsIn(parent->child(i));
        ++position;
    }
    return position;
}

int ProjectList::LinkSelectedData()
{
    std::vector<Ref<vk::IData>> items;
    Ref<vk::ICaseFile> project;
    QVL_RETURN_FAIL_IF_AT(!SelectionLink(items, project), kSource, __LINE__);
    // The link lists its items from the lowest row of the tree up, each row
    // placed by its position within its server's rows.
    std::map<int, Ref<vk::IData>> byPosition;
    // The map sorts by position, whatever order the rows were selected in. Rows at 2, 5 and 7 are
    // then read backwards, giving 7, 5, 2.
    for (QTreeWidgetItem* row : selectedItems())
        byPosition[PositionUnderServer(row)] = QueryRef<vk::IData>(GetItemObject(row).Get());
    std::vector<Ref<vk::IData>> ordered;
    for (auto it = byPosition.rbegin(); it != byPosition.rend(); ++it)
        ordered.push_back(it->second);
    Ref<vk::IDataLink> link = MakeLink(ordered);
    QVL_RETURN_FAIL_IF_NULL_AT(link, kSource, __LINE__);
    // The same items are not linked twice; this has to be asked before the link is added below.
    QVL_RETURN_FAIL_IF_AT(HasLinkOf(project.Get(), link.Get()), kSource, __LINE__);
    Ref<ICollection2> links;
    QVL_FORWARD_FAILURE_AT(project->GetLinks(links.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(links, kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(links->Add(link.Get()), kSource, __LINE__);
    return STATUS_OK;
}

int ProjectList::UnlinkSelectedData()
{
    // The selected rows as they are, in selection order: the project itself
    // refuses a set of items that none of its links holds.
    Ref<vk::IDataLink> link = MakeLink({});
    Ref<ICollection2> members;
    if (link)
        link->GetItems(members.OutParam());
    QVL_RETURN_FAIL_IF_NULL_AT(members, kSource, __LINE__);
    const Ref<vk::IStorageHosts3> hosts = Hosts();
    Ref<vk::ICaseFile> project;
    for (QTreeWidgetItem* row : selectedItems()) {
        Ref<vk::IData> data = QueryRef<vk::IData>(GetItemObject(row).Get());
        members->Add(data.Get());
        Ref<vk::ICaseFile> own;
        // The first row with a known project decides which project is asked to remove the link.
        if (!project && hosts && hosts->GetProjectOfData(data.Get(), own.OutParam()) >= 0)
            project = own;
    }
    QVL_RETURN_FAIL_IF_AT(members->GetCount() < 2 || !project, kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(project->RemoveLink(members.Get()), kSource, __LINE__);
    return STATUS_OK;
}
