// The renderer factory registry over factories handed as the component
// manager hands them, and the "3D Rendering" panel over the real tab area:
// which engines it offers, which it shows, and what it asks of the layer.
#include "C3DViewLayerSettings.h"
#include "EnginePickPlugin.h"
#include "RendererFactoryAggregatorPlugin.h"

#include "RendererDoubles.h"
#include "AccordionDouble.h"
#include "PluginLibrary.h"
#include "ToolsWiring.h"

#include "TriModel.h"

#include <Collection.h>
#include <ProxyDouble.h>

#include <QComboBox>
#include <QPointer>

#include <osg/Group>

#include <gtest/gtest.h>

using namespace toolstest;
using enginetest::CFactory;
using enginetest::CModelLayer;

namespace {

// Identifiers of the two kinds used throughout; the OSG one is also what the layer double takes as
// its default.
constexpr const char* kOsg = "com.velquor.vk.COSGRenderer/1.0";
constexpr const char* kOptix = "com.velquor.vk.COptixRenderer/1.0";

// Hands out the process-wide singleton, so the tests share one registry and have to clear it after
// themselves.
qvl::Ref<CRendererFactoryAggregatorPlugin> Registry()
{
    qvl::Ref<CRendererFactoryAggregatorPlugin> registry;
    CRendererFactoryAggregatorPlugin::GetInstance(&registry);
    return registry;
}

// Wires the registry with the factories, in the order given.
int Wire(const std::vector<qvl::Ref<CFactory>>& factories)
{
    // The imports must be in place before OnImportsLoaded, which reads "TriRenderers" at once;
    // "CollectionFactory" is needed only later, by GetFactories.
    qvl::Ref<CRendererFactoryAggregatorPlugin> registry = Registry();
    qvl::Ref<qvl::ICollection> listed(new qvl::Collection);
    // The registry expects export proxies and asks them for their objects, so the factories cannot
    // be listed bare.
    for (const auto& factory : factories)
        listed->Add(qvltest::ProxyOf(factory->Face()).Get());
    qvl::Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    qvltest::SetImport(registry.Get(), "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
    registry->SetImport("TriRenderers", listed.Get());
    return registry->OnImportsLoaded();
}

// Empties the factory list and then the imports, so that nothing reaches the next test through the
// singleton. A second call is harmless, which the shutdown test relies on when TearDown repeats
// it.
void Unwire()
{
    Registry()->OnShutdown();
    Registry()->ReleaseImports();
}

// Reads the identifiers in list order; a null list gives an empty vector rather than a crash.
std::vector<std::string> Ids(qvl::ICollection* list)
{
    std::vector<std::string> ids;
    for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
        qvl::Ref<qvl::IString> id;
        list->GetItemRef<vk::I3DRendererFactory1>(i)->GetClassId(id.OutParam());
        ids.push_back(id->GetString());
    }
    return ids;
}

// Tests the registry alone. TearDown unwires it even after a failed assertion has left the test
// early.
class FactoryRegistry : public ::testing::Test {
protected:
    void TearDown() override { Unwire(); }
    int Find(const char* classId, qvl::Ref<vk::I3DRendererFactory>* out)
    {
        return Registry()->GetFactory(classId, out->OutParam());
    }
};

TEST_F(FactoryRegistry, FindsTheFirstFactoryOfAClassIdentifierByItsWholeText)
{
    qvl::Ref<CFactory> osg(new CFactory(kOsg, "Default Fast Renderer"));
    qvl::Ref<CFactory> optix(new CFactory(kOptix, "GPU Inclusions Renderer"));
    // Repeats the OSG identifier on purpose: the lookup must return the first factory, while the
    // listing must still show both.
    qvl::Ref<CFactory> second(new CFactory(kOsg, "A second OSG kind"));
    ASSERT_EQ(Wire({osg, optix, second}), 0);

    qvl::Ref<vk::I3DRendererFactory> found;
    ASSERT_EQ(Find(kOsg, &found), 0);
    EXPECT_TRUE(qvl::SameObject(found.Get(), osg->Face()));
    ASSERT_EQ(Find(kOptix, &found), 0);
    EXPECT_TRUE(qvl::SameObject(found.Get(), optix->Face()));
    // Near misses of the identifier: other case, a trailing space and the empty text. None may
    // match, and the output reference must stay null.
    for (const char* near : {"com.velquor.vk.cosgrenderer/1.0", "com.velquor.vk.COSGRenderer/1.0 ", ""}) {
        qvl::Ref<vk::I3DRendererFactory> none;
        EXPECT_EQ(Find(near, &none), qvl::STATUS_FAIL) << near;
        EXPECT_FALSE(none);
    }
    // Null arguments are told apart from an unknown identifier by their own status.
    EXPECT_EQ(Find(nullptr, &found), qvl::STATUS_PRECONDITION);
    EXPECT_EQ(Registry()->GetFactory(kOsg, nullptr), qvl::STATUS_PRECONDITION);

    // Each call makes a collection of its own, in the listed order.
    qvl::Ref<qvl::ICollection> a;
    qvl::Ref<qvl::ICollection> b;
    ASSERT_EQ(Registry()->GetFactories(a.OutParam()), 0);
    ASSERT_EQ(Registry()->GetFactories(b.OutParam()), 0);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(Ids(a.Get()), (std::vector<std::string>{kOsg, kOptix, kOsg}));
    // Growing one collection to four entries must leave the other at three, which proves that they
    // share no storage.
    a->Add(optix->Face());
    EXPECT_EQ(Ids(b.Get()).size(), 3u);
    EXPECT_EQ(Registry()->GetFactories(nullptr), qvl::STATUS_NULL_POINTER);
}

TEST_F(FactoryRegistry, AProviderWithoutTheFactoryInterfaceEndsTheListing)
{
    qvl::Ref<CFactory> osg(new CFactory(kOsg, "Default Fast Renderer"));
    // The last argument makes this factory refuse I3DRendererFactory1, so its proxy and object are
    // fine but the final query in the registry's loop fails.
    qvl::Ref<CFactory> old(new CFactory("old", "Old", true, false));
    qvl::Ref<CFactory> optix(new CFactory(kOptix, "GPU Inclusions Renderer"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Wire({osg, old, optix}), qvl::STATUS_FAIL);
    // The 26 is the literal passed to that check in the registry, not a real line position; change
    // both together.
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "QVL_RETURN_FAIL_IF_NULL: [Src/RendererFactoryAggregatorPlugin:26]"),
              std::string::npos);
    qvl::Ref<qvl::ICollection> listed;
    Registry()->GetFactories(listed.OutParam());
    // The factory before the failing one stays listed, the one after it was never reached.
    EXPECT_EQ(Ids(listed.Get()), (std::vector<std::string>{kOsg}));
}

