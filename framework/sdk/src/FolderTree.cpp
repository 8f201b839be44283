/*
 * Lists folders and deletes folder trees through open descriptors, and prepares per-user temporary
 * folders. RemoveTree opens the top folder and RemoveContents recurses from it, addressing each
 * entry relative to its parent's descriptor, so renaming a parent path midway cannot redirect the
 * work. Listing and removal share ListFd, which leaves the caller's descriptor open.
 */
#include "FolderTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvl {
namespace internal {

namespace {

bool ListFd(int fd, std::vector<std::string>* names)
{
    // closedir also closes the descriptor given to fdopendir, so a duplicate goes in and fd stays
    // usable. Both share one read position, so fd must not have been read before.
    const int own = dup(fd);
    if (own < 0)
        return false;
    DIR* dir = fdopendir(own);
    if (dir == nullptr) {
        close(own);
        return false;
    }
    // readdir returns null both at the end and on an error; only errno tells them apart.
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names->push_back(name);
    }
    const bool ok = errno == 0;
    closedir(dir);
    std::sort(names->begin(), names->end());
    return ok;
}

TreeResult RemoveContents(int fd, bool stopAtFile)
{
    // The names are all taken before the first removal, so deleting cannot disturb the listing.
    std::vector<std::string> names;
    if (!ListFd(fd, &names))
        return TreeResult::ListFailed;
    for (const std::string& name : names) {
        struct stat status;
        if (fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (stopAtFile)
                return TreeResult::FileFailed;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                return TreeResult::FolderFailed;
            const TreeResult inner = RemoveContents(child, stopAtFile);
            close(child);
            // A skipped file surfaces here: with stopAtFile false, an undeletable a/b/c still
            // gives Ok for the contents of b, then removing the non-empty b fails and the result
            // is FolderFailed.
            if (inner != TreeResult::Ok || unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
                return TreeResult::FolderFailed;
        } else if (unlinkat(fd, name.c_str(), 0) != 0 && stopAtFile) {
            return TreeResult::FileFailed;
        }
    }
    return TreeResult::Ok;
}

std::string WithoutFinalSlashes(std::string path)
{
    // With a final slash, "link/" would be resolved through the link despite O_NOFOLLOW. "dir//"
    // becomes "dir", while "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

TreeResult RemoveTree(const std::string& folder, bool stopAtFile, bool removeSelf)
{
    const std::string path = WithoutFinalSlashes(folder);
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return TreeResult::ListFailed;
    const TreeResult result = RemoveContents(fd, stopAtFile);
    close(fd);
    if (result != TreeResult::Ok)
        return result;
    if (removeSelf && rmdir(path.c_str()) != 0)
        return TreeResult::SelfFailed;
    return TreeResult::Ok;
}

bool ListNamesAt(int fd, std::vector<std::string>* names) { return ListFd(fd, names); }

bool ListNames(const std::string& folder, std::vector<std::string>* names)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ListFd(fd, names);
    close(fd);
    return ok;
}

bool EnsurePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return false;
    // Mode 0755 & 077 is 055, so the folder is tightened; 0700 gives 0 and is left alone.
    if ((status.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string TempFolder()
{
    const char* configured = std::getenv("TMPDIR");
    std::string folder = configured != nullptr && configured[0] == '/' ? configured : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace internal
}  // namespace qvl
