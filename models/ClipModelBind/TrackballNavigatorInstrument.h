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

    // The instrument's events, each raised under the version that declares it.
    virtual void RaiseUpdated(qvl::IObject* argument);
    virtual void RaiseActiveStateChanged(qvl::IObject* argument);
    virtual void RaiseStarted(qvl::IObject* argument);
    virtual void RaiseFinished(qvl::IObject* argument);
    virtual void RaiseFinishRequested(qvl::IObject* argument);
    virtual void RaiseCursorChanged(qvl::IObject* argument);

    // The trackball of the active view, or null when it has none.
    int SetController(CMultiLayerTrackballController* controller);
    qvl::Ref<CMultiLayerTrackballController> GetController() const { return m_controller.Lock(); }

private:
    void Raise(const char* interfaceId, const char* name, qvl::IObject* argument);

    qvl::WeakRef<CMultiLayerTrackballController> m_controller;
};

}  // namespace clipmodelbind
