// The plug-in's export table: the movie merge's menu item.
#include "VideoMergePlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CVideoMergePlugin, "com.velquor.vk.CVideoMergePlugin/1.1");
