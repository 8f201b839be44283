// A real tab of real data views behind an application host with the shell's
// real accordion, and a 3D model holding the ball scan: what the tests of
// both volume panel plug-ins stand on.
#pragma once

#include <ModelGraphs.h>
#include <ModelTabRig.h>
#include <PanelHost.h>
#include <VolumeRenderRig.h>

namespace volumetest {

class ScanTabTest : public modeltabtest::ModelTabTest {
protected:
    void SetUp() override
    {
        ModelTabTest::SetUp();
        CViewTabsArea* tabs = area.Get();
        host->viewTabsArea = [tabs](vk::IViewTabsArea** out) {
            *out = qvl::Ref<vk::IViewTabsArea>(static_cast<vk::IViewTabsArea*>(tabs)).Detach();
            return 0;
        };
        scanRoot = MakeBallScan(8, &tile);
        scan = qvl::QueryRef<vk::ITriModel1>(modeltest::MakeModel(scanRoot.get(), "scan").Get());
    }

    qvl::Ref<metatest::CPanelHost> host{new metatest::CPanelHost};
    osgVolume::VolumeTile* tile = nullptr;
    osg::ref_ptr<osg::Group> scanRoot;
    qvl::Ref<vk::ITriModel1> scan;
};

}  // namespace volumetest
