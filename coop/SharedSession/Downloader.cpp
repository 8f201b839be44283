/*
 * Downloads the room files that the signed-in user's cache lacks, one at a time through a single
 * reused QtDownload. Client events rebuild m_queue in UpdateList and emit downloadNextRequested,
 * whose queued connection runs DownloadNextFile; OnDownloadFinished then takes the file off the
 * queue, raises the result and asks for the next one. m_currentFile marks a transfer under way,
 * and its file stays in m_queue until the transfer ends. m_queueLock guards the queue and
 * m_indexLock the set of paths known to exist; where both are needed, the queue's lock is taken
 * first.
 */
#include "Downloader.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomFile.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>

#include <qvl/utils/QtDownload.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace coop {

int CDownloadingResult::QueryInterface(const char* id, void** out)
{
    // The three ids lead to the same IDownloadingResult pointer, so the object has one identity
    // whichever of them is asked for.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDownloadingResult>(IDownloadingResult::IID(), this),
                                qvl::QueryPart<IDownloadingResult>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDownloadingResult>(qvl::IObjectBase::IID(), this)});
}

int CDownloadingResult::GetError(int* error)
{
    if (error == nullptr)
        return -4;
    *error = m_error;
    return 0;
}

int CDownloadingResult::GetFile(IRoomFile** file)
{
    // The temporary Ref is detached, so the caller receives a reference of its own and has to
    // release it.
    if (file == nullptr)
        return -4;
    *file = qvl::Ref<IRoomFile>(m_file).Detach();
    return 0;
}

QString CachedPathOf(IDownloaderFromCooperativeServer* downloader, IRoomFile* file)
{
    qvl::Ref<qvl::IString> path;
    // An empty string stands for failure as well as for a file without a cache path, so callers
    // need a single test.
    if (downloader == nullptr || downloader->GetLocalFilePath(file, path.OutParam()) < 0)
        return QString();
    return QString::fromStdString(TextOf(path.Get()));
}

namespace {

// The cache root that the station of the client chose when it started; the
// standard one for a client that no plug-in object made.
QString CacheRootOf(ICooperativeClient* client)
{
    const qvl::Ref<CSharedSession> station = CSharedSession::OfClient(client);
    // A station's folder counts only while the station still holds this very client; otherwise, or
    // when its folder is empty, GetCacheFolder decides.
    const QString chosen =
        station && client != nullptr && station->Client() == client ? station->CacheFolder() : QString();
    return chosen.isEmpty() ? GetCacheFolder() : chosen;
}

}  // namespace

CDownloader::CDownloader(ICooperativeClient* client) : m_transfer(new QtDownload()), m_cacheRoot(CacheRootOf(client))
{
    // As a child of this object the transfer is deleted by QObject, which is why the destructor
    // only disconnects and aborts it.
    m_transfer->setParent(this);
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &CDownloader::OnStalled);
    // Without a client the constructor ends here: no event is connected, and the methods that lock
    // m_client find none.
    QVL_ASSERT_AND_RETURN_IF_NULL(client);
    m_client = client;
    // The client raises these on its network thread; each is posted to this
    // object's own thread, whose event loop also runs the transfers.
    m_client.Connect(&ICooperativeClient::ThisUserSignedIn, this, &CDownloader::OnSignedIn, qvl::DELIVERY_OWNER_THREAD);
    m_client.Connect(&ICooperativeClient::ThisUserSignedOut, this, &CDownloader::OnSignedOut,
                     qvl::DELIVERY_OWNER_THREAD);
    for (auto event :
         {&ICooperativeClient::RoomAdded, &ICooperativeClient::RoomRemoved, &ICooperativeClient::RoomFileListChanged})
        m_client.Connect(event, this, &CDownloader::OnRoomsOrFilesChanged, qvl::DELIVERY_OWNER_THREAD);
    connect(m_transfer, &QtDownload::progress, this, &CDownloader::OnProgress);
    // Queued, so that a request made inside OnDownloadFinished runs after that call has unwound
    // instead of recursing through a row of files without addresses.
    connect(this, &CDownloader::downloadNextRequested, this, &CDownloader::DownloadNextFile, Qt::QueuedConnection);
    // A client that signed in before the connections above were made has already raised its event,
    // so the handler is run by hand.
    bool signedIn = false;
    if (client->IsSignedIn(&signedIn) >= 0 && signedIn) {
        qvl::NotifyData none{};
        OnSignedIn(none);
    }
}

