// A plug-in library as the component manager meets it: loaded by path, asked
// for its exports by identifier, and unloaded, with what it printed on
// standard output while it was loaded and while it was unloaded.
#pragma once

#include <ExportChecks.h>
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
    qvltest::ExpectOneObjectPerExport(handle, ids, {notAnExport});
}

}  // namespace toolstest
