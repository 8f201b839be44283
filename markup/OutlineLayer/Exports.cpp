// The plug-in's export table: the contour layer factory and the manager
// that links contour layers to the picture beneath them.
#include "OutlineDataViewLayerFactory.h"
#include "OutlineLayersManager.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(COutlineDataViewLayerFactory, "com.velquor.vk.COutlineDataViewLayerFactory/1.0");
QVL_REGISTER_EXPORT(COutlineLayersManager, "com.velquor.vk.COutlineLayersManager/1.0");
