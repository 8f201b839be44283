// The analysis plug-in as the component manager loads it: its one export and
// new objects from its factories.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace scantest {

using GetExportFunction = int (*)(const char*, qvl::IObject**);

// Loaded once for the test program and kept; null when it cannot be loaded.
inline GetExportFunction PluginGetExport()
{
    static const GetExportFunction getExport = []() -> GetExportFunction {
        const std::string path = std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/InclusionScan.qvllib";
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            ADD_FAILURE() << dlerror();
            return nullptr;
        }
        return reinterpret_cast<GetExportFunction>(dlsym(library, "GetExport"));
    }();
    return getExport;
}

// A new object of the factory exported under factoryId.
inline qvl::Ref<qvl::IObject> NewFromFactory(const char* factoryId)
{
    qvl::Ref<qvl::IObject> factory;
    EXPECT_EQ(0, PluginGetExport()(factoryId, factory.OutParam())) << factoryId;
    auto objects = qvl::QueryRef<qvl::IFactory>(factory.Get());
    qvl::Ref<qvl::IObject> object;
    if (objects) {
        EXPECT_EQ(0, objects->CreateObject(object.OutParam()));
    }
    return object;
}

}  // namespace scantest
