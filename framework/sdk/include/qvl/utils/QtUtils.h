// Small Qt helpers of the plug-ins: the screen to show a window on away from
// a widget, a stored window place brought onto the screen, and a menu action
// found by its object name.
#pragma once

#include <QRect>
#include <QString>
#include <QVector>

class QAction;
class QObject;
class QWidget;

namespace QtUtils {

// The first screen that is not the widget's own (the widget's own when it is
// the only one); -1 in *screen without screens. -7 for a null widget, -1
// for an invalid geometry.
int GetScreenOfWidget(QWidget* widget, int* screen);
// The same choice for a widget of this geometry among screens of these
// geometries, in the screens' order.
int OtherScreen(const QRect& widget, const QVector<QRect>& screens);

// A window's stored place and size made to fit the free area of a screen:
// the size kept between 1 and the area's size, the place moved so that the
// whole window lies on the area. The stored values are whatever a settings
// file held, so they are taken as 64-bit numbers that may be far out of
// range or negative. Without an area, the stored rectangle kept within the
// range of coordinates.
QRect FitToScreen(qint64 x, qint64 y, qint64 width, qint64 height, const QRect& available);
// The same on the free area of the screen that holds the stored place, or of
// the primary screen when none does.
QRect FitToScreenAt(qint64 x, qint64 y, qint64 width, qint64 height);

// The first action named `name` in the menus below `root`, in child order.
QAction* FindMenuAction(QObject* root, const QString& name);

}  // namespace QtUtils
