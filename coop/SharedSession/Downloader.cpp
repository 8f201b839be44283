#include "Downloader.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "OwnerThread.h"
#include "RoomFile.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>

#include <QFileInfo>

namespace coop {

int CDownloadingResult::QueryInterface(const char* id, void** out)
{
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
    if (file == nullptr)
        return -4;
    *file = qvl::Ref<IRoomFile>(m_file).Detach();
    return 0;
}

QString CachedPathOf(IDownloaderFromCooperativeServer* downloader, IRoomFile* file)
{
    qvl::Ref<qvl::IString> path;
    if (downloader == nullptr || downloader->GetLocalFilePath(file, path.OutParam()) < 0)
        return QString();
    return QString::fromStdString(TextOf(path.Get()));
}

CDownloader::CDownloader(ICooperativeClient* client, QString cacheRoot, int stallTimeoutMs)
    : m_client(client), m_cacheRoot(std::move(cacheRoot)), m_transfers(stallTimeoutMs), m_clientEvents(client)
{
    connect(&m_transfers, &CDownloadQueue::downloaded, this, &CDownloader::OnTransferEnded);
    connect(&m_transfers, &CDownloadQueue::progress, this, [](const QString&, qint64 received, qint64 total) {
        LogSessionLine(qvl::LOG_DEBUG, "CDownloader::CDownloader",
                       "progress: " + std::to_string(received) + " / " + std::to_string(total));
    });
    if (!m_client)
        return;
    m_clientEvents.Connect(&ICooperativeClient::ThisUserSignedIn, this, &CDownloader::OnSignedIn);
    m_clientEvents.Connect(&ICooperativeClient::ThisUserSignedOut, this, &CDownloader::OnSignedOut);
    for (auto event :
         {&ICooperativeClient::RoomAdded, &ICooperativeClient::RoomRemoved, &ICooperativeClient::RoomFileListChanged})
        m_clientEvents.Connect(event, this, &CDownloader::OnRoomsOrFilesChanged);
    bool signedIn = false;
    if (m_client->IsSignedIn(&signedIn) >= 0 && signedIn)
        ListAndStart();
}

CDownloader::~CDownloader() { m_clientEvents.ReleaseConnections(); }

int CDownloader::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IDownloaderFromCooperativeServer>(IDownloaderFromCooperativeServer::IID(), this),
         qvl::QueryPart<IDownloaderFromCooperativeServer>(qvl::IObject::IID(), this),
         qvl::QueryPart<IDownloaderFromCooperativeServer>(qvl::IObjectBase::IID(), this)});
}

// The client raises its events on its network thread; the queue and the
// transfers belong to this object's thread.
void CDownloader::OnSignedIn(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CDownloader* self) { self->ListAndStart(); });
}

void CDownloader::ListAndStart()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::OnSignedIn", "CDownloader::OnSignedIn");
    QVL_ASSERT_AND_RETURN_IF_FAILED(ClearList());
    QVL_ASSERT_AND_RETURN_IF_FAILED(UpdateList());
    QVL_ASSERT_AND_RETURN_IF_FAILED(Start());
}

void CDownloader::OnSignedOut(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CDownloader* self) {
        LogSessionLine(qvl::LOG_DEBUG, "CDownloader::OnSignedOut", "CDownloader::OnSignedOut");
        self->Stop();
        self->ClearList();
    });
}

void CDownloader::OnRoomsOrFilesChanged(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CDownloader* self) { self->UpdateList(); });
}

std::string CDownloader::ThisUserEmail()
{
    qvl::Ref<IUser> me;
    if (!m_client || m_client->GetThisUser(me.OutParam()) < 0 || !me)
        return std::string();
    qvl::Ref<qvl::IString> email;
    me->GetEmail(email.OutParam());
    return TextOf(email.Get());
}

QString CDownloader::CachePathOf(IRoomFile* file)
{
    RoomFileTexts texts;
    if (!ReadRoomFile(file, &texts))
        return QString();
    return RoomFileCachePath(m_cacheRoot, ThisUserEmail(), texts.groupId, texts.fileName);
}

int CDownloader::GetLocalFilePath(IRoomFile* file, qvl::IString** path)
{
    if (path == nullptr)
        return -4;
    *path = MakeString(CachePathOf(file).toUtf8().toStdString()).Detach();
    return 0;
}

bool CDownloader::IsFileDownloaded(IRoomFile* file)
{
    bool downloaded = false;
    return IsFileDownloaded(file, &downloaded) >= 0 && downloaded;
}

