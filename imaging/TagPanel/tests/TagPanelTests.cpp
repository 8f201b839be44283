// The metadata panel plug-in in process: wired as the component manager
// wires it, with the shell's real accordion in the data tab, fed the
// registry's selection events.
#include "MetadataItem.h"
#include "MetadataWidget.h"
#include "TagPanelPlugin.h"

#include "AccordionWrapper.h"
#include "HostDouble.h"
#include "TestApplication.h"
#include "VkAccordion.h"

#include <ProxyDouble.h>

#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using metatest::CMetadataItem;
using qvl::Ref;

class TagPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        accordion = new CVkAccordion(nullptr, 0, "data");
        wrapper = Ref<CAccordionWrapper>(new CAccordionWrapper(accordion));
        host->accordion = [this](const char* tab, vk::IAccordion** out) {
            tabs.push_back(tab);
            if (!offer)
                return -1;
            *out = Ref<vk::IAccordion>(static_cast<vk::IAccordion1*>(wrapper.Get())).Detach();
            return 0;
        };
        CTagPanelPlugin::GetInstance(&plugin);
        plugin->ReleaseImports();
        plugin->SetImport("Application", qvltest::ProxyOf(static_cast<vk::IApplication8*>(host.Get())).Get());
    }
    void TearDown() override
    {
        Select(nullptr);
        plugin->ReleaseImports();
    }

    void Select(qvl::IObject* data)
    {
        qvl::NotifyData note{nullptr, vk::IStorageHosts::IID(), "NewDataSelected", data, 0};
        plugin->OnNewDataSelected(note);
    }
    // Title and row count of each panel in the accordion.
    std::vector<std::string> Panels() const
    {
        std::vector<std::string> panels;
        for (int i = 0; i < accordion->topLevelItemCount(); ++i)
            panels.push_back(accordion->topLevelItem(i)->data(0, Qt::UserRole + 10).toString().toStdString());
        return panels;
    }
    int TopRows() const
    {
        MetadataWidget* widget = plugin->Widget();
        return widget ? widget->findChild<QTreeWidget*>()->topLevelItemCount() : -1;
    }

    // The host as a GUI plug-in meets it, with its accordion.
    class CHost : public shelltest::CHostDouble {
    public:
        int GetAccordion(const char* tab, vk::IAccordion** out) override { return accordion(tab, out); }
        std::function<int(const char*, vk::IAccordion**)> accordion;
    };

    QPointer<CVkAccordion> accordion;
    Ref<CAccordionWrapper> wrapper;
    Ref<CHost> host{new CHost};
    Ref<CTagPanelPlugin> plugin;
    std::vector<std::string> tabs;
    bool offer = true;
};

const char* const kPanelId = "com.velquor.vk.client.panel.metadata/1.0";

}  // namespace

TEST_F(TagPanel, AnItemWithMetadataGetsOnePanelThatTheNextSelectionReplaces)
{
    Ref<CMetadataItem> first(new CMetadataItem(true, {{"Camera\\Model", "X"}, {"Gem", "Ruby"}}));
    Select(first.Get());
    EXPECT_EQ(tabs, std::vector<std::string>{"com.velquor.vk.client.tabs.data/1.0"});
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanelId});
    EXPECT_EQ(TopRows(), 2);
    QPointer<MetadataWidget> shown = plugin->Widget();

    Ref<CMetadataItem> second(new CMetadataItem(true, {{"Cut", "Oval"}}));
    Select(second.Get());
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
    noMap->SetMetadata(nullptr);
    qvl::Ref<qvl::ISimpleMap> plain(new qvl::SimpleMap);
    for (qvl::IObject* other : std::vector<qvl::IObject*>{nullptr, empty.Get(), noMap.Get(), plain.Get()}) {
        Select(tagged.Get());
        ASSERT_EQ(Panels().size(), 1u);
        Select(other);
        EXPECT_TRUE(Panels().empty());
        EXPECT_EQ(plugin->Widget(), nullptr);
    }
}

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
    QCoreApplication::processEvents();
    EXPECT_EQ(TopRows(), 1);
}

TEST_F(TagPanel, WithoutAnAccordionNoWidgetIsLeftBehind)
{
    offer = false;
    Ref<CMetadataItem> item(new CMetadataItem(true, {{"Gem", "Ruby"}}));
    Select(item.Get());
    EXPECT_EQ(plugin->Widget(), nullptr);
    EXPECT_TRUE(Panels().empty());
}

TEST_F(TagPanel, APanelTheAccordionRefusesIsNotLeaked)
{
    // An accordion whose widget is gone refuses every panel.
    delete accordion.data();
    Ref<CMetadataItem> item(new CMetadataItem(true, {{"Gem", "Ruby"}}));
    Select(item.Get());
    EXPECT_EQ(plugin->Widget(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<MetadataWidget*>(w), nullptr);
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
        void* out = nullptr;
        EXPECT_EQ(plugin->QueryInterface(c.id, &out), c.result) << c.id;
        // Every face shares the one count.
        if (out)
            plugin->Release();
    }
}
