// The folders of this station in which the files that a file link names are
// looked for, instead of being downloaded: the cooperative plug-in keeps one
// local storage, reads its folders from the settings at start and lets the
// user edit them in the local folders dialog.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IObject.h>

#include <QString>

namespace vk {
struct IData;
}

namespace coop {

// A file link (a ".qvlfilelinkdata" document); defined by the plug-in.
struct IFileLinkData;

struct ILocalStorage : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.coopplugin.ILocalStorage/1.0")
    // The folder list itself (qvl::IString texts, in list order), not a
    // copy; null when it could not be made.
    virtual qvl::Ref<qvl::ICollection2> GetLocalFolders() = 0;
    // Reads the folders from the setting "CoopMode\LocalFolders"; a missing
    // setting means none.
    virtual int LoadLocalFolders() = 0;
    // Writes the folders to the setting; the store writes its file when it
    // saves itself.
    virtual int SaveLocalFolders() = 0;
    // The local folders dialog with the message (on a warning background
    // when highlight is set); accepted, the folders become the dialog's and
    // are saved. Returns 0 either way; *cancelled (when given) tells which.
    virtual int EditLocalFolders(const QString& message, bool highlight, bool* cancelled) = 0;
    // Whether the file of a data item lies under one of the folders; folder
    // receives that folder as listed.
    virtual bool IsInLocalFolders(qvl::IObject* data, QString& folder) = 0;
    // Finds every file of the link in the folders and loads the item from
    // them. 0 with *data null and the entries not found in *notFound when
    // any is missing.
    virtual int LoadData(IFileLinkData* link, vk::IData** data, qvl::ICollection** notFound) = 0;

protected:
    ~ILocalStorage() = default;
};

}  // namespace coop
