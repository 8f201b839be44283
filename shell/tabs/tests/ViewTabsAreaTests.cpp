// The tabs area: tab order and activation, re-raised events, finding data,
// switches, and drops of views onto views and cells.
#include "TabsWiring.h"

#include "tabs/DragDropData.h"
#include "views/DataViewLocation.h"
#include "tabs/MultiViewWidget.h"
#include "tabs/ViewTabsArea.h"

#include <QPointer>

using namespace tabstest;

namespace {

// Members are destroyed in reverse order, so the wiring, declared first, outlives the area, the
// log and the views. The list of views holds only those made by AddTab; views that a layout or a
// drop creates are reached through ActiveTabView.
class TabsArea : public ::testing::Test {
protected:
    TabsWiring wiring;
    qvl::Ref<CViewTabsArea> area{new CViewTabsArea};
    // One log takes all the events subscribed to below, so a test can check their order across
    // kinds. The argument at an index belongs to the event name at the same index.
    qvl::Ref<CEventLog> events{new CEventLog};
    std::vector<qvl::Ref<CTestView>> views;

    void SetUp() override
    {
        auto* r = events.Get();
        area->TabAdded(r, 0, true);
        area->TabRemoved(r, 0, true);
        area->TabActivated(r, 0, true);
        area->TabDeactivated(r, 0, true);
        area->ViewAdded(r, 0, true);
        area->DroppedInView(r, 0, true);
        area->ViewPreCopying(r, 0, true);
        area->ViewCopied(r, 0, true);
        area->ViewPreMoving(r, 0, true);
        area->ViewMoved(r, 0, true);
        area->ViewPreSwapping(r, 0, true);
        area->ViewSwapped(r, 0, true);
        area->DropEnabledChanged(r, 0, true);
        area->TabBarVisibilityChanged(r, 0, true);
        area->ViewLayerSelected(r, 0, true);
        area->ViewLayersSelected(r, 0, true);
    }
    // TearDown runs before any member is destroyed, so the tabs go while the log, the views and
    // the wiring are still alive.
    void TearDown() override { area->RemoveAllTabs(); }

    // The new tab is read back from the last index, which relies on the area appending tabs. Each
    // call adds one view, so views[n] is the first view of the n-th tab added, counted from 0.
    qvl::Ref<vk::IViewTab> AddTab()
    {
        views.emplace_back(new CTestView);
        EXPECT_EQ(area->AddTab(views.back()->View()), 0);
        qvl::Ref<vk::IViewTab> tab;
        area->GetTab(area->GetTabsCount() - 1, tab.OutParam());
        return tab;
    }
    // rfind with position 0 tests for a prefix. Layer selection and drop events are left out, so
    // the order of tab events can be compared exactly.
    std::vector<std::string> TabEvents() const
    {
        std::vector<std::string> kept;
        for (const auto& e : events->events)
            if (e.rfind("Tab", 0) == 0 || e == "ViewAdded")
                kept.push_back(e);
        return kept;
    }
    qvl::Ref<CDataViewLocation> Cell(int x, int y)
    {
        qvl::Ref<CDataViewLocation> cell(new CDataViewLocation);
        const int xy[2] = {x, y};
        cell->SetLocation(xy);
        return cell;
    }
    // A view drop of the cell (sx, sy) onto (tx, ty) of the active tab.
    int DropView(int sx, int sy, int tx, int ty, int action)
    {
        // The record carries a source and a target but no data, which makes it a view drop; with
        // data and a source together it would be refused.
        qvl::Ref<CDragDropData> record(new CDragDropData);
        record->SetSource(Cell(sx, sy).Get());
        record->SetTarget(Cell(tx, ty).Get());
        record->SetDropAction(action);
        return area->DropData(record.Get());
    }
    // Null means an empty cell. The cast needs every view in the tab to be a CTestView. The
    // pointer holds no reference, so it is good only while the tab keeps the view.
    CTestView* ActiveTabView(int x, int y)
    {
        qvl::Ref<vk::IViewTab> tab;
        area->GetActiveTab(tab.OutParam());
        qvl::Ref<qvl::IObject> view;
        qvl::QueryRef<vk::IViewTab5>(tab.Get())->GetViewAt(QPoint(x, y), view.OutParam());
        auto* typed = qvl::QueryRef<vk::IInternalDataView>(view.Get()).Get();
        return typed != nullptr ? static_cast<CTestView*>(typed) : nullptr;
    }
    std::vector<std::string> Titles(CTestView* view)
    {
        std::vector<std::string> titles;
        for (const auto& layer : view->layers)
            titles.push_back(static_cast<CTestLayer*>(layer.Get())->title);
        return titles;
    }
};

}  // namespace

