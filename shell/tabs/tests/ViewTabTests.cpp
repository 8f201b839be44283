// A view tab on its own: views in cells, layouts, the active view, the
// published tab state, toolbars, and the relays of its views' events.
#include "TabsWiring.h"

#include "tabs/MultiViewWidget.h"
#include "tabs/ToolbarRow.h"
#include "tabs/ViewTab.h"
#include "tabs/ViewWidget.h"

#include <qvl/utils/QVLSerializerUtils.h>

#include <QLabel>
#include <QPushButton>
#include <QLayout>
#include <QTest>

using namespace tabstest;

namespace {

// Members are built in the order they stand and destroyed in reverse, so the wiring exists before
// the tab is made and outlives it. Keep it first.
class ViewTab : public ::testing::Test {
protected:
    TabsWiring wiring;
    qvl::Ref<CViewTab> tab{new CViewTab};
    qvl::Ref<CEventLog> events{new CEventLog};

    // One log listens to all these events, so a test can compare their order across kinds and not
    // just their counts. IconTypeChanged is not among them; the test that needs it adds its own
    // log.
    void SetUp() override
    {
        auto* r = events.Get();
        tab->ViewAdded(r, 0, true);
        tab->ViewRemoved(r, 0, true);
        tab->ViewActivated(r, 0, true);
        tab->TitleChanged(r, 0, true);
        tab->ColorChanged(r, 0, true);
        tab->ViewLayoutChanged(r, 0, true);
        tab->ViewLockModeChanged(r, 0, true);
        tab->ViewLayerAdded(r, 0, true);
        tab->LayerSelected(r, 0, true);
        tab->LayersSelected(r, 0, true);
        tab->StateChanged(r, 0, true);
        tab->Activating(r, 0, true);
        tab->Activated(r, 0, true);
        tab->Deactivating(r, 0, true);
        tab->Deactivated(r, 0, true);
    }
    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value.
    // The returned Ref keeps the view object readable after the tab has let go of it, which the
    // removal tests need for its counters.
    qvl::Ref<CTestView> Place()
    {
        qvl::Ref<CTestView> view(new CTestView);
        EXPECT_EQ(tab->PlaceView(view->View()), 0);
        return view;
    }
    // Returns null for an empty slot. The pointer is borrowed: the local references end here, so
    // it is good only while the tab or a Ref of the test holds the view. The cast relies on the
    // views in these tabs being CTestView objects.
    CTestView* ViewAt(int index)
    {
        qvl::Ref<qvl::IObject> view;
        tab->GetView(index, view.OutParam());
        auto* typed = qvl::QueryRef<vk::IInternalDataView>(view.Get()).Get();
        return typed != nullptr ? static_cast<CTestView*>(typed) : nullptr;
    }
    // Runs over the slots, not the visible cells, so hidden views are included and a gap appears
    // as null.
    std::vector<CTestView*> Slots()
    {
        std::vector<CTestView*> all;
        for (int i = 0; i < tab->GetViewsCount(); ++i)
            all.push_back(ViewAt(i));
        return all;
    }
    qvl::Ref<vk::IViewTabState1> State()
    {
        qvl::Ref<vk::IViewTabState> state;
        EXPECT_EQ(tab->GetState(state.OutParam()), 0);
        return qvl::QueryRef<vk::IViewTabState1>(state.Get());
    }
    // What another station sends: a tab state as serialised text.
    qvl::Ref<qvl::IString> Remote(int layout, int active)
    {
        // The state object takes any number as its layout, which lets the tests send layouts that
        // a tab must refuse. The selected layers stay at their defaults, so the text carries no
        // layer selection.
        qvl::Ref<CViewTabState> state(new CViewTabState);
        state->SetViewLayoutType(layout);
        state->SetActiveViewIndex(active);
        qvl::Ref<qvl::IString> text;
        QVLSerializerUtils::SerializeToString(static_cast<vk::IViewTabState1*>(state.Get()),
                                              shellcore::Import<qvl::ISerializerFactory>("SerializerFactory").Get(),
                                              text.OutParam());
        return text;
    }
};

}  // namespace

