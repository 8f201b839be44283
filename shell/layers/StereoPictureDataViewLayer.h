// Shows a stereo still picture: the left image in the left-eye and first mono
// passes, the right image in the others.
#pragma once

#include "BaseOnlyStateLayer.h"

#include <vk/IStereoImage.h>

#include <qvl/helpers/NotifyRef.h>

class CStereoPictureDataViewLayer : public CBaseOnlyStateLayer<CStereoPictureDataViewLayerState> {
public:
    CStereoPictureDataViewLayer();
    ~CStereoPictureDataViewLayer() override;

    QVL_IMPLEMENT_OBJECT(CStereoPictureDataViewLayer)
    int QueryInterface(const char* id, void** out) override;

    // vk::ISingleImageViewLayer
    int GetImageRect(vk::IContext* context, vk::RectF* out) override;

    int GetData(vk::IData** out) override;
    int GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect) override;
    int GetCurrentFrame(vk::server::IConstFramePile** out) override;

    // Called once by the layer factory.
    int SetStereoImage(vk::IStereoImage1* image);
    int UpdateImages();

private:
    void OnStereoImageUpdated(qvl::NotifyData& data);

    qvl::NotifyRef<vk::IStereoImage1> m_stereo;
    qvl::Ref<qvl::IImage> m_left;
    qvl::Ref<qvl::IImage> m_right;
};
