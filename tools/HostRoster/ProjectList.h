// The services tree: one row per data server, project, folder and data item
// of the data server registry, rebuilt from scratch, with in-place renaming,
// links of the selected data, dragging rows onto folders, views and room
// servers, and the context menu of a row.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/IStorageHosts.h>

#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>

#include <memory>
#include <string>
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

    explicit ProjectList(QWidget* parent = nullptr);
    ~ProjectList() override;

    // The data server registry, through the panel plug-in's imports.
    qvl::Ref<vk::IStorageHosts3> Hosts() const;
    // Ties the row to the object and keeps the object alive as long as the row.
    void SetItemObject(QTreeWidgetItem* item, qvl::IObject* object);
    // Removes every row and lets go of their objects.
    void ClearRows();
    // While the rows are rebuilt, their changes are no edits.
    void SetRebuilding(bool rebuilding) { m_rebuilding = rebuilding; }

    // The row tied to an object, compared by the raw pointer of the row's own
    // interface; null when none.
    QTreeWidgetItem* FindItemByObject(void* object) const;
    // The row's object with a reference added, or none.
    qvl::Ref<qvl::IObject> GetItemObject(QTreeWidgetItem* item) const;

    // The name, or the first of "name (1)", "name (2)", ... that no data item
    // without a file in any project of the registry carries, the renamed item
    // itself aside.
    std::string MakeUniqueDataName(const std::string& name, const vk::IData* renamed = nullptr) const;

    // A folder may go into a target unless the folder says that the target is
    // the folder itself or lies below it.
    static bool CanDropFolderOn(vk::IDataFolder* dragged, vk::IDataFolder* target);

    // The panel's icons, from the plug-in's resources.
    static QIcon ResourceIcon(const char* name);

    // Opens the name editor of the first folder, in tree order, that still
    // waits for its name; the panel calls it after every rebuild.
    void StartEditingNewFolder();

    // Makes "New Folder" the first sub-folder of the parent. A failure ends
    // the gesture with the check line of its handler, named by source.
    static void AddNewFolder(vk::IDataFolder* parent, const char* source);

    // The row's place in pre-order among the rows of its server, whose own
    // row is 0.
    static int PositionUnderServer(const QTreeWidgetItem* row);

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
        // The entries that the clicked object contributed, in menu order;
        // each action's data is the raw pointer of its command, which the
        // object's menu item keeps alive as long as the clicked object.
        std::vector<QAction*> contributed;
    };
    ContextMenu MakeContextMenu(const QPoint& point);
    void RunContextEntry(ContextMenu& context, QAction* chosen);

signals:
    void OpenDataInExplorer(vk::IData* in_pData);

public slots:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnItemSelectionChanged();
    void OnShowContextMenu(QPoint in_point);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The data of the selected rows and their one project; false when the
    // selection holds anything but data of one project, or fewer than two.
    bool SelectionLink(std::vector<qvl::Ref<vk::IData>>& items, qvl::Ref<vk::ICaseFile>& project) const;
    qvl::Ref<vk::IDataLink> MakeLink(const std::vector<qvl::Ref<vk::IData>>& items) const;
    // The services-list item of the target row or of its parent row that
    // decides about drops on the row, or none.
    qvl::Ref<vk::IServicesListItem> DropDecider(QTreeWidgetItem* target) const;
    void OpenAlone(vk::IData* data, qvl::IObject* view);

    std::vector<qvl::Ref<qvl::IObject>> m_rowObjects;
    bool m_rebuilding = false;
    qvl::Ref<vk::IDataFolder> m_newFolder;
};
