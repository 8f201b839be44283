// The panel's trackball switch over the real trackball of a real data view:
// the linker that every view gets (its plug-in is not in this tree yet, so a
// stand-in hands out one real linker per view) turns the view about the
// volume, and the switch is only offered while the trackball follows a node.
#include "PanelRig.h"

#include <Layers3DSpaceLinker.h>
#include <ProxyDouble.h>
#include <VariantFactory.h>

#include <QGroupBox>

#include <map>

namespace {

using clipmodelbind::CLayers3DSpaceLinker;
using qvl::Ref;

class CViewLinkers : public vk::I3DSpaceGenerator, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CViewLinkers)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::I3DSpaceGenerator>(vk::I3DSpaceGenerator::IID(), this),
                                    qvl::QueryPart<vk::I3DSpaceGenerator>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::I3DSpaceGenerator>(qvl::IObjectBase::IID(), this)});
    }
    int GetViewSpaceGenerator(qvl::IObject* view, qvl::IObject** out) override
    {
        Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view);
        if (!dataView) {
            *out = nullptr;
            return 0;
        }
        Ref<CLayers3DSpaceLinker>& linker = linkers[dataView.Get()];
        if (!linker)
            linker = new CLayers3DSpaceLinker(dataView.Get(), [] {
                Ref<qvl::VariantFactory> variants;
                qvl::VariantFactory::GetInstance(&variants);
                return Ref<qvl::IVariantFactory>(variants.Get());
            });
        *out = Ref<qvl::IObject>(static_cast<vk::IView3DSpaceGenerator*>(linker.Get())).Detach();
        return 0;
    }
    std::map<vk::IDataView2*, Ref<CLayers3DSpaceLinker>> linkers;
};

class TrackballTargetTest : public voxelpaneltest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        layer = AddModelLayer(0, scan.Get());
        // The view's own linker, as the linker plug-in gives every view.
        Ref<qvl::IObject> generator;
        linkers->GetViewSpaceGenerator(View(0), generator.OutParam());
        Deliver();
    }
    void AddImports() override
    {
        plugin->SetImport("SpaceGenerator", qvltest::ProxyOf(static_cast<vk::I3DSpaceGenerator*>(linkers.Get())).Get());
    }
    clipmodelbind::CMultiLayerTrackballController* Trackball()
    {
        return linkers->linkers.begin()->second->GetTrackball();
    }
    QGroupBox* Group()
    {
        return plugin->PanelWidget() ? plugin->PanelWidget()->findChild<QGroupBox*>("TrackballTargetGroup") : nullptr;
    }

    Ref<CViewLinkers> linkers{new CViewLinkers};
    Ref<vk::I3DModelDataViewLayer7> layer;
};

}  // namespace

TEST_F(TrackballTargetTest, TheViewTurnsAboutTheVolumeAndTheSwitchFollowsTheMode)
{
    Select(layer.Get());
    ASSERT_NE(Group(), nullptr);
    EXPECT_TRUE(Group()->isEnabled());
    EXPECT_EQ(Trackball()->GetManipulator()->getNode(), tile);
    EXPECT_EQ(plugin->SetTrackballTarget(false), 0);

    Trackball()->SetTrackballMode(vk::I3DSpaceTrackballViewController::ORIGIN);
    Deliver();
    EXPECT_FALSE(Group()->isEnabled());
    EXPECT_EQ(plugin->SetTrackballTarget(true), -1) << "the trackball turns about the origin";
    Trackball()->SetTrackballMode(vk::I3DSpaceTrackballViewController::SELECTED_NODE);
    Deliver();
    EXPECT_TRUE(Group()->isEnabled());

    // A panel built while the trackball turns about the origin offers no switch.
    Trackball()->SetTrackballMode(vk::I3DSpaceTrackballViewController::ORIGIN);
    Select(layer.Get());
    ASSERT_NE(Group(), nullptr);
    EXPECT_FALSE(Group()->isEnabled());
}
