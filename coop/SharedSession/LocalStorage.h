// Finds the files that a file link names in this station's own local
// folders, instead of downloading them. The folder and the name come from
// another station, so neither may step out of a local folder, and the name
// is compared as it stands, never read as a pattern.
#pragma once

#include <config/IConfig.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ILoaders.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>

class QWidget;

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

// The setting that holds the local folders: one serialised collection of
// string variants as the member "obj".
constexpr const char* kLocalFoldersKey = "CoopMode\\LocalFolders";

struct LocalStorageParts {
    qvl::Ref<config::IConfig1> settings;
    qvl::Ref<qvl::ISerializerFactory> serializers;
    qvl::Ref<qvl::ICollectionFactory> collections;
    qvl::Ref<qvl::IVariantFactory> variants;
    // Where the folder browser opens, shared with the file dialogs; optional.
    qvl::Ref<vk::IIntakeHub> intake;
};

// The folders of this station in which linked files are looked for, kept in
// the application's settings store.
class CLocalStorage {
public:
    explicit CLocalStorage(LocalStorageParts parts);

    const QStringList& GetLocalFolders() const { return m_folders; }
    // The folders in sorted order, saved to the setting.
    int SetLocalFolders(const std::set<QString>& folders);

    // A missing setting gives no folders; an unreadable one leaves none and
    // fails.
    int LoadLocalFolders();
    // Writes the setting; the store writes its file when it saves itself.
    int SaveLocalFolders();
    // The local folders dialog over the current folders; accepted, the
    // folders become the dialog's (sorted, without duplicates) and are saved.
    // Returns 0 either way; *cancelled (when given) tells which.
    int EditLocalFolders(const QString& message, bool highlight, bool* cancelled, QWidget* parent);

private:
    LocalStorageParts m_parts;
    QStringList m_folders;
};

}  // namespace coop
