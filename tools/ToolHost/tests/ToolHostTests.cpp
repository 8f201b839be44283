// The instruments server over the real tab area and data server registry:
// the tool bar and menu, switching the active instrument, exclusive
// instruments, tab changes, and the overlay that hands the active instrument
// the drawing, input and cursors of the views it serves.
#include "ToolHostPlugin.h"

#include "InstrumentDouble.h"
#include "PluginLibrary.h"
#include "StorageHostsWiring.h"
#include "ToolsWiring.h"
#include "ViewInput.h"

#include "views/DataViewContext.h"

#include <DataTestDoubles.h>
#include <ImageFactory.h>

#include <QToolBar>

#include <cstring>

#include <gtest/gtest.h>

using namespace toolstest;
using toolhosttest::CInstrument;

namespace {

using CInput = CViewInput;

// Holds one server with its wiring and an event log. Instruments are handed over in Start and not
// in SetUp, so a test can first set their flags or replace an import. Members are destroyed in
// reverse order, so the log and the server reference go before the wiring they were connected to.
class ToolHost : public ::testing::Test {
protected:
    hoststest::Wiring hosts;
    ToolsWiring wiring;
    qvl::Ref<CToolHostPlugin> host;
    qvl::Ref<shelltest::CEventLog> events{new shelltest::CEventLog};

