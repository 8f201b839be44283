// The plug-in's export table: the File menu's data and project items.
#include "DataLoaderPlugin.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CDataLoaderPlugin, "com.velquor.vk.CDataLoaderPlugin/1.1");