TEST_F(ViewTab, NewTabIsEmptyAndPlacingAViewFillsTheMainCell)
{
    qvl::Ref<qvl::IObject> main;
    // An empty tab answers with success and a null view, while GetTitle below fails with -1:
    // having no view is a normal state, having no title is not.
    EXPECT_EQ(tab->GetMainView(main.OutParam()), 0);
    EXPECT_EQ(main.Get(), nullptr);
    EXPECT_EQ(tab->GetViewsCount(), 0);
    EXPECT_EQ(tab->GetVisibleViewsCount(), 0);
    int layout = 0;
    tab->GetViewLayoutType(&layout);
    EXPECT_EQ(layout, 1);
    double rgb[3];
    tab->GetColor(&rgb[0], &rgb[1], &rgb[2]);
    EXPECT_EQ(rgb[0], -1.0);
    EXPECT_FALSE(tab->IsActive());
    qvl::Ref<qvl::IString> title;
    EXPECT_EQ(tab->GetTitle(title.OutParam()), -1);

    qvl::Ref<CTestView> view(new CTestView);
    // The window title is set before the view is placed, so the layout widget can only have taken
    // it over during PlaceView.
    view->Widget()->setWindowTitle("stone");
    ASSERT_EQ(tab->PlaceView(view->View()), 0);
    // The comparison with the whole log also shows that placing a view raises neither
    // ViewActivated nor StateChanged.
    EXPECT_EQ(events->events, std::vector<std::string>({"ViewAdded"}));
    EXPECT_EQ(ViewAt(0), view.Get());
    EXPECT_EQ(tab->Layout()->windowTitle(), "stone");
    EXPECT_EQ(CViewTab::RecordedCell(view->Widget()), QPoint(0, 0));
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    EXPECT_EQ(active.Get(), nullptr) << "placing does not activate";
}

TEST_F(ViewTab, LayoutTableKeepsSlotsAndRaisesOneLayoutEventPerChange)
{
    qvl::Ref<CTestView> first = Place();
    // Slots and visible views are counted apart. Going from layout 1 to 2 shows two views but
    // fills the tab up to four, so three are added; going back to 1 hides three and removes none.
    struct Step {
        int layout;
        int views;
        int visible;
        int added;
    } steps[] = {{1, 1, 1, 0}, {2, 4, 2, 3}, {4, 4, 4, 0}, {1, 4, 1, 0}, {4, 4, 4, 0}};
    std::vector<CTestView*> atFour;
    for (const Step& s : steps) {
        events->Clear();
        // Has to be read before the call: the first step sets layout 1 on a tab that already has
        // it, which publishes a state but raises no ViewLayoutChanged.
        int before = 0;
        tab->GetViewLayoutType(&before);
        ASSERT_EQ(tab->SetViewLayoutType(s.layout), 0);
        EXPECT_EQ(tab->GetViewsCount(), s.views) << s.layout;
        EXPECT_EQ(tab->GetVisibleViewsCount(), s.visible) << s.layout;
        EXPECT_EQ(events->Count("ViewAdded"), s.added) << s.layout;
        EXPECT_EQ(events->Count("ViewLayoutChanged"), before == s.layout ? 0 : 1) << s.layout;
        EXPECT_EQ(events->Count("StateChanged"), 1) << "every call publishes a state";
        EXPECT_EQ(ViewAt(0), first.Get());
        // Each visible view must record the cell that its slot index stands for. Hidden views are
        // left out of this check.
        for (int i = 0; i < tab->GetVisibleViewsCount(); ++i)
            EXPECT_EQ(tab->Layout()->PositionToIndex(CViewTab::RecordedCell(ViewAt(i)->Widget())), i);
        // The first visit to layout 4 records the order and the last step compares with it, after
        // layout 1 has reordered the slots in between.
        if (s.layout == 4 && atFour.empty()) {
            atFour = Slots();
        } else if (s.layout == 4) {
            EXPECT_EQ(Slots(), atFour) << "back at four views every view is in its old slot";
        }
        // Slot numbers depend on the layout. In the two-column grid the lower left view has slot
        // 2; in layout 1, with its single column, it comes directly after the main view as slot 1,
        // and the upper right view moves back to slot 2.
        if (s.layout == 1 && s.views == 4) {
            EXPECT_EQ(ViewAt(1), atFour[2]) << "the left column stays in front";
            EXPECT_EQ(ViewAt(2), atFour[1]);
            EXPECT_EQ(ViewAt(3), atFour[3]);
        }
    }
    // Three and not four, because the first view was made by the test and not through the wiring.
    EXPECT_EQ(wiring.made.size(), 3u) << "no view is destroyed or made twice";
    int layout = 0;
    State()->GetViewLayoutType(&layout);
    EXPECT_EQ(layout, 4) << "the state published by the tab came back and was applied";
}

