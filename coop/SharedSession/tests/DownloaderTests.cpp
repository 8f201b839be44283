// Room files reach the cache of every member: the master uploads a file and
// adds it to the room, and the guest's station fetches it into its own cache
// by itself, announcing each transfer with "Downloaded"; signing out stops
// the fetching. The room the user looks at has its files fetched first, a
// file two rooms list is fetched once, a server that stays silent about one
// file does not hold up the others, and a stop during a transfer leaves the
// file for the next start.
#include "Downloader.h"

#include "Accounts.h"
#include "CoopUtils.h"
#include "QtApplication.h"
#include "ScopedEnvironment.h"
#include "SharedSession.h"
#include "WaitSteps.h"

#include <ProxyDouble.h>

#include <qvl/Delivery.h>
#include <qvl/utils/TextEncoding.h>

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QThread>

#include <fstream>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

using namespace coop;
using qvl::Ref;
using sstest::RunUntil;

namespace {

// The downloader's "Downloaded" events: the error and the file id of each.
class CDownloadedEvents : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDownloadedEvents)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char* interfaceId, const char* event, qvl::IObject* argument, uintptr_t) override
    {
        Ref<IDownloadingResult> result = qvl::QueryRef<IDownloadingResult>(argument);
        if (std::string(interfaceId) != IDownloaderFromCooperativeServer::IID() || std::string(event) != "Downloaded" ||
            !result)
            return 0;
        int error = -1;
        Ref<IRoomFile> file;
        result->GetError(&error);
        result->GetFile(file.OutParam());
        Ref<qvl::IString> id;
        if (file)
            file->GetFileId(id.OutParam());
        ended.emplace_back(sltest::Text(id.Get()), error);
        return 0;
    }
    std::vector<std::pair<std::string, int>> ended;
};

// The downloader writes through the plug-in's logger.
void LogTo(sltest::CRecordingLogger* logger)
{
    Ref<CSharedSession> plugin;
    CSharedSession::GetInstance(&plugin);
    qvltest::SetImport(plugin.Get(), "Logger", static_cast<qvl::ILogger*>(logger));
}

// A downloader of a client that no plug-in object made: its cache is the
// standard cache location, here that of a desktop whose cache home is the
// folder given; root: where that is.
Ref<CDownloader> DownloaderCachingBelow(ICooperativeClient* client, const std::string& folder, QString* root = nullptr)
{
    sstest::ScopedEnvironment home("XDG_CACHE_HOME", folder.c_str());
    if (root != nullptr)
        *root = GetCacheFolder();
    return Ref<CDownloader>(new CDownloader(client));
}

}  // namespace

