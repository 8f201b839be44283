// The loaders and savers of data files, and the loader aggregator that
// chooses them by file extension and data interface from their manifests.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IPlugin.h>

namespace vk {

struct IData;

// First generation: one object loads and saves its formats.
struct IDataLoader : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataLoader/1.0")
    virtual int LoadData(const char* path, IData** out) = 0;
    virtual int SaveData(const char* path, IData* data) = 0;

protected:
    ~IDataLoader() = default;
};

// Loads only; saving is IDataSaver's.
struct IDataLoader2 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataLoader/2.0")
    virtual int LoadData(const char* path, IData** out) = 0;

protected:
    ~IDataLoader2() = default;
};

// Loading with caller-chosen options (the command-line parameters); the
// aggregator never calls it.
struct IDataLoader3 : IDataLoader2 {
    QVL_INTERFACE_ID("com.velquor.vk.IDataLoader/2.1")
    virtual int LoadDataWithOptions(const char* path, qvl::IObject* options, IData** out) = 0;

protected:
    ~IDataLoader3() = default;
};

// Several files (paths: qvl::IString items) into one data object.
struct IMultiDataLoader : IDataLoader {
    QVL_INTERFACE_ID("com.velquor.vk.IMultiDataLoader/1.0")
    virtual int LoadMultiData(qvl::ICollection* paths, IData** out) = 0;

protected:
    ~IMultiDataLoader() = default;
};

struct IMultiDataLoader2 : IDataLoader2 {
    QVL_INTERFACE_ID("com.velquor.vk.IMultiDataLoader/2.0")
    virtual int LoadMultiData(qvl::ICollection* paths, IData** out) = 0;

protected:
    ~IMultiDataLoader2() = default;
};

struct IDataSaver : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataSaver/1.0")
    virtual int SaveData(const char* path, IData* data) = 0;

protected:
    ~IDataSaver() = default;
};

struct IIntakeHub : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IIntakeHub/1.0")
    virtual int LoadData(const char* path, IData** out) = 0;
    virtual int SaveData(const char* path, IData* data) = 0;
    virtual int GetLastFolder(qvl::IString** out) = 0;
    virtual int SetLastFolder(const char* folder) = 0;

protected:
    ~IIntakeHub() = default;
};

struct IIntakeHub1 : IIntakeHub {
    QVL_INTERFACE_ID("com.velquor.vk.IIntakeHub/1.1")
    virtual void LastFolderUpdated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IIntakeHub1() = default;
};

struct IIntakeHub2 : IIntakeHub1 {
    QVL_INTERFACE_ID("com.velquor.vk.IIntakeHub/1.2")
    virtual int LoadDataWithLoader(const char* path, IDataLoader* loader, IData** out) = 0;
    virtual int LoadDataAs(const char* path, const char* interfaceId, IData** out) = 0;
    virtual int LoadMultiWithLoader(qvl::ICollection* paths, IMultiDataLoader* loader, IData** out) = 0;
    virtual int LoadMultiDataAs(qvl::ICollection* paths, const char* interfaceId, IData** out) = 0;
    virtual int LoadMultiData(qvl::ICollection* paths, IData** out) = 0;
    // Argument: a new qvl::IString with the path as the caller passed it.
    virtual void DataLoaded(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // Argument: the caller's own paths collection.
    virtual void DataLoadedMulti(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IIntakeHub2() = default;
};

struct IIntakeHub3 : IIntakeHub2 {
    QVL_INTERFACE_ID("com.velquor.vk.IIntakeHub/1.3")
    using IIntakeHub::LoadData;
    virtual int LoadData(const char* path, qvl::IExportProxy* loader, IData** out) = 0;
    virtual int LoadDataWithLoader2(const char* path, IDataLoader2* loader, IData** out) = 0;

protected:
    ~IIntakeHub3() = default;
};

struct IIntakeHub4 : IIntakeHub3 {
    QVL_INTERFACE_ID("com.velquor.vk.IIntakeHub/1.4")
    virtual int LoadMultiWithLoader2(qvl::ICollection* paths, IMultiDataLoader2* loader, IData** out) = 0;

protected:
    ~IIntakeHub4() = default;
};

// The lists behind the file dialogs of the File menu.
struct IIntakeHubInternal : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IIntakeHubInternal/1.0")
    // The checked loader proxies: "DataLoaders" first, then "DataLoaders2".
    virtual int GetLoaderProxies(qvl::ICollection** out) = 0;
    // The checked saver proxies: "DataLoaders" first, then "DataSavers".
    virtual int GetSaverProxies(qvl::ICollection** out) = 0;
    // extension in lower case; interfaceId empty for any.
    virtual int GetLoaderProxyByExtension(const char* extension, const char* interfaceId, bool multi,
                                          qvl::IExportProxy** out) = 0;
    virtual int GetSaverProxiesForData(qvl::IObject* data, qvl::ICollection** out) = 0;

protected:
    ~IIntakeHubInternal() = default;
};

}  // namespace vk