CDownloader::~CDownloader()
{
    // Client events are cut first, then the transfer's signals, so that the abort cannot call back
    // into an object being destroyed.
    m_client.ReleaseConnections();
    if (m_transfer) {
        m_transfer->disconnect(this);
        m_transfer->Abort();
    }
}

int CDownloader::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IDownloaderFromCooperativeServer>(IDownloaderFromCooperativeServer::IID(), this),
         qvl::QueryPart<IDownloaderFromCooperativeServer>(qvl::IObject::IID(), this),
         qvl::QueryPart<IDownloaderFromCooperativeServer>(qvl::IObjectBase::IID(), this)});
}

void CDownloader::OnSignedIn(qvl::NotifyData&)
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::OnSignedIn", "CDownloader::OnSignedIn");
    // UpdateList keeps the order of files already waiting, so the list is emptied first to start
    // the new session in the order of its rooms.
    QVL_ASSERT_AND_RETURN_IF_FAILED(ClearList());
    QVL_ASSERT_AND_RETURN_IF_FAILED(UpdateList());
    QVL_ASSERT_AND_RETURN_IF_FAILED(Start());
}

void CDownloader::OnSignedOut(qvl::NotifyData&)
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::OnSignedOut", "CDownloader::OnSignedOut");
    // Stop comes first so that no transfer is under way when the list is emptied; a request still
    // pending then finds the queue empty and returns.
    QVL_ASSERT_AND_RETURN_IF_FAILED(Stop());
    QVL_ASSERT_AND_RETURN_IF_FAILED(ClearList());
}

void CDownloader::OnRoomsOrFilesChanged(qvl::NotifyData&)
{
    QVL_ASSERT_AND_RETURN_IF_FAILED(UpdateList());
    emit downloadNextRequested();
}

std::string CDownloader::ThisUserEmail(ICooperativeClient* client)
{
    qvl::Ref<IUser> me;
    // An empty text stands for no client, no user or a failed call; CachePathOf passes it on to
    // RoomFileCachePath as it is.
    if (client == nullptr || client->GetThisUser(me.OutParam()) < 0 || !me)
        return std::string();
    qvl::Ref<qvl::IString> email;
    me->GetEmail(email.OutParam());
    return TextOf(email.Get());
}

QString CDownloader::CachePathOf(IRoomFile* file)
{
    RoomFileTexts texts;
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    // The path depends on the user signed in at the moment of the call, so the same file can have
    // another path after a change of user. A lost client or an unreadable file gives an empty
    // path.
    if (!client || !ReadRoomFile(file, &texts))
        return QString();
    return RoomFileCachePath(m_cacheRoot, ThisUserEmail(client.Get()), texts.groupId, texts.fileName);
}

int CDownloader::GetLocalFilePath(IRoomFile* file, qvl::IString** path)
{
    // Returns 0 even when the file has no cache path; callers must test the text for emptiness.
    if (path == nullptr)
        return -4;
    *path = MakeString(CachePathOf(file).toUtf8().toStdString()).Detach();
    return 0;
}

bool CDownloader::IsFileDownloaded(IRoomFile* file)
{
    bool downloaded = false;
    // A failed query counts as not downloaded.
    return IsFileDownloaded(file, &downloaded) >= 0 && downloaded;
}

int CDownloader::IsFileDownloaded(IRoomFile* file, bool* downloaded)
{
    QVL_CHECK_PRECOND(file != nullptr && downloaded != nullptr);
    // The path is worked out before the lock is taken, so that no client call is made while
    // m_indexLock is held.
    const QString path = CachePathOf(file);
    std::lock_guard<std::mutex> hold(m_indexLock);
    *downloaded = m_cacheIndex.count(path) != 0;
    // Only found files are remembered. A missing file is looked up on disk again at the next call,
    // so a finished download is noticed without any notice to the index, while a file deleted
    // after it was found still counts as present until ResetCacheIndex.
    if (!*downloaded && !path.isEmpty() && QFileInfo::exists(path)) {
        m_cacheIndex.insert(path);
        *downloaded = true;
    }
    return 0;
}