TEST_F(FactoryRegistry, WithoutFactoriesNothingIsFoundAndAfterShutdownNothingIsListed)
{
    ASSERT_EQ(Wire({}), 0);
    qvl::Ref<vk::I3DRendererFactory> found;
    EXPECT_EQ(Find(kOsg, &found), qvl::STATUS_FAIL);
    qvl::Ref<qvl::ICollection> listed;
    ASSERT_EQ(Registry()->GetFactories(listed.OutParam()), 0);
    // An empty registry still gives a collection, in contrast to the null one after shutdown
    // below.
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->GetCount(), 0);

    Unwire();
    qvl::Ref<qvl::ICollection> after;
    // Unwire has also released the collection factory, so the call succeeds without a list to hand
    // out.
    EXPECT_EQ(Registry()->GetFactories(after.OutParam()), 0);
    EXPECT_FALSE(after);
}

// Runs the plug-in against a test host with one tab holding a plain layer and a 3D model layer.
// The accordion double keeps the widget it was given, through which the tests reach the combo.
class RenderingPanel : public ::testing::Test {
protected:
    ToolsWiring wiring;
    qvl::Ref<CAccordion> accordion{new CAccordion};
    qvl::Ref<CEnginePickPlugin> plugin;
    qvl::Ref<CFactory> osg{new CFactory(kOsg, "Default Fast Renderer")};
    qvl::Ref<CFactory> optix{new CFactory(kOptix, "GPU Inclusions Renderer")};
    qvl::Ref<vk::CTriModel> model{new vk::CTriModel(new osg::Group, "stone")};
    qvl::Ref<CModelLayer> layer;
    qvl::Ref<tabstest::CTestLayer> plain{new tabstest::CTestLayer("plain")};
    CTestView* view = nullptr;

