// The recently loaded files: entries of one file or of a set of files from
// one folder, the list of them newest first, and the manager that keeps the
// list and offers it in the File menu.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISerializer.h>

namespace vk {

struct IData;

namespace client {

struct IRecentFile : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IRecentFile/1.0")
    virtual int Deserialize(qvl::IDeserializer* reader) = 0;
    // Full paths of one folder, in load order.
    virtual int SetFiles(qvl::ICollection* paths) = 0;
    virtual int SetFile(qvl::IString* path) = 0;
    // Ends with "/" unless empty.
    virtual int GetFolder(qvl::IString** out) = 0;
    virtual int GetFileCount(int* out) = 0;
    // The bare file name, without the folder.
    virtual int GetFileName(unsigned index, qvl::IString** out) = 0;
    // Loads the files again through the loader aggregator.
    virtual int LoadFiles(IData** out) = 0;
    virtual int GetDisplayName(qvl::IString** out) = 0;
    // Same folder and the same names in the same order.
    virtual int IsEqual(IRecentFile* other, bool* out) = 0;

protected:
    ~IRecentFile() = default;
};

struct IRecentFiles : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IRecentFiles/1.0")
    virtual int Deserialize(qvl::IDeserializer* reader) = 0;
    // A negative maximum never trims.
    virtual int SetMaxCount(int count) = 0;
    virtual int GetMaxCount(int* out) = 0;
    virtual int AddFiles(qvl::ICollection* paths) = 0;
    virtual int AddFile(qvl::IString* path) = 0;
    virtual int Clear() = 0;
    virtual int IsEmpty(bool* out) = 0;
    virtual int GetCount(int* out) = 0;
    // Index 0 is the newest entry.
    virtual int GetItem(unsigned index, IRecentFile** out) = 0;
    virtual int RemoveAt(int index) = 0;

protected:
    ~IRecentFiles() = default;
};

struct IRecentFilesManager : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IRecentFilesManager/1.0")
    // Fired once, when the stored list has been read.
    virtual void ManagerInitialized(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int IsInitialized(bool* out) = 0;
    virtual int GetRecentFiles(IRecentFiles** out) = 0;

protected:
    ~IRecentFilesManager() = default;
};

}  // namespace client
}  // namespace vk
