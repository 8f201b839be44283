// ShellFrame's export table: the deserializer factories of the layer, tab and
// view states, the application host, the 3D renderer's factory, GUI plug-in
// and settings deserializer, the drag-and-drop record factory, the linked
// data view builder and the tabs area, registered in this order when the
// library is loaded.
#include "Application.h"
#include "layers/LayerStateFactories.h"
#include "renderer/OSGRendererFactory.h"
#include "renderer/OSGRendererGUI.h"
#include "renderer/OSGRendererState.h"

#include "tabs/DragDropDataFactory.h"
#include "tabs/LinkedDataViewBuilder.h"
#include "tabs/ViewTabState.h"
#include "tabs/ViewTabsArea.h"
#include "views/DataViewState.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(C3DModelDataViewLayerStateFactory, "com.velquor.vk.client.C3DModelDataViewLayerStateFactory/2.0");
QVL_REGISTER_EXPORT(CApplication, "com.velquor.vk.server.CApplicationClass/1.3");
QVL_REGISTER_EXPORT(COSGRendererFactory, "com.velquor.vk.COSGRendererFactory/1.0");
QVL_REGISTER_EXPORT(COSGRendererGUI, "com.velquor.vk.COSGRendererGUI/1.0");
QVL_REGISTER_EXPORT(COSGRendererStateFactory, "com.velquor.vk.client.COSGRendererStateFactory/1.0");
QVL_REGISTER_EXPORT(CViewTabStateFactory, "com.velquor.vk.client.CViewTabStateFactory/1.0");
QVL_REGISTER_EXPORT(CDataViewStateFactory, "com.velquor.vk.client.CDataViewStateFactory/1.0");
QVL_REGISTER_EXPORT(CDragDropDataFactory, "com.velquor.vk.CDragDropDataFactory/1.0");
QVL_REGISTER_EXPORT(CLinkedDataViewBuilder, "com.velquor.vk.CLinkedDataViewBuilder/1.0");
QVL_REGISTER_EXPORT(CPictureDataViewLayerStateFactory, "com.velquor.vk.client.CPictureDataViewLayerStateFactory/1.0");
QVL_REGISTER_EXPORT(CVideoStreamDataViewLayerStateFactory,
                    "com.velquor.vk.client.CMicroscopeDataViewLayerStateFactory/1.0");
QVL_REGISTER_EXPORT(CStereoPictureDataViewLayerStateFactory,
                    "com.velquor.vk.client.CStereoPictureDataViewLayerStateFactory/1.0");
QVL_REGISTER_EXPORT(CViewTabsArea, "com.velquor.vk.client.ViewTabsArea/1.4");
