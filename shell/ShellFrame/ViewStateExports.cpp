// The deserializer factories of the tab and view states, exported by the
// shell so that the serializer rebuilds states by their format identifier.
#include "views/DataViewState.h"
#include "tabs/ViewTabState.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CViewTabStateFactory, "com.velquor.vk.client.CViewTabStateFactory/1.0");
QVL_REGISTER_EXPORT(CDataViewStateFactory, "com.velquor.vk.client.CDataViewStateFactory/1.0");
