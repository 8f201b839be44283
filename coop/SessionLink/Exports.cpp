// The plug-in's export table: the combined-room-file factory, then the
// client factory.
#include "CombinedRoomFile.h"
#include "CooperativeClientFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(coop::CCombinedRoomFileFactory, "com.velquor.cooplib.CCombinedRoomFileFactory/1.0");
QVL_REGISTER_EXPORT(coop::CCooperativeClientFactory, "com.velquor.cooplib.CCooperativeClientFactory/1.0");
