// Keeps this user's cache of room files filled from the cooperative server:
// whenever the user signs in, or the rooms or their file lists change, every
// room file that is not in the cache yet is queued for the downloader. A
// room file whose group id or name would lead outside the cache is refused.
#pragma once

#include "Downloader.h"

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/NotifyRef.h>

#include <QObject>

namespace coop {

class CRoomFilesFetcher : public QObject {
    Q_OBJECT
public:
    CRoomFilesFetcher(ICooperativeClient* client, QString cacheRoot, int stallTimeoutMs = 60000);
    ~CRoomFilesFetcher() override;

    // The file's place in this user's cache; empty when it has none.
    QString CachePathOf(IRoomFile* file);
    bool IsFileDownloaded(IRoomFile* file);
    bool IsCombinedFileDownloaded(ICombinedRoomFile* file);
    // Puts the room's missing files first in the queue.
    void PutRoomFirst(IRoom* room);
    // Rebuilds the queue from the client's rooms (GUI thread).
    void Refresh();

    CDownloader& Downloader() { return m_downloader; }

signals:
    void downloaded(const QString& fileId, int result);
    // A room file that could not be queued: no address or no safe place.
    void refused(const QString& fileId, int result);

private:
    void OnClientChanged(qvl::NotifyData& data);
    std::string ThisUserEmail();

    qvl::Ref<ICooperativeClient> m_client;
    QString m_cacheRoot;
    CDownloader m_downloader;
    qvl::NotifyRef<ICooperativeClient> m_clientEvents;
};

}  // namespace coop
