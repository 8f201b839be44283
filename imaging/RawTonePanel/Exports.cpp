// The plug-in's export table: the RAW conversion mode menu and the RAW
// conversion panel, which share nothing else.
#include "GammaRAWConverterGUIPlugin.h"
#include "RAWConvertersGUIPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(RAWConvertersGUIPlugin, "com.velquor.vk.RAWConvertersGUIPlugin/1.0");
QVL_REGISTER_EXPORT(GammaRAWConverterGUIPlugin, "com.velquor.vk.GammaRAWConverterGUIPlugin/1.0");
