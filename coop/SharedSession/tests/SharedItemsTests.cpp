// The tabs, views and layers that share their state, as the plug-in keeps
// track of them without a server: which of them get a slot in the list a
// master sends, how many listeners are dropped when something leaves the
// tabs, and what becomes of a state change whose sender or argument is not
// what a tab, a view or a layer raises.
#include "SharedSession.h"

#include "Accounts.h"
#include "CoopLayer.h"
#include "CoopUtils.h"
#include "LoadedItem.h"
#include "OpenedRooms.h"
#include "QtApplication.h"
#include "RoomDataServer.h"
#include "SecondaryDisplay.h"
#include "SlotList.h"
#include "ToolsWiring.h"

#include "CombinedRoomFile.h"

#include <gtest/gtest.h>

#include <functional>

using namespace coop;
using qvl::Ref;

namespace coop {
// A slot as a failed comparison shows it.
void PrintTo(const SlotEntry& slot, std::ostream* out) { *out << slot.id << " " << slot.filePath << " " << slot.type; }
}  // namespace coop

namespace {

// A data item of a file that belongs to the room group given ("" for none).
Ref<sstest::CLoadedItem> ItemOfGroup(const std::string& group)
{
    Ref<sstest::CLoadedItem> item(new sstest::CLoadedItem({"/stones/" + group + ".jpg"}));
    if (!group.empty()) {
        Ref<CCombinedRoomFile> file(new CCombinedRoomFile(group));
        EXPECT_EQ(item->SetUserData(kCombinedRoomFileKey, static_cast<ICombinedRoomFile*>(file.Get())), 0);
    }
    return item;
}

// A layer that shares its state, or one that shares none, of the data given.
Ref<vk::IDataViewLayer> Layer(bool shares, const char* title, vk::IData* data = nullptr)
{
    if (!shares)
        return Ref<vk::IDataViewLayer>(new tabstest::CTestLayer(title, data));
    Ref<sstest::CCoopLayer> layer(new sstest::CCoopLayer(title, data));
    return layer->AsLayer();
}

// Something that shares a state but is no tab, view or layer.
class CStranger : public ICooperable, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStranger)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<ICooperable>(ICooperable::IID(), this),
                                    qvl::QueryPart<ICooperable>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<ICooperable>(qvl::IObjectBase::IID(), this)});
    }
    void SetCooperativeState(const qvl::NotifyData& data) override
    {
        committed = TextOf(qvl::QueryRef<qvl::IString>(data.argument).Get());
    }
    QVL_IMPLEMENT_EVENT(ICooperable, StateChanged, "StateChanged")
    std::string committed;
};

}  // namespace

TEST(SharedItems, OnlyLayersThatShareTheirStateGetASlotAndKeepTheirPositions)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sstest::EnsureApplication();
    toolstest::ToolsWiring wiring;
    Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    ASSERT_GE(tab->GetViewsCount(), 2);
    // The first view: a layer that shares no state though its file is in
    // the room, two that share theirs, and one that shares none and whose
    // file is in no group; the other views have no layers.
    Ref<sstest::CLoadedItem> a = ItemOfGroup("group-a"), b = ItemOfGroup("group-b"), c = ItemOfGroup("group-c"),
                             d = ItemOfGroup("");
    Ref<vk::IDataViewLayer> layers[] = {
        Layer(false, "A", static_cast<vk::IFileData1*>(a.Get())),
        Layer(true, "B", static_cast<vk::IFileData1*>(b.Get())),
        Layer(true, "C", static_cast<vk::IFileData1*>(c.Get())),
        Layer(false, "D", static_cast<vk::IFileData1*>(d.Get())),
    };
    for (const Ref<vk::IDataViewLayer>& layer : layers)
        ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 0)->AddLayer(layer.Get()), 0);

    int warnings = 0;
    std::vector<SlotEntry> listed;
    ASSERT_EQ(SlotsOfTab(tab.Get(), &listed, [&](const char*) { ++warnings; }), 0);
    std::vector<SlotEntry> wanted = {
        {"tab", "", "tab"},
        {"0", "", "view"},
        {"0_1", "group-b", "layer"},
        {"0_2", "group-c", "layer"},
    };
    for (int view = 1; view < tab->GetViewsCount(); ++view)
        wanted.push_back({std::to_string(view), "", "view"});
    EXPECT_EQ(listed, wanted);
    EXPECT_EQ(warnings, 0) << "a layer without a slot is not missing a room file";
}

