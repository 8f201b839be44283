// Interfaces of the two services the logger imports, both optional: the
// component manager's listing of modules and the crash-report service.
#pragma once

#include <qvl/interfaces/IString.h>

namespace qvl {

#ifndef QVL_ILIBMANAGER_DECLARED
#define QVL_ILIBMANAGER_DECLARED
struct ILibManager : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ILibManager/1.0")
    virtual int GeneralPluginsVersionsListing(IString** out) = 0;

protected:
    ~ILibManager() = default;
};
#endif

#ifndef QVL_ICRASHDUMPSERVER_DECLARED
#define QVL_ICRASHDUMPSERVER_DECLARED
struct ICrashDumpServer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICrashDumpServer/1.0")
    virtual int AddFile(const char* path, const char* description) = 0;

protected:
    ~ICrashDumpServer() = default;
};
#endif

}  // namespace qvl
