#include "RoomDataPublishing.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "Downloader.h"
#include "FileLinkData.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/utils/StringUtils.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace coop {

namespace {

void Bind(qvl::IObject* item, ICombinedRoomFile* group)
{
    if (qvl::Ref<qvl::IUserDataContainer> container = qvl::QueryRef<qvl::IUserDataContainer>(item))
        container->SetUserData(kCombinedRoomFileKey, group);
}

int CreateFileLinkForData(const PublishingParts& parts, vk::IData* data, const QString& folder,
                          qvl::Ref<IFileLinkData>* link)
{
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(data);
    QVL_RETURN_FAIL_IF_NULL(file.Get());
    // Never the working folder; a folder that cannot be made shows as the
    // link file that cannot be written.
    QVL_RETURN_FAIL_IF(parts.linkFolder.isEmpty());
    QDir().mkpath(parts.linkFolder);
    // The time and a random part, so that two links of one second differ.
    const QString name = QDateTime::currentDateTime().toString("yyyy-MM-dd, HH-mm-ss") + " " +
                         QString::fromStdString(GenerateRandomString(4)) + ".qvlfilelinkdata";
    const QString path = QDir(parts.linkFolder).filePath(name);
    qvl::Ref<CFileLinkData> made(new CFileLinkData);
    QVL_FORWARD_FAILURE(made->SetSourceData(file.Get(), folder));
    QVL_FORWARD_FAILURE(
        CFileLinkDataLoaderSaver::SaveFileLinkData(parts.serializers.Get(), path.toUtf8().constData(), made.Get()));
    *link = qvl::Ref<IFileLinkData>(static_cast<IFileLinkData*>(made.Get()));
    return 0;
}

int CopyFilesToDownloadCache(const PublishingParts& parts, qvl::IObject* uploaded,
                             const std::vector<qvl::Ref<IRoomFile>>& roomFiles)
{
    QVL_CHECK_PRECOND(uploaded != nullptr && parts.downloader != nullptr);
    QVL_RETURN_FAIL_IF_NULL(qvl::QueryRef<vk::IFileData>(uploaded).Get());
    std::vector<std::string> paths;
    QVL_RETURN_FAIL_IF_NULL(FilePathsOf(uploaded, &paths));
    QVL_RETURN_FAIL_IF(paths.size() != roomFiles.size());
    for (size_t index = 0; index < paths.size(); ++index) {
        const QString target = CachedPathOf(parts.downloader, roomFiles[index].Get());
        if (target.isEmpty() || QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(QString::fromStdString(paths[index]), target);
    }
    return 0;
}

}  // namespace

PublishingParts PublishingOfStation(ICooperativeClient* client, IDownloaderFromCooperativeServer* downloader)
{
    const qvl::Ref<CSharedSession> plugin = CSharedSession::OfClient(client);
    PublishingParts parts;
    parts.downloader = downloader;
    parts.serializers = plugin->Import<qvl::ISerializerFactory>("SerializerFactory");
    parts.combinedFiles = plugin->Import<ICombinedRoomFileFactory>("CombinedRoomFileFactory");
    parts.localStorage = plugin->GetMemberRef();
    const QString cache = plugin->CacheFolder();
    if (!cache.isEmpty())
        parts.linkFolder = cache + "/coop/_fld";
    return parts;
}

int PublishRoomItems(ICooperativeClient* client, IRoom* room, ICoopDataServer* server, const PublishingParts& parts,
                     qvl::ICollection* items)
{
    QVL_CHECK_PRECOND(items != nullptr && client != nullptr && room != nullptr && server != nullptr &&
                      parts.combinedFiles);
    qvl::Ref<qvl::IString> id;
    room->GetId(id.OutParam());
    const std::string roomId = TextOf(id.Get());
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
            server->ContainsCombinedFile(group.Get(), &held);
            qvl::Ref<IRoomFileList> files;
            qvl::Ref<IRoomFile> first;
            if (!held && group->GetFileList(files.OutParam()) >= 0 && files && files->GetAt(0, first.OutParam()) >= 0 &&
                first)
                toAdd.push_back(first);
            continue;
        }
        QString folder;
        if (parts.localStorage && parts.localStorage->IsInLocalFolders(item.Get(), folder)) {
            qvl::Ref<IFileLinkData> link;
            QVL_FORWARD_FAILURE(CreateFileLinkForData(parts, item.Get(), folder, &link));
            QVL_RETURN_FAIL_IF_NULL(link.Get());
            toUpload->Add(qvl::QueryRef<qvl::IObject>(link.Get()).Get());
        } else {
            toUpload->Add(item.Get());
        }
    }
    if (toUpload->GetCount() > 0) {
        qvl::Ref<qvl::ICollection> results;
        // A new uploader for each publishing run.
        qvl::Ref<CUploader> uploader(new CUploader(client, room));
        QVL_FORWARD_FAILURE(uploader->Upload(toUpload.Get(), results.OutParam()));
        QVL_RETURN_FAIL_IF(!results || results->GetCount() != toUpload->GetCount());
        for (int index = 0; index < toUpload->GetCount(); ++index) {
            const qvl::Ref<qvl::IObject> uploaded = toUpload->GetItemRef<qvl::IObject>(index);
            const qvl::Ref<qvl::ICollection> list = results->GetItemRef<qvl::ICollection>(index);
            QVL_RETURN_FAIL_IF(!list || list->GetCount() < 1);
            std::vector<qvl::Ref<IRoomFile>> files;
            for (int at = 0; at < list->GetCount(); ++at)
                files.push_back(list->GetItemRef<IRoomFile>(at));
            QVL_RETURN_FAIL_IF_NULL(files.front().Get());
            toAdd.push_back(files.front());
            qvl::Ref<qvl::IString> groupId;
            files.front()->GetGroupId(groupId.OutParam());
            qvl::Ref<ICombinedRoomFile> group;
            parts.combinedFiles->CreateCombinedRoomFile(TextOf(groupId.Get()).c_str(), list.Get(), group.OutParam());
            QVL_RETURN_FAIL_IF_NULL(group.Get());
            Bind(uploaded.Get(), group.Get());
            // An item published through a link is bound to the link's
            // group itself.
            if (qvl::Ref<IFileLinkData> link = qvl::QueryRef<IFileLinkData>(uploaded.Get())) {
                qvl::Ref<vk::IFileData> source;
                if (link->GetSourceData(source.OutParam()) >= 0 && source)
                    Bind(source.Get(), group.Get());
            }
            QVL_FORWARD_FAILURE(CopyFilesToDownloadCache(parts, uploaded.Get(), files));
        }
    }
    if (!toAdd.empty()) {
        qvl::Ref<qvl::ICollection> list = MakeCollection();
        QVL_RETURN_FAIL_IF_NULL(list.Get());
        for (const qvl::Ref<IRoomFile>& file : toAdd)
            list->Add(file.Get());
        QVL_FORWARD_FAILURE(client->AddFilesToRoom(roomId.c_str(), list.Get()));
    }
    return 0;
}

}  // namespace coop
