// The grid plug-in over the real tab area: the grid and its View-menu entries
// follow the single selected layer that knows its scale, Ctrl+G steps the
// levels, and the settings keep the grid's state from one selection to the
// next.
#include "LatticeOverlayPlugin.h"

#include "GridDoubles.h"
#include "PluginLibrary.h"
#include "ToolsWiring.h"

#include <EventLog.h>
#include <SettingsDouble.h>

#include <gtest/gtest.h>

using namespace toolstest;

namespace {

// A tab's test layer that also reports the size of its pixels.
class CMeasuredLayer : public tabstest::CTestLayer, public vk::IMeasuredDataViewLayer {
public:
    explicit CMeasuredLayer(double microns) : CTestLayer("measured"), microns(microns) {}
    QVL_IMPLEMENT_OBJECT(CMeasuredLayer)
    int QueryInterface(const char* id, void** out) override
    {
        if (std::string(id) == vk::IMeasuredDataViewLayer::IID()) {
            *out = static_cast<vk::IMeasuredDataViewLayer*>(this);
            AddRef();
            return 0;
        }
        return CTestLayer::QueryInterface(id, out);
    }
    int GetMicronsInPixel(double* out) override
    {
        *out = microns;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IMeasuredDataViewLayer, MicronsInPixelsUpdated, "MicronsInPixelsUpdated")
    vk::IDataViewLayer* AsLayer() { return static_cast<vk::IDataViewLayer*>(this); }
    double microns;
};

class GridPlugin : public ::testing::Test {
protected:
    ToolsWiring wiring;
    qvl::Ref<svctest::CTestSettings> settings{new svctest::CTestSettings};
    qvl::Ref<LatticeOverlayPlugin> plugin;
    qvl::Ref<vk::IViewTab7> tab;
    CTestView* view = nullptr;
    qvl::Ref<CMeasuredLayer> measured{new CMeasuredLayer(2.0)};
    qvl::Ref<tabstest::CTestLayer> plain{new tabstest::CTestLayer("plain")};

