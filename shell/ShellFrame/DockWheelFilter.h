// Application-wide filter that keeps the mouse wheel over the docks for
// scrolling them: a slider, spin box or combo box in a dock takes the wheel
// only while it has the keyboard focus, and the wheel never gives it that
// focus. Otherwise turning the wheel to scroll a dock's panels changes
// whatever value passes under the pointer.
#pragma once

#include <QObject>

class QWidget;

class CDockWheelFilter : public QObject {
    Q_OBJECT
public:
    explicit CDockWheelFilter(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The slider, spin box or combo box in a dock that the widget is or is
    // part of (a spin box's or an editable combo box's line edit); none
    // elsewhere.
    static QWidget* DockValueControl(QWidget* widget);
};
