// Export table entry of ClipSource's JPG-set saver; it registers after the
// exports of PluginExports.cpp.
#include "VideoDataSaverToFolderJPGSet.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(vk::CVideoDataSaverToFolderJPGSet, "com.velquor.vk.CVideoDataSaverToFolderJPGSet/1.0");
