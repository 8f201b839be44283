// The magnifier managers: one magnifier per view, its place (in its own
// view, or in the neighbouring view of the active tab), and following the
// active tab and its layout.
#include "LoupeRig.h"

#include "MagnifierView.h"
#include "MagnifierViewWidget.h"
#include "NearbyLoupeManager.h"
#include "SimpleLoupeManager.h"

#include <PluginLibrary.h>
#include <ServiceTestDoubles.h>
#include <ToolsWiring.h>

#include <gtest/gtest.h>

using loupetest::CRecorder;
using loupetest::LoupeImports;
using toolstest::ToolsWiring;

namespace {

// Null for a null magnifier, for one of another class, for one whose widget has been deleted and
// for a widget without a parent. The cast is needed because the widget is reached through the
// class here.
QWidget* ParentOf(vk::IMagnifierView* magnifier)
{
    auto* own = dynamic_cast<CMagnifierView*>(magnifier);
    return own != nullptr && own->Widget() != nullptr ? own->Widget()->parentWidget() : nullptr;
}

// The view has to offer IDataView, as its interface is used without a test.
QWidget* WidgetOf(qvl::IObject* view)
{
    QWidget* widget = nullptr;
    qvl::QueryRef<vk::IDataView>(view)->GetWidget(&widget);
    return widget;
}

}  // namespace

// Follows the manager's list through creation, removal, the closing of a view and shutdown. The
// recorder tells which of these are announced: additions and explicit removals are, while a closed
// view and the shutdown are not.
TEST(SimpleLoupeManager, GivesEachViewOneMagnifierAndKeepsItListedUntilRemoved)
{
    // False leaves the shell core's imports out, as the views here are test doubles.
    LoupeImports imports{false};
    qvl::Ref<CSimpleLoupeManager> manager(new CSimpleLoupeManager);
    qvl::Ref<CRecorder> recorder(new CRecorder);
    manager->MagnifierAdded(recorder.Get(), 0, true);
    manager->MagnifierRemoved(recorder.Get(), 0, true);
    qvl::Ref<toolstest::CTestView> first(new toolstest::CTestView);
    qvl::Ref<toolstest::CTestView> second(new toolstest::CTestView);
    first->Widget()->resize(800, 600);

    qvl::Ref<vk::IMagnifierView> a, again, b;
    ASSERT_EQ(manager->CreateMagnifier(first->View(), a.OutParam()), 0);
    ASSERT_EQ(manager->CreateMagnifier(first->View(), again.OutParam()), 0);
    ASSERT_EQ(manager->CreateMagnifier(second->View(), b.OutParam()), 0);
    // A second request for the same view hands out the magnifier it already has, so three calls
    // give two events.
    EXPECT_EQ(a.Get(), again.Get());
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"MagnifierAdded", "MagnifierAdded"}));
    // 320 x 240 in the top right corner of its own view, hidden.
    EXPECT_EQ(ParentOf(a.Get()), first->Widget());
    // 800 - 320 - 5 = 475 from the left and the margin of 5 from the top.
    EXPECT_EQ(dynamic_cast<CMagnifierView*>(a.Get())->Widget()->geometry(), QRect(475, 5, 320, 240));
    bool visible = true;
    a->IsVisible(&visible);
    EXPECT_FALSE(visible);

    EXPECT_EQ(manager->CreateMagnifier(nullptr, again.OutParam()), -4);
    EXPECT_EQ(manager->RemoveMagnifier(a.Get()), 0);
    // Removing the same magnifier again gives -1, while asking by a view that has none gives -4.
    // Neither is announced, which leaves two additions and one removal.
    EXPECT_EQ(manager->RemoveMagnifier(a.Get()), -1);
    EXPECT_EQ(manager->RemoveMagnifierOfView(first->View()), -4);
    EXPECT_EQ(recorder->events.size(), 3u);
    ASSERT_EQ(manager->CreateMagnifier(first->View(), again.OutParam()), 0);
    // The variable a still keeps the removed magnifier alive, so the new one cannot happen to get
    // its address.
    EXPECT_NE(again.Get(), a.Get());
    EXPECT_EQ(manager->MagnifierCount(), 2u);

    // A view that closes leaves its magnifier listed until a removal or the
    // shutdown: its view can no longer find it, and nothing is announced.
    second.Reset();
    recorder->events.clear();
    qvl::Ref<vk::IDataView> shown;
    EXPECT_LT(b->GetDataView(shown.OutParam()), 0);
    qvl::Ref<vk::IMagnifierView> third;
    ASSERT_EQ(manager->CreateMagnifier(first->View(), third.OutParam()), 0);
    // Creating for the first view meets the leftover entry on the way and must neither trip over
    // it nor drop it. The count stays at two: the first view's magnifier and that of the closed
    // view.
    EXPECT_EQ(third.Get(), again.Get());
    EXPECT_EQ(manager->MagnifierCount(), 2u);
    EXPECT_TRUE(recorder->events.empty());

    recorder->events.clear();
    EXPECT_EQ(manager->OnShutdown(), 0);
    EXPECT_EQ(manager->MagnifierCount(), 0u);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(manager->QueryInterface(vk::IMagnifierView::IID(), reinterpret_cast<void**>(third.OutParam())), -3);
    manager->MagnifierAdded(recorder.Get(), 0, false);
    manager->MagnifierRemoved(recorder.Get(), 0, false);
}

