// The client against the real socket.io 0.9 server under Node on loopback:
// rooms and publications between two stations, a lost server, file upload
// and download, and connections that never complete.
#include "TestSupport.h"

#include "CooperativeClient.h"
#include "CooperativeClientFactory.h"

#include <qvl/utils/TextEncoding.h>

#include <Collection.h>
#include <CommaLocale.h>
#include <VariantFactory.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

using namespace coop;
using namespace qvl;
using sltest::HttpGet;
using sltest::Text;

namespace {

// One station: a client, what it heard, and its sign-up and sign-in.
struct Station {
    Station(const std::string& endpoint, const std::string& email, bool logging = false)
        : client(sltest::MakeClient(endpoint, logging)), events(new sltest::CEventRecorder()), email(email)
    {
        events->Watch(client.Get());
    }
    ~Station() { events->Unwatch(client.Get()); }
    bool SignUpAndIn()
    {
        const RGBColor color{255, 0, 16};
        return client->SignUp(email.c_str(), "pass word", email.c_str(), &color) == 0 &&
               events->WaitFor("ThisUserSignedUp") && client->SignIn(email.c_str(), "pass word") == 0 &&
               events->WaitFor("ThisUserSignedIn");
    }
    std::string FirstRoomId()
    {
        Ref<IRoomList> rooms;
        Ref<IRoom> room;
        client->GetRoomList(rooms.OutParam());
        if (!rooms || rooms->GetAt(0, room.OutParam()) < 0)
            return "";
        Ref<IString> id;
        room->GetId(id.OutParam());
        return Text(id.Get());
    }

    Ref<ICooperativeClient> client;
    Ref<sltest::CEventRecorder> events;
    std::string email;
};

class AgainstServer : public ::testing::Test {
protected:
    void SetUp() override { m_logger = sltest::WireImports(); }
    Ref<sltest::CRecordingLogger> m_logger;
    sltest::NodeServer m_server;
};

}  // namespace

