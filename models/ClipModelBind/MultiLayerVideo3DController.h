// Makes the 3D model layers of a view follow the stage pose recorded with
// each frame of the movie beneath them: every frame's stereo transform
// becomes the main and eye cameras of every linked model layer.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <vk/IVideoData.h>
#include <vk/IVideoDataController.h>
#include <vk/client/I3DModelDataViewLayer.h>

#include <vector>

namespace clipmodelbind {

class CMultiLayerVideo3DController : public qvl::IObject, public qvl::ObjectImpl {
public:
    ~CMultiLayerVideo3DController();

    QVL_IMPLEMENT_OBJECT(CMultiLayerVideo3DController)
    int QueryInterface(const char*, void**) override { return qvl::STATUS_NO_INTERFACE; }

    // Binds the backdrop layer and the model layers, in view order, and
    // applies the current frame's pose at once.
    int SetSources(vk::IVideoStream* videoStream, const std::vector<qvl::Ref<qvl::IObject>>& models);
    // One pass from the current frame to the model layers.
    void ApplyRecordedMotion();
    void SetLayersMotionDriven(int value);

    void OnModelLayerChanged(qvl::NotifyData&) { ApplyRecordedMotion(); }
    void OnFrameChanged(qvl::NotifyData&) { ApplyRecordedMotion(); }
    void OnFrameMetadataChanged(qvl::NotifyData& data);

private:
    void DropSources();

    std::vector<qvl::NotifyRef<vk::I3DModelDataViewLayer2>> m_modelLayers;
    qvl::NotifyWeakRef<vk::IVideoStream> m_videoStream;
    qvl::NotifyWeakRef<vk::IVideoStream1> m_videoStream1;
    qvl::NotifyWeakRef<vk::IVideoData7> m_videoData;
    qvl::NotifyWeakRef<vk::IVideoDataController> m_videoDataController;
    bool m_applying = false;
};

}  // namespace clipmodelbind
