// The "Zoom" instrument: a left-button drag draws a rectangle on the view,
// and releasing the button zooms the view so that the rectangle fills it.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <vk/client/IDataView.h>
#include <vk/helpers/GUIInstrumentImpl.h>

class CViewZoomInstrument : public vk::GUIInstrumentImpl<vk::IGUIInstrument>,
                            public qvl::Singleton<CViewZoomInstrument, vk::IGUIInstrument> {
public:
    CViewZoomInstrument();

    QVL_IMPLEMENT_OBJECT(CViewZoomInstrument)
    int QueryInterface(const char* id, void** out) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext* context) override;
    int IsVisible(bool* out) override;
    int Activate(qvl::IObject* tab) override;
    int Deactivate() override;

    // Centres the canvas rectangle between the two corners in the view and
    // scales it to fill the view.
    int ZoomToRect(qvl::IObject* view, const float first[2], const float second[2]);

    bool IsDragging() const { return m_state == 1; }

private:
    void FireUpdated();

    int m_state = 0;
    float m_first[2] = {0.0f, 0.0f};
    float m_second[2] = {0.0f, 0.0f};
};
