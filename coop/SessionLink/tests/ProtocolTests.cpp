// The socket.io session's text handling and the HTTP helpers, without a
// network: frames, handshake bodies, endpoints, sent events, multipart
// headers and download addresses.
#include "TestSupport.h"

#include "HttpUtils.h"
#include "RoomFile.h"
#include "socket_io_client.h"

#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

using namespace socketio;

// A frame is type, id, endpoint and data, parted by the first three colons. "5:12:/chat:{...}"
// gives type 5, id 12, endpoint "/chat" and the rest as data, in which the colon of "b:c" and line
// breaks stay as they are.
TEST(SocketIoFrames, OnlyTheSocketIoFormIsAFrame)
{
    struct Case {
        const char* payload;
        bool frame;
        int type;
        int id;
        const char* endpoint;
        const char* data;
    };
    // A missing id reads as 0, and the third colon may be absent when there is no data, as in
    // "2::". Refused are an id with a plus sign, type 9, and texts without the colons, even a lone
    // "5".
    const Case cases[] = {{"2::", true, 2, 0, "", ""},
                          {"5:::{\"name\":\"x\"}", true, 5, 0, "", "{\"name\":\"x\"}"},
                          {"5:12:/chat:{\"a\":\"b:c\"}", true, 5, 12, "/chat", "{\"a\":\"b:c\"}"},
                          {"3:1::line\nbreak", true, 3, 1, "", "line\nbreak"},
                          {"0::", true, 0, 0, "", ""},
                          {"7:::reason+advice", true, 7, 0, "", "reason+advice"},
                          {"5:1+::{}", false, 0, 0, "", ""},
                          {"9:::", false, 0, 0, "", ""},
                          {"hello", false, 0, 0, "", ""},
                          {"5", false, 0, 0, "", ""}};
    for (const Case& c : cases) {
        Frame frame;
        ASSERT_EQ(ParseFrame(c.payload, &frame), c.frame) << c.payload;
        // The other columns of a refused row are fillers, so they are not compared.
        if (!c.frame)
            continue;
        EXPECT_EQ(frame.type, c.type) << c.payload;
        EXPECT_EQ(frame.id, c.id) << c.payload;
        EXPECT_EQ(frame.endpoint, c.endpoint) << c.payload;
        EXPECT_EQ(frame.data, c.data) << c.payload;
    }
    // A long frame is read without recursion.
    Frame big;
    // The data is 4 << 20, or 4194304, characters long.
    EXPECT_TRUE(ParseFrame("5:::" + std::string(4 << 20, 'x'), &big));
}

