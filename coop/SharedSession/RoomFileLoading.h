// Turns a group of room files in the cache into one data item: ordinary media
// goes to the loaders, a single ".qvlfilelinkdata" file is resolved against
// this station's own local folders. The item carries its group in its user
// data, which binds it to the room.
#pragma once

#include "RoomDataServer.h"

#include <vk/ILoaders.h>

#include <functional>
#include <string>
#include <vector>

namespace coop {

// Loads one item from its files (one file, or the files of a multi-file item).
using FilesLoader = std::function<int(const std::vector<std::string>& paths, vk::IData** out)>;
FilesLoader LoadWithIntakeHub(vk::IIntakeHub* hub);

// Loads the group of room files from this station's cache, with the
// loaders, serializers, texts and local storage of the plug-in object that
// made the client. 0 with *data set; 0 with *data untouched and *notFound
// holding the link entries that no local folder holds; negative when
// nothing could be loaded. notFound may be null unless allowFileLink is set.
int LoadCombinedRoomFile(ICombinedRoomFile* file, ICooperativeClient* client, vk::IData** data, bool allowFileLink,
                         qvl::ICollection** notFound);

}  // namespace coop
