// The crash-report service: installs the process's crash reporter and
// collects the files that every crash report carries.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace qvl {

struct ICrashDumpServer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICrashDumpServer/1.0")
    // Files added before Install wait and are handed over when it runs.
    virtual int AddFile(const char* path, const char* description) = 0;
    virtual int Reserved1() = 0;
    // 0, or -7 when installed before.
    virtual int Install() = 0;
    virtual int Reserved2() = 0;

protected:
    ~ICrashDumpServer() = default;
};

}  // namespace qvl
