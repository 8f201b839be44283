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

#include <functional>

namespace coop {

class CDownloader;

struct PublishingParts {
    CDownloader* downloader = nullptr;
    qvl::ISerializerFactory* serializers = nullptr;
    ICombinedRoomFileFactory* combinedFiles = nullptr;
    // An item whose file lies in one of its folders is published as a link.
    qvl::Ref<ILocalStorage> localStorage;
    // Where link files are written (the cache's "coop/_fld").
    QString linkFolder;
    // Puts the objects' files on the server (IUploaderToCooperativeServer's
    // Upload): one collection of room files per object, or a negative code
    // (kUploadStopped when cancelled).
    std::function<int(qvl::ICollection* objects, qvl::ICollection** results)> upload;
};

// The publishing step of the room's data server.
ItemsPublisher MakeRoomPublisher(ICooperativeClient* client, const std::string& roomId, ICoopDataServer* server,
                                 PublishingParts parts);

}  // namespace coop
