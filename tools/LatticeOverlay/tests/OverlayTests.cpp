// The grid overlay over a recording renderer and the view's own pass
// contexts: the step chosen for a scale, the numbers and texts of each
// display level, the figures without a scale, and the drag of the bar.
#include "LatticeOverlayOverlay.h"

#include "GridDoubles.h"
#include "ViewInput.h"

#include "views/DataViewContext.h"

#include <EventLog.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace gridtest;

namespace {

constexpr float kWidth = 400;
constexpr float kHeight = 300;

// A pass of frame 1 over a 400 x 300 viewport at the given view scale.
qvl::Ref<CDataViewContext> Pass(float scale, int frame = 1)
{
    return qvl::Ref<CDataViewContext>(
        new CDataViewContext(vk::PASS_MONO_LEFT, frame, vk::RectF{0, 0, kWidth, kHeight}, scale, 0, 0));
}

struct Grid {
    qvl::Ref<LatticeOverlayOverlay> overlay{new LatticeOverlayOverlay};
    qvl::Ref<CScale> scale;
    CRecordingRenderer renderer;

    Grid(double microns, int level)
    {
        if (microns != 0) {
            scale = new CScale(microns);
            overlay->SetLayer(scale.Get());
        }
        overlay->SetEnabled(true);
        overlay->SetDisplayLevel(level);
    }
    int Draw(float viewScale) { return overlay->Draw(&renderer, Pass(viewScale).Get()); }
};

TEST(GridOverlay, ScaleBarWritesTheStepNumbersThatFitAndTheScaleLine)
{
    // Screen pixels per micrometre are 1 / microns-per-pixel at view scale 1.
    struct Case {
        double micronsPerPixel;
        float step;
        int pixels;
        std::vector<std::string> numbers;
    } cases[] = {
        {2.0, 100, 50, {"0", "100", "200", "300", "400", "500 mkm"}},
        {1 / 0.15, 100, 15, {"0", "500 mkm"}},
        {1 / 3.0, 10, 30, {"0", "50 mkm"}},
        {10.0, 1000, 100, {"0", "1000", "2000", "3000", "4000", "5000 mkm"}},
    };
    for (const Case& c : cases) {
        Grid grid(c.micronsPerPixel, LatticeOverlayOverlay::LEVEL_SCALE_BAR);
        ASSERT_EQ(grid.Draw(1.0f), 0) << c.micronsPerPixel;
        EXPECT_EQ(grid.overlay->StepMicrons(), c.step) << c.micronsPerPixel;
        EXPECT_EQ(grid.overlay->StepPixels(), c.pixels) << c.micronsPerPixel;
        std::vector<std::string> texts = grid.renderer.Texts();
        ASSERT_EQ(texts.size(), c.numbers.size() + 1) << c.micronsPerPixel;
        texts.pop_back();
        EXPECT_EQ(texts, c.numbers) << c.micronsPerPixel;
        // One call with the bar, two end ticks, four step ticks, ten tenths.
        ASSERT_EQ(grid.renderer.lines.size(), 1u);
        EXPECT_EQ(grid.renderer.lines[0].size(), 17u * 4u);
        // The bar is five steps long.
        EXPECT_FLOAT_EQ(grid.renderer.lines[0][2] - grid.renderer.lines[0][0], 5.0f * c.pixels);
    }

    // 5 micrometres per image pixel at view scale 2.
    Grid grid(5.0, LatticeOverlayOverlay::LEVEL_SCALE_BAR);
    ASSERT_EQ(grid.Draw(2.0f), 0);
    EXPECT_EQ(grid.renderer.texts.back().text, "2.5 mkm/px on screen (5.0mkm/px on image)");
}

TEST(GridOverlay, WithoutAScaleTheFiguresAreDrawnWithANominalStepAndNoNumbers)
{
    // No layer, and a layer that knows no scale.
    for (double microns : {0.0, -1.0}) {
        Grid bar(microns, LatticeOverlayOverlay::LEVEL_SCALE_BAR);
        ASSERT_EQ(bar.Draw(1.0f), 0);
        EXPECT_TRUE(bar.renderer.texts.empty());
        ASSERT_EQ(bar.renderer.lines.size(), 1u);
        EXPECT_FLOAT_EQ(bar.renderer.lines[0][2] - bar.renderer.lines[0][0], 250.0f);

        Grid ladder(microns, LatticeOverlayOverlay::LEVEL_BAR_LADDER);
        ASSERT_EQ(ladder.Draw(1.0f), 0);
        EXPECT_TRUE(ladder.renderer.texts.empty());
        EXPECT_FALSE(ladder.renderer.lines.empty());

        Grid grid(microns, LatticeOverlayOverlay::LEVEL_GRID);
        ASSERT_EQ(grid.Draw(1.0f), 0);
        EXPECT_EQ(grid.overlay->StepPixels(), 50);
        EXPECT_TRUE(grid.renderer.texts.empty());
        EXPECT_TRUE(grid.renderer.rects.empty());
        EXPECT_EQ(grid.renderer.lines.size(), 1u);  // grid lines, no ticks
    }
}

TEST(GridOverlay, TooFineAScaleIsRefusedByTheBarAndTheGridButNotByTheLadder)
{
    // 0.005 screen pixels per micrometre: 100 micrometres span half a pixel.
    for (int level : {LatticeOverlayOverlay::LEVEL_SCALE_BAR, LatticeOverlayOverlay::LEVEL_GRID}) {
        Grid grid(200.0, level);
        testing::internal::CaptureStdout();
        EXPECT_EQ(grid.Draw(1.0f), qvl::STATUS_FAIL) << level;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(grid.renderer.lines.empty()) << level;
        // The refusal writes its own check line, and only that one.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << level << out;
        EXPECT_EQ(out, level == LatticeOverlayOverlay::LEVEL_GRID
                           ? "QVL_RETURN_FAIL_IF: [LatticeOverlayOverlay:207]\n"
                           : "QVL_RETURN_FAIL_IF: [LatticeOverlayOverlay:509]\n");
    }
    Grid ladder(200.0, LatticeOverlayOverlay::LEVEL_BAR_LADDER);
    EXPECT_EQ(ladder.Draw(1.0f), 0);
    EXPECT_FALSE(ladder.renderer.lines.empty());
}

TEST(GridOverlay, LadderDrawsTheBarsOfAUsefulLengthWithTheirNames)
{
    // One image pixel per micrometre, view scale 1: 400 units of width, so
    // bars under 20 are too short and those under 280 not too long.
    Grid grid(1.0, LatticeOverlayOverlay::LEVEL_BAR_LADDER);
    ASSERT_EQ(grid.Draw(1.0f), 0);
    // 1 and 10 are too short: the longer of them stays; 1000 and more are too long.
    EXPECT_EQ(grid.renderer.Texts(), (std::vector<std::string>{"100 mkm", "10 mkm"}));

    // When even the 1 mkm bar is too long, every bar is drawn.
    Grid huge(0.001, LatticeOverlayOverlay::LEVEL_BAR_LADDER);
    ASSERT_EQ(huge.Draw(1.0f), 0);
    EXPECT_EQ(huge.renderer.Texts(), (std::vector<std::string>{"1 cm", "1 mm", "100 mkm", "10 mkm", "1 mkm"}));
}

TEST(GridOverlay, GridNumbersGrowFromTheCentreLinesAndOnlyTheZeroCarriesTheUnit)
{
    // 0.25 screen pixels per micrometre: cells of 25 pixels and 100 mkm.
    Grid grid(4.0, LatticeOverlayOverlay::LEVEL_GRID);
    ASSERT_EQ(grid.Draw(1.0f), 0);
    std::vector<std::string> texts = grid.renderer.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0 mkm"), 2);
    // Every fifth line: right of and above the centre, then left and below.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "500"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-500"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "100"), 0);
    EXPECT_EQ(grid.renderer.rects.size(), 2u);  // the two rulers
    ASSERT_EQ(grid.renderer.lines.size(), 2u);
    // Vertical grid lines stand one cell apart.
    const std::vector<float>& lines = grid.renderer.lines[0];
    EXPECT_FLOAT_EQ(lines[4] - lines[0], 25.0f);
    // The renderer is left white.
    EXPECT_EQ(grid.renderer.colours.back(), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(FormatMicrons(1e9), "1e+09");
}

TEST(GridOverlay, DisabledPassesOfFrameZeroAndUnknownLevelsDrawNothing)
{
    qvl::Ref<LatticeOverlayOverlay> overlay(new LatticeOverlayOverlay);
    EXPECT_EQ(overlay->Draw(nullptr, nullptr), 0);
    overlay->SetEnabled(true);
    EXPECT_EQ(overlay->Draw(nullptr, Pass(1.0f).Get()), qvl::STATUS_PRECONDITION);
    CRecordingRenderer renderer;
    EXPECT_EQ(overlay->Draw(&renderer, Pass(1.0f, 0).Get()), 0);
    for (int level : {3, -1}) {
        overlay->SetDisplayLevel(level);
        EXPECT_EQ(overlay->Draw(&renderer, Pass(1.0f).Get()), 0);
    }
    EXPECT_TRUE(renderer.lines.empty());
    EXPECT_TRUE(renderer.colours.empty());
    EXPECT_EQ(overlay->SetLayer(nullptr), qvl::STATUS_NULL_POINTER);
}

TEST(GridOverlay, LevelChangesAndSwitchingRaiseUpdatedOnlyWhenTheyShould)
{
    qvl::Ref<LatticeOverlayOverlay> overlay(new LatticeOverlayOverlay);
    qvl::Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    overlay->Updated(events.Get(), 0, true);
    overlay->SetEnabled(false);
    overlay->SetDisplayLevel(1);
    EXPECT_EQ(events->Count("Updated"), 0);
    overlay->SetEnabled(true);
    EXPECT_EQ(events->Count("Updated"), 1);
    struct Step {
        int from, to;
    } steps[] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {7, 0}, {-1, 0}, {-3, -2}};
    for (const Step& s : steps) {
        overlay->SetDisplayLevel(s.from);
        overlay->NextDisplayLevel();
        EXPECT_EQ(overlay->GetDisplayLevel(), s.to) << s.from;
    }
    EXPECT_EQ(events->Count("Updated"), 1 + 7);
    overlay->Updated(events.Get(), 0, false);
}

TEST(GridOverlay, RightButtonDragsTheBarByWholeUnitsAndReleaseSpringsItBack)
{
    Grid grid(2.0, LatticeOverlayOverlay::LEVEL_SCALE_BAR);
    ASSERT_EQ(grid.Draw(1.0f), 0);
    const float barX = grid.renderer.lines[0][0];
    qvl::Ref<CDataViewContext> pass = Pass(1.0f);
    // The bar lies 10 pixels from the left and 30 above the bottom edge.
    toolstest::CViewInput leftStart(nullptr, 5, vk::BUTTON_LEFT, 20, 269);
    grid.overlay->OnMouseEvent(leftStart.Mouse(), pass.Get());
    EXPECT_FALSE(leftStart.handled);
    toolstest::CViewInput outside(nullptr, 5, vk::BUTTON_RIGHT, 300, 50);
    grid.overlay->OnMouseEvent(outside.Mouse(), pass.Get());
    EXPECT_FALSE(outside.handled);

    toolstest::CViewInput start(nullptr, 5, vk::BUTTON_RIGHT, 20, 269);
    grid.overlay->OnMouseEvent(start.Mouse(), pass.Get());
    EXPECT_TRUE(start.handled);
    toolstest::CViewInput move(nullptr, 6, 0, 45, 259);
    grid.overlay->OnMouseEvent(move.Mouse(), pass.Get());
    EXPECT_TRUE(move.handled);
    grid.renderer.lines.clear();
    grid.renderer.texts.clear();
    ASSERT_EQ(grid.Draw(1.0f), 0);
    EXPECT_FLOAT_EQ(grid.renderer.lines[0][0], barX + 25);
    EXPECT_FLOAT_EQ(grid.renderer.texts.back().x, barX);  // the scale line stays

    toolstest::CViewInput end(nullptr, 7, 0, 45, 259);
    grid.overlay->OnMouseEvent(end.Mouse(), pass.Get());
    EXPECT_TRUE(end.handled);
    grid.renderer.lines.clear();
    ASSERT_EQ(grid.Draw(1.0f), 0);
    EXPECT_FLOAT_EQ(grid.renderer.lines[0][0], barX);

    // The grid itself cannot be dragged.
    grid.overlay->SetDisplayLevel(LatticeOverlayOverlay::LEVEL_GRID);
    ASSERT_EQ(grid.Draw(1.0f), 0);
    toolstest::CViewInput onGrid(nullptr, 5, vk::BUTTON_RIGHT, 200, 150);
    grid.overlay->OnMouseEvent(onGrid.Mouse(), pass.Get());
    EXPECT_FALSE(onGrid.handled);
}

}  // namespace