    void SetUp() override
    {
        LatticeOverlayPlugin::GetInstance(&plugin);
        qvltest::SetImport(plugin.Get(), "Application", wiring.Application());
        qvltest::SetImport(plugin.Get(), "ConfigFactory", static_cast<config::IConfigFactory*>(settings.Get()));
        ASSERT_EQ(plugin->Initialize(), 0);
        tab = wiring.AddTab(1);
        view = wiring.firstViews.back().Get();
        view->AddLayer(measured->AsLayer());
        view->AddLayer(plain.Get());
        Pump();
    }
    void TearDown() override
    {
        plugin->Uninitialize();
        plugin->ReleaseImports();
    }
    void Select(std::vector<vk::IDataViewLayer*> layers)
    {
        qvl::Ref<qvl::ICollection> chosen(new qvl::Collection);
        for (vk::IDataViewLayer* layer : layers)
            chosen->Add(layer);
        view->SelectLayers(chosen.Get(), true);
        Pump();
    }
    int Entries() { return wiring.viewMenu->actions().size(); }
    bool OnView() const
    {
        return plugin->Overlay() != nullptr &&
               qvl::SameObject(plugin->View(), static_cast<vk::IInternalDataView*>(view));
    }
    bool StoredEnabled()
    {
        bool enabled = false;
        settings->GetBool("LatticeOverlay\\Enabled", &enabled, 0);
        return enabled;
    }
    int StoredLevel()
    {
        int level = -100;
        settings->GetInt("LatticeOverlay\\DisplayLevel", &level, 0);
        return level;
    }
};

TEST_F(GridPlugin, GridAndEntriesFollowTheSingleSelectedMeasuredLayer)
{
    // Nothing before a measured layer is selected.
    EXPECT_EQ(plugin->Overlay(), nullptr);
    EXPECT_EQ(Entries(), 0);

    Select({measured->AsLayer()});
    EXPECT_TRUE(OnView());
    ASSERT_EQ(Entries(), 3);
    EXPECT_EQ(wiring.viewMenu->actions()[0]->text().toStdString(), "Show &Grid");
    EXPECT_EQ(wiring.viewMenu->actions()[0]->shortcut(), QKeySequence("Ctrl+Shift+G"));
    EXPECT_EQ(wiring.viewMenu->actions()[1]->text().toStdString(), "&Next Grid Info");
    EXPECT_EQ(wiring.viewMenu->actions()[1]->shortcut(), QKeySequence("Ctrl+G"));
    EXPECT_TRUE(wiring.viewMenu->actions()[2]->isSeparator());
    // First use: off, at the scale bar.
    EXPECT_FALSE(plugin->ShowGridAction()->isChecked());
    EXPECT_FALSE(plugin->Overlay()->IsEnabled());
    EXPECT_EQ(plugin->Overlay()->GetDisplayLevel(), 0);

    // The same layer again: a new overlay, and still one set of entries.
    LatticeOverlayOverlay* first = plugin->Overlay();
    qvl::Ref<LatticeOverlayOverlay> keep(first);
    Select({measured->AsLayer()});
    EXPECT_NE(plugin->Overlay(), first);
    EXPECT_EQ(Entries(), 3);

    // A layer without a scale, or two layers, take the grid away.
    Select({plain.Get()});
    EXPECT_EQ(plugin->Overlay(), nullptr);
    EXPECT_EQ(Entries(), 0);
    Select({measured->AsLayer()});
    Select({measured->AsLayer(), plain.Get()});
    EXPECT_EQ(plugin->Overlay(), nullptr);
    EXPECT_EQ(Entries(), 0);
}

TEST_F(GridPlugin, NextGridInfoCyclesLevelsAndSwitchesTheGridOffPastTheGrid)
{
    qvl::Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    plugin->ShowGridEvent(events.Get(), 0, true);
    plugin->NextGridInfoEvent(events.Get(), 0, true);
    Select({measured->AsLayer()});
    const int storedLevel = StoredLevel();
    QAction* next = plugin->NextGridInfoAction();
    ASSERT_NE(next, nullptr);

    // Off: the first press switches the grid on and keeps the level.
    next->trigger();
    EXPECT_TRUE(plugin->Overlay()->IsEnabled());
    EXPECT_TRUE(plugin->ShowGridAction()->isChecked());
    EXPECT_EQ(plugin->Overlay()->GetDisplayLevel(), 0);
    EXPECT_EQ(events->Count("ShowGrid"), 1);
    EXPECT_EQ(events->Count("NextGridInfo"), 0);

    const struct {
        int level;
        bool on;
    } presses[] = {{1, true}, {2, true}, {0, false}, {0, true}};
    for (const auto& p : presses) {
        plugin->NextGridInfoAction()->trigger();
        EXPECT_EQ(plugin->Overlay()->GetDisplayLevel(), p.level);
        EXPECT_EQ(plugin->Overlay()->IsEnabled(), p.on);
        EXPECT_EQ(plugin->ShowGridAction()->isChecked(), p.on);
    }
    EXPECT_EQ(events->Count("NextGridInfo"), 3);

    // Nothing is written until the grid is detached.
    EXPECT_EQ(StoredLevel(), storedLevel);
    EXPECT_FALSE(StoredEnabled());
    next->trigger();  // level 1, on
    Select({plain.Get()});
    EXPECT_TRUE(StoredEnabled());
    EXPECT_EQ(StoredLevel(), 1);
    plugin->ShowGridEvent(events.Get(), 0, false);
    plugin->NextGridInfoEvent(events.Get(), 0, false);
}

TEST_F(GridPlugin, StoredStateIsTakenAsItStandsAtTheNextAttach)
{
    // The first layer of the view was selected as it came: the grid that
    // was attached then writes its state when it goes.
    Select({plain.Get()});
    settings->SetBool("LatticeOverlay\\Enabled", true);
    settings->SetInt("LatticeOverlay\\DisplayLevel", 7);
    Select({measured->AsLayer()});
    EXPECT_TRUE(plugin->ShowGridAction()->isChecked());
    EXPECT_TRUE(plugin->Overlay()->IsEnabled());
    EXPECT_EQ(plugin->Overlay()->GetDisplayLevel(), 7);
    plugin->NextGridInfoAction()->trigger();
    EXPECT_EQ(plugin->Overlay()->GetDisplayLevel(), 0);

    // Uninitialize writes nothing.
    plugin->ShowGridAction()->trigger();  // off
    plugin->Uninitialize();
    EXPECT_TRUE(StoredEnabled());
    EXPECT_EQ(StoredLevel(), 7);
}

TEST(LatticeOverlayLibrary, HandsOutTheGridPlugInAloneAndPrintsItsTableOnce)
{
    const toolstest::PluginLifeLines lines =
        toolstest::LoadAndUnload(QVL_PLUGIN_DIR, "LatticeOverlay.qvllib", [](void* handle) {
            toolstest::ExpectOneObjectPerExport(handle, {"com.velquor.vk.LatticeOverlayPlugin/1.0"},
                                                "com.velquor.vk.LatticeOverlayOverlay/1.0");
        });
    ASSERT_TRUE(lines.loaded) << dlerror();
    EXPECT_EQ(lines.load, "PlugDLL created\n");
    EXPECT_EQ(lines.unload, "PlugDLL deleted\n");
}

}  // namespace