TEST_F(AgainstServer, ASecondStationReceivesWhatTheMasterPublishes)
{
    SLTEST_START_SERVER(m_server, "normal");
    Station master(m_server.Endpoint(), "master@example.com", true);
    Station guest(m_server.Endpoint(), "guest@example.com");
    // The websocket's access log of the logging station.
    testing::internal::CaptureStdout();
    const bool masterSignedIn = master.SignUpAndIn();
    const std::string access = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(masterSignedIn);
    ASSERT_TRUE(guest.SignUpAndIn());
    EXPECT_TRUE(master.client->IsConnected());

    const RGBColor color{1, 2, 3};
    ASSERT_EQ(master.client->CreateRoom("Stone 7 ☺", 3000000000LL, &color), 0);
    ASSERT_TRUE(master.events->WaitFor("RoomAdded"));
    const std::string roomId = master.FirstRoomId();
    ASSERT_FALSE(roomId.empty());
    Ref<IRoomList> rooms;
    master.client->GetRoomList(rooms.OutParam());
    Ref<IRoom> room;
    rooms->FindById(roomId.c_str(), room.OutParam());
    Ref<IString> title;
    room->GetTitle(title.OutParam());
    EXPECT_EQ(Text(title.Get()), "Stone 7 ☺");
    EXPECT_EQ(room->GetCreationTime(), 3000000000LL);

    Ref<CollectionFactory> collections;
    CollectionFactory::GetInstance(&collections);
    Ref<ICollection> emails;
    collections->CreateCollection(emails.OutParam());
    emails->Add(MakeString(guest.email).Get());
    ASSERT_EQ(master.client->InviteUsersByEmail(roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(guest.events->WaitFor("RoomAdded"));
    ASSERT_EQ(guest.client->EnterRoom(roomId.c_str()), 0);
    ASSERT_TRUE(master.events->WaitFor("RoomUserPresenceChanged"));

    ASSERT_EQ(master.client->RoomPublish(roomId.c_str(), "0", "{\"zoom\":2.5,\"note\":\"é\"}"), 0);
    ASSERT_TRUE(guest.events->WaitFor("RoomDataPublished"));
    Ref<IRoomDataResponse> published = QueryRef<IRoomDataResponse>(guest.events->Last("RoomDataPublished").Get());
    ASSERT_TRUE(published);
    EXPECT_STREQ(published->GetRoomId(), roomId.c_str());
    EXPECT_STREQ(published->GetSlotId(), "0");
    EXPECT_STREQ(published->GetData(), "{\"zoom\":2.5,\"note\":\"é\"}");
    Ref<IString> masterId;
    master.client->GetThisUserId(masterId.OutParam());
    EXPECT_STREQ(published->GetUserId(), Text(masterId.Get()).c_str());

    // A listener's publication reaches only its own station.
    ASSERT_EQ(guest.client->RoomPublish(roomId.c_str(), "0", "mine"), 0);
    EXPECT_EQ(guest.events->Count("RoomDataPublished"), 2);
    Ref<IRoomDataResponse> local = QueryRef<IRoomDataResponse>(guest.events->Last("RoomDataPublished").Get());
    EXPECT_STREQ(local->GetData(), "mine");

    ASSERT_EQ(guest.client->MouseMove(roomId.c_str(), "0", 0.1f, 2.5f), 0);
    ASSERT_TRUE(master.events->WaitFor("MouseMoved"));
    Ref<ICoopMouseList> cursors;
    master.client->GetCursorsInSlot(roomId.c_str(), "0", cursors.OutParam());
    ASSERT_EQ(cursors->GetCount(), 1);
    Ref<ICoopMouseMove> cursor;
    cursors->GetAt(0, cursor.OutParam());
    EXPECT_FLOAT_EQ(cursor->GetX(), 0.1f);
    EXPECT_EQ(cursor->GetY(), 2.5f);

    // A station whose user's locale writes a decimal comma sends its cursor
    // in the C text all the same, which a station of another locale reads.
    {
        qvltest::CommaLocale comma;
        ASSERT_TRUE(comma.Active());
        ASSERT_EQ(guest.client->MouseMove(roomId.c_str(), "0", 0.25f, 1.5f), 0);
    }
    ASSERT_TRUE(master.events->WaitFor("MouseMoved", 2));
    master.client->GetCursorsInSlot(roomId.c_str(), "0", cursors.OutParam());
    ASSERT_EQ(cursors->GetCount(), 1);
    cursors->GetAt(0, cursor.OutParam());
    EXPECT_EQ(cursor->GetX(), 0.25f);
    EXPECT_EQ(cursor->GetY(), 1.5f);

    // The logging station never wrote its password into a log: its sign-up
    // and sign-in frames are shown by their names alone.
    const std::string password = Base64Encode(std::string("pass word"));
    EXPECT_NE(access.find("] Sent: sign-up\n"), std::string::npos) << access;
    EXPECT_NE(access.find("] Sent: sign-in\n"), std::string::npos) << access;
    EXPECT_EQ(access.find(password), std::string::npos) << access;
    EXPECT_TRUE(m_logger->Logged("Connected"));
    for (const std::string& line : m_logger->Messages())
        EXPECT_EQ(line.find(password), std::string::npos) << line;
}

TEST_F(AgainstServer, ALostServerRaisesOneDisconnectionAndKeepsTheSignIn)
{
    SLTEST_START_SERVER(m_server, "normal");
    Station station(m_server.Endpoint(), "lone@example.com");
    ASSERT_TRUE(station.SignUpAndIn());
    testing::internal::CaptureStderr();
    m_server.Kill();
    const bool disconnected = station.events->WaitFor("Disconnected");
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(disconnected);
    // The closed connection has no session left to close, and says so.
    EXPECT_NE(errors.find("Error: No active session\n"), std::string::npos) << errors;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(station.events->Count("Disconnected"), 1);
    EXPECT_FALSE(station.client->IsConnected());
    bool signedIn = false;
    station.client->IsSignedIn(&signedIn);
    EXPECT_TRUE(signedIn);
    Ref<IRoomList> rooms;
    EXPECT_EQ(station.client->GetRoomList(rooms.OutParam()), 0);
    // With the server gone a request reports failure instead of success.
    EXPECT_EQ(station.client->SignIn(station.email.c_str(), "pass word"), -1);
}

namespace {

// The address of a file as a tolerant URL parser makes a request of it: a
// space or a byte past ASCII escaped.
std::string Escaped(const std::string& address)
{
    std::string request;
    char escape[4];
    for (unsigned char c : address) {
        if (c == ' ' || c >= 0x80) {
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            request += escape;
        } else {
            request += static_cast<char>(c);
        }
    }
    return request;
}

}  // namespace

TEST_F(AgainstServer, AnUploadedFileDownloadsBackByteForByte)
{
    // A server whose replies run past a file record's size (2 MiB of blanks
    // after it) stores the file all the same, and its record is read.
    for (const char* mode : {"normal", "padded-reply"}) {
        SCOPED_TRACE(mode);
        SLTEST_START_SERVER(m_server, mode);
        qvltest::ScratchFolder scratch;
        const std::string path = scratch.String() + "/scan.bin";
        std::string bytes;
        for (int i = 0; i < 300000; ++i)
            bytes.push_back(static_cast<char>((i * 7919) & 0xFF));
        std::ofstream(path, std::ios::binary) << bytes;
        Ref<ICooperativeClient> client = sltest::MakeClient(m_server.Endpoint());

        const char* name = "scan 1 – é.bin";
        Ref<IHTTPResponse> reply;
        Ref<IRoomFile> file;
        ASSERT_EQ(client->UploadFile(path.c_str(), "group-1", name, reply.OutParam(), file.OutParam()), 0);
        bool success = false;
        reply->IsSuccess(&success);
        ASSERT_TRUE(success);
        ASSERT_TRUE(file);
        Ref<IString> fileName, groupId, url;
        file->GetFileName(fileName.OutParam());
        file->GetGroupId(groupId.OutParam());
        EXPECT_EQ(Text(fileName.Get()), name);  // the UTF-8 reply is kept as it came
        EXPECT_EQ(Text(groupId.Get()), "group-1");

        ASSERT_EQ(client->GetFileURL(file.Get(), url.OutParam()), 0);
        EXPECT_NE(Text(url.Get()).find(name), std::string::npos);
        long status = 0;
        const std::string downloaded = HttpGet(Escaped(Text(url.Get())), &status);
        EXPECT_EQ(status, 200);
        EXPECT_TRUE(downloaded == bytes);

        // Without a name given, the file's own goes.
        Ref<IRoomFile> own;
        ASSERT_EQ(client->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), own.OutParam()), 0);
        ASSERT_TRUE(own);
        own->GetFileName(fileName.OutParam());
        EXPECT_EQ(Text(fileName.Get()), "scan.bin");

        // A name that would end its header early, a missing file and a
        // folder are not sent.
        Ref<IRoomFile> refused;
        EXPECT_EQ(client->UploadFile(path.c_str(), nullptr, "a\"b\r\nc.bin", reply.OutParam(), refused.OutParam()), -1);
        EXPECT_EQ(client->UploadFile((scratch.String() + "/missing.bin").c_str(), nullptr, nullptr, reply.OutParam(),
                                     refused.OutParam()),
                  -1);
        EXPECT_EQ(client->UploadFile(scratch.String().c_str(), nullptr, nullptr, reply.OutParam(), refused.OutParam()),
                  -1);
        EXPECT_FALSE(refused);
        EXPECT_EQ(HttpGet("http://" + m_server.Endpoint() + "/test/uploads", &status), "{\"uploads\":2}");
        m_server.Kill();
    }
}

