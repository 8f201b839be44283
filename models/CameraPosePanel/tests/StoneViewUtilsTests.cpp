// Reading the marks of stone scenes written by OpenSceneGraph and read back
// by the model loader, and finding the stones of a real view.
#include "StoneViewUtils.h"

#include "PresetRig.h"
#include "StoneViewPresetsPlugin.h"

namespace {

using namespace presettest;
using stonetest::StoneMarks;

using StoneViewUtilsTest = PresetTest;

// The status of GetNode is dropped, so the pointer starts as null and a call that writes nothing
// yields null. The pointer holds no reference, so callers keep the model alive while they use the
// node.
osg::Node* Root(vk::ITriModel* model)
{
    osg::Node* root = nullptr;
    model->GetNode(&root);
    return root;
}

// The node of the loaded scene at a path of child indexes.
osg::Node* At(vk::ITriModel* model, std::initializer_list<unsigned int> path)
{
    // An empty path gives the root itself. No step is checked, so the path must exist in the
    // scene: {2} needs a root with at least three children.
    osg::Node* node = Root(model);
    for (unsigned int index : path)
        node = node->asGroup()->getChild(index);
    return node;
}

TEST_F(StoneViewUtilsTest, StonesAreGeodesMarkedRoughOrDiamondExactly)
{
    // Each scene also keeps the default inclusions group, so the "Inclusion" geode in it must not
    // turn a model into a stone. The empty mark of the unmarked case makes StoneScene set no
    // "ModelType" at all.
    const struct {
        const char* name;
        StoneMarks marks;
        bool stone;
    } cases[] = {
        {"rough", {}, true},
        {"diamond", {"Diamond"}, true},
        {"hidden rough", {"Rough", true}, true},
        {"lower case", {"diamond"}, false},
        {"trailing space", {"Rough "}, false},
        {"inclusions only", {"Inclusion"}, false},
        {"unmarked", {""}, false},
        {"mark on a group", {"Rough", false, true}, false},
    };
    Ref<CStoneViewPresetsPlugin> plugin;
    CStoneViewPresetsPlugin::GetInstance(&plugin);
    // Numbers the files so that each case loads a scene of its own.
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<vk::ITriModel1> model =
            ModelFile(stonetest::StoneScene(c.marks).get(), "scene" + std::to_string(file++) + ".osgt");
        ASSERT_TRUE(model);
        Ref<vk::IDataViewLayer> layer = AddStoneLayer(1, model.Get());
        // Starts as the opposite of the expected answer, so a call that returns 0 without writing
        // its output fails the test.
        bool stoneLayer = !c.stone;
        EXPECT_EQ(0, stoneview::IsStoneLayer(layer.Get(), &stoneLayer));
        EXPECT_EQ(c.stone, stoneLayer);
        // The view builder takes exactly the same models.
        bool buildable = !c.stone;
        EXPECT_EQ(0, plugin->CanBuildViewForData(qvl::QueryRef<vk::IData>(model.Get()).Get(), &buildable));
        EXPECT_EQ(c.stone, buildable);
    }
    bool answer = false;
    EXPECT_EQ(-7, plugin->CanBuildViewForData(nullptr, &answer));
    EXPECT_EQ(-7, plugin->CanBuildViewForData(qvl::QueryRef<vk::IData>(stone.Get()).Get(), nullptr));
    // A layer of another kind is no stone layer and no failure.
    Ref<vk::IDataViewLayer> none;
    EXPECT_EQ(0, stoneview::IsStoneLayer(none.Get(), &answer));
    EXPECT_FALSE(answer);
    // GetLayerModel is stricter than IsStoneLayer: here a null layer and a null output are an
    // error, not a plain "no".
    EXPECT_EQ(-7, stoneview::GetLayerModel(none.Get(), nullptr));
}

