// The "Pan" instrument: a left-button drag moves the view's canvas with the
// mouse. Its panning steps also serve the pan gesture that the data view
// plug-in offers on every view (middle button, or right button with Shift).
#pragma once

#include <qvl/helpers/Singleton.h>
#include <vk/client/IDataView.h>
#include <vk/helpers/GUIInstrumentImpl.h>

class CViewPanInstrument : public vk::GUIInstrumentImpl<vk::IGUIInstrument2>,
                           public qvl::Singleton<CViewPanInstrument, vk::IGUIInstrument2> {
public:
    CViewPanInstrument();

    QVL_IMPLEMENT_OBJECT(CViewPanInstrument)
    int QueryInterface(const char* id, void** out) override;

    // vk::IGUIInstrument
    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext* context) override;
    int IsVisible(bool* out) override;
    int Activate(qvl::IObject* tab) override;
    int Deactivate() override;
    // vk::IGUIInstrument1
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context) override;
    // vk::IGUIInstrument2
    int GetCurrentCursor(const QCursor** out) override;
    int RenderToImage(vk::IContext* context, qvl::IConstImage** out, vk::RectF* rect) override;
    int IsExclusiveFor(vk::IData* data, bool* out) override;

    // The panning steps, in widget pixels.
    int StartPan(vk::IDataView3* view, int x, int y);
    int MovePan(vk::IDataView3* view, int x, int y);
    int EndPan(vk::IDataView3* view, int x, int y);

private:
    void SetCurrentCursor(const QCursor& cursor);

    float m_savedShift[2] = {0.0f, 0.0f};
    int m_start[2] = {0, 0};
    QCursor m_currentCursor;
};
