// Paints the rooms table's cells with a faint line under each one instead of
// the table's own grid, so the rooms are parted only horizontally.
#pragma once

#include <QPen>
#include <QStyledItemDelegate>

class QTableView;

namespace coop {

class GridSeparatorsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The table owns the delegate; the pen is taken from its style once.
    explicit GridSeparatorsDelegate(QTableView* table);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    const QPen& SeparatorPen() const { return m_pen; }

private:
    QPen m_pen;
};

}  // namespace coop
