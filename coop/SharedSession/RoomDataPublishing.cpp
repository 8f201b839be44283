// The room data server's publishing step: brings this station's data items
// into the room before the server lists them. An item that already belongs
// to a group of another room is attached by reference, an item whose files
// lie in one of the local folders is published as a small link file that
// every station resolves against its own folders, and any other item is
// uploaded with its files. Each uploaded item becomes a group bound to the
// item, and its files are copied into this station's cache so that they are
// never fetched back.
#include "RoomDataServer.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "Downloader.h"
#include "FileLinkData.h"
#include "SharedSession.h"
#include "Uploader.h"

#include <qvl/Result.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/utils/StringUtils.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace coop;

namespace {

void Bind(qvl::IObject* item, ICombinedRoomFile* group)
{
    if (qvl::Ref<qvl::IUserDataContainer> container = qvl::QueryRef<qvl::IUserDataContainer>(item))
        container->SetUserData(kCombinedRoomFileKey, group);
}

}  // namespace

QString CSimpleRoomDataServer::GetCurrentTimeString()
{
    return QDateTime::currentDateTime().toString("yyyy-MM-dd, HH-mm-ss");
}

int CSimpleRoomDataServer::CreateFileLinkForData(qvl::IObject* data, const QString& folder, IFileLinkData** link)
{
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(data);
    QVL_RETURN_FAIL_IF_NULL(file.Get());
    QVL_CHECK_PRECOND(link != nullptr);
    // Below the station's cache, never the working folder; a folder that
    // cannot be made shows as the link file that cannot be written.
    const qvl::Ref<CSharedSession> plugin = CSharedSession::OfClient(m_client.Lock().Get());
    const QString cache = plugin->CacheFolder();
    QVL_RETURN_FAIL_IF(cache.isEmpty());
    const QString linkFolder = cache + "/coop/_fld";
    QDir().mkpath(linkFolder);
    // The time and a random part, so that two links of one second differ.
    const QString name =
        GetCurrentTimeString() + " " + QString::fromStdString(GenerateRandomString(4)) + ".qvlfilelinkdata";
    const QString path = QDir(linkFolder).filePath(name);
    qvl::Ref<CFileLinkData> made(new CFileLinkData);
    QVL_FORWARD_FAILURE(made->SetSourceData(file.Get(), folder));
    QVL_FORWARD_FAILURE(CFileLinkDataLoaderSaver::SaveFileLinkData(path.toUtf8().constData(), made.Get()));
    *link = qvl::Ref<IFileLinkData>(static_cast<IFileLinkData*>(made.Get())).Detach();
    return 0;
}

