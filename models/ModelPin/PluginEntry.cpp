// The plug-in's export table.
#include "ModelPin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CModelPin, "com.velquor.vk.CModelPin/1.0");
