// Shows and plays a recorded video. Each layer has its own playback
// controller, so every view keeps its own position, direction, speed and
// stereo settings; the layer owns the playback clock.
#pragma once

#include "SingleImageLayerImpl.h"

#include <vk/IVideoData.h>
#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <qvl/helpers/NotifyRef.h>

#include <QBasicTimer>
#include <QObject>

class CVideoDataViewLayer : public QObject, public vk::IVideoDataViewLayer1, public CSingleImageLayerImpl {
public:
    CVideoDataViewLayer(vk::IVideoData* video, qvl::IObject* options);
    ~CVideoDataViewLayer() override;

    QVL_IMPLEMENT_OBJECT(CVideoDataViewLayer)
    int QueryInterface(const char* id, void** out) override;

    // vk::ISingleImageViewLayer
    int GetImageRect(vk::IContext* context, vk::RectF* out) override;
    // vk::IVideoDataViewLayer1
    int GetFrameText(bool swapped, qvl::IString** out) override;
    int GetController(qvl::IObject** out) override;

    int OnAttachedToView(qvl::IObject* view) override;
    int OnDetachedFromView(qvl::IObject* view) override;
    int OnViewDeactivated() override;
    int GetData(vk::IData** out) override;
    int GetState(vk::IDataViewLayerState** out) override;
    int SetRenderedFrame(vk::server::IFramePileBase* stack) override;
    bool NeedsImmediateRepaint() override;
    int Play() override;
    int Pause() override;
    int IsPlaying(bool* out) override;
    int GetCurrentFrame(vk::server::IConstFramePile** out) override;
    int GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect) override;
    int ApplyState(vk::IDataViewLayerState1* state) override;
    int GetStateObject(vk::IDataViewLayerState1** out) override;

    // The playback clock's interval in milliseconds; -1 while it is stopped.
    int PlaybackInterval() const { return m_timer.isActive() ? m_interval : -1; }
    // Moves the controller to a frame by single steps, the shorter way round.
    void Seek(int target);
    // One tick of the playback clock.
    void Tick();

    // The frame a new view shows first.
    static constexpr int kStartFrame = 0;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void StartPlaybackTimer(int fps);
    void StopPlaybackTimer() { m_timer.stop(); }
    // The frames on screen: the controller's position and, in a frames-shift
    // video, its partner.
    void FramePair(vk::IVideoDataViewState* state, int* first, int* second);
    int MakeActive();
    void OnRawDataUpdated(qvl::NotifyData& data);

    qvl::Ref<vk::IVideoData> m_video;
    qvl::NotifyRef<vk::IRawVideoData> m_raw;
    qvl::Ref<vk::IVideoDataController2> m_controller;
    QBasicTimer m_timer;
    int m_interval = -1;
    double m_lastScale = -1.0;
};
