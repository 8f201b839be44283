/*
 * Decides by event type alone, whichever object the event is aimed at: a listed type ends here
 * with true, the rest goes to the base class, which returns false and so lets it through.
 */
#include "OnlyRedrawEventFilter.h"

#include <QEvent>

bool COnlyRedrawEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Close:
    case QEvent::Quit:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::DragResponse:
    case QEvent::ContextMenu:
    case QEvent::MouseTrackingChange:
    case QEvent::FileOpen:
    case QEvent::Shortcut:
    case QEvent::GrabMouse:
    case QEvent::UngrabMouse:
    case QEvent::GrabKeyboard:
    case QEvent::UngrabKeyboard:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    // Paint, Timer and posted custom events such as QQVLEvent land here.
    default:
        return QObject::eventFilter(watched, event);
    }
}