TEST(SocketIoFrames, HandshakeBodiesAndServerEndpoints)
{
    HandshakeReply reply;
    // The body has four parts between colons: session id, heartbeat timeout, disconnect timeout
    // and transports. The comma belongs to the last part, which is kept as one text. The refused
    // "a b:60:60:websocket" has the same shape, but a space in its session id.
    ASSERT_TRUE(ParseHandshakeBody("abc123:60:25:websocket,xhr-polling", &reply));
    EXPECT_EQ(reply.sessionId, "abc123");
    EXPECT_EQ(reply.heartbeatTimeout, 60u);
    EXPECT_EQ(reply.disconnectTimeout, 25u);
    EXPECT_EQ(reply.transports, "websocket,xhr-polling");
    EXPECT_FALSE(ParseHandshakeBody("", &reply));
    EXPECT_FALSE(ParseHandshakeBody("a b:60:60:websocket", &reply));

    struct Case {
        const char* text;
        bool ok;
        bool tls;
        const char* host;
        int port;
    };
    // Without a scheme the connection is plain. The port defaults to 80, or to 443 with wss or
    // https; a closing slash is dropped and the brackets of an IPv6 address do not become part of
    // the host. Ports run from 1 to 65535, so 0 and 65536 fail, as do "80x" with its stray letter,
    // an ftp scheme and a slash inside the host part.
    const Case cases[] = {{"localhost:3000", true, false, "localhost", 3000},
                          {"coop.example.com", true, false, "coop.example.com", 80},
                          {"wss://coop.example.com", true, true, "coop.example.com", 443},
                          {"https://coop.example.com:8443/", true, true, "coop.example.com", 8443},
                          {"ws://[::1]:3000", true, false, "::1", 3000},
                          {"", false, false, "", 0},
                          {"host:0", false, false, "", 0},
                          {"host:65536", false, false, "", 0},
                          {"host:80x", false, false, "", 0},
                          {"ftp://host:21", false, false, "", 0},
                          {"evil/path:3000", false, false, "", 0}};
    for (const Case& c : cases) {
        ServerEndpoint endpoint;
        std::string error;
        ASSERT_EQ(ParseServerEndpoint(c.text, &endpoint, &error), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(endpoint.tls, c.tls) << c.text;
        EXPECT_EQ(endpoint.host, c.host) << c.text;
        EXPECT_EQ(endpoint.port, c.port) << c.text;
    }
}

namespace {

// A handler whose log lines and outgoing texts end up in two vectors. Its callbacks capture this,
// so a session must stay where it was built: a copy's callbacks would still write to the first
// one.
struct RecordingSession {
    RecordingSession()
        : handler(
              true, [this](const std::string& line) { log.push_back(line); }, nullptr)
    {
        // With the hook set, a send succeeds without any connection; a handler without one reports
        // failure.
        handler.set_send_hook([this](const std::string& text) { sent.push_back(text); });
    }
    // Both vectors stand before the handler, so they are built before it and destroyed after it,
    // and its callbacks never meet a dead vector.
    std::vector<std::string> log;
    std::vector<std::string> sent;
    socketio_client_handler handler;
};

}  // namespace

// Whether the text holds a line of the websocket's log that ends in line.
bool HasLogLine(const std::string& text, const std::string& line)
{
    // The search goes on after a match that fails the test, since the same words may also occur
    // inside a longer line. A hit needs "] " right before it and a line break right after it; at
    // >= 2 keeps at - 2 from wrapping below zero.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        if (at >= 2 && text.compare(at - 2, 2, "] ") == 0 && text.compare(at + line.size(), 1, "\n") == 0)
            return true;
    return false;
}

TEST(SocketIoSession, EventsGoOutAsArgsThenNameAndSecretsStayOutOfTheLog)
{
    RecordingSession session;
    testing::internal::CaptureStdout();
    rapidjson::Document document;
    document.SetObject();
    rapidjson::Value args(rapidjson::kArrayType);
    rapidjson::Value payload(rapidjson::kObjectType);
    const std::string password = Base64Encode(std::string("s3cret pass"));
    payload.AddMember("email", "YUBiLmM=", document.GetAllocator());
    // The password comes from a std::string, so its characters are copied into the document's
    // allocator; the literals beside it are merely referred to. AddMember and PushBack move their
    // values, which leaves payload and args null once they are added.
    payload.AddMember("password", rapidjson::Value(password.c_str(), document.GetAllocator()), document.GetAllocator());
    args.PushBack(payload, document.GetAllocator());
    document.AddMember("args", args, document.GetAllocator());
    // The document brings "args" alone and emit_event adds "name" behind it, which is the member
    // order the expected text relies on.
    EXPECT_TRUE(session.handler.emit_event("sign-in", document));
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0],
              "5:::{\"args\":[{\"email\":\"YUBiLmM=\",\"password\":\"" + password + "\"}],\"name\":\"sign-in\"}");

    EXPECT_TRUE(session.handler.emit_text_event("room-ping", "é"));
    EXPECT_EQ(session.sent[1], "5:::{\"args\":[\"é\"],\"name\":\"room-ping\"}");
    // A reset asked for by e-mail carries no secret: its frame is shown.
    EXPECT_TRUE(session.handler.emit_text_event("create-temporary-token", "YUBiLmM="));
    const std::string access = testing::internal::GetCapturedStdout();
    // For sign-in the log gets the event's name without its frame, so the encoded password is
    // nowhere in the output. The other two events are logged with their whole frames.
    EXPECT_TRUE(HasLogLine(access, "Sent: sign-in")) << access;
    EXPECT_EQ(access.find(password), std::string::npos) << access;
    EXPECT_TRUE(HasLogLine(access, "Sent: " + session.sent[1])) << access;
    EXPECT_TRUE(HasLogLine(access, "Sent: " + session.sent[2])) << access;
    // The frames go to the websocket's access log, not to the session's.
    EXPECT_TRUE(session.log.empty());
}

