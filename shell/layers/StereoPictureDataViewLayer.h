// Shows a stereo still picture: the left image in the left-eye and first mono
// passes, the right image in the others.
#pragma once

#include "SingleImageLayerImpl.h"
#include "BaseOnlyLayerState.h"

#include <vk/IStereoImage.h>

#include <qvl/Helpers/NotifyRef.h>

class CStereoPictureDataViewLayer : public CSingleImageLayerImpl {
public:
    CStereoPictureDataViewLayer();
    ~CStereoPictureDataViewLayer() override;

    QVL_IMPLEMENT_OBJECT(CStereoPictureDataViewLayer)
    int QueryInterface(const char* id, void** out) override;

    // vk::ISingleImageViewLayer
    int GetImageRect(vk::IContext* context, vk::RectF* out) override;

    int GetData(vk::IData** out) override;
    int GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect) override;
    int ApplyState(vk::IDataViewLayerState1* state) override;
    int GetStateObject(vk::IDataViewLayerState1** out) override;
    int GetCurrentFrame(vk::server::IConstFramePile** out) override;

    // Called once by the layer factory.
    int SetStereoImage(vk::IStereoImage1* image);
    int UpdateImages();

private:
    void OnStereoImageUpdated(qvl::NotifyData& data);

    qvl::NotifyRef<vk::IStereoImage1> m_stereo;
    qvl::Ref<qvl::IImage> m_left;
    qvl::Ref<qvl::IImage> m_right;
    qvl::Ref<vk::IDataViewLayerState1> m_state;
};
