// The magnifier widget as an object: construction, binding to the data view
// and its events, placement in the parent widget and passing input on.
#include "MagnifierViewWidget.h"

#include "MagnifierViewImportsContainer.h"

#include <qvl/interfaces/IVariant.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IOverlay.h>

#include <QCoreApplication>
#include <QGLFormat>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>

#include <cmath>

namespace {

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. Negative values occur when
// a centred magnifier is larger than its parent.
int RoundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

}  // namespace

// The given parent is only the first one: SetDataView moves the widget into the data view's own
// widget. That has to happen before the format is chosen, since the stereo test looks at the
// parent of that moment.
CMagnifierViewWidget::CMagnifierViewWidget(vk::IDataView8* view, vk::IInternalMagnifierView* magnifier, QWidget* parent)
    : QGLWidget(parent), m_cache(new CRenderingLayersCache)
{
    m_magnifier = magnifier;
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    SetDataView(view);
    // Double buffered with depth, and with quad-buffer stereo where the data
    // view got it: asking for stereo on a display that has none gives a
    // format without stencil buffer.
    if (auto* shown = qobject_cast<QGLWidget*>(parentWidget()); shown != nullptr && shown->format().stereo()) {
        QGLFormat stereo(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StereoBuffers);
        setFormat(stereo);
    }
    // The base class is called directly, so the placement that setVisible of this class would add
    // is done just once, below.
    QGLWidget::setVisible(false);
    m_visible = false;
    OnUpdateWidgetGeometry();
    m_refCount.store(1);
}

// The widget leaves the stereo output while its own context is current and its members still
// exist. The output's hold on the widget ends here: when the widget is deleted directly, the count
// goes from 2 to 1 and Release does not delete a second time.
CMagnifierViewWidget::~CMagnifierViewWidget()
{
    m_cache->Clear();
    if (m_stereoOut) {
        makeCurrent();
        m_stereoOut->RemoveExternalRenderer(this);
        m_stereoOut.Reset();
    }
    // The filtered parent is a raw pointer, so it is used only if it is still the actual parent.
    if (m_filteredParent != nullptr && parentWidget() == m_filteredParent)
        m_filteredParent->removeEventFilter(&m_resizeFilter);
    m_view = nullptr;
    m_overlays = nullptr;
}

// The base interface ids are answered with the same IExternalRenderer part, so a caller gets one
// and the same pointer for each of the three ids.
int CMagnifierViewWidget::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<stereoout::IExternalRenderer>(stereoout::IExternalRenderer::IID(), this),
                                qvl::QueryPart<stereoout::IExternalRenderer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<stereoout::IExternalRenderer>(qvl::IObjectBase::IID(), this)});
}

// The view is held weakly, so the result can be null with STATUS_OK once the view is gone.
// Otherwise Detach passes the locked reference on to the caller.
int CMagnifierViewWidget::GetDataView(vk::IDataView8** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_view.Lock().Detach();
    return qvl::STATUS_OK;
}

// A null view is refused before anything changes. The overlays and cached pictures of the previous
// view are dropped first, and the new view is stored before SetParentWidget, which reads it to
// choose the cursor, and before ConnectToDataView, which locks it.
int CMagnifierViewWidget::SetDataView(vk::IDataView8* view)
{
    QVL_RETURN_EPOINTER_IF_NULL(view);
    m_overlays = nullptr;
    m_cache->Clear();
    m_view = nullptr;
    m_view = view;
    QWidget* widget = nullptr;
    QVL_FORWARD_FAILURE(view->GetWidget(&widget));
    SetParentWidget(widget);
    QVL_FORWARD_FAILURE(ConnectToDataView());
    return qvl::STATUS_OK;
}

