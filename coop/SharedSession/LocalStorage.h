// Finds the files that a file link names in this station's own local
// folders, instead of downloading them. The folder and the name come from
// another station, so neither may step out of a local folder, and the name
// is compared as it stands, never read as a pattern.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace coop {

struct LinkedFileEntry {
    QString fileName;
    int64_t fileSize = 0;
    QString checksum;  // MD5 as hexadecimal, or empty
};

// True when the name is one plain file name: not empty, not "." or "..",
// without "/", "\" or a NUL.
bool IsSafeLinkName(const QString& name);
// True when no component of the folder (split at "/" and "\") is "..".
bool IsSafeLinkFolder(const QString& folder);

// True when the candidate is a regular file of the entry's size and, when the
// entry has a checksum, of that MD5.
bool IsSameFile(const LinkedFileEntry& entry, const QString& candidate);

// First the link's folder below each root, then with its leading components
// stripped one by one, then a walk of each root for files of the entry's name
// (compared literally, without regard to letter case). Empty when no local
// file matches or the link's name or folder is refused.
QString FindLinkedFile(const QStringList& roots, const QString& folderFull, const LinkedFileEntry& entry);

}  // namespace coop
