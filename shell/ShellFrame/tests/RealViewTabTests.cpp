// A tab of real data views, made by the application host, under Xvfb: the
// layout table keeps its views in their inSlots, and the grabbed 2 x 2 tab
// shows the selection frames of the application style sheet; the grid of
// view cells shows them too.
#include "TabsWiring.h"

#include "Application.h"
#include "MainFrame.h"

#include "tabs/MultiViewWidget.h"
#include "tabs/ViewTabsArea.h"
#include "tabs/ViewWidget.h"
#include "views/DataViewWidget.h"

#include <QFile>
#include <QTest>
#include <QTextStream>

using namespace tabstest;

TEST(TabOfRealViews, LayoutTableKeepsSlotsAndTheGrabShowsTheSelectionFrames)
{
    qvl::Ref<CApplication> host = CApplication::GetInstanceRef();
    TabsWiring wiring{static_cast<qvl::IImportsContainer*>(host.Get())};
    // With no view maker set, CreateEmptyView below turns to the host for a real view, so this has
    // to come before it.
    CViewTab::SetViewMaker(nullptr);
    QApplication* app = TestApplication();
    // Registers the compiled-in resources by hand, which Qt requires when they are linked from a
    // static library. The style sheet is opened from them next.
    Q_INIT_RESOURCE(ShellFrame);
    QFile sheet(":qdarkstyle/normal");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
    // The style sheet belongs to the whole application, so the old one is kept and put back at the
    // end for the tests that follow.
    const QString previousSheet = app->styleSheet();
    app->setStyleSheet(QTextStream(&sheet).readAll());

    qvl::Ref<CViewTabsArea> area(new CViewTabsArea);
    qvl::Ref<vk::IDataView> first;
    ASSERT_EQ(CViewTab::CreateEmptyView(&first), 0) << "the host makes a real view";
    ASSERT_EQ(area->AddTab(first.Get()), 0);
    qvl::Ref<vk::IViewTab> tab;
    area->GetTab(0, tab.OutParam());
    qvl::Ref<vk::IViewTab11> tab11 = qvl::QueryRef<vk::IViewTab11>(tab.Get());
    qvl::Ref<CEventLog> events(new CEventLog);
    tab11->ViewLayoutChanged(events.Get(), 0, true);
    tab11->ViewAdded(events.Get(), 0, true);
    QWidget* page = nullptr;
    tab->GetWidget(&page);
    page->resize(1200, 900);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));

    std::vector<qvl::IObject*> atFour;
    // Setting 1 over 1 fires no event and leaves one view. The step to 2 already fills all four
    // slots but shows two views, and going back to 1 keeps the four and shows one. The last 4 must
    // find them in the same order.
    for (int layout : {1, 2, 4, 1, 4}) {
        events->Clear();
        // Read before the change, since both the expected event count and the expected number of
        // views depend on the layout being left.
        int before = 0;
        tab11->GetViewLayoutType(&before);
        ASSERT_EQ(tab11->SetViewLayoutType(layout), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(events->Count("ViewLayoutChanged"), layout == before ? 0 : 1) << layout;
        EXPECT_EQ(tab->GetViewsCount(), layout == 1 && before == 1 ? 1 : 4) << layout;
        EXPECT_EQ(tab->GetVisibleViewsCount(), std::min(layout, tab->GetViewsCount()));
        // Raw pointers are enough for comparing identity: each Ref is released at the end of its
        // turn, and the tab goes on holding the views.
        std::vector<qvl::IObject*> inSlots;
        for (int i = 0; i < tab->GetViewsCount(); ++i) {
            qvl::Ref<qvl::IObject> view;
            tab->GetView(i, view.OutParam());
            inSlots.push_back(view.Get());
        }
        EXPECT_EQ(inSlots[0], static_cast<qvl::IObject*>(first.Get()));
        // The first visit to layout 4 records the order; the second, after the detour over layout
        // 1, is compared with it.
        if (layout == 4 && atFour.empty()) {
            atFour = inSlots;
        } else if (layout == 4) {
            EXPECT_EQ(inSlots, atFour) << "every view back in its slot";
        }
    }

    // The active view's cell is framed in the selection colour, the others
    // in the frame colour.
    auto* grid = qobject_cast<MultiViewWidget*>([&] {
        QWidget* w = nullptr;
        qvl::QueryRef<vk::IViewTab6>(tab.Get())->GetLayoutWidget(&w);
        return w;
    }());
    ASSERT_NE(grid, nullptr);
    qvl::Ref<qvl::IObject> lower;
    tab->GetView(3, lower.OutParam());
    tab->ActivateView(lower.Get());
    // Gives the change of selection time to be repainted before the picture is taken.
    QTest::qWait(50);
    const QImage picture = page->grab().toImage();
    for (int index = 0; index < 4; ++index) {
        CViewWidget* cell = grid->GetViewWidgetAtIndex(index);
        EXPECT_EQ(cell->IsSelected(), index == 3);
        // The selector's position is converted to the page's coordinates because the picture is of
        // the whole page.
        const QRect frame(cell->Selector()->mapTo(page, QPoint(0, 0)), cell->Selector()->size());
        const QColor expected(index == 3 ? "#94A7BF" : "#585856");
        // Samples the middle of the top, left and bottom edges, away from the corners, and a
        // second row at the top, so the border there must be at least two pixels thick. QRect's
        // bottomLeft() is the last row inside the rectangle, so no point falls outside the frame.
        for (const QPoint& p :
             {frame.topLeft() + QPoint(frame.width() / 2, 0), frame.topLeft() + QPoint(frame.width() / 2, 1),
              frame.topLeft() + QPoint(0, frame.height() / 2), frame.bottomLeft() + QPoint(frame.width() / 2, 0)})
            EXPECT_EQ(QColor(picture.pixel(p)).name(), expected.name())
                << "cell " << index << " at " << p.x() << "," << p.y();
    }
    // The tabs go while the style sheet is still in place; the sheet is restored last.
    area->RemoveAllTabs();
    app->setStyleSheet(previousSheet);
}

