// The plug-in's export table: the stereo tests and online help menu.
#include "PairTestPanelPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CPairTestPanelPlugin, "com.velquor.vk.CPairTestPanelPlugin/1.0");
