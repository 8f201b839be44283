// The plug-in's export table: the comparison GUI plug-in object.
#include "MeshDiff.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(meshdiff::CMeshDiff, "com.velquor.vk.CMeshDiff/1.0");
