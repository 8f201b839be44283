/*
 * Prints prefixed, coloured lines to standard output and hands the same text to an optional
 * callback. Writing a line and replacing the callback share one process-wide state and its mutex.
 * Path shortening stands apart from that state and compares paths as plain text, without resolving
 * ".." or links.
 */
#include "ManagerLog.h"

#include <qvl/platform/Platform.h>

#include <cstdlib>
#include <iostream>
#include <limits.h>
#include <unistd.h>
#include <mutex>

namespace libmanager {

namespace {
struct LogState {
    std::mutex lock;
    std::function<void(int, const std::string&)> callback;
};
LogState& State()
{
    static LogState* state = new LogState;  // used until the very end of the process
    return *state;
}
}  // namespace

void WriteLogLine(LogKind kind, const std::string& text)
{
    // Indexed by the value of LogKind, so the order must follow the enum.
    static const char* const prefixes[] = {"[ModuleHub] ", "Warning! ", "Error! "};
    const std::string line = prefixes[static_cast<int>(kind)] + text + "\n";
    LogState& state = State();
    // One lock from prefix to end of line: lines of two threads never mix.
    std::lock_guard<std::mutex> guard(state.lock);
    if (kind == LogKind::Warning)
        qvl::platform::SetConsoleColor(qvl::platform::ConsoleColor::Yellow);
    else if (kind == LogKind::Error)
        qvl::platform::SetConsoleColor(qvl::platform::ConsoleColor::Red);
    std::cout << line << std::flush;
    if (kind != LogKind::Info)
        qvl::platform::SetConsoleColor(qvl::platform::ConsoleColor::Default);
    // Runs with the lock held: a callback that logs or sets a callback on this thread would lock
    // the non-recursive mutex twice.
    if (state.callback)
        state.callback(static_cast<int>(kind), line);
}

void SetLogCallbackImpl(std::function<void(int, const std::string&)> callback)
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Waits for a line in progress, so the old callback is not called after this returns; an empty
    // function turns reporting off.
    state.callback = std::move(callback);
}

std::string MakePathRelativeToApp(const std::string& path)
{
    std::string folder = qvl::platform::FolderOf(qvl::platform::ExecutablePath());
    if (folder.empty())
        return path;
    // The closing slash keeps "/opt/app" from matching "/opt/app2/x".
    if (folder.back() != '/')
        folder += '/';
    std::string absolute = path;
    if (!absolute.empty() && absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof(cwd)) != nullptr)
            absolute = std::string(cwd) + "/" + path;
    }
    if (absolute.compare(0, folder.size(), folder) == 0)
        return absolute.substr(folder.size());
    return path;
}

}  // namespace libmanager
