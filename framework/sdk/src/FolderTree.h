// Private helpers of the file-system utilities: removal of folder trees that
// never follows a symbolic link, and per-user private folders.
#pragma once

#include <string>
#include <vector>

namespace qvl {
namespace internal {

enum class TreeResult { Ok, ListFailed, FileFailed, FolderFailed, SelfFailed };

// Removes what the folder holds, depth first in name order, working on
// descriptors: entries are examined with lstat semantics, a symbolic link
// (also one to a folder) is removed as a link and never entered. With
// stopAtFile a file that cannot be removed ends the work; otherwise it is
// skipped. With removeSelf the folder goes too. A path that is itself a
// symbolic link is refused (ListFailed).
TreeResult RemoveTree(const std::string& folder, bool stopAtFile, bool removeSelf);

// Entry names of a folder except "." and "..", sorted; false when it cannot
// be listed.
bool ListNames(const std::string& folder, std::vector<std::string>* names);
// The same for a folder open as fd, which stays open.
bool ListNamesAt(int fd, std::vector<std::string>* names);

// Makes sure that path is a real folder (not a link) owned by the effective
// user and closed to everybody else, creating it with mode 0700 when missing.
bool EnsurePrivateFolder(const std::string& path);

// The user's temporary folder with a final "/": $TMPDIR or /tmp.
std::string TempFolder();

}  // namespace internal
}  // namespace qvl