    void SetUp() override
    {
        // The imports are set before Start calls Initialize, which connects to them. The log
        // subscribes here as well, so it also receives changes announced during Initialize.
        CToolHostPlugin::GetInstance(&host);
        qvltest::SetImport(host.Get(), "Application", wiring.Application());
        qvltest::SetImport(host.Get(), "StorageHosts", hoststest::Hosts().Get());
        host->ActiveInstrumentChangedEvent(events.Get(), 0, true);
    }
    void TearDown() override
    {
        // The order matters: the log is disconnected first, the server shuts down while tabs and
        // imports still exist, then the tabs go and Pump delivers what they queued. The imports
        // are released last.
        host->ActiveInstrumentChangedEvent(events.Get(), 0, false);
        host->Uninitialize();
        wiring.area->RemoveAllTabs();
        Pump();
        host->ReleaseImports();
    }
    // Registers the instruments as the component manager lists them.
    void Start(const std::vector<CInstrument*>& instruments)
    {
        // The server receives proxies of the instruments in a collection, not the doubles
        // themselves. An empty list is allowed. A failed ASSERT in here leaves this helper but not
        // the calling test.
        qvl::Ref<qvl::ICollection> list(new qvl::Collection);
        for (CInstrument* instrument : instruments)
            list->Add(qvltest::ProxyOf(instrument->Face()).Get());
        host->SetImport("Instruments", list.Get());
        ASSERT_EQ(host->Initialize(), 0);
    }
    vk::IGUIInstrument* Active()
    {
        // The reference is dropped on return, so the result is good for comparing identities; it
        // stays valid because the tests hold their instruments themselves.
        qvl::Ref<vk::IGUIInstrument> active;
        host->GetActiveInstrument(active.OutParam());
        return active.Get();
    }
    std::vector<std::string> ButtonTexts()
    {
        std::vector<std::string> texts;
        // A null button becomes an empty text, which keeps each position in the result equal to
        // the position in Buttons().
        for (QAction* button : host->Buttons())
            texts.push_back(button != nullptr ? button->text().toStdString() : "");
        return texts;
    }
    QMenu* InstrumentsMenu() { return host->MenuAction() != nullptr ? host->MenuAction()->menu() : nullptr; }
    // The index counts hidden entries too, and the menu must already hold that many entries.
    QMenu* Submenu(int index) { return InstrumentsMenu()->actions()[index]->menu(); }
    static qvl::Ref<CDataViewContext> Pass(qvl::IObject* view)
    {
        // Builds the context an overlay call gets for one view. Callers use Pass(...).Get() inside
        // the call expression, where the temporary reference lives until the call has returned.
        return qvl::Ref<CDataViewContext>(new CDataViewContext(qvl::QueryRef<vk::IDataView2>(view).Get(),
                                                               vk::PASS_MONO_LEFT, 1, vk::RectF{0, 0, 100, 100}));
    }
    static Qt::CursorShape CursorOf(qvl::IObject* view)
    {
        QWidget* widget = nullptr;
        qvl::QueryRef<vk::IDataView>(view)->GetWidget(&widget);
        // A widget without a cursor of its own reports its parent's, and a window without one
        // reports the arrow. An arrow here therefore means either a reset cursor or one that was
        // not set.
        return widget->cursor().shape();
    }
};

// Covers building, ordering, hiding and rebuilding. Ruler and Hidden share order 5 while Pan has
// -100, so both the sorting and the tie are exercised.
TEST_F(ToolHost, ButtonsAndSubmenusFollowTheOrderAndTheVisibilityOfTheInstruments)
{
    qvl::Ref<CInstrument> ruler(new CInstrument("Ruler", 5, 3));
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100, 2));
    qvl::Ref<CInstrument> hidden(new CInstrument("Hidden", 5, 0));
    hidden->visible = false;
    // Capturing starts before Start because the lines counted below are printed while Initialize
    // registers the instruments.
    testing::internal::CaptureStdout();
    Start({ruler.Get(), pan.Get(), hidden.Get()});
    const std::string registered = testing::internal::GetCapturedStdout();
    // Each registration rebuilds, and without a tab says so.
    size_t noTab = 0;
    // Each search resumes one character after the last hit, so repeated lines are counted
    // separately. The whole text is compared, including the number in the brackets, so it must
    // stay in step with what the plugin prints.
    for (size_t at = registered.find("QVL_RETURN_EPOINTER_IF_NULL: [Src/CToolHostPlugin:379]\n");
         at != std::string::npos;
         at = registered.find("QVL_RETURN_EPOINTER_IF_NULL: [Src/CToolHostPlugin:379]\n", at + 1))
        ++noTab;
    // Three registrations, three rebuilds, and so three lines.
    EXPECT_EQ(noTab, 3u) << registered;

    // No tab: no tool bar, the menu hidden and empty.
    ASSERT_NE(host->MenuAction(), nullptr);
    EXPECT_FALSE(host->MenuAction()->isVisible());
    EXPECT_TRUE(InstrumentsMenu()->isEmpty());
    EXPECT_EQ(host->ToolBarWidget(), nullptr);
    // The menu stands before "&Help".
    const QList<QAction*> menus = wiring.window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    // Index 2 of four leaves exactly one menu after it.
    EXPECT_EQ(menus[2], host->MenuAction());

    // With no data selected the tool bar is built all the same; the choice
    // of an exclusive instrument is refused with its check lines.
    testing::internal::CaptureStdout();
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    Pump();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Both lines are searched as one string, so they must follow each other directly and in this
    // order.
    EXPECT_NE(
        printed.find("QVL_CHECK_PRECOND: [Src/CToolHostPlugin:438]\nQVL_FORWARD_FAILURE: [Src/CToolHostPlugin:429]\n"),
        std::string::npos)
        << printed;
    ASSERT_NE(host->ToolBarWidget(), nullptr);
    EXPECT_TRUE(ToolsWiring::TabWidget(tab.Get())->isAncestorOf(host->ToolBarWidget()));
    // Lower order first; equal orders keep their registration order.
    EXPECT_EQ(ButtonTexts(), (std::vector<std::string>{"Pan", "Ruler", "Hidden"}));
    EXPECT_TRUE(host->Buttons()[0]->isCheckable());
    // A hidden instrument keeps its button and its place in the list; just the visibility differs.
    // The menu below does the same, which is why it has three entries.
    EXPECT_FALSE(host->Buttons()[2]->isVisible());
    EXPECT_TRUE(host->MenuAction()->isVisible());
    ASSERT_EQ(InstrumentsMenu()->actions().size(), 3);
    EXPECT_EQ(Submenu(0)->title().toStdString(), "Pan");
    EXPECT_EQ(Submenu(0)->actions()[0]->text().toStdString(), "Start");
    EXPECT_EQ(Submenu(0)->actions()[0]->statusTip().toStdString(), "Start Pan");
    EXPECT_FALSE(InstrumentsMenu()->actions()[2]->isVisible());

    // Turning visible shows the button and the submenu once delivered.
    hidden->visible = true;
    // Setting the flag alone tells the server nothing; it looks again on this event, and the
    // effect is checked after Pump.
    hidden->Raise(vk::IGUIInstrument::IID(), "ActiveStateChanged");
    Pump();
    EXPECT_TRUE(host->Buttons()[2]->isVisible());
    EXPECT_TRUE(InstrumentsMenu()->actions()[2]->isVisible());

    // The same instrument twice has two buttons; removing it once takes the
    // first away; removing one never registered only rebuilds.
    host->AddInstrument(pan->Face());
    EXPECT_EQ(ButtonTexts(), (std::vector<std::string>{"Pan", "Pan", "Ruler", "Hidden"}));
    host->RemoveInstrument(pan->Face());
    EXPECT_EQ(ButtonTexts(), (std::vector<std::string>{"Pan", "Ruler", "Hidden"}));
    qvl::Ref<CInstrument> stranger(new CInstrument("Stranger", 0));
    EXPECT_EQ(host->RemoveInstrument(stranger->Face()), 0);
    EXPECT_EQ(ButtonTexts().size(), 3u);
}

