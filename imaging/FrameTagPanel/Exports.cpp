// The plug-in's export table: the frame metadata panel plug-in object.
#include "FrameTagPanelPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CFrameTagPanelPlugin, "com.velquor.vk.CFrameTagPanelPlugin/1.0");
