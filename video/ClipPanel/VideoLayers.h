// What every video control needs of views, tabs and video layers: which
// layer of a view the controls act on, the video layers of a tab, the one
// road by which a control changes a layer (take its state, change it, hand
// it back), and the main window's "Video" menu that the panels share.
#pragma once

#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <qvl/helpers/Ref.h>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;

namespace clippanel {

// The one video layer of a view that the controls follow: the selected layer
// when it plays a recorded video, else the only such layer of the view; none
// when the view holds several and none of them is selected.
qvl::Ref<vk::IVideoDataViewLayer1> ChooseVideoLayer(vk::IDataView2* view);

// Every recorded video layer of every view of the tab, in view order and,
// within a view, in layer order.
std::vector<qvl::Ref<vk::IVideoDataViewLayer1>> CollectVideoLayers(vk::IViewTab* tab);

// The layer's playback controller; null when it has none.
qvl::Ref<vk::IVideoDataController> ControllerOf(vk::IVideoDataViewLayer* layer);

// A copy of the layer's state (into `state`) and its video face; none when
// the layer is null or its state is not a video state.
qvl::Ref<vk::IVideoDataViewState> VideoStateOf(vk::IDataViewLayer* layer, qvl::Ref<vk::IDataViewLayerState>* state);

// Takes a copy of the layer's state as a video state, lets `change` alter it
// and hands it back to the layer. -4 when the layer is null or its state is
// not a video state (nothing is applied then), else the layer's answer.
// A state that is no video state is reported as the calling control's own
// check, at its source `file` and `line`.
int ChangeVideoState(vk::IDataViewLayer* layer, const std::function<void(vk::IVideoDataViewState*)>& change,
                     const char* file, int line);

// The "menuVideo" menu of the menu bar, made (titled "Video", before the
// "menuHelp" menu or else last) when there is none yet; created tells which.
QMenu* FindOrCreateVideoMenu(QMenuBar* bar, bool* created);

// True when both name the same object.
bool SameObject(qvl::IObjectBase* a, qvl::IObjectBase* b);

}  // namespace clippanel