    void SetUp() override
    {
        // The registry comes first, because the layer is given it and makes its renderers through
        // it.
        ASSERT_EQ(Wire({osg, optix}), 0);
        layer = new CModelLayer(qvl::QueryRef<vk::IData>(static_cast<vk::ITriModel1*>(model.Get())).Get(),
                                Registry().Get());
        // Stands in for the host's accordion lookup and checks the tab asked for. The double is
        // handed out as a new reference, which the plug-in's Ref releases.
        wiring.host->accordion = [this](const char* tab, vk::IAccordion** out) {
            EXPECT_STREQ(tab, "com.velquor.vk.client.view.data/1.0");
            *out = qvl::Ref<vk::IAccordion>(accordion.Get()).Detach();
            return 0;
        };
        CEnginePickPlugin::GetInstance(&plugin);
        qvltest::SetImport(plugin.Get(), "Application", wiring.Application());
        // The application import has to be set by now: Initialize takes the tabs area from it and
        // connects to its selection event.
        ASSERT_EQ(plugin->Initialize(), 0);
        wiring.AddTab(1);
        view = wiring.firstViews.back().Get();
        view->AddLayer(plain.Get());
        view->AddLayer(layer->AsLayer());
        Pump();
    }
    void TearDown() override
    {
        // The plug-in lets go of its panel and event connection before its imports and the
        // registry are taken away.
        plugin->Uninitialize();
        plugin->ReleaseImports();
        Unwire();
    }
    // Pumps after selecting, so the plug-in's handler has run and the panel is up to date on
    // return.
    void Select(std::vector<vk::IDataViewLayer*> layers)
    {
        qvl::Ref<qvl::ICollection> chosen(new qvl::Collection);
        for (vk::IDataViewLayer* chosenLayer : layers)
            chosen->Add(chosenLayer);
        view->SelectLayers(chosen.Get(), true);
        Pump();
    }
    // Gives null unless the plug-in holds a panel and the accordion shows the expected widget, so
    // a leftover widget alone does not count.
    QComboBox* Combo()
    {
        auto* panel = qobject_cast<C3DViewLayerSettings*>(accordion->shown.data());
        return plugin->Panel() != nullptr && panel != nullptr ? panel->Engines() : nullptr;
    }
};

TEST_F(RenderingPanel, OffersTheEnginesThatAcceptTheModelAndShowsTheLayersOne)
{
    // Chosen before the panel exists, so this is the single switch counted below.
    layer->SetRendererByClassId(kOptix);
    Select({layer->AsLayer()});
    ASSERT_NE(Combo(), nullptr);
    EXPECT_EQ(accordion->titles.back(), "3D Rendering");
    EXPECT_EQ(accordion->ids.back(), "com.velquor.vk.client.panel.renderingstyle/1.0");
    EXPECT_EQ(accordion->shown->objectName().toStdString(), "Settings3DLayer");
    ASSERT_EQ(Combo()->count(), 2);
    EXPECT_EQ(Combo()->itemText(0).toStdString(), "Default Fast Renderer");
    EXPECT_EQ(Combo()->itemData(0).toString().toStdString(), kOsg);
    // The combo follows the registry's order: OSG at 0, OptiX at 1.
    EXPECT_EQ(Combo()->currentIndex(), 1);
    EXPECT_EQ(layer->switches, 1);  // showing the engine asks nothing of the layer

    // A factory that declines the model has no entry.
    optix->accepts = false;
    // Selecting again builds a new panel, which asks the factories afresh. Only OSG is left, and
    // as the layer still uses the declined engine no entry is current.
    Select({layer->AsLayer()});
    ASSERT_EQ(Combo()->count(), 1);
    EXPECT_EQ(Combo()->currentIndex(), -1);
}

TEST_F(RenderingPanel, PickingAnEngineSwitchesTheLayerOnceAndOutsideChangesMoveTheChoice)
{
    layer->SetRendererByClassId(kOsg);
    Select({layer->AsLayer()});
    ASSERT_NE(Combo(), nullptr);
    // The setup call above has already been counted, so later checks are made relative to this
    // value.
    const int before = layer->switches;
    // Qt emits the index change inside this call, so the layer has been switched before any event
    // is pumped.
    Combo()->setCurrentIndex(1);
    EXPECT_EQ(layer->switches, before + 1);
    Pump();  // the layer's RendererUpdated comes back
    EXPECT_EQ(Combo()->currentIndex(), 1);
    // The layer's own notification must not be taken for a new pick, or the count would rise a
    // second time.
    EXPECT_EQ(layer->switches, before + 1);

    // A change made elsewhere moves the choice without calling back.
    layer->SetRendererByClassId(kOsg);
    Pump();
    EXPECT_EQ(Combo()->currentIndex(), 0);
    // One switch from the pick and one from the direct call; a panel that called back would make
    // it three.
    EXPECT_EQ(layer->switches, before + 2);
}