TEST_F(ToolHost, ButtonsAndStartEntriesSwitchTheOneActiveInstrument)
{
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100));
    qvl::Ref<CInstrument> ruler(new CInstrument("Ruler", 0));
    ruler->ownMenu = true;
    Start({pan.Get(), ruler.Get()});
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    Pump();
    QAction* panButton = host->Buttons()[0];
    QAction* rulerButton = host->Buttons()[1];

    // In Qt setChecked emits toggled but not triggered, so the switch has to hang on the checked
    // state. The Start entry is tested through trigger instead.
    panButton->setChecked(true);
    EXPECT_EQ(Active(), pan->Face());
    EXPECT_EQ(pan->activations, 1);
    ASSERT_NE(pan->activatedIn, nullptr);
    EXPECT_TRUE(qvl::SameObject(pan->activatedIn, tab.Get())) << "it starts in the current tab";
    // The ruler's own entries are disabled until it is active.
    QAction* rulerStart = Submenu(1)->actions()[0];
    QAction* rulerOption = Submenu(1)->actions()[1];
    EXPECT_FALSE(rulerOption->isEnabled());

    rulerStart->trigger();
    EXPECT_EQ(Active(), ruler->Face());
    EXPECT_EQ(pan->deactivations, 1);
    EXPECT_FALSE(panButton->isChecked());
    EXPECT_TRUE(rulerButton->isChecked());
    EXPECT_FALSE(rulerStart->isEnabled());
    EXPECT_TRUE(rulerOption->isEnabled());
    // With the window context the shortcut answers anywhere in the window. Once the instrument is
    // left, the widget context confines it, so an inactive instrument no longer claims the key
    // window-wide.
    EXPECT_EQ(rulerOption->shortcutContext(), Qt::WindowShortcut);

    rulerButton->setChecked(false);
    EXPECT_EQ(Active(), nullptr);
    EXPECT_TRUE(rulerStart->isEnabled());
    EXPECT_FALSE(rulerOption->isEnabled());
    EXPECT_EQ(rulerOption->shortcutContext(), Qt::WidgetShortcut);
    ASSERT_FALSE(events->arguments.empty());
    EXPECT_EQ(events->arguments.back().Get(), nullptr);

    // A refused activation leaves none active and the button unchecked.
    ruler->activateResult = -1;
    rulerButton->setChecked(true);
    EXPECT_EQ(Active(), nullptr);
    EXPECT_FALSE(rulerButton->isChecked());

    // The active one again is activated again, without a deactivation; a
    // null with none active still announces the change.
    const int changes = events->Count("ActiveInstrumentChanged");
    host->SetActiveInstrument(pan->Face());
    host->SetActiveInstrument(pan->Face());
    EXPECT_EQ(pan->activations, 3);
    EXPECT_EQ(pan->deactivations, 1);
    host->SetActiveInstrument(nullptr);
    host->SetActiveInstrument(nullptr);
    EXPECT_EQ(events->Count("ActiveInstrumentChanged"), changes + 4);
    // A null output pointer is refused with a status instead of being written through.
    EXPECT_EQ(host->GetActiveInstrument(nullptr), qvl::STATUS_PRECONDITION);
}

