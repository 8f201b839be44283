// What the drivers of the end-to-end tests do with the mouse on a widget of
// the running program, as a user would: a zoom turn of the wheel and a drag
// from the widget's centre. Drivers that include it link Qt5::Test.
#pragma once

#include "DriverSteps.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace qvldriver {

// One turn of the wheel with Ctrl held, over the widget's centre.
inline void ZoomWheel(QWidget* widget, int delta)
{
    const QPoint at = widget->rect().center();
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    Pause(100);
}

// One turn of the wheel over `at` of the widget, without modifiers, as the
// window system hands it in: to the widget's window, which passes it to
// the widget under the pointer, gives focus for it and lets it climb to
// the parents when that widget leaves it.
inline void TurnWheel(QWidget* widget, QPoint at, int delta)
{
    QWidget* top = widget->window();
    const QPoint inWindow = widget->mapTo(top, at);
    QWheelEvent event(QPointF(inWindow), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As QTest does: sendEvent would take the mark of the window system off.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(top->windowHandle(), &event);
}

// A drag by `by` from the widget's centre with that button held, in five
// moves, then `settleMs` for the program to follow.
inline void DragAcross(QWidget* widget, QPoint by, Qt::MouseButton button, int settleMs)
{
    const QPoint from = widget->rect().center();
    QTest::mousePress(widget, button, Qt::NoModifier, from);
    for (int i = 1; i <= 5; ++i) {
        const QPoint to = from + by * i / 5;
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton, button,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, button, Qt::NoModifier, from + by);
    Pause(settleMs);
}

}  // namespace qvldriver
