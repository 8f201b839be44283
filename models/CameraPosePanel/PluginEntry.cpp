// The plug-in's export table.
#include "StoneViewPresetsPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CStoneViewPresetsPlugin, "com.velquor.vk.CStoneViewPresetsPlugin/1.0");