TEST_F(ToolHost, AnInstrumentsOwnToolBarStandsInTheActiveTabWhileItIsActive)
{
    qvl::Ref<CInstrument> ruler(new CInstrument("Ruler", 0));
    ruler->ownToolBar = true;
    Start({ruler.Get()});
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    Pump();
    // Counts the entries named "Ruler tool" in all tool bars below the tab's widget. The server's
    // own tool bar is there too, so counting bars would not tell the two apart.
    auto ownToolBars = [&] {
        int count = 0;
        for (QToolBar* bar : ToolsWiring::TabWidget(tab.Get())->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                count += action->text() == "Ruler tool";
        return count;
    };
    EXPECT_EQ(ownToolBars(), 0);
    host->SetActiveInstrument(ruler->Face());
    EXPECT_EQ(ownToolBars(), 1);
    host->SetActiveInstrument(nullptr);
    EXPECT_EQ(ownToolBars(), 0);

    // Refused, the instrument is not active, while its tool bar stays: none
    // asked for while none is active changes nothing, and the next choice of
    // an instrument lets it go.
    ruler->activateResult = -1;
    host->SetActiveInstrument(ruler->Face());
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(ownToolBars(), 1);
    host->SetActiveInstrument(nullptr);
    EXPECT_EQ(ownToolBars(), 1);
    // With ownToolBar off the next activation adds no new bar, so a count of 0 proves that the one
    // left from the refusal is gone.
    ruler->ownToolBar = false;
    ruler->activateResult = 0;
    host->SetActiveInstrument(ruler->Face());
    EXPECT_EQ(ownToolBars(), 0);
    host->SetActiveInstrument(nullptr);
    ruler->ownToolBar = true;

    // Without a tab to hold it the instrument does not start at all.
    wiring.area->ActivateTab(nullptr);
    Pump();
    // The activations are the first, the refused one and the one after it. The count staying at 3
    // shows that Activate was not called without a tab.
    EXPECT_EQ(host->SetActiveInstrument(ruler->Face()), qvl::STATUS_NULL_POINTER);
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(ruler->activations, 3);
}

TEST_F(ToolHost, NoneAskedForWhileNoneIsActiveAnnouncesItOnceAndRepaintsOnce)
{
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100));
    Start({pan.Get()});
    wiring.AddTab(1);
    Pump();
    // Subscribed after the tab has settled, and the counts are taken as starting values, so the
    // repaints of the setup don't enter the comparison. TearDown disconnects just
    // ActiveInstrumentChanged, so this subscription is ended at the end of the test.
    host->Updated(events.Get(), 0, true);
    const int changes = events->Count("ActiveInstrumentChanged");
    const int repaints = events->Count("Updated");
    host->SetActiveInstrument(nullptr);
    EXPECT_EQ(events->Count("ActiveInstrumentChanged"), changes + 1);
    EXPECT_EQ(events->Count("Updated"), repaints + 1);

    // Leaving an active instrument repaints once for the one that goes and
    // once at the end.
    host->SetActiveInstrument(pan->Face());
    // Taken after the activation, so its repaints are left out and the difference of 2 belongs to
    // leaving alone.
    const int before = events->Count("Updated");
    host->SetActiveInstrument(nullptr);
    EXPECT_EQ(events->Count("Updated"), before + 2);
    host->Updated(events.Get(), 0, false);
}

TEST_F(ToolHost, WithoutTheDataServersTheRefusedConnectionReportsItself)
{
    // Replaces the import made in SetUp and must come before Start, since the connection is
    // attempted during Initialize. Start still expects Initialize to return 0: the missing import
    // is reported but does not stop the server.
    host->SetImport("StorageHosts", nullptr);
    testing::internal::CaptureStdout();
    Start({});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_RETURN_EPOINTER_IF_NULL: [qvl/helpers/Connect:85]\n"
                           "QVL_RETURN_FAIL_IF_FAILED: [qvl/Helpers/NotifyRef:33]\n"),
              std::string::npos)
        << printed;
}

TEST_F(ToolHost, AfterUninitializeTheCursorSourceIsKeptUntilTheServerGoes)
{
    // Version 2 includes the face that raises CursorChanged.
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100, 2));
    Start({pan.Get()});
    wiring.AddTab(1);
    Pump();
    host->SetActiveInstrument(pan->Face());
    // Counts are compared with each other and not with fixed numbers, because the test's own
    // reference is among them.
    const int32_t held = pan->GetRefCount();
    // TearDown calls Uninitialize again, so a second call on a server already shut down has to
    // work.
    host->Uninitialize();
    Pump();
    // The registration, the active instrument and their connections go; the
    // cursor source is the one reference the server still holds.
    qvl::Ref<vk::IGUIInstrument> active;
    host->GetActiveInstrument(active.OutParam());
    EXPECT_EQ(active.Get(), nullptr);
    EXPECT_LT(pan->GetRefCount(), held);
    const int32_t kept = pan->GetRefCount();
    host->SetActiveInstrument(nullptr);  // the cursor source follows the active instrument
    // Exactly one reference goes, although no instrument was active any more: setting null
    // releases the cursor source even then.
    EXPECT_EQ(pan->GetRefCount(), kept - 1);
}

// The submenus of the Instruments menu are made without a parent and added
// with addMenu, which does not take them over: each rebuild (every tab, every
// registration) would leave the last rebuild's submenus behind for good.
TEST_F(ToolHost, ARebuiltMenuTakesTheSubmenusOfTheLastRebuildAlong)
{
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100));
    Start({pan.Get()});
    wiring.AddTab(1);
    Pump();
    // A QPointer turns null when its object is destroyed, so it can be tested after the rebuild
    // where a plain pointer would dangle.
    QPointer<QMenu> first = Submenu(0);
    ASSERT_FALSE(first.isNull());
    wiring.AddTab(1);
    Pump();
    // Objects given to deleteLater outside a running event loop are not destroyed by ordinary
    // event processing, so their deferred deletions are delivered explicitly before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    QPointer<QMenu> second = Submenu(0);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->parent(), InstrumentsMenu()) << "the last ones go with the menu";
    EXPECT_EQ(second->title().toStdString(), "Pan");
}

