// The services tree: one row per data server, project, folder and data item
// of the data server registry, rebuilt from scratch, with in-place renaming
// and the checks that decide where a dragged folder may go.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>
#include <vk/IStorageHosts.h>

#include <QIcon>
#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

namespace vk {
struct IDataFolder;
struct ICaseFile;
}  // namespace vk

class CProjectList : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kThumbnailHeight = 22;
    static constexpr const char* kActiveColour = "mediumslateblue";

    explicit CProjectList(vk::IStorageHosts3* hosts, QWidget* parent = nullptr);
    ~CProjectList() override;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);

    void AddServerItem(vk::IDataServer* server);
    QTreeWidgetItem* AddFolderItem(vk::ICaseFile* project, vk::IDataFolder* folder);
    QTreeWidgetItem* AddDataItem(vk::ICaseFile* project, vk::IData* data);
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
};
