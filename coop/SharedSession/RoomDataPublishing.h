// Brings this station's data items into a room before its data server lists
// them: an item that already belongs to a group of another room is attached
// by reference, an item whose files lie in one of the local folders is
// published as a small link file that every station resolves against its own
// folders, and any other item is uploaded with its files. Each uploaded item
// becomes a group bound to the item, and its files are copied into this
// station's cache so that they are never fetched back.
#pragma once

#include "RoomDataServer.h"
#include "Uploader.h"

#include <qvl/interfaces/ISerializer.h>
#include <vk/coopplugin/ILocalStorage.h>

#include <QString>

namespace coop {

struct PublishingParts {
    // Where the room's files lie in this station's cache.
    IDownloaderFromCooperativeServer* downloader = nullptr;
    qvl::Ref<qvl::ISerializerFactory> serializers;
    qvl::Ref<ICombinedRoomFileFactory> combinedFiles;
    // An item whose file lies in one of its folders is published as a link.
    qvl::Ref<ILocalStorage> localStorage;
    // Where link files are written (the cache's "coop/_fld").
    QString linkFolder;
};

// How the rooms of the client publish: with the serializers, combined files,
// local storage and cache of the plug-in object that made the client.
PublishingParts PublishingOfStation(ICooperativeClient* client, IDownloaderFromCooperativeServer* downloader);

// The publishing step of the room's data server: the items are brought into
// the room, uploaded by a new uploader of the client and the room. 0 when
// done, negative on a failure (kUploadStopped when cancelled).
int PublishRoomItems(ICooperativeClient* client, IRoom* room, ICoopDataServer* server, const PublishingParts& parts,
                     qvl::ICollection* items);

}  // namespace coop
