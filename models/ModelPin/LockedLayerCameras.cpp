/*
 * Gives the models of a locked tab the rotation of one leading model. PropagateLeadingState
 * collects the layers that follow and updates them one at a time; each update takes a state from
 * the layer, fills in its cameras and hands it back through SetState. The leader contributes only
 * its rotation matrix, while centre and distance come from the layer's own state. Nothing is kept
 * between calls, so a pass depends only on its arguments and the current layer states.
 */
#include "LockedLayerCameras.h"

#include "StereoTransformGenerator.h"

#include <qvl/Result.h>
#include <vk/client/IDataViewLayer.h>

namespace modelpin {

std::vector<qvl::Ref<vk::I3DModelDataViewLayer5>> CollectLockedModelLayers(vk::IViewTab* tab,
                                                                           vk::IDataView2* currentView)
{
    // The layers are gathered before any of them is changed, and the Refs hold them while the
    // caller's SetState calls run.
    std::vector<qvl::Ref<vk::I3DModelDataViewLayer5>> layers;
    if (tab == nullptr)
        return layers;
    // Counts are read again at every step: a handler may change the tab.
    for (int v = 0; v < tab->GetViewsCount(); ++v) {
        qvl::Ref<qvl::IObject> object;
        tab->GetView(v, object.OutParam());
        qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(object.Get());
        // Views are told apart by their IDataView2 pointer. With a null currentView no view is
        // left out.
        if (!view || view.Get() == currentView)
            continue;
        qvl::Ref<qvl::ICollection> items;
        if (view->GetLayers(items.OutParam()) < 0 || !items)
            continue;
        for (int i = 0; i < items->GetCount(); ++i) {
            qvl::Ref<vk::I3DModelDataViewLayer5> layer = items->GetItemRef<vk::I3DModelDataViewLayer5>(i);
            if (!layer)
                continue;
            // Starts at 0 so that a layer whose mode is not written counts as not driven. Only 1
            // excludes: marks 0, 2 and -1 still follow.
            int driven = 0;
            layer->GetDrivenMode(&driven);
            // Recorded stage motion moves this model; turning it too would fight it.
            if (driven == 1)
                continue;
            layers.push_back(layer);
        }
    }
    return layers;
}

int ComputeEyeCamera(osg::Camera* mainCamera, osg::Camera* eyeCamera, double fusionDistance, double eyeScale,
                     const osg::DisplaySettings* settings)
{
    QVL_CHECK_PRECOND(mainCamera != nullptr && eyeCamera != nullptr);
    QVL_CHECK_PRECOND(settings != nullptr);
    // Fusion mode 0: the distance given is the fusion distance.
    return clipmodelbind::GenerateEyeCamera(mainCamera, eyeCamera, 0, fusionDistance, eyeScale, settings);
}

int ComputeLockedLayerCameras(vk::I3DModelDataViewLayerState3* layerState, vk::I3DModelDataViewLayerState3* leading)
{
    QVL_RETURN_FAIL_IF_NULL(leading);
    QVL_RETURN_FAIL_IF_NULL(layerState);
    osg::Matrixd rotation, centre, distance;
    // Index 3 is read from the leader, 1 and 5 from the layer itself; swapping the sources would
    // move the model to the leader's centre or distance.
    QVL_RETURN_FAIL_IF_FAILED(leading->GetOrbitMatrix(3, rotation.ptr()));
    QVL_RETURN_FAIL_IF_FAILED(layerState->GetOrbitMatrix(1, centre.ptr()));
    QVL_RETURN_FAIL_IF_FAILED(layerState->GetOrbitMatrix(5, distance.ptr()));

    // The product is diagonal: 100, 100, -0.001, 1. The depth term is -2 / (1000 + 1000).
    const osg::Matrixd projection = osg::Matrixd::ortho(-1, 1, -1, 1, -1000, 1000) * osg::Matrixd::scale(100, 100, 1);
    // OpenSceneGraph multiplies row vectors from the left, so the centre applies first and the
    // distance last. With a centre at the origin and a distance of 300, the origin stays on the
    // view axis at (0, 0, -300) however the leader turns.
    const osg::Matrixd view = centre * rotation * distance;

    osg::ref_ptr<osg::Camera> main = new osg::Camera, left = new osg::Camera, right = new osg::Camera;
    main->setViewMatrix(view);
    main->setProjectionMatrix(projection);
    // Eyes that cannot be computed (a screen distance of 0 would set them
    // infinitely far apart) must not reach the layer as non-finite matrices.
    QVL_RETURN_FAIL_IF_FAILED(
        ComputeEyeCamera(main.get(), left.get(), kFusionDistance, -1.0, osg::DisplaySettings::instance().get()));
    QVL_RETURN_FAIL_IF_FAILED(
        ComputeEyeCamera(main.get(), right.get(), kFusionDistance, 1.0, osg::DisplaySettings::instance().get()));

    // Setters start only after both eyes have been computed, so a refused eye leaves the state
    // untouched.
    QVL_RETURN_FAIL_IF_FAILED(layerState->SetMainCameraMatrix(view.ptr()));
    QVL_RETURN_FAIL_IF_FAILED(layerState->SetMainCameraProjMatrix(projection.ptr()));
    QVL_RETURN_FAIL_IF_FAILED(layerState->SetManualLeftCameraMatrix(left->getViewMatrix().ptr()));
    QVL_RETURN_FAIL_IF_FAILED(layerState->SetManualLeftCameraProjMatrix(left->getProjectionMatrix().ptr()));
    QVL_RETURN_FAIL_IF_FAILED(layerState->SetManualRightCameraMatrix(right->getViewMatrix().ptr()));
    QVL_RETURN_FAIL_IF_FAILED(layerState->SetManualRightCameraProjMatrix(right->getProjectionMatrix().ptr()));
    return 0;
}

int ApplyLeadingStateToLayer(qvl::IObject* layerObject, vk::I3DModelDataViewLayerState3* leading)
{
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(layerObject);
    QVL_RETURN_FAIL_IF_NULL(layer);
    qvl::Ref<vk::IDataViewLayerState> copy;
    layer->GetState(copy.OutParam());
    qvl::Ref<vk::I3DModelDataViewLayerState3> cameras = qvl::QueryRef<vk::I3DModelDataViewLayerState3>(copy.Get());
    QVL_FORWARD_FAILURE(ComputeLockedLayerCameras(cameras.Get(), leading));
    // Reached only when all six matrices were written; on a failure above, the layer never
    // receives the partly filled state.
    return layer->SetState(copy.Get());
}

int PropagateLeadingState(vk::IViewTab* tab, vk::IDataView2* currentView, vk::I3DModelDataViewLayerState3* leading)
{
    // A null leader is noticed only by the first layer's update: it gives -1 when some layer
    // follows, but 0 when the list is empty.
    for (const auto& layer : CollectLockedModelLayers(tab, currentView))
        QVL_FORWARD_FAILURE(ApplyLeadingStateToLayer(layer.Get(), leading));
    return 0;
}

}  // namespace modelpin
