/*
 * Supports tests that run a client library against a Node child process and observe it through its
 * log lines and events. The imports are set on the factory first, then a client is made from it,
 * watched by a recorder and pointed at the port the server printed. Log calls and event
 * notifications may arrive on other threads, so the logger and the recorder each guard their
 * stored data with a mutex, and a condition variable wakes a test waiting for an event. The server
 * object owns the child process and the read end of its output pipe until it is killed or
 * destroyed.
 */
#include "TestSupport.h"

#include "CooperativeClientFactory.h"

#include <Collection.h>
#include <String.h>

#include <ProxyDouble.h>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace qvl;

namespace sltest {

namespace {

struct EventOperation {
    const char* name;
    // The last argument turns the subscription on or off: Watch passes true and Unwatch false.
    void (coop::ICooperativeClient::*operation)(INotifiable3*, uintptr_t, bool);
};

#define SLTEST_EVENT(Name)                                                                                             \
    {                                                                                                                  \
#Name, &coop::ICooperativeClient::Name                                                                         \
    }
// Watch and Unwatch both walk this table, so an event added here is subscribed and unsubscribed
// together, and one left out never reaches the recorder through Watch.
const EventOperation kEvents[] = {SLTEST_EVENT(ErrorOccured),
                                  SLTEST_EVENT(ThisUserSignedUp),
                                  SLTEST_EVENT(ThisUserSignedIn),
                                  SLTEST_EVENT(ThisUserSignedOut),
                                  SLTEST_EVENT(AllUsersListChanged),
                                  SLTEST_EVENT(RoomAdded),
                                  SLTEST_EVENT(RoomRemoved),
                                  SLTEST_EVENT(RoomUserDataChanged),
                                  SLTEST_EVENT(RoomUserListChanged),
                                  SLTEST_EVENT(RoomUserPresenceChanged),
                                  SLTEST_EVENT(RoomUserRoleChanged),
                                  SLTEST_EVENT(RoomSlotListChanged),
                                  SLTEST_EVENT(RoomTitleChanged),
                                  SLTEST_EVENT(RoomDataPublished),
                                  SLTEST_EVENT(MouseMoved),
                                  SLTEST_EVENT(RoomFileListChanged),
                                  SLTEST_EVENT(TokenWasSentToEmail),
                                  SLTEST_EVENT(TokenSuccessfullyEntered),
                                  SLTEST_EVENT(WrongTokenEntered),
                                  SLTEST_EVENT(CursorsChangedInSlot),
                                  SLTEST_EVENT(UserToRoomNotificationReceived),
                                  SLTEST_EVENT(Disconnected)};
#undef SLTEST_EVENT

}  // namespace

int CRecordingLogger::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<ILogger>(ILogger::IID(), this), QueryPart<ILogger>(IObject::IID(), this),
                           QueryPart<ILogger>(IObjectBase::IID(), this)});
}

int CRecordingLogger::Log(const char* channel, int level, const char* source, const char* function, const char* file,
                          int, const char* message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Channel "net", level 2, function "Open" and message "ok" become "net|2|Open|ok". The three
    // vectors grow together under one lock, so an index names the same call in each. Only file may
    // be null; the other strings must not be.
    m_messages.push_back(std::string(channel) + "|" + std::to_string(level) + "|" + function + "|" + message);
    m_sources.push_back(source);
    m_files.push_back(file != nullptr ? file : "");
    return 0;
}

int CRecordingLogger::GetMinLevel(const char*, int* out)
{
    *out = 0;
    return 0;
}

std::vector<std::string> CRecordingLogger::Messages()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

// The keys must be m_sources or m_files, because they are indexed in step with m_messages. The
// callers pass them by reference without locking, and the elements are read only under the lock
// taken here.
bool CRecordingLogger::LoggedWith(const std::vector<std::string>& keys, const std::string& key, const std::string& part)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = 0; i < m_messages.size(); ++i)
        if (keys[i] == key && m_messages[i].find(part) != std::string::npos)
            return true;
    return false;
}

bool CRecordingLogger::LoggedFrom(const std::string& source, const std::string& part)
{
    return LoggedWith(m_sources, source, part);
}

bool CRecordingLogger::LoggedIn(const std::string& file, const std::string& part)
{
    return LoggedWith(m_files, file, part);
}

bool CRecordingLogger::Logged(const std::string& part)
{
    // Messages returns a copy made under the lock, so the search runs unlocked. Holding m_lock
    // here would deadlock, as the mutex is not recursive.
    for (const std::string& message : Messages())
        if (message.find(part) != std::string::npos)
            return true;
    return false;
}

void CRecordingLogger::Clear()
{
    // Emptying all three under one lock keeps their indexes aligned for a Log call on another
    // thread.
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.clear();
    m_sources.clear();
    m_files.clear();
}

// Call this before MakeClient, which obtains its factory through the same GetInstance.
Ref<CRecordingLogger> WireImports()
{
    Ref<coop::CCooperativeClientFactory> factory;
    coop::CCooperativeClientFactory::GetInstance(&factory);
    Ref<StringFactory> strings;
    StringFactory::GetInstance(&strings);
    Ref<CollectionFactory> collections;
    CollectionFactory::GetInstance(&collections);
    Ref<CRecordingLogger> logger(new CRecordingLogger());
    qvltest::SetImport(factory.Get(), "StringFactory", static_cast<IStringFactory*>(strings.Get()));
    qvltest::SetImport(factory.Get(), "CollectionFactory", static_cast<ICollectionFactory*>(collections.Get()));
    qvltest::SetImport(factory.Get(), "Logger", static_cast<ILogger*>(logger.Get()));
    return logger;
}

