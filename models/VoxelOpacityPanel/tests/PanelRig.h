// What the plug-in tests share: a real tab of real data views, the shell's
// real accordion behind the application host, a 3D model holding the ball
// scan, and the plug-in wired to them (imports added by the test first).
#pragma once

#include "VoxelOpacityPanelPlugin.h"

#include <ModelGraphs.h>
#include <ModelTabRig.h>
#include <PanelHost.h>
#include <VolumeRenderRig.h>

namespace voxelpaneltest {

using qvl::Ref;

class PanelTest : public modeltabtest::ModelTabTest {
protected:
    void SetUp() override
    {
        ModelTabTest::SetUp();
        CViewTabsArea* tabs = area.Get();
        host->viewTabsArea = [tabs](vk::IViewTabsArea** out) {
            *out = Ref<vk::IViewTabsArea>(static_cast<vk::IViewTabsArea*>(tabs)).Detach();
            return 0;
        };
        scanRoot = volumetest::MakeBallScan(8, &tile);
        scan = qvl::QueryRef<vk::ITriModel1>(modeltest::MakeModel(scanRoot.get(), "scan").Get());
        CVoxelOpacityPanelPlugin::GetInstance(&plugin);
        plugin->ReleaseImports();
        plugin->SetImport("Application", host->Import().Get());
        AddImports();
        ASSERT_EQ(0, plugin->Initialize());
    }
    void TearDown() override
    {
        plugin->Uninitialize();
        plugin->ReleaseImports();
        ModelTabTest::TearDown();
    }
    virtual void AddImports() {}
    // Selects the layer in the first view, as the operator does.
    void Select(vk::I3DModelDataViewLayer7* layer)
    {
        ASSERT_EQ(0, View(0)->SelectLayer(qvl::QueryRef<vk::IDataViewLayer>(layer).Get()));
        Deliver();
    }

    Ref<metatest::CPanelHost> host{new metatest::CPanelHost};
    osgVolume::VolumeTile* tile = nullptr;
    osg::ref_ptr<osg::Group> scanRoot;
    Ref<vk::ITriModel1> scan;
    Ref<CVoxelOpacityPanelPlugin> plugin;
};

}  // namespace voxelpaneltest
