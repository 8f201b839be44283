// The plug-in's export table.
#include "VoxelOpacityPanelPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CVoxelOpacityPanelPlugin, "com.velquor.grq.VoxelOpacityPanelPlugIn/1.0");
