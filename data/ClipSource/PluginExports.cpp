// Export table of ClipSource: the controller factory, the view state factory
// and the loader, whose instance is the import container of the plug-in.
#include "VideoDataController.h"
#include "VideoDataLoader.h"
#include "VideoDataState.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(vk::CVideoDataControllerFactory, "com.velquor.vk.client.CVideoDataControllerFactory/1.0");
QVL_REGISTER_EXPORT(vk::CVideoDataStateFactory, "com.velquor.vk.client.CVideoDataStateFactory/1.0");
QVL_REGISTER_EXPORT(vk::CVideoDataLoader, "com.velquor.vk.CVideoDataLoader/1.0");
