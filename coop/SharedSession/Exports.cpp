// The plug-in's export table: the cooperative plug-in object.
#include "SharedSession.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(coop::CSharedSession, "com.velquor.vk.CSharedSession/1.1");