TEST(RoomFiles, AFileAddedToTheRoomIsFetchedIntoEachMembersOwnCache)
{
    sstest::EnsureApplication();
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    qvltest::ScratchFolder scratch;
    sstest::Account master(server.Endpoint(), "master@example.com");
    sstest::Account guest(server.Endpoint(), "Guest@example.com");
    ASSERT_TRUE(master.SignUpAndIn());
    ASSERT_TRUE(guest.SignUpAndIn());
    const std::string roomId = sstest::OpenSharedRoom(master, &guest);
    ASSERT_FALSE(roomId.empty());

    QString cache;
    LogTo(logger.Get());
    Ref<CDownloader> downloader = DownloaderCachingBelow(guest.client.Get(), scratch.String() + "/cache", &cache);
    ASSERT_TRUE(cache.startsWith(QString::fromStdString(scratch.String()) + "/cache/")) << cache.toStdString();
    Ref<CDownloadedEvents> events(new CDownloadedEvents);
    downloader->Downloaded(events.Get(), 0, true);

    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>(i * 31));
    const std::string path = scratch.String() + "/left.jpg";
    std::ofstream(path, std::ios::binary) << bytes;
    Ref<IHTTPResponse> reply;
    Ref<IRoomFile> file;
    ASSERT_EQ(master.client->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file.OutParam()), 0);
    ASSERT_EQ(master.client->AddFileToRoom(roomId.c_str(), file.Get()), 0);
    Ref<qvl::IString> fileId, groupId;
    file->GetFileId(fileId.OutParam());
    file->GetGroupId(groupId.OutParam());

    ASSERT_TRUE(RunUntil([&] { return !events->ended.empty(); }));
    const std::vector<std::pair<std::string, int>> once = {{sltest::Text(fileId.Get()), 0}};
    EXPECT_EQ(events->ended, once);
    // The guest's own folder: Base64 of its e-mail as it signed in.
    const QString expected = cache + "/coop/" + QString::fromStdString(Base64Encode(guest.email)) + "/" +
                             QString::fromStdString(sltest::Text(groupId.Get())) + "/left.jpg";
    Ref<qvl::IString> local;
    ASSERT_EQ(downloader->GetLocalFilePath(file.Get(), local.OutParam()), 0);
    EXPECT_EQ(QString::fromStdString(sltest::Text(local.Get())), expected);
    EXPECT_EQ(downloader->GetLocalFilePath(file.Get(), nullptr), -4);
    QFile cached(expected);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), QByteArray::fromStdString(bytes));
    bool downloaded = false;
    ASSERT_EQ(downloader->IsFileDownloaded(file.Get(), &downloaded), 0);
    EXPECT_TRUE(downloaded);
    EXPECT_EQ(downloader->IsFileDownloaded(nullptr, &downloaded), -7);
    EXPECT_EQ(downloader->IsFileDownloaded(file.Get(), nullptr), -7);
    Ref<IRoomList> rooms;
    Ref<IRoom> room;
    guest.client->GetRoomList(rooms.OutParam());
    rooms->FindById(roomId.c_str(), room.OutParam());
    ASSERT_TRUE(room);
    Ref<ICombinedRoomFile> combined;
    room->FindCombinedFile(sltest::Text(groupId.Get()).c_str(), combined.OutParam());
    ASSERT_TRUE(combined);
    ASSERT_EQ(downloader->IsCombinedFileDownloaded(combined.Get(), &downloaded), 0);
    EXPECT_TRUE(downloaded);

    // A file found in the cache counts as there until the index is reset;
    // then the disk is asked again.
    cached.close();
    ASSERT_TRUE(QFile::remove(expected));
    ASSERT_EQ(downloader->IsFileDownloaded(file.Get(), &downloaded), 0);
    EXPECT_TRUE(downloaded);
    EXPECT_EQ(downloader->ResetCacheIndex(), 0);
    ASSERT_EQ(downloader->IsFileDownloaded(file.Get(), &downloaded), 0);
    EXPECT_FALSE(downloaded);
    ASSERT_EQ(downloader->IsCombinedFileDownloaded(combined.Get(), &downloaded), 0);
    EXPECT_FALSE(downloaded);
    EXPECT_EQ(downloader->IsCombinedFileDownloaded(nullptr, &downloaded), -7);
    // Whatever exists at the path counts as the file.
    ASSERT_TRUE(QDir().mkpath(expected));
    ASSERT_EQ(downloader->IsFileDownloaded(file.Get(), &downloaded), 0);
    EXPECT_TRUE(downloaded);
    ASSERT_TRUE(QDir(expected).removeRecursively());
    EXPECT_EQ(downloader->ResetCacheIndex(), 0);

    // Signed out, nothing is fetched any more.
    ASSERT_EQ(guest.client->SignOut(), 0);
    ASSERT_TRUE(guest.events->WaitFor("ThisUserSignedOut"));
    ASSERT_TRUE(RunUntil([&] { return downloader->QueuedCount() == 0; }));
    EXPECT_FALSE(downloader->IsTransferring());
    EXPECT_TRUE(logger->Logged("Main|2|CDownloader::Stop|CDownloader::Stop and abort downloader"));
    EXPECT_TRUE(logger->Logged("Main|2|CDownloader::DownloadNextFile|Nothing more to download"));
    downloader->Downloaded(events.Get(), 0, false);
}