TEST(SocketIoSession, ReceivedFramesAreAnsweredOrDispatchedByName)
{
    RecordingSession session;
    std::vector<std::string> calls;
    ASSERT_TRUE(session.handler.bind_event_handler("signed-in", [&](const rapidjson::Value& args) {
        calls.push_back(args.IsArray() ? "array" : args.IsNull() ? "null" : "other");
    }));
    // A name takes one handler: the second binding is refused and the first stays in force, which
    // is why "2" never turns up in calls.
    EXPECT_FALSE(
        session.handler.bind_event_handler("signed-in", [&](const rapidjson::Value&) { calls.push_back("2"); }));
    // The exception must stay inside parse_frame; if it came out, the test would end there and the
    // frames after it would go unread.
    session.handler.bind_event_handler("throws", [](const rapidjson::Value&) { throw std::runtime_error("bad"); });

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A heartbeat is answered with the same text, the one entry that sent holds at the end.
    session.handler.parse_frame("2::");
    session.handler.parse_frame("5:::{\"name\":\"signed-in\",\"args\":[{}]}");
    // An event without "args" still reaches its handler, which is given a JSON null.
    session.handler.parse_frame("5:::{\"name\":\"signed-in\"}");
    session.handler.parse_frame("5:::{\"args\":[]}");
    session.handler.parse_frame("5:::not json");
    session.handler.parse_frame("5:::{\"name\":\"unbound\"}");
    session.handler.parse_frame("5:::{\"name\":\"throws\"}");
    // The plus sign parts the reason from the advice, and the log line names the two separately.
    session.handler.parse_frame("7:::reason+advice");
    session.handler.parse_frame("garbage");

    // Type 4 carries JSON too: the unclosed array is logged as a parse error, with its data but
    // without the frame's head.
    session.handler.parse_frame("4:::[1");
    session.handler.parse_frame("5:1+::{}");
    const std::string access = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(calls, (std::vector<std::string>{"array", "null"}));
    EXPECT_EQ(session.sent, (std::vector<std::string>{"2::"}));
    // What frames bring goes to the access log, what is wrong with them to
    // the error log.
    for (const char* line : {"Received Message type 2 (Heartbeat)", "Sent: 2::", "Received event (0) ",
                             "Received Error: reason Advice: advice"})
        EXPECT_TRUE(HasLogLine(access, line)) << line << "\n" << access;
    for (const char* line :
         {"Invalid socket.IO Event", "JSON Parse Error: not json", "JSON Parse Error: [1",
          "No bound event with name: unbound", "Non-Socket.IO message: garbage", "Non-Socket.IO message: 5:1+::{}"})
        EXPECT_TRUE(HasLogLine(errors, line)) << line << "\n" << errors;
    EXPECT_TRUE(session.log.empty());
}

TEST(SocketIoSession, WithoutLoggingOnlyTheStandardErrorLinesAreWritten)
{
    // Logging is off, so the heartbeat, the garbage and the bad JSON, which all leave lines in a
    // logging session, leave none here. The one line expected comes from close_session, which
    // finds no session and says so on standard error whatever the setting.
    socketio_client_handler handler(false, nullptr, nullptr);
    handler.set_send_hook([](const std::string&) {});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    handler.parse_frame("2::");
    handler.parse_frame("garbage");
    handler.parse_frame("5:::not json");
    handler.close_session();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: No active session\n");
}