TEST_F(ViewTab, SixViewsStandInThreeColumnsLocallyAndFromOtherStations)
{
    qvl::Ref<CTestView> first = Place();
    events->Clear();
    ASSERT_EQ(tab->SetViewLayoutType(6), 0);
    EXPECT_EQ(tab->Layout()->GetGridSize(), QSize(3, 2));
    EXPECT_EQ(tab->GetViewsCount(), 6);
    EXPECT_EQ(tab->GetVisibleViewsCount(), 6);
    EXPECT_EQ(events->Count("ViewAdded"), 5);
    EXPECT_EQ(events->Count("ViewLayoutChanged"), 1);
    int published = 0;
    State()->GetViewLayoutType(&published);
    EXPECT_EQ(published, 6);
    QWidget* page = nullptr;
    tab->GetWidget(&page);
    ASSERT_NE(page, nullptr);
    // A Qt widget counts as visible only when its ancestors are shown too, so the page must be on
    // screen before the isVisible checks below mean anything.
    page->resize(1200, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    const std::vector<CTestView*> atSix = Slots();
    for (int i = 0; i < 6; ++i) {
        const QPoint cell = tab->Layout()->IndexToPosition(i);
        // Six views are numbered row by row over three columns: slot 2 is cell (2, 0), slot 3
        // starts the second row at (0, 1), and slot 5 is (2, 1).
        EXPECT_EQ(cell, QPoint(i % 3, i / 3));
        EXPECT_EQ(CViewTab::RecordedCell(atSix[static_cast<size_t>(i)]->Widget()), cell);
        EXPECT_TRUE(tab->Layout()->GetViewWidgetAt(cell)->isVisible()) << i;
        EXPECT_TRUE(atSix[static_cast<size_t>(i)]->Widget()->isVisible()) << i;
    }
    EXPECT_EQ(atSix[0], first.Get());

    // Four views hide the third column and keep its views; six bring them
    // back to their cells.
    ASSERT_EQ(tab->SetViewLayoutType(4), 0);
    EXPECT_EQ(tab->GetViewsCount(), 6);
    EXPECT_EQ(tab->GetVisibleViewsCount(), 4);
    EXPECT_FALSE(tab->Layout()->GetViewWidgetAt(QPoint(2, 0))->isVisible());
    ASSERT_EQ(tab->SetViewLayoutType(6), 0);
    // The same pointers in the same slots, and still only five made views, show that the hidden
    // column was kept and not filled anew.
    EXPECT_EQ(Slots(), atSix);
    EXPECT_EQ(wiring.made.size(), 5u);
    page->hide();

    // The same layout from another station's tab state, with its last view
    // active.
    qvl::Ref<CViewTab> other(new CViewTab);
    qvl::Ref<CTestView> main(new CTestView);
    ASSERT_EQ(other->PlaceView(main->View()), 0);
    // The tab must be active before the state arrives, since an inactive tab would take over the
    // layout but not the active view.
    ASSERT_EQ(other->Activate(), 0);
    // Slot 5 exists only once the layout has been applied: the tab starts with one view, has to
    // grow to six, and can then activate the last one, in cell (2, 1).
    qvl::Ref<qvl::IString> text = Remote(6, 5);
    ASSERT_TRUE(text);
    other->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, "StateChanged", text.Get(), 0});
    int layout = 0;
    other->GetViewLayoutType(&layout);
    EXPECT_EQ(layout, 6);
    EXPECT_EQ(other->GetViewsCount(), 6);
    qvl::Ref<qvl::IObject> active, last;
    other->GetActiveView(active.OutParam());
    other->GetView(5, last.OutParam());
    ASSERT_TRUE(last && active);
    // Both objects are queried for the same interface first, so that equal pointers mean the same
    // view.
    EXPECT_EQ(qvl::QueryRef<vk::IInternalDataView>(active.Get()).Get(),
              qvl::QueryRef<vk::IInternalDataView>(last.Get()).Get());
    EXPECT_TRUE(other->Layout()->GetViewWidgetAt(QPoint(2, 1))->IsSelected());
}

