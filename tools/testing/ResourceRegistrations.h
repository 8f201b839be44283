// Writes a line to standard output whenever a library registers or
// unregisters its compiled-in Qt resources, so that a test can read those
// steps in order among the export table's own lines while it loads and
// unloads a plug-in. The two functions stand in for Qt's and hand every call
// on; a test program includes this header in one source only and exports the
// two symbols to the libraries it loads (it links ToolsResourceRecorder).
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <functional>
#include <string>

namespace toolstest {

// Off until a test turns it on.
inline bool& RecordResourceRegistrations()
{
    static bool on = false;
    return on;
}

using ResourceDataFn = bool (*)(int, const unsigned char*, const unsigned char*, const unsigned char*);

inline bool PassResourceData(const char* qtName, const char* line, int version, const unsigned char* tree,
                             const unsigned char* name, const unsigned char* data)
{
    auto qt = reinterpret_cast<ResourceDataFn>(dlsym(RTLD_NEXT, qtName));
    if (RecordResourceRegistrations()) {
        std::printf("%s %d\n", line, version);
        std::fflush(stdout);
    }
    return qt != nullptr && qt(version, tree, name, data);
}

// What a plug-in printed while it was loaded and while it was unloaded, with
// the resource lines among its own; whileLoaded is given the library's handle
// in between.
struct PluginLifeLines {
    bool loaded = false;
    std::string load;
    std::string unload;
};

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

}  // namespace toolstest

__attribute__((visibility("default"))) bool qRegisterResourceData(int version, const unsigned char* tree,
                                                                  const unsigned char* name, const unsigned char* data)
{
    return toolstest::PassResourceData("_Z21qRegisterResourceDataiPKhS0_S0_", "resources registered", version, tree,
                                       name, data);
}

__attribute__((visibility("default"))) bool qUnregisterResourceData(int version, const unsigned char* tree,
                                                                    const unsigned char* name,
                                                                    const unsigned char* data)
{
    return toolstest::PassResourceData("_Z23qUnregisterResourceDataiPKhS0_S0_", "resources unregistered", version, tree,
                                       name, data);
}
