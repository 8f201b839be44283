// The plug-in's export table: both factory versions.
#include "FramePileFactory.h"
#include "FramePileFactory2.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(vk::server::CFramePileFactory, "com.velquor.vk.server.CFramePileFactory/1.0");
QVL_REGISTER_EXPORT(vk::server::CFramePileFactory2, "com.velquor.vk.server.CFramePileFactory/2.0");
