// The crash-report service, which the logger imports (optionally) to attach
// its log files to crash reports; ILibManager comes with the SDK.
#pragma once

#include <qvl/interfaces/ILibManager.h>
#include <qvl/interfaces/IString.h>

namespace qvl {

struct ICrashDumpServer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICrashDumpServer/1.0")
    virtual int AddFile(const char* path, const char* description) = 0;

protected:
    ~ICrashDumpServer() = default;
};

}  // namespace qvl
