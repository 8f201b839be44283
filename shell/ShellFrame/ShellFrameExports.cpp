// ShellFrame's export table: the application host, the tabs area, the
// drag-and-drop record factory and the linked data view builder.
#include "Application.h"

#include "tabs/DragDropDataFactory.h"
#include "tabs/LinkedDataViewBuilder.h"
#include "tabs/ViewTabsArea.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CApplication, "com.velquor.vk.server.CApplicationClass/1.3");
QVL_REGISTER_EXPORT(CViewTabsArea, "com.velquor.vk.client.ViewTabsArea/1.4");
QVL_REGISTER_EXPORT(CDragDropDataFactory, "com.velquor.vk.CDragDropDataFactory/1.0");
QVL_REGISTER_EXPORT(CLinkedDataViewBuilder, "com.velquor.vk.CLinkedDataViewBuilder/1.0");
