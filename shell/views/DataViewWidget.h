// The OpenGL widget of one data view: a native window surface with a
// stencil buffer (row-interlaced stereo keys on it) and, where the display
// offers it, quad-buffer stereo. It owns the view's stereo output and its
// rendering cache, renders frames, turns Qt input into application events,
// and is the source and target of drags.
#pragma once

#include "DataViewContext.h"
#include "RenderingLayersCache.h"

#include <vk/client/IDataView.h>
#include <vk/stereo/IStereoOut.h>

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>

#include <QGLWidget>
#include <QPointer>
#include <QPoint>
#include <QRectF>

#include <atomic>
#include <chrono>
#include <vector>

class QMimeData;
class CQMouseEventData;

namespace viewrender {
// The view state as the widget reads it: the live object of this module's
// views, a copy of any other view's.
qvl::Ref<vk::IDataViewState> StateOf(vk::IInternalDataView* view);
// Whether view shows stereo, and its mono option, as its state says them
// (false and 0 without a state).
void ReadStereoAndMonoOption(vk::IInternalDataView* view, bool* stereo, int* option);
}  // namespace viewrender

class CDataViewWidget : public QGLWidget, public stereoout::IExternalRenderer, public qvl::ObjectImpl {
    Q_OBJECT

public:
    CDataViewWidget(vk::IInternalDataView* view, QWidget* parent = nullptr);
    ~CDataViewWidget() override;

    // Qt owns the widget: references only keep count, the view or Qt deletes.
    int32_t AddRef() override { return m_refCount.fetch_add(1) + 1; }
    int32_t Release() override { return m_refCount.fetch_sub(1) - 1; }
    int QueryInterfaceAlias(const char* id, void** out) override { return QueryInterface(id, out); }
    int QueryInterface(const char* id, void** out) override;
    bool IsUnique() override { return m_refCount.load() == 1; }
    int32_t GetRefCount() override { return m_refCount.load(); }
    void Subscribe(qvl::INotifiable3* receiver, uintptr_t cookie) override { ObjectSubscribe(receiver, cookie); }
    void Unsubscribe(qvl::INotifiable3* receiver) override { ObjectUnsubscribe(receiver); }
    uint32_t GetOwnerThreadId() override { return ObjectGetOwnerThreadId(); }
    int32_t SetOwnerThreadId(uint32_t id) override
    {
        ObjectSetOwnerThreadId(id);
        return qvl::STATUS_OK;
    }

    // stereoout::IExternalRenderer: draws every overlay for one eye or picture.
    int RenderOverlays(stereoout::IBasic2DRenderer* renderer, int passKind, int frame, const float rect[4]) override;

    // Services to the view.
    int SetStereoOutMode(int mode, int* applied);
    int SetFullScreen(bool on);
    int FitContent(bool fit);
    int GetFitRatios(float* x, float* y);
    QRectF GetContentRect();
    int SetFitRect(const float rect[4]);
    int GetFitRect(float out[4]);
    int AddOptionPanel(const char* name, const char* id, int weight, QWidget* panel);
    void SetViewLocation(QPoint location);
    QPoint ViewLocation() const { return m_viewLocation; }
    QPoint GetViewLocation() const { return m_viewLocation; }
    int RemoveCachedLayerRendering(qvl::IObject* layer);
    int RemoveCachedOverlayRendering(qvl::IObject* overlay);
    void SetLogFrameTimestamps(bool on) { m_logFrameTimestamps = on; }
    qvl::Ref<CDataViewContext> CreateDefaultContext(int passKind, int frame);
    qvl::Ref<CDataViewContext> CreateRenderContext(int passKind, int frame, const vk::RectF& rect);
    int GetImageListKind();

    // One frame into the current draw buffer, without the swap.
    int RenderDataView(const vk::RectF& frame);

    // Drops from outside the view (also used by the tab bar).
    static bool IsAcceptableFileDrop(const QMimeData* mime);
    static int DropMimeData(const QMimeData* mime, bool asNewData, QPoint viewLocation);

    // What the widget got and did, for diagnostics and tests.
    stereoout::IStereoOut* StereoOut() const { return m_stereoOut.Get(); }
    CRenderingLayersCache* Cache() const { return m_cache.Get(); }
    int StencilBits() const;
    bool HasStereoBuffers() const;

signals:
    void FPSChanged(unsigned framesPerSecond);

public slots:
    void unactiveMouse();
    void OnSingleClickAction();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Pass {
        qvl::Ref<CDataViewContext> context;
        int frame;
    };

    qvl::Ref<vk::IInternalDataView> View() const { return m_view.Lock(); }
    bool Locked();
    void StoreRenderedLayout(qvl::ICollection* imageList);
    void LogVKFrameTimestamps(qvl::IObject* frame);
    int RenderLayers(vk::IInternalDataView* view, const std::vector<Pass>& passes, const std::vector<int>& key,
                     bool unchanged, qvl::IFactory* records, qvl::ICollection* imageList,
                     qvl::Ref<qvl::IObject>* liveFrame, long* beforeRender, long* afterRender);
    int RenderOverlayImages(vk::IInternalDataView* view, const std::vector<Pass>& passes, const std::vector<int>& key,
                            bool unchanged, qvl::IFactory* records, qvl::ICollection* imageList);

    void TrackDrag(QMouseEvent* event);
    bool StartViewDrag(QMouseEvent* event);
    void DispatchMouseEvent(CQMouseEventData* record);
    void DispatchKeyEvent(QKeyEvent* event, int kind);
    vk::RectF GetInputPassRect();
    void UnfoldStereoPosition(vk::IInternalDataView* view, const vk::RectF& rect, int* x, int* y);
    int GetInputFrame(const vk::RectF& rect);
    qvl::Ref<CDataViewContext> CreateInputContext();

    qvl::WeakRef<vk::IInternalDataView> m_view;
    qvl::Ref<stereoout::IStereoOut> m_stereoOut;
    float m_lastScale = -1.0f;
    float m_lastShift[2] = {-1.0f, -1.0f};
    float m_lastSize[2] = {-1.0f, -1.0f};
    QPoint m_viewLocation{-1, -1};
    QPoint m_pressPosition{-1, -1};
    bool m_dragging = false;
    int m_dragPhase = -1;
    QPointer<QWidget> m_detachedCell;
    QPointer<QWidget> m_fullScreenParent;
    qvl::Ref<CRenderingLayersCache> m_cache;
    QRectF m_renderedLeft;
    QRectF m_renderedRight;
    unsigned m_frameCounter = 0;
    bool m_pendingStereoMode = false;
    int m_pendingMode = 0;
    float m_lastPointer[2] = {0.0f, 0.0f};
    int m_clickState = 0;
    qvl::Ref<CQMouseEventData> m_pendingPress;
    float m_fitRect[4] = {0.0f, 0.0f, -1.0f, -1.0f};
    std::chrono::steady_clock::time_point m_clockStart;
    bool m_logFrameTimestamps = false;
    std::atomic<int32_t> m_refCount{0};
};
