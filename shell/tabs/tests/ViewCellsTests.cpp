// The grid of view cells: geometry of the layouts, free cells, the first
// click that only selects, panel order and linked row dividers. (The
// selection frame drawn by the application style sheet, a resource of
// ShellFrame, is tested there.)
#include "TestApplication.h"

#include "tabs/CustomSplitter.h"
#include "tabs/MultiViewWidget.h"
#include "tabs/ViewPanelWidget.h"
#include "tabs/ViewWidget.h"

#include <qvl/Result.h>

#include <QFile>
#include <QGLWidget>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

namespace {

// Counts the presses that reach it, as a data view's widget would.
class CPressCounter : public QGLWidget {
public:
    int presses = 0;

protected:
    // Does not pass the press on to the base class; the count goes up only for presses that the
    // cell's event filter lets through.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

}  // namespace

TEST(ViewCells, GridGeometryFollowsTheLayoutType)
{
    TestApplication();
    // The cells in `shown` stand in index order, along the rows: in layout 3, index 2 is the first
    // cell of the second row, (0, 1).
    struct Case {
        int layoutType;
        int columns;
        std::vector<QPoint> shown;
    } cases[] = {{1, 1, {{0, 0}}},
                 {2, 2, {{0, 0}, {1, 0}}},
                 {3, 2, {{0, 0}, {1, 0}, {0, 1}}},
                 {4, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}};
    // The same grid goes through the layouts from small to large, so columns are added to an
    // existing grid and not built afresh.
    MultiViewWidget grid;
    for (const Case& c : cases) {
        grid.SetLayoutType(c.layoutType);
        // The grid reports two rows in every case, even for layouts 1 and 2, which show only the
        // upper one.
        EXPECT_EQ(grid.GetGridSize(), QSize(c.columns, 2)) << c.layoutType;
        for (int i = 0; i < static_cast<int>(c.shown.size()); ++i) {
            EXPECT_EQ(grid.IndexToPosition(i), c.shown[static_cast<size_t>(i)]) << c.layoutType << " " << i;
            EXPECT_EQ(grid.PositionToIndex(c.shown[static_cast<size_t>(i)]), i);
            EXPECT_FALSE(grid.GetViewWidgetAt(c.shown[static_cast<size_t>(i)])->isHidden());
        }
        // The first column past the edge and the first index past the end are tried. With 2
        // columns these are (2, 0) and index 4.
        EXPECT_EQ(grid.PositionToIndex(QPoint(c.columns, 0)), -1);
        EXPECT_EQ(grid.IndexToPosition(2 * c.columns), QPoint(-1, -1));
    }
    // The column count is half the layout type, rounded: 5 gives 2.5 and so 3, and 7 gives 3.5 and
    // so 4.
    EXPECT_EQ(MultiViewWidget::ColumnsFor(5), 3) << "halves round away from zero";
    EXPECT_EQ(MultiViewWidget::ColumnsFor(7), 4);

    grid.SetLayoutType(3);
    EXPECT_TRUE(grid.GetViewWidgetAt(QPoint(1, 1))->isHidden()) << "layout 3 leaves the right column one cell";
    grid.SetLayoutType(1);
    ASSERT_NE(grid.GetViewWidgetAt(QPoint(1, 0)), nullptr) << "columns of a larger layout stay";
    EXPECT_TRUE(grid.widget(1)->isHidden());
}

TEST(ViewCells, FreeCellsSkipOccupiedAndFullScreenCells)
{
    TestApplication();
    MultiViewWidget grid;
    grid.SetLayoutType(2);
    EXPECT_EQ(grid.FindFreeCellPosition(), QPoint(0, 0));
    ASSERT_TRUE(grid.SetWidgetAt(new QGLWidget, QPoint(0, 0)));
    // Layout 2 shows (0, 0) and (1, 0), yet the search goes down the first column before it turns
    // to the second, so the hidden (0, 1) comes first.
    EXPECT_EQ(grid.FindFreeCellPosition(), QPoint(0, 1)) << "columns first, also a cell layout 2 hides";
    EXPECT_FALSE(grid.SetWidgetAt(new QLabel, QPoint(-1, 0)));
    EXPECT_FALSE(grid.SetWidgetAt(nullptr, QPoint(5, 0)));

    // A view taken out for full screen keeps its cell; the view's widget
    // reaches its cell through the meta-object system.
    QPointer<QGLWidget> content = new QGLWidget;
    CViewWidget* cell = grid.GetViewWidgetAt(QPoint(0, 1));
    cell->SetContentWidget(content, true);
    // The method is looked up by name and argument types at run time, so a changed signature would
    // fail here and not when compiling. The direct connection runs it before invokeMethod returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(cell, "SetContentWidget", Qt::DirectConnection, Q_ARG(QWidget*, nullptr),
                                          Q_ARG(bool, false)));
    // The QPointer turns null when its widget is deleted, so this shows that passing false for
    // deleteOld left the widget alive.
    ASSERT_TRUE(content);
    content->setParent(nullptr);
    EXPECT_FALSE(cell->IsFree());
    // (0, 0) is occupied and (0, 1) is kept for the view that was taken out, so the next column
    // supplies the free cell.
    EXPECT_EQ(grid.FindFreeCellPosition(), QPoint(1, 0));
    cell->SetContentWidget(content, true);
    EXPECT_EQ(content->parentWidget(), cell->Selector());
    ASSERT_TRUE(grid.ClearWidgetAt(QPoint(0, 1)));
    EXPECT_FALSE(content) << "clearing a cell deletes its content";
    EXPECT_TRUE(cell->IsFree());
}

