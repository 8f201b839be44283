// The plug-in's export table: the colour, pen and brush factories.
#include "PenKitFactories.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CColorFactory, "com.velquor.vk.CColorFactory/1.0");
QVL_REGISTER_EXPORT(CPenFactory, "com.velquor.vk.CPenFactory/1.0");
QVL_REGISTER_EXPORT(CBrushFactory, "com.velquor.vk.CBrushFactory/1.0");
