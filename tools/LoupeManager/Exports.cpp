// The magnifier library's export table: the holder of the magnifiers'
// imports and the two magnifier managers.
#include "MagnifierViewImportsContainer.h"
#include "NearbyLoupeManager.h"
#include "SimpleLoupeManager.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CMagnifierViewImportsContainer, "com.velquor.vk.MagnifierViewImportsContainer/1.0");
QVL_REGISTER_EXPORT(CNearbyLoupeManager, "com.velquor.tqv.plotting.NearbyLoupeManager/1.0");
QVL_REGISTER_EXPORT(CSimpleLoupeManager, "com.velquor.vk.SimpleLoupeManager/1.0");
