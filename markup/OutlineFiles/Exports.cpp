// The plug-in's export table: the markup file saver and loader, and the
// contour project loader.
#include "2DContourLoader.h"
#include "2DContourSaver.h"
#include "WexalProjectLoader.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(C2DContourSaver, "com.velquor.vk.C2dContourJSONSaver/1.0");
QVL_REGISTER_EXPORT(C2DContourLoader, "com.velquor.vk.C2dContourJSONLoader/1.0");
QVL_REGISTER_EXPORT(CWexalProjectLoader, "com.velquor.vk.CWexalProjectLoader/1.0");
