/*
 * Builds the data server of one room, ready to load and publish, and hands it over without
 * registering it anywhere. Make gives the server a loading callback, and a publisher only if
 * SetPublishing was called before. The maker keeps no reference to what it makes, so each call
 * gives a new server.
 */
#include "RoomDataServerMaker.h"

#include "Downloader.h"

#include "CoopShared.h"

namespace coop {

CRoomDataServerMaker::CRoomDataServerMaker(vk::IStorageHosts* registry, RoomFileLoading loading)
    : m_registry(registry), m_loading(std::move(loading))
{
}

qvl::Ref<CSimpleRoomDataServer> CRoomDataServerMaker::Make(ICooperativeClient* client, IRoom* room) const
{
    if (client == nullptr || room == nullptr)
        return {};
    qvl::Ref<qvl::IString> id;
    room->GetId(id.OutParam());
    const std::string roomId = TextOf(id.Get());
    // Every room looks for linked files in the local folders as they are
    // when it loads.
    const RoomFileLoading loading = m_loading;
    qvl::Ref<CSimpleRoomDataServer> server(new CSimpleRoomDataServer(
        client, room, m_loading.downloader,
        [loading](ICombinedRoomFile* group, bool allowFileLink, vk::IData** out, qvl::ICollection** notFound) {
            return LoadCombinedRoomFile(loading, group, allowFileLink, out, notFound);
        }));
    if (m_publishing) {
        // Completed on a copy: an upload stored in m_publishing would tie all later servers to
        // this client and room.
        PublishingParts parts = *m_publishing;
        if (!parts.upload) {
            // The callback outlives this call, so it holds counted references instead of the raw
            // arguments.
            qvl::Ref<ICooperativeClient> held(client);
            qvl::Ref<IRoom> heldRoom(room);
            parts.upload = [held, heldRoom](qvl::ICollection* objects, qvl::ICollection** results) {
                // A new uploader for each publishing run.
                qvl::Ref<CUploader> uploader(new CUploader(held.Get(), heldRoom.Get()));
                return uploader->Upload(objects, results);
            };
        }
        server->SetPublisher(MakeRoomPublisher(client, roomId, static_cast<ICoopDataServer*>(server.Get()), parts));
    }
    return server;
}

}  // namespace coop