bool CDownloader::IsCombinedFileDownloaded(ICombinedRoomFile* file)
{
    bool downloaded = false;
    return IsCombinedFileDownloaded(file, &downloaded) >= 0 && downloaded;
}

int CDownloader::IsCombinedFileDownloaded(ICombinedRoomFile* file, bool* downloaded)
{
    QVL_CHECK_PRECOND(file != nullptr && downloaded != nullptr);
    *downloaded = true;
    qvl::Ref<IRoomFileList> files;
    // A list that cannot be read leaves the answer at true, as does an empty one.
    if (file->GetFileList(files.OutParam()) < 0 || !files)
        return 0;
    int count = 0;
    files->GetCount(&count);
    // The first missing part settles the answer: with the second of three parts absent, the third
    // is not looked at.
    for (int i = 0; i < count && *downloaded; ++i) {
        qvl::Ref<IRoomFile> part;
        files->GetAt(static_cast<unsigned>(i), part.OutParam());
        *downloaded = IsFileDownloaded(part.Get());
    }
    return 0;
}

int CDownloader::ResetCacheIndex()
{
    // Forgets the paths but touches no file; later queries go to the disk again.
    std::lock_guard<std::mutex> hold(m_indexLock);
    m_cacheIndex.clear();
    return 0;
}

namespace {

bool SameFile(IRoomFile* first, IRoomFile* second)
{
    // Files are compared through IsEqual and not by pointer, since separate lists may hold
    // separate objects for one file. A null or a failed comparison counts as different.
    bool equal = false;
    return first != nullptr && second != nullptr && first->IsEqual(second, &equal) >= 0 && equal;
}

// The files of the room's list, in its order.
std::vector<qvl::Ref<IRoomFile>> FilesOfRoom(IRoom* room)
{
    qvl::Ref<IRoomFileList> list;
    if (room == nullptr || room->GetFileList(list.OutParam()) < 0)
        return {};
    return FilesOfList(list.Get());
}

}  // namespace

int CDownloader::UpdateList()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::UpdateList", "CDownloader::UpdateList");
    // Held for writing during the whole rebuild, so other threads see either the old queue or the
    // new one. Nothing called below may take m_queueLock again; IsFileDownloaded takes only
    // m_indexLock.
    QWriteLocker hold(&m_queueLock);
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    // With the client gone the queue is left as it was and the call still succeeds.
    if (!client)
        return 0;
    qvl::Ref<IRoomList> rooms;
    client->GetRoomList(rooms.OutParam());
    QVL_RETURN_FAIL_IF_NULL(rooms.Get());
    // A file that several rooms list is missing once for each of them.
    std::list<qvl::Ref<IRoomFile>> missing;
    for (int r = 0; r < rooms->GetCount(); ++r) {
        qvl::Ref<IRoom> room;
        rooms->GetAt(static_cast<unsigned>(r), room.OutParam());
        for (const qvl::Ref<IRoomFile>& file : FilesOfRoom(room.Get()))
            // A file without a place in the cache is never fetched.
            if (!IsFileDownloaded(file.Get()) && !CachePathOf(file.Get()).isEmpty())
                missing.push_back(file);
    }
    // Files already waiting keep their places ahead of the others, the one
    // in transfer among them.
    std::list<qvl::Ref<IRoomFile>> queue;
    // Each waiting entry uses up one equal missing entry: with B, A waiting and A, B, C missing
    // the queue becomes B, A, C. A waiting file that is now cached, or that no room lists any
    // longer, finds no partner and drops out.
    for (const qvl::Ref<IRoomFile>& waiting : m_queue) {
        auto equal = std::find_if(missing.begin(), missing.end(),
                                  [&](const qvl::Ref<IRoomFile>& file) { return SameFile(file.Get(), waiting.Get()); });
        if (equal == missing.end())
            continue;
        queue.push_back(waiting);
        missing.erase(equal);
    }
    queue.splice(queue.end(), missing);
    m_queue = std::move(queue);
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::UpdateList",
                   "Found " + std::to_string(m_queue.size()) + " room files to download (not in cache)");
    return 0;
}

