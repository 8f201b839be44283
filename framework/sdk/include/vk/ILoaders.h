// The loader aggregator as the data servers and projects use it: loads of
// one or several files by extension or with a given loader, and saves.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IPlugin.h>

namespace vk {

struct IData;
// Declared with the loaders themselves; passed through here.
struct IDataLoader;
struct IDataLoader2;
struct IMultiDataLoader;
struct IMultiDataLoader2;

struct IIntakeHub : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IIntakeHub/1.1")
    virtual int LoadData(const char* path, IData** out) = 0;
    virtual int SaveData(const char* path, IData* data) = 0;
    virtual void DataLoaded(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void DataLoadedMulti(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IIntakeHub() = default;
};

struct IIntakeHub2 : IIntakeHub {
    QVL_INTERFACE_ID("com.velquor.vk.IIntakeHub/1.2")
    virtual int LoadDataWithLoader(const char* path, IDataLoader* loader, IData** out) = 0;
    virtual int LoadDataAs(const char* path, const char* interfaceId, IData** out) = 0;
    virtual int LoadMultiWithLoader(qvl::ICollection* paths, IMultiDataLoader* loader, IData** out) = 0;
    virtual int LoadMultiDataAs(qvl::ICollection* paths, const char* interfaceId, IData** out) = 0;
    virtual int LoadMultiData(qvl::ICollection* paths, IData** out) = 0;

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

}  // namespace vk
