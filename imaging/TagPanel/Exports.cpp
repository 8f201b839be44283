// The plug-in's export table: the metadata panel plug-in object.
#include "TagPanelPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CTagPanelPlugin, "com.velquor.vk.CTagPanelPlugin/1.1");
