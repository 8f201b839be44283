// The plug-in's export table: the instruments server.
#include "ToolHostPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CToolHostPlugin, "com.velquor.vk.CToolHostPlugin/1.0");