TEST(ViewCells, SelectionFrameShowsTheStyleSheetBorders)
{
    QApplication* app = TestApplication();
    Q_INIT_RESOURCE(ShellFrame);
    QFile sheet(":qdarkstyle/normal");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString previous = app->styleSheet();
    app->setStyleSheet(QTextStream(&sheet).readAll());

    // Here the grid stands alone, with no host, tab or views, so the frames must come from the
    // cells and the style sheet themselves.
    MultiViewWidget grid;
    grid.SetLayoutType(4);
    grid.resize(900, 700);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.SelectViewAt(3);
    QCoreApplication::processEvents();
    const QImage picture = grid.grab().toImage();

    for (int index = 0; index < 4; ++index) {
        CViewWidget* cell = grid.GetViewWidgetAtIndex(index);
        const QRect frame(cell->Selector()->mapTo(&grid, QPoint(0, 0)), cell->Selector()->size());
        const QColor expected(index == 3 ? "#94A7BF" : "#585856");
        // Subtracting half the width from bottomRight() stays on the bottom row: in a frame 400
        // wide, starting at x = 0, the point is 399 - 200 = 199.
        for (const QPoint& p :
             {frame.topLeft() + QPoint(frame.width() / 2, 0), frame.topLeft() + QPoint(0, frame.height() / 2),
              frame.bottomRight() - QPoint(frame.width() / 2, 0), frame.topLeft() + QPoint(frame.width() / 2, 1)})
            EXPECT_EQ(QColor(picture.pixel(p)), expected) << "cell " << index << " at " << p.x() << "," << p.y();
    }
    app->setStyleSheet(previous);
}

// A view's widget goes full screen out of its cell and comes back into the
// same cell; when no screen can be found for it (no main window to go
// beside), it stays in its cell.
TEST(TabOfRealViews, FullScreenLeavesTheCellAndComesBackToIt)
{
    qvl::Ref<CApplication> host = CApplication::GetInstanceRef();
    TabsWiring wiring{static_cast<qvl::IImportsContainer*>(host.Get())};
    CViewTab::SetViewMaker(nullptr);
    TestApplication();
    qvl::Ref<CViewTabsArea> area(new CViewTabsArea);
    qvl::Ref<vk::IDataView> view;
    ASSERT_EQ(CViewTab::CreateEmptyView(&view), 0);
    ASSERT_EQ(area->AddTab(view.Get()), 0);
    qvl::Ref<vk::IViewTab> tab;
    area->GetTab(0, tab.OutParam());
    QWidget* page = nullptr;
    tab->GetWidget(&page);
    page->resize(900, 700);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    QWidget* widget = nullptr;
    ASSERT_EQ(view->GetWidget(&widget), 0);
    auto* grid = qobject_cast<MultiViewWidget*>([&] {
        QWidget* w = nullptr;
        qvl::QueryRef<vk::IViewTab6>(tab.Get())->GetLayoutWidget(&w);
        return w;
    }());
    ASSERT_NE(grid, nullptr);
    CViewWidget* cell = grid->GetViewWidgetAt(QPoint(0, 0));
    // One container widget lies between the view's widget and its cell, hence the two steps up.
    // The same test is used below to tell whether the widget is in its cell.
    ASSERT_EQ(widget->parentWidget()->parentWidget(), cell);
    // The unchecked cast relies on the view being the host's real one, which is why the view maker
    // was cleared above.
    auto* display = static_cast<CDataViewWidget*>(widget);

    // A main window left over from another test would give the first attempt a screen to go to, so
    // its absence is a precondition.
    ASSERT_EQ(VKServerMainFrame::Instance(), nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_LT(display->SetFullScreen(true), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(widget->parentWidget()->parentWidget(), cell) << "no screen: the widget stays in its cell";
    EXPECT_FALSE(widget->isWindow());

    // The window is created but never shown; its existence is enough for the same call to succeed
    // now.
    auto* window = new VKServerMainFrame(nullptr);
    EXPECT_EQ(display->SetFullScreen(true), 0);
    // Full screen turns the widget into a top-level window, which is what isWindow() tells; back
    // in the cell it is a child again.
    EXPECT_TRUE(widget->isWindow());
    EXPECT_FALSE(cell->IsFree()) << "the cell waits for its view";
    EXPECT_EQ(display->SetFullScreen(false), 0);
    EXPECT_FALSE(widget->isWindow());
    EXPECT_EQ(widget->parentWidget()->parentWidget(), cell);
    // The window has no parent to delete it. It goes after the widget is back in its cell, and
    // Instance() was null when the test began.
    delete window;
    area->RemoveAllTabs();
}
