// The pass that keeps the 3D model layers of a locked tab turning with one
// leading model layer: which layers follow, and the cameras each of them gets
// (its own centre and distance, the leader's rotation, stereo eyes from the
// OpenSceneGraph display settings).
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/IViewTab.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IDataView.h>

#include <osg/Camera>
#include <osg/DisplaySettings>

#include <vector>

namespace modelpin {

// The fusion distance of the eye cameras of locked layers.
constexpr double kFusionDistance = 300.0;

// The 3D model layers of the tab's views other than `currentView`, in view
// order and then layer order, leaving out layers that recorded motion drives.
std::vector<qvl::Ref<vk::I3DModelDataViewLayer5>> CollectLockedModelLayers(vk::IViewTab* tab,
                                                                           vk::IDataView2* currentView);

// Sets the eye camera's projection and view from the main camera; the eye is
// left for a negative `eyeScale`, right otherwise. -7 without a camera; -1
// when the display settings give no finite eye separation (a screen distance
// of 0), the eye camera then left as it was.
int ComputeEyeCamera(osg::Camera* mainCamera, osg::Camera* eyeCamera, double fusionDistance, double eyeScale,
                     const osg::DisplaySettings* settings);

// Writes the six camera matrices of a locked layer into its state copy: the
// layer's own orbit centre and distance around the leader's rotation. -1 on a
// missing state, an unreadable orbit matrix, a failing setter, or eye cameras
// that cannot be had; the copy then holds no half-written cameras that matter,
// since the caller drops it.
int ComputeLockedLayerCameras(vk::I3DModelDataViewLayerState3* layerState, vk::I3DModelDataViewLayerState3* leading);

// Updates one locked layer from the leading state through a state copy.
int ApplyLeadingStateToLayer(qvl::IObject* layer, vk::I3DModelDataViewLayerState3* leading);

// The whole pass: 0, or the first failure (the layers before it keep their
// new cameras, those after it are not touched).
int PropagateLeadingState(vk::IViewTab* tab, vk::IDataView2* currentView, vk::I3DModelDataViewLayerState3* leading);

}  // namespace modelpin
