/*
 * Arranges view cells as a horizontal splitter of columns, each a vertical splitter with two
 * cells. SetLayoutType first lets RebuildGrid add missing columns, then RefreshVisibility shows
 * the cells whose index is below the layout type. Indexes run along the top row and then the
 * bottom row, and depend on the current column count, whereas a cell's position stays fixed.
 * Content therefore keeps its position, but its index can change with the layout.
 */
#include "MultiViewWidget.h"

#include "CustomSplitter.h"
#include "ViewWidget.h"

#include <cmath>

MultiViewWidget::MultiViewWidget(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setObjectName("MultiView");
    setOpaqueResize(true);
    setChildrenCollapsible(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(800, 650);
    setMaximumSize(2000, 2000);
    RebuildGrid();
    RefreshVisibility();
}

int MultiViewWidget::ColumnsFor(int layoutType)
{
    if (layoutType < 3)
        return layoutType;
    // lround takes halves away from zero, so 3 gives 2 columns, 5 gives 3 and 7 gives 4. Two rows
    // of that many columns always have room for the requested number of cells.
    return static_cast<int>(std::lround(layoutType * 0.5));
}

void MultiViewWidget::SetLayoutType(int layoutType)
{
    m_layoutType = layoutType;
    RebuildGrid();
    RefreshVisibility();
}

QSize MultiViewWidget::GetGridSize() const { return QSize(ColumnsFor(m_layoutType), 2); }

// With layout type 5 there are 3 columns, so position (1, 1) becomes 1 * 3 + 1 = 4, and
// IndexToPosition turns 4 back into (1, 1).
int MultiViewWidget::PositionToIndex(const QPoint& position) const
{
    const int columns = ColumnsFor(m_layoutType);
    if (position.x() < 0 || position.x() >= columns || position.y() < 0 || position.y() >= 2)
        return -1;
    return position.y() * columns + position.x();
}

QPoint MultiViewWidget::IndexToPosition(int index) const
{
    const int columns = ColumnsFor(m_layoutType);
    if (index >= 0 && index < columns)
        return QPoint(index, 0);
    if (index >= columns && index < 2 * columns)
        return QPoint(index - columns, 1);
    return QPoint(-1, -1);
}

CViewWidget* MultiViewWidget::GetViewWidgetAt(const QPoint& position) const
{
    // The bounds are those of the built grid, not of the current layout, so a cell hidden after a
    // switch to a smaller layout can still be reached.
    if (position.x() < 0 || position.y() < 0 || position.x() >= count())
        return nullptr;
    auto* column = qobject_cast<QSplitter*>(widget(position.x()));
    if (column == nullptr || position.y() >= column->count())
        return nullptr;
    return qobject_cast<CViewWidget*>(column->widget(position.y()));
}

CViewWidget* MultiViewWidget::GetViewWidgetAtIndex(int index) const { return GetViewWidgetAt(IndexToPosition(index)); }

bool MultiViewWidget::SelectViewAtPosition(const QPoint& position)
{
    // Visits each cell so that the old selection is cleared in the same pass. A position that
    // matches no cell, such as (-1, -1), deselects them all, and the result is still true.
    for (int c = 0; c < count(); ++c) {
        auto* column = qobject_cast<QSplitter*>(widget(c));
        if (column == nullptr)
            continue;
        for (int r = 0; r < column->count(); ++r)
            if (auto* cell = qobject_cast<CViewWidget*>(column->widget(r)))
                cell->SetSelected(c == position.x() && r == position.y());
    }
    return true;
}

void MultiViewWidget::SelectViewAt(int index) { SelectViewAtPosition(IndexToPosition(index)); }

bool MultiViewWidget::SetWidgetAt(QWidget* content, const QPoint& position)
{
    if (position.x() < 0 || position.y() < 0) {
        RefreshVisibility();
        return false;
    }
    CViewWidget* cell = GetViewWidgetAt(position);
    if (cell == nullptr)
        return false;
    // Null content is passed on as well; that is how ClearWidgetAt empties a cell.
    cell->SetContentWidget(content, true);
    RefreshVisibility();
    return true;
}

bool MultiViewWidget::ClearWidgetAt(const QPoint& position) { return SetWidgetAt(nullptr, position); }

bool MultiViewWidget::SetWidgetAtIndex(QWidget* content, int index)
{
    return SetWidgetAt(content, IndexToPosition(index));
}

bool MultiViewWidget::ClearWidgetAtIndex(int index) { return ClearWidgetAt(IndexToPosition(index)); }

void MultiViewWidget::SetSingleWidget(QWidget* content)
{
    if (content != nullptr)
        setWindowTitle(content->windowTitle());
    SetWidgetAtIndex(content, 0);
}

// Searches down one column before going to the next, so a free (0, 1) is found before a free (1,
// 0). (-1, -1) means that no cell is free.
QPoint MultiViewWidget::FindFreeCellPosition() const
{
    for (int c = 0; c < count(); ++c) {
        auto* column = qobject_cast<QSplitter*>(widget(c));
        if (column == nullptr)
            continue;
        for (int r = 0; r < column->count(); ++r) {
            auto* cell = qobject_cast<CViewWidget*>(column->widget(r));
            if (cell != nullptr && cell->IsFree())
                return QPoint(c, r);
        }
    }
    return QPoint(-1, -1);
}

void MultiViewWidget::OnViewWidgetSelected()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot emits
    // nothing.
    if (auto* cell = qobject_cast<CViewWidget*>(sender()))
        emit onViewSelected(cell->GetPosition());
}

