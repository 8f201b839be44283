// The panel widget alone: its items, what it tells when the operator picks a
// preset, and its three operations.
#include "StoneViewPresets.h"

#include "TestApplication.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Panel {
    Panel()
    {
        TestApplication();
        QObject::connect(&widget, &StoneViewPresets::PresetChanged,
                         [this](stoneview::Preset preset) { told.push_back(preset); });
    }
    QComboBox* Presets() const { return widget.findChild<QComboBox*>("comboBoxPresets"); }
    QLabel* Hint() const { return widget.findChild<QLabel*>("labelSelectLayerWithStone"); }
    StoneViewPresets widget;
    std::vector<int> told;
};

TEST(StoneViewPresetsWidget, OffersThreePresetsAndTellsEachPick)
{
    Panel panel;
    ASSERT_NE(nullptr, panel.Presets());
    ASSERT_EQ(3, panel.Presets()->count());
    const char* texts[] = {"Model + Inclusions Fast", "Only model", "Model + Precise Inclusions"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i], panel.Presets()->itemText(i).toStdString());
        EXPECT_EQ(i, panel.Presets()->itemData(i, Qt::UserRole).toInt());
    }
    EXPECT_EQ(0, panel.Presets()->currentIndex());
    EXPECT_TRUE(panel.Presets()->isVisibleTo(&panel.widget));
    EXPECT_FALSE(panel.Hint()->isVisibleTo(&panel.widget));
    EXPECT_EQ("Please, select layer with stone part", panel.Hint()->text().toStdString());

    // A pick of the operator, the same pick again, and the presets chosen by
    // the plug-in: each change is told once, no change and no item never.
    const struct {
        int index;   // the operator's pick, or -1
        int preset;  // else the preset selected, or -1
        int told;    // the preset told, or -1
        int currentAfter;
    } steps[] = {
        {2, -1, 2, 2},
        {2, -1, -1, 2},
        {-1, stoneview::OnlyModel, 1, 1},
        {-1, stoneview::OnlyModel, -1, 1},
        {-1, stoneview::Photorealistic, -1, -1},
        {-1, stoneview::ModelInclusionsFast, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.index << " / " << step.preset);
        panel.told.clear();
        if (step.index >= 0)
            panel.Presets()->setCurrentIndex(step.index);
        else
            EXPECT_EQ(0, panel.widget.SelectPreset(static_cast<stoneview::Preset>(step.preset)));
        ASSERT_EQ(step.told >= 0 ? 1u : 0u, panel.told.size());
        if (step.told >= 0) {
            EXPECT_EQ(step.told, panel.told[0]);
        }
        EXPECT_EQ(step.currentAfter, panel.Presets()->currentIndex());
    }
}

TEST(StoneViewPresetsWidget, LockingDisablesTheListAndTheHintReplacesIt)
{
    Panel panel;
    panel.widget.SetLayersLocked(true);
    EXPECT_FALSE(panel.Presets()->isEnabled());
    panel.widget.SetLayersLocked(false);
    EXPECT_TRUE(panel.Presets()->isEnabled());
    panel.widget.SetLayersLocked(true);
    panel.widget.ShowSelectLayerHint();
    EXPECT_FALSE(panel.Presets()->isVisibleTo(&panel.widget));
    EXPECT_FALSE(panel.Presets()->isEnabled());
    EXPECT_TRUE(panel.Hint()->isVisibleTo(&panel.widget));
}

}  // namespace
