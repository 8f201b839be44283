// The layout widget of a view tab: a grid of view cells with two rows and as
// many columns as the layout type needs. Columns are only ever added; cells
// that the current layout does not show are hidden, keeping their content.
#pragma once

#include <QPoint>
#include <QSize>
#include <QSplitter>

class CViewWidget;

class MultiViewWidget : public QSplitter {
    Q_OBJECT
public:
    explicit MultiViewWidget(QWidget* parent = nullptr);

    // Columns of the grid for a layout type: n up to 2, else n/2 rounded.
    static int ColumnsFor(int layoutType);

    void SetLayoutType(int layoutType);
    int GetLayoutType() const { return m_layoutType; }
    QSize GetGridSize() const;
    int PositionToIndex(const QPoint& position) const;
    QPoint IndexToPosition(int index) const;
    CViewWidget* GetViewWidgetAt(const QPoint& position) const;
    CViewWidget* GetViewWidgetAtIndex(int index) const;
    bool SelectViewAtPosition(const QPoint& position);
    void SelectViewAt(int index);
    bool SetWidgetAt(QWidget* widget, const QPoint& position);
    bool ClearWidgetAt(const QPoint& position);
    bool SetWidgetAtIndex(QWidget* widget, int index);
    bool ClearWidgetAtIndex(int index);
    void SetSingleWidget(QWidget* widget);
    QPoint FindFreeCellPosition() const;

signals:
    void onUpdateVisibleViewsNumber(int in_viewsNumber);
    void onViewSelected(QPoint in_position);

private slots:
    void OnViewWidgetSelected();

private:
    void RebuildGrid();
    void RefreshVisibility();

    int m_layoutType = 1;
};
