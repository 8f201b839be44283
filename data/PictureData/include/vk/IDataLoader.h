// Loaders and savers of data items, as the loader registry finds them by the
// metadata of their manifests.
#pragma once

#include <vk/IData.h>

namespace vk {

// First generation: one object loads and saves its formats.
struct IDataLoader : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataLoader/1.0")
    virtual int LoadData(const char* path, IData** out) = 0;
    virtual int SaveData(const char* path, IData* data) = 0;

protected:
    ~IDataLoader() = default;
};

struct IDataLoader2 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataLoader/2.0")
    virtual int LoadData(const char* path, IData** out) = 0;

protected:
    ~IDataLoader2() = default;
};

struct IDataSaver : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataSaver/1.0")
    virtual int SaveData(const char* path, IData* data) = 0;

protected:
    ~IDataSaver() = default;
};

}  // namespace vk
