// The rows of the services tree, built from scratch on every rebuild: one per
// data server, project, folder and data item, with their texts, colours,
// icons, tool tips and link markers, and the expanded state that each row's
// object keeps.
#include "HostRosterPlugin.h"

#include "ProjectList.h"
#include "RosterText.h"

#include <qvl/interfaces/IModifiable.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/IPictureData.h>
#include <vk/IWebData.h>

#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTreeWidgetItemIterator>

#include <unordered_set>

using namespace qvl;
using hostroster::IsModified;
using hostroster::kDefaultMarker;
using hostroster::kModifiedMarker;
using hostroster::NameOf;
using hostroster::Text;

namespace {

// Check lines name this source as the panel's diagnostics always have.
const char* const kSource = "src/CHostRosterPlugin";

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

void CHostRosterPlugin::IndexLinkedData()
{
    // The registry answers the project of a data item by searching every
    // project, which per row would make a rebuild grow with the square of the
    // rows. The same answer for all items at once: servers in the registry's
    // order, their projects in order, the first project that holds an item
    // being its project; an item that a server without projects holds first
    // has none.
    m_linkedData.clear();
    std::unordered_set<const vk::IData*> placed;
    for (int s = 0; m_hosts && s < m_hosts->GetServerCount(); ++s) {
        Ref<vk::IDataServer> server;
        m_hosts->GetServer(s, server.OutParam());
        Ref<vk::IDataServer3> withProjects = QueryRef<vk::IDataServer3>(server.Get());
        if (!withProjects && server) {
            for (int d = 0; d < server->GetDataCount(); ++d) {
                Ref<vk::IData> item;
                if (server->GetData(d, item.OutParam()) >= 0 && item)
                    placed.insert(item.Get());
            }
            continue;
        }
        Ref<ICollection> projects;
        if (withProjects)
            withProjects->GetProjects(projects.OutParam());
        for (int p = 0; projects && p < projects->GetCount(); ++p) {
            Ref<vk::ICaseFile> project = projects->GetItemRef<vk::ICaseFile>(p);
            Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(project.Get());
            Ref<ICollection> all;
            if (!project || !folder || folder->GetAllData(all.OutParam()) < 0 || !all)
                continue;
            std::unordered_set<const vk::IData*> linked;
            Ref<ICollection2> links;
            if (project->GetLinks(links.OutParam()) >= 0 && links)
                for (int l = 0; l < links->GetCount(); ++l) {
                    Ref<vk::IDataLink> link = links->GetItemRef<vk::IDataLink>(l);
                    Ref<ICollection2> items;
                    if (link && link->GetItems(items.OutParam()) >= 0 && items)
                        for (int i = 0; i < items->GetCount(); ++i)
                            linked.insert(items->GetItemRef<vk::IData>(i).Get());
                }
            for (int d = 0; d < all->GetCount(); ++d) {
                Ref<vk::IData> item = all->GetItemRef<vk::IData>(d);
                if (item && placed.insert(item.Get()).second && linked.count(item.Get()) > 0)
                    m_linkedData.insert(item.Get());
            }
        }
    }
    m_linkedDataIndexed = true;
}

int CHostRosterPlugin::AddServerItem(vk::IDataServer* server)
{
    QVL_CHECK_PRECOND_AT(server != nullptr && m_tree && m_hosts, kSource, __LINE__);
    auto* row = new QTreeWidgetItem();
    bool active = false;
    m_hosts->IsServerActive(server, &active);
    row->setCheckState(0, active ? Qt::Checked : Qt::Unchecked);
    if (active)
        row->setForeground(0, QColor(ProjectList::kActiveColour));
    row->setText(0, QString::fromStdString(NameOf(server)));
    m_tree->SetItemObject(row, server);
    m_tree->addTopLevelItem(row);

    if (Ref<vk::IDataServer3> withProjects = QueryRef<vk::IDataServer3>(server)) {
        Ref<ICollection> projects;
        withProjects->GetProjects(projects.OutParam());
        QVL_RETURN_FAIL_IF_NULL_AT(projects, kSource, __LINE__);
        for (int i = 0; i < projects->GetCount(); ++i)
            QVL_FORWARD_FAILURE_AT(AddFolderItem(server, projects->GetItemRef<vk::IDataFolder>(i).Get(), row), kSource,
                                   __LINE__);
    }
    for (int i = 0; i < server->GetDataCount(); ++i) {
        Ref<vk::IData> data;
        server->GetData(i, data.OutParam());
        QVL_FORWARD_FAILURE_AT(AddDataItem(data.Get(), row), kSource, __LINE__);
    }
    return STATUS_OK;
}

int CHostRosterPlugin::AddFolderItem(vk::IDataServer* server, vk::IDataFolder* folder, QTreeWidgetItem* parent)
{
    (void)server;
    QVL_CHECK_PRECOND_AT(parent != nullptr && m_tree && m_hosts, kSource, __LINE__);
    if (folder == nullptr)
        return STATUS_OK;
    // Built apart and attached whole: a row that fails goes with everything
    // built under it.
    std::unique_ptr<QTreeWidgetItem> row(new QTreeWidgetItem());
    m_tree->SetItemObject(row.get(), folder);
    Ref<vk::ICaseFile> project = QueryRef<vk::ICaseFile>(folder);
    if (project) {
        Ref<vk::ICaseFile> selected;
        QVL_FORWARD_FAILURE_AT(m_hosts->GetSelectedProject(selected.OutParam()), kSource, __LINE__);
        if (selected.Get() == project.Get())
            row->setForeground(0, QColor(ProjectList::kActiveColour));
        Ref<IString> file;
        if (project->GetFileName(file.OutParam()) >= 0 && file)
            row->setToolTip(0, QString::fromStdString(Text(file.Get())));
    }
    Ref<IString> name;
    QVL_FORWARD_FAILURE_AT(folder->GetName(name.OutParam()), kSource, __LINE__);
    std::string text = Text(name.Get());
    if (project) {
        if (IsModified(folder))
            text += kModifiedMarker;
        bool isDefault = false;
        if (project->IsDefault(&isDefault) >= 0 && isDefault)
            text = kDefaultMarker + text;
    }
    row->setText(0, QString::fromStdString(text));
    QIcon* own = nullptr;
    Ref<vk::IDataFolderGUI> gui = QueryRef<vk::IDataFolderGUI>(folder);
    if (gui && gui->GetIcon(&own) >= 0 && own != nullptr)
        row->setIcon(0, *own);
    else
        row->setIcon(0, project ? m_projectIcon : m_folderIcon);
    row->setFlags(row->flags() | Qt::ItemIsEditable);

    Ref<ICollection2> subFolders;
    folder->GetSubFolders(subFolders.OutParam());
    for (int i = 0; subFolders && i < subFolders->GetCount(); ++i)
        QVL_FORWARD_FAILURE_AT(AddFolderItem(server, subFolders->GetItemRef<vk::IDataFolder>(i).Get(), row.get()),
                               kSource, __LINE__);
    Ref<ICollection2> items;
    folder->GetData(items.OutParam());
    for (int i = 0; items && i < items->GetCount(); ++i)
        QVL_FORWARD_FAILURE_AT(AddDataItem(items->GetItemRef<vk::IData>(i).Get(), row.get()), kSource, __LINE__);
    parent->addChild(row.release());
    return STATUS_OK;
}

int CHostRosterPlugin::AddDataItem(vk::IData* data, QTreeWidgetItem* parent)
{
    QVL_CHECK_PRECOND_AT(parent != nullptr && m_tree && m_hosts, kSource, __LINE__);
    if (data == nullptr)
        return STATUS_OK;
    auto* row = new QTreeWidgetItem();
    const bool linked = m_linkedDataIndexed ? m_linkedData.count(data) > 0 : hostroster::HasLinks(m_hosts.Get(), data);
    static const QIcon marker = ProjectList::ResourceIcon("link-mini.png");
    row->setIcon(1, linked ? marker : QIcon());
    std::string text = NameOf(data);
    if (IsModified(data))
        text += kModifiedMarker;
    row->setText(0, QString::fromStdString(text));
    Ref<vk::IData> selected;
    m_hosts->GetSelectedData(selected.OutParam());
    if (data == selected.Get())
        row->setForeground(0, QColor(ProjectList::kActiveColour));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    const QString location = Location(data);
    if (!location.isEmpty())
        row->setToolTip(0, location);
    if (Ref<vk::IPictureData> picture = QueryRef<vk::IPictureData>(data)) {
        Ref<IConstImage> image;
        picture->GetImage(image.OutParam());
        const QIcon icon = Thumbnail(image.Get());
        if (!icon.isNull()) {
            const QSize size = icon.actualSize(QSize(ProjectList::kThumbnailHeight, ProjectList::kThumbnailHeight));
            if (size != m_tree->iconSize())
                m_tree->setIconSize(size);
            row->setIcon(0, icon);
        }
    }
    m_tree->SetItemObject(row, data);
    parent->addChild(row);
    return STATUS_OK;
}

QIcon CHostRosterPlugin::Thumbnail(IConstImage* image)
{
    // Scaling a picture of some megapixels takes tens of milliseconds, and every
    // selection rebuilds the tree. A const image never changes its pixels, so the
    // thumbnail of one image object is made once; the cache holds the image, so
    // that no other image can take its address while it is cached.
    if (image == nullptr)
        return QIcon();
    auto found = m_thumbnails.find(image);
    if (found == m_thumbnails.end()) {
        found = m_thumbnails
                    .emplace(image, CachedThumbnail{Ref<IConstImage>(image),
                                                    MakeIcon(image, ProjectList::kThumbnailHeight), 0})
                    .first;
        ++m_thumbnailsMade;
    }
    found->second.generation = m_generation;
    return found->second.icon;
}

void CHostRosterPlugin::DropUnshownThumbnails()
{
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();)
        it = it->second.generation == m_generation ? std::next(it) : m_thumbnails.erase(it);
    ++m_generation;
}

