// The "Services" dock panel: the services tree over the data server registry,
// rebuilt once per burst of registry events, with its tool bar of new
// project, new folder, link and unlink, the links menu of a data row, the
// opening of data and of the folder that holds a data file, and downloads
// into a folder with their progress. The expanded state of each row is kept
// on the row's own object.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>

#include <QAction>
#include <QIcon>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <map>
#include <memory>
#include <unordered_set>

class ProjectList;

class QMenu;

class QTreeWidgetItem;

namespace qvl {
struct ICollection;
}  // namespace qvl
namespace vk {
struct IData;
struct IDataFolder;
struct IDataServer;
}  // namespace vk

class CHostRosterPlugin : public QObject,
                          public vk::client::IGUIPlugin,
                          public qvl::IImportsContainer,
                          public qvl::Singleton<CHostRosterPlugin, vk::client::IGUIPlugin>,
                          public qvl::ImportsContainerImpl<CHostRosterPlugin>,
                          public qvl::ObjectImpl {
    Q_OBJECT
public:
    static constexpr const char* kExpandedKey = "com.velquor.vk.CHostRosterPlugin/1.0\\expanded";

    QVL_CLASS_ID("com.velquor.vk.CHostRosterPlugin/1.0")
    QVL_IMPLEMENT_OBJECT(CHostRosterPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CHostRosterPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    ProjectList* Tree() const;
    int RebuildCount() const { return m_rebuilds; }
    QAction* NewFolderAction() const { return m_newFolderAction.data(); }
    QAction* LinkAction() const { return m_linkAction.data(); }
    QAction* UnlinkAction() const { return m_unlinkAction.data(); }

    // Shows the first file of the list (qvl::IString paths) selected in its
    // folder by the desktop's file manager, without waiting for it.
    int OpenContainingFolder(qvl::ICollection* files);
    // The rows of the tree, each with its subtree, built afresh by every
    // rebuild; a failing child leaves its row out and its code climbs up.
    int AddServerItem(vk::IDataServer* server);
    int AddFolderItem(vk::IDataServer* server, vk::IDataFolder* folder, QTreeWidgetItem* parent);
    int AddDataItem(vk::IData* data, QTreeWidgetItem* parent);
    // Which data items a link of their own project holds, for the rows'
    // markers, found once for a whole rebuild.
    void IndexLinkedData();
    // The expanded state that each row's object keeps; rows whose object
    // keeps none come up expanded.
    int RestoreExpandedStates();
    int RestoreExpandedState(QTreeWidgetItem* item, bool* restored);
    int SaveExpandedState(QTreeWidgetItem* item);
    // An icon of the image scaled to the height, mirrored as the image rows
    // run bottom up; empty for an unknown pixel format.
    static QIcon MakeIcon(qvl::IConstImage* image, int height);
    size_t ThumbnailsMade() const { return m_thumbnailsMade; }

    // The links menu of a data row, and choosing one of its links.
    std::unique_ptr<QMenu> MakeLinksMenu(QTreeWidgetItem* item);
    void SelectLinkItems(QAction* chosen);

signals:
    void needUpdateServersList();

private slots:
    void OnItemSelectionChanged();
    void OnItemActivated(QTreeWidgetItem* item);
    void OnItemDoubleClick(QTreeWidgetItem* item, int column);
    void OnLinkClicked();
    void OnUnlinkClicked();
    void OnNewProjectActionClicked();
    void OnNewFolderActionClicked();
    void OnItemClicked(QTreeWidgetItem* in_pItem, int in_iColumn);
    int OnOpenDataInExplorer(vk::IData* in_pData);
    // Keep the row's expanded state on its object, unless a rebuild set it.
    void OnItemExpanded(QTreeWidgetItem* in_pItem);
    void OnItemCollapsed(QTreeWidgetItem* in_pItem);
    // Rebuilds the whole tree from the registry; the registry's events reach
    // it through needUpdateServersList, and Initialize calls it once.
    void UpdateServersList();

private:
    void UpdateServersListDeferred(qvl::NotifyData& data);
    void UpdateLinkActions();
    void UpdateNewFolderAction();

    qvl::NotifyRef<vk::IStorageHosts3> m_hosts;
    qvl::Ref<vk::IPanelDialog> m_panel;
    QPointer<ProjectList> m_tree;
    QPointer<QAction> m_newFolderAction;
    QPointer<QAction> m_linkAction;
    QPointer<QAction> m_unlinkAction;
    std::atomic<bool> m_updatePending{false};
    bool m_restoring = false;
    // Loaded when the panel is made: an icon cannot be made before the
    // application exists, and the library is loaded before it.
    QIcon m_projectIcon;
    QIcon m_folderIcon;
    // The thumbnail of an image object, made once while rows show it.
    QIcon Thumbnail(qvl::IConstImage* image);
    void DropUnshownThumbnails();
    struct CachedThumbnail {
        qvl::Ref<qvl::IConstImage> image;
        QIcon icon;
        unsigned generation;
    };
    std::map<qvl::IConstImage*, CachedThumbnail> m_thumbnails;
    unsigned m_generation = 0;
    size_t m_thumbnailsMade = 0;
    // Only compared, never dereferenced: the links hold the items.
    std::unordered_set<const vk::IData*> m_linkedData;
    bool m_linkedDataIndexed = false;
    int m_rebuilds = 0;
};
