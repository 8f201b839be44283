// The downloader of the cooperative mode: it keeps the local cache of room
// files filled from the cooperative server and tells whether, and where, a
// room file lies in the cache. "Downloaded" is raised each time a transfer
// ends, with the IDownloadingResult of that transfer as its argument.
#pragma once

#include <coop/IRooms.h>

#include <qvl/interfaces/IObject.h>

namespace coop {

struct IDownloadingResult : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IDownloadingResult/1.0")
    // The transfer's QNetworkReply::NetworkError: 0 for none, 5 when it was
    // cancelled; a check of the received file that failed gives a negative
    // code. -4 for a null pointer.
    virtual int GetError(int* error) = 0;
    // The file whose transfer ended, with a reference; may be null. -4 for a
    // null pointer.
    virtual int GetFile(IRoomFile** file) = 0;

protected:
    ~IDownloadingResult() = default;
};

struct IDownloaderFromCooperativeServer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IDownloaderFromCooperativeServer/1.0")
    // Puts the room's files that are missing from the cache first in the
    // queue, in the room's order. -7 for a null room.
    virtual int IncreasePriority(IRoom* room) = 0;
    // True when every file of the combined file is in the cache (also for
    // one without files). -7 for a null argument.
    virtual int IsCombinedFileDownloaded(ICombinedRoomFile* file, bool* downloaded) = 0;
    // -7 for a null argument. A file once found in the cache counts as
    // there until ResetCacheIndex.
    virtual int IsFileDownloaded(IRoomFile* file, bool* downloaded) = 0;
    // The file's place in the cache of the signed-in user; empty when it
    // has none. -4 for a null out pointer.
    virtual int GetLocalFilePath(IRoomFile* file, qvl::IString** path) = 0;
    // Forgets which files were found in the cache.
    virtual int ResetCacheIndex() = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual void Downloaded(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IDownloaderFromCooperativeServer() = default;
};

}  // namespace coop
