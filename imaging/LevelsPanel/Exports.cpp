// The plug-in's export table: the levels panel plug-in object.
#include "LevelsPanelPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CLevelsPanelPlugin, "com.velquor.vk.CLevelsPanelPlugin/1.0");