void MultiViewWidget::RebuildGrid()
{
    const int wanted = ColumnsFor(m_layoutType);
    // Starts at the present column count, so existing columns and their content are left alone,
    // and a smaller layout adds nothing.
    for (int c = count(); c < wanted; ++c) {
        auto* column = new CCustomSplitter(c, Qt::Vertical, this);
        QList<int> sizes;
        for (int r = 0; r < 2; ++r) {
            auto* cell = new CViewWidget(QPoint(c, r), column);
            connect(cell, &CViewWidget::onSelected, this, &MultiViewWidget::OnViewWidgetSelected);
            column->addWidget(cell);
            sizes.append(height() / 2);
        }
        column->setSizes(sizes);
        addWidget(column);
        // Links the new column with each earlier one in both directions, so a drag in any of them
        // reaches the rest directly.
        for (int j = 0; j < c; ++j) {
            auto* earlier = qobject_cast<CCustomSplitter*>(widget(j));
            if (earlier == nullptr)
                continue;
            connect(earlier, &QSplitter::splitterMoved, column, &CCustomSplitter::OnSplitterMoved);
            connect(column, &QSplitter::splitterMoved, earlier, &CCustomSplitter::OnSplitterMoved);
        }
    }
}

void MultiViewWidget::RefreshVisibility()
{
    for (int c = 0; c < count(); ++c) {
        auto* column = qobject_cast<QSplitter*>(widget(c));
        if (column == nullptr)
            continue;
        bool anyShown = false;
        for (int r = 0; r < column->count(); ++r) {
            const int index = PositionToIndex(QPoint(c, r));
            // With layout type 3 there are 2 columns: indexes 0, 1 and 2 are shown, and (1, 1)
            // with index 3 is hidden. Columns beyond the layout get -1 and are hidden entirely.
            const bool shown = index >= 0 && index < m_layoutType;
            column->widget(r)->setVisible(shown);
            anyShown = anyShown || shown;
        }
        column->setVisible(anyShown);
        column->refresh();
    }
    refresh();
    emit onUpdateVisibleViewsNumber(m_layoutType);

    // A column with a hidden cell ignores divider moves and may be out of line once it is fully
    // shown again. The first fully shown column therefore sets the row heights for the others.
    // Going from type 3 to 4, column 1 takes over the sizes of column 0.
    QList<int> reference;
    bool haveReference = false;
    for (int c = 0; c < count(); ++c) {
        auto* column = qobject_cast<CCustomSplitter*>(widget(c));
        if (column == nullptr || !column->AreAllChildrenVisible())
            continue;
        if (!haveReference) {
            reference = column->sizes();
            haveReference = true;
        } else if (column->sizes() != reference) {
            column->setSizes(reference);
        }
    }
}