TEST_F(ViewTab, LayoutsATabDoesNotOfferAreRefusedLocallyAndFromOtherStations)
{
    Place();
    // An active tab takes over more of a state than an inactive one, so the refusals below cannot
    // come from the tab being inactive.
    tab->Activate();
    // The 5 lies between the accepted layouts 4 and 6, so a plain range check would not do. The
    // others lie below or above the accepted values.
    for (int bad : {0, 5, 7, 64, -3}) {
        events->Clear();
        EXPECT_EQ(tab->SetViewLayoutType(bad), qvl::STATUS_PRECONDITION) << bad;
        qvl::Ref<qvl::IString> text = Remote(bad, 0);
        ASSERT_TRUE(text);
        tab->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, "StateChanged", text.Get(), 0});
        EXPECT_TRUE(events->events.empty()) << bad;
        EXPECT_EQ(tab->GetViewsCount(), 1) << bad;
        // One column and two rows is the grid of layout 1: it has two cells although only one view
        // is visible.
        EXPECT_EQ(tab->Layout()->GetGridSize(), QSize(1, 2));
        int layout = 0;
        State()->GetViewLayoutType(&layout);
        EXPECT_EQ(layout, 1) << "the refused state is not kept";
    }
    // After all the refusals a valid state must still get through: layout 3 fills the tab up to
    // four views, and slot 2 becomes the active one.
    qvl::Ref<qvl::IString> good = Remote(3, 2);
    tab->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, "StateChanged", good.Get(), 0});
    EXPECT_EQ(tab->GetViewsCount(), 4);
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    EXPECT_EQ(active.Get(), static_cast<qvl::IObject*>(ViewAt(2)->View()));
}

