// The plug-in's export table entry.
#include "CrashDumpServer.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CCrashDumpServer, "com.velquor.general.qvl.CCrashDumpServer/1.0");