TEST(ViewCells, FirstPressOnAnUnselectedViewOnlySelectsIt)
{
    TestApplication();
    MultiViewWidget grid;
    grid.SetLayoutType(2);
    auto* left = new CPressCounter;
    auto* right = new CPressCounter;
    grid.SetWidgetAt(left, QPoint(0, 0));
    grid.SetWidgetAt(right, QPoint(1, 0));
    grid.resize(900, 700);
    grid.show();
    // Watches the grid and not the cell, so the cell's signal must be passed on together with its
    // position.
    QSignalSpy selected(&grid, &MultiViewWidget::onViewSelected);

    QTest::mousePress(right, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toPoint(), QPoint(1, 0));
    EXPECT_EQ(right->presses, 0) << "the selecting press is consumed";

    // The press only reports the cell; the selection is made by this call, as the owner of the
    // grid would do it. Index 1 is (1, 0) in this layout.
    grid.SelectViewAt(1);
    EXPECT_TRUE(grid.GetViewWidgetAt(QPoint(1, 0))->IsSelected());
    EXPECT_FALSE(grid.GetViewWidgetAt(QPoint(0, 0))->IsSelected());
    QTest::mousePress(right, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(right->presses, 1) << "presses on the selected view reach it";

    grid.SelectViewAt(7);
    EXPECT_FALSE(grid.GetViewWidgetAt(QPoint(1, 0))->IsSelected()) << "an index outside the grid unmarks all";
}

TEST(ViewCells, PanelsStandByWeightAndTheContainerStaysSmall)
{
    TestApplication();
    CViewWidget cell(QPoint(0, 0));
    cell.resize(400, 300);
    cell.show();
    CViewPanelWidget* panels = cell.PanelContainer();
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->sizeHint(), QSize(0, 0));
    EXPECT_FALSE(panels->isVisible()) << "an empty container stays hidden";

    struct Added {
        const char* name;
        int weight;
    } added[] = {{"ten", 10}, {"thirty", 30}, {"twentyA", 20}, {"twentyB", 20}};
    for (const Added& a : added) {
        auto* panel = new QLabel(a.name);
        // The fixed size makes the total height known: four panels need at least 480 pixels, more
        // than the 400 allowed below.
        panel->setFixedSize(150, 120);
        ASSERT_EQ(cell.AddPanel(a.name, "id", a.weight, panel), 0);
    }
    EXPECT_EQ(cell.AddPanel("none", "id", 1, nullptr), qvl::STATUS_NULL_POINTER);
    int invokedResult = -1;
    auto* invoked = new QLabel("invoked");
    // Uses the QString overload, the one marked as invokable, as a caller that knows the cell only
    // as a QObject would.
    ASSERT_TRUE(QMetaObject::invokeMethod(&cell, "AddPanel", Qt::DirectConnection, Q_RETURN_ARG(int, invokedResult),
                                          Q_ARG(QString, "five"), Q_ARG(QString, "id"), Q_ARG(int, 5),
                                          Q_ARG(QWidget*, invoked)));
    EXPECT_EQ(invokedResult, 0);
    // Deleting the panel also takes it out of the layout, so "five" is not in the order read
    // below.
    delete invoked;
    QStringList order;
    for (int i = 0; i < panels->layout()->count(); ++i)
        order << panels->layout()->itemAt(i)->widget()->objectName();
    // The heaviest panel stands first, and panels of equal weight keep the order in which they
    // were added: twentyA before twentyB.
    EXPECT_EQ(order, QStringList({"thirty", "twentyA", "twentyB", "ten"}));
    EXPECT_EQ(panels->layout()->itemAt(0)->widget()->property("weight").toInt(), 30);

    panels->RefreshGeometry();
    EXPECT_EQ(panels->pos(), QPoint(5, 5));
    EXPECT_LE(panels->width(), 200);
    EXPECT_LE(panels->height(), 400) << "four panels of 120 pixels are cut to the largest size";
}

TEST(ViewCells, RowDividersOfShownColumnsMoveTogether)
{
    TestApplication();
    MultiViewWidget grid;
    grid.SetLayoutType(4);
    grid.resize(1000, 800);
    grid.show();
    // The splitters have their real sizes only once the window is shown, and the sizes are
    // compared below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    auto* left = qobject_cast<CCustomSplitter*>(grid.widget(0));
    auto* right = qobject_cast<CCustomSplitter*>(grid.widget(1));
    ASSERT_TRUE(left && right);
    left->setSizes({300, 500});
    // setSizes does not emit splitterMoved, so the signal is sent by hand to stand for a divider
    // dragged by the user.
    emit left->splitterMoved(300, 1);
    EXPECT_EQ(right->sizes(), left->sizes());

    // Layout 3 hides the cell (1, 1), so the right column has no second row whose divider could
    // follow the left one.
    grid.SetLayoutType(3);
    const QList<int> before = right->sizes();
    emit left->splitterMoved(200, 1);
    EXPECT_EQ(right->sizes(), before) << "a column with a hidden cell does not follow";
}
