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

int LoadCombinedRoomFile(ICombinedRoomFile* file, ICooperativeClient* client, vk::IData** data, bool allowFileLink,
                         qvl::ICollection** notFound)
{
    QVL_CHECK_PRECOND(file != nullptr && data != nullptr && client != nullptr);
    QVL_CHECK_PRECOND(!allowFileLink || notFound != nullptr);
    const qvl::Ref<CSharedSession> station = CSharedSession::OfClient(client);
    // The files lie where this station's downloader puts them.
    const qvl::Ref<CDownloader> downloader(station->Downloader());
    QVL_CHECK_PRECOND(downloader);
    qvl::Ref<IRoomFileList> files;
    QVL_FORWARD_FAILURE(file->GetFileList(files.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(files.Get());
    int count = 0;
    files->GetCount(&count);
    QVL_RETURN_FAIL_IF(count <= 0);
    std::vector<std::string> paths;
    for (int index = 0; index < count; ++index) {
        qvl::Ref<IRoomFile> roomFile;
        files->GetAt(static_cast<unsigned>(index), roomFile.OutParam());
        paths.push_back(CachedPathOf(downloader.Get(), roomFile.Get()).toUtf8().toStdString());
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
        QVL_FORWARD_FAILURE(LoadFileLinkData(station->Import<qvl::ISerializerFactory>("SerializerFactory").Get(),
                                             station->Import<qvl::IStringFactory>("StringFactory").Get(),
                                             canonical.c_str(), link.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(link.Get());
        const qvl::Ref<ILocalStorage> localStorage = station->GetMemberRef();
        QVL_RETURN_FAIL_IF_NULL(localStorage.Get());
        qvl::Ref<qvl::ICollection> missing;
        QVL_FORWARD_FAILURE(localStorage->LoadData(link.Get(), item.OutParam(), missing.OutParam()));
        const bool allFound = !missing || missing->GetCount() == 0;
        *notFound = missing.Detach();
        if (!allFound)
            return 0;
    } else {
        const FilesLoader loadFiles = LoadWithIntakeHub(station->Import<vk::IIntakeHub>("DataLoader").Get());
        QVL_FORWARD_FAILURE(loadFiles(paths, item.OutParam()));
    }
    QVL_RETURN_EPOINTER_IF_NULL(item.Get());
    qvl::Ref<qvl::IUserDataContainer> container = qvl::QueryRef<qvl::IUserDataContainer>(item.Get());
    QVL_RETURN_EPOINTER_IF_NULL(container.Get());
    QVL_FORWARD_FAILURE(container->SetUserData(kCombinedRoomFileKey, file));
    *data = item.Detach();
    return 0;
}

}  // namespace coop