// The room the user looks at has its files fetched first: whichever of two
// rooms is put first, its files arrive before the other's, in its own order.
TEST(RoomFiles, TheFilesOfTheRoomPutFirstArriveFirst)
{
    sstest::EnsureApplication();
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    qvltest::ScratchFolder scratch;
    sstest::Account owner(server.Endpoint(), "owner@example.com");
    ASSERT_TRUE(owner.SignUpAndIn());
    const std::string first = sstest::OpenSharedRoom(owner, nullptr);
    ASSERT_FALSE(first.empty());
    const std::string second = sstest::CreateSecondRoom(owner, first);
    ASSERT_FALSE(second.empty());

    // Two files in each room, added in this order.
    std::map<std::string, std::vector<std::string>> fileIds;
    int added = 0;
    for (const std::string& roomId : {first, second})
        for (int i = 0; i < 2; ++i) {
            const std::string path = scratch.String() + "/f" + std::to_string(added) + ".jpg";
            std::ofstream(path, std::ios::binary) << std::string(1000 + added, static_cast<char>('a' + added));
            Ref<IHTTPResponse> reply;
            Ref<IRoomFile> file;
            ASSERT_EQ(owner.client->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file.OutParam()), 0);
            ASSERT_EQ(owner.client->AddFileToRoom(roomId.c_str(), file.Get()), 0);
            ASSERT_TRUE(owner.events->WaitFor("RoomFileListChanged", ++added));
            Ref<qvl::IString> id;
            file->GetFileId(id.OutParam());
            fileIds[roomId].push_back(sltest::Text(id.Get()));
        }

    for (const std::string& putFirst : {first, second}) {
        const std::string other = putFirst == first ? second : first;
        Ref<CDownloader> downloader =
            DownloaderCachingBelow(owner.client.Get(), scratch.String() + "/cache-" + putFirst);
        Ref<CDownloadedEvents> events(new CDownloadedEvents);
        downloader->Downloaded(events.Get(), 0, true);
        Ref<IRoomList> rooms;
        Ref<IRoom> room;
        owner.client->GetRoomList(rooms.OutParam());
        rooms->FindById(putFirst.c_str(), room.OutParam());
        ASSERT_TRUE(room);
        // Before the event loop starts the first transfer.
        EXPECT_EQ(downloader->IncreasePriority(room.Get()), 0);
        EXPECT_EQ(downloader->IncreasePriority(nullptr), -7);
        ASSERT_TRUE(RunUntil([&] { return events->ended.size() == 4; })) << putFirst;
        std::vector<std::string> expected = fileIds[putFirst];
        expected.insert(expected.end(), fileIds[other].begin(), fileIds[other].end());
        std::vector<std::string> order;
        for (const auto& ended : events->ended)
            order.push_back(ended.first);
        EXPECT_EQ(order, expected) << (putFirst == first ? "first room" : "second room");
        downloader->Downloaded(events.Get(), 0, false);
    }
}

