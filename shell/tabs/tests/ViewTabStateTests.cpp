// The tab state: its JSON members, loading with and without the optional
// list, copies, and the deserializer factory.
#include "TabsWiring.h"

#include "tabs/ViewTabState.h"

#include <qvl/utils/QVLSerializerUtils.h>

#include "StateDocuments.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

namespace {

// The wiring is a fixture member, so gtest builds a fresh one for each test and nothing imported
// into it carries over from one test to the next.
class ViewStateTest : public ::testing::Test {
protected:
    rapidjson::Document Written(qvl::IObject* object)
    {
        return shelltest::WrittenState(object, shellcore::Serializers().Get());
    }

    template <class Factory>
    qvl::Ref<qvl::IObject> Read(const char* serid, const std::string& members, int* result)
    {
        return shelltest::ReadState(serid, members, shellcore::Serializers().Get(), result);
    }

    tabstest::TabsWiring wiring;
};

const rapidjson::Value& Obj(const rapidjson::Document& doc) { return shelltest::StateMembers(doc); }

// Keeps the order and the duplicates of the values. Each variant's own Ref ends with its Add
// statement, after which only the list holds the variant.
qvl::Ref<qvl::ICollection> Ints(std::initializer_list<int> values)
{
    qvl::Ref<qvl::ICollection> list(new qvl::Collection());
    for (int v : values)
        list->Add(qvl::VariantFactory::Instance()->CreateInt(v).Get());
    return list;
}

}  // namespace

TEST_F(ViewStateTest, NewTabStateWritesItsDefaults)
{
    qvl::Ref<CViewTabState> state(new CViewTabState());
    rapidjson::Document doc = Written(static_cast<vk::IViewTabState1*>(state.Get()));
    const rapidjson::Value& obj = Obj(doc);
    EXPECT_STREQ(obj["serid"].GetString(), vk::kViewTabStateSerId);
    EXPECT_EQ(obj["viewLayoutType"].GetInt(), 1);
    EXPECT_EQ(obj["activeViewIndex"].GetInt(), -1);
    EXPECT_EQ(obj["selectedLayerViewIndex"].GetInt(), -1);
    EXPECT_EQ(obj["selectedLayerIndex"].GetInt(), -1);
    EXPECT_TRUE(obj["selectedLayersIndexes"].IsArray());
    EXPECT_EQ(obj["selectedLayersIndexes"].Size(), 0u);
}

TEST_F(ViewStateTest, SingleSelectedLayerIsDerivedFromTheList)
{
    qvl::Ref<CViewTabState> state(new CViewTabState());
    int view = 0, layer = 0;
    // One selected layer is stored as a one-item list, and the single index is read back from it:
    // 5 gives 5.
    state->SetSelectedLayer(2, 5);
    state->GetSelectedLayer(&view, &layer);
    EXPECT_EQ(view, 2);
    EXPECT_EQ(layer, 5);

    // With three items there is no single layer to name, so the single index reads -1 while the
    // list keeps all of 4, 0, 4, duplicate included.
    ASSERT_EQ(state->SetSelectedLayers(1, Ints({4, 0, 4}).Get()), 0);
    state->GetSelectedLayer(&view, &layer);
    EXPECT_EQ(view, 1);
    EXPECT_EQ(layer, -1);
    rapidjson::Document doc = Written(static_cast<vk::IViewTabState1*>(state.Get()));
    EXPECT_EQ(Obj(doc)["selectedLayerIndex"].GetInt(), -1);
    ASSERT_EQ(Obj(doc)["selectedLayersIndexes"].Size(), 3u);
    EXPECT_EQ(Obj(doc)["selectedLayersIndexes"][2].GetInt(), 4);

    // Setting -1 stores a list with the one item -1, not an empty list. Loading a document that
    // has -1 and no list gives an empty one instead.
    state->SetSelectedLayer(0, -1);
    state->GetSelectedLayer(&view, &layer);
    EXPECT_EQ(layer, -1);
    doc = Written(static_cast<vk::IViewTabState1*>(state.Get()));
    ASSERT_EQ(Obj(doc)["selectedLayersIndexes"].Size(), 1u);
    EXPECT_EQ(Obj(doc)["selectedLayersIndexes"][0].GetInt(), -1);

    // A list item that is no int variant leaves the list empty.
    qvl::Ref<qvl::ICollection> bad = Ints({1});
    // The valid 1 stands before the null item, so the count of 0 below shows that the items
    // accepted before the failure are dropped too.
    bad->Add(nullptr);
    EXPECT_EQ(state->SetSelectedLayers(3, bad.Get()), qvl::STATUS_NULL_POINTER);
    qvl::Ref<qvl::ICollection> read;
    state->GetSelectedLayers(&view, read.OutParam());
    EXPECT_EQ(read->GetCount(), 0);
    EXPECT_EQ(state->GetSelectedLayers(&view, nullptr), qvl::STATUS_PRECONDITION);
}