TEST_F(ToolHost, FinishRequestsInvisibilityAndRemovalEndOnlyTheActiveInstrument)
{
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100));
    qvl::Ref<CInstrument> ruler(new CInstrument("Ruler", 0));
    Start({pan.Get(), ruler.Get()});
    wiring.AddTab(1);
    Pump();
    host->SetActiveInstrument(pan->Face());

    // Both events come from the ruler while pan is active, so neither may end anything.
    ruler->Raise(vk::IGUIInstrument1::IID(), "FinishRequested");
    ruler->visible = false;
    ruler->Raise(vk::IGUIInstrument::IID(), "ActiveStateChanged");
    Pump();
    EXPECT_EQ(Active(), pan->Face());

    pan->Raise(vk::IGUIInstrument1::IID(), "FinishRequested");
    // Checked without a Pump: the request takes effect while the event is being raised. The change
    // of visibility below is given a Pump first.
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(pan->deactivations, 1);

    host->SetActiveInstrument(pan->Face());
    pan->visible = false;
    pan->Raise(vk::IGUIInstrument::IID(), "ActiveStateChanged");
    Pump();
    EXPECT_EQ(Active(), nullptr);

    pan->visible = true;
    host->SetActiveInstrument(pan->Face());
    // Removing the active instrument has to end it as well as take its button. The ruler,
    // invisible since the first part, still has its button in the list.
    host->RemoveInstrument(pan->Face());
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(events->arguments.back().Get(), nullptr);
    EXPECT_EQ(ButtonTexts(), (std::vector<std::string>{"Ruler"}));
}

TEST_F(ToolHost, SelectedDataActivatesTheFirstVisibleExclusiveInstrumentOnlyWhileNoneIsActive)
{
    // By order the candidates are pan, which is not exclusive, Hidden, which is exclusive but
    // invisible, Old, which lacks the face that answers the question, and then the ruler. The
    // first three must be passed over.
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100));
    qvl::Ref<CInstrument> hiddenTool(new CInstrument("Hidden", -50));
    hiddenTool->exclusive = true;
    hiddenTool->visible = false;
    qvl::Ref<CInstrument> oldTool(new CInstrument("Old", -10, 1));  // no 1.2 face to ask
    qvl::Ref<CInstrument> ruler(new CInstrument("Ruler", 0));
    ruler->exclusive = true;
    Start({pan.Get(), hiddenTool.Get(), oldTool.Get(), ruler.Get()});
    wiring.AddTab(1);
    Pump();

    // The ruler would be exclusive for this item, but an instrument is already active, so the
    // selection must not replace it.
    host->SetActiveInstrument(pan->Face());
    qvl::Ref<datatest::CTestData> first = datatest::Item("first");
    hoststest::Hosts()->SelectData(first->Data());
    Pump();
    EXPECT_EQ(Active(), pan->Face());

    host->SetActiveInstrument(nullptr);
    // A different item makes a new selection while none is active, and now the choice is made.
    qvl::Ref<datatest::CTestData> second = datatest::Item("second");
    hoststest::Hosts()->SelectData(second->Data());
    Pump();
    EXPECT_EQ(Active(), ruler->Face());
    EXPECT_EQ(hiddenTool->activations, 0);

    // A cleared selection is no data item to choose for: its check line.
    host->SetActiveInstrument(nullptr);
    testing::internal::CaptureStdout();
    hoststest::Hosts()->SelectData(nullptr);
    Pump();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_CHECK_PRECOND: [Src/CToolHostPlugin:438]"), std::string::npos) << printed;
    EXPECT_EQ(Active(), nullptr);
}

