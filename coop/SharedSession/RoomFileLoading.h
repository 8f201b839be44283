// Turns a group of room files in the cache into one data item: ordinary media
// goes to the loaders, a single ".qvlfilelinkdata" file is resolved against
// this station's own local folders. The item carries its group in its user
// data, which binds it to the room.
#pragma once

#include "RoomDataServer.h"

#include <qvl/interfaces/ISerializer.h>
#include <vk/ILoaders.h>
#include <vk/coopplugin/ILocalStorage.h>

#include <functional>
#include <string>
#include <vector>

namespace coop {

// Loads one item from its files (one file, or the files of a multi-file item).
using FilesLoader = std::function<int(const std::vector<std::string>& paths, vk::IData** out)>;
FilesLoader LoadWithIntakeHub(vk::IIntakeHub* hub);

struct RoomFileLoading {
    // Where the group's files lie in the cache.
    IDownloaderFromCooperativeServer* downloader = nullptr;
    FilesLoader loadFiles;
    qvl::Ref<qvl::ISerializerFactory> serializers;
    qvl::Ref<qvl::IStringFactory> strings;
    // Finds and loads the files that a link names in this station's own
    // local folders.
    qvl::Ref<ILocalStorage> localStorage;
};

// How the rooms of the client load their groups: with the loaders,
// serializers, texts and local storage of the plug-in object that made the
// client, the files found through the downloader.
RoomFileLoading LoadingOfStation(ICooperativeClient* client, IDownloaderFromCooperativeServer* downloader);

// 0 with *out set; 0 with *out null and *notFound holding the link entries
// that no local folder holds; negative when nothing could be loaded.
int LoadCombinedRoomFile(const RoomFileLoading& loading, ICombinedRoomFile* group, bool allowFileLink, vk::IData** out,
                         qvl::ICollection** notFound);

}  // namespace coop