QIcon CHostRosterPlugin::MakeIcon(IConstImage* image, int height)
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
    if (picture.height() != height) {
        // A picture many times the icon's height is first brought to eight
        // times it by taking every so many of its pixels: smooth scaling reads
        // them all, some 30 ms for a picture of 3000 x 3000 on the window's
        // thread, and a project of 60 of them opened with the window still for
        // seconds while their rows were made.
        if (picture.height() > 8 * height)
            picture = picture.scaledToHeight(8 * height, Qt::FastTransformation);
        picture = picture.scaledToHeight(height, Qt::SmoothTransformation);
    }
    if (image->GetFormat() == 3)
        picture = picture.rgbSwapped();
    picture = picture.mirrored(false, true);
    return QIcon(QPixmap::fromImage(picture));
}

int CHostRosterPlugin::RestoreExpandedStates()
{
    QVL_CHECK_PRECOND_AT(m_tree, kSource, __LINE__);
    // Parents come before their children, so that a collapsed parent keeps
    // its children's own states for later. Rows whose object keeps no state
    // come up expanded.
    for (QTreeWidgetItemIterator it(m_tree); *it != nullptr; ++it) {
        bool restored = false;
        QVL_FORWARD_FAILURE_AT(RestoreExpandedState(*it, &restored), kSource, __LINE__);
        if (!restored)
            (*it)->setExpanded(true);
    }
    return STATUS_OK;
}