namespace {

std::string IdOf(IRoomFile* file)
{
    Ref<qvl::IString> id;
    file->GetFileId(id.OutParam());
    return sltest::Text(id.Get());
}

// One user with a room of the test server, and downloaders of the user's
// client, each into a cache of its own, whose "Downloaded" events are kept.
class OwnersRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        sstest::EnsureApplication();
        logger = sltest::WireImports();
        LogTo(logger.Get());
        SLTEST_START_SERVER(server, "normal");
        owner = std::make_unique<sstest::Account>(server.Endpoint(), "owner@example.com");
        ASSERT_TRUE(owner->SignUpAndIn());
        roomId = sstest::OpenSharedRoom(*owner, nullptr);
        ASSERT_FALSE(roomId.empty());
    }
    void TearDown() override
    {
        if (downloader)
            downloader->Downloaded(events.Get(), 0, false);
    }

    // Uploads files of these names and adds them to the room, in this order.
    std::vector<Ref<IRoomFile>> AddFiles(const std::string& room, const std::vector<std::string>& names)
    {
        std::vector<Ref<IRoomFile>> files;
        for (const std::string& name : names) {
            const std::string path = scratch.String() + "/" + name;
            std::ofstream(path, std::ios::binary) << "bytes of " << name;
            Ref<IHTTPResponse> reply;
            Ref<IRoomFile> file;
            if (owner->client->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file.OutParam()) != 0 ||
                owner->client->AddFileToRoom(room.c_str(), file.Get()) != 0 ||
                !owner->events->WaitFor("RoomFileListChanged", ++m_fileListChanges))
                return {};
            files.push_back(file);
        }
        return files;
    }
    void StartDownloader(int stallTimeoutMs = 60000)
    {
        downloader = DownloaderCachingBelow(owner->client.Get(), scratch.String() + "/cache");
        downloader->SetStallTimeout(stallTimeoutMs);
        downloader->Downloaded(events.Get(), 0, true);
    }

    Ref<sltest::CRecordingLogger> logger;
    sltest::NodeServer server;
    qvltest::ScratchFolder scratch;
    std::unique_ptr<sstest::Account> owner;
    std::string roomId;
    Ref<CDownloader> downloader;
    Ref<CDownloadedEvents> events{new CDownloadedEvents};

private:
    int m_fileListChanges = 0;
};

}  // namespace

// A file that two rooms list is queued for each of them; its one transfer
// takes both entries off and raises "Downloaded" once.
TEST_F(OwnersRoom, AFileThatTwoRoomsListIsQueuedForEachAndFetchedOnce)
{
    const std::string second = sstest::CreateSecondRoom(*owner, roomId);
    ASSERT_FALSE(second.empty());
    const std::vector<Ref<IRoomFile>> files = AddFiles(roomId, {"shared.jpg"});
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(owner->client->AddFileToRoom(second.c_str(), files[0].Get()), 0);
    ASSERT_TRUE(owner->events->WaitFor("RoomFileListChanged", 2));

    StartDownloader();
    // Listed at the sign-in, before the event loop starts the transfer.
    EXPECT_EQ(downloader->QueuedCount(), 2);
    EXPECT_TRUE(logger->Logged("Main|2|CDownloader::UpdateList|Found 2 room files to download (not in cache)"));
    ASSERT_TRUE(RunUntil([&] { return !events->ended.empty() && !downloader->IsTransferring(); }));
    QCoreApplication::processEvents();
    const std::vector<std::pair<std::string, int>> once = {{IdOf(files[0].Get()), 0}};
    EXPECT_EQ(events->ended, once);
    EXPECT_EQ(downloader->QueuedCount(), 0);
}

// The client's events reach the downloader as notifications posted to its
// own thread: handing out that thread's notification messages, and nothing
// of Qt's event queue, lists a newly added file.
TEST_F(OwnersRoom, TheClientsEventsArePostedToTheDownloadersThread)
{
    StartDownloader();
    EXPECT_TRUE(logger->Logged("Main|2|CDownloader::UpdateList|Found 0 room files to download (not in cache)"));
    ASSERT_EQ(AddFiles(roomId, {"late.jpg"}).size(), 1u);
    const std::string listed = "Main|2|CDownloader::UpdateList|Found 1 room files to download (not in cache)";
    QDeadlineTimer deadline(30000);
    while (!logger->Logged(listed) && !deadline.hasExpired()) {
        qvl::PumpNotificationMessages();
        QThread::msleep(10);
    }
    EXPECT_TRUE(logger->Logged(listed));
}

