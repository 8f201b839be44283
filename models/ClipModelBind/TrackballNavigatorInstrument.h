// The "Trackball Navigation" instrument: left-button drags without modifiers
// turn the 3D models of the active view through that view's trackball. It is
// offered only while the active view has a trackball.
#pragma once

#include "MultiLayerTrackballController.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IGUIInstrument.h>

#include <QCursor>
#include <QIcon>
#include <QString>

namespace clipmodelbind {

class CTrackballNavigatorInstrument : public vk::IGUIInstrument2,
                                      public qvl::Singleton<CTrackballNavigatorInstrument, vk::IGUIInstrument2>,
                                      public qvl::ObjectImpl {
public:
    CTrackballNavigatorInstrument();

    QVL_IMPLEMENT_OBJECT(CTrackballNavigatorInstrument)
    int QueryInterface(const char* id, void** out) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext* context) override;
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument, UpdatedEvent, "Updated")
    int IsVisible(bool* out) override;
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument, ActiveStateChangedEvent, "ActiveStateChanged")
    int Activate() override;
    int Deactivate() override;
    int GetIcon(const QIcon** out) override;
    int GetName(const QString** out) override;
    int GetCursor(const QCursor** out) override;
    int GetOrder(int* out) override;
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, StartedEvent, "Started")
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, FinishedEvent, "Finished")
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, FinishRequestedEvent, "FinishRequested")
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context) override;
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument2, CursorChangedEvent, "CursorChanged")
    int GetCurrentCursor(const QCursor** out) override;
    int RenderToImage(vk::IContext* context, qvl::IConstImage** out, vk::RectF* rect) override;
    int IsExclusiveFor(vk::IData* data, bool* out) override;

    // The trackball of the active view, or null when it has none.
    int SetController(CMultiLayerTrackballController* controller);
    qvl::Ref<CMultiLayerTrackballController> GetController() const { return m_controller.Lock(); }

private:
    QIcon m_icon;
    QCursor m_cursor;
    QString m_name;
    qvl::WeakRef<CMultiLayerTrackballController> m_controller;
};

}  // namespace clipmodelbind
