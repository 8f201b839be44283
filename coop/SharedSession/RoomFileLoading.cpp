#include "RoomFileLoading.h"

#include "CoopShared.h"
#include "Downloader.h"
#include "FileLinkData.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/interfaces/IUserDataContainer.h>

#include <QFileInfo>

namespace coop {

FilesLoader LoadWithIntakeHub(vk::IIntakeHub* hub)
{
    qvl::Ref<vk::IIntakeHub> held(hub);
    return [held](const std::vector<std::string>& paths, vk::IData** out) -> int {
        QVL_CHECK_PRECOND(held && !paths.empty() && out != nullptr);
        if (paths.size() == 1)
            return held->LoadData(paths.front().c_str(), out);
        qvl::Ref<vk::IIntakeHub2> multi = qvl::QueryRef<vk::IIntakeHub2>(held.Get());
        QVL_RETURN_FAIL_IF_NULL(multi.Get());
        qvl::Ref<qvl::ICollection> list = MakeCollection();
        QVL_RETURN_FAIL_IF_NULL(list.Get());
        for (const std::string& path : paths)
            list->Add(MakeString(path).Get());
        return multi->LoadMultiData(list.Get(), out);
    };
}

RoomFileLoading LoadingOfStation(ICooperativeClient* client, IDownloaderFromCooperativeServer* downloader)
{
    const qvl::Ref<CSharedSession> plugin = CSharedSession::OfClient(client);
    RoomFileLoading loading;
    loading.downloader = downloader;
    loading.loadFiles = LoadWithIntakeHub(plugin->Import<vk::IIntakeHub>("DataLoader").Get());
    loading.serializers = plugin->Import<qvl::ISerializerFactory>("SerializerFactory");
    loading.strings = plugin->Import<qvl::IStringFactory>("StringFactory");
    loading.localStorage = plugin->GetMemberRef();
    return loading;
}

int LoadCombinedRoomFile(const RoomFileLoading& loading, ICombinedRoomFile* group, bool allowFileLink, vk::IData** out,
                         qvl::ICollection** notFound)
{
    QVL_CHECK_PRECOND(group != nullptr && out != nullptr && loading.downloader != nullptr && loading.loadFiles);
    QVL_CHECK_PRECOND(!allowFileLink || notFound != nullptr);
    qvl::Ref<IRoomFileList> files;
    QVL_FORWARD_FAILURE(group->GetFileList(files.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(files.Get());
    int count = 0;
    files->GetCount(&count);
    QVL_RETURN_FAIL_IF(count <= 0);
    std::vector<std::string> paths;
    for (int index = 0; index < count; ++index) {
        qvl::Ref<IRoomFile> file;
        files->GetAt(static_cast<unsigned>(index), file.OutParam());
        paths.push_back(CachedPathOf(loading.downloader, file.Get()).toUtf8().toStdString());
    }
    // Nothing is fetched here: a group whose first file is not in the cache
    // is not loaded.
    QVL_RETURN_FAIL_IF(paths.front().empty() || !QFileInfo(QString::fromStdString(paths.front())).isFile());

    const bool isLink =
        paths.size() == 1 && QFileInfo(QString::fromStdString(paths.front())).suffix() == "qvlfilelinkdata";
    qvl::Ref<vk::IData> item;
    if (allowFileLink && isLink) {
        qvl::Ref<IFileLinkData> link;
        const std::string canonical =
            QFileInfo(QString::fromStdString(paths.front())).canonicalFilePath().toUtf8().toStdString();
        QVL_FORWARD_FAILURE(
            LoadFileLinkData(loading.serializers.Get(), loading.strings.Get(), canonical.c_str(), link.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(link.Get());
        QVL_RETURN_FAIL_IF_NULL(loading.localStorage.Get());
        qvl::Ref<qvl::ICollection> missing;
        QVL_FORWARD_FAILURE(loading.localStorage->LoadData(link.Get(), item.OutParam(), missing.OutParam()));
        const bool allFound = !missing || missing->GetCount() == 0;
        *notFound = missing.Detach();
        if (!allFound)
            return 0;
    } else {
        QVL_FORWARD_FAILURE(loading.loadFiles(paths, item.OutParam()));
    }
    QVL_RETURN_EPOINTER_IF_NULL(item.Get());
    qvl::Ref<qvl::IUserDataContainer> container = qvl::QueryRef<qvl::IUserDataContainer>(item.Get());
    QVL_RETURN_EPOINTER_IF_NULL(container.Get());
    QVL_FORWARD_FAILURE(container->SetUserData(kCombinedRoomFileKey, group));
    *out = item.Detach();
    return 0;
}

}  // namespace coop
