// Replacing a file's content through a temporary file beside it.
#include <qvl/utils/FileSystem.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace FileSystem {

namespace {

// The file that a write to path must replace: a chain of links is followed
// to its end, which may not exist yet.
std::string WriteTarget(const std::string& path)
{
    std::error_code error;
    fs::path target = fs::absolute(path, error);
    if (error)
        return path;
    struct stat linkInfo;
    for (int hops = 0; hops < 40 && lstat(target.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error)
            return path;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    const fs::path resolved = fs::weakly_canonical(target, error);
    return error ? path : resolved.string();
}

// The mark in the name of every temporary that a replacement makes: "." +
// file name + kTemporaryMark + six mkstemp characters, a name that only this
// program gives. A bare "." + file name + "." + six letters or digits is no
// sign of ours: people name their own copies so (".notes.txt.backup").
const char kTemporaryMark[] = ".facetdesk-part-";
constexpr size_t kRandomLength = 6;

// A temporary this old is no longer written by any save: a muxer writes its
// file as it goes, and a project or a model is written in one go.
constexpr time_t kStaleSeconds = 60 * 60;

// The temporary's name before its random part. A file name too long to take
// the mark is cut, at a character's start, so that its temporary still fits
// in a folder entry.
std::string TemporaryPrefix(const fs::path& target)
{
    std::string name = target.filename().string();
    const size_t room = NAME_MAX - 1 - (sizeof kTemporaryMark - 1) - kRandomLength;
    if (name.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return "." + name + kTemporaryMark;
}

// Removes what an earlier replacement of the same file left behind when it
// was killed between writing and renaming: only a name with our mark, and
// only a regular file of this user with no other name that nothing has
// written for an hour, so that a save still running in another FacetDesk
// keeps its temporary.
void RemoveStaleTemporaries(const fs::path& target)
{
    const std::string prefix = TemporaryPrefix(target);
    const time_t now = time(nullptr);
    std::error_code error;
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool ours = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            ours = ours && std::isalnum(static_cast<unsigned char>(name[i]));
        struct stat info;
        if (ours && lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            info.st_nlink == 1 && now - info.st_mtime >= kStaleSeconds)
            unlink(it->path().c_str());
    }
}

bool WriteAll(int fd, const std::string& content)
{
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

CFileReplacement::CFileReplacement(const std::string& path) : m_destination(WriteTarget(path)) {}

CFileReplacement::~CFileReplacement() { Abandon(); }

bool CFileReplacement::Open()
{
    Abandon();
    const fs::path target(m_destination);
    RemoveStaleTemporaries(target);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary = (folder / (TemporaryPrefix(target) + std::string(kRandomLength, 'X'))).string();
    m_descriptor = mkostemp(&temporary[0], O_CLOEXEC);
    if (m_descriptor < 0)
        return false;
    m_temporary = temporary;
    return true;
}

ReplaceResult CFileReplacement::Commit()
{
    if (m_descriptor < 0) {
        errno = EBADF;
        return ReplaceResult::NotWritten;
    }
    bool ok = fsync(m_descriptor) == 0;
    int error = ok ? 0 : errno;
    if (close(m_descriptor) != 0 && ok) {
        ok = false;
        error = errno;
    }
    m_descriptor = -1;
    // The new file keeps the permissions of the one it replaces; a first
    // save gets those of any new document.
    const mode_t mode = ModeForWriting(m_destination);
    if (ok && (chmod(m_temporary.c_str(), mode) != 0 || std::rename(m_temporary.c_str(), m_destination.c_str()) != 0)) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        Abandon();
        errno = error;
        return ReplaceResult::NotWritten;
    }
    m_temporary.clear();
    return ReplaceResult::Replaced;
}

void CFileReplacement::Abandon()
{
    const int error = errno;
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
    m_temporary.clear();
    errno = error;
}

ReplaceResult ReplaceFile(const std::string& path, const std::string& content)
{
    CFileReplacement replacement(path);
    if (!replacement.Open())
        return ReplaceResult::NotCreated;
    if (!WriteAll(replacement.Descriptor(), content)) {
        // Abandon keeps errno: the write's reason is the answer.
        replacement.Abandon();
        return ReplaceResult::NotWritten;
    }
    return replacement.Commit();
}

}  // namespace FileSystem
