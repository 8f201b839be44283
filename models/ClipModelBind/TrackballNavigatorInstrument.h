// The "Trackball Navigation" instrument: left-button drags without modifiers
// turn the 3D models of the active view through that view's trackball. It is
// offered only while the active view has a trackball.
#pragma once

#include "MultiLayerTrackballController.h"

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Singleton.h>
#include <vk/helpers/GUIInstrumentImpl.h>

namespace clipmodelbind {

class CTrackballNavigatorInstrument : public vk::GUIInstrumentImpl<vk::IGUIInstrument2>,
                                      public qvl::Singleton<CTrackballNavigatorInstrument, vk::IGUIInstrument2> {
public:
    CTrackballNavigatorInstrument();

    QVL_IMPLEMENT_OBJECT(CTrackballNavigatorInstrument)
    int QueryInterface(const char* id, void** out) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext* context) override;
    int IsVisible(bool* out) override;
    int Activate(qvl::IObject* tab) override;
    int Deactivate() override;
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context) override;
    int GetCurrentCursor(const QCursor** out) override;
    int RenderToImage(vk::IContext* context, qvl::IConstImage** out, vk::RectF* rect) override;
    int IsExclusiveFor(vk::IData* data, bool* out) override;

    // The trackball of the active view, or null when it has none.
    int SetController(CMultiLayerTrackballController* controller);
    qvl::Ref<CMultiLayerTrackballController> GetController() const { return m_controller.Lock(); }

private:
    qvl::WeakRef<CMultiLayerTrackballController> m_controller;
};

}  // namespace clipmodelbind
