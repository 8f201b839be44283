// Data servers: sources of data items that the data server registry lists,
// the in-memory server that holds the open projects, and the local storage
// server with its root folders.
#pragma once

#include <qvl/interfaces/ICollection.h>

namespace vk {

// Callers walk a server's items by index and count and hear of changes through its events; derived
// interfaces add adding and removing items or managing root folders. Path lookup and project
// queries stand apart from that chain, so they are reached by an interface query, not by a cast
// from the server pointer. Items, folders and projects appear only as pointers here, so code that
// calls into them includes their own headers.
struct IData;
struct IDataFolder;
struct ICaseFile;

struct IDataServer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataServer/1.0")
    virtual int GetName(qvl::IString** out) = 0;
    virtual int GetFlags(uint64_t* out) = 0;
    virtual int GetData(int32_t index, IData** out) = 0;
    // Returns the count itself, not through an out parameter like its neighbours, so there is no
    // separate status to check.
    virtual int32_t GetDataCount() = 0;
    virtual void DataAdded(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void DataDeleted(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void DataUpdated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IDataServer() = default;
};

struct IDataServer1 : IDataServer {
    QVL_INTERFACE_ID("com.velquor.vk.IDataServer/1.1")
    virtual int GetTypeId(qvl::IString** out) = 0;

protected:
    ~IDataServer1() = default;
};

// Which loaded item came from these files.
struct IDataServer2 : qvl::IObject {
    // Despite the shared name and the 1.2 identifier, this does not extend IDataServer1: listing
    // and events are not callable through it.
    QVL_INTERFACE_ID("com.velquor.vk.IDataServer/1.2")
    virtual int FindLoadedMultiData(qvl::ICollection* paths, IData** out) = 0;
    virtual int FindLoadedData(const char* path, IData** out) = 0;

protected:
    ~IDataServer2() = default;
};

// A server that keeps projects.
struct IDataServer3 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataServer/1.3")
    virtual int GetProjects(qvl::ICollection** out) = 0;
    virtual void ProjectsListUpdated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int GetCurrentProject(ICaseFile** out) = 0;
    virtual int ContainsData(IData* data, bool* out) = 0;
    virtual int ContainsFolder(IDataFolder* folder, bool* out) = 0;
    virtual int ContainsProject(ICaseFile* project, bool* out) = 0;
    virtual int GetProjectOfData(IData* data, ICaseFile** out) = 0;
    virtual int GetProjectOfFolder(IDataFolder* folder, ICaseFile** out) = 0;

protected:
    ~IDataServer3() = default;
};

struct IGenericDataServer : IDataServer {
    QVL_INTERFACE_ID("com.velquor.vk.IGenericDataServer/1.0")
    virtual int AddData(IData* data) = 0;
    virtual int RemoveData(IData* data) = 0;
    virtual int DeleteAllProjectData() = 0;

protected:
    ~IGenericDataServer() = default;
};

// Extends IDataServer1, not IGenericDataServer. GetTypeId therefore comes ahead of AddData in the
// method table, and a pointer to one generic interface must not be reinterpreted as the other.
struct IGenericDataServer2 : IDataServer1 {
    QVL_INTERFACE_ID("com.velquor.vk.IGenericDataServer/2.0")
    virtual int AddData(IData* data) = 0;
    virtual int RemoveData(IData* data) = 0;
    virtual int DeleteAllProjectData() = 0;
    virtual int SetName(const char* name) = 0;
    virtual void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IGenericDataServer2() = default;
};

struct ILocalStorageDataServer2 : IDataServer {
    QVL_INTERFACE_ID("com.velquor.vk.ILocalStorageDataServer/2.0")
    virtual int ReservedOperation() = 0;
    virtual int GetRootFolder(qvl::IString** out) = 0;
    virtual int SetRootFolder(const char* path) = 0;

protected:
    ~ILocalStorageDataServer2() = default;
};

struct ILocalStorageDataServer3 : IDataServer {
    QVL_INTERFACE_ID("com.velquor.vk.ILocalStorageDataServer/3.0")
    virtual int GetRootFolder(uint32_t index, qvl::IString** out) = 0;
    // The count is signed while root folder indices are unsigned. Comparing them directly converts
    // the count, so -1 would act as 4294967295; check the sign before looping.
    virtual int32_t GetRootFolderCount() = 0;
    virtual int AddRootFolder(const char* path) = 0;
    virtual int RemoveLastRootFolder() = 0;
    virtual int InsertRootFolder(uint32_t index, const char* path) = 0;
    virtual int RemoveRootFolder(uint32_t index) = 0;

protected:
    ~ILocalStorageDataServer3() = default;
};

}  // namespace vk
