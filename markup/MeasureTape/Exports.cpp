// The plug-in's export table: the 2D ruler.
#include "MeasureTape.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CMeasureTape, "com.velquor.vk.CMeasureTape/1.0");
