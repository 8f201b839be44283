// Shows a live stream: the stream pushes frames, the layer repaints its view
// for each, stamps its arrival and reports a change of the physical scale.
#pragma once

#include "BaseOnlyStateLayer.h"

#include <qvl/helpers/NotifyRef.h>

class CVideoStreamDataViewLayer : public CBaseOnlyStateLayer<CVideoStreamDataViewLayerState> {
public:
    CVideoStreamDataViewLayer();
    ~CVideoStreamDataViewLayer() override;

    QVL_IMPLEMENT_OBJECT(CVideoStreamDataViewLayer)
    int QueryInterface(const char* id, void** out) override;

    // vk::ISingleImageViewLayer
    int GetImageRect(vk::IContext* context, vk::RectF* out) override;

    int OnAttachedToView(qvl::IObject* view) override;
    int OnDetachedFromView(qvl::IObject* view) override;
    int GetData(vk::IData** out) override;
    int SetRenderedFrame(vk::server::IFramePileBase* stack) override;
    int GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect) override;
    int GetCurrentFrame(vk::server::IConstFramePile** out) override;
    int Play() override;
    int Pause() override;
    int IsPlaying(bool* out) override;

    // Called once by the layer factory.
    int SetVideoStream(vk::IVideoStream* stream);

    static constexpr const char* kFrameTimeKey = "timeOnNewFrameInCVideoStreamDataViewLayer";

private:
    void OnFrameChanged(qvl::NotifyData& data);
    void StampNewFrame();
    int GetStreamFrame(vk::IContext* context, qvl::IConstImage** out, vk::RectF* rect);

    qvl::NotifyRef<vk::IVideoStream> m_stream;
    double m_lastMicronsInPixel = -1.0;
};
