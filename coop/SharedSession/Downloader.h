// The downloader of the cooperative mode. It follows the client by itself:
// signing in lists every room file that is not in this user's cache yet and
// starts fetching them, one at a time on the owner thread's event loop;
// signing out stops it; a change of the rooms or of a room's files lists them
// again, files already waiting keeping their places. Each transfer that ends
// raises "Downloaded". A room file whose group id or name would lead outside
// the cache has no place there and is not fetched.
#pragma once

#include "IDownloaderFromCooperativeServer.h"

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QString>
#include <QTimer>

#include <list>
#include <mutex>
#include <set>

class QtDownload;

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
    // The cache is that of the plug-in object that made the client, or the
    // standard cache location for a client that none made.
    explicit CDownloader(ICooperativeClient* client);
    // A transfer that receives nothing for so long (60 s) is given up (as
    // QNetworkReply::TimeoutError), so that one silent server never holds up
    // the rest of the queue.
    void SetStallTimeout(int milliseconds) { m_stallTimeoutMs = milliseconds; }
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

    int QueuedCount();
    bool IsTransferring() const { return static_cast<bool>(m_currentFile); }

signals:
    void downloadNextRequested();

private slots:
    void OnDownloadFinished(QNetworkReply::NetworkError in_eError, bool in_bSuccessfullyWrittenToFile);
    void DownloadNextFile();

private:
    void OnSignedIn(qvl::NotifyData& data);
    void OnSignedOut(qvl::NotifyData& data);
    void OnRoomsOrFilesChanged(qvl::NotifyData& data);
    void OnProgress(qint64 received, qint64 total);
    void OnStalled();
    std::string ThisUserEmail(ICooperativeClient* client);

    qvl::NotifyWeakRef<ICooperativeClient> m_client;
    QReadWriteLock m_queueLock;
    // The next file first; the file in transfer stays until its end.
    std::list<qvl::Ref<IRoomFile>> m_queue;
    QPointer<QtDownload> m_transfer;
    qvl::Ref<IRoomFile> m_currentFile;
    // Paths of room files found in the cache; the queries are also made
    // from worker threads.
    std::mutex m_indexLock;
    std::set<QString> m_cacheIndex;
    QString m_cacheRoot;
    int m_stallTimeoutMs = 60000;
    QTimer m_stallTimer;
    bool m_stalled = false;
};

}  // namespace coop
