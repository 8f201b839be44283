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

const char* const kDefaultMarker = "[Default] ";
const char* const kModifiedMarker = " *";

// Column 1 holds only the link marker: no editor ever opens there.
class NoEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

bool IsModified(IObject* object)
{
    Ref<IModifiable> modifiable = QueryRef<IModifiable>(object);
    bool modified = false;
    return modifiable && modifiable->IsModified(&modified) >= 0 && modified;
}

// The location a data item's tool tip shows.
QString Location(vk::IData* data)
{
    if (Ref<vk::IWebData> web = QueryRef<vk::IWebData>(data)) {
        Ref<IString> address;
        if (web->GetWebLocation(address.OutParam()) < 0 || !address)
            return QString();
        return QString::fromStdString(Text(address.Get()));
    }
    Ref<vk::IFileData1> multi = QueryRef<vk::IFileData1>(data);
    bool several = false;
    if (multi && multi->IsMultiFile(&several) >= 0 && several) {
        Ref<ICollection> names;
        multi->GetFileNames(names.OutParam());
        if (!names || names->GetCount() == 0)
            return QString();
        const QFileInfo first(QString::fromStdString(Text(names->GetItemRef<IString>(0).Get())));
        const QFileInfo last(QString::fromStdString(Text(names->GetItemRef<IString>(names->GetCount() - 1).Get())));
        return first.absolutePath() + "/" + first.fileName() + " .. " + last.fileName();
    }
    if (Ref<vk::IFileData> file = QueryRef<vk::IFileData>(data)) {
        Ref<IString> name;
        file->GetFileName(name.OutParam());
        const std::string path = Text(name.Get());
        return path.empty() ? QString() : QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    }
    return QString();
}

}  // namespace

ProjectList::ProjectList(vk::IStorageHosts3* hosts, QWidget* parent) : QTreeWidget(parent), m_hosts(hosts)
{
    setObjectName("ProjectList");
    setFixedHeight(300);
    setHeaderHidden(true);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QWidget::customContextMenuRequested, this, &ProjectList::OnShowContextMenu);
    connect(this, &QTreeWidget::itemChanged, this, &ProjectList::OnItemChanged, Qt::DirectConnection);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ProjectList::OnItemSelectionChanged);
    setColumnCount(2);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setItemDelegateForColumn(1, new NoEditDelegate(this));
}

ProjectList::~ProjectList()
{
    // The rows go before the references that keep their objects alive.
    clear();
}

void ProjectList::Tie(QTreeWidgetItem* item, IObject* object)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(object)));
    m_rowObjects.emplace_back(object);
}

void ProjectList::Rebuild()
{
    m_rebuilding = true;
    setUpdatesEnabled(false);
    clear();
    // No row is left that could point at these objects.
    m_rowObjects.clear();
    ++m_generation;
    m_selectedData = nullptr;
    m_selectedProject = nullptr;
    if (m_hosts) {
        m_hosts->GetSelectedData(m_selectedData.OutParam());
        m_hosts->GetSelectedProject(m_selectedProject.OutParam());
        for (int i = 0; i < m_hosts->GetServerCount(); ++i) {
            Ref<vk::IDataServer> server;
            if (m_hosts->GetServer(i, server.OutParam()) >= 0 && server)
                AddServerItem(server.Get());
        }
    }
    // Thumbnails of images no row shows any more are dropped.
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();)
        it = it->second.generation == m_generation ? std::next(it) : m_thumbnails.erase(it);
    expandAll();
    setUpdatesEnabled(true);
    m_rebuilding = false;
}

void ProjectList::AddServerItem(vk::IDataServer* server)
{
    auto* row = new QTreeWidgetItem();
    bool active = false;
    m_hosts->IsServerActive(server, &active);
    row->setCheckState(0, active ? Qt::Checked : Qt::Unchecked);
    if (active)
        row->setForeground(0, QColor(kActiveColour));
    row->setText(0, QString::fromStdString(NameOf(server)));
    Tie(row, server);
    addTopLevelItem(row);

    if (Ref<vk::IDataServer3> withProjects = QueryRef<vk::IDataServer3>(server)) {
        Ref<ICollection> projects;
        withProjects->GetProjects(projects.OutParam());
        for (int i = 0; projects && i < projects->GetCount(); ++i) {
            Ref<vk::IDataFolder> folder = projects->GetItemRef<vk::IDataFolder>(i);
            Ref<vk::ICaseFile> project = QueryRef<vk::ICaseFile>(folder.Get());
            CollectLinkedData(project.Get());
            if (folder)
                row->addChild(AddFolderItem(project.Get(), folder.Get()));
        }
    }
    for (int i = 0; i < server->GetDataCount(); ++i) {
        Ref<vk::IData> data;
        if (server->GetData(i, data.OutParam()) >= 0 && data)
            row->addChild(AddDataItem(nullptr, data.Get()));
    }
}

