// The plug-in's export table: the vertical disparity panel.
#include "VerticalDisparityPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CVerticalDisparityPlugin, "com.velquor.vk.CVerticalDisparityPlugin/2.0");
