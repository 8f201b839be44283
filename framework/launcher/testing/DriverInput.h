// What the drivers of the end-to-end tests do with the mouse and keys in the
// running program, as a user would: a zoom turn of the wheel, a drag from a
// widget's centre, and a name typed into a file dialog. Drivers that include
// it link Qt5::Test.
#pragma once

#include "DriverSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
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

// Gives the keyboard to `field` as a user does by clicking into its window,
// and as a window manager then does: the window becomes the application's
// active one and the field takes the focus. On a display that other
// programs share, the display's focus moves between their windows at any
// time and a deactivation reaches the application through its event loop,
// so what needs the keyboard follows this call before the loop runs again.
inline bool GiveKeyboardTo(QWidget* field)
{
    QWidget* window = field->window();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    field->setFocus(Qt::MouseFocusReason);
    return field->hasFocus();
}

// Types the text into the file dialog's name field and presses its accept
// button; false when the dialog has neither or never closes (it is then
// rejected).
inline bool TypeIntoFileDialog(QFileDialog* dialog, const QString& text)
{
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QAbstractButton* accept = nullptr;
    for (QAbstractButton* button : buttons != nullptr ? buttons->buttons() : QList<QAbstractButton*>())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            accept = button;
    if (name == nullptr || accept == nullptr) {
        dialog->reject();
        return false;
    }
    // The name is typed with the keyboard on the field and accepted at once:
    // without the keyboard the dialog keeps what it selected in its list
    // while the path was typed. Even with it, the dialog may keep the file's
    // folder selected beside the file and open the folder instead; the user
    // then types the file's own name in the folder now shown. The field's
    // completion list may still be open and take the first click, as it
    // does for a user, who then clicks again; a busy machine may take
    // seconds over each click. A dialog that never closes is given up, so
    // that the scenario goes on and says so instead of hanging.
    const QFileInfo file(text);
    QElapsedTimer waited;
    waited.start();
    while (dialog->isVisible() && waited.elapsed() < 60000) {
        const bool inItsFolder = file.isAbsolute() && dialog->directory() == file.absoluteDir();
        const QString typed = inItsFolder ? file.fileName() : text;
        if (GiveKeyboardTo(name) || name->text() != typed) {
            name->selectAll();
            QTest::keyClicks(name, typed);
        }
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        const QDir shown = dialog->directory();
        QTest::mouseClick(accept, Qt::LeftButton);
        PauseUntil([dialog, shown] { return !dialog->isVisible() || dialog->directory() != shown; }, 10000);
    }
    if (dialog->isVisible()) {
        // What the dialog showed, for the test's output.
        Report("file dialog given up: text=" + name->text() + " focus=" + QString::number(name->hasFocus() ? 1 : 0) +
               " accept-enabled=" + QString::number(accept->isEnabled() ? 1 : 0) +
               " folder=" + dialog->directory().absolutePath() + " filter=" + dialog->selectedNameFilter().left(60) +
               " selected=" + dialog->selectedFiles().join(','));
        dialog->reject();
        return false;
    }
    return true;
}

}  // namespace qvldriver
