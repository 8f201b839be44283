// The plug-in's export table.
#include "ScanPickPanelPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CScanPickPanelPlugin, "com.velquor.grq.ScanPickPanelPlugIn/1.0");
