// The metadata panel plug-in in process: wired as the component manager
// wires it, with the shell's real accordion in the data tab, fed the
// registry's selection events.
#include "MetadataItem.h"
#include "MetadataWidget.h"
#include "TagPanelPlugin.h"

#include "PanelHost.h"
#include "RegistryDouble.h"

#include <ProxyDouble.h>
#include <qvl/Delivery.h>
#include <qvl/platform/Platform.h>

#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using metatest::CMetadataItem;
using qvl::Ref;

// Each test gets a fresh host, while the plug-in is fetched through GetInstance; SetUp and
// TearDown therefore clear its imports and its selection so that one test's panel does not reach
// the next.
class TagPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Imports are released before the new one is set, so the plug-in starts with this test's
        // host as its "Application" and with nothing left from an earlier wiring.
        CTagPanelPlugin::GetInstance(&plugin);
        plugin->ReleaseImports();
        plugin->SetImport("Application", host->Import().Get());
    }
    void TearDown() override
    {
        // The selection is cleared while the host is still imported, since removing the panel
        // belongs to the handling of a null selection. Only then are the imports let go.
        Select(nullptr);
        plugin->ReleaseImports();
    }

    // Calls the plug-in's handler directly with a hand-made note, so the result can be checked at
    // once without pumping a queue. The tests that use Follow take the posted route instead.
    void Select(qvl::IObject* data)
    {
        qvl::NotifyData note{nullptr, vk::IStorageHosts::IID(), "NewDataSelected", data, 0};
        plugin->OnNewDataSelected(note);
    }
    std::vector<std::string> Panels() const { return host->Panels(); }
    // Returns -1 when there is no widget, which keeps that case apart from a widget whose tree is
    // empty, where the result is 0.
    int TopRows() const
    {
        MetadataWidget* widget = plugin->Widget();
        return widget ? widget->findChild<QTreeWidget*>()->topLevelItemCount() : -1;
    }

    Ref<metatest::CPanelHost> host{new metatest::CPanelHost};
    Ref<CTagPanelPlugin> plugin;
};

// Compared with the identifier that CPanelHost::Panels reads from the accordion's top-level items.
const char* const kPanelId = "com.velquor.vk.client.panel.metadata/1.0";

}  // namespace

TEST_F(TagPanel, AnItemWithMetadataGetsOnePanelThatTheNextSelectionReplaces)
{
    Ref<CMetadataItem> first(new CMetadataItem(true, {{"Camera\\Model", "X"}, {"Gem", "Ruby"}}));
    Select(first.Get());
    // Exactly one entry: the first selection asked the host for an accordion once, and for the
    // data tab.
    EXPECT_EQ(host->tabs, std::vector<std::string>{"com.velquor.vk.client.tabs.data/1.0"});
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanelId});
    EXPECT_EQ(TopRows(), 2);
    // A QPointer turns null when its widget is destroyed, so it can tell later whether the first
    // widget really went.
    QPointer<MetadataWidget> shown = plugin->Widget();

    Ref<CMetadataItem> second(new CMetadataItem(true, {{"Cut", "Oval"}}));
    Select(second.Get());
    // Widgets given to deleteLater go only when their DeferredDelete event is delivered. No event
    // loop runs here, so the test delivers those events itself before it looks at the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "the first panel went with its widget";
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanelId});
    EXPECT_EQ(TopRows(), 1);
}

TEST_F(TagPanel, NoItemNoContainerOrAnEmptyMapRemovesThePanel)
{
    Ref<CMetadataItem> tagged(new CMetadataItem(true, {{"Gem", "Ruby"}}));
    Ref<CMetadataItem> empty(new CMetadataItem(true, {}));
    Ref<CMetadataItem> noMap(new CMetadataItem(true, {}));
    // This item is still a metadata container but hands out no map, unlike `empty`, whose map
    // exists and has no entries.
    noMap->SetMetadata(nullptr);
    // A plain map is an object without being a metadata item, which covers a selection of a
    // foreign kind.
    qvl::Ref<qvl::ISimpleMap> plain(new qvl::SimpleMap);
    for (qvl::IObject* other : std::vector<qvl::IObject*>{nullptr, empty.Get(), noMap.Get(), plain.Get()}) {
        // The tagged item is selected again in each round, so every one of the four cases has a
        // panel to remove and cannot pass just because the round before left none.
        Select(tagged.Get());
        ASSERT_EQ(Panels().size(), 1u);
        Select(other);
        EXPECT_TRUE(Panels().empty());
        EXPECT_EQ(plugin->Widget(), nullptr);
    }
}

// The first constructor argument is false here, and the one tag does not show: the panel is there
// with 0 rows, not -1.
TEST_F(TagPanel, AnItemThatIsNoDataItemShowsAnEmptyTree)
{
    Ref<CMetadataItem> item(new CMetadataItem(false, {{"Gem", "Ruby"}}));
    Select(item.Get());
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanelId});
    EXPECT_EQ(TopRows(), 0);
}