TEST_F(ToolHost, AnotherTabEndsTheInstrumentAndAnExclusiveOneStartsOnTheTabShown)
{
    qvl::Ref<CInstrument> ruler(new CInstrument("Ruler", 0));
    Start({ruler.Get()});
    qvl::Ref<vk::IViewTab7> first = wiring.AddTab(1);
    Pump();
    host->SetActiveInstrument(ruler->Face());

    // The exclusive instrument of the selected data starts when the next tab
    // comes, as its tool bar is rebuilt there, before that tab becomes the
    // current one and its views get the server's overlay.
    qvl::Ref<datatest::CTestData> data = datatest::Item("stone");
    hoststest::Hosts()->SelectData(data->Data());
    ruler->exclusive = true;
    bool onOldTab = false;
    // The order has to be sampled inside Activate: after Pump the second tab is current and
    // nothing would show which tab was current when the instrument started.
    ruler->onActivate = [&] { onOldTab = qvl::SameObject(host->CurrentTab().Get(), first.Get()); };
    qvl::Ref<vk::IViewTab7> second = wiring.AddTab(1);
    // The first view of the tab just added; it must hold the overlay once the tab has become
    // current.
    CTestView* shownView = wiring.firstViews.back().Get();
    Pump();
    EXPECT_EQ(ruler->deactivations, 1);
    EXPECT_EQ(Active(), ruler->Face());
    EXPECT_TRUE(onOldTab);
    EXPECT_TRUE(qvl::SameObject(host->CurrentTab().Get(), second.Get()));
    EXPECT_TRUE(shownView->HoldsOverlay(host->AsOverlay()));
    EXPECT_TRUE(ToolsWiring::TabWidget(second.Get())->isAncestorOf(host->ToolBarWidget()));
    EXPECT_TRUE(ToolsWiring::TabWidget(first.Get())->findChildren<QToolBar*>().isEmpty());

    // The current tab announced again keeps its connection and gets one more
    // each time; another tab starts from one.
    for (int round = 0; round < 3; ++round) {
        // Calls the handler directly with a hand-made event, so no activation in the tab area is
        // needed to repeat it.
        qvl::NotifyData again{nullptr, vk::IViewTabsArea::IID(), "TabActivated", second.Get(), 0};
        host->OnTabActivated(again);
    }
    // One connection from the tab's own activation and three from the rounds. Going back to the
    // first tab drops all four and makes one new one.
    EXPECT_EQ(host->CurrentTabConnectionCount(), 4u);
    qvl::NotifyData back{nullptr, vk::IViewTabsArea::IID(), "TabActivated", first.Get(), 0};
    host->OnTabActivated(back);
    EXPECT_EQ(host->CurrentTabConnectionCount(), 1u);
    EXPECT_TRUE(qvl::SameObject(host->CurrentTab().Get(), first.Get()));
}

TEST_F(ToolHost, TheActiveInstrumentServesTheActiveViewOrEveryViewAsItsScopeSays)
{
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100));
    Start({pan.Get()});
    // Two views in one tab, with the first made active, so each call below can be sent once to the
    // served view and once to the other.
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    Pump();
    qvl::Ref<vk::IDataView10> active = ToolsWiring::View(tab.Get(), 0);
    qvl::Ref<vk::IDataView10> other = ToolsWiring::View(tab.Get(), 1);
    tab->ActivateView(active.Get());
    Pump();
    vk::IOverlay3* overlay = static_cast<vk::IOverlay3*>(host->AsOverlay());

    // Nothing arrives while no instrument is active.
    CInput onActive(active.Get());
    // Without an active instrument the call still succeeds; the event is simply not passed on.
    EXPECT_EQ(overlay->OnMouseEvent(onActive.Mouse(), Pass(active.Get()).Get()), 0);
    EXPECT_EQ(pan->mouse, 0);

    host->SetActiveInstrument(pan->Face());
    EXPECT_EQ(CursorOf(active.Get()), Qt::CrossCursor);
    EXPECT_EQ(CursorOf(other.Get()), Qt::ArrowCursor);
    CInput onOther(other.Get());
    // Each kind of input and the drawing go to both views. A counter of 1 afterwards means that
    // the active view's call arrived and the other's did not; the picture is asked for the other
    // view alone and stays at 0.
    overlay->OnMouseEvent(onActive.Mouse(), Pass(active.Get()).Get());
    overlay->OnMouseEvent(onOther.Mouse(), Pass(other.Get()).Get());
    overlay->OnMouseWheelEvent(onActive.Wheel(), Pass(active.Get()).Get());
    overlay->OnMouseWheelEvent(onOther.Wheel(), Pass(other.Get()).Get());
    overlay->OnKeyEvent(onActive.Key(), Pass(active.Get()).Get());
    overlay->OnKeyEvent(onOther.Key(), Pass(other.Get()).Get());
    overlay->Draw(nullptr, Pass(active.Get()).Get());
    overlay->Draw(nullptr, Pass(other.Get()).Get());
    qvl::Ref<qvl::IImage> picture;
    vk::RectF rect{};
    overlay->RenderToImage(Pass(other.Get()).Get(), picture.OutParam(), &rect);
    EXPECT_EQ(pan->mouse, 1);
    EXPECT_EQ(pan->wheel, 1);
    EXPECT_EQ(pan->keys, 1);
    EXPECT_EQ(pan->draws, 1);
    EXPECT_EQ(pan->pictures, 0);
    // This older wheel call is refused even for the served view; wheel input reaches the
    // instrument through OnMouseWheelEvent.
    EXPECT_EQ(overlay->OnMouseWheel(0, 120, Pass(active.Get()).Get()), qvl::STATUS_NOT_SUPPORTED);

    // The cursor of the moment follows the instrument's announcement.
    pan->Raise(vk::IGUIInstrument2::IID(), "CursorChanged");
    EXPECT_EQ(CursorOf(active.Get()), Qt::ClosedHandCursor);

    // A locked view shows the forbidden cursor whatever the instrument.
    other->SetLockMode(true);
    EXPECT_EQ(CursorOf(other.Get()), Qt::ForbiddenCursor);
    // Unlocking brings back the arrow, not the instrument's cursor, since this view is still
    // outside its scope.
    other->SetLockMode(false);
    EXPECT_EQ(CursorOf(other.Get()), Qt::ArrowCursor);

    // An instrument of every view serves both.
    pan->allViews = true;
    // The double doesn't announce a changed scope, so the instrument is set again to have the
    // server read it.
    host->SetActiveInstrument(pan->Face());
    EXPECT_EQ(CursorOf(other.Get()), Qt::CrossCursor);
    overlay->OnMouseEvent(onOther.Mouse(), Pass(other.Get()).Get());
    overlay->RenderToImage(Pass(other.Get()).Get(), picture.OutParam(), &rect);
    EXPECT_EQ(pan->mouse, 2);
    EXPECT_EQ(pan->pictures, 1);
}

