// The form poster against small HTTP servers on loopback: the request goes
// out byte for byte as the server reads it, an answer's body is decoded by
// the charset its headers name (or in the code page of the user's locale
// without one), a post that cannot reach the server goes through the proxy
// the user has configured, and one that gets no answer is tried three times.
#include "HttpUtils.h"
#include "RoomFile.h"
#include "WinHttpClient.h"
#include "socket_io_client.h"

#include "TestSupport.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using qvl::Ref;

namespace {

// A listening socket on a free loopback port.
int Listen(int* port)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(sock, 8) != 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(sock);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return sock;
}

// Answers every request with one fixed answer and keeps the request lines
// it was sent, until it is destroyed. With a rest, the answer goes in two
// writes, the rest a moment after the first part, as a slow server sends it.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string answer, std::string rest = std::string())
        : m_answer(std::move(answer)), m_rest(std::move(rest))
    {
        m_socket = Listen(&m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }
    int Port() const { return m_port; }
    // The request lines received so far; read after the post has returned.
    std::vector<std::string> RequestLines() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    // The whole requests, header block and body.
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            const int peer = accept(m_socket, nullptr, nullptr);
            if (peer < 0)
                return;
            std::string request;
            char buffer[4096];
            size_t bodyStart = std::string::npos, length = 0;
            while (bodyStart == std::string::npos || request.size() < bodyStart + length) {
                const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
                if (bodyStart == std::string::npos && (bodyStart = request.find("\r\n\r\n")) != std::string::npos) {
                    bodyStart += 4;
                    const size_t at = request.find("Content-Length: ");
                    length = at < bodyStart ? std::strtoul(request.c_str() + at + 16, nullptr, 10) : 0;
                }
            }
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_lines.push_back(request.substr(0, request.find("\r\n")));
                m_requests.push_back(request);
            }
            if (!m_answer.empty())
                send(peer, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
            if (!m_rest.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                send(peer, m_rest.data(), m_rest.size(), MSG_NOSIGNAL);
            }
            close(peer);
        }
    }

    std::string m_answer;
    std::string m_rest;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

