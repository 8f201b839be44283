// The plug-in's export table: the loader aggregator.
#include "IntakeHub.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CIntakeHub, "com.velquor.vk.CIntakeHub/1.0");