int CEventRecorder::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<INotifiable3>(INotifiable3::IID(), this), QueryPart<INotifiable3>(IObject::IID(), this),
         QueryPart<INotifiable3>(IObjectBase::IID(), this)});
}

int CEventRecorder::Notify(IObject*, const char*, const char* eventName, IObject* argument, uintptr_t)
{
    {
        // The inner scope releases the lock before the notification, so a woken waiter does not
        // block at once on a mutex still held here.
        std::lock_guard<std::mutex> guard(m_lock);
        m_seen[eventName].emplace_back(argument);
    }
    m_changed.notify_all();
    return 0;
}

void CEventRecorder::Watch(coop::ICooperativeClient* client)
{
    for (const EventOperation& event : kEvents)
        (client->*event.operation)(this, 0, true);
}

void CEventRecorder::Unwatch(coop::ICooperativeClient* client)
{
    for (const EventOperation& event : kEvents)
        (client->*event.operation)(this, 0, false);
}

int CEventRecorder::Count(const std::string& event)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Using find keeps a query for an unseen event from adding an empty entry to the map.
    auto found = m_seen.find(event);
    return found == m_seen.end() ? 0 : static_cast<int>(found->second.size());
}

bool CEventRecorder::WaitFor(const std::string& event, int count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The count is a total since the recorder was made, not since this call. If two events have
    // already arrived, waiting for 2 returns at once; to await one more, pass 3.
    return m_changed.wait_for(lock, timeout, [&] { return static_cast<int>(m_seen[event].size()) >= count; });
}

Ref<IObject> CEventRecorder::Last(const std::string& event)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_seen.find(event);
    // The empty check matters because WaitFor indexes the map and so leaves an empty vector for an
    // event that has not come; calling back on it would be undefined.
    return found == m_seen.end() || found->second.empty() ? Ref<IObject>() : found->second.back();
}

bool NodeServer::NodeInstalled() { return std::system("command -v node >/dev/null 2>&1") == 0; }

// Call Kill before starting the same object again, since the process id and pipe are overwritten.
// After a failed start, Kill or the destructor still cleans up what was opened.
std::string NodeServer::Start(const std::string& mode, std::vector<std::string> arguments)
{
    const char* script = std::getenv("QVL_COOP_TEST_SERVER");
    const char* modules = std::getenv("QVL_COOP_NODE_MODULES");
    if (script == nullptr || modules == nullptr)
        return "QVL_COOP_TEST_SERVER and QVL_COOP_NODE_MODULES are not set";
    if ((mode == "normal" || mode == "tls") && access((std::string(modules) + "/socket.io").c_str(), R_OK) != 0)
        return std::string("the test server's packages are missing in ") + modules +
               ": run scripts/install-coop-test-server.sh";
    int pipeEnds[2];
    // Close-on-exec keeps the original pipe ends out of node; only the copy made on descriptor 1
    // survives there.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return "no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    std::vector<std::string> environment = {std::string("NODE_PATH=") + modules};
    // An inherited NODE_PATH is dropped so that the child sees just the one set above.
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string(*entry).rfind("NODE_PATH=", 0) != 0)
            environment.emplace_back(*entry);
    // These pointers lead into the strings of environment, which must not change until the spawn;
    // the same goes for argv and arguments.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), {"node", script, mode});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&m_pid, "node", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the read below would never see end of file when
    // node exits early.
    close(pipeEnds[1]);
    m_output = pipeEnds[0];
    if (spawned != 0) {
        m_pid = -1;
        return "node could not be started";
    }
    // Node prints the port once it listens, or ends: on a loaded machine
    // loading the server's packages alone takes many seconds.
    std::string line;
    pollfd ready{m_output, POLLIN, 0};
    // The timeout is five minutes for each wait, not for the whole loop. A read may bring only
    // part of the line, so pieces are gathered until a newline.
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 300000) > 0) {
        char buffer[128];
        const ssize_t got = read(m_output, buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, static_cast<size_t>(got));
    }
    if (line.rfind("PORT ", 0) != 0)
        return "the test server did not start: " + line;
    // Skips the five characters of "PORT ", so "PORT 8123" yields 8123.
    m_port = std::atoi(line.c_str() + 5);
    return "";
}

void NodeServer::Kill()
{
    // The guard matters: kill with -1 would signal every process the user may signal. Waiting
    // afterwards reaps the child, and resetting the fields makes a second Kill, such as the
    // destructor's, do nothing.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    if (m_output >= 0) {
        close(m_output);
        m_output = -1;
    }
}

Ref<coop::ICooperativeClient> MakeClient(const std::string& endpoint, bool logging)
{
    Ref<coop::CCooperativeClientFactory> factory;
    coop::CCooperativeClientFactory::GetInstance(&factory);
    Ref<coop::ICooperativeClient> client;
    factory->CreateClient(logging, coop::kServerCustom, endpoint.c_str(), client.OutParam());
    return client;
}

// A null object and a null string both read as "".
std::string Text(IString* text) { return text != nullptr && text->GetString() != nullptr ? text->GetString() : ""; }

namespace {

size_t Collect(char* data, size_t size, size_t count, void* body)
{
    // libcurl may deliver the body in several pieces without a terminating zero, hence the
    // explicit length. Returning any other number than the bytes offered would abort the transfer.
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string HttpGet(const std::string& address, long* status)
{
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    // Must precede the cleanup, which frees the handle. The status is 0 if no response came, which
    // tells a failed connection from an empty body.
    if (status != nullptr)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
    curl_easy_cleanup(curl);
    return body;
}

}  // namespace sltest
