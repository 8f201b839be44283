// Shows one still picture, centred on the canvas origin at one canvas unit
// per pixel, and follows the picture's changes.
#pragma once

#include "BaseDataViewLayerImpl.h"
#include "BaseOnlyLayerState.h"

#include <vk/IPictureData.h>
#include <vk/client/ISingleImageViewLayer.h>

#include <qvl/Helpers/NotifyRef.h>

class CPictureDataViewLayer : public vk::ISingleImageViewLayer, public CBaseDataViewLayerImpl {
public:
    CPictureDataViewLayer();
    ~CPictureDataViewLayer() override;

    QVL_IMPLEMENT_OBJECT(CPictureDataViewLayer)
    int QueryInterface(const char* id, void** out) override;

    // vk::ISingleImageViewLayer
    int GetImageRect(vk::IContext* context, vk::RectF* out) override;
    int ImageToCanvas(vk::IContext* context, vk::PointF point, vk::PointF* out) override;
    int CanvasToImage(vk::IContext* context, vk::PointF point, vk::PointF* out) override;
    void ImageRectChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    virtual void FireImageRectChanged(qvl::IObject* argument);

    int GetData(vk::IData** out) override;
    int GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect) override;
    int ApplyState(vk::IDataViewLayerState1* state) override;
    int GetStateObject(vk::IDataViewLayerState1** out) override;
    int GetCurrentFrame(vk::server::IConstFramePile** out) override;

    // Called once by the layer factory.
    int SetPictureData(vk::IPictureData* picture);
    int UpdateImage();

private:
    void OnPictureUpdated(qvl::NotifyData& data);
    // Fills the base's placement from the image when nothing was rendered yet.
    int EnsurePlacement();

    qvl::NotifyRef<vk::IPictureData> m_picture;
    qvl::Ref<qvl::IImage> m_image;
    qvl::Ref<vk::IDataViewLayerState1> m_state;
};
