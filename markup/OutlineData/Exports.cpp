// The plug-in's export table: the markup object factory and the
// deserializers of the markup formats.
#include "OutlineDataFactory.h"
#include "OutlineDeserializers.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(C2dContourFactory, "com.velquor.vk.C2dContourFactory/1.0");
QVL_REGISTER_EXPORT(C2dContourContainerFactory, "com.velquor.vk.C2dContourContainerFactory/1.0");
QVL_REGISTER_EXPORT(COutlineDataFactory, "com.velquor.vk.COutlineDataFactory/1.0");
QVL_REGISTER_EXPORT(C2dPointFArrayFactory, "com.velquor.vk.C2dPointFArrayFactory/1.0");