QTreeWidgetItem* ProjectList::AddFolderItem(vk::ICaseFile* project, vk::IDataFolder* folder)
{
    auto* row = new QTreeWidgetItem();
    Tie(row, folder);
    std::string text = NameOf(folder);
    Ref<vk::ICaseFile> asProject = QueryRef<vk::ICaseFile>(folder);
    if (asProject) {
        if (asProject.Get() == m_selectedProject.Get())
            row->setForeground(0, QColor(kActiveColour));
        Ref<IString> file;
        if (asProject->GetFileName(file.OutParam()) >= 0 && file)
            row->setToolTip(0, QString::fromStdString(Text(file.Get())));
        if (IsModified(folder))
            text += kModifiedMarker;
        bool isDefault = false;
        if (asProject->IsDefault(&isDefault) >= 0 && isDefault)
            text = kDefaultMarker + text;
    }
    row->setText(0, QString::fromStdString(text));
    QIcon* own = nullptr;
    Ref<vk::IDataFolderGUI> gui = QueryRef<vk::IDataFolderGUI>(folder);
    if (gui && gui->GetIcon(&own) >= 0 && own != nullptr)
        row->setIcon(0, *own);
    else
        row->setIcon(0, asProject ? ProjectIcon() : FolderIcon());
    row->setFlags(row->flags() | Qt::ItemIsEditable);

    Ref<ICollection2> subFolders;
    folder->GetSubFolders(subFolders.OutParam());
    for (int i = 0; subFolders && i < subFolders->GetCount(); ++i)
        if (Ref<vk::IDataFolder> sub = subFolders->GetItemRef<vk::IDataFolder>(i))
            row->addChild(AddFolderItem(project, sub.Get()));
    Ref<ICollection2> items;
    folder->GetData(items.OutParam());
    for (int i = 0; items && i < items->GetCount(); ++i)
        if (Ref<vk::IData> data = items->GetItemRef<vk::IData>(i))
            row->addChild(AddDataItem(project, data.Get()));
    return row;
}

void ProjectList::CollectLinkedData(vk::ICaseFile* project)
{
    m_linkedData.clear();
    Ref<ICollection2> links;
    if (project == nullptr || project->GetLinks(links.OutParam()) < 0 || !links)
        return;
    for (int i = 0; i < links->GetCount(); ++i) {
        Ref<vk::IDataLink> link = links->GetItemRef<vk::IDataLink>(i);
        Ref<ICollection2> items;
        if (link && link->GetItems(items.OutParam()) >= 0 && items)
            for (int j = 0; j < items->GetCount(); ++j)
                if (Ref<vk::IData> item = items->GetItemRef<vk::IData>(j))
                    m_linkedData.insert(item.Get());
    }
}

QTreeWidgetItem* ProjectList::AddDataItem(vk::ICaseFile* project, vk::IData* data)
{
    auto* row = new QTreeWidgetItem();
    // The project's linked data were gathered once for the walk: asking the
    // registry and the project for each row would cost a search of every
    // server and of every link per row.
    const bool linked = project != nullptr && m_linkedData.count(data) > 0;
    static const QIcon marker = ResourceIcon("link-mini.png");
    row->setIcon(1, linked ? marker : QIcon());
    row->setData(1, Qt::UserRole, linked);
    std::string text = NameOf(data);
    if (IsModified(data))
        text += kModifiedMarker;
    row->setText(0, QString::fromStdString(text));
    if (data == m_selectedData.Get())
        row->setForeground(0, QColor(kActiveColour));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    const QString location = Location(data);
    if (!location.isEmpty())
        row->setToolTip(0, location);
    if (Ref<vk::IPictureData> picture = QueryRef<vk::IPictureData>(data)) {
        Ref<IConstImage> image;
        picture->GetImage(image.OutParam());
        const QIcon icon = Thumbnail(image.Get());
        if (!icon.isNull()) {
            const QSize size = icon.actualSize(QSize(kThumbnailHeight, kThumbnailHeight));
            if (size != iconSize())
                setIconSize(size);
            row->setIcon(0, icon);
        }
    }
    Tie(row, data);
    return row;
}