TEST(SharedItems, ASharedItemIsFoundInTheViewOrTabThatHoldsIt)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sstest::EnsureApplication();
    toolstest::ToolsWiring wiring;
    Ref<vk::IViewTab7> tab = wiring.AddTab(2), other = wiring.AddTab(1);
    Ref<sstest::CCoopLayer> first(new sstest::CCoopLayer("first")), second(new sstest::CCoopLayer("second")),
        elsewhere(new sstest::CCoopLayer("elsewhere")), loose(new sstest::CCoopLayer("in no view"));
    // A layer that shares nothing stands before the shared one: it counts
    // for nothing here.
    ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 0)->AddLayer(Layer(false, "plain").Get()), 0);
    ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 0)->AddLayer(first->AsLayer()), 0);
    ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 1)->AddLayer(second->AsLayer()), 0);
    ASSERT_EQ(toolstest::ToolsWiring::View(other.Get(), 0)->AddLayer(elsewhere->AsLayer()), 0);
    Ref<CStranger> stranger(new CStranger);
    auto cooperable = [](qvl::IObject* object) { return qvl::QueryRef<ICooperable>(object); };
    // These test views share no state of their own; their layers do.
    const Ref<qvl::IObject> view0(toolstest::ToolsWiring::View(tab.Get(), 0).Get());
    const Ref<qvl::IObject> view1(toolstest::ToolsWiring::View(tab.Get(), 1).Get());
    ASSERT_TRUE(cooperable(tab.Get()));

    const struct {
        const char* what;
        Ref<ICooperable> item;
        bool inView0, inView1, inTab;
    } cases[] = {
        {"the tab itself", cooperable(tab.Get()), false, false, true},
        {"a layer of the first view", static_cast<ICooperable*>(first.Get()), true, false, true},
        {"a layer of the second view", static_cast<ICooperable*>(second.Get()), false, true, true},
        {"a layer of another tab", static_cast<ICooperable*>(elsewhere.Get()), false, false, false},
        {"another tab", cooperable(other.Get()), false, false, false},
        {"a layer in no view", static_cast<ICooperable*>(loose.Get()), false, false, false},
        {"no tab, view or layer", static_cast<ICooperable*>(stranger.Get()), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsObjectInDataView(view0.Get(), c.item.Get()), c.inView0);
        EXPECT_EQ(IsObjectInDataView(view1.Get(), c.item.Get()), c.inView1);
        EXPECT_EQ(IsObjectInViewTab(tab.Get(), c.item.Get()), c.inTab);
    }
    // An object's own cooperable is in it; the tab is no data view, so the
    // layers of its views are not.
    EXPECT_TRUE(IsObjectInDataView(tab.Get(), cooperable(tab.Get()).Get()));
    EXPECT_FALSE(IsObjectInDataView(tab.Get(), static_cast<ICooperable*>(first.Get())));
    EXPECT_FALSE(IsObjectInDataView(nullptr, static_cast<ICooperable*>(first.Get())));
    EXPECT_FALSE(IsObjectInDataView(view0.Get(), nullptr));
    EXPECT_FALSE(IsObjectInViewTab(nullptr, cooperable(tab.Get()).Get()));
    EXPECT_FALSE(IsObjectInViewTab(tab.Get(), nullptr));
}

