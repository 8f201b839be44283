// The plug-in's export table: the model factory, then the loader.
#include "MeshIntake.h"
#include "TriModelFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(vk::CTriModelFactory, "com.velquor.vk.CTriModelFactory/1.0");
QVL_REGISTER_EXPORT(vk::CMeshIntake, "com.velquor.vk.CMeshIntake/1.0");