TEST_F(StoneViewUtilsTest, NodeIdsOfTheInclusionsGroupAndTheRoughNode)
{
    // Paths start at the root: child 0 is the stone geode or the group that carries its mark,
    // child 1 the first inclusions group, child 2 the second. With two inclusions groups the
    // expected path is therefore {2}. In the rough group case the stone below has no mark, so the
    // id found is the group's, although the same scene does not count as a stone in the test
    // above.
    const struct {
        const char* name;
        StoneMarks marks;
        std::initializer_list<unsigned int> rough;       // empty: none
        std::initializer_list<unsigned int> inclusions;  // empty: none
    } cases[] = {
        {"marked stone", {}, {0}, {1}},
        {"the last inclusions group wins", {"Rough", false, false, true, true}, {0}, {2}},
        {"a diamond is no rough node", {"Diamond"}, {}, {1}},
        {"a rough group counts here", {"Rough", false, true}, {0}, {1}},
        {"no inclusions", {"Rough", false, false, false}, {0}, {}},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<vk::ITriModel1> model =
            ModelFile(stonetest::StoneScene(c.marks).get(), "ids" + std::to_string(file++) + ".osgt");
        ASSERT_TRUE(model);
        // An empty path stands for "not found", which the lookups report as all bits set.
        const unsigned int rough = c.rough.size() ? stonetest::IdOf(At(model.Get(), c.rough)) : ~0u;
        const unsigned int inclusions = c.inclusions.size() ? stonetest::IdOf(At(model.Get(), c.inclusions)) : ~0u;
        EXPECT_EQ(rough, stoneview::FindRoughNodeId(model.Get()));
        EXPECT_EQ(inclusions, stoneview::FindInclusionsNodeId(model.Get()));
        // IdOf also answers all bits set for a node without an id, so the comparison above could
        // pass with nothing found. This check proves that the rough node really got an id.
        if (c.rough.size()) {
            EXPECT_NE(~0u, rough);
        }
    }
    EXPECT_EQ(~0u, stoneview::FindRoughNodeId(nullptr));
    EXPECT_EQ(~0u, stoneview::FindInclusionsNodeId(nullptr));
}

TEST_F(StoneViewUtilsTest, StonesOfAViewInTheOrderOfTheirFirstLayer)
{
    // The stone layers are added as stone, other, stone. Grouped by model this gives two entries:
    // the first with a1 and a2, the second with b alone. The later layer a2 joins the existing
    // entry and does not start a third.
    Ref<vk::ITriModel1> other = ModelFile(stonetest::StoneScene({"Diamond"}).get(), "other.osgt");
    Ref<vk::IDataViewLayer> a1 = AddStoneLayer(0);
    AddModelLayer(0);  // the plain cube: no stone, skipped
    Ref<vk::IDataViewLayer> b = AddStoneLayer(0, other.Get());
    Ref<vk::IDataViewLayer> a2 = AddStoneLayer(0);

    std::vector<stoneview::StoneModelLayers> stones;
    ASSERT_EQ(0, stoneview::CollectStoneModels(View(0), &stones));
    ASSERT_EQ(2u, stones.size());
    EXPECT_EQ(static_cast<vk::ITriModel*>(stone.Get()), stones[0].model.Get());
    ASSERT_EQ(2u, stones[0].layers.size());
    EXPECT_EQ(a1.Get(), stones[0].layers[0].Get());
    EXPECT_EQ(a2.Get(), stones[0].layers[1].Get());
    EXPECT_EQ(static_cast<vk::ITriModel*>(other.Get()), stones[1].model.Get());
    ASSERT_EQ(1u, stones[1].layers.size());
    EXPECT_EQ(b.Get(), stones[1].layers[0].Get());

    std::vector<Ref<vk::IDataViewLayer>> layers;
    ASSERT_EQ(0, stoneview::GetStoneModelLayers(View(0), other.Get(), &layers));
    EXPECT_EQ(1u, layers.size());
    // A model the view does not show leaves the list as it was.
    ASSERT_EQ(0, stoneview::GetStoneModelLayers(View(0), model.Get(), &layers));
    // Status 0 does not mean that layers were found: the one entry is still b from the call
    // before. A caller that wants to tell the difference must pass an empty list.
    EXPECT_EQ(1u, layers.size());
    EXPECT_EQ(-1, stoneview::CollectStoneModels(nullptr, &stones));
}

}  // namespace
