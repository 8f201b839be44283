// The data server registry: the servers that hold loaded data items and
// projects, loading of files into them, moves inside projects, and the
// events that tell when data or servers go away.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IPlugin.h>

namespace vk {

// Forward declarations are enough because the methods below take these types only by pointer. Code
// that calls a method on one of them, or converts one to qvl::IObject, must include the header
// that defines it.
struct IData;
struct IDataServer;
struct ICaseFile;
struct IDataFolder;
struct IDataLoader;
struct IDataLoader2;
struct IMultiDataLoader;
struct IMultiDataLoader2;

// Base of a single-inheritance chain that runs through IStorageHosts4, so these methods take the
// first vtable slots after those of qvl::IObject. Inserting, removing or reordering one shifts the
// slots of the later versions and breaks plug-ins compiled against the earlier layout; additions
// belong in a new derived interface with its own identifier.
struct IStorageHosts : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IStorageHosts/1.0")
    virtual int GetSelectedData(IData** out) = 0;
    virtual int SelectData(IData* data) = 0;
    // One method covers both subscribing and unsubscribing, chosen by connect; the other event
    // methods of the registry have the same shape.
    virtual void NewDataSelected(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int AddServer(IDataServer* server, int* index) = 0;
    virtual int RemoveServer(IDataServer* server) = 0;
    virtual int GetServer(int index, IDataServer** out) = 0;
    // The count is the return value itself, while GetServer and the other getters hand their
    // result out through a pointer. Do not test it as a status code.
    virtual int GetServerCount() = 0;
    virtual void DataServerAdded(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void DataServerUpdated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void DataServerRemoved(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int GetActiveServer(IDataServer** out) = 0;
    virtual int ActivateServer(int index) = 0;
    virtual void DataServerActivated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // A caller that holds only this version can listen for deactivation but has no method to
    // request it; those start with IStorageHosts1.
    virtual void DataServerDeactivated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int GetGenericServer(IDataServer** out) = 0;
    virtual int GetLocalStorageServer(IDataServer** out) = 0;

protected:
    // Protected and not virtual: delete through an interface pointer does not compile, so only the
    // implementing class can end the object's life.
    ~IStorageHosts() = default;
};

// Treats activity as a set: GetActiveServers yields a collection, where GetActiveServer of the
// base can hand out just one server.
struct IStorageHosts1 : IStorageHosts {
    QVL_INTERFACE_ID("com.velquor.vk.IStorageHosts/1.1")
    virtual int GetActiveServers(qvl::ICollection** out) = 0;
    virtual int IsServerActive(IDataServer* server, bool* out) = 0;
    // Takes the server itself, so the caller needs no index, unlike ActivateServer.
    virtual int ActivateServerObj(IDataServer* server) = 0;
    virtual int DeactivateServerObj(IDataServer* server) = 0;
    virtual int DeactivateServer(int index) = 0;
    virtual int DeactivateAllServers() = 0;

protected:
    ~IStorageHosts1() = default;
};

// The loader is given as an object, named by an interface identifier, or left out altogether. The
// variants differ in name, not just in parameters, so a null loader never makes a call ambiguous.
struct IStorageHosts2 : IStorageHosts1 {
    QVL_INTERFACE_ID("com.velquor.vk.IStorageHosts/1.2")
    virtual int LoadDataWithProxy(const char* path, qvl::IExportProxy* loader, IData** out) = 0;
    virtual int LoadDataWithLoader2(const char* path, IDataLoader2* loader, IData** out) = 0;
    virtual int LoadDataWithLoader(const char* path, IDataLoader* loader, IData** out) = 0;
    virtual int LoadDataAs(const char* path, const char* interfaceId, IData** out) = 0;
    virtual int LoadData(const char* path, IData** out) = 0;
    // Several paths go in but a single IData comes out, so the files together form one item.
    // LoadDataWithProxy is the one variant without such a counterpart.
    virtual int LoadMultiWithLoader2(qvl::ICollection* paths, IMultiDataLoader2* loader, IData** out) = 0;
    virtual int LoadMultiWithLoader(qvl::ICollection* paths, IMultiDataLoader* loader, IData** out) = 0;
    virtual int LoadMultiDataAs(qvl::ICollection* paths, const char* interfaceId, IData** out) = 0;
    virtual int LoadMultiData(qvl::ICollection* paths, IData** out) = 0;

protected:
    ~IStorageHosts2() = default;
};

struct IStorageHosts3 : IStorageHosts2 {
    QVL_INTERFACE_ID("com.velquor.vk.IStorageHosts/1.3")
    virtual int GetSelectedProject(ICaseFile** out) = 0;
    virtual int SelectProject(ICaseFile* project) = 0;
    virtual void NewCaseFileSelected(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int MoveData(IData* data, IDataFolder* target) = 0;
    // Adds the position within target, which MoveData has no parameter for; MoveFolderAt does the
    // same for folders.
    virtual int MoveDataAt(IData* data, IDataFolder* target, int index) = 0;
    virtual int MoveFolder(IDataFolder* folder, IDataFolder* target) = 0;
    virtual int MoveFolderAt(IDataFolder* folder, IDataFolder* target, int index) = 0;
    virtual int GetServerOfData(IData* data, IDataServer** out) = 0;
    virtual int GetServerOfProject(ICaseFile* project, IDataServer** out) = 0;
    virtual int GetServerOfFolder(IDataFolder* folder, IDataServer** out) = 0;
    virtual int GetProjectOfData(IData* data, ICaseFile** out) = 0;
    virtual int GetProjectOfFolder(IDataFolder* folder, ICaseFile** out) = 0;
    // Hands out in one call what GetServerOfData and GetProjectOfData give separately.
    virtual int FindData(IData* data, IDataServer** server, ICaseFile** project) = 0;
    virtual int FindFolder(IDataFolder* folder, IDataServer** server, ICaseFile** project) = 0;

protected:
    ~IStorageHosts3() = default;
};

// Holds one more event in a version of its own, which leaves the slots of 1.0 to 1.3 in place.
struct IStorageHosts4 : IStorageHosts3 {
    QVL_INTERFACE_ID("com.velquor.vk.IStorageHosts/1.4")
    virtual void DataDeleted(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IStorageHosts4() = default;
};

// A deleted data item together with the server that held it.
struct IDataAndServerPair : qvl::IObject {
    // Numbered independently of the registry: the pair is a separate object, not a further version
    // of IStorageHosts.
    QVL_INTERFACE_ID("com.velquor.vk.IDataAndServerPair/1.0")
    virtual int GetData(IData** out) = 0;
    virtual int GetServer(IDataServer** out) = 0;

protected:
    ~IDataAndServerPair() = default;
};

}  // namespace vk
