// The plug-in's export table: the menu item factory alone.
#include "MenuItemFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CMenuItemFactory, "com.velquor.vk.CMenuItemFactory/1.0");
