// The library's export table: the renderer factory registry first, then the
// "3D Rendering" panel's plug-in.
#include "EnginePickPlugin.h"
#include "RendererFactoryAggregatorPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CRendererFactoryAggregatorPlugin, "com.velquor.vk.CRendererFactoryAggregatorPlugin/1.0");
QVL_REGISTER_EXPORT(CEnginePickPlugin, "com.velquor.vk.CEnginePickPlugin/1.0");