QIcon ProjectList::Thumbnail(IConstImage* image)
{
    if (image == nullptr)
        return QIcon();
    auto found = m_thumbnails.find(image);
    if (found == m_thumbnails.end()) {
        found =
            m_thumbnails.emplace(image, CachedThumbnail{Ref<IConstImage>(image), MakeIcon(image, kThumbnailHeight), 0})
                .first;
        ++m_thumbnailsMade;
    }
    found->second.generation = m_generation;
    return found->second.icon;
}

QIcon ProjectList::MakeIcon(IConstImage* image, int height)
{
    if (image == nullptr || height == 0)
        return QIcon();
    QImage::Format format = QImage::Format_Invalid;
    switch (image->GetFormat()) {
    case 0:
        format = QImage::Format_Indexed8;
        break;
    case 1:
    case 3:
        format = QImage::Format_RGB888;
        break;
    case 2:
        format = QImage::Format_RGBA8888;
        break;
    default:
        return QIcon();
    }
    QImage picture(static_cast<const uchar*>(image->GetData()), image->GetWidth(), image->GetHeight(),
                   image->GetStride(), format);
    if (picture.height() != height)
        picture = picture.scaledToHeight(height, Qt::SmoothTransformation);
    if (image->GetFormat() == 3)
        picture = picture.rgbSwapped();
    picture = picture.mirrored(false, true);
    return QIcon(QPixmap::fromImage(picture));
}

QTreeWidgetItem* ProjectList::FindItemByObject(void* object) const
{
    for (QTreeWidgetItemIterator it(const_cast<ProjectList*>(this)); *it != nullptr; ++it)
        if ((*it)->data(0, Qt::UserRole).value<void*>() == object)
            return *it;
    return nullptr;
}

Ref<IObject> ProjectList::GetItemObject(QTreeWidgetItem* item) const
{
    if (item == nullptr)
        return Ref<IObject>();
    QVariant value = item->data(0, Qt::UserRole);
    if (!value.convert(QMetaType::VoidStar))
        return Ref<IObject>();
    return Ref<IObject>(static_cast<IObject*>(value.value<void*>()));
}

std::string ProjectList::MakeUniqueDataName(const std::string& name) const
{
    std::set<std::string> taken;
    for (int i = 0; m_hosts && i < m_hosts->GetServerCount(); ++i) {
        Ref<vk::IDataServer> server;
        m_hosts->GetServer(i, server.OutParam());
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
                bool hasFile = true;
                if (file && file->HasFileName(&hasFile) >= 0 && !hasFile)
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
    bool inside = true;
    return dragged->ContainsFolder(target, &inside, false) >= 0 && !inside;
}

void ProjectList::OnItemChanged(QTreeWidgetItem* item, int)
{
    if (m_rebuilding || item == nullptr)
        return;
    Ref<IObject> object = GetItemObject(item);
    if (item->parent() == nullptr) {
        if (Ref<vk::IDataServer> server = QueryRef<vk::IDataServer>(object.Get())) {
            Ref<vk::IStorageHosts1> hosts(m_hosts.Get());
            if (item->checkState(0) != Qt::Unchecked)
                hosts->ActivateServerObj(server.Get());
            else
                hosts->DeactivateServerObj(server.Get());
        }
    }
    std::string text = item->text(0).toStdString();
    // The row shows " *" after the name of a modified item; it is a marker,
    // not a part of the name.
    const std::string marker = kModifiedMarker;
    if (IsModified(object.Get()) && text.size() >= marker.size() &&
        text.compare(text.size() - marker.size(), marker.size(), marker) == 0)
        text.erase(text.size() - marker.size());
    if (Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(object.Get())) {
        for (size_t at = text.find(kDefaultMarker); at != std::string::npos; at = text.find(kDefaultMarker))
            text.erase(at, std::string(kDefaultMarker).size());
        folder->SetName(text.c_str());
        folder->SetNew(false);
        return;
    }
    if (Ref<vk::IData> data = QueryRef<vk::IData>(object.Get())) {
        if (text == NameOf(data.Get()))
            return;
        data->SetName(MakeUniqueDataName(text).c_str());
        Ref<vk::ICaseFile> project;
        if (m_hosts->GetProjectOfData(data.Get(), project.OutParam()) >= 0 && project)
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
            m_newFolder = folder;
            edit(indexFromItem(*it, 0));
            return;
        }
    }
}