TEST_F(RenderingPanel, LockedLayersDisableTheChoice)
{
    // Set before the selection to check the state read at construction; the unlock below checks
    // the notification path.
    view->layersLocked = true;
    Select({layer->AsLayer()});
    ASSERT_NE(Combo(), nullptr);
    EXPECT_FALSE(Combo()->isEnabled());
    view->SetLayersLocked(false);
    Pump();
    EXPECT_TRUE(Combo()->isEnabled());
}

TEST_F(RenderingPanel, OnlyASingleSelected3DModelLayerHasThePanel)
{
    Select({layer->AsLayer()});
    EXPECT_NE(plugin->Panel(), nullptr);
    // QPointer turns null when the widget is destroyed, which lets the test see that losing the
    // selection deletes the panel and does not merely hide it.
    QPointer<QWidget> first = accordion->shown;
    Select({plain.Get()});
    EXPECT_EQ(plugin->Panel(), nullptr);
    EXPECT_TRUE(first.isNull());
    // A 3D model layer among several selected ones is not enough.
    Select({layer->AsLayer(), plain.Get()});
    EXPECT_EQ(plugin->Panel(), nullptr);
    Select({layer->AsLayer()});
    EXPECT_NE(plugin->Panel(), nullptr);
    plugin->Uninitialize();
    EXPECT_EQ(plugin->Panel(), nullptr);
    // Selecting after Uninitialize must not bring the panel back, since the event connection is
    // gone.
    Select({layer->AsLayer()});
    EXPECT_EQ(plugin->Panel(), nullptr);
}

TEST_F(RenderingPanel, ALayerWithoutARendererShowsNoEngineUntilOneIsPicked)
{
    Select({layer->AsLayer()});
    ASSERT_NE(Combo(), nullptr);
    ASSERT_EQ(Combo()->count(), 2);
    // The layer double starts without a renderer, so no row matches although both engines are
    // offered.
    EXPECT_EQ(Combo()->currentIndex(), -1);
    const int before = layer->switches;
    Combo()->setCurrentIndex(1);
    EXPECT_EQ(layer->switches, before + 1);
    Pump();
    EXPECT_EQ(Combo()->currentIndex(), 1);
}

TEST_F(RenderingPanel, AModelLayerWhoseDataIsNoModelGetsAnEmptyEnabledChoice)
{
    // Null data makes a layer that has the 3D interface but no model to offer to the factories.
    qvl::Ref<CModelLayer> empty(new CModelLayer(nullptr, Registry().Get()));
    view->AddLayer(empty->AsLayer());
    Pump();
    testing::internal::CaptureStdout();
    Select({empty->AsLayer()});
    const std::string printed = testing::internal::GetCapturedStdout();
    // Filling the combo stops at this check, yet the panel is still shown, with an empty combo
    // that stays enabled.
    EXPECT_NE(printed.find("QVL_ASSERT_AND_RETURN_IF_NULL: [Src/C3DViewLayerSettings:38]"), std::string::npos)
        << printed;
    ASSERT_NE(Combo(), nullptr);
    EXPECT_EQ(Combo()->count(), 0);
    EXPECT_TRUE(Combo()->isEnabled());
}

// The registry is registered first and made the table; the panel's plug-in
// comes second, and goes first at unload.
TEST(EnginePickLibrary, HandsOutTheRegistryAndThePanelPlugInAndPrintsItsTableOnce)
{
    // Loads the built library itself, so this covers the export table, which the tests above
    // bypass by using the classes directly.
    const toolstest::PluginLifeLines lines =
        toolstest::LoadAndUnload(QVL_PLUGIN_DIR, "EnginePick.qvllib", [](void* handle) {
            toolstest::ExpectOneObjectPerExport(
                handle, {"com.velquor.vk.CRendererFactoryAggregatorPlugin/1.0", "com.velquor.vk.CEnginePickPlugin/1.0"},
                "com.velquor.vk.client.I3DRendererFactoryAggregator/1.0");
        });
    ASSERT_TRUE(lines.loaded) << dlerror();
    // Compared as whole text, so a second table or any extra output during loading fails too.
    EXPECT_EQ(lines.load, "PlugDLL created\n");
    EXPECT_EQ(lines.unload, "PlugDLL deleted\n");
}

}  // namespace
