// The OpenGL window of one magnifier: a small child of another widget that
// places and sizes itself there, passes all input on to that widget, follows
// the data view's events and redraws the view's layers and overlays enlarged
// through a stereo output of its own.
#pragma once

#include "MagnifierViewContext.h"
#include "ResizeEventFilter.h"

#include <RenderingLayersCache.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Ref.h>
#include <vk/client/IDataView.h>
#include <vk/client/ILoupeManager.h>
#include <vk/stereo/IStereoOut.h>

#include <QGLWidget>
#include <QSize>
#include <QSizeF>

#include <atomic>
#include <vector>

class CMagnifierViewWidget : public QGLWidget, public stereoout::IExternalRenderer, public qvl::ObjectImpl {
    Q_OBJECT

public:
    // Alignment bits of the placement.
    enum Alignment {
        ALIGN_LEFT = 1,
        ALIGN_RIGHT = 2,
        ALIGN_HCENTER = 4,
        ALIGN_TOP = 8,
        ALIGN_BOTTOM = 16,
        ALIGN_VCENTER = 32
    };
    enum SizeMode { SIZE_PIXELS = 0, SIZE_FACTORS = 1 };

    CMagnifierViewWidget(vk::IDataView8* view, vk::IInternalMagnifierView* magnifier, QWidget* parent = nullptr);
    ~CMagnifierViewWidget() override;

    // The count is 1 once constructed, one more while the stereo output
    // holds the widget; the release that takes it to 0 deletes the widget.
    // The magnifier view (or Qt, with the parent) deletes it otherwise.
    int32_t AddRef() override { return m_refCount.fetch_add(1) + 1; }
    int32_t Release() override
    {
        const int32_t count = m_refCount.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
    }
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

    // stereoout::IExternalRenderer: the overlays draw after each pass.
    int RenderOverlays(stereoout::IBasic2DRenderer* renderer, int passKind, int frame, const float rect[4]) override;

    int GetDataView(vk::IDataView8** out);
    int SetDataView(vk::IDataView8* view);
    int SetGeometry(int sizeMode, int alignment, const QSizeF& size);
    void SetParentWidget(QWidget* parent);
    void setVisible(bool visible) override;

    // The drawing decided without a window: passes of a view state, and the
    // image list kind.
    struct PassPlan {
        int kind;
        int frame;
        vk::RectF rect;
    };
    static std::vector<PassPlan> PassesOf(bool stereo, int monoOption, bool invert, const vk::RectF& frame);
    static int ImageListKindOf(bool stereo, int monoOption);

    // For diagnostics and tests.
    stereoout::IStereoOut1* StereoOut() const { return m_stereoOut.Get(); }
    CRenderingLayersCache* Cache() const { return m_cache.Get(); }
    int SizeMode() const { return m_sizeMode; }
    int ResizeListeners() const { return m_resizeFilter.Listeners(); }
    int AlignmentFlags() const { return m_alignment; }
    float LastScale() const { return m_lastScale; }
    const float* LastShift() const { return m_lastShift; }
    int RenderMagnified(const vk::RectF& frame);

public slots:
    void OnUpdateWidgetGeometry();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void initializeGL() override;
    void paintGL() override;

private:
    struct Pass {
        qvl::Ref<CMagnifierViewContext> context;
        int frame;
    };

    int ConnectToDataView();
    void ForwardMouse(QMouseEvent* event);
    void RequestUpdate();
    void OnStereoModeChanged(qvl::NotifyData& data);
    void OnLayerUpdated(qvl::NotifyData& data);
    void OnOverlayUpdated(qvl::NotifyData& data);
    void OnRepaint(qvl::NotifyData& data);
    qvl::Ref<CMagnifierViewContext> CreatePassContext(int kind, int frame, const vk::RectF& rect);
    int GetImageListKind();
    int RenderLayers(vk::IDataView8* view, const std::vector<Pass>& passes, const std::vector<int>& key, bool useCache,
                     qvl::IFactory* records, qvl::ICollection* imageList);
    int RenderOverlayImages(const std::vector<Pass>& passes, const std::vector<int>& key, bool useCache,
                            qvl::IFactory* records, qvl::ICollection* imageList);

    bool m_visible = false;
    int m_sizeMode = SIZE_PIXELS;
    int m_alignment = ALIGN_RIGHT | ALIGN_TOP;
    float m_widthFactor = 1.0f;
    float m_heightFactor = 1.0f;
    QSize m_size{320, 240};
    float m_lastScale = -1.0f;
    float m_lastShift[2] = {-1.0f, -1.0f};
    qvl::NotifyWeakRef<vk::IDataView8> m_view;
    qvl::NotifyRef<qvl::ICollection2> m_overlays;
    qvl::WeakRef<vk::IInternalMagnifierView> m_magnifier;
    qvl::Ref<stereoout::IStereoOut1> m_stereoOut;
    qvl::Ref<CRenderingLayersCache> m_cache;
    std::atomic<int32_t> m_refCount{0};
    CResizeEventFilter m_resizeFilter;
    QWidget* m_filteredParent = nullptr;
};