int ProjectList::AddNewFolder(vk::IDataFolder* parent)
{
    QVL_CHECK_PRECOND(parent != nullptr);
    Ref<vk::ICaseFileFactory> factory = CHostRosterPlugin::GetImport<vk::ICaseFileFactory>("CaseFileFactory");
    QVL_RETURN_FAIL_IF_NULL(factory);
    Ref<vk::IDataFolder> folder;
    QVL_FORWARD_FAILURE(factory->CreateFolder(folder.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(folder);
    folder->SetName("New Folder");
    Ref<ICollection2> subFolders;
    parent->GetSubFolders(subFolders.OutParam());
    QVL_RETURN_FAIL_IF_NULL(subFolders);
    QVL_FORWARD_FAILURE(subFolders->InsertAt(0, folder.Get()));
    return STATUS_OK;
}

void ProjectList::OnItemSelectionChanged()
{
    if (!m_newFolder)
        return;
    // Moving on leaves the folder with the name it has.
    Ref<vk::IDataFolder> folder = std::move(m_newFolder);
    m_newFolder = nullptr;
    folder->SetNew(false);
}

bool ProjectList::SelectionLink(std::vector<Ref<vk::IData>>& items, Ref<vk::ICaseFile>& project) const
{
    items.clear();
    project = nullptr;
    if (!m_hosts)
        return false;
    for (QTreeWidgetItem* row : selectedItems()) {
        Ref<vk::IData> data = QueryRef<vk::IData>(GetItemObject(row).Get());
        if (!data)
            return false;
        Ref<vk::ICaseFile> own;
        if (m_hosts->GetProjectOfData(data.Get(), own.OutParam()) < 0)
            own = nullptr;
        if (project && own.Get() != project.Get())
            return false;
        if (!project)
            project = own;
        items.push_back(data);
    }
    return project && items.size() >= 2;
}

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

int ProjectList::LinkSelectedData()
{
    std::vector<Ref<vk::IData>> items;
    Ref<vk::ICaseFile> project;
    QVL_RETURN_FAIL_IF(!SelectionLink(items, project));
    // The link lists its items from the lowest row of the tree up.
    std::map<QTreeWidgetItem*, int> position;
    int index = 0;
    for (QTreeWidgetItemIterator it(this); *it != nullptr; ++it)
        position[*it] = index++;
    std::map<int, Ref<vk::IData>> byPosition;
    for (const Ref<vk::IData>& item : items)
        byPosition[position[FindItemByObject(item.Get())]] = item;
    std::vector<Ref<vk::IData>> ordered;
    for (auto it = byPosition.rbegin(); it != byPosition.rend(); ++it)
        ordered.push_back(it->second);
    Ref<vk::IDataLink> link = MakeLink(ordered);
    QVL_RETURN_FAIL_IF_NULL(link);
    QVL_RETURN_FAIL_IF(HasLinkOf(project.Get(), link.Get()));
    Ref<ICollection2> links;
    QVL_FORWARD_FAILURE(project->GetLinks(links.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(links);
    QVL_FORWARD_FAILURE(links->Add(link.Get()));
    return STATUS_OK;
}

int ProjectList::UnlinkSelectedData()
{
    std::vector<Ref<vk::IData>> items;
    Ref<vk::ICaseFile> project;
    QVL_RETURN_FAIL_IF(!SelectionLink(items, project));
    Ref<vk::IDataLink> link = MakeLink(items);
    QVL_RETURN_FAIL_IF_NULL(link);
    Ref<ICollection2> members;
    QVL_FORWARD_FAILURE(link->GetItems(members.OutParam()));
    QVL_FORWARD_FAILURE(project->RemoveLink(members.Get()));
    return STATUS_OK;
}