TEST_F(ViewTab, ActivationOrderAndClicksGoThroughThePublishedState)
{
    qvl::Ref<CTestView> main = Place();
    ASSERT_EQ(tab->SetViewLayoutType(2), 0);
    events->Clear();
    ASSERT_EQ(tab->Activate(), 0);
    // The order is part of the contract: Activating comes before any change to the active view,
    // and Activated only after the state has been published.
    EXPECT_EQ(events->events,
              std::vector<std::string>({"Activating", "ViewActivated", "TitleChanged", "StateChanged", "Activated"}));
    EXPECT_EQ(main->activations, 1);
    EXPECT_TRUE(tab->Layout()->GetViewWidgetAt(QPoint(0, 0))->IsSelected());
    events->Clear();
    // Activating an active tab succeeds and does nothing, so callers need not ask IsActive first.
    EXPECT_EQ(tab->Activate(), 0);
    EXPECT_TRUE(events->events.empty());

    // A click on the unselected right cell publishes and, inside that,
    // applies the state.
    CTestView* right = ViewAt(1);
    // The layout needs a real size and must be shown, so that the right cell is laid out and the
    // press reaches its view.
    tab->Layout()->resize(900, 700);
    tab->Layout()->show();
    QTest::mousePress(right->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Applying the state inside its publication finds the right view already active, so
    // ViewActivated appears once and no second StateChanged follows; otherwise publishing and
    // applying would feed each other.
    EXPECT_EQ(events->events, std::vector<std::string>({"ViewActivated", "TitleChanged", "StateChanged"}))
        << "the state is applied inside its own publication";
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    EXPECT_EQ(active.Get(), static_cast<qvl::IObject*>(right->View()));
    int index = -1;
    State()->GetActiveViewIndex(&index);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(tab->Layout()->GetViewWidgetAt(QPoint(1, 0))->IsSelected());
    EXPECT_EQ(right->activations, 0) << "only the main view follows the tab's activation";

    // A locked view ignores the click.
    CTestView* lower = ViewAt(2);
    lower->SetLockMode(true);
    EXPECT_EQ(events->Count("ViewLockModeChanged"), 1);
    events->Clear();
    // Called on the layout widget and not on the tab, which brings the lower row into view without
    // any event of the tab. The press is then ignored because of the lock and not because the view
    // is hidden.
    tab->Layout()->SetLayoutType(4);
    QTest::mousePress(lower->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(events->events.empty());

    events->Clear();
    ASSERT_EQ(tab->Deactivate(), 0);
    // Unlike Activate, this publishes no state: leaving a tab raises ViewActivated and
    // TitleChanged but no StateChanged.
    EXPECT_EQ(events->events,
              std::vector<std::string>({"Deactivating", "ViewActivated", "TitleChanged", "Deactivated"}));
    // The main view is told of the deactivation although the right view was the active one.
    EXPECT_EQ(main->deactivations, 1);
}

TEST_F(ViewTab, RemovingViewsKeepsMiddleGapsAndTheActiveViewAlive)
{
    qvl::Ref<CTestView> a = Place();
    qvl::Ref<CTestView> b = Place();
    qvl::Ref<CTestView> c(new CTestView);
    ASSERT_EQ(tab->GetViewsCount(), 2) << "layout 1 has two cells";
    // Both cells of layout 1 are taken by now, the hidden one included. PlaceView does not enlarge
    // the grid; only a change of layout makes room.
    ASSERT_EQ(tab->PlaceView(c->View()), -1) << "no free cell: the view stays out";
    tab->SetViewLayoutType(2);
    ASSERT_EQ(tab->GetViewsCount(), 4);
    tab->Activate();
    tab->ActivateView(ViewAt(1)->View());
    // Taken before the removal, so the view object survives it and can be asked for its widget
    // afterwards.
    qvl::Ref<CTestView> second(ViewAt(1));

    events->Clear();
    ASSERT_EQ(tab->RemoveView(1), 0);
    EXPECT_EQ(events->events,
              std::vector<std::string>({"ViewActivated", "TitleChanged", "StateChanged", "ViewRemoved"}))
        << "the main view becomes active before the removal";
    // The count runs up to the last occupied slot. Slots 2 and 3 are still filled, so emptying
    // slot 1 leaves it at 4, and later views keep their indexes.
    EXPECT_EQ(tab->GetViewsCount(), 4);
    EXPECT_EQ(ViewAt(1), nullptr);
    EXPECT_EQ(second->Widget(), nullptr) << "its cell deleted the widget";
    EXPECT_EQ(tab->RemoveView(1), qvl::STATUS_PRECONDITION);
    ASSERT_EQ(tab->RemoveView(3), 0);
    EXPECT_EQ(tab->GetViewsCount(), 3);
    // Slot 3 went before, which gave 3. With slot 2 gone as well, the older gap in slot 1 is now
    // trailing, so the count drops from 3 straight to 1.
    ASSERT_EQ(tab->RemoveView(2), 0);
    EXPECT_EQ(tab->GetViewsCount(), 1) << "trailing gaps go, also the one in the middle before them";

    // The main view is the active one: removing it leaves no view that has
    // lost its widget active.
    ASSERT_EQ(tab->RemoveView(0), 0);
    EXPECT_EQ(a->deactivations, 1);
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    EXPECT_EQ(active.Get(), nullptr);
}

TEST_F(ViewTab, AViewWhoseWidgetIsNoDataViewWidgetHasNoCellAndStays)
{
    // Only a data view widget knows its cell: the tab cannot find the cell
    // of any other widget again, so it does not take such a view out.
    qvl::Ref<CTestView> plain(new CTestView([](vk::IInternalDataView*) { return new QLabel("plain"); }));
    ASSERT_EQ(tab->PlaceView(plain->View()), 0);
    // The cell (-1, -1) means that none is recorded. PlaceView succeeds all the same; it is
    // RemoveView that cannot work without the cell.
    EXPECT_EQ(CViewTab::RecordedCell(plain->Widget()), QPoint(-1, -1));
    events->Clear();
    // The failure has to come before any change: no event is raised, the view keeps its slot, and
    // its widget remains inside its cell.
    EXPECT_EQ(tab->RemoveView(0), qvl::STATUS_FAIL);
    EXPECT_TRUE(events->events.empty());
    EXPECT_EQ(ViewAt(0), plain.Get());
    EXPECT_TRUE(tab->Layout()->GetViewWidgetAt(QPoint(0, 0))->isAncestorOf(plain->Widget()));
}

TEST_F(ViewTab, ReplacingTheActiveViewActivatesItsReplacement)
{
    qvl::Ref<CTestView> old = Place();
    tab->Activate();
    qvl::Ref<CTestView> replacement(new CTestView);
    events->Clear();
    // The cell deletes the old widget, while the test's Ref keeps the old view readable. The
    // replacement takes over the active role with a single ViewActivated, without a step in which
    // no view is active being reported.
    ASSERT_EQ(tab->SetView(0, replacement->View()), 0);
    EXPECT_EQ(old->Widget(), nullptr);
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    EXPECT_EQ(active.Get(), static_cast<qvl::IObject*>(replacement->View()));
    EXPECT_EQ(events->Count("ViewActivated"), 1);
    EXPECT_EQ(old->deactivations, 1) << "the replaced main view of an active tab is deactivated";
    EXPECT_EQ(replacement->activations, 1);
    // Each refused call has just one bad argument, so each status belongs to its own check: a
    // valid view with a negative index, then a valid index with a null view.
    EXPECT_EQ(tab->SetView(-1, replacement->View()), qvl::STATUS_PRECONDITION);
    EXPECT_EQ(tab->SetView(0, nullptr), qvl::STATUS_NULL_POINTER);
    qvl::Ref<qvl::IObject> none;
    // Column 5 lies outside the grid of layout 1, which is one column wide. A cell outside the
    // grid is an error, unlike an empty main view.
    EXPECT_EQ(tab->GetViewAt(QPoint(5, 0), none.OutParam()), qvl::STATUS_PRECONDITION);
}

TEST_F(ViewTab, TitleColourAndIconChangeOnlyWhenTheyDiffer)
{
    struct ColourCase {
        double red;
        // Small differences count as equal. The first 0.5 differs from the initial -1.0 and
        // raises; 0.50005 and 0.5001 are at most 0.0001 away from 0.5 and raise nothing; 0.5002 is
        // 0.0002 away and raises.
        bool raises;
    } cases[] = {{0.5, true}, {0.5, false}, {0.50005, false}, {0.5001, false}, {0.5002, true}};
    for (const ColourCase& c : cases) {
        events->Clear();
        tab->SetColor(c.red, 0.5, 0.5);
        EXPECT_EQ(events->Count("ColorChanged"), c.raises ? 1 : 0) << c.red;
    }
    qvl::Ref<CTestView> view = Place();
    view->title = "Pavilion";
    tab->ActivateView(view->View());
    qvl::Ref<qvl::IString> title;
    ASSERT_EQ(tab->GetTitle(title.OutParam()), 0);
    EXPECT_STREQ(title->GetString(), "Pavilion");
    events->Clear();
    view->SetTitleText("Crown");
    EXPECT_EQ(events->Count("TitleChanged"), 1) << "the active view's title change is re-raised";
    // A title of the tab's own takes precedence over the active view's. The count of 2 is one
    // event for "Crown" and one for the first "Own"; the repeated call adds none.
    tab->SetTitle("Own");
    tab->SetTitle("Own");
    EXPECT_EQ(events->Count("TitleChanged"), 2);
    ASSERT_EQ(tab->GetTitle(title.OutParam()), 0);
    EXPECT_STREQ(title->GetString(), "Own");

    // The shared log does not listen to IconTypeChanged, so this one is added for it. The new type
    // travels as an int variant in the event's argument.
    qvl::Ref<CEventLog> icons(new CEventLog);
    tab->IconTypeChanged(icons.Get(), 0, true);
    tab->SetIconType(2);
    tab->SetIconType(2);
    ASSERT_EQ(icons->events.size(), 1u);
    int type = 0;
    qvl::QueryRef<qvl::IVariant>(icons->arguments[0].Get())->GetInt(&type);
    EXPECT_EQ(type, 2);
}

TEST_F(ViewTab, ToolbarsStandByWeightAndLiveWithTheirHandles)
{
    QWidget* topLeft = nullptr;
    QWidget* tabWidget = nullptr;
    tab->GetWidget(&tabWidget);
    ASSERT_NE(tabWidget, nullptr);
    auto* plain = new QLabel("plain");
    // The toolbars live only as long as their handles, so without this vector each would be gone
    // at the end of its loop pass.
    std::vector<qvl::Ref<vk::IToolbar>> held;
    for (int weight : {10, 30, 20, 20}) {
        qvl::Ref<vk::IToolbar> toolbar;
        auto* widget = new QLabel(QString::number(weight));
        widget->setObjectName(QString("w%1_%2").arg(weight).arg(held.size()));
        ASSERT_EQ(tab->AddToolbar(2, "t", "id", weight, widget, toolbar.OutParam()), 0);
        held.push_back(toolbar);
    }
    held[0]->GetWidget(&topLeft);
    QWidget* area = topLeft->parentWidget();
    // A widget put straight into the area's layout is no toolbar and has no weight. The toolbar of
    // weight 1 added next must still go in front of it, so such widgets stay at the end.
    area->layout()->addWidget(plain);
    qvl::Ref<vk::IToolbar> one;
    ASSERT_EQ(tab->AddToolbar(2, "t", "id", 1, new QLabel("1"), one.OutParam()), 0);
    QStringList order;
    for (int i = 0; i < area->layout()->count(); ++i)
        order << qobject_cast<QLabel*>(area->layout()->itemAt(i)->widget())->text();
    // Heavier toolbars come first: 10, 30, 20, 20 becomes 30, 20, 20, 10. The object names carry
    // the order of adding, so w20_2 in second place shows that equal weights keep it.
    EXPECT_EQ(order, QStringList({"30", "20", "20", "10", "1", "plain"}));
    EXPECT_EQ(area->layout()->itemAt(1)->widget()->objectName(), "w20_2") << "the earlier of equal weights first";
    // With this direction the first item of the layout stands at the right edge, so the heaviest
    // toolbar is the rightmost one.
    EXPECT_EQ(area->layoutDirection(), Qt::RightToLeft);

    // QPointer turns null when its widget is deleted, which is how the checks below see who owned
    // it. After the refusal the widget still belongs to the caller, hence the delete.
    QPointer<QWidget> kept(new QLabel("kept"));
    EXPECT_EQ(tab->AddToolbar(4, "t", "id", 0, kept, nullptr), -1);
    EXPECT_TRUE(kept) << "a refused area leaves the widget alone";
    delete kept.data();
    QPointer<QWidget> dropped(new QLabel("dropped"));
    EXPECT_EQ(tab->AddToolbar(3, "t", "id", 0, dropped, nullptr), 0);
    EXPECT_FALSE(dropped) << "without a handle the toolbar goes at once";
    QPointer<QWidget> released;
    QWidget* w = nullptr;
    held[1]->GetWidget(&w);
    released = w;
    // This was the last reference to the toolbar, and releasing it deletes the widget as well.
    held[1].Reset();
    EXPECT_FALSE(released);
}

// Tool bars wider than the tab do not make the tab (and so the window) wider:
// their row scrolls behind its arrows, each tool bar keeping the width it
// asks for, and a row that fits shows no arrows.
TEST_F(ViewTab, ToolbarsWiderThanTheTabScrollInTheirRow)
{
    QWidget* tabWidget = nullptr;
    tab->GetWidget(&tabWidget);
    ASSERT_NE(tabWidget, nullptr);
    // Measured before any toolbar is added, so the later comparison shows that bars of 400 each
    // leave the tab's minimum width as it was.
    const int narrow = tabWidget->minimumSizeHint().width();
    std::vector<qvl::Ref<vk::IToolbar>> held;
    std::vector<QWidget*> bars;
    // Areas 0 and 1 share the bottom row, so all three bars stand there and need at least 1200.
    // The top row stays empty.
    for (int area : {0, 1, 1}) {
        auto* bar = new QPushButton("a tool bar that asks for a good deal of room");
        bar->setMinimumWidth(400);
        qvl::Ref<vk::IToolbar> toolbar;
        ASSERT_EQ(tab->AddToolbar(area, "t", "id", 0, bar, toolbar.OutParam()), 0);
        held.push_back(toolbar);
        bars.push_back(bar);
    }
    EXPECT_EQ(tabWidget->minimumSizeHint().width(), narrow) << "the tool bars set no minimum width";
    tabWidget->resize(600, 400);
    tabWidget->show();
    QTest::qWaitForWindowExposed(tabWidget);
    const QList<CToolbarRow*> rows = tabWidget->findChildren<CToolbarRow*>();
    ASSERT_EQ(rows.size(), 2);
    // The row is recognised by the first bar it contains, so the test does not depend on the order
    // in which findChildren returns the two rows.
    CToolbarRow* bottom = rows[0]->isAncestorOf(bars[0]) ? rows[0] : rows[1];
    CToolbarRow* top = bottom == rows[0] ? rows[1] : rows[0];
    // Whether the row scrolls is settled only when the resize has been laid out, so the test lets
    // events run until it is. At 600 the row cannot hold 1200.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bottom->IsScrollable(); }));
    EXPECT_FALSE(top->IsScrollable());
    for (QWidget* bar : bars)
        EXPECT_GE(bar->width(), 400);
    EXPECT_EQ(bottom->height(), 48);
    // The arrows bring the last tool bar into sight.
    const QPoint before = bars[2]->mapTo(bottom, QPoint(0, 0));
    bottom->Scroll(100);
    EXPECT_LT(bars[2]->mapTo(bottom, QPoint(0, 0)).x(), before.x());
    EXPECT_LE(bars[2]->mapTo(bottom, QPoint(bars[2]->width(), 0)).x(), bottom->width());
    // Wide enough, the row fits again.
    tabWidget->resize(1400, 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bottom->IsScrollable(); }));
    tabWidget->hide();
}

