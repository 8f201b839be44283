// The contour layer of one markup data item: it follows the item's
// containers and the frame of its base layer's video, and paints the
// contours of the current frame for the passes of a view whose stereo
// display is off.
#pragma once

#include "ContoursDataCache.h"

#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/interfaces/IConnection.h>
#include <vk/IOutlineDataViewLayer.h>
#include <vk/IVideoDataController.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QPolygonF>

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// One object serves both as a view layer and as the contour interface. It takes its base layer
// from outside through SetBaseLayer and its contours from the data given to the constructor. The
// inline overrides below are stubs that return a fixed status and change nothing, so attaching,
// activating or clicking has no effect on the layer itself.
class COutlineDataViewLayer : public vk::IDataViewLayer4,
                              public vk::IOutlineDataViewLayer1,
                              public qvl::IUserDataContainer,
                              public qvl::UserDataContainerImpl,
                              public qvl::ObjectImpl {
public:
    explicit COutlineDataViewLayer(vk::IContour2dData* data);
    ~COutlineDataViewLayer();

    QVL_IMPLEMENT_OBJECT(COutlineDataViewLayer)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    // vk::IDataViewLayer4
    int OnAttachedToView(qvl::IObject*) override { return qvl::STATUS_OK; }
    // Detaching releases nothing here; the base layer is replaced or cleared only through
    // SetBaseLayer.
    int OnDetachedFromView(qvl::IObject*) override { return qvl::STATUS_OK; }
    int OnViewActivated() override { return qvl::STATUS_OK; }
    int OnViewDeactivated() override { return qvl::STATUS_OK; }
    int GetData(vk::IData** out) override;
    int GetTitle(qvl::IString** out) override;
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, TitleChanged, "TitleChanged")
    int RenderDefault(vk::IContext* context, qvl::IImage** out, vk::RectF* imageRect) override;
    int OnMouseEvent(vk::IMouseEvent*, vk::IContext*) override { return qvl::STATUS_OK; }
    // Mouse, wheel and key events return success without being looked at; the selection is set
    // through SetSelectedContour instead.
    int OnMouseWheel(vk::IMouseWheelEvent*, vk::IContext*) override { return qvl::STATUS_OK; }
    int GetState(vk::IDataViewLayerState**) override { return qvl::STATUS_NOT_SUPPORTED; }
    // SetState accepts any state and drops it, while GetState refuses to give one, so view state
    // cannot be carried from one layer to another this way.
    int SetState(vk::IDataViewLayerState*) override { return qvl::STATUS_OK; }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, Updated, "Updated")
    int GetRectShift(float[2]) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int SetRectShift(const float[2]) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int GetOpacity(uint8_t* out) override;
    // The range is that of uint8_t, 0 to 255.
    int SetOpacity(uint8_t opacity) override;
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, RectShiftChanged, "RectShiftChanged")
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, AlphaChanged, "AlphaChanged")
    int SetRenderedFrame(vk::server::IFramePileBase*) override { return qvl::STATUS_OK; }
    int Render(vk::IContext* context, qvl::IImage** out, vk::RectF* imageRect, vk::RectF* clipRect) override;
    int GetVisible(bool* out) override;
    int SetVisible(bool visible) override;
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer3, VisibleChanged, "VisibleChanged")
    int OnKeyEvent(vk::IKeyEvent*, vk::IContext*) override { return qvl::STATUS_OK; }

    // vk::IOutlineDataViewLayer1
    int SetBaseLayer(vk::IDataViewLayer* layer) override;
    // The base layer is held weakly, so it can be gone by the time of this call even though
    // SetBaseLayer once succeeded.
    int GetBaseLayer(vk::IDataViewLayer** out) override;
    QVL_IMPLEMENT_EVENT(vk::IOutlineDataViewLayer, FrameIndexChangedEvent, "FrameIndexChanged")
    int GetFrameIndex(int* out) override;
    QVL_IMPLEMENT_EVENT(vk::IOutlineDataViewLayer, BaseLayerChangedEvent, "BaseLayerChanged")
    int GetContoursAt(const vk::PointF* canvasPoint, int view, qvl::ICollection** out) override;
    int SetSelectedContour(vk::I2dContour* contour) override;
    int GetSelectedContour(vk::I2dContour** out) override;
    int SetHiddenContour(vk::I2dContour* contour, bool clear) override;
    int SetRenderFunction(vk::I2dContourRenderFunction* function) override;
    int Refresh() override;

