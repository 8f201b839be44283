// The plug-in's export table: the contour layer factory, the manager that
// links contour layers to the picture beneath them, and the view builder of
// a picture with its markups.
#include "OutlineDataViewLayerFactory.h"
#include "OutlineLayersManager.h"
#include "VideoOrImageAndMarkupsViewBuilder.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(COutlineDataViewLayerFactory, "com.velquor.vk.COutlineDataViewLayerFactory/1.0");
QVL_REGISTER_EXPORT(COutlineLayersManager, "com.velquor.vk.COutlineLayersManager/1.0");
QVL_REGISTER_EXPORT(CVideoOrImageAndMarkupsViewBuilder, "com.velquor.vk.CVideoOrImageAndMarkupsViewBuilder/1.0");
