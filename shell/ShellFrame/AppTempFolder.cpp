/*
 * Builds the path of a per-user temporary folder from TMPDIR, the executable's name and the user
 * id, empties that folder through directory descriptors, and counts the user's processes that run
 * the same executable. Path returns a string with a trailing slash, which Clear accepts and trims
 * before it opens the folder and hands the descriptor to a recursive helper. Failures come back as
 * an empty string or false, and nothing is remembered between calls. Clear does not look for other
 * processes using the folder, so a caller asks IsSingleInstance first.
 */
#include "AppTempFolder.h"

#include <qvl/platform/Platform.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string ProgramName()
{
    const std::string exe = qvl::platform::ExecutablePath();
    const size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

// Empties the folder open as dirFd, descending only into real folders.
bool ClearAt(int dirFd)
{
    // On success the stream owns dirFd and closedir closes it; only the failure branch closes it
    // by hand. Callers never close a descriptor they passed in.
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // Should the entry become a link after fstatat looked at it, O_NOFOLLOW makes this
            // open fail instead of leaving the tree.
            const int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !ClearAt(child)) {
                // A failure is remembered but does not stop the loop, so the remaining entries are
                // still deleted.
                ok = false;
                continue;
            }
            if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        } else if (unlinkat(dirfd(dir), name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

}  // namespace

namespace AppTempFolder {

std::string Path()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    // With TMPDIR "/var/tmp//", program "demo" and user 1000, the result is "/var/tmp/demo-1000/".
    // A relative or empty TMPDIR gives way to /tmp.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string folder = base + "/" + ProgramName() + "-" + std::to_string(getuid());
    // An existing entry is acceptable here; the checks below decide whether it can be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat st;
    // lstat looks at the name itself, so a link to a folder is refused even when its target
    // belongs to the user.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return std::string();
    if ((st.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0)
        return std::string();
    return folder + "/";
}

bool Clear(const std::string& folder, bool removeFolder)
{
    if (folder.empty())
        return false;
    std::string path = folder;
    // The slash must go: with it, open would resolve a link in the last place despite O_NOFOLLOW.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ClearAt(fd);
    // rmdir only removes an empty folder, so anything ClearAt left behind makes this fail too.
    if (removeFolder && rmdir(path.c_str()) != 0)
        ok = false;
    return ok;
}

bool IsSingleInstance()
{
    const std::string self = qvl::platform::ExecutablePath();
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return true;
    int count = 0;
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        struct stat st;
        // Processes of other users, and those that ended since readdir, are passed over.
        if (stat(("/proc/" + pid).c_str(), &st) != 0 || st.st_uid != getuid())
            continue;
        char target[4096];
        const ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), target, sizeof(target) - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (self == target)
            ++count;
    }
    closedir(proc);
    // The calling process finds itself in /proc, so a count of 1 means it is alone and 2 means
    // another copy runs.
    return count <= 1;
}

}  // namespace AppTempFolder
