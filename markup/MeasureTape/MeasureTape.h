// The 2D ruler: clicks over the active view place the vertices of that
// view's ruler line, kept as a contour in the view's user data; segments are
// labelled with their lengths and inner vertices with their angles.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IContour2dData.h>
#include <vk/helpers/GUIInstrumentImpl.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IDataView.h>
#include <vk/client/IToolbar.h>

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>

class CMeasureTape : public QObject,
                     public vk::GUIInstrumentImpl<vk::IGUIInstrument3>,
                     public qvl::IImportsContainer,
                     public qvl::Singleton<CMeasureTape, vk::IGUIInstrument3>,
                     public qvl::ImportsContainerImpl<CMeasureTape> {
public:
    static constexpr const char* kRulerKey = "com.velquor.vk.CMeasureTapeInstrument/1.0\\RulerContours";
    // Within this many screen pixels of a vertex the pointer is on it.
    static constexpr float kHitPixels = 6.0f;

    CMeasureTape();
    ~CMeasureTape();

    QVL_IMPLEMENT_OBJECT(CMeasureTape)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CMeasureTape)
    int QueryInterface(const char* id, void** out) override;
    int OnImportsLoaded() override;
    int OnShutdown() override;

    int Draw(stereoout::IBasic2DRenderer*, vk::IContext*) override { return qvl::STATUS_OK; }
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheelEvent(vk::IMouseWheelEvent*, vk::IContext*) override { return qvl::STATUS_OK; }
    int IsVisible(bool* out) override;
    int Activate(qvl::IObject* tab) override;
    int Deactivate() override;
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context) override;
    int GetCurrentCursor(const QCursor** out) override;
    int RenderToImage(vk::IContext* context, qvl::IConstImage** out, vk::RectF* rect) override;
    int IsExclusiveFor(vk::IData* data, bool* out) override;
    int GetViewScope(bool* out) override;

    // The view whose line a drawing context shows or edits: its own view,
    // or for a magnifier the view it enlarges.
    int GetContextDataView(vk::IContext* context, qvl::Ref<vk::IDataView2>* out);
    // The ruler line of the view, made empty when it has none; null for a
    // view without user data.
    qvl::Ref<vk::I2dContour> GetRulerContour(qvl::IObject* view);
    qvl::Ref<vk::IDataView2> GetActiveDataView();
    void StepColour();
    void ShowLengths(bool show);
    void ShowAngles(bool show);
    void Clear();
    void ClearAll();
    QColor CurrentColour() const { return m_palette[m_colour]; }
    QToolButton* ColourButton() const { return m_colourButton.data(); }

protected:
    // One raise operation per instrument event; the ruler fires only
    // "Updated" and "CursorChanged".
    virtual void FireUpdated();
    virtual void FireActiveStateChanged();
    virtual void FireStarted();
    virtual void FireFinished();
    virtual void FireFinishRequested();
    virtual void FireCursorChanged();

private:
    void Empty(qvl::IObject* view);
    // The vertex within reach of the canvas point at the scale, or -1; a
    // line missing or empty is a failure that it tells.
    int HitTest(const vk::PointF& point, float scale, int* hit);
    // HitTest's vertex, -1 for no hit whatever the reason.
    int VertexAt(const vk::PointF& point, float scale);
    void Hover(const vk::PointF& point, float scale);
    void PaintColourButton();

    QCursor m_currentCursor;
    qvl::Ref<vk::IViewTabsArea2> m_tabs;
    int m_hovered = -1;
    qvl::Ref<vk::IToolbar> m_toolbar;
    int m_colour = 0;
    QColor m_palette[6];
    QPointer<QToolButton> m_colourButton;
    bool m_showLengths = true;
    bool m_showAngles = true;
    bool m_active = false;
};
