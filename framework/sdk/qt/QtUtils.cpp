#include <qvl/utils/QtUtils.h>

#include <qvl/Result.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace QtUtils {

namespace {

// Coordinates far enough inside the range of int that a rectangle made of
// them never overflows its corners.
constexpr qint64 kCoordinateLimit = 1 << 24;

int Bounded(qint64 value, qint64 low, qint64 high) { return static_cast<int>(std::clamp(value, low, high)); }

}  // namespace

QRect FitToScreen(qint64 x, qint64 y, qint64 width, qint64 height, const QRect& available)
{
    if (available.isEmpty())
        return QRect(Bounded(x, -kCoordinateLimit, kCoordinateLimit), Bounded(y, -kCoordinateLimit, kCoordinateLimit),
                     Bounded(width, 1, kCoordinateLimit), Bounded(height, 1, kCoordinateLimit));
    const int w = Bounded(width, 1, available.width());
    const int h = Bounded(height, 1, available.height());
    return QRect(Bounded(x, available.left(), available.left() + available.width() - w),
                 Bounded(y, available.top(), available.top() + available.height() - h), w, h);
}

QRect FitToScreenAt(qint64 x, qint64 y, qint64 width, qint64 height)
{
    const QPoint at(Bounded(x, -kCoordinateLimit, kCoordinateLimit), Bounded(y, -kCoordinateLimit, kCoordinateLimit));
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return FitToScreen(x, y, width, height, screen != nullptr ? screen->availableGeometry() : QRect());
}

int OtherScreen(const QRect& widget, const QVector<QRect>& screens)
{
    // The widget's own screen shows the largest part of it; on a tie the
    // first such screen counts.
    int own = -1;
    qint64 largest = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect common = widget.intersected(screens[i]);
        if (!common.isValid())
            continue;
        const qint64 area = qint64(common.width()) * common.height();
        if (own < 0 || area > largest) {
            own = i;
            largest = area;
        }
    }
    for (int i = 0; i < screens.size(); ++i) {
        if (i != own)
            return i;
    }
    return own;
}

int GetScreenOfWidget(QWidget* widget, int* screen)
{
    QVL_CHECK_PRECOND_AT(widget != nullptr, "QtUtils", __LINE__);
    *screen = -1;
    const QRect geometry = widget->geometry();
    QVL_RETURN_FAIL_IF_AT(geometry.right() < geometry.left() || geometry.bottom() < geometry.top(), "QtUtils",
                          __LINE__);
    QVector<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens())
        screens.push_back(each->geometry());
    *screen = OtherScreen(geometry, screens);
    return qvl::STATUS_OK;
}

QAction* FindMenuAction(QObject* root, const QString& name)
{
    if (root == nullptr)
        return nullptr;
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
    }
    return nullptr;
}

}  // namespace QtUtils
