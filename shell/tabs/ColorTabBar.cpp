/*
 * Keeps a map from tab index to colour in step with the bar and paints each stored colour over its
 * tab. An index without an entry has no tint, and looking it up yields an invalid QColor. The
 * tabMoved signal and the tabInserted and tabRemoved hooks rewrite the keys, so paintEvent can
 * simply read the map by current index.
 */
#include "ColorTabBar.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

CColorTabBar::CColorTabBar(QWidget* parent) : QTabBar(parent)
{
    connect(this, &QTabBar::tabMoved, this, &CColorTabBar::changeColors);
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
    // A tab moved over several places takes its colour along, and the tabs it
    // passed each move one place back with theirs.
    if (from == to)
        return;
    // Saved first because the loop overwrites this entry. With colours A, B, C at 0 to 2 and a
    // move from 0 to 2, index 0 takes B, 1 takes C and 2 finally gets A.
    const QColor moved = m_colors.value(from);
    const int step = from < to ? 1 : -1;
    for (int i = from; i != to; i += step)
        SetTabColor(i, m_colors.value(i + step));
    SetTabColor(to, moved);
}

void CColorTabBar::removeColor(int index)
{
    // Runs once the tab is gone, whoever removed it (a close request or the
    // owner's code): every later colour moves one place down.
    QMap<int, QColor> shifted;
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
        if (it.key() < index)
            shifted.insert(it.key(), it.value());
        else if (it.key() > index)
            shifted.insert(it.key() - 1, it.value());
    }
    m_colors.swap(shifted);
}

void CColorTabBar::tabInserted(int index)
{
    // Inserting at 1 turns {0: A, 1: B} into {0: A, 2: B}, so the new tab starts untinted.
    QMap<int, QColor> shifted;
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it)
        shifted.insert(it.key() < index ? it.key() : it.key() + 1, it.value());
    m_colors.swap(shifted);
    QTabBar::tabInserted(index);
}

void CColorTabBar::tabRemoved(int index)
{
    removeColor(index);
    QTabBar::tabRemoved(index);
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
        // The previous tab's tint leaves overlay mode and a lower opacity on the shared painter,
        // so both are reset before the style draws.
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
        // A 100 by 30 tab gets a tint of 98 by 27 when current, otherwise 98 by 25.
        painter.drawRect(tabRect(i).adjusted(1, current ? 2 : 4, -1, -1));
    }
}