TEST_F(AgainstServer, AnUploadThatLosesItsConnectionIsTriedThreeTimes)
{
    SLTEST_START_SERVER(m_server, "drop-upload");
    qvltest::ScratchFolder scratch;
    const std::string path = scratch.String() + "/a.json";
    std::ofstream(path) << "{}";
    Ref<ICooperativeClient> client = sltest::MakeClient(m_server.Endpoint());
    Ref<IHTTPResponse> reply;
    Ref<IRoomFile> file;
    EXPECT_EQ(client->UploadFile(path.c_str(), "g", nullptr, reply.OutParam(), file.OutParam()), -1);
    EXPECT_FALSE(reply);
    long status = 0;
    EXPECT_EQ(HttpGet("http://" + m_server.Endpoint() + "/test/uploads", &status), "{\"uploads\":3}");
}

TEST_F(AgainstServer, ConnectGivesUpWhenTheWebsocketNeverOpens)
{
    SLTEST_START_SERVER(m_server, "stall");
    Ref<ICooperativeClient> client = sltest::MakeClient(m_server.Endpoint(), true);
    static_cast<CooperativeServer*>(client.Get())->SetConnectTimeout(std::chrono::milliseconds(1500));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Connect(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_TRUE(m_logger->LoggedFrom("coopLog", "socket_io_client|1||Parsing websocket uri..."));
    // The handshake body came after the header, in a later packet.
    EXPECT_TRUE(m_logger->LoggedFrom("coopLog", "socket_io_client|1||Session ID: late123"));

    // Without a logger the session's lines go to standard output.
    Ref<coop::CCooperativeClientFactory> factory;
    coop::CCooperativeClientFactory::GetInstance(&factory);
    factory->ReleaseImports();
    Ref<ICooperativeClient> unlogged = sltest::MakeClient(m_server.Endpoint(), true);
    static_cast<CooperativeServer*>(unlogged.Get())->SetConnectTimeout(std::chrono::milliseconds(1500));
    testing::internal::CaptureStdout();
    EXPECT_EQ(unlogged->Connect(), -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    m_logger = sltest::WireImports();
    EXPECT_NE(printed.find("Parsing websocket uri...\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Session ID: late123\n"), std::string::npos) << printed;
}

TEST_F(AgainstServer, ConnectEndsAtOnceWhenTheWebsocketIsRefused)
{
    SLTEST_START_SERVER(m_server, "refuse-ws");
    Ref<ICooperativeClient> client = sltest::MakeClient(m_server.Endpoint());
    Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    events->Watch(client.Get());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Connect(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(client->IsConnected());
    events->Unwatch(client.Get());
}

TEST_F(AgainstServer, AServerAddressThatAsksForTlsGetsAVerifiedTlsConnection)
{
    if (std::system("command -v openssl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl is not installed: no certificate for the TLS server";
    qvltest::ScratchFolder scratch;
    const std::string cert = scratch.String() + "/cert.pem", key = scratch.String() + "/key.pem";
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    SLTEST_START_SERVER(m_server, "tls", {cert, key});
    const std::string secure = "wss://localhost:" + std::to_string(m_server.Port());

    // A certificate that no trusted authority signed is refused, and so is
    // plain text to a TLS server.
    EXPECT_EQ(sltest::MakeClient(secure)->Connect(), -1);
    EXPECT_EQ(sltest::MakeClient("localhost:" + std::to_string(m_server.Port()))->Connect(), -1);

    const char* previous = std::getenv("SSL_CERT_FILE");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("SSL_CERT_FILE", cert.c_str(), 1);
    {
        Station station(secure, "tls@example.com");
        EXPECT_TRUE(station.SignUpAndIn());
        EXPECT_TRUE(station.client->IsConnected());
    }
    if (previous != nullptr)
        setenv("SSL_CERT_FILE", saved.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}

// A server named by an IPv6 address ("[::1]:port") is reached: the
// websocket address that the handshake builds keeps the address in its
// brackets, as a URI must, so that the websocket opens to the same host.
TEST_F(AgainstServer, AServerNamedByAnIpv6AddressIsReached)
{
    SLTEST_START_SERVER(m_server, "ipv6");
    Station station("[::1]:" + std::to_string(m_server.Port()), "six@example.com");
    EXPECT_TRUE(station.SignUpAndIn());
    EXPECT_TRUE(station.client->IsConnected());
}

TEST_F(AgainstServer, RequestsReachTheServerWithTheirPayloads)
{
    SLTEST_START_SERVER(m_server, "normal");
    Station station(m_server.Endpoint(), "wire@example.com");
    ASSERT_TRUE(station.SignUpAndIn());
    const RGBColor color{0, 0, 0};
    ASSERT_EQ(station.client->CreateRoom("R", 3000000000LL, &color), 0);
    ASSERT_TRUE(station.events->WaitFor("RoomAdded"));
    const std::string room = station.FirstRoomId();
    ICooperativeClient& client = *station.client;

    EXPECT_EQ(client.ChangeUserRole(room.c_str(), kRoleListener), 0);
    EXPECT_EQ(client.ChangeUserRole(room.c_str(), kRoleNone), 1);
    EXPECT_EQ(client.ChangeUserRole(room.c_str(), 7), 0);
    EXPECT_EQ(client.RoomPublish(room.c_str(), "0", "d", "/f.mp4", 0), -1);
    EXPECT_EQ(client.RoomPublish(room.c_str(), "0", "d", "/f.mp4", 3000000000u), 0);
    EXPECT_EQ(client.MouseMove(room.c_str(), "0_1", 0.1f, 2.5f), 0);
    Ref<CollectionFactory> collections;
    CollectionFactory::GetInstance(&collections);
    Ref<ICollection> ids, paths, sizes, sums, types;
    for (Ref<ICollection>* list : {&ids, &paths, &sizes, &sums, &types})
        collections->CreateCollection(list->OutParam());
    EXPECT_EQ(client.ChangeSlotListInRoom(room.c_str(), ids.Get(), paths.Get(), sizes.Get(), sums.Get(), types.Get()),
              0);
    ids->Add(MakeString("tab").Get());
    EXPECT_EQ(client.ChangeSlotListInRoom(room.c_str(), ids.Get(), paths.Get(), sizes.Get(), sums.Get(), types.Get()),
              -1);
    EXPECT_EQ(client.SignOut(), 0);
    bool signedIn = true;
    client.IsSignedIn(&signedIn);
    EXPECT_FALSE(signedIn);
    EXPECT_EQ(station.events->Count("ThisUserSignedOut"), 1);

    rapidjson::Document received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        long status = 0;
        received.Parse(HttpGet("http://" + m_server.Endpoint() + "/test/received", &status).c_str());
        if (received.IsArray() && received.Size() > 0 && received[received.Size() - 1]["name"] == "sign-out")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(received.IsArray());
    std::map<std::string, std::vector<const rapidjson::Value*>> byName;
    for (const rapidjson::Value& event : received.GetArray())
        byName[event["name"].GetString()].push_back(&event["args"]);
    auto payload = [&](const char* name, size_t index) -> const rapidjson::Value& {
        return (*byName.at(name).at(index))[0];
    };
    EXPECT_STREQ(payload("sign-up", 0)["color"].GetString(), "ff0010");
    EXPECT_STREQ(payload("sign-in", 0)["email"].GetString(), Base64Encode(station.email).c_str());
    EXPECT_EQ(payload("create-room", 0)["creationTime"].GetInt64(), 3000000000LL);
    ASSERT_EQ(byName["change-user-role"].size(), 2u);
    EXPECT_STREQ(payload("change-user-role", 0)["role"].GetString(), "listener");
    EXPECT_STREQ(payload("change-user-role", 1)["role"].GetString(), "");
    ASSERT_EQ(byName["room-publish"].size(), 1u);
    EXPECT_EQ(payload("room-publish", 0)["fileSize"].GetUint(), 3000000000u);
    EXPECT_STREQ(payload("room-publish", 0)["filePath"].GetString(), "/f.mp4");
    EXPECT_STREQ(payload("room-publish", 0)["data"].GetString(), "ZA==");
    EXPECT_STREQ(payload("mouse-move", 0)["x"].GetString(), "0.100000001");
    EXPECT_STREQ(payload("mouse-move", 0)["y"].GetString(), "2.5");
    ASSERT_EQ(byName["change-slot-list-in-room"].size(), 1u);
    for (const char* list : {"slotIds", "filePaths", "fileSizes", "checkSums", "slotTypes"})
        EXPECT_EQ(payload("change-slot-list-in-room", 0)[list].Size(), 0u) << list;
    ASSERT_EQ(byName["sign-out"].size(), 1u);
    EXPECT_EQ(byName["sign-out"][0]->Size(), 0u);
}

// What a station sends just before it disconnects, or just before its client
// goes (the window closing after a last "leave-room"), reaches the server: the
// frames already queued go out before the network loop stops.
TEST_F(AgainstServer, WhatIsSentJustBeforeTheConnectionEndsReachesTheServer)
{
    SLTEST_START_SERVER(m_server, "normal");
    const int moves = 300;
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "client released" : "client disconnected");
        auto station =
            std::make_unique<Station>(m_server.Endpoint(), released ? "gone@example.com" : "bye@example.com");
        ASSERT_TRUE(station->SignUpAndIn());
        const RGBColor color{0, 0, 0};
        ASSERT_EQ(station->client->CreateRoom(released ? "Gone" : "Bye", 1, &color), 0);
        ASSERT_TRUE(station->events->WaitFor("RoomAdded"));
        const std::string room = station->FirstRoomId();
        for (int i = 0; i < moves; ++i)
            ASSERT_EQ(station->client->MouseMove(room.c_str(), "0_1", float(i), 0.f), 0);
        ASSERT_EQ(station->client->LeaveRoom(room.c_str()), 0);
        if (released)
            station.reset();
        else
            ASSERT_EQ(station->client->Disconnect(), 0);

        // The goodbye is the last frame sent; once it is there, everything
        // sent before it is there too, or lost.
        int moved = 0, left = 0, goodbyes = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (goodbyes == 0 && std::chrono::steady_clock::now() < deadline) {
            rapidjson::Document received;
            received.Parse(HttpGet("http://" + m_server.Endpoint() + "/test/received").c_str());
            ASSERT_TRUE(received.IsArray());
            moved = left = 0;
            goodbyes = 0;
            for (const rapidjson::Value& event : received.GetArray()) {
                const std::string name = event["name"].GetString();
                const rapidjson::Value& args = event["args"];
                const bool inRoom = args.IsArray() && args.Size() > 0 && args[0].IsObject() &&
                                    args[0].HasMember("roomId") && args[0]["roomId"] == room.c_str();
                moved += name == "mouse-move" && inRoom;
                left += name == "leave-room" && inRoom;
                goodbyes += name == "disconnect-user";
            }
            goodbyes -= released ? 1 : 0;  // the first round's station said goodbye already
            if (goodbyes == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(moved, moves);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(goodbyes, 1);
    }
}

TEST_F(AgainstServer, RequestsThatSendThisUsersIdBeforeASignInForwardItsFailure)
{
    SLTEST_START_SERVER(m_server, "normal");
    Station station(m_server.Endpoint(), "early@example.com");
    ICooperativeClient& client = *station.client;
    ASSERT_EQ(client.Connect(), 0);
    Ref<CollectionFactory> collections;
    CollectionFactory::GetInstance(&collections);
    Ref<ICollection> ids, paths, sizes, sums, types;
    for (Ref<ICollection>* list : {&ids, &paths, &sizes, &sums, &types})
        collections->CreateCollection(list->OutParam());
    const std::function<int()> requests[] = {
        [&] { return client.NotifyUserInRoom("r", "u"); },
        [&] { return client.RequestRoomSlotsState("r"); },
        [&] { return client.ChangeSlotListInRoom("r", ids.Get(), paths.Get(), sizes.Get(), sums.Get(), types.Get()); },
    };
    for (const auto& request : requests) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(request(), -1);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_FORWARD_FAILURE"), std::string::npos);
    }
}

TEST_F(AgainstServer, ASlotListReadsEveryFilePathBeforeTheOtherColumns)
{
    SLTEST_START_SERVER(m_server, "normal");
    Station station(m_server.Endpoint(), "slots@example.com");
    ASSERT_TRUE(station.SignUpAndIn());
    Ref<CollectionFactory> collections;
    CollectionFactory::GetInstance(&collections);
    Ref<VariantFactory> variants;
    VariantFactory::GetInstance(&variants);
    Ref<ICollection> ids, paths, sizes, sums, types;
    for (Ref<ICollection>* list : {&ids, &paths, &sizes, &sums, &types})
        collections->CreateCollection(list->OutParam());
    // Slot 0 has a size that is no integer, slot 1 a path that is no text:
    // the missing path is found first.
    for (const char* id : {"0", "1"}) {
        ids->Add(MakeString(id).Get());
        sums->Add(MakeString("").Get());
        types->Add(MakeString("view").Get());
    }
    Ref<IVariant> notInt, zero;
    variants->CreateDouble(1.5, notInt.OutParam());
    variants->CreateInt(0, zero.OutParam());
    sizes->Add(notInt.Get());
    sizes->Add(zero.Get());
    paths->Add(MakeString("a").Get());
    paths->Add(zero.Get());
    testing::internal::CaptureStdout();
    EXPECT_EQ(station.client->ChangeSlotListInRoom("r", ids.Get(), paths.Get(), sizes.Get(), sums.Get(), types.Get()),
              -4);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_EPOINTER_IF_NULL"), std::string::npos);

    // An item of another kind in a list of e-mail addresses or of room files
    // is refused with -4 and its check line, and nothing is sent.
    const RGBColor color{0, 0, 0};
    ASSERT_EQ(station.client->CreateRoom("Lists", 1, &color), 0);
    ASSERT_TRUE(station.events->WaitFor("RoomAdded"));
    const std::string room = station.FirstRoomId();
    Ref<ICollection> emails, files;
    collections->CreateCollection(emails.OutParam());
    collections->CreateCollection(files.OutParam());
    emails->Add(zero.Get());
    files->Add(MakeString("g").Get());
    const std::function<int()> refused[] = {
        [&] { return station.client->InviteUsersByEmail(room.c_str(), emails.Get()); },
        [&] { return station.client->AddFilesToRoom(room.c_str(), files.Get()); },
    };
    for (const auto& request : refused) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(request(), -4);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_EPOINTER_IF_NULL"), std::string::npos);
    }
}

// A server that answers with what no cooperative server sends: replies of the
// handshake and of the websocket upgrade that are no such thing, websocket
// frames that break the protocol, and a few hundred malformed socket.io
// frames; the client reports each as a failed or ended connection, and after
// all of them still takes the server's last event.
TEST_F(AgainstServer, AHostileServersRepliesAndFramesEndInReportedFailures)
{
    SLTEST_START_SERVER(m_server, "hostile");
    rapidjson::Document cases;
    cases.Parse(HttpGet("http://" + m_server.Endpoint() + "/test/cases").c_str());
    ASSERT_TRUE(cases.IsArray() && cases.Size() > 1);
    Ref<ICooperativeClient> client = sltest::MakeClient(m_server.Endpoint(), true);
    Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    events->Watch(client.Get());
    const std::string last = "the hostile frames are over";
    for (rapidjson::SizeType index = 0; index < cases.Size(); ++index) {
        const std::string name = cases[index].GetString();
        SCOPED_TRACE(name);
        const int disconnections = events->Count("Disconnected");
        const int connected = client->Connect();
        if (name.rfind("handshake:", 0) == 0 || name.rfind("upgrade:", 0) == 0) {
            EXPECT_EQ(connected, -1);
        } else {
            // The websocket opened; whether Connect saw it before the frames
            // ended it, the network loop ends and says so.
            EXPECT_TRUE(events->WaitFor("Disconnected", disconnections + 1, std::chrono::seconds(60)));
        }
        if (index + 1 == cases.Size()) {
            ASSERT_EQ(connected, 0);
            Ref<IServerResponseBase> error = QueryRef<IServerResponseBase>(events->Last("ErrorOccured").Get());
            ASSERT_TRUE(error);
            Ref<IString> message;
            error->GetMessage(message.OutParam());
            EXPECT_EQ(Text(message.Get()), last);
        }
        EXPECT_FALSE(client->IsConnected());
    }
    events->Unwatch(client.Get());
}

// The same server's replies to uploads: one that runs on for 64 MiB is read
// up to the part that is kept, which gives the file record at its start,
// and one nested too deep for a file record gives a record of empty texts.
TEST_F(AgainstServer, AnUploadsLongReplyIsCutAndOneNestedTooDeepIsNoFileRecord)
{
    SLTEST_START_SERVER(m_server, "hostile");
    Ref<ICooperativeClient> client = sltest::MakeClient(m_server.Endpoint());
    qvltest::ScratchFolder scratch;
    const std::string path = scratch.String() + "/a.json";
    std::ofstream(path) << "{}";
    Ref<IHTTPResponse> reply;
    Ref<IRoomFile> file;
    ASSERT_EQ(client->UploadFile(path.c_str(), "g", nullptr, reply.OutParam(), file.OutParam()), 0);
    ASSERT_TRUE(file);
    Ref<IString> id;
    file->GetFileId(id.OutParam());
    EXPECT_EQ(Text(id.Get()), "f");
    Ref<IRoomFile> nested;
    ASSERT_EQ(client->UploadFile(path.c_str(), "g", nullptr, reply.OutParam(), nested.OutParam()), 0);
    ASSERT_TRUE(nested);
    nested->GetFileId(id.OutParam());
    EXPECT_EQ(Text(id.Get()), "");
}
