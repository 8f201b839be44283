// The downloader of the cooperative mode. It follows the client by itself:
// signing in lists every room file that is not in this user's cache yet and
// starts fetching them, one at a time; signing out stops it; a change of the
// rooms or of a room's files lists them again, files already waiting keeping
// their places. Each transfer that ends raises "Downloaded". A room file
// whose group id or name would lead outside the cache is refused.
#pragma once

#include "DownloadQueue.h"
#include "IDownloaderFromCooperativeServer.h"

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>

#include <QObject>

#include <map>
#include <mutex>
#include <set>

namespace coop {

// What one transfer came to: its error and its file.
class CDownloadingResult : public IDownloadingResult, public qvl::ObjectImpl {
public:
    CDownloadingResult(int error, IRoomFile* file) : m_error(error), m_file(file) {}
    QVL_IMPLEMENT_OBJECT(CDownloadingResult)
    int QueryInterface(const char* id, void** out) override;
    int GetError(int* error) override;
    int GetFile(IRoomFile** file) override;

private:
    const int m_error;
    const qvl::Ref<IRoomFile> m_file;
};

// Where the downloader keeps the room file in the cache; empty when it has no
// place or there is no downloader.
QString CachedPathOf(IDownloaderFromCooperativeServer* downloader, IRoomFile* file);

class CDownloader : public QObject, public IDownloaderFromCooperativeServer, public qvl::ObjectImpl {
    Q_OBJECT
public:
    CDownloader(ICooperativeClient* client, QString cacheRoot, int stallTimeoutMs = 60000);
    ~CDownloader() override;

    QVL_IMPLEMENT_OBJECT(CDownloader)
    QVL_IMPLEMENT_EVENT(IDownloaderFromCooperativeServer, Downloaded, "Downloaded")
    int QueryInterface(const char* id, void** out) override;
    int IncreasePriority(IRoom* room) override;
    int IsCombinedFileDownloaded(ICombinedRoomFile* file, bool* downloaded) override;
    int IsFileDownloaded(IRoomFile* file, bool* downloaded) override;
    int GetLocalFilePath(IRoomFile* file, qvl::IString** path) override;
    int ResetCacheIndex() override;
    int Start() override;
    int Stop() override;
    virtual void RaiseDownloaded(IDownloadingResult* result);

    // The file's place in this user's cache; empty when it has none.
    QString CachePathOf(IRoomFile* file);
    // The answers of the interface's queries; false for a null file.
    bool IsFileDownloaded(IRoomFile* file);
    bool IsCombinedFileDownloaded(ICombinedRoomFile* file);
    // Lists the room files missing from the cache again (GUI thread).
    int UpdateList();
    int ClearList();

    CDownloadQueue& Queue() { return m_transfers; }

signals:
    void downloaded(const QString& fileId, int result);
    // A room file that could not be queued: no address or no safe place.
    void refused(const QString& fileId, int result);

private:
    void OnSignedIn(qvl::NotifyData& data);
    void OnSignedOut(qvl::NotifyData& data);
    void OnRoomsOrFilesChanged(qvl::NotifyData& data);
    // What a sign-in starts: the list made anew, and the transfers.
    void ListAndStart();
    void OnTransferEnded(const QString& fileId, int result);
    // The job that fetches the file, or none (with `refused` emitted).
    bool JobOf(IRoomFile* file, DownloadJob* job);
    std::string ThisUserEmail();

    qvl::Ref<ICooperativeClient> m_client;
    QString m_cacheRoot;
    CDownloadQueue m_transfers;
    // The room file of each job queued or in transfer, by file id.
    std::map<QString, qvl::Ref<IRoomFile>> m_files;
    // Paths of room files found in the cache; the queries are also made
    // from worker threads.
    std::mutex m_indexLock;
    std::set<QString> m_cacheIndex;
    qvl::NotifyRef<ICooperativeClient> m_clientEvents;
};

}  // namespace coop
