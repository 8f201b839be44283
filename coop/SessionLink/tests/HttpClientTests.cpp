// The form poster against small HTTP servers on loopback: an answer's body is
// decoded by the charset its headers name (or in the code page of the user's
// locale without one), and a post that cannot reach the server goes through
// the proxy the user has configured.
#include "HttpUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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
// it was sent, until it is destroyed.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string answer) : m_answer(std::move(answer))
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
    std::vector<std::string> RequestLines() const { return m_lines; }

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
            m_lines.push_back(request.substr(0, request.find("\r\n")));
            send(peer, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
            close(peer);
        }
    }

    std::string m_answer;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::vector<std::string> m_lines;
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
    coop::MultipartForm FormFor(int port) const
    {
        coop::MultipartForm form;
        form.address = "http://127.0.0.1:" + std::to_string(port) + "/files/uploads";
        form.files.push_back({(m_folder / "a.json").string(), "file", "a.json"});
        form.fields["groupId"] = "g";
        return form;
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
        ASSERT_EQ(coop::PostMultipartForm(posted.FormFor(server.Port()), reply.OutParam()), 0);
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
        EXPECT_EQ(coop::PostMultipartForm(posted.FormFor(closedPort), reply.OutParam()), -1);
        EXPECT_FALSE(reply);
        EXPECT_TRUE(proxy.RequestLines().empty());
    }
    // With one, a server that can be reached is posted to straight away.
    ScopedVariable configured("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
    {
        LoopbackServer direct(Answer("application/json; charset=utf-8", "{\"fileId\":\"f2\"}"));
        Ref<coop::IHTTPResponse> reply;
        ASSERT_EQ(coop::PostMultipartForm(posted.FormFor(direct.Port()), reply.OutParam()), 0);
        EXPECT_EQ(ContentOf(reply.Get()), "{\"fileId\":\"f2\"}");
        EXPECT_EQ(direct.RequestLines(), std::vector<std::string>{"POST /files/uploads HTTP/1.1"});
        EXPECT_TRUE(proxy.RequestLines().empty());
    }
    // One that cannot: the first attempt fails, the second goes through the
    // proxy, which answers.
    Ref<coop::IHTTPResponse> reply;
    ASSERT_EQ(coop::PostMultipartForm(posted.FormFor(closedPort), reply.OutParam()), 0);
    EXPECT_EQ(ContentOf(reply.Get()), "{\"fileId\":\"f1\"}");
    EXPECT_EQ(proxy.RequestLines(), std::vector<std::string>{"POST " + target + " HTTP/1.1"});
}
