// The plug-in's export table: the registry and the factories of its two
// built-in servers.
#include "GenericDataServerFactory.h"
#include "LocalStorageDataServerFactory.h"
#include "StorageHosts.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CStorageHosts, "com.velquor.vk.server.StorageHosts/1.0");
QVL_REGISTER_EXPORT(CGenericDataServerFactory, "com.velquor.vk.CGenericDataServer/1.0");
QVL_REGISTER_EXPORT(CLocalStorageDataServerFactory3, "com.velquor.vk.CLocalStorageDataServer/3.0");
