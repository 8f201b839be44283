/*
 * Loads a cached group of room files as one data item by one of two routes. A lone link file, when
 * the caller allows links, goes through the station's local storage, which may report entries it
 * did not find; everything else goes to the intake hub. Both routes meet at the end, where the
 * group is attached to the item before the item is given out.
 */
#include "RoomFileLoading.h"

#include "CoopShared.h"
#include "Downloader.h"
#include "FileLinkData.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/interfaces/IUserDataContainer.h>

#include <QFileInfo>

namespace coop {

// The returned function holds its own reference to the hub, so it may outlive the caller's. A null
// hub is accepted here and fails only when the function is called. One path goes to LoadData; two
// or more need a hub that also offers IIntakeHub2.
FilesLoader LoadWithIntakeHub(vk::IIntakeHub* hub)
{
    qvl::Ref<vk::IIntakeHub> held(hub);
    return [held](const std::vector<std::string>& paths, vk::IData** out) -> int {
        QVL_CHECK_PRECOND_AT(!paths.empty() && out != nullptr, __FILE__, 418);
        QVL_CHECK_PRECOND_AT(held, __FILE__, 420);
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
    // The check lines give the line numbers by which they have always been
    // known.
    QVL_CHECK_PRECOND_AT(file != nullptr && data != nullptr && client != nullptr, __FILE__, 360);
    QVL_CHECK_PRECOND_AT(!allowFileLink || notFound != nullptr, __FILE__, 362);
    const qvl::Ref<CSharedSession> station = CSharedSession::OfClient(client);
    // The files lie where this station's downloader puts them.
    const qvl::Ref<CDownloader> downloader(station->Downloader());
    QVL_CHECK_PRECOND(downloader);
    qvl::Ref<IRoomFileList> files;
    QVL_FORWARD_FAILURE(file->GetFileList(files.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(files.Get());
    int count = 0;
    files->GetCount(&count);
    // The code below reads paths.front(), so an empty group has to end here.
    QVL_RETURN_FAIL_IF_AT(count <= 0, __FILE__, 364);
    std::vector<std::string> paths;
    for (int index = 0; index < count; ++index) {
        qvl::Ref<IRoomFile> roomFile;
        files->GetAt(static_cast<unsigned>(index), roomFile.OutParam());
        paths.push_back(CachedPathOf(downloader.Get(), roomFile.Get()).toUtf8().toStdString());
    }
    // Nothing is fetched here: a group whose first file is not in the cache
    // is not loaded.
    QVL_RETURN_FAIL_IF_AT(paths.front().empty() || !QFileInfo(QString::fromStdString(paths.front())).isFile(), __FILE__,
                          379);

    // The comparison is case-sensitive and asks for a group of one: a link file beside a second
    // file is loaded as ordinary media.
    const bool isLink =
        paths.size() == 1 && QFileInfo(QString::fromStdString(paths.front())).suffix() == "qvlfilelinkdata";
    qvl::Ref<vk::IData> item;
    if (allowFileLink && isLink) {
        qvl::Ref<IFileLinkData> link;
        const std::string canonical =
            QFileInfo(QString::fromStdString(paths.front())).canonicalFilePath().toUtf8().toStdString();
        QVL_FORWARD_FAILURE_AT(CFileLinkDataLoaderSaver::LoadFileLinkData(canonical.c_str(), link.OutParam()), __FILE__,
                               386);
        QVL_RETURN_FAIL_IF_NULL_AT(link.Get(), __FILE__, 387);
        const qvl::Ref<ILocalStorage> localStorage = station->GetMemberRef();
        QVL_RETURN_FAIL_IF_NULL_AT(localStorage.Get(), __FILE__, 390);
        qvl::Ref<qvl::ICollection> missing;
        QVL_FORWARD_FAILURE_AT(localStorage->LoadData(link.Get(), item.OutParam(), missing.OutParam()), __FILE__, 393);
        // A null list and an empty one both mean that every entry was found.
        const bool allFound = !missing || missing->GetCount() == 0;
        *notFound = missing.Detach();
        // With two of five entries missing, the call still succeeds: *notFound holds the list and
        // *data is not set, so a caller must look at *data as well as at the result.
        if (!allFound)
            return 0;
    } else {
        const FilesLoader loadFiles = LoadWithIntakeHub(station->Import<vk::IIntakeHub>("DataLoader").Get());
        QVL_FORWARD_FAILURE_AT(loadFiles(paths, item.OutParam()), __FILE__, 402);
    }
    QVL_RETURN_EPOINTER_IF_NULL_AT(item.Get(), __FILE__, 405);
    qvl::Ref<qvl::IUserDataContainer> container = qvl::QueryRef<qvl::IUserDataContainer>(item.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(container.Get(), __FILE__, 408);
    // If the group cannot be attached, the local reference releases the item and *data stays
    // untouched.
    QVL_FORWARD_FAILURE(container->SetUserData(kCombinedRoomFileKey, file));
    *data = item.Detach();
    return 0;
}

}  // namespace coop