TEST(SharedItems, DroppingTheListenersOfWhatLeftLogsTheirNumberBeforeAndAfter)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    toolstest::ToolsWiring wiring;
    Ref<CSharedSession> session;
    CSharedSession::GetInstance(&session);
    wiring.tabs.Import("SharedSession", static_cast<ISharedSession*>(session.Get()));
    qvltest::SetImport(session.Get(), "Application", wiring.Application());
    qvltest::SetImport(session.Get(), "Logger", static_cast<qvl::ILogger*>(logger.Get()));
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    ASSERT_EQ(session->Initialize(), 0);

    // Tab A: a layer that shares no state in its first view, one that does
    // in its second; tab B: two in its first view; tab C: one.
    Ref<vk::IViewTab7> tabA = wiring.AddTab(2), tabB = wiring.AddTab(2), tabC = wiring.AddTab(1);
    ASSERT_EQ(toolstest::ToolsWiring::View(tabA.Get(), 0)->AddLayer(Layer(false, "plain").Get()), 0);
    ASSERT_EQ(toolstest::ToolsWiring::View(tabA.Get(), 1)->AddLayer(Layer(true, "shares").Get()), 0);
    ASSERT_EQ(toolstest::ToolsWiring::View(tabB.Get(), 0)->AddLayer(Layer(true, "shares").Get()), 0);
    ASSERT_EQ(toolstest::ToolsWiring::View(tabB.Get(), 0)->AddLayer(Layer(true, "shares").Get()), 0);
    ASSERT_EQ(toolstest::ToolsWiring::View(tabC.Get(), 0)->AddLayer(Layer(true, "shares").Get()), 0);

    const std::string level = "Main|" + std::to_string(qvl::LOG_DEBUG) + "|";
    const struct {
        const char* what;
        std::function<int()> remove;
        const char* scope;  // null: nothing logged
        size_t dropped;
    } cases[] = {
        {"a layer that shares no state", [&] { return toolstest::ToolsWiring::View(tabA.Get(), 0)->RemoveAllLayers(); },
         nullptr, 0},
        {"a layer", [&] { return toolstest::ToolsWiring::View(tabA.Get(), 1)->RemoveAllLayers(); },
         "CSharedSession::RemoveListenerForLayerCooperable", 1},
        {"a view with two layers", [&] { return tabB->RemoveView(0); },
         "CSharedSession::RemoveListenersForViewCooperable", 2},
        {"a tab with one layer", [&] { return wiring.area->RemoveTab(tabC.Get()); },
         "CSharedSession::RemoveListenersForTabCooperable", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = session->CooperableListenersCount();
        logger->Clear();
        ASSERT_EQ(c.remove(), 0);
        EXPECT_EQ(session->CooperableListenersCount(), before - c.dropped);
        std::vector<std::string> lines;
        for (const std::string& message : logger->Messages())
            if (message.find("Non-singleton coop entities") != std::string::npos)
                lines.push_back(message);
        std::vector<std::string> wanted;
        if (c.scope != nullptr)
            wanted = {level + c.scope + "|Non-singleton coop entities num before removing: " + std::to_string(before),
                      level + c.scope +
                          "|Non-singleton coop entities num after removing: " + std::to_string(before - c.dropped)};
        EXPECT_EQ(lines, wanted);
    }

    ASSERT_EQ(session->Uninitialize(), 0);
    session->ReleaseImports();
    sltest::WireImports();
    wiring.tabs.Unset("SharedSession");
}

namespace {

// Counts the state changes that reach it.
struct CHeard {
    void OnStateChanged(qvl::NotifyData&) { ++count; }
    int count = 0;
};

}  // namespace

// Whoever registers a cooperable, and however often, it has one listener
// with one connection: the first one registered. Other plug-ins hand theirs
// over by the slot's name.
TEST(SharedItems, EachCooperableHasOneListenerHoweverOftenItIsRegistered)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sstest::EnsureApplication();
    toolstest::ToolsWiring wiring;
    Ref<CSharedSession> session(new CSharedSession);
    qvltest::SetImport(session.Get(), "Application", wiring.Application());
    Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    Ref<datatest::CTestData> stone = datatest::Item("stone");
    Ref<sstest::CCoopLayer> shared(new sstest::CCoopLayer("shared", stone->Data()));
    ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 1)->AddLayer(shared->AsLayer()), 0);
    ASSERT_EQ(session->Initialize(), 0);
    // The tab and the layer; these test views share no state.
    const size_t listened = session->CooperableListenersCount();
    EXPECT_EQ(listened, 2u);

    // The tab registered again, its views and their layers too.
    ASSERT_EQ(session->AddListenersForTabCooperable(tab.Get()), 0);
    ASSERT_EQ(session->AddListenersForViewCooperable(toolstest::ToolsWiring::View(tab.Get(), 1).Get()), 0);
    ASSERT_EQ(session->AddListenerForLayerCooperable(shared->AsLayer()), 0);
    EXPECT_EQ(session->CooperableListenersCount(), listened);
    EXPECT_TRUE(shared->Change("once"));
    EXPECT_EQ(shared->commits, 1);

    // A listener handed over by name is kept with its own connection, also
    // for a cooperable that no tab shows; a second one for the same
    // cooperable is not, and its connection ends with it.
    Ref<sstest::CCoopLayer> loose(new sstest::CCoopLayer("in no view"));
    CHeard first, second;
    for (CHeard* heard : {&first, &second}) {
        qvl::NotifyRef<ICooperable> listener(static_cast<ICooperable*>(loose.Get()));
        ASSERT_EQ(listener.Connect(&ICooperable::StateChanged, heard, &CHeard::OnStateChanged), 0);
        ASSERT_TRUE(QMetaObject::invokeMethod(session.Get(), "AddNonSingletonCoopListener",
                                              Q_ARG(qvl::NotifyRef<coop::ICooperable>&, listener)));
    }
    EXPECT_EQ(session->CooperableListenersCount(), listened + 1);
    loose->Change("heard");
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(loose->commits, 0) << "the listener's own handler decides";

    // Nothing to register or drop: the check line, and -7; no view is
    // nothing to listen to.
    const struct {
        const char* what;
        std::function<int()> call;
    } refused[] = {
        {"no tab to add", [&] { return session->AddListenersForTabCooperable(nullptr); }},
        {"no layer to add", [&] { return session->AddListenerForLayerCooperable(nullptr); }},
        {"no tab to remove", [&] { return session->RemoveListenersForTabCooperable(nullptr); }},
        {"no view to remove", [&] { return session->RemoveListenersForViewCooperable(nullptr); }},
        {"no layer to remove", [&] { return session->RemoveListenerForLayerCooperable(nullptr); }},
    };
    for (const auto& c : refused) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.call(), -7) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_CHECK_PRECOND: [Src/SharedSession:"),
                  std::string::npos)
            << c.what;
    }
    EXPECT_EQ(session->AddListenersForViewCooperable(nullptr), 0);
    EXPECT_EQ(session->CooperableListenersCount(), listened + 1);

    ASSERT_EQ(session->Uninitialize(), 0);
    EXPECT_EQ(session->CooperableListenersCount(), 0u);
    session->ReleaseImports();
}