TEST(SocketIoSession, ASendWithoutAConnectionReportsFailure)
{
    // No send hook is set, so the event needs a real connection and, having none, returns false.
    socketio_client_handler handler(false, nullptr, nullptr);
    EXPECT_FALSE(handler.emit_text_event("mouse-move", "x"));
    EXPECT_FALSE(handler.connected());
    handler.close_session();  // nothing to close: says so and sends nothing
}

TEST(HttpTransfer, PartTypesComeFromThePathAndAddressesCarryNamesUnchanged)
{
    struct Case {
        const char* path;
        const char* type;
    };
    // The extension is matched without regard to case. One that is not known, such as avi or gz,
    // and a missing one both give "video/mp4".
    const Case cases[] = {
        {"C:/data/stone.JPG", "image/jpeg"},   {"x.png", "image/png"},       {"clip.avi", "video/mp4"},
        {"archive.tar.gz", "video/mp4"},       {"noextension", "video/mp4"}, {"dir.d/scan.MME", "model/mme"},
        {"a.qvlinclusions", "json/inclusions"}};
    for (const Case& c : cases)
        EXPECT_EQ(coop::MimeTypeOfPath(c.path), c.type) << c.path;

    // Lower-casing touches A to Z alone. The signs tested are the neighbours of the two letter
    // ranges, and the two bytes above 0x7F, a UTF-8 letter, pass through unchanged.
    EXPECT_EQ(coop::ToLowerCopy("AZaz@[`{\xC3\x89.JPG"), "azaz@[`{\xC3\x89.jpg");
    // The extension is what follows the last dot of the file name, in its own case. The dot in
    // "dir.d/noextension" belongs to the folder and gives none, and a path that ends in a slash
    // has an empty name.
    const struct {
        const char* path;
        const char* name;
        const char* extension;
    } paths[] = {{"/data/stone.JPG", "stone.JPG", "JPG"},
                 {"/data/a\\stone.JPG", "a\\stone.JPG", "JPG"},  // one name: only "/" separates folders
                 {"archive.tar.gz", "archive.tar.gz", "gz"},
                 {"dir.d/noextension", "noextension", ""},
                 {"a/", "", ""}};
    for (const auto& p : paths) {
        EXPECT_EQ(coop::FileNameOfPath(p.path), p.name) << p.path;
        EXPECT_EQ(coop::ExtensionOfPath(p.path), p.extension) << p.path;
    }

    // The file's address names its identifier and name as they are, the
    // space included; a record without a group still has one.
    sltest::WireImports();
    // The client is never connected: the address is put together from its endpoint and the record
    // alone. Even "?" and "#" are not escaped.
    qvl::Ref<coop::ICooperativeClient> client = sltest::MakeClient("127.0.0.1:3000");
    const struct {
        coop::CRoomFile* file;
        int result;
        const char* url;
    } files[] = {{new coop::CRoomFile("5a1", "scan 1.mp4", "g"), 0, "http://127.0.0.1:3000/files/5a1/scan 1.mp4"},
                 {new coop::CRoomFile("5a1", "é?#.mp4", ""), 0, "http://127.0.0.1:3000/files/5a1/é?#.mp4"}};
    for (const auto& f : files) {
        // Takes ownership of the raw pointer made in the table, so each record is released at the
        // end of its round.
        qvl::Ref<coop::IRoomFile> file(f.file);
        qvl::Ref<qvl::IString> url;
        EXPECT_EQ(client->GetFileURL(file.Get(), url.OutParam()), f.result);
        EXPECT_EQ(sltest::Text(url.Get()), f.url);
    }
}
