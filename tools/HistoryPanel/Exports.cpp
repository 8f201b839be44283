// The plug-in's export table: the recent-files menu and the two deserializer
// factories of the stored list.
#include "RecentFile.h"
#include "RecentFileFactories.h"
#include "RecentFiles.h"
#include "RecentFilesPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CRecentFilesPlugin, "com.velquor.vk.CRecentFilesPlugin/1.0");
QVL_REGISTER_EXPORT(CRecentFilesFactory, "com.velquor.vk.client.CRecentFilesFactory/1.0");
QVL_REGISTER_EXPORT(CRecentFileFactory, "com.velquor.vk.client.CRecentFileFactory/1.0");
