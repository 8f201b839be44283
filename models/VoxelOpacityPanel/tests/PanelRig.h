// The plug-in wired to the scan tab (imports added by the test first).
#pragma once

#include "VoxelOpacityPanelPlugin.h"

#include <ScanTabRig.h>

namespace voxelpaneltest {

using qvl::Ref;

class PanelTest : public volumetest::ScanTabTest {
protected:
    void SetUp() override
    {
        ScanTabTest::SetUp();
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

    Ref<CVoxelOpacityPanelPlugin> plugin;
};

}  // namespace voxelpaneltest
