// The "Pan" instrument: a left-button drag moves the view's canvas with the
// mouse. Its panning steps also serve the pan gesture that the data view
// plug-in offers on every view (middle button, or right button with Shift).
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IGUIInstrument.h>
#include <vk/client/IDataView.h>

#include <QCursor>
#include <QIcon>
#include <QString>

class CViewPanInstrument : public vk::IGUIInstrument2,
                           public qvl::Singleton<CViewPanInstrument, vk::IGUIInstrument2>,
                           public qvl::ObjectImpl {
public:
    CViewPanInstrument();

    QVL_IMPLEMENT_OBJECT(CViewPanInstrument)
    int QueryInterface(const char* id, void** out) override;

    // vk::IGUIInstrument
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
    // vk::IGUIInstrument1
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, StartedEvent, "Started")
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, FinishedEvent, "Finished")
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, FinishRequestedEvent, "FinishRequested")
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context) override;
    // vk::IGUIInstrument2
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument2, CursorChangedEvent, "CursorChanged")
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
    QIcon m_icon;
    QCursor m_cursor;
    QCursor m_currentCursor;
    QString m_name;
};
