// The plug-in's export table; the objects themselves live in PictureKitObjects.
#include "PictureKit.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(PictureKit::CPictureKit, "com.velquor.vk.CPictureKit/1.2");
