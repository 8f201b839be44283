// The plug-in's export table: the pan and zoom instruments and the data view
// plug-in object, registered in this order.
#include "DataViewPlugin.h"
#include "ViewPanInstrument.h"
#include "ViewZoomInstrument.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CViewPanInstrument, "com.velquor.vk.CViewPanInstrument/1.0");
QVL_REGISTER_EXPORT(CViewZoomInstrument, "com.velquor.vk.CViewZoomInstrument/1.0");
QVL_REGISTER_EXPORT(CDataViewPlugin, "com.velquor.vk.CDataViewPlugin/1.0");
