// Projects: the root folder of a tree of folders and data items with links
// between items, their factory, and the loader and saver of project files.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IPlugin.h>

namespace vk {

struct IData;
struct IDataFolder;

struct IDataLink : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataLink/1.0")
    virtual int GetItems(qvl::ICollection2** out) = 0;

protected:
    ~IDataLink() = default;
};

struct ICaseFile : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFile/1.0")
    virtual int IsDefault(bool* out) = 0;
    virtual int SetDefault(bool value) = 0;
    virtual int GetLinks(qvl::ICollection2** out) = 0;
    virtual int ContainsData(IData* data, bool* found, bool directOnly) = 0;
    virtual int ContainsFolder(IDataFolder* folder, bool* found, bool directOnly) = 0;
    virtual int FindFolderOfData(IData* data, IDataFolder** out) = 0;
    virtual int FindParentFolder(IDataFolder* folder, IDataFolder** out) = 0;
    virtual void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int HasLink(qvl::ICollection* items, bool* out) = 0;
    virtual int RemoveLink(qvl::ICollection* items) = 0;
    virtual int FindLink(qvl::ICollection* items, IDataLink** out) = 0;
    virtual int GetLinksWith(IData* item, qvl::ICollection** out) = 0;
    virtual int RemoveLinksWith(IData* item) = 0;
    virtual int GetAutoUnlink(bool* out) = 0;
    virtual int SetAutoUnlink(bool value) = 0;
    virtual int GetFileName(qvl::IString** out) = 0;
    virtual int SetFileName(const char* path) = 0;

protected:
    ~ICaseFile() = default;
};

struct ICaseFileFactory : qvl::IQVLPlugin {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFileFactory/1.0")
    virtual int CreateProject(ICaseFile** out) = 0;
    virtual int CreateFolder(IDataFolder** out) = 0;
    virtual int CreateLink(IDataLink** out) = 0;

protected:
    ~ICaseFileFactory() = default;
};

// A data item as a project file names it.
struct IDataProxy : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataProxy/1.0")
    virtual int GetData(IData** out) = 0;

protected:
    ~IDataProxy() = default;
};

struct ICaseFileLoader : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFileLoader/1.0")
    // The second argument is not used.
    virtual int LoadProject(const char* path, qvl::IObject* unused, ICaseFile** out) = 0;

protected:
    ~ICaseFileLoader() = default;
};

// The loader that tells why a project did not load.
struct ICaseFileLoader2 : ICaseFileLoader {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFileLoader/1.1")
    // Why the last LoadProject failed, in words for the user (the data file
    // that is missing or cannot be read, and why, or the memory its data
    // would take), as a new string; empty after a load that succeeded or
    // whose failure it cannot tell.
    virtual int GetFailure(qvl::IString** out) = 0;

protected:
    ~ICaseFileLoader2() = default;
};

// Told how a project's load goes, on the thread that loads it. A load that
// has one keeps that thread's events going while a data file is read off
// it, so that a window there answers and repaints meanwhile.
struct ICaseFileLoadWatch : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFileLoadWatch/1.0")
    // `done` of the project's items are looked at (`loading` false; their
    // number `items` is not known yet and is 0) or loaded (`loading` true,
    // of `items`). Returns false to stop the load.
    virtual bool Reached(bool loading, int done, int items) = 0;

protected:
    ~ICaseFileLoadWatch() = default;
};

// The loader that tells how its load goes and can be stopped.
struct ICaseFileLoader3 : ICaseFileLoader2 {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFileLoader/1.2")
    // LoadProject, telling `watch` as it goes. A load that the watch stops
    // fails, has loaded nothing and tells no failure.
    virtual int LoadProjectWatched(const char* path, ICaseFileLoadWatch* watch, ICaseFile** out) = 0;

protected:
    ~ICaseFileLoader3() = default;
};

// For the readers of the objects inside a project file.
struct ICaseFileLoaderInternal : ICaseFileLoader {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFileLoaderInternal/1.0")
    virtual int RegisterData(int id, IData* data) = 0;
    virtual int GetDataById(int id, IData** out) = 0;
    virtual int GetProjectFolder(qvl::IString** out) = 0;

protected:
    ~ICaseFileLoaderInternal() = default;
};

// Callers query the saver with the loader's identifier.
struct ICaseFileSaver : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFileLoader/1.0")
    virtual int SaveProject(const char* path, ICaseFile* project) = 0;

protected:
    ~ICaseFileSaver() = default;
};

struct ICaseFileSaverInternal : ICaseFileSaver {
    QVL_INTERFACE_ID("com.velquor.vk.ICaseFileSaverInternal/1.0")
    virtual int GetDataId(IData* data, int* id) = 0;
    virtual int GetProjectFolder(qvl::IString** out) = 0;

protected:
    ~ICaseFileSaverInternal() = default;
};

}  // namespace vk
