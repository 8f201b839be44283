// Shows one still picture, centred on the canvas origin at one canvas unit
// per pixel, and follows the picture's changes.
#pragma once

#include "BaseOnlyStateLayer.h"

#include <vk/IPictureData.h>

#include <qvl/helpers/NotifyRef.h>

class CPictureDataViewLayer : public CBaseOnlyStateLayer<CPictureDataViewLayerState> {
public:
    CPictureDataViewLayer();
    ~CPictureDataViewLayer() override;

    QVL_IMPLEMENT_OBJECT(CPictureDataViewLayer)
    int QueryInterface(const char* id, void** out) override;

    // vk::ISingleImageViewLayer
    int GetImageRect(vk::IContext* context, vk::RectF* out) override;

    int GetData(vk::IData** out) override;
    int GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect) override;
    int GetCurrentFrame(vk::server::IConstFramePile** out) override;

    // Called once by the layer factory.
    int SetPictureData(vk::IPictureData* picture);
    int UpdateImage();

private:
    void OnPictureUpdated(qvl::NotifyData& data);
    // Measures the image itself when nothing was rendered yet.
    bool MeasuresItself() const override { return true; }
    int EnsurePlacement() override;

    qvl::NotifyRef<vk::IPictureData> m_picture;
    qvl::Ref<qvl::IImage> m_image;
};