TEST_F(TabsArea, AddingAndRemovingTabsMovesTheActivationAsTheUserExpects)
{
    qvl::Ref<vk::IViewTab> a = AddTab();
    EXPECT_EQ(TabEvents(), std::vector<std::string>({"TabAdded", "ViewAdded", "TabActivated"}));
    EXPECT_EQ(views[0]->activations, 1);
    events->Clear();
    qvl::Ref<vk::IViewTab> b = AddTab();
    EXPECT_EQ(TabEvents(), std::vector<std::string>({"TabAdded", "ViewAdded", "TabDeactivated", "TabActivated"}));
    // The first argument is that of TabAdded, the first event since Clear. The tab is converted to
    // IObject so that both sides compare the same base pointer.
    EXPECT_EQ(events->arguments[0].Get(), static_cast<qvl::IObject*>(b.Get()));
    qvl::Ref<vk::IViewTab> c = AddTab();
    ASSERT_EQ(area->GetTabsCount(), 3);

    // Middle active: its right neighbour takes over. Last active: the left one.
    area->ActivateTab(b);
    events->Clear();
    // The tabs are a, b, c with b active, so c takes over. TabRemoved comes last, after the
    // neighbour's activation has been announced.
    ASSERT_EQ(area->RemoveTab(b), 0);
    EXPECT_EQ(TabEvents(), std::vector<std::string>({"TabDeactivated", "TabActivated", "TabRemoved"}));
    qvl::Ref<vk::IViewTab> active;
    area->GetActiveTab(active.OutParam());
    EXPECT_EQ(active.Get(), c.Get());
    events->Clear();
    // Now a and c are left and c is active. It has no right neighbour, so the activation goes back
    // to a.
    ASSERT_EQ(area->RemoveTab(c), 0);
    area->GetActiveTab(active.OutParam());
    EXPECT_EQ(active.Get(), a.Get());

    events->Clear();
    EXPECT_EQ(area->ActivateTab(a), 0);
    EXPECT_TRUE(events->events.empty()) << "the active tab again raises nothing";
    EXPECT_EQ(area->RemoveTab(b), -1) << "a tab no longer listed";
    EXPECT_EQ(area->RemoveTab(nullptr), qvl::STATUS_NULL_POINTER);
    ASSERT_EQ(area->RemoveTab(a), 0);
    EXPECT_EQ(TabEvents(), std::vector<std::string>({"TabDeactivated", "TabActivated", "TabRemoved"}));
    // Counting from the end, TabRemoved is last and TabActivated second to last. With no tab left
    // it is still raised, with a null argument, so a listener must accept null.
    EXPECT_EQ(events->arguments[events->arguments.size() - 2].Get(), nullptr) << "nothing left to activate";
    EXPECT_EQ(area->GetTabsCount(), 0);
    events->Clear();
    EXPECT_EQ(area->RemoveAllTabs(), 0);
    // Null is accepted here, unlike in RemoveTab: with no tab active, activating none changes
    // nothing.
    EXPECT_EQ(area->ActivateTab(nullptr), 0);
    EXPECT_TRUE(events->events.empty());
}