// A room file whose group id would lead out of the cache has no place in it:
// it is never queued, so no transfer of it is announced as done while
// nothing was written; the other files come as ever.
TEST_F(OwnersRoom, AFileWithoutAPlaceInTheCacheIsNeitherQueuedNorFetched)
{
    const std::vector<Ref<IRoomFile>> files = AddFiles(roomId, {"kept.jpg"});
    ASSERT_EQ(files.size(), 1u);
    const std::string path = scratch.String() + "/outside.jpg";
    std::ofstream(path, std::ios::binary) << "bytes of outside.jpg";
    Ref<IHTTPResponse> reply;
    Ref<IRoomFile> outside;
    ASSERT_EQ(owner->client->UploadFile(path.c_str(), "..", nullptr, reply.OutParam(), outside.OutParam()), 0);
    ASSERT_TRUE(outside);
    ASSERT_EQ(owner->client->AddFileToRoom(roomId.c_str(), outside.Get()), 0);
    ASSERT_TRUE(owner->events->WaitFor("RoomFileListChanged", 2));

    StartDownloader();
    EXPECT_EQ(downloader->QueuedCount(), 1);
    ASSERT_TRUE(RunUntil([&] { return !events->ended.empty() && !downloader->IsTransferring(); }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const std::vector<std::pair<std::string, int>> kept = {{IdOf(files[0].Get()), 0}};
    EXPECT_EQ(events->ended, kept);
    EXPECT_FALSE(downloader->IsFileDownloaded(outside.Get()));
}

// A file whose download the server keeps silent is given up after the stall
// time, and the files after it come; otherwise the one transfer at a time
// would wait on it for ever. Fetched again later, it arrives.
TEST_F(OwnersRoom, AFileTheServerKeepsSilentAboutDoesNotHoldUpTheOthers)
{
    const std::vector<Ref<IRoomFile>> files = AddFiles(roomId, {"silent.jpg", "next.jpg"});
    ASSERT_EQ(files.size(), 2u);
    sstest::HoldDownloads(server, files[0].Get());

    StartDownloader(1500);
    ASSERT_TRUE(RunUntil([&] { return events->ended.size() == 2; }));
    const std::vector<std::pair<std::string, int>> ended = {{IdOf(files[0].Get()), QNetworkReply::TimeoutError},
                                                            {IdOf(files[1].Get()), 0}};
    EXPECT_EQ(events->ended, ended);
    EXPECT_FALSE(downloader->IsFileDownloaded(files[0].Get()));
    EXPECT_TRUE(downloader->IsFileDownloaded(files[1].Get()));

    sstest::HoldDownloads(server, files[0].Get(), false);
    ASSERT_EQ(downloader->Start(), 0);
    ASSERT_TRUE(RunUntil([&] { return events->ended.size() == 3; }));
    EXPECT_EQ(events->ended.back(), std::make_pair(IdOf(files[0].Get()), 0));
    EXPECT_TRUE(downloader->IsFileDownloaded(files[0].Get()));
}

// A stop aborts the transfer without a word ("Downloaded" comes only from a
// transfer that ends by itself), keeps the queue, and the next start fetches
// the stopped file again: it is the current file no more.
TEST_F(OwnersRoom, AStopDuringATransferLeavesTheFileForTheNextStart)
{
    const std::vector<Ref<IRoomFile>> files = AddFiles(roomId, {"held.jpg", "after.jpg"});
    ASSERT_EQ(files.size(), 2u);
    sstest::HoldDownloads(server, files[0].Get());

    StartDownloader();
    ASSERT_TRUE(RunUntil([&] { return downloader->IsTransferring(); }));
    ASSERT_EQ(downloader->Stop(), 0);
    EXPECT_FALSE(downloader->IsTransferring());
    EXPECT_EQ(downloader->QueuedCount(), 2);
    // Stopped, it starts nothing by itself.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(events->ended.empty());
    EXPECT_FALSE(downloader->IsTransferring());

    sstest::HoldDownloads(server, files[0].Get(), false);
    ASSERT_EQ(downloader->Start(), 0);
    ASSERT_TRUE(RunUntil([&] { return events->ended.size() == 2; }));
    const std::vector<std::pair<std::string, int>> ended = {{IdOf(files[0].Get()), 0}, {IdOf(files[1].Get()), 0}};
    EXPECT_EQ(events->ended, ended);
}