TEST(SharedItems, AStateChangeOfABadSenderOrArgumentIsDroppedWithACheckLine)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sstest::EnsureApplication();
    toolstest::ToolsWiring wiring;
    // A plug-in object of its own, without a client: it follows the tabs
    // and the secondary display all the same.
    Ref<CSharedSession> session(new CSharedSession);
    Ref<sstest::CTestSecondaryDisplay> display(new sstest::CTestSecondaryDisplay);
    qvltest::SetImport(session.Get(), "Application", wiring.Application());
    qvltest::SetImport(session.Get(), "SecondaryDisplay", static_cast<vk::ISecondaryDisplay*>(display.Get()));
    // A layer of a tab, and one of the view on the secondary display.
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    ASSERT_EQ(session->Initialize(), 0);
    Ref<datatest::CTestData> stone = datatest::Item("stone");
    Ref<sstest::CCoopLayer> ofTab(new sstest::CCoopLayer("of the tab", stone->Data()));
    ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 0)->AddLayer(ofTab->AsLayer()), 0);
    Ref<tabstest::CTestView> shown(new tabstest::CTestView);
    // A layer's state goes with its data, on the display as in a tab.
    Ref<datatest::CTestData> shownStone = datatest::Item("shown stone");
    Ref<sstest::CCoopLayer> ofShown(new sstest::CCoopLayer("shown", shownStone->Data()));
    ASSERT_EQ(shown->AddLayer(ofShown->AsLayer()), 0);
    display->Show(shown->View());

    Ref<CStranger> stranger(new CStranger);
    Ref<qvl::IString> text = MakeString("new state");
    Ref<qvl::IObject> plain(datatest::Item("plain")->Data());
    for (sstest::CCoopLayer* layer : {ofTab.Get(), ofShown.Get()}) {
        SCOPED_TRACE(layer->title);
        const struct {
            const char* what;
            qvl::IObject* sender;
            qvl::IObject* argument;
        } cases[] = {
            {"no sender", nullptr, text.Get()},
            {"a sender that shares no state", plain.Get(), text.Get()},
            {"a sender that is no tab, view or layer", static_cast<ICooperable*>(stranger.Get()), text.Get()},
            {"no state", static_cast<ICooperable*>(layer), nullptr},
            {"a state that is no text", static_cast<ICooperable*>(layer), plain.Get()},
        };
        for (const auto& c : cases) {
            testing::internal::CaptureStdout();
            layer->Raise(c.sender, c.argument);
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_NE(printed.find("QVL_ASSERT_AND_RETURN_IF"), std::string::npos) << c.what;
            EXPECT_EQ(layer->committed, "") << c.what;
            EXPECT_EQ(stranger->committed, "") << c.what;
        }
        // The layer's own change, outside any room, is committed quietly.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(layer->Change("own"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }

    // A layer of the tab that has no data: its changes are dropped too.
    Ref<sstest::CCoopLayer> empty(new sstest::CCoopLayer("no data"));
    ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 0)->AddLayer(empty->AsLayer()), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(empty->Change("own"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_ASSERT_AND_RETURN_IF"), std::string::npos);
    display->Stop();
    ASSERT_EQ(session->Uninitialize(), 0);
    session->ReleaseImports();
}
