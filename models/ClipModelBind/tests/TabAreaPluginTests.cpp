// The plug-in object on a real tab area: only the views that the tab area
// announces after Initialize get a linker.
#include "ClipModelBindPlugin.h"
#include "TrackballNavigatorInstrument.h"

#include "ModelTabRig.h"

#include "tabs/ViewTab.h"

namespace {

using clipmodelbind::CClipModelBindPlugin;
using modeltabtest::ModelTabTest;
using qvl::Ref;

class PluginOnTabs : public ModelTabTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the plug-in is wired and
        // released while the tab area is still there.
        ModelTabTest::SetUp();
        CViewTabsArea* tabs = area.Get();
        // The callback captures a plain pointer and holds no reference of its own; Detach gives
        // the caller a reference that the caller must release.
        wiring.host->viewTabsArea = [tabs](vk::IViewTabsArea** out) {
            *out = Ref<vk::IViewTabsArea>(static_cast<vk::IViewTabsArea*>(tabs)).Detach();
            return 0;
        };
        CClipModelBindPlugin::GetInstance(&plugin);
        plugin->SetImport(
            "Application",
            Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<vk::IApplication*>(wiring.host.Get()))).Get());
    }
    void TearDown() override
    {
        Ref<clipmodelbind::CTrackballNavigatorInstrument> instrument;
        clipmodelbind::CTrackballNavigatorInstrument::GetInstance(&instrument);
        // Takes away whatever controller a test left in the instrument before the plug-in is shut
        // down.
        instrument->SetController(nullptr);
        plugin->Uninitialize();
        plugin->ReleaseImports();
        ModelTabTest::TearDown();
    }

    // The lookup must return 0 for linked and unlinked views alike; only whether the object found
    // is a 3D space generator tells them apart.
    bool Linked(qvl::IObject* view)
    {
        Ref<qvl::IObject> found;
        EXPECT_EQ(0, plugin->GetViewSpaceGenerator(view, found.OutParam()));
        return static_cast<bool>(qvl::QueryRef<vk::IView3DSpaceGenerator>(found.Get()));
    }

    Ref<CClipModelBindPlugin> plugin;
};

TEST_F(PluginOnTabs, ViewsThatExistBeforeInitializeGetNoLinker)
{
    ASSERT_EQ(0, plugin->Initialize());
    Deliver();
    for (int v = 0; v < tab->GetViewsCount(); ++v)
        EXPECT_FALSE(Linked(View(v))) << "view " << v;

    // A view the tab area adds afterwards is announced and linked.
    Ref<vk::IDataView> added;
    // The same plug-in and tab area are used on, so the only difference from the views above is
    // that this one arrives after Initialize.
    ASSERT_EQ(0, CViewTab::CreateEmptyView(&added));
    ASSERT_EQ(0, area->AddTab(added.Get()));
    Deliver();
    EXPECT_TRUE(Linked(qvl::QueryRef<vk::IDataView2>(added.Get()).Get()));
}

}  // namespace