// A view whose lock mode cannot be read.
class CLockUnreadableView : public CTestView {
public:
    // Fails without writing the output, so a caller that ignores the status would read an unset
    // value.
    int GetLockMode(bool*) override { return qvl::STATUS_FAIL; }
};

// A view that answers the data view faces up to 3.0 only.
class COlderView : public CTestView {
public:
    int QueryInterface(const char* id, void** out) override
    {
        // The newer faces are refused before CTestView is asked, with the output cleared as for
        // any unknown id. A null id skips the comparison, as strcmp must not get one, and goes to
        // the base like the remaining ids.
        for (const char* newer :
             {vk::IDataView3::IID(), vk::IDataView4::IID(), vk::IDataView5::IID(), vk::IDataView6::IID(),
              vk::IDataView7::IID(), vk::IDataView8::IID(), vk::IDataView9::IID(), vk::IDataView10::IID(),
              vk::IDataView11::IID(), vk::IDataView12::IID(), vk::IInternalDataView::IID()})
            if (id != nullptr && std::strcmp(id, newer) == 0) {
                if (out != nullptr)
                    *out = nullptr;
                return qvl::STATUS_NO_INTERFACE;
            }
        return CTestView::QueryInterface(id, out);
    }
};

TEST_F(ToolHost, AViewWhoseLockModeCannotBeReadEndsTheRoundOfCursors)
{
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100));
    pan->allViews = true;
    Start({pan.Get()});
    qvl::Ref<CLockUnreadableView> first(new CLockUnreadableView);
    // The special view is added directly so that it comes first in the tab; layout type 2 then
    // supplies an ordinary second view behind it.
    ASSERT_EQ(wiring.area->AddTab(first->View()), 0);
    qvl::Ref<vk::IViewTab7> tab = wiring.ActiveTab();
    ASSERT_EQ(tab->SetViewLayoutType(2), 0);
    Pump();
    qvl::Ref<vk::IDataView10> second = ToolsWiring::View(tab.Get(), 1);
    ASSERT_TRUE(second);
    // The wait cursor serves as a marker: the instrument offers the cross and the closed hand, so
    // a cursor that is still waiting was not touched by the server.
    first->Widget()->setCursor(Qt::WaitCursor);
    QWidget* secondWidget = nullptr;
    second->GetWidget(&secondWidget);
    secondWidget->setCursor(Qt::WaitCursor);

    testing::internal::CaptureStdout();
    // With every view in scope both widgets would get the cross; the failure at the first view
    // ends the round before either is set.
    host->SetActiveInstrument(pan->Face());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_FORWARD_FAILURE: [Src/CToolHostPlugin:1049]"), std::string::npos) << printed;
    EXPECT_EQ(CursorOf(first->View()), Qt::WaitCursor);
    EXPECT_EQ(CursorOf(second.Get()), Qt::WaitCursor) << "the views after it keep their cursors";
}

TEST_F(ToolHost, AnActivatedViewOfTheOlderFaceGetsTheOverlayAndKeepsTheInstrument)
{
    qvl::Ref<CInstrument> pan(new CInstrument("Pan", -100));
    Start({pan.Get()});
    wiring.AddTab(1);
    Pump();
    host->SetActiveInstrument(pan->Face());
    qvl::Ref<COlderView> older(new COlderView);
    // Checks the premise: if the view answered this face, the test would pass without touching the
    // path for older views.
    ASSERT_FALSE(qvl::QueryRef<vk::IDataView8>(older->View()));
    // Raises the activation for a view the test has put in no tab. Removing all tabs in TearDown
    // therefore doesn't reach it, and the overlay is taken off by hand below.
    wiring.area->EmitViewActivated(older->View());
    Pump();
    EXPECT_EQ(Active(), pan->Face());
    EXPECT_TRUE(older->HoldsOverlay(host->AsOverlay()));
    older->RemoveOverlay(host->AsOverlay());
}