TEST_F(ViewTab, LayerEventsOfViewsAreRelayedAndSelectionIsPublished)
{
    qvl::Ref<CTestView> view = Place();
    tab->Activate();
    qvl::Ref<CTestLayer> l0(new CTestLayer("a")), l1(new CTestLayer("b")), l2(new CTestLayer("c"));
    events->Clear();
    view->AddLayer(l0.Get());
    view->AddLayer(l1.Get());
    view->AddLayer(l2.Get());
    ASSERT_EQ(events->Count("ViewLayerAdded"), 3);
    // The log was cleared before the layers were added, so the first argument belongs to the event
    // for l0.
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(events->arguments[0].Get());
    ASSERT_TRUE(message);
    qvl::Ref<qvl::IObject> layer;
    message->GetLayer(layer.OutParam());
    EXPECT_EQ(layer.Get(), static_cast<qvl::IObject*>(l0.Get()));

    events->Clear();
    // Chosen out of layer order, so that the indexes 2 and 0 show that the order of selection is
    // kept and not sorted.
    qvl::Ref<qvl::ICollection> chosen(CTestView::Collect({l2, l0}));
    view->SelectLayers(chosen.Get(), true);
    // The first pair comes from the selection itself, the second from applying the state that this
    // selection published. StateChanged reaches the log last because the state is applied within
    // the publication.
    EXPECT_EQ(events->events, std::vector<std::string>({"LayerSelected", "LayersSelected", "LayerSelected",
                                                        "LayersSelected", "StateChanged"}))
        << "the applied state selects again, without publishing anew";
    int viewIndex = -1;
    qvl::Ref<qvl::ICollection> indexes;
    State()->GetSelectedLayers(&viewIndex, indexes.OutParam());
    ASSERT_EQ(indexes->GetCount(), 2);
    int first = -1;
    indexes->GetItemRef<qvl::IVariant>(0)->GetInt(&first);
    EXPECT_EQ(first, 2);
    // The view still has l2 before l0 after the state has selected the layers by index once more.
    EXPECT_EQ(view->selected, std::vector<vk::IDataViewLayer*>({l2.Get(), l0.Get()}));

    events->Clear();
    // There is only one pair here: with no state published, none comes back to select a second
    // time.
    view->SelectLayers(nullptr, true);
    EXPECT_EQ(events->events, std::vector<std::string>({"LayerSelected", "LayersSelected"}))
        << "an empty selection publishes nothing";
}

