// Writes a line to standard output whenever a library registers or
// unregisters its compiled-in Qt resources, so that a test can read those
// steps in order among the export table's own lines while it loads and
// unloads a plug-in. The two functions stand in for Qt's and hand every call
// on; a test program includes this header in one source only and exports the
// two symbols to the libraries it loads (it links ToolsResourceRecorder).
#pragma once

#include "PluginLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace toolstest {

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