// A configuration of the wiring file, numbers read from their text.
class CConfig : public svctest::CTestConfig {
public:
    using CTestConfig::CTestConfig;
    // A missing key gives -1 and leaves the out value as it was. The text has to begin with a
    // number, because std::stod throws otherwise.
    int GetDouble(const char* key, double* out, int attribute) override
    {
        qvl::Ref<qvl::IString> text;
        if (GetString(key, text.OutParam(), attribute) < 0)
            return -1;
        *out = std::stod(text->GetString());
        return 0;
    }
};

TEST(SimpleLoupeManager, TakesSizeAndAlignmentFromItsConfigurationForNewMagnifiersOnly)
{
    LoupeImports imports{false};
    qvl::Ref<CSimpleLoupeManager> manager(new CSimpleLoupeManager);
    EXPECT_EQ(manager->SetConfig(nullptr), -4);
    // The cases run on one manager, each on top of the settings the last one left. A width without
    // a height changes nothing, so the size stays 320 x 240 although the alignment moves to 18. An
    // unknown alignment keeps 18 while the full size is taken. Upper and lower case do not matter,
    // and missing size keys keep 200.5 x 100.
    struct Case {
        std::map<std::string, std::string> values;
        int alignment;
        float width, height;
    } cases[] = {
        {{}, 10, 320, 240},
        {{{"Alignment", "bottomright"}, {"Size\\Width", "200.5"}}, 18, 320, 240},
        {{{"Alignment", "Sideways"}, {"Size\\Width", "200.5"}, {"Size\\Height", "100"}}, 18, 200.5f, 100},
        {{{"Alignment", "CENTER"}}, 36, 200.5f, 100},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(manager->SetConfig(qvl::Ref<CConfig>(new CConfig(c.values)).Get()), 0);
        EXPECT_EQ(manager->Alignment(), c.alignment);
        EXPECT_EQ(manager->Size()[0], c.width);
        EXPECT_EQ(manager->Size()[1], c.height);
    }

    qvl::Ref<toolstest::CTestView> first(new toolstest::CTestView);
    qvl::Ref<toolstest::CTestView> second(new toolstest::CTestView);
    first->Widget()->resize(800, 600);
    second->Widget()->resize(800, 600);
    qvl::Ref<vk::IMagnifierView> before, after;
    ASSERT_EQ(manager->CreateMagnifier(first->View(), before.OutParam()), 0);
    ASSERT_EQ(manager->SetConfig(
                  qvl::Ref<CConfig>(new CConfig(std::map<std::string, std::string>{{"Alignment", "TopLeft"}})).Get()),
              0);
    ASSERT_EQ(manager->CreateMagnifier(second->View(), after.OutParam()), 0);
    // Still centred, as configured when it was created: 200.5 is rounded to 201, and (800 - 201) /
    // 2 = 299.5 becomes 300. The later TopLeft reaches the second magnifier alone, at the margin
    // of 5.
    EXPECT_EQ(dynamic_cast<CMagnifierView*>(before.Get())->Widget()->geometry(), QRect(300, 250, 201, 100));
    EXPECT_EQ(dynamic_cast<CMagnifierView*>(after.Get())->Widget()->geometry(), QRect(5, 5, 201, 100));
    manager->OnShutdown();
}

