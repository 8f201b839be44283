// The data server of one room: each group of room files that is in this
// user's cache becomes one data item, so that views, layers and the services
// panel see the room's files like any other loaded data. It follows the room
// by itself: when the room's file list changes or the last part of a group
// has been fetched, complete groups are loaded, items whose group has left
// the room are dropped, and the groups still being fetched are remembered.
#pragma once

#include <vk/IServicesListItem.h>

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <vk/IData.h>
#include <vk/IDataServer.h>

#include <QObject>
#include <QPointer>

#include <shared_mutex>
#include <vector>

#include "IDownloaderFromCooperativeServer.h"

#include <QString>

namespace coop {

struct IFileLinkData;

struct ICoopDataServer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICoopDataServer/1.0")
    virtual int AddData(qvl::IObject* data, bool publish) = 0;
    virtual int AddDataCollection(qvl::ICollection* items, bool publish) = 0;
    virtual int ContainsCombinedFile(ICombinedRoomFile* file, bool* found) = 0;
    virtual int FindDataByGroupId(const char* groupId, vk::IData** out) = 0;
    virtual int IsDataSynchronized(bool* synchronized) = 0;
    virtual int GetSyncProgresses(int* downloaded, int* total) = 0;
    // missingFiles (may be null) receives the linked files that the local
    // folders do not hold, when link files are loaded.
    virtual int UpdateDataAndExpectedList(bool loadFromLocalStorage, qvl::ICollection** missingFiles) = 0;
    // Removals stay on this station from now on.
    virtual int DetachFromRoom() = 0;

protected:
    ~ICoopDataServer() = default;
};

// The user data entry that ties a data item to its group.
constexpr const char* kCombinedRoomFileKey = "CombinedRoomFile";
qvl::Ref<ICombinedRoomFile> GetAttachedCombinedRoomFile(qvl::IObject* data);
std::string GroupIdOf(ICombinedRoomFile* group);
bool ContainsGroupId(const std::vector<qvl::Ref<ICombinedRoomFile>>& groups, const std::string& groupId);

}  // namespace coop

// Qt's meta-object system knows the server, and the interfaces it casts to,
// by the names they have always had.
using vk::IDataServer1;
using vk::IGenericDataServer;
using vk::IServicesListItem;

// Qt casts the server by name to its four interfaces only: the object base
// is kept out of moc's sight, so no cast by name reaches it.
class CSimpleRoomDataServer : public QObject,
                              public IDataServer1,
                              public IGenericDataServer,
                              public coop::ICoopDataServer,
                              public IServicesListItem
#ifndef Q_MOC_RUN
    ,
                              public qvl::ObjectImpl
#endif
{
    Q_OBJECT
public:
    // The groups are loaded and this station's data published with the
    // imports, local storage and cache of the plug-in object that made the
    // client.
    CSimpleRoomDataServer(coop::ICooperativeClient* client, coop::IRoom* room,
                          coop::IDownloaderFromCooperativeServer* downloader);
    ~CSimpleRoomDataServer() override;
    QVL_IMPLEMENT_OBJECT(CSimpleRoomDataServer)
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataAdded, "DataAdded")
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataDeleted, "DataDeleted")
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataUpdated, "DataUpdated")
    int QueryInterface(const char* id, void** out) override;

    int GetName(qvl::IString** out) override;
    int GetFlags(uint64_t* out) override;
    int GetData(int32_t index, vk::IData** out) override;
    int32_t GetDataCount() override;
    int GetTypeId(qvl::IString** out) override;

    int AddData(vk::IData* data) override { return AddData(static_cast<qvl::IObject*>(data), false); }
    int RemoveData(vk::IData* data) override;
    int DeleteAllProjectData() override;

    int AddData(qvl::IObject* data, bool publish) override;
    int AddDataCollection(qvl::ICollection* items, bool publish) override;
    int ContainsCombinedFile(coop::ICombinedRoomFile* file, bool* found) override;
    int FindDataByGroupId(const char* groupId, vk::IData** out) override;
    int IsDataSynchronized(bool* synchronized) override;
    int GetSyncProgresses(int* downloaded, int* total) override;
    int UpdateDataAndExpectedList(bool loadFromLocalStorage, qvl::ICollection** missingFiles) override;
    int DetachFromRoom() override;

    // The master publishes a data item by dropping it on the room's entry
    // of the services panel.
    int IsDropTarget(bool* out) override;
    int CanDrop(vk::IDragDropData* drag, bool* out) override;
    int Drop(vk::IDragDropData* drag) override;

    std::string RoomId() const;

private:
    void Raise(const char* event, vk::IData* data);
    bool IsThisUserMaster(coop::ICooperativeClient* client);
    bool HasGroupLocked(const std::string& groupId);
    // One file whose cached copy is a ".qvlfilelinkdata" document.
    bool IsFileLinkDataFile(coop::ICombinedRoomFile* group);
    void OnRoomFileListChanged(qvl::NotifyData& data);
    // The downloader's "Downloaded": the last part of an expected group
    // brings the lists up to date.
    void OnFileDownloaded(qvl::NotifyData& data);
    std::vector<qvl::Ref<coop::ICombinedRoomFile>> RoomGroups();
    // The publishing step of AddDataCollection: brings the items into the
    // room, uploaded by a new uploader of the client and the room. 0 when
    // done, negative on a failure (the uploader's code when it was
    // cancelled).
    int PublishItems(qvl::ICollection* items);
    // Writes a link file of the data's files, relative to the local folder.
    int CreateFileLinkForData(qvl::IObject* data, const QString& folder, coop::IFileLinkData** link);
    // Copies the files of an uploaded object to the cache paths of the room
    // files made of them; a file already there stays as it is.
    int CopyFilesToDownloadCache(qvl::IObject* uploaded, qvl::ICollection* roomFiles);
    // The local time now, as link files are named.
    static QString GetCurrentTimeString();

    qvl::NotifyWeakRef<coop::ICooperativeClient> m_client;
    qvl::NotifyRef<coop::IRoom> m_room;
    // Not kept alive by the server.
    qvl::NotifyWeakRef<coop::IDownloaderFromCooperativeServer> m_downloader;
    std::shared_mutex m_dataLock;
    std::vector<qvl::Ref<vk::IData>> m_data;
    // Taken before the data lock, never after it.
    std::shared_mutex m_expectedLock;
    std::vector<qvl::Ref<coop::ICombinedRoomFile>> m_expected;
    bool m_detached = false;
};

namespace coop {
using ::CSimpleRoomDataServer;
}  // namespace coop
