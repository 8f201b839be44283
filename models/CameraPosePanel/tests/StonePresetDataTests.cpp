// The presets a view keeps: names, entries, deep copies of the list, and an
// entry that keeps its model alive.
#include "StonePresetData.h"

#include "PresetRig.h"

namespace {

using namespace presettest;
using stoneview::CStonePresetData;
using stoneview::CStonePresetDataVector;
using stoneview::IStonePresetData;

TEST(PresetName, EachPresetHasItsTextAndOthersAreUnknown)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Model + Inclusions Fast"}, {1, "Only model"},     {2, "Model + Precise Inclusions"},
        {3, "Photorealistic"},          {4, "Unknown preset"}, {-1, "Unknown preset"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, stoneview::PresetName(c.first)) << c.first;
}

using PresetDataTest = PresetTest;

TEST_F(PresetDataTest, ClonesShareTheModelAndKeepTheirOwnPreset)
{
    Ref<IStonePresetData> entry(new CStonePresetData(stone.Get(), stoneview::OnlyModel));
    Ref<qvl::IObject> cloned;
    ASSERT_EQ(0, qvl::QueryRef<qvl::ICloneable>(entry.Get())->Clone(cloned.OutParam()));
    Ref<IStonePresetData> copy = qvl::QueryRef<IStonePresetData>(cloned.Get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(entry->GetModel().Get(), copy->GetModel().Get());
    copy->SetPreset(stoneview::ModelPreciseInclusions);
    EXPECT_EQ(stoneview::OnlyModel, entry->GetPreset());
    EXPECT_EQ(stoneview::ModelPreciseInclusions, copy->GetPreset());
    EXPECT_EQ(-4, qvl::QueryRef<qvl::ICloneable>(entry.Get())->Clone(nullptr));
    void* part = nullptr;
    EXPECT_EQ(-3, entry->QueryInterface("com.velquor.vk.client.IStonePresetData/2.0", &part));

    // The list is copied entry by entry, in order.
    Ref<CStonePresetDataVector> list(new CStonePresetDataVector);
    list->entries = {entry, copy};
    Ref<qvl::IObject> listCopy;
    ASSERT_EQ(0, list->Clone(listCopy.OutParam()));
    auto* copied = dynamic_cast<CStonePresetDataVector*>(qvl::QueryRef<qvl::ICloneable>(listCopy.Get()).Get());
    ASSERT_NE(nullptr, copied);
    ASSERT_EQ(2u, copied->entries.size());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(list->entries[i].Get(), copied->entries[i].Get());
        EXPECT_EQ(list->entries[i]->GetPreset(), copied->entries[i]->GetPreset());
        EXPECT_EQ(stone.Get(), copied->entries[i]->GetModel().Get());
    }

    // An empty list copies to a new empty list; without an output nothing is
    // handed out and the copy made is dropped.
    Ref<CStonePresetDataVector> empty(new CStonePresetDataVector);
    Ref<qvl::IObject> emptyCopy;
    ASSERT_EQ(0, empty->Clone(emptyCopy.OutParam()));
    EXPECT_NE(static_cast<qvl::IObject*>(static_cast<qvl::ICloneable*>(empty.Get())), emptyCopy.Get());
    EXPECT_EQ(-4, list->Clone(nullptr));
}

// An entry holds its model: the model lives as long as a view remembers a
// preset for it, and goes with the last entry (or copy) that holds it.
TEST_F(PresetDataTest, AnEntryKeepsItsModelAlive)
{
    Ref<vk::ITriModel1> closing = ModelFile(stonetest::StoneScene().get(), "closing.osgt");
    qvl::WeakRef<vk::ITriModel1> watch;
    watch = closing.Get();
    Ref<CStonePresetDataVector> list(new CStonePresetDataVector);
    list->entries.push_back(Ref<IStonePresetData>(new CStonePresetData(closing.Get(), stoneview::OnlyModel)));
    closing.Reset();
    EXPECT_TRUE(watch.Lock());
    EXPECT_EQ(list->entries[0]->GetModel().Get(), watch.Lock().Get());
    Ref<qvl::IObject> copy;
    EXPECT_EQ(0, list->Clone(copy.OutParam()));
    list.Reset();
    EXPECT_TRUE(watch.Lock());  // the copy shares the model
    copy.Reset();
    EXPECT_FALSE(watch.Lock());
}

}  // namespace