class NearbyLoupeManagerTest : public ::testing::Test {
protected:
    // Wires the tabs area but leaves OnImportsLoaded to each test, since its result depends on
    // whether a tab is active at that moment.
    NearbyLoupeManagerTest()
    {
        // The imports are looked up on the library's one instance.
        CNearbyLoupeManager::GetInstance(&manager);
        manager->SetImport("ViewTabsArea",
                           viewtest::Services::proxy(static_cast<vk::IViewTabsArea8*>(wiring.area.Get())).Get());
    }
    // The manager is a shared instance, so whatever stays in it would reach the next test. The
    // magnifiers go first, then the tab it follows, and the imports last.
    ~NearbyLoupeManagerTest() override
    {
        manager->OnShutdown();
        manager->SetCurrentTab(nullptr);
        manager->ReleaseImports();
    }
    qvl::Ref<qvl::IObject> View(vk::IViewTab* tab, int index)
    {
        qvl::Ref<qvl::IObject> view;
        tab->GetView(index, view.OutParam());
        return view;
    }
    // Hands back the magnifier, or null when the manager refuses the view; status is optional and
    // receives the code.
    qvl::Ref<vk::IMagnifierView> Create(qvl::IObject* view, int* status = nullptr)
    {
        qvl::Ref<vk::IMagnifierView> magnifier;
        const int result = manager->CreateMagnifier(view, magnifier.OutParam());
        if (status != nullptr)
            *status = result;
        return magnifier;
    }

    // Destroyed in reverse order: the reference to the manager goes first, then the tabs, and the
    // magnifier library's imports last.
    LoupeImports imports{false};
    ToolsWiring wiring;
    qvl::Ref<CNearbyLoupeManager> manager;
};

// No tab is active when the imports arrive, as at start-up: the manager then
// never follows tabs, yet still places each new magnifier beside its view in
// the tab active at that moment.
TEST_F(NearbyLoupeManagerTest, WithoutAnActiveTabAtItsImportsItNeverFollowsTabs)
{
    ::testing::internal::CaptureStdout();
    // The call fails because it finds no tab to follow. The output is captured to keep the message
    // of the failed check out of the test's log.
    EXPECT_EQ(manager->OnImportsLoaded(), -4);
    ::testing::internal::GetCapturedStdout();
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    // Delivers the notice of the newly active tab. Without it a null CurrentTab would prove
    // nothing.
    toolstest::Pump();
    EXPECT_EQ(manager->CurrentTab(), nullptr);
    qvl::Ref<qvl::IObject> left = View(tab.Get(), 0);
    qvl::Ref<qvl::IObject> right = View(tab.Get(), 1);
    qvl::Ref<vk::IMagnifierView> ofLeft = Create(left.Get());
    // The neighbour is looked up at creation in the tab active then, which works without a
    // followed tab.
    EXPECT_EQ(ParentOf(ofLeft.Get()), WidgetOf(right.Get()));
    ASSERT_EQ(tab->SetViewLayoutType(1), 0);
    toolstest::Pump();
    EXPECT_EQ(ParentOf(ofLeft.Get()), WidgetOf(right.Get())) << "the layout change is not followed";
}

TEST_F(NearbyLoupeManagerTest, PutsEachMagnifierIntoTheNeighbouringViewOfItsRow)
{
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    // Called after the tab was added, so the manager finds it active and starts to follow it.
    ASSERT_EQ(manager->OnImportsLoaded(), 0);
    EXPECT_EQ(static_cast<qvl::IObject*>(manager->CurrentTab()), static_cast<qvl::IObject*>(tab.Get()));

    qvl::Ref<qvl::IObject> left = View(tab.Get(), 0);
    qvl::Ref<qvl::IObject> right = View(tab.Get(), 1);
    qvl::Ref<vk::IMagnifierView> ofLeft = Create(left.Get());
    EXPECT_EQ(ParentOf(ofLeft.Get()), WidgetOf(right.Get()));
    CMagnifierViewWidget* widget = dynamic_cast<CMagnifierView*>(ofLeft.Get())->Widget();
    const QSize cell = WidgetOf(right.Get())->size();
    // Three quarters of the neighbouring view and not of the magnified one, rounded to whole
    // pixels: a cell 400 wide would give 300.
    EXPECT_EQ(widget->size(), QSize(qRound(cell.width() * 0.75f), qRound(cell.height() * 0.75f)));

    // The two views are one row of cells: each view's neighbour is the other.
    qvl::Ref<vk::IMagnifierView> ofRight = Create(right.Get());
    EXPECT_EQ(ParentOf(ofRight.Get()), WidgetOf(left.Get()));

    // Back to one view: once the layout change is handled, the left view's
    // magnifier sits in its own view.
    ASSERT_EQ(tab->SetViewLayoutType(1), 0);
    // The layout change arrives as a queued notification, so the magnifier moves while this runs
    // and not inside SetViewLayoutType.
    toolstest::Pump();
    EXPECT_EQ(ParentOf(ofLeft.Get()), WidgetOf(left.Get()));
}