TEST_F(ViewStateTest, TabStatesWithoutTheListFallBackToTheSingleIndex)
{
    struct Case {
        int selected;
        std::vector<int> list;
    };
    // Only the 3 becomes a one-item list. An index of 0 ends in an empty list just as -1 does, so
    // a document without the list cannot express that layer 0 is selected.
    for (const Case& c : {Case{3, {3}}, Case{0, {}}, Case{-1, {}}}) {
        // Starts at a failing value, so the 0 expected below must have been written by the read.
        int result = -1;
        const std::string members =
            "\"viewLayoutType\":2,\"activeViewIndex\":1,\"selectedLayerViewIndex\":0,"
            "\"selectedLayerIndex\":" +
            std::to_string(c.selected);
        qvl::Ref<qvl::IObject> object = Read<CViewTabStateFactory>(vk::kViewTabStateSerId, members, &result);
        ASSERT_EQ(result, 0) << c.selected;
        qvl::Ref<vk::IViewTabState1> state = qvl::QueryRef<vk::IViewTabState1>(object.Get());
        ASSERT_TRUE(state);
        int view = 0;
        qvl::Ref<qvl::ICollection> list;
        state->GetSelectedLayers(&view, list.OutParam());
        std::vector<int> got;
        for (int i = 0; i < list->GetCount(); ++i) {
            int v = 0;
            list->GetItemRef<qvl::IVariant>(i)->GetInt(&v);
            got.push_back(v);
        }
        EXPECT_EQ(got, c.list) << c.selected;
    }
    // Starts at success for the opposite reason: the negative value must come from the read. The
    // document lacks activeViewIndex, which, unlike the list, is required, and a failed read hands
    // out no object.
    int result = 0;
    qvl::Ref<qvl::IObject> missing = Read<CViewTabStateFactory>(
        vk::kViewTabStateSerId, "\"viewLayoutType\":2,\"selectedLayerViewIndex\":0,\"selectedLayerIndex\":1", &result);
    EXPECT_LT(result, 0);
    EXPECT_FALSE(missing);
}

TEST_F(ViewStateTest, CopiesKeepEveryValue)
{
    qvl::Ref<CViewTabState> tab(new CViewTabState());
    // Layout 3 and view 1 differ from the defaults 1 and -1, so a Clone that returned a new state
    // without copying would be noticed.
    tab->SetViewLayoutType(3);
    tab->SetSelectedLayers(1, Ints({2, 0}).Get());
    qvl::Ref<qvl::IObject> tabCopy;
    ASSERT_EQ(tab->Clone(tabCopy.OutParam()), 0);
    qvl::Ref<vk::IViewTabState1> t = qvl::QueryRef<vk::IViewTabState1>(tabCopy.Get());
    ASSERT_TRUE(t);
    int layout = 0, view = 0;
    qvl::Ref<qvl::ICollection> list;
    t->GetViewLayoutType(&layout);
    t->GetSelectedLayers(&view, list.OutParam());
    EXPECT_EQ(layout, 3);
    EXPECT_EQ(view, 1);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(tab->Clone(nullptr), qvl::STATUS_NULL_POINTER);
}
