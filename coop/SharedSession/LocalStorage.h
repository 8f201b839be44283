// Finds the files that a file link names in this station's own local
// folders, instead of downloading them. The folder and the name come from
// another station, so neither may step out of a local folder, and the name
// is compared as it stands, never read as a pattern.
#pragma once

#include "FileLinkData.h"
#include "RoomFileLoading.h"

#include <config/IConfig.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/ILoaders.h>
#include <vk/client/IApplication.h>
#include <vk/coopplugin/ILocalStorage.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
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
// file matches or the link's name or folder is refused. Each phase is told
// to log before it starts.
QString FindLinkedFile(const QStringList& roots, const QString& folderFull, const LinkedFileEntry& entry,
                       const std::function<void(const QString& line)>& log = nullptr);

// The setting that holds the local folders: one serialised collection of
// string variants as the member "obj".
constexpr const char* kLocalFoldersKey = "CoopMode\\LocalFolders";

// The texts of a collection of qvl::IString, in order; null gives none.
QStringList FolderTexts(qvl::ICollection* folders);

struct LocalStorageParts {
    qvl::Ref<config::IConfig1> settings;
    qvl::Ref<qvl::ISerializerFactory> serializers;
    qvl::Ref<qvl::ICollectionFactory> collections;
    qvl::Ref<qvl::IVariantFactory> variants;
    qvl::Ref<qvl::IStringFactory> strings;
    // Where the folder browser opens, shared with the file dialogs; optional.
    qvl::Ref<vk::IIntakeHub> intake;
    // Its main window is the dialog's parent; optional.
    qvl::Ref<vk::IApplication> application;
    // Loads one item from the files found for a link.
    FilesLoader loadFiles;
};

// The folders of this station in which linked files are looked for, kept in
// the application's settings store. Used on the GUI thread only.
class CLocalStorage : public ILocalStorage, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLocalStorage)
    // The folder list is made empty through the collection factory.
    explicit CLocalStorage(LocalStorageParts parts);
    int QueryInterface(const char* id, void** out) override;

    qvl::Ref<qvl::ICollection2> GetLocalFolders() override { return m_folders; }
    // A missing setting gives no folders; an unreadable one leaves none and
    // fails.
    int LoadLocalFolders() override;
    int SaveLocalFolders() override;
    int EditLocalFolders(const QString& message, bool highlight, bool* cancelled) override;
    bool IsInLocalFolders(qvl::IObject* data, QString& folder) override;
    int LoadData(IFileLinkData* link, vk::IData** data, qvl::ICollection** notFound) override;

    // The folders in sorted order, empty texts left out, saved to the
    // setting.
    int SetLocalFolders(const std::set<QString>& folders);
    // The dialog of EditLocalFolders over another parent than the main
    // window.
    int EditLocalFoldersOver(QWidget* parent, const QString& message, bool highlight, bool* cancelled);
    // Finds one file of the link: path stays empty when no local file
    // matches.
    int FindFile(IFileLinkData* link, ISeparateFileLinkData* entry, QString& path);

private:
    LocalStorageParts m_parts;
    qvl::Ref<qvl::ICollection2> m_folders;
};

}  // namespace coop