// Uses four views, so that a wrong row would show, and then a second tab, which turns the views of
// the first into strangers for the manager.
TEST_F(NearbyLoupeManagerTest, FollowsTheActiveTabOnlyAndRefusesViewsOfOtherTabs)
{
    qvl::Ref<vk::IViewTab7> first = wiring.AddTab(4);
    ASSERT_EQ(manager->OnImportsLoaded(), 0);
    qvl::Ref<qvl::IObject> topLeft = View(first.Get(), 0);
    qvl::Ref<qvl::IObject> bottomLeft = View(first.Get(), 2);
    qvl::Ref<qvl::IObject> bottomRight = View(first.Get(), 3);
    // Views 2 and 3 share the lower row, so each is the other's neighbour and the upper row is not
    // involved.
    EXPECT_EQ(ParentOf(Create(bottomLeft.Get()).Get()), WidgetOf(bottomRight.Get()));
    EXPECT_EQ(ParentOf(Create(bottomRight.Get()).Get()), WidgetOf(bottomLeft.Get()));

    qvl::Ref<vk::IViewTab7> second = wiring.AddTab(1);
    // The new tab becomes the active one, and the manager takes it over once the notice is
    // delivered.
    toolstest::Pump();
    EXPECT_EQ(static_cast<qvl::IObject*>(manager->CurrentTab()), static_cast<qvl::IObject*>(second.Get()));
    // Registered after the earlier magnifiers were made, so an empty record means that the refused
    // one was not announced.
    qvl::Ref<CRecorder> recorder(new CRecorder);
    manager->MagnifierAdded(recorder.Get(), 0, true);
    int status = 0;
    // The view belongs to the first tab and has no place in the current tab's grid: the call
    // fails, hands out nothing and announces nothing.
    EXPECT_FALSE(Create(topLeft.Get(), &status));
    EXPECT_LT(status, 0);
    EXPECT_TRUE(recorder->events.empty());
    manager->MagnifierAdded(recorder.Get(), 0, false);

    // A layout change of the tab left behind moves nothing.
    qvl::Ref<vk::IMagnifierView> kept = Create(View(second.Get(), 0).Get());
    QWidget* before = ParentOf(kept.Get());
    ASSERT_EQ(first->SetViewLayoutType(1), 0);
    toolstest::Pump();
    EXPECT_EQ(ParentOf(kept.Get()), before);
}

// The library as the component manager meets it: three exports, each one
// object handed out with a reference more per call, and nothing under an
// interface identifier.
TEST(LoupeManagerLibrary, HandsOutItsThreeExportsAndPrintsItsTableOnce)
{
    // Loads the library at run time and collects what it prints while loading and unloading, apart
    // from the classes linked into this test.
    const toolstest::PluginLifeLines lines =
        toolstest::LoadAndUnload(QVL_PLUGIN_DIR, "LoupeManager.qvllib", [](void* handle) {
            toolstest::ExpectOneObjectPerExport(
                handle,
                {"com.velquor.vk.SimpleLoupeManager/1.0", "com.velquor.tqv.plotting.NearbyLoupeManager/1.0",
                 "com.velquor.vk.MagnifierViewImportsContainer/1.0"},
                "com.velquor.vk.ILoupeManager/1.0");
        });
    // Stops here when loading failed, with the loader's own message, as the printed lines would
    // mean nothing then.
    ASSERT_TRUE(lines.loaded) << dlerror();
    // The whole output is compared, so a second copy of the line or any further message would fail
    // the test.
    EXPECT_EQ(lines.load, "PlugDLL created\n");
    EXPECT_EQ(lines.unload, "PlugDLL deleted\n");
}
