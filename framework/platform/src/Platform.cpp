/*
 * Wraps Linux system and C library calls, reporting failure as an empty string or false. The
 * functions do not depend on each other; the state kept here is a thread id cached per thread,
 * which also keys the message queues, and one process-wide mutex.
 */
#include "qvl/platform/Platform.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace qvl {
namespace platform {

uint32_t GetCurrentThreadId()
{
    static thread_local uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ModulePath(const void* addressInModule)
{
    Dl_info info{};
    if (::dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    char resolved[PATH_MAX];
    // The loader may report a relative or symlinked name; if it cannot be resolved, that name is
    // returned unchanged.
    if (::realpath(info.dli_fname, resolved) != nullptr)
        return resolved;
    return info.dli_fname;
}

std::string FolderOf(const std::string& path)
{
    auto pos = path.find_last_of('/');
    if (pos == std::string::npos)
        return std::string();
    // "/tool" gives "/" rather than an empty string, which would mean a bare name.
    if (pos == 0)
        return "/";
    return path.substr(0, pos);
}

bool SetEnvironmentVariable(const char* name, const char* value)
{
    if (name == nullptr || *name == '\0')
        return false;
    // Null removes the variable, while "" sets it to an empty value.
    if (value == nullptr)
        return ::unsetenv(name) == 0;
    return ::setenv(name, value, 1) == 0;
}

void SetConsoleColor(ConsoleColor color)
{
    // Keeps escape codes out of redirected output.
    if (!::isatty(STDOUT_FILENO))
        return;
    const char* code = "\033[0m";
    switch (color) {
    case ConsoleColor::Yellow:
        code = "\033[1;33m";
        break;
    case ConsoleColor::Red:
        code = "\033[1;31m";
        break;
    case ConsoleColor::Green:
        code = "\033[1;32m";
        break;
    case ConsoleColor::Default:
        break;
    }
    std::fputs(code, stdout);
    std::fflush(stdout);
}

std::mutex& WeakReferenceLock()
{
    static std::mutex* lock = new std::mutex;  // never destroyed: used until the last object goes
    return *lock;
}

}  // namespace platform
}  // namespace qvl
