// The two services the logger imports, both optional: the component
// manager's listing of modules and the crash-report service.
#pragma once

#include <qvl/interfaces/ICrashDumpServer.h>
#include <qvl/interfaces/ILibManager.h>
