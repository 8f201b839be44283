// The plug-in's export table.
#include "ImageLoader.h"
#include "ImageSaver.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(vk::CImageLoader, "com.velquor.vk.CImageLoader/1.0");
QVL_REGISTER_EXPORT(vk::CImageSaver, "com.velquor.vk.CImageSaver/1.0");
