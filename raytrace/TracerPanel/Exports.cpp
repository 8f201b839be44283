// The library's export table: the renderer factory, the GUI plug-in and the
// deserializer of the renderer's saved settings.
#include "OptixRendererPlugin.h"
#include "OptixRendererState.h"
#include "TracerPanel.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(COptixRendererPlugin, "com.velquor.vk.COptixRendererPlugin/1.0");
QVL_REGISTER_EXPORT(CTracerPanel, "com.velquor.vk.CTracerPanel/1.0");
QVL_REGISTER_EXPORT(COptixRendererStateFactory, "com.velquor.vk.client.COptixRendererStateFactory/1.0");
