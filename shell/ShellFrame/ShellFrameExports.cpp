// ShellFrame's export table: the application host and the deserializer
// factories of the layer states.
#include "Application.h"
#include "layers/LayerStateFactories.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CApplication, "com.velquor.vk.server.CApplicationClass/1.3");
QVL_REGISTER_EXPORT(CVideoStreamDataViewLayerStateFactory,
                    "com.velquor.vk.client.CMicroscopeDataViewLayerStateFactory/1.0");
QVL_REGISTER_EXPORT(CPictureDataViewLayerStateFactory, "com.velquor.vk.client.CPictureDataViewLayerStateFactory/1.0");
QVL_REGISTER_EXPORT(CStereoPictureDataViewLayerStateFactory,
                    "com.velquor.vk.client.CStereoPictureDataViewLayerStateFactory/1.0");
