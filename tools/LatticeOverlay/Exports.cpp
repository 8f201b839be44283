// The plug-in's export table: the measuring grid.
#include "LatticeOverlayPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(LatticeOverlayPlugin, "com.velquor.vk.LatticeOverlayPlugin/1.0");
