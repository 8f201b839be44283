/*
 * Lets the stock delegate draw a cell in full and then adds a thin line along its bottom edge,
 * with a pen made once in the constructor.
 */
#include "GridSeparatorsDelegate.h"

#include <QPainter>
#include <QStyle>
#include <QTableView>

namespace coop {

namespace {

QPen MakeSeparatorPen(QTableView* table)
{
    const QStyleOptionViewItem option;
    QColor color =
        QColor::fromRgb(static_cast<QRgb>(table->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, nullptr)));
    // Alpha 25 of 255 leaves the line about a tenth opaque; width 0 makes the pen cosmetic, one
    // pixel wide at any scale.
    color.setAlpha(25);
    return QPen(QBrush(color), 0, table->gridStyle(), Qt::SquareCap, Qt::BevelJoin);
}

}  // namespace

GridSeparatorsDelegate::GridSeparatorsDelegate(QTableView* table)
    : QStyledItemDelegate(table), m_pen(MakeSeparatorPen(table))
{
}

void GridSeparatorsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QPen previous = painter->pen();
    painter->setPen(m_pen);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->setPen(previous);
}

}  // namespace coop