std::string Answer(const std::string& contentType, const std::string& body)
{
    return "HTTP/1.1 201 Created\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Sets an environment variable for the scope, restoring it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A small file to post, in a folder of its own.
class PostedFile {
public:
    PostedFile()
    {
        m_folder = fs::temp_directory_path() / ("coop-http-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "a.json") << "{}";
    }
    ~PostedFile() { fs::remove_all(m_folder); }
    int Post(int port, coop::IHTTPResponse** reply) const
    {
        return coop::PostMultipartForm("http://127.0.0.1:" + std::to_string(port) + "/files/uploads",
                                       {(m_folder / "a.json").string()}, {"file"}, {"a.json"}, {{"groupId", "g"}},
                                       reply);
    }
    fs::path Folder() const { return m_folder; }

private:
    fs::path m_folder;
};

std::string ContentOf(coop::IHTTPResponse* reply)
{
    Ref<qvl::IString> text;
    reply->GetContent(text.OutParam());
    return sltest::Text(text.Get());
}

// "Камень", the name the server gives the stored file, in UTF-8 and in
// windows-1251, and the UTF-8 bytes read as windows-1251.
const char kStoneUtf8[] = "\xD0\x9A\xD0\xB0\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x8C";
const char kStone1251[] = "\xCA\xE0\xEC\xE5\xED\xFC";
const char kStoneUtf8As1251[] =
    "\xD0\xA0\xD1\x99\xD0\xA0\xC2\xB0\xD0\xA0\xD1\x98\xD0\xA0\xC2\xB5\xD0\xA0\xD0\x85\xD0\xA1"
    "\xD0\x8A";

}  // namespace

TEST(HttpClient, TheReplyIsDecodedByTheCharsetItsHeadersName)
{
    sltest::WireImports();
    PostedFile posted;
    // A user whose locale's code page is windows-1251, built for the test.
    const fs::path locales = posted.Folder() / "locales";
    fs::create_directories(locales);
    ASSERT_EQ(
        std::system(
            ("localedef -i ru_RU -f CP1251 '" + (locales / "ru_RU.CP1251").string() + "' >/dev/null 2>&1").c_str()),
        0);
    ScopedVariable path("LOCPATH", locales.string());
    ScopedVariable locale("LC_ALL", "ru_RU.CP1251");

    const std::string utf8 = std::string("{\"fileName\":\"") + kStoneUtf8 + "\"}";
    const std::string cp1251 = std::string("{\"fileName\":\"") + kStone1251 + "\"}";
    const struct {
        const char* contentType;
        std::string body;
        std::string content;
    } cases[] = {
        {"application/json; charset=utf-8", utf8, utf8},
        {"application/json; CHARSET=UTF-8", utf8, utf8},
        {"application/json; charset=windows-1251", cp1251, utf8},
        {"application/json", cp1251, utf8},
        // Quoted, no name follows the equals sign: the locale's code page.
        {"application/json; charset=\"utf-8\"", utf8, std::string("{\"fileName\":\"") + kStoneUtf8As1251 + "\"}"},
        // A byte that is no UTF-8 stands out as U+FFFD.
        {"text/plain; charset=utf-8",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"application/json; charset=utf-8", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        LoopbackServer server(Answer(c.contentType, c.body));
        Ref<coop::IHTTPResponse> reply;
        ASSERT_EQ(posted.Post(server.Port(), reply.OutParam()), 0);
        int status = 0;
        reply->GetStatusCode(&status);
        EXPECT_EQ(status, 201);
        EXPECT_EQ(ContentOf(reply.Get()), c.content);
    }
}

TEST(HttpClient, APostThatCannotReachTheServerGoesThroughTheUsersProxy)
{
    sltest::WireImports();
    PostedFile posted;
    // A port with nobody listening: every direct send fails.
    int closedPort = 0;
    close(Listen(&closedPort));
    LoopbackServer proxy(Answer("application/json; charset=utf-8", "{\"fileId\":\"f1\"}"));
    const std::string target = "http://127.0.0.1:" + std::to_string(closedPort) + "/files/uploads";

    ScopedVariable noProxy("no_proxy", "");
    {
        // Without a configured proxy, three attempts fail.
        ScopedVariable none("http_proxy", "");
        ScopedVariable all("all_proxy", "");
        Ref<coop::IHTTPResponse> reply;
        EXPECT_EQ(posted.Post(closedPort, reply.OutParam()), -1);
        EXPECT_FALSE(reply);
        EXPECT_TRUE(proxy.RequestLines().empty());
    }
    // With one, a server that can be reached is posted to straight away.
    ScopedVariable configured("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
    {
        LoopbackServer direct(Answer("application/json; charset=utf-8", "{\"fileId\":\"f2\"}"));
        Ref<coop::IHTTPResponse> reply;
        ASSERT_EQ(posted.Post(direct.Port(), reply.OutParam()), 0);
        EXPECT_EQ(ContentOf(reply.Get()), "{\"fileId\":\"f2\"}");
        EXPECT_EQ(direct.RequestLines(), std::vector<std::string>{"POST /files/uploads HTTP/1.1"});
        EXPECT_TRUE(proxy.RequestLines().empty());
    }
    // One that cannot: the first attempt fails, the second goes through the
    // proxy, which answers.
    Ref<coop::IHTTPResponse> reply;
    ASSERT_EQ(posted.Post(closedPort, reply.OutParam()), 0);
    EXPECT_EQ(ContentOf(reply.Get()), "{\"fileId\":\"f1\"}");
    EXPECT_EQ(proxy.RequestLines(), std::vector<std::string>{"POST " + target + " HTTP/1.1"});
}

namespace {

// The header block and the body of a request as the server read it.
struct ReadRequest {
    std::string line;
    std::vector<std::string> headers;
    std::string body;
};

ReadRequest Split(const std::string& request)
{
    ReadRequest read;
    const size_t end = request.find("\r\n\r\n");
    std::string head = request.substr(0, end);
    read.body = end == std::string::npos ? std::string() : request.substr(end + 4);
    for (size_t at = 0; at <= head.size();) {
        size_t next = head.find("\r\n", at);
        if (next == std::string::npos)
            next = head.size();
        (read.line.empty() ? read.line : read.headers.emplace_back()) = head.substr(at, next - at);
        at = next + 2;
    }
    return read;
}

// The headers of the form's own, in the order the request carries them.
std::vector<std::string> FormHeaders(const ReadRequest& request)
{
    std::vector<std::string> own;
    for (const std::string& header : request.headers)
        for (const char* name :
             {"Cache-Control:", "Content-Length:", "Content-Type:", "Expires:", "Pragma:", "Expect:"})
            if (header.compare(0, std::strlen(name), name) == 0)
                own.push_back(header);
    return own;
}

}  // namespace

// What a server that reads the form as it is written gets: the field parts in
// the order of their names, then the file parts, each name as given, the
// file's bytes whole, the boundary made of 21 hyphens and the tick count,
// and the form's five headers in the order of their names.
TEST(HttpClient, TheServerReadsTheFormByteForByte)
{
    sltest::WireImports();
    qvltest::ScratchFolder scratch;
    const std::string empty = scratch.String() + "/a.json";
    const std::string stone = scratch.String() + "/stone.JPG";
    std::ofstream(empty, std::ios::binary);
    const std::string stoneBytes("a\0b\r\n--\xFF", 8);
    std::ofstream(stone, std::ios::binary) << stoneBytes;
    const std::string q = "\"";
    const struct {
        std::string path;
        std::string fileName;
        std::map<std::string, std::string> fields;
        // The body, "B" standing for the boundary.
        std::string body;
    } cases[] = {
        {empty,
         "a.json",
         {{"groupId", "g"}},
         "--B\r\nContent-Disposition: form-data; name=" + q + "groupId" + q + "\r\n\r\ng\r\n" +
             "--B\r\nContent-Disposition: form-data; name=" + q + "file" + q + "; filename=" + q + "a.json" + q +
             "\r\nContent-Type: application/json\r\n\r\n\r\n--B--\r\n"},
        // The type comes from the path, whatever the name the server is told.
        {stone,
         "x.png",
         {},
         "--B\r\nContent-Disposition: form-data; name=" + q + "file" + q + "; filename=" + q + "x.png" + q +
             "\r\nContent-Type: image/jpeg\r\n\r\n" + stoneBytes + "\r\n--B--\r\n"},
        {empty,
         "scan 1 – é.json",
         {{"groupId", ""}, {"a", "1"}},
         "--B\r\nContent-Disposition: form-data; name=" + q + "a" + q + "\r\n\r\n1\r\n" +
             "--B\r\nContent-Disposition: form-data; name=" + q + "groupId" + q + "\r\n\r\n\r\n" +
             "--B\r\nContent-Disposition: form-data; name=" + q + "file" + q + "; filename=" + q + "scan 1 – é.json" +
             q + "\r\nContent-Type: application/json\r\n\r\n\r\n--B--\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        LoopbackServer server(Answer("application/json; charset=utf-8", "{}"));
        const uint32_t before = coop::TickCount();
        Ref<coop::IHTTPResponse> reply;
        ASSERT_EQ(coop::PostMultipartForm("http://127.0.0.1:" + std::to_string(server.Port()) + "/files/uploads",
                                          {c.path}, {"file"}, {c.fileName}, c.fields, reply.OutParam()),
                  0);
        const uint32_t after = coop::TickCount();
        ASSERT_EQ(server.Requests().size(), 1u);
        const ReadRequest request = Split(server.Requests()[0]);
        EXPECT_EQ(request.line, "POST /files/uploads HTTP/1.1");
        const std::vector<std::string> own = FormHeaders(request);
        ASSERT_EQ(own.size(), 5u);
        const std::string prefix = "Content-Type: multipart/form-data; boundary=";
        ASSERT_EQ(own[2].compare(0, prefix.size(), prefix), 0) << own[2];
        const std::string boundary = own[2].substr(prefix.size());
        ASSERT_EQ(boundary.compare(0, 21, std::string(21, '-')), 0);
        const std::string digits = boundary.substr(21);
        ASSERT_FALSE(digits.empty());
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_NE(digits[0], '0');
        const unsigned long tick = std::stoul(digits);
        EXPECT_GE(tick, before);
        EXPECT_LE(tick, after);
        std::string expected = c.body;
        for (size_t at; (at = expected.find("--B")) != std::string::npos;)
            expected.replace(at, 3, "--" + boundary);
        EXPECT_TRUE(request.body == expected) << request.body;
        EXPECT_EQ(own, (std::vector<std::string>{"Cache-Control: no-cache, no-store, must-revalidate",
                                                 "Content-Length: " + std::to_string(expected.size()),
                                                 prefix + boundary, "Expires: 0", "Pragma: no-cache"}));
    }

    // A name that would end its quoted text or its header line early is
    // refused before anything is sent, and so is a path that is no file.
    const struct {
        std::string path;
        std::string fileName;
        std::map<std::string, std::string> fields;
    } refused[] = {
        {empty, "a\"b.json", {}},
        {empty, "a\r\nb.json", {}},
        {empty, "a.json", {{"groupId", "g\r\n--x"}}},
        {empty, "a.json", {{"group\"Id", "g"}}},
        {scratch.String(), "a.json", {{"groupId", "g"}}},
        {scratch.String() + "/missing.json", "a.json", {}},
    };
    LoopbackServer server(Answer("application/json", "{}"));
    for (const auto& r : refused) {
        Ref<coop::IHTTPResponse> reply;
        EXPECT_EQ(coop::PostMultipartForm("http://127.0.0.1:" + std::to_string(server.Port()) + "/files/uploads",
                                          {r.path}, {"file"}, {r.fileName}, r.fields, reply.OutParam()),
                  -1)
            << r.fileName;
        EXPECT_FALSE(reply);
    }
    EXPECT_TRUE(server.Requests().empty());
}

// The request client: three attempts at a server that takes the request
// and closes without an answer; only "POST" in any letter case, to a given
// address; a reply past a file record's size read as it came, up to the part
// that is kept.
TEST(HttpClient, ThreeAttemptsWithoutAnswerAndLongRepliesKept)
{
    sltest::WireImports();
    PostedFile posted;
    {
        LoopbackServer mute("");
        Ref<coop::IHTTPResponse> reply;
        EXPECT_EQ(posted.Post(mute.Port(), reply.OutParam()), -1);
        EXPECT_FALSE(reply);
        EXPECT_EQ(mute.RequestLines(), std::vector<std::string>(3, "POST /files/uploads HTTP/1.1"));
    }
    {
        LoopbackServer server(Answer("text/plain", "ok"));
        const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
        EXPECT_FALSE(coop::WinHttpClient("").SendRequest("POST"));
        EXPECT_FALSE(coop::WinHttpClient(address).SendRequest("PUT"));
        EXPECT_TRUE(server.RequestLines().empty());
        coop::WinHttpClient client(address);
        ASSERT_TRUE(client.SendRequest("post"));
        EXPECT_EQ(server.RequestLines(), std::vector<std::string>{"POST /x HTTP/1.1"});
        EXPECT_EQ(client.GetStatusText(), "201");
        EXPECT_EQ(client.GetContentText(), "ok");
    }
    const std::string record = "{\"fileId\":\"f\",\"fileName\":\"a\",\"groupId\":\"g\"}";
    const struct {
        size_t padding;
        size_t kept;
    } sizes[] = {{size_t(2) << 20, record.size() + (size_t(2) << 20)},
                 {size_t(20) << 20, coop::WinHttpClient::kMaxReceivedBytes}};
    for (const auto& s : sizes) {
        LoopbackServer server(Answer("application/json", record + std::string(s.padding, ' ')));
        Ref<coop::IHTTPResponse> reply;
        ASSERT_EQ(posted.Post(server.Port(), reply.OutParam()), 0) << s.padding;
        const std::string content = ContentOf(reply.Get());
        EXPECT_EQ(content.size(), s.kept);
        EXPECT_EQ(content.compare(0, record.size(), record), 0);
        EXPECT_EQ(server.RequestLines().size(), 1u);
    }
}

// The socket.io handshake, over loopback: the request, the reply's status
// and body read as they come, the body read whole also when it comes after
// the header block in a write of its own (taking only what came with the
// headers, the websocket would be asked for a session without its id).
TEST(HttpClient, TheSocketIoHandshakeReadsTheWholeReply)
{
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    const struct {
        std::string answer;
        std::string rest;
        std::string session;  // the session id of the websocket address
        std::string failure;  // the failure's message, "" for none
        std::string printed;  // on standard error
    } cases[] = {
        {ok + "abc123:60:60:websocket,xhr-polling", "", "abc123", "", ""},
        {ok, "abc123:60:60:websocket,xhr-polling", "abc123", "", ""},
        {ok, "", "", "", ""},
        {"HTTP/1.1 503 Service Unavailable\r\n\r\n", "", "",
         "Socket.IO Handshake: Server rejected connection with code 503", "Server rejected client connection"},
        {"HTTP/1.1 302 Found\r\n\r\n", "", "", "Socket.IO Handshake: Server responded with unknown code 302",
         "Server returned unknown status code: 302"},
        {ok + "s1:60:60:xhr-polling,jsonp-polling", "", "",
         "Socket.IO Handshake: Server does not support websocket transport",
         "Server does not support websocket transport: xhr-polling,jsonp-polling"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer + c.rest);
        LoopbackServer server(c.answer, c.rest);
        const std::string endpoint = "127.0.0.1:" + std::to_string(server.Port());
        socketio::socketio_client_handler handler(false, nullptr, nullptr);
        std::string address, failure;
        testing::internal::CaptureStderr();
        try {
            address = handler.run_handshake(endpoint, "/socket.io", std::chrono::seconds(30));
        } catch (const std::exception& e) {
            failure = e.what();
        }
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failure, c.failure);
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        if (c.failure.empty()) {
            EXPECT_EQ(address, "ws://" + endpoint + "/socket.io/1/websocket/" + c.session);
            EXPECT_EQ(handler.handshake().heartbeatTimeout, c.session.empty() ? 0u : 60u);
        }
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0],
                  "POST /socket.io/1/ HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
                  "Connection: close\r\n\r\n");
    }
}

// An upload's answer: 201 is a success and gives the file's record, any
// text included; 304 and 500 are answers that are no success; a success
// that no record can be handed to is -4 with the answer kept.
TEST(HttpClient, AnUploadsAnswerDecidesItsRecord)
{
    sltest::WireImports();
    PostedFile posted;
    const std::string path = (posted.Folder() / "a.json").string();
    const struct {
        std::string status;
        std::string body;
        bool success;
        const char* record;  // file id, name and group; null: none handed out
    } cases[] = {{"201 Created", "{\"fileId\":\"f\",\"fileName\":\"a.json\",\"groupId\":\"g\"}", true, "f/a.json/g"},
                 {"201 Created", "not json", true, "//"},
                 {"304 Not Modified", "", false, nullptr},
                 {"500 Internal Server Error", "{\"fileId\":\"f\"}", false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackServer server("HTTP/1.1 " + c.status + "\r\nContent-Length: " + std::to_string(c.body.size()) +
                              "\r\nConnection: close\r\n\r\n" + c.body);
        Ref<coop::ICooperativeClient> client = sltest::MakeClient("127.0.0.1:" + std::to_string(server.Port()));
        Ref<coop::IHTTPResponse> reply;
        Ref<coop::IRoomFile> file;
        ASSERT_EQ(client->UploadFile(path.c_str(), "g", nullptr, reply.OutParam(), file.OutParam()), 0);
        bool success = !c.success;
        ASSERT_TRUE(reply);
        reply->IsSuccess(&success);
        EXPECT_EQ(success, c.success);
        if (c.record == nullptr) {
            EXPECT_FALSE(file);
            continue;
        }
        ASSERT_TRUE(file);
        Ref<qvl::IString> id, name, group;
        file->GetFileId(id.OutParam());
        file->GetFileName(name.OutParam());
        file->GetGroupId(group.OutParam());
        EXPECT_EQ(sltest::Text(id.Get()) + "/" + sltest::Text(name.Get()) + "/" + sltest::Text(group.Get()), c.record);

        Ref<coop::IHTTPResponse> kept;
        testing::internal::CaptureStdout();
        EXPECT_EQ(client->UploadFile(path.c_str(), "g", nullptr, kept.OutParam(), nullptr), -4);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_FORWARD_FAILURE"), std::string::npos);
        EXPECT_TRUE(kept);
    }

    // A client of no server: the request client cannot send, as each unit
    // says; the file's address is formed all the same.
    Ref<coop::ICooperativeClient> nowhere = sltest::MakeClient("");
    Ref<coop::IHTTPResponse> reply;
    Ref<coop::IRoomFile> file;
    testing::internal::CaptureStdout();
    EXPECT_EQ(nowhere->UploadFile(path.c_str(), "g", nullptr, reply.OutParam(), file.OutParam()), -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_RETURN_FAIL_IF: [Src/HttpUtils:"), std::string::npos) << printed;
    EXPECT_NE(printed.find("QVL_FORWARD_FAILURE: [Src/CooperativeClient:"), std::string::npos) << printed;
    EXPECT_FALSE(reply);
    Ref<coop::IRoomFile> stored(new coop::CRoomFile("f", "n", "g"));
    Ref<qvl::IString> url;
    EXPECT_EQ(nowhere->GetFileURL(stored.Get(), url.OutParam()), 0);
    EXPECT_EQ(sltest::Text(url.Get()), "http:///files/f/n");
}
