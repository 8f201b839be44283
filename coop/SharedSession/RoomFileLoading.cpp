#include "RoomFileLoading.h"

#include "CoopShared.h"
#include "FileLinkData.h"
#include "LocalStorage.h"
#include "RoomFilesFetcher.h"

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

namespace {

// The local files of every entry of the link, or the entries not found.
int ResolveLink(const RoomFileLoading& loading, IFileLinkData* link, std::vector<std::string>* found,
                qvl::ICollection* notFound)
{
    qvl::Ref<qvl::ICollection> entries;
    QVL_FORWARD_FAILURE(link->GetFiles(entries.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(entries.Get());
    for (int index = 0; index < entries->GetCount(); ++index) {
        qvl::Ref<ISeparateFileLinkData> entry = entries->GetItemRef<ISeparateFileLinkData>(index);
        QVL_RETURN_FAIL_IF_NULL(entry.Get());
        const QString path = FindLinkedFile(loading.localFolders, link->GetFolderFull(),
                                            {entry->GetFileName(), entry->GetFileSize(), entry->GetFileChecksum()});
        if (path.isEmpty())
            notFound->Add(entry.Get());
        else
            found->push_back(path.toUtf8().toStdString());
    }
    return 0;
}

}  // namespace

int LoadCombinedRoomFile(const RoomFileLoading& loading, ICombinedRoomFile* group, bool allowFileLink, vk::IData** out,
                         qvl::ICollection** notFound)
{
    QVL_CHECK_PRECOND(group != nullptr && out != nullptr && loading.fetcher != nullptr && loading.loadFiles);
    QVL_CHECK_PRECOND(!allowFileLink || notFound != nullptr);
    *out = nullptr;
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
        paths.push_back(loading.fetcher->CachePathOf(file.Get()).toUtf8().toStdString());
    }
    // Nothing is fetched here: a group whose first file is not in the cache
    // is not loaded.
    QVL_RETURN_FAIL_IF(paths.front().empty() || !QFileInfo(QString::fromStdString(paths.front())).isFile());

    const bool isLink =
        paths.size() == 1 && QFileInfo(QString::fromStdString(paths.front())).suffix() == "qvlfilelinkdata";
    if (allowFileLink && isLink) {
        qvl::Ref<IFileLinkData> link;
        const std::string canonical =
            QFileInfo(QString::fromStdString(paths.front())).canonicalFilePath().toUtf8().toStdString();
        QVL_FORWARD_FAILURE(LoadFileLinkData(loading.serializers, loading.strings, canonical.c_str(), link.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(link.Get());
        qvl::Ref<qvl::ICollection> missing = MakeCollection();
        QVL_RETURN_FAIL_IF_NULL(missing.Get());
        std::vector<std::string> found;
        QVL_FORWARD_FAILURE(ResolveLink(loading, link.Get(), &found, missing.Get()));
        const bool allFound = missing->GetCount() == 0;
        *notFound = missing.Detach();
        if (!allFound)
            return 0;
        paths = found;
    }
    qvl::Ref<vk::IData> item;
    QVL_FORWARD_FAILURE(loading.loadFiles(paths, item.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(item.Get());
    qvl::Ref<qvl::IUserDataContainer> container = qvl::QueryRef<qvl::IUserDataContainer>(item.Get());
    QVL_RETURN_EPOINTER_IF_NULL(container.Get());
    QVL_FORWARD_FAILURE(container->SetUserData(kCombinedRoomFileKey, group));
    *out = item.Detach();
    return 0;
}

}  // namespace coop