TEST_F(TabsArea, FindDataReportsTheFirstTabShowingIt)
{
    qvl::Ref<datatest::CTestData> shown = datatest::Item("shown"), nowhere = datatest::Item("nowhere");
    qvl::Ref<datatest::CTestData> behindGap = datatest::Item("behind a gap");
    qvl::Ref<vk::IViewTab> first = AddTab();
    qvl::Ref<vk::IViewTab> second = AddTab();
    AddTab();
    // The same data goes into the second and the third tab, so the answer must be the second.
    views[1]->AddLayer(new CTestLayer("x", shown->Data()));
    views[2]->AddLayer(new CTestLayer("y", shown->Data()));
    bool found = false;
    qvl::Ref<vk::IViewTab> tab;
    qvl::Ref<vk::IDataView> view;
    qvl::Ref<vk::IDataViewLayer> layer;
    ASSERT_EQ(area->FindData(shown->Data(), &found, tab.OutParam(), view.OutParam(), layer.OutParam()), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(tab.Get(), second.Get());
    EXPECT_EQ(layer.Get(), views[1]->layers[0].Get());
    // The earlier hit is cleared, so that it cannot be mistaken for a result of the next search. A
    // miss is no error: the status is 0 and only the flag tells.
    tab.Reset();
    ASSERT_EQ(area->FindData(nowhere->Data(), &found, tab.OutParam(), view.OutParam(), layer.OutParam()), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(tab.Get(), nullptr);
    EXPECT_EQ(area->FindData(nullptr, &found, tab.OutParam(), view.OutParam(), layer.OutParam()),
              qvl::STATUS_NULL_POINTER);

    // A removed view leaves an empty slot in the middle of its tab: the search
    // passes over it and still finds the data shown after it.
    ASSERT_EQ(qvl::QueryRef<vk::IViewTab3>(first.Get())->SetViewLayoutType(2), 0);
    // The layout gives the tab four views. Taking out index 1 leaves the count at 4, so the views
    // at 2 and 3 keep their indexes.
    ASSERT_EQ(first->RemoveView(1), 0);
    ASSERT_EQ(first->GetViewsCount(), 4);
    qvl::Ref<qvl::IObject> afterGap;
    first->GetView(2, afterGap.OutParam());
    auto* typed = qvl::QueryRef<vk::IInternalDataView>(afterGap.Get()).Get();
    ASSERT_NE(typed, nullptr);
    static_cast<CTestView*>(typed)->AddLayer(new CTestLayer("z", behindGap->Data()));
    tab.Reset();
    ASSERT_EQ(area->FindData(behindGap->Data(), &found, tab.OutParam(), view.OutParam(), layer.OutParam()), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(tab.Get(), first.Get());
}

TEST_F(TabsArea, SwitchesRaiseOnlyOnChange)
{
    // Both switches start out on, so setting them to true is no change.
    area->ShowTabBar(true);
    area->SetDropEnabled(true);
    EXPECT_TRUE(events->events.empty());
    area->ShowTabBar(false);
    area->SetDropEnabled(false);
    ASSERT_EQ(events->events, std::vector<std::string>({"TabBarVisibilityChanged", "DropEnabledChanged"}));
    // It starts as true, so a GetBool that wrote nothing would fail the check. Index 1 is the
    // argument of DropEnabledChanged, raised second.
    bool value = true;
    qvl::QueryRef<qvl::IVariant>(events->arguments[1].Get())->GetBool(&value);
    EXPECT_FALSE(value);
    EXPECT_EQ(area->IsDropEnabled(nullptr), qvl::STATUS_PRECONDITION);

    AddTab();
    events->Clear();
    qvl::Ref<CTestView> before(ActiveTabView(0, 0));
    views[0]->AddLayer(new CTestLayer("kept"));
    // A drop while drops are off still returns 0. The status does not tell the caller that nothing
    // happened; the log and the still empty cell do.
    EXPECT_EQ(DropView(0, 0, 0, 1, vk::DROP_ACTION_COPY), 0);
    EXPECT_TRUE(events->events.empty()) << "drops are off";
    EXPECT_EQ(ActiveTabView(0, 1), nullptr);
}

TEST_F(TabsArea, ViewsAreCopiedMovedAndSwappedBetweenCells)
{
    AddTab();
    CTestView* source = views[0].Get();
    source->AddLayer(new CTestLayer("a"));
    source->AddLayer(new CTestLayer("b"));
    // Scale, shift and user data get values that an emptied view would not have, so the copy shows
    // whether they came along with the layers.
    source->scale = 2.0f;
    source->shift[0] = 10.0f;
    source->SetUserData("note", qvl::Ref<qvl::IString>::Adopt(qvl::String::Create("rough")).Get());

    // Copy onto the empty cell below: a new view is made there.
    events->Clear();
    ASSERT_EQ(DropView(0, 0, 0, 1, vk::DROP_ACTION_COPY), 0);
    CTestView* below = ActiveTabView(0, 1);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(Titles(below), std::vector<std::string>({"a copy", "b copy"}));
    EXPECT_EQ(Titles(source), std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(below->scale, 2.0f);
    EXPECT_EQ(below->shift[0], 10.0f);
    qvl::Ref<qvl::IObject> note;
    EXPECT_EQ(below->GetUserData("note", note.OutParam()), qvl::STATUS_KEY_FOUND);
    EXPECT_EQ(events->Count("ViewPreCopying"), 1);
    EXPECT_EQ(events->Count("ViewCopied"), 1);
    qvl::Ref<qvl::ICollection> pair = qvl::QueryRef<qvl::ICollection>(events->arguments.back().Get());
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->GetCount(), 2);

    // Move the original down: it is left empty at scale 1 and no shift.
    std::vector<vk::IDataViewLayer*> moved = {source->layers[0].Get(), source->layers[1].Get()};
    ASSERT_EQ(DropView(0, 0, 0, 1, vk::DROP_ACTION_MOVE), 0);
    EXPECT_TRUE(source->layers.empty());
    EXPECT_EQ(source->scale, 1.0f);
    EXPECT_EQ(source->shift[0], 0.0f);
    // The two copies already below are replaced, not added to: 2 layers before, 2 moved in, 2
    // afterwards.
    ASSERT_EQ(below->layers.size(), 2u);
    EXPECT_EQ(below->layers[0].Get(), moved[0]) << "the same layer objects";
    EXPECT_EQ(static_cast<CTestLayer*>(moved[0])->setStates, 1) << "each given its own state again";

    // Swap them back.
    source->AddLayer(new CTestLayer("c"));
    // Before the swap the source has c at scale 3, and the cell below has a and b at scale 2. Each
    // side must end with the other's layers and scale.
    source->scale = 3.0f;
    ASSERT_EQ(DropView(0, 0, 0, 1, vk::DROP_ACTION_SWAP), 0);
    EXPECT_EQ(Titles(source), std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(Titles(below), std::vector<std::string>({"c"}));
    EXPECT_EQ(source->scale, 2.0f);
    EXPECT_EQ(below->scale, 3.0f);
    EXPECT_EQ(events->Count("ViewSwapped"), 1);
}

TEST_F(TabsArea, AFailedExchangeStopsWhereItFailedAndRaisesNoPostEvent)
{
    AddTab();
    CTestView* source = views[0].Get();
    // Copying the still empty source creates the view below, which all the cases then reuse as
    // their target.
    ASSERT_EQ(DropView(0, 0, 0, 1, vk::DROP_ACTION_COPY), 0);
    CTestView* target = ActiveTabView(0, 1);
    ASSERT_NE(target, nullptr);

    // Nothing is rolled back: the views stay as far as the exchange got.
    struct Case {
        const char* what;
        int action;
        // Arms one fault. It runs after the views are filled, since failAddAfter would otherwise
        // hit the filling itself.
        std::function<void()> arm;
        // Titles left after the failure. In the move both views are emptied, a is added to the
        // target and adding b fails, so b ends up in neither view. In the swap the target gets a
        // and b, then the first add to the source fails, so t ends up in neither.
        std::vector<std::string> source, target;
        // A failure while layers are added leaves both scales as they were, 2 and 5. The copy
        // fails only at the scale, when its layers are already in place.
        float sourceScale, targetScale;
        // Raised once even when the exchange then fails, so a listener cannot take it as a promise
        // that the matching later event follows.
        const char* preEvent;
    } cases[] = {
        {"move fails half-way into the target",
         vk::DROP_ACTION_MOVE,
         [&] { target->failAddAfter = 1; },
         {},
         {"a"},
         2.0f,
         5.0f,
         "ViewPreMoving"},
        {"swap fails adding to the source",
         vk::DROP_ACTION_SWAP,
         [&] { source->failAddAfter = 0; },
         {},
         {"a", "b"},
         2.0f,
         5.0f,
         "ViewPreSwapping"},
        {"copy fails setting the scale",
         vk::DROP_ACTION_COPY,
         [&] { target->failSetScale = true; },
         {"a", "b"},
         {"a copy", "b copy"},
         2.0f,
         5.0f,
         "ViewPreCopying"},
    };
    for (const Case& c : cases) {
        source->RemoveAllLayers();
        source->AddLayer(new CTestLayer("a"));
        source->AddLayer(new CTestLayer("b"));
        source->scale = 2.0f;
        target->RemoveAllLayers();
        target->AddLayer(new CTestLayer("t"));
        target->scale = 5.0f;
        c.arm();
        events->Clear();
        EXPECT_LT(DropView(0, 0, 0, 1, c.action), 0) << c.what;
        // The value -1 switches the fault off. Both views are disarmed at once, so that filling
        // them for the next case does not fail.
        source->failAddAfter = target->failAddAfter = -1;
        target->failSetScale = false;
        EXPECT_EQ(Titles(source), c.source) << c.what;
        EXPECT_EQ(Titles(target), c.target) << c.what;
        EXPECT_EQ(source->scale, c.sourceScale) << c.what;
        EXPECT_EQ(target->scale, c.targetScale) << c.what;
        EXPECT_EQ(events->Count(c.preEvent), 1) << c.what;
        EXPECT_EQ(events->Count("ViewMoved") + events->Count("ViewSwapped") + events->Count("ViewCopied"), 0);
    }
    source->RemoveAllLayers();
    source->AddLayer(new CTestLayer("a"));
    source->AddLayer(new CTestLayer("b"));

    // A view dropped on its own cell keeps its layers, whatever the action.
    for (int action : {vk::DROP_ACTION_COPY, vk::DROP_ACTION_MOVE, vk::DROP_ACTION_SWAP}) {
        // A copy that really ran would leave titles ending in "copy", and a move would leave the
        // view empty, so unchanged titles show that nothing was exchanged.
        EXPECT_EQ(DropView(0, 0, 0, 0, action), 0);
        EXPECT_EQ(Titles(source), std::vector<std::string>({"a", "b"})) << action;
    }
    // An unknown action exchanges nothing, but the empty cell it was
    // dropped on gets its new view, active.
    qvl::Ref<vk::IViewTab> tab;
    area->GetActiveTab(tab.OutParam());
    qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(2);
    // The layout puts a view into every cell. Index 3 is the cell (1, 1), which must be empty for
    // the drop to make a view there.
    qvl::QueryRef<vk::IViewTab>(tab.Get())->RemoveView(3);
    const size_t made = wiring.made.size();
    events->Clear();
    // 3 is none of the three actions above. The call fails and yet changes the tab, so a caller
    // cannot read the error as "nothing happened".
    EXPECT_EQ(DropView(0, 0, 1, 1, 3), qvl::STATUS_NOT_SUPPORTED);
    CTestView* made3 = ActiveTabView(1, 1);
    ASSERT_NE(made3, nullptr);
    EXPECT_TRUE(made3->layers.empty());
    EXPECT_EQ(wiring.made.size(), made + 1);
    EXPECT_EQ(events->Count("ViewPreCopying") + events->Count("ViewPreMoving") + events->Count("ViewPreSwapping") +
                  events->Count("ViewMoved") + events->Count("ViewSwapped") + events->Count("ViewCopied"),
              0);
    EXPECT_EQ(Titles(source), std::vector<std::string>({"a", "b"}));
}

TEST_F(TabsArea, RecordsThatAreNeitherDataNorViewDropsAreRefused)
{
    AddTab();
    qvl::Ref<datatest::CTestData> data = datatest::Item("data");
    // Data and a source in one record would make it both kinds of drop, and a target alone makes
    // it neither. Both get -1, while a missing record fails the precondition.
    qvl::Ref<CDragDropData> both(new CDragDropData);
    both->SetData(data->Data());
    both->SetSource(Cell(0, 0).Get());
    both->SetTarget(Cell(0, 1).Get());
    EXPECT_EQ(area->DropData(both.Get()), -1);
    qvl::Ref<CDragDropData> nothing(new CDragDropData);
    nothing->SetTarget(Cell(0, 1).Get());
    EXPECT_EQ(area->DropData(nothing.Get()), -1);
    EXPECT_EQ(area->DropData(nullptr), qvl::STATUS_PRECONDITION);
}

TEST_F(TabsArea, AnActivatedViewGetsItsFirstLayerSelectedAndThePreviousOneIsCleared)
{
    AddTab();
    CTestView* first = views[0].Get();
    qvl::Ref<CTestLayer> layer(new CTestLayer("a"));
    first->AddLayer(layer.Get());
    qvl::Ref<vk::IViewTab> tab;
    area->GetActiveTab(tab.OutParam());
    qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(2);
    events->Clear();
    qvl::Ref<qvl::IObject> right;
    tab->GetView(1, right.OutParam());
    // The first view is active at the start. Leaving it announces the empty selection, and coming
    // back to it selects its layer.
    tab->ActivateView(right.Get());
    tab->ActivateView(first->View());
    EXPECT_EQ(first->selected, std::vector<vk::IDataViewLayer*>({layer.Get()}));
    ASSERT_GE(events->Count("ViewLayersSelected"), 2);
    EXPECT_EQ(events->arguments[0].Get(), nullptr) << "the view left behind announces an empty selection";
}

TEST_F(TabsArea, FrameTimestampLoggingFollowsTheConfiguration)
{
    struct Case {
        std::map<std::string, std::string> config;
        bool expected;
    } cases[] = {{{{"logVKFramesTimestamps", "true"}}, true},
                 {{}, true},
                 {{{"logVKFramesTimestamps", "yes"}}, true},
                 {{{"logVKFramesTimestamps", "false"}}, false}};
    // The cases share one area, so their order counts: "true" sets the flag, and the empty and the
    // "yes" configuration keep it. Placed after "false", those two would keep false instead.
    for (const Case& c : cases) {
        qvl::Ref<svctest::CTestConfig> config(new svctest::CTestConfig(c.config));
        ASSERT_EQ(area->SetConfig(config.Get()), 0);
        // The flag is read from a view made after SetConfig, so each case adds a tab of its own.
        AddTab();
        EXPECT_EQ(views.back()->logTimestamps, c.expected) << "a missing or unreadable key keeps the flag";
    }
    EXPECT_EQ(area->SetConfig(nullptr), qvl::STATUS_NULL_POINTER);
}

TEST_F(TabsArea, TraceLinesNameTheTabsAreaAndTheOperationThatWroteThem)
{
    AddTab();
    CTestView* first = views[0].Get();
    first->AddLayer(new CTestLayer("a"));
    qvl::Ref<vk::IViewTab> tab;
    area->GetActiveTab(tab.OutParam());
    qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(2);
    qvl::Ref<qvl::IObject> right;
    tab->GetView(1, right.OutParam());
    tab->ActivateView(right.Get());
    // A view copied onto a cell.
    ASSERT_EQ(DropView(0, 0, 1, 1, vk::DROP_ACTION_COPY), 0);
    // Removing the only tab leaves none to activate, which yields the trace line with nullptr.
    area->RemoveTab(tab.Get());

    struct Case {
        const char* text;
        const char* scope;
    } cases[] = {{"EmitTabAdded: ", "CViewTabsArea::AddTab"},
                 {"EmitViewAdded: ", "CViewTabsArea::OnViewAdded"},
                 {"EmitTabActivated: ", "CViewTabsArea::OnTabActivated"},
                 {"EmitViewActivated: ", "CViewTabsArea::OnViewActivated"},
                 {"EmitTabActivated: nullptr", "CViewTabsArea::ActivateTab"},
                 {"EmitTabRemoved: ", "CViewTabsArea::RemoveTab"},
                 {"EmitViewLayerSelected, EmitViewLayersSelected: ", "LogViewLayerSelectedMessage"},
                 {"EmitViewPreCopying: ", "CViewTabsArea::DropDataViewInDataView"},
                 {"EmitViewCopied: ", "CViewTabsArea::DropDataViewInDataView"}};
    for (const Case& c : cases) {
        bool seen = false;
        for (const auto& entry : wiring.logger->entries) {
            // Prefix and function must both match: "EmitTabActivated: " also begins the nullptr
            // line, which comes from ActivateTab.
            if (entry.message.rfind(c.text, 0) != 0 || entry.function != c.scope)
                continue;
            // The checks below run for every matching entry, not just the first; the flag catches
            // a case that no entry matched.
            seen = true;
            EXPECT_EQ(entry.channel, "Main") << c.text;
            EXPECT_EQ(entry.level, 1) << c.text;
            EXPECT_EQ(entry.source, "CViewTabsArea") << c.text;
        }
        EXPECT_TRUE(seen) << c.text << " from " << c.scope;
    }
}

// The tabs area's failed checks name it as their source, as its trace lines
// do, with the line of the check.
TEST_F(TabsArea, FailedChecksNameTheTabsAreaAsTheirSource)
{
    AddTab();
    // A real tab that was never added, so it gets past a null check and fails as unlisted.
    qvl::Ref<CViewTab> stranger(new CViewTab);
    const struct {
        const char* macro;
        std::function<int()> call;
        int result;
    } cases[] = {
        {"QVL_RETURN_FAIL_IF", [&] { return area->RemoveTab(static_cast<vk::IInternalViewTab*>(stranger.Get())); },
         qvl::STATUS_FAIL},
        {"QVL_RETURN_EPOINTER_IF_NULL", [&] { return area->AddTab(nullptr); }, qvl::STATUS_NULL_POINTER},
        {"QVL_CHECK_PRECOND", [&] { return area->DropData(nullptr); }, qvl::STATUS_PRECONDITION},
        {"QVL_CHECK_PRECOND", [&] { return area->LoadFilesToView(nullptr, nullptr); }, qvl::STATUS_PRECONDITION},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(c.call(), c.result) << c.macro;
        // This ends the capture begun at the top of the loop body. Only one capture of stdout can
        // run at a time, so each turn must end its own.
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // Only the start is compared. What follows the colon includes the line of the check, which
        // moves when the source is edited.
        EXPECT_EQ(printed.rfind(std::string(c.macro) + ": [CViewTabsArea:", 0), 0u) << printed;
    }
}
