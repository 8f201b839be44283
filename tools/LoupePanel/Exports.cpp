// The magnifier toggle's export table.
#include "LoupePanelPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CLoupePanelPlugin, "com.velquor.vk.CLoupePanelPlugin/1.0");
