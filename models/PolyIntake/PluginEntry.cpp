// The plug-in's export table.
#include "PolyIntake.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(vk::CPolyIntake, "com.velquor.vk.CPolyIntake/1.0");