TEST_F(TagPanel, TheTreeIsASnapshotOfTheMomentOfSelection)
{
    Ref<CMetadataItem> item(new CMetadataItem(true, {{"Gem", "Ruby"}}));
    Select(item.Get());
    item->Set({{"Gem", "Ruby"}, {"Cut", "Oval"}});
    // Gives a refresh that might have been posted by the change a chance to run, so the count of 1
    // is not merely an early look.
    QCoreApplication::processEvents();
    EXPECT_EQ(TopRows(), 1);
}

TEST_F(TagPanel, WithoutAnAccordionNoWidgetIsLeftBehind)
{
    // GetAccordion now returns -1 and leaves its out parameter alone.
    host->offer = false;
    Ref<CMetadataItem> item(new CMetadataItem(true, {{"Gem", "Ruby"}}));
    testing::internal::CaptureStdout();
    Select(item.Get());
    // The expected text contains the name and line number of the plug-in's check, so moving that
    // check within its source changes this expectation too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_ASSERT_AND_RETURN_IF_NULL: [CTagPanelPlugin:87]\n");
    EXPECT_EQ(plugin->Widget(), nullptr);
    EXPECT_TRUE(Panels().empty());
}

TEST_F(TagPanel, APanelTheAccordionRefusesIsNotLeaked)
{
    // An accordion whose widget is gone refuses every panel.
    delete host->accordion.data();
    // The host's QPointer is null from here on, while its wrapper lives on and is still offered to
    // the plug-in.
    Ref<CMetadataItem> item(new CMetadataItem(true, {{"Gem", "Ruby"}}));
    Select(item.Get());
    EXPECT_EQ(plugin->Widget(), nullptr);
    // A widget without a parent is listed among the top-level widgets, so a panel that was made,
    // refused and forgotten would be found here.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<MetadataWidget*>(w), nullptr);
}

// The plug-in follows the registry it is given as its "StorageHosts" import.
void Follow(CTagPanelPlugin* plugin, metatest::CRegistryDouble* registry)
{
    // The selection is posted to this thread's queue.
    qvl::platform::CreateThreadMessageQueue();
    // The registry has to be imported before Initialize, which is where the plug-in starts to
    // follow it.
    plugin->SetImport("StorageHosts", qvltest::ProxyOf(static_cast<vk::IStorageHosts1*>(registry)).Get());
    EXPECT_EQ(0, plugin->Initialize());
}

void Pump()
{
    // Handling a notification may post Qt events and those may post further notifications, so both
    // queues are drained in turn for a few rounds.
    for (int round = 0; round < 3; ++round) {
        qvl::PumpNotificationMessages();
        QCoreApplication::processEvents();
    }
}

TEST_F(TagPanel, TheRegistrysSelectionReachesThePanelUntilUninitialize)
{
    Ref<metatest::CRegistryDouble> registry(new metatest::CRegistryDouble(true));
    Follow(plugin.Get(), registry.Get());
    Ref<CMetadataItem> item(new CMetadataItem(true, {{"Gem", "Ruby"}}));
    registry->Select(item.Get());
    // The selection arrives posted, after the registry has moved on.
    EXPECT_TRUE(Panels().empty());
    Pump();
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanelId});
    EXPECT_EQ(TopRows(), 1);

    // A null selection would remove the panel if it still arrived, so the panel surviving the pump
    // shows that the plug-in no longer listens.
    EXPECT_EQ(0, plugin->Uninitialize());
    registry->Select(nullptr);
    Pump();
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanelId}) << "the shown panel stays after Uninitialize";
}

TEST_F(TagPanel, ARegistryWithoutItsSecondInterfaceVersionIsNotFollowed)
{
    Ref<metatest::CRegistryDouble> registry(new metatest::CRegistryDouble(false));
    // Follow also expects Initialize to return 0, so a registry of the older version is passed
    // over without failing the start.
    Follow(plugin.Get(), registry.Get());
    Ref<CMetadataItem> item(new CMetadataItem(true, {{"Gem", "Ruby"}}));
    registry->Select(item.Get());
    Pump();
    EXPECT_TRUE(Panels().empty());
    plugin->Uninitialize();
}

TEST_F(TagPanel, TheObjectAnswersItsFourInterfacesOnly)
{
    struct Case {
        const char* id;
        int result;
    };
    for (const Case& c :
         {Case{"com.velquor.vk.client.IGUIPlugin/1.0", 0}, Case{"com.velquor.general.qvl.IImportsContainer/1.0", 0},
          Case{"com.velquor.general.qvl.IObject/1.0", 0}, Case{"com.velquor.general.qvl.IObjectBase/1.0", 0},
          Case{"com.velquor.vk.IData/1.0", -3}}) {
        // Reset for every case, so that a non-null value means this query handed out a reference,
        // which is then released.
        void* out = nullptr;
        EXPECT_EQ(plugin->QueryInterface(c.id, &out), c.result) << c.id;
        // Every face shares the one count.
        if (out)
            plugin->Release();
    }
}