int CDownloader::ClearList()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::ClearList", "CDownloader::ClearList");
    QWriteLocker hold(&m_queueLock);
    // The transfer under way is not touched; only Stop ends it.
    m_queue.clear();
    return 0;
}

int CDownloader::QueuedCount()
{
    // The count includes the file in transfer, and a file listed by two rooms counts twice.
    QReadLocker hold(&m_queueLock);
    return static_cast<int>(m_queue.size());
}

int CDownloader::Start()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::Start", "CDownloader::Start");
    // Stopping first gives a fresh start from whatever state the downloader is in: a transfer
    // under way is aborted and its file, if still missing, is queued again by UpdateList.
    QVL_FORWARD_FAILURE(Stop());
    QVL_FORWARD_FAILURE(UpdateList());
    connect(m_transfer, &QtDownload::finished, this, &CDownloader::OnDownloadFinished, Qt::UniqueConnection);
    emit downloadNextRequested();
    return 0;
}

int CDownloader::Stop()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::Stop", "CDownloader::Stop and abort downloader");
    // Disconnected before Abort, so that OnDownloadFinished neither reports the aborted file nor
    // takes it off the queue. Start connects the signal again.
    disconnect(m_transfer, &QtDownload::finished, this, &CDownloader::OnDownloadFinished);
    m_stallTimer.stop();
    if (m_transfer)
        m_transfer->Abort();
    // The aborted transfer's end is not heard: its file is current no
    // more, so that the next Start fetches it again rather than wait for it
    // for ever.
    m_currentFile.Reset();
    return 0;
}

void CDownloader::DownloadNextFile()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::DownloadNextFile", "CDownloader::DownloadNextFile");
    // Transfers are started on the application's main thread only; a call on another thread does
    // nothing.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (!client)
        return;
    {
        // The lock ends with this block because OnDownloadFinished, called directly below for a
        // file without an address, takes it for writing and would otherwise wait for this thread
        // itself.
        QReadLocker hold(&m_queueLock);
        if (m_queue.empty()) {
            LogSessionLine(qvl::LOG_DEBUG, "CDownloader::DownloadNextFile", "Nothing more to download");
            return;
        }
        if (m_currentFile) {
            LogSessionLine(qvl::LOG_DEBUG, "CDownloader::DownloadNextFile", "downloading file is not null -> return");
            return;
        }
        // The entry is only read here and stays at the front; OnDownloadFinished removes it, so an
        // UpdateList during the transfer still finds it waiting.
        m_currentFile = m_queue.front();
    }
    qvl::Ref<qvl::IString> url;
    client->GetFileURL(m_currentFile.Get(), url.OutParam());
    if (!url || url->GetString() == nullptr) {
        // A file the server gives no address for ends as a failed transfer,
        // so that the files after it still come.
        OnDownloadFinished(QNetworkReply::ProtocolUnknownError, false);
        return;
    }
    const QString target = CachePathOf(m_currentFile.Get());
    LogSessionLine(
        qvl::LOG_DEBUG, "CDownloader::DownloadNextFile",
        std::string("Start downloading file from url ") + url->GetString() + " to file " + target.toStdString());
    m_transfer->SetUrl(QUrl(QString::fromUtf8(url->GetString()), QUrl::TolerantMode));
    m_transfer->SetTarget(target);
    // Flag and timer are set before doDownload, so that a server that never sends a first byte is
    // timed as well.
    m_stalled = false;
    m_stallTimer.start(m_stallTimeoutMs);
    m_transfer->doDownload();
}

void CDownloader::OnProgress(qint64 received, qint64 total)
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::CDownloader",
                   "progress: " + std::to_string(received) + " / " + std::to_string(total));
    // The timer is restarted only while it runs, so that progress arriving after Stop cannot set
    // it going again.
    if (m_stallTimer.isActive())
        m_stallTimer.start(m_stallTimeoutMs);
}