// Stops at the first connection that fails and keeps those already made. Handlers that call
// update() directly are delivered on the owner thread, because Qt allows widget calls only on the
// GUI thread.
int CMagnifierViewWidget::ConnectToDataView()
{
    qvl::Ref<vk::IDataView8> view = m_view.Lock();
    QVL_RETURN_EPOINTER_IF_NULL(view);
    using V = vk::IDataView8;
    const int owner = qvl::DELIVERY_OWNER_THREAD;
    QVL_FORWARD_FAILURE(m_view.Connect(&V::StereoModeChanged, this, &CMagnifierViewWidget::OnStereoModeChanged, owner));
    // Layers may announce changes from their own threads: this handler only
    // touches the cache (locked) and posts the repaint.
    QVL_FORWARD_FAILURE(
        m_view.Connect(&V::LayerUpdated, this, &CMagnifierViewWidget::OnLayerUpdated, qvl::DELIVERY_DIRECT));
    m_overlays = nullptr;
    qvl::Ref<qvl::ICollection> overlays;
    QVL_FORWARD_FAILURE(view->GetOverlays(overlays.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(overlays);
    m_overlays = qvl::QueryRef<qvl::ICollection2>(overlays.Get()).Get();
    QVL_RETURN_FAIL_IF_NULL(m_overlays);
    QVL_FORWARD_FAILURE(m_overlays->SetNotificationsEnabled(true));
    QVL_FORWARD_FAILURE(
        m_overlays.Connect(&qvl::ICollection2::SubscribeUpdated, this, &CMagnifierViewWidget::OnRepaint, owner));
    QVL_FORWARD_FAILURE(m_view.Connect(&V::OverlayUpdated, this, &CMagnifierViewWidget::OnOverlayUpdated, owner));
    // These events need no change to the cache: RenderMagnified reads the visible layers, state,
    // scale and shift anew in each frame, and the key and the comparison with the last scale and
    // shift decide what can be reused.
    for (auto operation :
         {&V::LayersLockedChanged, &V::LayerAdded, &V::LayerDeleted, &V::LayerMoved, &V::LayerShowed, &V::LayerHidden,
          &V::LayerActivated, &V::LayerDeactivated, &V::LayerSelected, &V::LayerDeselected, &V::FullScreenChanged,
          &V::StereoChanged, &V::MonoFrameChanged, &V::InvertModeChanged, &V::ScaleChanged, &V::CanvasShiftChanged})
        QVL_FORWARD_FAILURE(m_view.Connect(operation, this, &CMagnifierViewWidget::OnRepaint, owner));
    return qvl::STATUS_OK;
}

// Callable from any thread: off the widget's own thread the update is queued to that thread's
// event loop.
void CMagnifierViewWidget::RequestUpdate()
{
    if (QThread::currentThread() == thread())
        update();
    else
        QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

// A mode that arrives before the stereo output exists is dropped without loss, since initializeGL
// asks the view for the current mode.
void CMagnifierViewWidget::OnStereoModeChanged(qvl::NotifyData& data)
{
    qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(data.argument);
    int mode = 0;
    if (!variant || variant->GetInt(&mode) < 0 || !m_stereoOut)
        return;
    m_stereoOut->SetStereoMode(mode);
    update();
}

void CMagnifierViewWidget::OnLayerUpdated(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(data.argument);
    if (!layer)
        return;
    // The entry has to go before the repaint is requested, or the repaint could still show the old
    // picture.
    if (m_cache)
        m_cache->RemoveLayerData(layer.Get());
    RequestUpdate();
}

void CMagnifierViewWidget::OnOverlayUpdated(qvl::NotifyData& data)
{
    qvl::Ref<vk::IOverlay3> overlay = qvl::QueryRef<vk::IOverlay3>(data.argument);
    if (!overlay)
        return;
    if (m_cache) {
        // The cache is filled by RenderOverlayImages under the IOverlay pointer. The overlay is
        // therefore turned back into that interface, as pointers to different interfaces of one
        // object can differ.
        qvl::Ref<vk::IOverlay> base = qvl::QueryRef<vk::IOverlay>(overlay.Get());
        m_cache->RemoveOverlayData(base.Get());
    }
    update();
}

void CMagnifierViewWidget::OnRepaint(qvl::NotifyData&) { update(); }

// Qt calls this before the first paintGL and again when the widget gets a new context; the test
// keeps the existing output in that case.
void CMagnifierViewWidget::initializeGL()
{
    if (m_stereoOut)
        return;
    makeCurrent();
    qvl::Ref<stereoout::IStereoOutClass> factory =
        CMagnifierViewImportsContainer::Import<stereoout::IStereoOutClass>("StereoOut");
    QVL_ASSERT_AND_RETURN_IF_NULL(factory);
    qvl::Ref<stereoout::IStereoOut> created;
    factory->CreateStereoOut(created.OutParam());
    m_stereoOut = qvl::QueryRef<stereoout::IStereoOut1>(created.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(m_stereoOut);
    m_stereoOut->AddExternalRenderer(this, 0);
    if (qvl::Ref<vk::IDataView8> view = m_view.Lock()) {
        int mode = 0;
        view->GetStereoMode(&mode);
        m_stereoOut->SetStereoMode(mode);
    }
}

// Only the value of the chosen mode is written: factors are fractions of the parent's size and are
// kept for later resizes, pixels are rounded into the size at once. Any other mode is refused.
int CMagnifierViewWidget::SetGeometry(int sizeMode, int alignment, const QSizeF& size)
{
    QVL_CHECK_PRECOND(sizeMode == SIZE_PIXELS || sizeMode == SIZE_FACTORS);
    if (sizeMode == SIZE_FACTORS) {
        m_widthFactor = static_cast<float>(size.width());
        m_heightFactor = static_cast<float>(size.height());
    } else {
        m_size = QSize(RoundHalfUp(size.width()), RoundHalfUp(size.height()));
    }
    m_sizeMode = sizeMode;
    m_alignment = alignment;
    OnUpdateWidgetGeometry();
    return qvl::STATUS_OK;
}

// Left goes before right and right before centre, likewise top, bottom and centre; without a flag
// the coordinate is 0. In an 800 x 600 parent, 320 x 240 at the right and top lands at 475, 5.
// Factors of 0.75 with both centre flags give 600 x 450 at 100, 75.
void CMagnifierViewWidget::OnUpdateWidgetGeometry()
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    const int pw = parent->width();
    const int ph = parent->height();
    if (m_sizeMode == SIZE_FACTORS)
        m_size = QSize(RoundHalfUp(float(pw * m_widthFactor)), RoundHalfUp(float(ph * m_heightFactor)));
    const int w = m_size.width();
    const int h = m_size.height();
    int x = 0;
    if (m_alignment & ALIGN_LEFT)
        x = 5;
    else if (m_alignment & ALIGN_RIGHT)
        x = pw - w - 5;
    else if (m_alignment & ALIGN_HCENTER)
        x = RoundHalfUp((pw - w) * 0.5);
    int y = 0;
    if (m_alignment & ALIGN_TOP)
        y = 5;
    else if (m_alignment & ALIGN_BOTTOM)
        y = ph - h - 5;
    else if (m_alignment & ALIGN_VCENTER)
        y = RoundHalfUp((ph - h) * 0.5);
    setGeometry(x, y, w, h);
}

// show() and hide() of Qt end up here as well, so the flag that paintGL tests follows them.
void CMagnifierViewWidget::setVisible(bool visible)
{
    QGLWidget::setVisible(visible);
    m_visible = visible;
    OnUpdateWidgetGeometry();
}

void CMagnifierViewWidget::SetParentWidget(QWidget* parent)
{
    // Remembered first because hide() below clears the flag through setVisible; show() at the end
    // sets it again.
    const bool wasVisible = m_visible;
    if (m_filteredParent != nullptr) {
        m_filteredParent->removeEventFilter(&m_resizeFilter);
        m_filteredParent = nullptr;
    }
    if (wasVisible)
        hide();
    setParent(parent);
    if (qvl::Ref<vk::IDataView8> view = m_view.Lock()) {
        QWidget* own = nullptr;
        view->GetWidget(&own);
        // Over the data view's own widget the cursor is blank. Over another parent its present
        // cursor is taken, and a later change there is not followed.
        if (parent != nullptr && parent == own)
            setCursor(Qt::BlankCursor);
        else if (parent != nullptr)
            setCursor(parent->cursor());
    }
    if (parent != nullptr) {
        parent->installEventFilter(&m_resizeFilter);
        m_filteredParent = parent;
    }
    // Each attachment connects anew; the placement it repeats gives the same
    // geometry, so an earlier connection only places the widget once more.
    connect(&m_resizeFilter, &CResizeEventFilter::onResize, this, &CMagnifierViewWidget::OnUpdateWidgetGeometry);
    if (wasVisible)
        show();
}

// The parent gets a copy with the position in its own coordinates: for a magnifier at 475, 5 a
// click at 10, 20 arrives as 485, 25. sendEvent returns after delivery, so the copy can live on
// the stack. The original stays accepted, which keeps Qt from passing it up a second time.
void CMagnifierViewWidget::ForwardMouse(QMouseEvent* event)
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    QMouseEvent forwarded(event->type(), mapToParent(event->pos()), event->button(), event->buttons(),
                          event->modifiers());
    QCoreApplication::sendEvent(parent, &forwarded);
}

void CMagnifierViewWidget::mousePressEvent(QMouseEvent* event) { ForwardMouse(event); }
void CMagnifierViewWidget::mouseReleaseEvent(QMouseEvent* event) { ForwardMouse(event); }
void CMagnifierViewWidget::mouseDoubleClickEvent(QMouseEvent* event) { ForwardMouse(event); }
void CMagnifierViewWidget::mouseMoveEvent(QMouseEvent* event) { ForwardMouse(event); }

// A key event carries no position, so the parent gets the event itself and no copy.
void CMagnifierViewWidget::keyPressEvent(QKeyEvent* event)
{
    if (QWidget* parent = parentWidget())
        QCoreApplication::sendEvent(parent, event);
}

void CMagnifierViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (QWidget* parent = parentWidget())
        QCoreApplication::sendEvent(parent, event);
}