TEST_F(ViewTab, InactiveTabsTakeOnlyTheLayoutOfAState)
{
    Place();
    qvl::Ref<qvl::IString> text = Remote(2, 1);
    tab->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, "StateChanged", text.Get(), 0});
    EXPECT_EQ(tab->GetViewsCount(), 4);
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    EXPECT_EQ(active.Get(), nullptr) << "the active view of the state waits for an active tab";
    // Starts at 0, so the 1 must have been read from the state kept by the tab.
    int index = 0;
    State()->GetActiveViewIndex(&index);
    EXPECT_EQ(index, 1) << "the state is kept";

    events->Clear();
    qvl::Ref<qvl::IString> empty = qvl::Ref<qvl::IString>::Adopt(qvl::String::Create(""));
    tab->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, "StateChanged", empty.Get(), 0});
    // This text is well-formed JSON, but its obj is a number where an object is expected, so it
    // has to be turned down when the state is read and not by the parser.
    qvl::Ref<qvl::IString> junk = qvl::Ref<qvl::IString>::Adopt(qvl::String::Create("{\"obj\": 3}"));
    tab->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, "StateChanged", junk.Get(), 0});
    tab->SetCooperativeState(qvl::NotifyData{nullptr, nullptr, "StateChanged", nullptr, 0});
    EXPECT_TRUE(events->events.empty());
}

