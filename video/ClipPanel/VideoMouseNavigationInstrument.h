// The "Video Mouse Navigation" instrument: dragging the mouse over a view
// scrubs through the movie of the active view, one frame per pixel of
// horizontal movement, pausing playback while the mouse is dragged; each
// wheel event steps one frame. It acts only through the video layer's view
// state, like every other video control.
#pragma once

#include <vk/IGUIInstrument.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>

#include <QCursor>
#include <QIcon>
#include <QString>

class CVideoMouseNavigationInstrument : public vk::IGUIInstrument2,
                                        public qvl::Singleton<CVideoMouseNavigationInstrument, vk::IGUIInstrument2>,
                                        public qvl::ObjectImpl {
public:
    CVideoMouseNavigationInstrument();
    QVL_IMPLEMENT_OBJECT(CVideoMouseNavigationInstrument)
    QVL_CLASS_ID("com.velquor.vk.CVideoMouseNavigationInstrument/1.0")
    int QueryInterface(const char* id, void** out) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext* context) override;
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument, UpdatedEvent, "Updated")
    int IsVisible(bool* out) override;
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument, ActiveStateChangedEvent, "ActiveStateChanged")
    int Activate(qvl::IObject*) override { return qvl::STATUS_OK; }
    int Deactivate() override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int GetIcon(const QIcon** out) override;
    int GetName(const QString** out) override;
    int GetCursor(const QCursor** out) override;
    int GetOrder(int* out) override;
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, StartedEvent, "Started")
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, FinishedEvent, "Finished")
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, FinishRequestedEvent, "FinishRequested")
    int OnKeyEvent(vk::IKeyEvent*, vk::IContext*) override { return qvl::STATUS_OK; }
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument2, CursorChangedEvent, "CursorChanged")
    int GetCurrentCursor(const QCursor** out) override;
    int RenderToImage(vk::IContext*, qvl::IConstImage**, vk::RectF*) override { return qvl::STATUS_OK; }
    int IsExclusiveFor(vk::IData* data, bool* out) override;

    // The video layer of the active view, or null when there is none.
    void SetVideoLayer(vk::IVideoDataViewLayer1* layer);

private:
    void Raise(const char* interfaceId, const char* name);

    QIcon m_icon;
    QCursor m_defaultCursor;
    QCursor m_cursor;
    QString m_name;
    qvl::WeakRef<vk::IVideoDataViewLayer1> m_videoLayer;
    int m_lastX = 0;
    bool m_wasPlaying = false;
    bool m_firstMove = false;
};