protected:
    // Virtual, as is FireLayerEvent, so a derived class can step in where the layer announces its
    // changes.
    virtual void FireUpdated();
    virtual void FireLayerEvent(const char* interfaceId, const char* name, qvl::IObject* sender,
                                qvl::IObject* argument);

private:
    // Connects each event of the source to its handler, delivered on the
    // owner thread; a failed connection is reported and skipped.
    template <class TSource>
    using EventHandler = std::pair<void (TSource::*)(qvl::INotifiable3*, uintptr_t, bool),
                                   void (COutlineDataViewLayer::*)(qvl::NotifyData&)>;
    // TSource is deduced from the source argument alone, since a braced list of pairs offers
    // nothing to deduce from. Events of two different interfaces therefore need two calls.
    template <class TSource>
    void ConnectEach(qvl::NotifyRef<TSource>& source, std::initializer_list<EventHandler<TSource>> events)
    {
        // Connections are made in list order and the result of each is not looked at, so the
        // events after a failed one are still connected.
        for (const EventHandler<TSource>& event : events)
            source.template Connect<TSource>(event.first, this, event.second, qvl::DELIVERY_OWNER_THREAD);
    }
    int FollowContainers();
    int FollowContainer(vk::I2dContourContainer* container);
    void StopFollowingController();
    // Private on purpose of the interface, which offers only GetFrameIndex: callers can read the
    // frame but not choose it.
    void SetFrameIndex(int index);
    // This handler and those below share the exact signature that EventHandler asks for; changing
    // one parameter list makes it unusable in a ConnectEach list.
    void OnContainerAdded(qvl::NotifyData& data);
    void OnContainerDeleted(qvl::NotifyData& data);
    void OnContainerReplaced(qvl::NotifyData& data);
    void OnContourInserted(qvl::NotifyData& data);
    void OnContourRemoved(qvl::NotifyData& data);
    void OnContourUpdated(qvl::NotifyData& data);
    void OnFrameIndexChanged(qvl::NotifyData& data);
    int ToCanvas(vk::I2dContour* contour, qvl::IObject* mapping, vk::IContext* context, QPolygonF* out);

    qvl::Ref<vk::I2dContourRenderFunction> m_renderFunction;
    qvl::NotifyRef<vk::IContour2dData> m_data;
    bool m_visible = true;
    // Starts at the top of its range, so a new layer is drawn at full opacity until SetOpacity is
    // called.
    uint8_t m_opacity = 255;
    int m_frameIndex = 0;
    // Weak, as is the controller below, so that this layer does not keep another layer or its
    // video alive. Lock it and test the result before each use.
    qvl::WeakRef<vk::IDataViewLayer> m_baseLayer;
    qvl::WeakRef<vk::IVideoDataController> m_controller;
    // Kept apart from the weak controller reference, because a connection has to be held to be
    // disconnected later.
    qvl::Ref<qvl::IConnection> m_controllerConnection;
    // Null while nothing is selected. The strong reference keeps the contour object alive even
    // after its container has dropped it.
    qvl::Ref<vk::I2dContour> m_selected;
    qvl::Ref<vk::I2dContour> m_hidden;
    // One entry per followed container, with its three connections.
    std::vector<qvl::NotifyRef<vk::I2dContourContainer>> m_followed;
    // Created together with the layer, so methods can use it from construction on without waiting
    // for a first draw.
    qvl::Ref<CContoursDataCache> m_cache{new CContoursDataCache()};
    // The drawing's own GL objects, made on the first draw and kept until the
    // layer goes; the framebuffer is made per draw.
    std::unique_ptr<QOffscreenSurface> m_surface;
    // Members are destroyed in reverse order of declaration: paint device, then context, then
    // surface. Keep the three in this order, or the surface could go while the context made
    // current on it still exists.
    std::unique_ptr<QOpenGLContext> m_glContext;
    std::unique_ptr<QOpenGLPaintDevice> m_paintDevice;
};
