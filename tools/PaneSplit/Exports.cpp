// The plug-in's export table: the multi-view layout tool bar.
#include "PaneSplitPlugIn.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CPaneSplitPlugIn, "com.velquor.vk.PaneSplitPlugIn/1.0");
