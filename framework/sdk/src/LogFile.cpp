// The one opener of the files that the program writes into its log, cache
// and statistics folders, and where the log folder is. It stands alone,
// without the platform layer, so that the plain libraries that keep logs
// there (the ray tracer's, the surface library's self-test report) find
// and open their files through it too.
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {

namespace {

// What stands at a path that is no regular file, as a reason of a refusal.
std::string NotRegularReason(mode_t mode)
{
    if (S_ISLNK(mode))
        return "it is a symbolic link, which a log never follows";
    if (S_ISFIFO(mode))
        return "it is a FIFO, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    if (S_ISDIR(mode))
        return "it is a folder, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    return "it is not a regular file";
}

// A file that is written piece by piece (or tried again at every message) is
// opened for every piece: its refusal is said the first time, not at every
// piece after it.
bool SaidBefore(const std::string& path, const std::string& reason)
{
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> said;
    const std::lock_guard<std::mutex> guard(lock);
    return !said.emplace(path, reason).second;
}

int RefuseLogFile(const std::string& path, const std::string& reason, std::string* refusal, LogFileRefusal say)
{
    if (say == LogFileRefusal::Said && !SaidBefore(path, reason))
        std::cout << "The log file \"" << path << "\" is not written: " << reason << "." << std::endl;
    if (refusal != nullptr)
        *refusal = reason;
    return -1;
}

}  // namespace

int OpenLogFile(const std::string& path, std::string* refusal, LogFileMode mode, LogFileRefusal say)
{
    if (path.empty())
        return RefuseLogFile(path, "no file is named", refusal, say);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    // Not emptied until the file is known to be regular; O_NONBLOCK so that
    // a FIFO without a reader fails at once instead of blocking.
    const int append = mode == LogFileMode::Appended ? O_APPEND : 0;
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | append | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        struct stat status;
        if (lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return RefuseLogFile(path, NotRegularReason(status.st_mode), refusal, say);
        return RefuseLogFile(path, std::strerror(error), refusal, say);
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        return RefuseLogFile(path, std::strerror(error), refusal, say);
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        return RefuseLogFile(path, NotRegularReason(status.st_mode), refusal, say);
    }
    const int flags = fcntl(fd, F_GETFL);
    if ((mode == LogFileMode::Emptied && ftruncate(fd, 0) != 0) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        close(fd);
        return RefuseLogFile(path, std::strerror(error), refusal, say);
    }
    return fd;
}

bool WriteLogFile(const std::string& path, const std::string& text, LogFileMode mode)
{
    const int fd = OpenLogFile(path, nullptr, mode);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t written = 0; ok && written < text.size();) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<size_t>(n);
    }
    return close(fd) == 0 && ok;
}

}  // namespace FileSystem

namespace Utilities {

std::string GetLogDirectory()
{
    const char* logs = std::getenv("QVL_LOG_DIR");
    if (logs != nullptr && logs[0] != '\0')
        return logs;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/FacetDesk";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.cache/FacetDesk";
}

std::string GetLogFilePath(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return name;
    return GetLogDirectory() + "/" + name;
}

}  // namespace Utilities
