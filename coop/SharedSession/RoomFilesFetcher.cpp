/*
 * Compares the room files of the signed-in user with the cache on disk and queues those that are
 * not there. Client events lead to Refresh on this object's thread, which walks the rooms, hands
 * the missing files to the downloader and starts it. No separate list of fetched files is kept: a
 * file counts as downloaded when it exists at the path CachePathOf gives, so queries and queue
 * must both use that path.
 */
#include "RoomFilesFetcher.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "OwnerThread.h"
#include "RoomFile.h"

#include <QFileInfo>

namespace coop {

CRoomFilesFetcher::CRoomFilesFetcher(ICooperativeClient* client, QString cacheRoot, int stallTimeoutMs)
    : m_client(client), m_cacheRoot(std::move(cacheRoot)), m_downloader(stallTimeoutMs), m_clientEvents(client)
{
    // Connected before the first Refresh can start a transfer, so that no result is missed.
    connect(&m_downloader, &CDownloader::downloaded, this, &CRoomFilesFetcher::downloaded);
    if (!m_client)
        return;
    for (auto event :
         {&ICooperativeClient::ThisUserSignedIn, &ICooperativeClient::ThisUserSignedOut, &ICooperativeClient::RoomAdded,
          &ICooperativeClient::RoomRemoved, &ICooperativeClient::RoomFileListChanged})
        m_clientEvents.Connect(event, this, &CRoomFilesFetcher::OnClientChanged);
    // The user may be signed in already, and then no sign-in event would come to fill the queue.
    Refresh();
}

// Cuts the connections while all members still exist, since the events arrive on another thread.
CRoomFilesFetcher::~CRoomFilesFetcher() { m_clientEvents.ReleaseConnections(); }

void CRoomFilesFetcher::OnClientChanged(qvl::NotifyData&)
{
    // Raised on the client's network thread; the queue and the transfers
    // belong to this object's thread.
    RunOnOwnerThread(this, [](CRoomFilesFetcher* self) { self->Refresh(); });
}

// Read anew on each call, because another user may sign in while this object lives; empty when the
// client gives no user.
std::string CRoomFilesFetcher::ThisUserEmail()
{
    qvl::Ref<IUser> me;
    if (!m_client || m_client->GetThisUser(me.OutParam()) < 0 || !me)
        return std::string();
    qvl::Ref<qvl::IString> email;
    me->GetEmail(email.OutParam());
    return TextOf(email.Get());
}

QString CRoomFilesFetcher::CachePathOf(IRoomFile* file)
{
    RoomFileTexts texts;
    if (!ReadRoomFile(file, &texts))
        return QString();
    return RoomFileCachePath(m_cacheRoot, ThisUserEmail(), texts.groupId, texts.fileName);
}

bool CRoomFilesFetcher::IsFileDownloaded(IRoomFile* file)
{
    const QString path = CachePathOf(file);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// With two of three parts fetched the answer is false. A group whose list is empty counts as
// downloaded, one whose list cannot be read does not.
bool CRoomFilesFetcher::IsCombinedFileDownloaded(ICombinedRoomFile* file)
{
    qvl::Ref<IRoomFileList> files;
    if (file == nullptr || file->GetFileList(files.OutParam()) < 0 || !files)
        return false;
    int count = 0;
    files->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        qvl::Ref<IRoomFile> part;
        files->GetAt(static_cast<unsigned>(i), part.OutParam());
        if (!IsFileDownloaded(part.Get()))
            return false;
    }
    return true;
}

void CRoomFilesFetcher::Refresh()
{
    bool signedIn = false;
    if (!m_client || m_client->IsSignedIn(&signedIn) < 0 || !signedIn) {
        m_downloader.Stop();
        m_downloader.Clear();
        return;
    }
    qvl::Ref<IRoomList> rooms;
    // Unlike a sign-out, a failed read leaves the queue and the running transfers as they are.
    if (m_client->GetRoomList(rooms.OutParam()) < 0 || !rooms)
        return;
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
            RoomFileTexts texts;
            if (files->GetAt(static_cast<unsigned>(f), file.OutParam()) < 0 || !ReadRoomFile(file.Get(), &texts))
                continue;
            const QString fileId = QString::fromStdString(texts.fileId);
            const QString target = CachePathOf(file.Get());
            // The refusal concerns this file alone; the rest of the room is still queued.
            if (target.isEmpty()) {
                emit refused(fileId, kDownloadOutsideCache);
                continue;
            }
            // This lets Refresh run after every event and ask only for what is still missing.
            if (QFileInfo(target).isFile())
                continue;
            qvl::Ref<qvl::IString> url;
            m_client->GetFileURL(file.Get(), url.OutParam());
            m_downloader.Enqueue(
                DownloadJob{fileId, QString::fromStdString(TextOf(url.Get())), target, m_cacheRoot, -1, QString()});
        }
    }
    m_downloader.Start();
}

void CRoomFilesFetcher::PutRoomFirst(IRoom* room)
{
    qvl::Ref<IRoomFileList> files;
    if (room == nullptr || room->GetFileList(files.OutParam()) < 0 || !files)
        return;
    QStringList keys;
    int count = 0;
    files->GetCount(&count);
    for (int f = 0; f < count; ++f) {
        qvl::Ref<IRoomFile> file;
        RoomFileTexts texts;
        // The keys are the file ids that Refresh gives its jobs; files already in the cache are
        // listed too.
        if (files->GetAt(static_cast<unsigned>(f), file.OutParam()) >= 0 && ReadRoomFile(file.Get(), &texts))
            keys << QString::fromStdString(texts.fileId);
    }
    m_downloader.PutFirst(keys);
}

}  // namespace coop
