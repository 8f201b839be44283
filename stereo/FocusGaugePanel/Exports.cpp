// The plug-in's export table: the sharpness panel.
#include "SharpnessMeasurePlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CSharpnessMeasurePlugin, "com.velquor.vk.CSharpnessMeasurePlugin/1.0");
