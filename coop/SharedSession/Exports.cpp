// The plug-in's export table: the cooperative plug-in object, the
// deserializers of file links and the views locker.
#include "FileLinkData.h"
#include "SharedSession.h"
#include "TabViewsLocker.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(coop::CSharedSession, "com.velquor.vk.CSharedSession/1.1");
QVL_REGISTER_EXPORT(coop::CFileLinkDataDeserializer, "com.velquor.vk.CFileLinkDataDeserializer/1.0");
QVL_REGISTER_EXPORT(coop::CSeparateFileLinkDataDeserializer, "com.velquor.vk.CSeparateFileLinkDataDeserializer/1.0");
QVL_REGISTER_EXPORT(coop::CTabViewsLockerPlugin, "com.velquor.vk.CCooperativeModeTabViewsLockerPlugin/1.0");
