// The services tree: one row per data server, project, folder and data item
// of the data server registry, rebuilt from scratch, with in-place renaming,
// links of the selected data, dragging rows onto folders, views and room
// servers, and the context menu of a row.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>
#include <vk/IStorageHosts.h>

#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vk {
struct IDataFolder;
struct ICaseFile;
struct IDataLink;
struct IDragDropData;
struct IServicesListItem;
}  // namespace vk

class ProjectList : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kThumbnailHeight = 22;
    static constexpr const char* kActiveColour = "mediumslateblue";

    explicit ProjectList(vk::IStorageHosts3* hosts, QWidget* parent = nullptr);
    ~ProjectList() override;

    // Clears every row and builds the tree again from the registry.
    void Rebuild();

    // The row tied to an object, compared by the raw pointer of the row's own
    // interface; null when none.
    QTreeWidgetItem* FindItemByObject(void* object) const;
    // The row's object with a reference added, or none.
    qvl::Ref<qvl::IObject> GetItemObject(QTreeWidgetItem* item) const;

    // The name, or the first of "name (1)", "name (2)", ... that no data item
    // without a file in any project of the registry carries.
    std::string MakeUniqueDataName(const std::string& name) const;

    // A folder may go into a target unless the target is the folder itself or
    // lies below it. When that cannot be told, the drop is refused.
    static bool CanDropFolderOn(vk::IDataFolder* dragged, vk::IDataFolder* target);

    // An icon of the image scaled to the height, mirrored as the image rows
    // run bottom up; empty for an unknown pixel format.
    static QIcon MakeIcon(qvl::IConstImage* image, int height);

    size_t ThumbnailsMade() const { return m_thumbnailsMade; }

    // The panel's icons, from the plug-in's resources.
    static QIcon ResourceIcon(const char* name);
    static QIcon ProjectIcon() { return ResourceIcon("folders.png"); }
    static QIcon FolderIcon() { return ResourceIcon("folder.png"); }

    // Opens the name editor of the first folder, in tree order, that still
    // waits for its name; the panel calls it after every rebuild.
    void StartEditingNewFolder();

    // Makes "New Folder" the first sub-folder of the parent.
    static int AddNewFolder(vk::IDataFolder* parent);

    bool CanLinkSelectedData() const;
    bool CanUnlinkSelectedData() const;
    int LinkSelectedData();
    int UnlinkSelectedData();

    // The payload of a drag of the row: mime data whose "dragDropData"
    // property points at `record`, which holds the row's object. With
    // `alone` the receiving view opens the data without its linked data.
    std::unique_ptr<QMimeData> MakeDragPayload(QTreeWidgetItem* row, bool alone,
                                               qvl::Ref<vk::IDragDropData>& record) const;
    // Whether the row takes the dragged record, and carrying the drop out.
    bool AcceptsDrop(vk::IDragDropData* record, QTreeWidgetItem* target) const;
    int Drop(vk::IDragDropData* record, QTreeWidgetItem* target);

    // What a right click at the point offers, and carrying out the chosen
    // entry. The menu is null where no menu is shown.
    struct ContextMenu {
        std::unique_ptr<QMenu> menu;
        qvl::Ref<qvl::IObject> clicked;
        qvl::Ref<qvl::IObject> server;
        qvl::Ref<qvl::IObject> activeView;
        // The objects whose commands the contributed entries run: the
        // entries' own data holds only raw pointers.
        std::vector<qvl::Ref<qvl::IObject>> commands;
    };
    ContextMenu MakeContextMenu(const QPoint& point);
    void RunContextEntry(ContextMenu& context, QAction* chosen);

signals:
    void OpenDataInExplorer(vk::IData* data);

public slots:
    void OnShowContextMenu(QPoint point);
    void OnItemSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    // The data of the selected rows and their one project; false when the
    // selection holds anything but data of one project, or fewer than two.
    bool SelectionLink(std::vector<qvl::Ref<vk::IData>>& items, qvl::Ref<vk::ICaseFile>& project) const;
    qvl::Ref<vk::IDataLink> MakeLink(const std::vector<qvl::Ref<vk::IData>>& items) const;
    // The services-list item of the target row or of its parent row that
    // decides about drops on the row, or none.
    qvl::Ref<vk::IServicesListItem> DropDecider(QTreeWidgetItem* target) const;
    void OpenAlone(vk::IData* data, qvl::IObject* view);

    void AddServerItem(vk::IDataServer* server);
    QTreeWidgetItem* AddFolderItem(vk::ICaseFile* project, vk::IDataFolder* folder);
    QTreeWidgetItem* AddDataItem(vk::ICaseFile* project, vk::IData* data);
    // The data items that links of the project hold, for the rows' markers.
    void CollectLinkedData(vk::ICaseFile* project);
    // Ties the row to the object and keeps the object alive as long as the row.
    void Tie(QTreeWidgetItem* item, qvl::IObject* object);
    QIcon Thumbnail(qvl::IConstImage* image);

    qvl::Ref<vk::IStorageHosts3> m_hosts;
    qvl::Ref<vk::IData> m_selectedData;
    qvl::Ref<vk::ICaseFile> m_selectedProject;
    std::vector<qvl::Ref<qvl::IObject>> m_rowObjects;
    struct CachedThumbnail {
        qvl::Ref<qvl::IConstImage> image;
        QIcon icon;
        unsigned generation;
    };
    std::map<qvl::IConstImage*, CachedThumbnail> m_thumbnails;
    unsigned m_generation = 0;
    size_t m_thumbnailsMade = 0;
    bool m_rebuilding = false;
    qvl::Ref<vk::IDataFolder> m_newFolder;
    // Only compared, never dereferenced: the links hold the items.
    std::unordered_set<const vk::IData*> m_linkedData;
};
