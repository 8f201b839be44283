// ShellFrame's export table: the application host.
#include "Application.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CApplication, "com.velquor.vk.server.CApplicationClass/1.3");
