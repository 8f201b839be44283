/*
 * Paints tabs with an optional colour tint and closes them on a middle click. Colours are kept by
 * tab index, so the bar's own move and close signals are used to shift them along with the tabs.
 */
#include "ColorTabBar.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

CColorTabBar::CColorTabBar(QWidget* parent) : QTabBar(parent)
{
    connect(this, &QTabBar::tabMoved, this, &CColorTabBar::changeColors);
    connect(this, &QTabBar::tabCloseRequested, this, &CColorTabBar::removeColor);
}

void CColorTabBar::SetTabColor(int index, const QColor& color)
{
    if (color.isValid())
        m_colors[index] = color;
    else
        m_colors.remove(index);
}

void CColorTabBar::changeColors(int from, int to)
{
    // Both are read before either is written. A tab without a colour yields an invalid one, which
    // SetTabColor turns into a removal.
    const QColor fromColor = m_colors.value(from);
    const QColor toColor = m_colors.value(to);
    SetTabColor(to, fromColor);
    SetTabColor(from, toColor);
}

void CColorTabBar::removeColor(int index)
{
    // Counts on the closing tab still being in the bar. With four tabs and index 1 closing, the
    // colours of 2 and 3 move to 1 and 2, and entry 3 goes.
    for (int i = index + 1; i < count(); ++i)
        SetTabColor(i - 1, m_colors.value(i));
    m_colors.remove(count() - 1);
}

void CColorTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        const int index = tabAt(event->pos());
        if (index >= 0)
            emit tabCloseRequested(index);
    }
    QTabBar::mouseReleaseEvent(event);
}

void CColorTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        // Undoes the opacity and blend mode left by a tinted tab before.
        painter.setOpacity(1.0);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawControl(QStyle::CE_TabBarTab, option);
        const QColor color = m_colors.value(i);
        if (!color.isValid())
            continue;
        const bool current = i == currentIndex();
        painter.setCompositionMode(QPainter::CompositionMode_Overlay);
        painter.setOpacity(current ? 0.8 : 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(color));
        painter.drawRect(tabRect(i).adjusted(1, current ? 2 : 4, -1, -1));
    }
}