// An instrument draws into read-only images; the views take their overlays'
// pictures through the writable face, so the server hands the picture on
// behind that face, pixels and rectangle unchanged.
TEST_F(ToolHost, AnInstrumentsReadOnlyPictureReachesTheViews)
{
    qvl::Ref<CInstrument> ruler(new CInstrument("Ruler", 0));
    Start({ruler.Get()});
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    Pump();
    qvl::Ref<vk::IDataView10> view = ToolsWiring::View(tab.Get(), 0);
    tab->ActivateView(view.Get());
    Pump();
    qvl::Ref<qvl::IImageFactory> images = datatest::Instance<qvl::ImageFactory>();
    qvl::Ref<qvl::IImage> drawn;
    ASSERT_EQ(images->CreateImage(3, 2, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, drawn.OutParam()), 0);
    drawn->LockForWrite();
    auto* bytes = static_cast<uint8_t*>(drawn->GetData());
    // 3 by 2 pixels of 4 bytes are 24 bytes, filled with 10 to 33. Each has its own value, so
    // shifted or swapped bytes would show.
    for (int i = 0; i < 3 * 2 * 4; ++i)
        bytes[i] = static_cast<uint8_t>(10 + i);
    drawn->Unlock();
    ASSERT_EQ(images->ToConstImage(drawn.Get(), ruler->picture.OutParam()), 0);
    // Lets go of the writable image, so from here on the test reaches the picture through its
    // read-only face.
    drawn.Reset();
    // If the image had a writable face itself, the server could pass it on unchanged and the test
    // would prove nothing about the hand-over.
    ASSERT_FALSE(qvl::QueryRef<qvl::IImage>(ruler->picture.Get())) << "the framework's images are read-only here";
    ruler->pictureRect = vk::RectF{5, 6, 30, 20};
    host->SetActiveInstrument(ruler->Face());

    vk::IOverlay3* overlay = static_cast<vk::IOverlay3*>(host->AsOverlay());
    qvl::Ref<qvl::IImage> picture;
    vk::RectF rect{};
    ASSERT_EQ(overlay->RenderToImage(Pass(view.Get()).Get(), picture.OutParam(), &rect), 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 3);
    EXPECT_EQ(picture->GetHeight(), 2);
    EXPECT_EQ(picture->GetFormat(), qvl::IF_RGBA);
    EXPECT_EQ(picture->GetOrientation(), qvl::IO_BOTTOMLEFT);
    // The row length is compared with the source and not with a number, since it is the image
    // factory that decides it.
    EXPECT_EQ(picture->GetStride(), ruler->picture->GetStride());
    // The pixels are read between lock and unlock; the first and the last byte, 10 and 10 + 23 =
    // 33, stand for the whole.
    picture->LockForRead();
    const auto* shown = static_cast<const uint8_t*>(picture->GetConstData());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[0], 10);
    EXPECT_EQ(shown[23], 33);
    picture->Unlock();
    // The views need the writable face, but it gives out no pointer for writing; reading goes
    // through GetConstData.
    EXPECT_EQ(picture->GetData(), nullptr) << "nobody writes into the instrument's picture";
    EXPECT_EQ(rect.x, 5);
    EXPECT_EQ(rect.width, 30);
}

// Works on the built library and not on the fixture's server, hence a plain TEST.
TEST(ToolHostLibrary, HandsOutTheServerAloneAndPrintsItsTableOnce)
{
    // The callback runs while the library is loaded and checks that it exports the one listed
    // class with its interface. The handle is not to be kept beyond it.
    const toolstest::PluginLifeLines lines =
        toolstest::LoadAndUnload(QVL_PLUGIN_DIR, "ToolHost.qvllib", [](void* handle) {
            toolstest::ExpectOneObjectPerExport(handle, {"com.velquor.vk.CToolHostPlugin/1.0"},
                                                "com.velquor.vk.IGUIToolHost/1.0");
        });
    ASSERT_TRUE(lines.loaded) << dlerror();
    // The whole captured text is compared, so a line printed twice or an additional line fails as
    // surely as a missing one.
    EXPECT_EQ(lines.load, "PlugDLL created\n");
    EXPECT_EQ(lines.unload, "PlugDLL deleted\n");
}

}  // namespace
