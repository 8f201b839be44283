// What every layer of the shell shares: opacity, visibility, rotation, the
// last placement of its picture on the canvas, the frame handed back by the
// render core, its events, the physical scale, the render pass wrapper, and
// the path by which its state is published and applied back.
//
// A concrete layer derives from this class (after its own primary
// interface), puts QVL_IMPLEMENT_OBJECT in itself, answers QueryInterface
// (QueryBase gives the identifiers this part answers), calls
// ConnectOwnState() at the end of its constructor, and supplies GetData,
// GetRenderImage, ApplyState and GetStateObject.
#pragma once

#include <vk/IData.h>
#include <vk/IVideoData.h>
#include <vk/client/ICooperable.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>
#include <vk/client/IMeasuredDataViewLayer.h>

#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IConnection.h>

#include <mutex>
#include <shared_mutex>

class CBaseDataViewLayerImpl : public vk::IDataViewLayer6,
                               public vk::IMeasuredDataViewLayer,
                               public vk::IVideoStream1,
                               public coop::ICooperable,
                               public qvl::IUserDataContainer,
                               public qvl::UserDataContainerImpl,
                               public qvl::ObjectImpl {
public:
    CBaseDataViewLayerImpl();
    virtual ~CBaseDataViewLayerImpl();

    // The IObject operations this part needs while it is being torn down
    // (the concrete layer's macro answers them for the whole object).
    void Subscribe(qvl::INotifiable3* receiver, uintptr_t cookie) override { ObjectSubscribe(receiver, cookie); }
    void Unsubscribe(qvl::INotifiable3* receiver) override { ObjectUnsubscribe(receiver); }
    uint32_t GetOwnerThreadId() override { return ObjectGetOwnerThreadId(); }
    int32_t SetOwnerThreadId(uint32_t id) override
    {
        ObjectSetOwnerThreadId(id);
        return 0;
    }

    // vk::IDataViewLayer
    int OnAttachedToView(qvl::IObject* view) override;
    int OnDetachedFromView(qvl::IObject* view) override;
    int OnViewActivated() override;
    int OnViewDeactivated() override;
    int GetTitle(qvl::IString** out) override;
    void TitleChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    int RenderDefault(vk::IContext* context, qvl::IImage** out, vk::RectF* imageRect) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheel(vk::IMouseWheelEvent* event, vk::IContext* context) override;
    int GetState(vk::IDataViewLayerState** out) override;
    int SetState(vk::IDataViewLayerState* state) override;
    void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    int GetRectShift(float out[2]) override;
    int SetRectShift(const float shift[2]) override;
    int GetOpacity(uint8_t* out) override;
    int SetOpacity(uint8_t opacity) override;
    void RectShiftChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    void AlphaChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    // vk::IDataViewLayer1
    int SetRenderedFrame(vk::server::IFramePileBase* stack) override;
    // vk::IDataViewLayer2
    int Render(vk::IContext* context, qvl::IImage** out, vk::RectF* imageRect, vk::RectF* clipRect) override;
    // vk::IDataViewLayer3
    int GetVisible(bool* out) override;
    int SetVisible(bool visible) override;
    void VisibleChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    // vk::IDataViewLayer4
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context) override;
    // vk::IDataViewLayer5
    int GetRotation(float* degrees) override;
    int SetRotation(float degrees) override;
    // vk::IDataViewLayer6
    bool NeedsImmediateRepaint() override;

    // vk::IMeasuredDataViewLayer
    int GetMicronsInPixel(double* out) override;
    void MicronsInPixelsUpdated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;

    // vk::IVideoStream / IVideoStream1
    void FrameChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    int GetCurrentFrame(vk::server::IConstFramePile** out) override;
    int Play() override;
    int Pause() override;
    int IsPlaying(bool* out) override;
    void OnPlayEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    void OnPauseEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;

    // coop::ICooperable
    void SetCooperativeState(const qvl::NotifyData& data) override;
    void StateChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;

    // qvl::IUserDataContainer
    QVL_IMPLEMENT_USER_DATA_CONTAINER()

    virtual void FireUpdated(qvl::IObject* argument);
    virtual void FireTitleChanged(qvl::IObject* argument);
    virtual void FireRectShiftChanged(qvl::IObject* argument);
    virtual void FireAlphaChanged(qvl::IObject* argument);
    virtual void FireStateChanged(qvl::IObject* argument);
    virtual void FireFrameChanged(qvl::IObject* argument);
    virtual void FireOnPlay(qvl::IObject* argument);
    virtual void FireOnPause(qvl::IObject* argument);
    virtual void FireVisibleChanged(qvl::IObject* argument);
    virtual void FireMicronsInPixelsUpdated(qvl::IObject* argument);
    // The layer's picture for one pass and its rectangles; a null picture
    // means nothing to draw.
    virtual int RenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect, vk::RectF* clipRect);
    virtual int GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect) = 0;
    virtual int ApplyState(vk::IDataViewLayerState1* state) = 0;
    virtual int GetStateObject(vk::IDataViewLayerState1** out) = 0;

    // Image pixel position <-> canvas point over the last rendered placement;
    // -1 when none is known yet.
    int ImageToCanvas(vk::PointF point, float out[2]);
    int CanvasToImage(vk::PointF point, float out[2]);

    // The state as BuildState makes it, copied; null on failure.
    qvl::Ref<vk::IDataViewLayerState> GetStateRef();

protected:
    // The identifiers this part answers, after the concrete layer's own.
    int QueryBase(const char* id, void** out);
    // Without the cooperative mode, a published state comes straight back to
    // the layer. Called by the concrete constructor, once the object is whole.
    void ConnectOwnState();
    int OnMasterStateChanged(qvl::IString* state);
    int BuildState(qvl::Ref<vk::IDataViewLayerState1>* out);
    // Raises "MicronsInPixelsUpdated" when the scale moved by more than 1e-5
    // since the value last reported.
    void ReportScaleChange(double* lastReported);

    void SetLastPlacement(const vk::RectF& rect, float width, float height)
    {
        m_lastRenderRect = rect;
        m_lastImageWidth = width;
        m_lastImageHeight = height;
    }
    bool HasPlacement() const;

    vk::IDataViewLayer* Self() { return static_cast<vk::IDataViewLayer6*>(this); }

private:
    void OnOwnStateChanged(qvl::NotifyData& data);

    vk::RectF m_lastRenderRect{0, 0, 0, 0};
    float m_lastImageWidth = 0;
    float m_lastImageHeight = 0;
    std::mutex m_stateMutex;
    qvl::Ref<qvl::IConnection> m_selfConnection;
    bool m_applyingMasterState = false;
    uint8_t m_opacity = 255;
    std::shared_mutex m_frameLock;
    qvl::Ref<vk::server::IFramePileBase> m_currentFrame;
    bool m_visible = true;
    float m_rotation = 0;
};
