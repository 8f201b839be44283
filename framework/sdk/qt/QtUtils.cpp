#include <qvl/utils/QtUtils.h>

#include <qvl/Result.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

namespace QtUtils {

int GetScreenOfWidget(QWidget* widget, int* screen)
{
    QVL_CHECK_PRECOND_AT(widget != nullptr, "QtUtils", __LINE__);
    *screen = -1;
    const QRect geometry = widget->geometry();
    QVL_RETURN_FAIL_IF_AT(geometry.right() < geometry.left() || geometry.bottom() < geometry.top(), "QtUtils",
                          __LINE__);
    const QList<QScreen*> screens = QGuiApplication::screens();
    int own = -1;
    qint64 largest = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect common = geometry.intersected(screens[i]->geometry());
        if (!common.isValid())
            continue;
        const qint64 area = qint64(common.width()) * common.height();
        if (own < 0 || area > largest) {
            own = i;
            largest = area;
        }
    }
    for (int i = 0; i < screens.size(); ++i) {
        if (i != own) {
            *screen = i;
            return qvl::STATUS_OK;
        }
    }
    *screen = own;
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
