// The headset panel's export table.
#include "OculusPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(COculusPlugin, "com.velquor.vk.COculusPlugin/1.1");