void CDownloader::OnStalled()
{
    // A timeout may still be delivered when its transfer has already ended; without a current file
    // there is nothing to abort.
    if (!m_currentFile || !m_transfer)
        return;
    // Set before Abort, because the finished signal may come during that call and
    // OnDownloadFinished reads the flag to tell a stall from a cancellation.
    m_stalled = true;
    m_transfer->Abort();
}

void CDownloader::OnDownloadFinished(QNetworkReply::NetworkError in_eError, bool)
{
    QVL_ASSERT_AND_RETURN_IF(QThread::currentThread() != QCoreApplication::instance()->thread());
    // Stopped before the handlers run, so that the time they take is not counted as silence of the
    // server.
    m_stallTimer.stop();
    // A transfer given up for its silence is no cancellation by the user.
    const int error = m_stalled ? QNetworkReply::TimeoutError : in_eError;
    m_stalled = false;
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::OnDownloadFinished",
                   "CDownloader::OnDownloadFinished: Error = " + std::to_string(error));
    {
        QWriteLocker hold(&m_queueLock);
        // Removes every entry of the file, since UpdateList queues it once per room: after A ends,
        // A, B, A becomes B. Failed files leave the queue too, and a later UpdateList queues them
        // again if they are still missing.
        m_queue.remove_if([&](const qvl::Ref<IRoomFile>& file) { return SameFile(file.Get(), m_currentFile.Get()); });
    }
    // Raised after the lock is released, so that a handler may call methods that take it.
    // m_currentFile is still set meanwhile, so a DownloadNextFile run from a handler starts
    // nothing.
    RaiseDownloaded(qvl::Ref<IDownloadingResult>(new CDownloadingResult(error, m_currentFile.Get())).Get());
    m_currentFile.Reset();
    // Other errors let the queue go on with the next file; a cancellation halts it through Stop,
    // while the remaining entries stay queued.
    if (error != QNetworkReply::OperationCanceledError) {
        emit downloadNextRequested();
        return;
    }
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::OnDownloadFinished", "Download cancelled by user!");
    QVL_ASSERT_AND_RETURN_IF_FAILED(Stop());
}

int CDownloader::IncreasePriority(IRoom* room)
{
    QVL_CHECK_PRECOND(room != nullptr);
    qvl::Ref<qvl::IString> title;
    room->GetTitle(title.OutParam());
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::IncreasePriority",
                   "Increase files downloading priority for room " + TextOf(title.Get()));
    {
        QWriteLocker hold(&m_queueLock);
        std::list<qvl::Ref<IRoomFile>> front;
        // With X, A, Y, B queued and a room listing A, B, C, all missing, the queue becomes A, B,
        // C, X, Y: the room's order rules, and C is added though it was not waiting. A transfer
        // already under way is not interrupted.
        for (const qvl::Ref<IRoomFile>& file : FilesOfRoom(room)) {
            if (IsFileDownloaded(file.Get()) || CachePathOf(file.Get()).isEmpty())
                continue;
            auto queued = std::find_if(m_queue.begin(), m_queue.end(), [&](const qvl::Ref<IRoomFile>& entry) {
                return SameFile(entry.Get(), file.Get());
            });
            if (queued != m_queue.end())
                m_queue.erase(queued);
            front.push_back(file);
        }
        // Splicing moves the collected entries in front of the rest and keeps the order of both.
        m_queue.splice(m_queue.begin(), front);
    }
    emit downloadNextRequested();
    return 0;
}

void CDownloader::RaiseDownloaded(IDownloadingResult* result)
{
    // The sender is passed as the interface whose id is given, so that handlers get a pointer of
    // that type. The caller's Ref keeps the result alive during Fire; a handler that needs it
    // longer must hold its own reference.
    m_events.Fire(IDownloaderFromCooperativeServer::IID(), "Downloaded",
                  static_cast<IDownloaderFromCooperativeServer*>(this), result);
}

}  // namespace coop