int CDownloader::IsFileDownloaded(IRoomFile* file, bool* downloaded)
{
    QVL_CHECK_PRECOND(file != nullptr && downloaded != nullptr);
    const QString path = CachePathOf(file);
    std::lock_guard<std::mutex> hold(m_indexLock);
    *downloaded = m_cacheIndex.count(path) != 0;
    if (!*downloaded && !path.isEmpty() && QFileInfo(path).isFile()) {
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
    if (file->GetFileList(files.OutParam()) < 0 || !files)
        return 0;
    int count = 0;
    files->GetCount(&count);
    for (int i = 0; i < count && *downloaded; ++i) {
        qvl::Ref<IRoomFile> part;
        files->GetAt(static_cast<unsigned>(i), part.OutParam());
        *downloaded = IsFileDownloaded(part.Get());
    }
    return 0;
}

int CDownloader::ResetCacheIndex()
{
    std::lock_guard<std::mutex> hold(m_indexLock);
    m_cacheIndex.clear();
    return 0;
}

bool CDownloader::JobOf(IRoomFile* file, DownloadJob* job)
{
    RoomFileTexts texts;
    if (!ReadRoomFile(file, &texts))
        return false;
    const QString fileId = QString::fromStdString(texts.fileId);
    const QString target = CachePathOf(file);
    if (target.isEmpty()) {
        emit refused(fileId, kDownloadOutsideCache);
        return false;
    }
    qvl::Ref<qvl::IString> url;
    m_client->GetFileURL(file, url.OutParam());
    *job = DownloadJob{fileId, QString::fromStdString(TextOf(url.Get())), target, m_cacheRoot, -1, QString()};
    m_files[fileId] = qvl::Ref<IRoomFile>(file);
    return true;
}

int CDownloader::UpdateList()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::UpdateList", "CDownloader::UpdateList");
    if (!m_client)
        return 0;
    qvl::Ref<IRoomList> rooms;
    m_client->GetRoomList(rooms.OutParam());
    QVL_RETURN_FAIL_IF_NULL(rooms.Get());
    std::vector<DownloadJob> missing;
    for (int r = 0; r < rooms->GetCount(); ++r) {
        qvl::Ref<IRoom> room;
        qvl::Ref<IRoomFileList> files;
        if (rooms->GetAt(static_cast<unsigned>(r), room.OutParam()) < 0 || !room ||
            room->GetFileList(files.OutParam()) < 0 || !files)
            continue;
        int count = 0;
        files->GetCount(&count);
        for (int f = 0; f < count; ++f) {
            qvl::Ref<IRoomFile> file;
            DownloadJob job;
            if (files->GetAt(static_cast<unsigned>(f), file.OutParam()) >= 0 && file && !IsFileDownloaded(file.Get()) &&
                JobOf(file.Get(), &job))
                missing.push_back(job);
        }
    }
    m_transfers.Replace(missing);
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::UpdateList",
                   "Found " + std::to_string(m_transfers.QueuedCount() + (m_transfers.IsTransferring() ? 1 : 0)) +
                       " room files to download (not in cache)");
    return 0;
}

int CDownloader::ClearList()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::ClearList", "CDownloader::ClearList");
    m_transfers.Clear();
    return 0;
}

int CDownloader::Start()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::Start", "CDownloader::Start");
    Stop();
    QVL_FORWARD_FAILURE(UpdateList());
    m_transfers.Start();
    return 0;
}

int CDownloader::Stop()
{
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::Stop", "CDownloader::Stop and abort downloader");
    m_transfers.Stop();
    return 0;
}

int CDownloader::IncreasePriority(IRoom* room)
{
    QVL_CHECK_PRECOND(room != nullptr);
    qvl::Ref<qvl::IString> title;
    room->GetTitle(title.OutParam());
    LogSessionLine(qvl::LOG_DEBUG, "CDownloader::IncreasePriority",
                   "Increase files downloading priority for room " + TextOf(title.Get()));
    qvl::Ref<IRoomFileList> files;
    if (!m_client || room->GetFileList(files.OutParam()) < 0 || !files)
        return 0;
    QStringList keys;
    int count = 0;
    files->GetCount(&count);
    for (int f = 0; f < count; ++f) {
        qvl::Ref<IRoomFile> file;
        DownloadJob job;
        if (files->GetAt(static_cast<unsigned>(f), file.OutParam()) < 0 || !file || IsFileDownloaded(file.Get()) ||
            !JobOf(file.Get(), &job))
            continue;
        // A file not queued yet joins the queue, then all go first.
        m_transfers.Enqueue(job);
        keys << job.key;
    }
    m_transfers.PutFirst(keys);
    return 0;
}

void CDownloader::OnTransferEnded(const QString& fileId, int result)
{
    qvl::Ref<IRoomFile> file;
    if (auto found = m_files.find(fileId); found != m_files.end()) {
        file = found->second;
        m_files.erase(found);
    }
    RaiseDownloaded(qvl::Ref<IDownloadingResult>(new CDownloadingResult(result, file.Get())).Get());
    emit downloaded(fileId, result);
    if (result == QNetworkReply::OperationCanceledError) {
        LogSessionLine(qvl::LOG_DEBUG, "CDownloader::OnDownloadFinished", "Download cancelled by user!");
        Stop();
    }
}

void CDownloader::RaiseDownloaded(IDownloadingResult* result)
{
    m_events.Fire(IDownloaderFromCooperativeServer::IID(), "Downloaded",
                  static_cast<IDownloaderFromCooperativeServer*>(this), result);
}

}  // namespace coop
