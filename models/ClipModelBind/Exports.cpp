// The plug-in's export table: the trackball instrument, the plug-in object
// that gives every view its linker, and the view builder of a movie with its
// 3D models.
#include "ClipModelBindPlugin.h"
#include "TrackballNavigatorInstrument.h"
#include "VideoAnd3DViewBuilder.h"

#include <qvl/PlugDLL.h>

using namespace clipmodelbind;

QVL_REGISTER_EXPORT(CTrackballNavigatorInstrument, "com.velquor.vk.CTrackballNavigatorInstrument/1.0");
QVL_REGISTER_EXPORT(CClipModelBindPlugin, "com.velquor.vk.CClipModelBindPlugin/1.0");
QVL_REGISTER_EXPORT(CVideoAnd3DViewBuilder, "com.velquor.vk.CVideoAnd3DViewBuilder/1.0");