// Written without the fixture because the session has to be imported before the tab is
// constructed, and the fixture would have built its tab already.
TEST(ViewTabWithSharedSession, OnlyTheCooperativePluginAppliesPublishedStates)
{
    TabsWiring wiring;
    qvl::Ref<datatest::CTestData> session = datatest::Item("session");
    wiring.Import("SharedSession", session->Data());
    qvl::Ref<CViewTab> tab(new CViewTab);
    qvl::Ref<CTestView> main(new CTestView), other(new CTestView);
    tab->PlaceView(main->View());
    tab->PlaceView(other->View());
    qvl::Ref<CEventLog> events(new CEventLog);
    tab->StateChanged(events.Get(), 0, true);
    ASSERT_EQ(tab->ActivateView(other->View()), 0);
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    EXPECT_EQ(active.Get(), static_cast<qvl::IObject*>(other->View())) << "a call from code takes effect at once";
    EXPECT_EQ(events->Count("StateChanged"), 1);
    // Starts at a value the tab never had. The -1 shows that GetState returns the state last
    // applied and not the one last published: the event was raised, but the kept state did not
    // change.
    int index = 5;
    qvl::Ref<vk::IViewTabState> state;
    tab->GetState(state.OutParam());
    state->GetActiveViewIndex(&index);
    EXPECT_EQ(index, -1) << "nothing came back, so nothing was applied";
    // Two views were placed, and layout 2 fills the tab up to four even though no published state
    // comes back.
    tab->SetViewLayoutType(2);
    EXPECT_EQ(tab->GetViewsCount(), 4) << "the layout call itself changes the layout";
}