int CHostRosterPlugin::RestoreExpandedState(QTreeWidgetItem* item, bool* restored)
{
    QVL_CHECK_PRECOND_AT(item != nullptr && restored != nullptr && m_tree, kSource, __LINE__);
    *restored = false;
    Ref<IUserDataContainer> container = QueryRef<IUserDataContainer>(m_tree->GetItemObject(item).Get());
    Ref<IObject> stored;
    if (container)
        container->GetUserData(kExpandedKey, stored.OutParam());
    Ref<IVariant> flag = QueryRef<IVariant>(stored.Get());
    if (!flag)
        return STATUS_OK;
    bool expanded = true;
    QVL_FORWARD_FAILURE_AT(flag->GetBool(&expanded), kSource, __LINE__);
    item->setExpanded(expanded);
    *restored = true;
    return STATUS_OK;
}

int CHostRosterPlugin::SaveExpandedState(QTreeWidgetItem* item)
{
    QVL_CHECK_PRECOND_AT(item != nullptr, kSource, __LINE__);
    if (m_restoring || !m_tree)
        return STATUS_OK;
    Ref<IUserDataContainer> container = QueryRef<IUserDataContainer>(m_tree->GetItemObject(item).Get());
    Ref<IVariantFactory> variants = GetImport<IVariantFactory>("VariantFactory");
    if (!container || !variants)
        return STATUS_OK;
    Ref<IVariant> flag;
    QVL_FORWARD_FAILURE_AT(variants->CreateBool(item->isExpanded(), flag.OutParam()), kSource, __LINE__);
    container->SetUserData(kExpandedKey, flag.Get());
    return STATUS_OK;
}
