#include <qvl/utils/FileSystem.h>

#include "FolderTree.h"

#include <qvl/platform/Platform.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

void ToBackslashes(std::string& text)
{
    for (char& c : text) {
        if (c == '/')
            c = '\\';
    }
}

namespace FileSystem {

const std::string kSeparator = "/";

void AssignPath(std::string& target, const char* source) { target = source != nullptr ? source : ""; }
void AssignPath(std::string& target, const std::string& source) { target = source; }

std::string MakePath(const std::string& directory, const std::string& name, const std::string& extension)
{
    std::string path = directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    if (!extension.empty()) {
        if (extension[0] != '.')
            path += '.';
        path += extension;
    }
    return path;
}

std::string GetDirectory(const std::string& path)
{
    const size_t last = path.rfind('/');
    if (last == std::string::npos)
        return std::string();
    if (last == 0)
        return kSeparator;
    return path.substr(0, last);
}

std::string GetFileName(const std::string& path)
{
    const size_t last = path.rfind('/');
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string GetExtension(const std::string& path)
{
    const std::string name = GetFileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string GetTitle(const std::string& path)
{
    const std::string name = GetFileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void SplitPath(const std::string& path, std::string* directory, std::string* name, std::string* extension)
{
    if (directory != nullptr)
        *directory = GetDirectory(path);
    if (name != nullptr)
        *name = extension != nullptr ? GetTitle(path) : GetFileName(path);
    if (extension != nullptr)
        *extension = GetExtension(path);
}

bool IsFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

int OpenRegularFile(const std::string& path)
{
    // Non-blocking, so that opening a FIFO cannot wait for a writer; the
    // type is checked on the open file, so a swapped name cannot slip a
    // special file past the check.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::string& path, std::string& content, size_t maxBytes)
{
    content.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    // A file already larger is refused unread: reading its first maxBytes
    // would take that much memory, and the time, for nothing.
    struct stat status;
    if (fstat(fd, &status) == 0 && static_cast<uint64_t>(status.st_size) > maxBytes) {
        close(fd);
        errno = EFBIG;
        return false;
    }
    std::string read;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        if (got == 0)
            break;
        // The size is checked while reading: a file that grows after it was
        // opened is still cut off at the limit.
        if (read.size() + static_cast<size_t>(got) > maxBytes) {
            close(fd);
            errno = EFBIG;
            return false;
        }
        read.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    content.swap(read);
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool ChangeDirectory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }
bool MakeDirectory(const std::string& path) { return path.empty() || mkdir(path.c_str(), 0777) == 0; }
bool RemoveDirectory(const std::string& path) { return !path.empty() && rmdir(path.c_str()) == 0; }
bool RemoveDirectory(const char* path) { return path != nullptr && RemoveDirectory(std::string(path)); }
bool RemoveFile(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }
bool RemoveFile(const char* path) { return path != nullptr && RemoveFile(std::string(path)); }

bool Delete(const std::string& path, bool recursive)
{
    if (path.empty())
        return false;
    return recursive ? DeleteTree(path.c_str()) : RemoveDirectory(path);
}

unsigned ModeForWriting(const std::string& path)
{
    struct stat status;
    if (!path.empty() && stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    // Read without changing it: umask() itself would race with other threads.
    mode_t mask = 022;
    if (FILE* file = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, file) != nullptr)
            if (std::strncmp(line, "Umask:", 6) == 0)
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
        std::fclose(file);
    }
    return 0666 & ~mask;
}

bool DeleteTree(const char* directory)
{
    // No name would make the search start at the root.
    if (directory == nullptr || directory[0] == '\0')
        return true;
    // A folder whose listing cannot start (none there, a file, a link, which
    // is never followed) holds nothing to delete.
    const qvl::internal::TreeResult result = qvl::internal::RemoveTree(directory, false, true);
    return result == qvl::internal::TreeResult::Ok || result == qvl::internal::TreeResult::ListFailed;
}

bool CreateDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    std::string full = path;
    if (!MakeFullPath(full, std::string()))
        return false;
    std::string built;
    size_t start = 1;  // the full path begins with the root
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        if (end > start) {
            built += '/' + full.substr(start, end - start);
            if (!IsDirectory(built) && mkdir(built.c_str(), 0777) != 0)
                return false;
        }
        start = end + 1;
    }
    return true;
}

bool MakeFullPath(std::string& path, const std::string& base)
{
    std::string folder = base;
    if (folder.empty()) {
        if (!GetCurrentDirectory(folder))
            return false;
    } else if (!IsDirectory(folder) || access(folder.c_str(), X_OK) != 0) {
        // A base that could not be made the current folder is refused; the
        // process's own current folder is never changed for it, as that would
        // move every other thread's relative paths meanwhile.
        return false;
    }
    const std::string joined = !path.empty() && path[0] == '/' ? path : folder + "/" + path;
    // Lexical completion (as the system's full-path call does): no link is
    // resolved and the path need not exist.
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string step = joined.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string full;
    for (const std::string& step : steps)
        full += '/' + step;
    if (full.empty() || (!joined.empty() && joined.back() == '/' && full != "/"))
        full += '/';
    path = full;
    return true;
}

bool GetCurrentDirectory(std::string& path)
{
    char* current = getcwd(nullptr, 0);
    if (current == nullptr)
        return false;
    path = current;
    std::free(current);
    return true;
}

bool GetModulePath(std::string& path, void* module)
{
    if (module == nullptr)
        return GetExecutablePath(path);
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
        map->l_name[0] == '\0')
        return false;
    path = map->l_name;
    return true;
}

bool GetExecutablePath(std::string& path)
{
    const std::string executable = qvl::platform::ExecutablePath();
    if (executable.empty())
        return false;
    path = executable;
    return true;
}

bool MakeTempFileName(std::string& path, const char* prefix, unsigned number)
{
    const std::string folder = qvl::internal::TempFolder();
    const std::string start = prefix != nullptr ? std::string(prefix).substr(0, 3) : std::string();
    if (number == 0) {
        // A name of the shared folder is only safe when made and opened at once.
        std::string pattern = folder + start + "XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0)
            return false;
        close(fd);
        path = name.data();
        return true;
    }
    // A caller-chosen, predictable name is only safe in a folder of our own.
    const std::string own = folder + "qvl-" + std::to_string(geteuid());
    if (!qvl::internal::EnsurePrivateFolder(own))
        return false;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", number);
    path = own + "/" + start + hex + ".tmp";
    return true;
}

bool ListDirectory(const std::string& directory, std::vector<std::string>& names, const char* pattern)
{
    names.clear();
    std::vector<std::string> entries;
    if (!qvl::internal::ListNames(directory.empty() ? "." : directory, &entries))
        return false;
    for (const std::string& entry : entries) {
        if (pattern == nullptr || MatchWildcard(pattern, entry.c_str()) == 1)
            names.push_back(entry);
    }
    return true;
}

namespace {

// Compares one pattern element at p with the character c; sets the element's
// length. A backslash is a character like any other, so that a pattern made
// from a name that holds one matches that name, but one that ends the pattern
// matches nothing.
bool ElementMatches(const char* p, char c, int* length)
{
    *length = 1;
    if (*p == '?')
        return true;
    if (*p == '\\' && p[1] == '\0')
        return false;
    return std::toupper(static_cast<unsigned char>(*p)) == std::toupper(static_cast<unsigned char>(c));
}

// A star tries the rest of the pattern from every character that is left and
// takes the first answer that is not a mismatch. A 2 (the text ran out under
// a star) ends the search at once: no later start could do better, which is
// also what keeps many stars from trying every split of the text.
int MatchFrom(const char* p, const char* t)
{
    for (;;) {
        if (*p == '\0')
            return *t == '\0' ? 1 : 0;
        if (*p == '*') {
            if (p[1] == '\0')
                return 1;
            if (*t == '\0')
                return 2;
            for (; *t != '\0'; ++t) {
                const int result = MatchFrom(p + 1, t);
                if (result != 0)
                    return result;
            }
            return 2;
        }
        int length = 0;
        if (*t == '\0' || !ElementMatches(p, *t, &length))
            return 0;
        p += length;
        ++t;
    }
}

}  // namespace

int MatchWildcard(const char* pattern, const char* text)
{
    if (pattern == nullptr || text == nullptr)
        return 0;
    return MatchFrom(pattern, text);
}

bool Matches(const std::string& path, const std::string& pattern)
{
    return MatchWildcard(pattern.c_str(), path.c_str()) == 1;
}

}  // namespace FileSystem
