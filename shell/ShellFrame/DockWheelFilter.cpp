#include "DockWheelFilter.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDockWidget>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool IsValueControl(QWidget* widget)
{
    // Scroll bars are for the wheel.
    return qobject_cast<QAbstractSpinBox*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr ||
           (qobject_cast<QAbstractSlider*>(widget) != nullptr && qobject_cast<QScrollBar*>(widget) == nullptr);
}

bool InDock(QWidget* widget)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (qobject_cast<QDockWidget*>(w) != nullptr)
            return true;
    return false;
}

// The widget of the window that a wheel event of the window lands on.
QWidget* WidgetUnder(QWindow* window, QWheelEvent* event)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return top->childAt(event->position().toPoint());
    return nullptr;
}

}  // namespace

CDockWheelFilter::CDockWheelFilter(QObject* parent) : QObject(parent) {}

QWidget* CDockWheelFilter::DockValueControl(QWidget* widget)
{
    // A spin box's own line edit is one level below it.
    for (int up = 0; widget != nullptr && up < 2; ++up, widget = widget->parentWidget()) {
        if (IsValueControl(widget))
            return InDock(widget) ? widget : nullptr;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

bool CDockWheelFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        // The window hears of the wheel before the widget under the pointer
        // does, and before Qt gives that widget the focus for it: a control
        // in a dock is taken off the wheel's focus there.
        QWidget* control = DockValueControl(WidgetUnder(window, wheel));
        if (control != nullptr && control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    QWidget* control = DockValueControl(static_cast<QWidget*>(watched));
    if (control == nullptr || control->hasFocus())
        return false;
    // Left to the widgets above: the dock's scroll area scrolls.
    wheel->ignore();
    return true;
}
