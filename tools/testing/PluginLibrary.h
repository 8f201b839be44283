// A plug-in library as the component manager meets it: loaded by path, asked
// for its exports by identifier, and unloaded, with what it printed on
// standard output while it was loaded and while it was unloaded.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace toolstest {

// Whether the stand-ins of ResourceRegistrations.h write their lines; off
// outside LoadAndUnload.
inline bool& RecordResourceRegistrations()
{
    static bool on = false;
    return on;
}

struct PluginLifeLines {
    bool loaded = false;
    std::string load;
    std::string unload;
};

// Loads the library, hands its handle to whileLoaded and unloads it again.
inline PluginLifeLines LoadAndUnload(const std::string& directory, const std::string& file,
                                     const std::function<void(void*)>& whileLoaded = {})
{
    PluginLifeLines lines;
    RecordResourceRegistrations() = true;
    testing::internal::CaptureStdout();
    void* handle = dlopen((directory + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    lines.load = testing::internal::GetCapturedStdout();
    lines.loaded = handle != nullptr;
    if (handle != nullptr && whileLoaded)
        whileLoaded(handle);
    testing::internal::CaptureStdout();
    if (handle != nullptr)
        dlclose(handle);
    lines.unload = testing::internal::GetCapturedStdout();
    RecordResourceRegistrations() = false;
    return lines;
}

// Each export gives one and the same object on every call, with a reference
// more each time; an identifier that is no export, and a null result, give -1.
inline void ExpectOneObjectPerExport(void* handle, std::initializer_list<const char*> ids, const char* notAnExport)
{
    using GetExportFn = int (*)(const char*, qvl::IObject**);
    auto getExport = reinterpret_cast<GetExportFn>(dlsym(handle, "GetExport"));
    ASSERT_NE(getExport, nullptr);
    for (const char* id : ids) {
        qvl::IObject* first = nullptr;
        qvl::IObject* second = nullptr;
        ASSERT_EQ(getExport(id, &first), 0) << id;
        ASSERT_NE(first, nullptr) << id;
        const int32_t references = first->GetRefCount();
        ASSERT_EQ(getExport(id, &second), 0) << id;
        EXPECT_EQ(second, first) << id;
        EXPECT_EQ(first->GetRefCount(), references + 1) << id;
        second->Release();
        first->Release();
    }
    auto* out = reinterpret_cast<qvl::IObject*>(0x1);
    EXPECT_EQ(getExport(notAnExport, &out), -1) << notAnExport;
    EXPECT_EQ(out, nullptr) << notAnExport;
    EXPECT_EQ(getExport(*ids.begin(), nullptr), -1);
}

}  // namespace toolstest
