// Small Qt helpers of the plug-ins: the screen to show a window on away from
// a widget, and a menu action found by its object name.
#pragma once

#include <QString>

class QAction;
class QObject;
class QWidget;

namespace QtUtils {

// The first screen that is not the widget's own (the widget's own when it is
// the only one); -1 in *screen without screens. -7 for a null widget, -1
// for an invalid geometry.
int GetScreenOfWidget(QWidget* widget, int* screen);

// The first action named `name` in the menus below `root`, in child order.
QAction* FindMenuAction(QObject* root, const QString& name);

}  // namespace QtUtils
