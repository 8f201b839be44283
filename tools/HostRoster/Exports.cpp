// The plug-in's export table: the services panel.
#include "HostRosterPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CHostRosterPlugin, "com.velquor.vk.CHostRosterPlugin/1.0");
