// Path and folder helpers. Paths use "/" as separator; failures are reported
// through the bool results, never by exceptions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Every "/" becomes "\" (for settings keys and texts of the stored formats).
void ToBackslashes(std::string& text);

namespace FileSystem {

extern const std::string kSeparator;

void AssignPath(std::string& target, const char* source);
void AssignPath(std::string& target, const std::string& source);
// directory + "/" (unless empty or already there) + name + "." + extension
// (the dot unless it is there, nothing for an empty extension).
std::string MakePath(const std::string& directory, const std::string& name, const std::string& extension);
// The part before the last "/"; "/" for an entry of the root; "" without one.
std::string GetDirectory(const std::string& path);
std::string GetFileName(const std::string& path);
std::string GetExtension(const std::string& path);
std::string GetTitle(const std::string& path);
void SplitPath(const std::string& path, std::string* directory, std::string* name, std::string* extension);

bool IsFile(const std::string& path);
// Opens a file for reading only when it is a regular file (links followed).
// A FIFO, a device, a socket or a folder is refused (errno EINVAL) without
// ever blocking on it. The descriptor (close-on-exec), or -1 with errno set.
int OpenRegularFile(const std::string& path);
// Reads a whole regular file of at most maxBytes bytes into content; false
// for anything else (errno EINVAL for a file that is not regular, EFBIG for
// a larger one), content then empty.
bool ReadRegularFile(const std::string& path, std::string& content, size_t maxBytes);
// How a log file is opened: afresh (emptied), or to be appended to.
enum class LogFileMode { Emptied, Appended };
// Whether a refusal is said on standard output, or left to the caller (the
// system logger, whose files that cannot be opened drop their lines
// without a word).
enum class LogFileRefusal { Said, Unsaid };
// Opens a file of the log, cache or statistics folders for writing
// (close-on-exec), making its folder when missing (Utilities::GetLogFilePath
// says where a configured name goes): emptied, or with every write appended
// at its end. A symbolic link is refused, never followed, and the
// open never blocks: only a regular file (or a new one) is taken, so that a
// log neither empties nor grows what a link points at, nor holds the program
// on a FIFO without a reader. A refusal writes one line to standard output
// that names the file and says why (once in a process for one file and
// reason), unless it is to go unsaid. The descriptor, or -1 with the reason
// in refusal.
int OpenLogFile(const std::string& path, std::string* refusal = nullptr, LogFileMode mode = LogFileMode::Emptied,
                LogFileRefusal say = LogFileRefusal::Said);
// Writes text into such a file, opened for this one write (emptied first, or
// appended); false when it is refused or the write fails.
bool WriteLogFile(const std::string& path, const std::string& text, LogFileMode mode = LogFileMode::Emptied);
// How a replacement of a file's content ended.
enum class ReplaceResult { Replaced, NotCreated, NotWritten };
// Replaces what the file at path holds with content without ever leaving it
// half written: the content goes into a new file beside it, which is flushed
// to disk, given the permissions of the file it replaces (a new file gets
// those of any new document) and renamed over the path only after every byte
// was written. A path that is a symbolic link keeps the link and the file it
// points to is replaced. The temporary is named "." + file name +
// ".facetdesk-part-" + six random characters; such temporaries that an
// earlier replacement of the same file left behind (the program was killed
// between writing and renaming) go first, once no one has written them for an
// hour. No other file is ever removed. NotCreated: no temporary could be
// made beside the file (a missing or read-only folder); NotWritten: a write,
// flush or rename failed. In both cases the file at path is as it was, no
// temporary is left and errno tells why.
ReplaceResult ReplaceFile(const std::string& path, const std::string& content);
// The same replacement for a writer that makes its file piece by piece (a
// movie's muxer): Open makes the temporary beside the file (false, errno set,
// as NotCreated above), the writer writes the temporary, through Descriptor()
// or by its path, and Commit flushes it, gives it the permissions and renames
// it over the path (Replaced, or NotWritten with errno set). Until a Commit
// has replaced the file, Abandon or the destruction removes the temporary and
// the file at path stays as it was.
class CFileReplacement {
public:
    explicit CFileReplacement(const std::string& path);
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    bool Open();
    int Descriptor() const { return m_descriptor; }
    const std::string& TemporaryPath() const { return m_temporary; }
    ReplaceResult Commit();
    void Abandon();

private:
    std::string m_destination;
    std::string m_temporary;
    int m_descriptor = -1;
};
bool IsDirectory(const std::string& path);
// The permission bits a file written at the path should get: those of the
// file already there (links followed), which it replaces; else those any
// program gives a new file, 0666 less the process's umask.
unsigned ModeForWriting(const std::string& path);
bool ChangeDirectory(const std::string& path);
bool MakeDirectory(const std::string& path);
bool RemoveDirectory(const std::string& path);
bool RemoveDirectory(const char* path);
bool RemoveFile(const std::string& path);
bool RemoveFile(const char* path);
bool Delete(const std::string& path, bool recursive);
// Removes everything in the folder and the folder; a folder whose listing
// cannot start (it does not exist, it is a file or a link) has nothing to
// remove and counts as done. Symbolic links are removed, never followed.
bool DeleteTree(const char* directory);
bool CreateDirectories(const std::string& path);
// Completes a relative path against the base folder (the current folder when
// base is empty) and removes "." and ".." steps; false, path unchanged, when
// the base is not a folder.
bool MakeFullPath(std::string& path, const std::string& base);
bool GetCurrentDirectory(std::string& path);
// The file of a module handle from dlopen (null: the program itself).
bool GetModulePath(std::string& path, void* module);
bool GetExecutablePath(std::string& path);
// With number 0 a new empty file with a unique name is created in the
// temporary folder (mkstemp); otherwise the name is prefix, the number in
// hexadecimal and ".tmp" inside the user's private temporary folder.
bool MakeTempFileName(std::string& path, const char* prefix, unsigned number);
// Names of the folder's entries in name order, filtered by a wildcard.
bool ListDirectory(const std::string& directory, std::vector<std::string>& names, const char* pattern = nullptr);

// "*" any run, "?" one character; letters compare without case, and "\" is
// an ordinary character, except that a pattern ending in it matches nothing. 1 match, 0 mismatch, 2 mismatch after the
// text ran out under a "*", which ends the search. Stars are not merged: a star takes only starting points that still
// have a character, so "abc**" does not match "abc".
int MatchWildcard(const char* pattern, const char* text);
bool Matches(const std::string& path, const std::string& pattern);

}  // namespace FileSystem
