// What the cooperative client's tests share: the client factory wired to
// real string and collection factories and a recording logger, a recorder of
// the client's events, and the socket.io test server run under Node.
#pragma once

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ILogger.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sltest {

class CRecordingLogger : public qvl::ILogger, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecordingLogger)
    int QueryInterface(const char* id, void** out) override;
    int Log(const char* channel, int level, const char* source, const char* function, const char* file, int line,
            const char* message) override;
    int SetMinLevel(const char*, int) override { return 0; }
    int GetMinLevel(const char*, int* out) override;
    void SubscribeMessageLogged(qvl::INotifiable3*, uintptr_t, bool) override {}

    std::vector<std::string> Messages();
    bool Logged(const std::string& part);
    // A line holding the part that came with that source.
    bool LoggedFrom(const std::string& source, const std::string& part);
    // A line holding the part that names that source file.
    bool LoggedIn(const std::string& file, const std::string& part);
    void Clear();

private:
    // A line holding the part whose entry in keys (the sources or the files)
    // is key.
    bool LoggedWith(const std::vector<std::string>& keys, const std::string& key, const std::string& part);

    std::mutex m_lock;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_sources;
    std::vector<std::string> m_files;
};

// Wires the client factory's imports as the component manager would; the
// logger records what the library logs.
qvl::Ref<CRecordingLogger> WireImports();

// Records every event of a client it watches, from any thread.
class CEventRecorder : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEventRecorder)
    int QueryInterface(const char* id, void** out) override;
    int Notify(qvl::IObject* sender, const char* interfaceId, const char* eventName, qvl::IObject* argument,
               uintptr_t cookie) override;

    void Watch(coop::ICooperativeClient* client);
    void Unwatch(coop::ICooperativeClient* client);
    int Count(const std::string& event);
    // Waits until the event has been seen count times; false on time-out.
    bool WaitFor(const std::string& event, int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The argument of the latest such event.
    qvl::Ref<qvl::IObject> Last(const std::string& event);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, std::vector<qvl::Ref<qvl::IObject>>> m_seen;
};

// The socket.io test server, started with a mode of server.js.
class NodeServer {
public:
    ~NodeServer() { Kill(); }
    // "" when it listens; otherwise why it could not start.
    std::string Start(const std::string& mode = "normal", std::vector<std::string> arguments = {});
    int Port() const { return m_port; }
    std::string Endpoint() const { return "127.0.0.1:" + std::to_string(m_port); }
    void Kill();
    static bool NodeInstalled();

private:
    int m_pid = -1;
    int m_port = 0;
    int m_output = -1;
};

// A client of the factory for the given endpoint.
qvl::Ref<coop::ICooperativeClient> MakeClient(const std::string& endpoint, bool logging = false);
std::string Text(qvl::IString* text);
// The body of an HTTP GET, with the status when asked for.
std::string HttpGet(const std::string& address, long* status = nullptr);

}  // namespace sltest

// Starts the test server or skips the test when Node is not installed.
#define SLTEST_START_SERVER(server, mode, ...)                                                                         \
    do {                                                                                                               \
        if (!::sltest::NodeServer::NodeInstalled())                                                                    \
            GTEST_SKIP() << "node is not installed: the socket.io server tests need it";                               \
        const std::string why = (server).Start(mode, ##__VA_ARGS__);                                                   \
        ASSERT_EQ(why, "");                                                                                            \
    } while (0)