int CSimpleRoomDataServer::CopyFilesToDownloadCache(qvl::IObject* uploaded, qvl::ICollection* roomFiles)
{
    const qvl::Ref<IDownloaderFromCooperativeServer> downloader = m_downloader.Lock();
    QVL_CHECK_PRECOND(uploaded != nullptr && roomFiles != nullptr && m_client.Lock() && downloader);
    QVL_RETURN_FAIL_IF_NULL(qvl::QueryRef<vk::IFileData>(uploaded).Get());
    std::vector<std::string> paths;
    QVL_RETURN_FAIL_IF_NULL(FilePathsOf(uploaded, &paths));
    QVL_RETURN_FAIL_IF(paths.size() != static_cast<size_t>(roomFiles->GetCount()));
    for (size_t index = 0; index < paths.size(); ++index) {
        const QString target =
            CachedPathOf(downloader.Get(), roomFiles->GetItemRef<IRoomFile>(static_cast<int>(index)).Get());
        if (target.isEmpty() || QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(QString::fromStdString(paths[index]), target);
    }
    return 0;
}

int CSimpleRoomDataServer::PublishItems(qvl::ICollection* items)
{
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    QVL_CHECK_PRECOND(items != nullptr && client);
    const qvl::Ref<ICombinedRoomFileFactory> combinedFiles =
        CSharedSession::OfClient(client.Get())->Import<ICombinedRoomFileFactory>("CombinedRoomFileFactory");
    const qvl::Ref<ILocalStorage> localStorage = CSharedSession::OfClient(client.Get())->GetMemberRef();
    std::vector<qvl::Ref<IRoomFile>> toAdd;
    qvl::Ref<qvl::ICollection> toUpload = MakeCollection();
    QVL_RETURN_FAIL_IF_NULL(toUpload.Get());
    for (int index = 0; index < items->GetCount(); ++index) {
        const qvl::Ref<qvl::IObject> element = items->GetItemRef<qvl::IObject>(index);
        qvl::Ref<vk::IData> item = qvl::QueryRef<vk::IData>(element.Get());
        // An element that is no data item goes to the uploader as it is,
        // which refuses it.
        if (!item) {
            toUpload->Add(element.Get());
            continue;
        }
        if (qvl::Ref<ICombinedRoomFile> group = GetAttachedCombinedRoomFile(item.Get())) {
            bool held = false;
            ContainsCombinedFile(group.Get(), &held);
            qvl::Ref<IRoomFileList> files;
            qvl::Ref<IRoomFile> first;
            if (!held && group->GetFileList(files.OutParam()) >= 0 && files && files->GetAt(0, first.OutParam()) >= 0 &&
                first)
                toAdd.push_back(first);
            continue;
        }
        QString folder;
        if (localStorage && localStorage->IsInLocalFolders(item.Get(), folder)) {
            qvl::Ref<IFileLinkData> link;
            QVL_FORWARD_FAILURE(CreateFileLinkForData(item.Get(), folder, link.OutParam()));
            QVL_RETURN_FAIL_IF_NULL(link.Get());
            toUpload->Add(qvl::QueryRef<qvl::IObject>(link.Get()).Get());
        } else {
            toUpload->Add(item.Get());
        }
    }
    if (toUpload->GetCount() > 0) {
        qvl::Ref<qvl::ICollection> results;
        // A new uploader for each publishing run.
        qvl::Ref<CUploader> uploader(new CUploader(client.Get(), m_room.Get()));
        QVL_FORWARD_FAILURE(uploader->Upload(toUpload.Get(), results.OutParam()));
        QVL_RETURN_FAIL_IF(!results || results->GetCount() != toUpload->GetCount());
        for (int index = 0; index < toUpload->GetCount(); ++index) {
            const qvl::Ref<qvl::IObject> uploaded = toUpload->GetItemRef<qvl::IObject>(index);
            const qvl::Ref<qvl::ICollection> files = results->GetItemRef<qvl::ICollection>(index);
            QVL_RETURN_FAIL_IF(!files || files->GetCount() < 1);
            const qvl::Ref<IRoomFile> first = files->GetItemRef<IRoomFile>(0);
            QVL_RETURN_FAIL_IF_NULL(first.Get());
            toAdd.push_back(first);
            qvl::Ref<qvl::IString> groupId;
            first->GetGroupId(groupId.OutParam());
            qvl::Ref<ICombinedRoomFile> group;
            if (combinedFiles)
                combinedFiles->CreateCombinedRoomFile(TextOf(groupId.Get()).c_str(), files.Get(), group.OutParam());
            QVL_RETURN_FAIL_IF_NULL(group.Get());
            Bind(uploaded.Get(), group.Get());
            // An item published through a link is bound to the link's
            // group itself.
            if (qvl::Ref<IFileLinkData> link = qvl::QueryRef<IFileLinkData>(uploaded.Get())) {
                qvl::Ref<vk::IFileData> source;
                if (link->GetSourceData(source.OutParam()) >= 0 && source)
                    Bind(source.Get(), group.Get());
            }
            QVL_FORWARD_FAILURE(CopyFilesToDownloadCache(uploaded.Get(), files.Get()));
        }
    }
    if (!toAdd.empty()) {
        qvl::Ref<qvl::ICollection> list = MakeCollection();
        QVL_RETURN_FAIL_IF_NULL(list.Get());
        for (const qvl::Ref<IRoomFile>& file : toAdd)
            list->Add(file.Get());
        QVL_FORWARD_FAILURE(client->AddFilesToRoom(RoomId().c_str(), list.Get()));
    }
    return 0;
}
