// The grid drawn by the real stereo output in a real view under Mesa: the
// lines of the grid stand at the configured spacing on screen, and the
// frames are kept as PNG files among the build's test pictures.
#include "LatticeOverlayOverlay.h"

#include "GridDoubles.h"
#include "ViewTestRig.h"

#include <QImage>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace viewtest;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// The build's folder of kept test pictures.
std::filesystem::path ShotFolder()
{
    const std::filesystem::path path = std::filesystem::path(QVL_ARTIFACT_DIR) / "lattice-overlay";
    std::filesystem::create_directories(path);
    return path;
}

// The first columns of the runs of one row, from `from` on, where the
// grid's green-grey brightens the black background.
std::vector<int> LineColumns(const QImage& frame, int row, int from = 0)
{
    std::vector<int> columns;
    bool inRun = false;
    for (int x = from; x < frame.width(); ++x) {
        const QRgb pixel = frame.pixel(x, row);
        const bool lit = qGreen(pixel) > 20;
        if (lit && !inRun)
            columns.push_back(x);
        inRun = lit;
    }
    return columns;
}

class GridScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!StereoPlugins())
            GTEST_SKIP() << "stereo output plug-ins not built";
        view = NewView();
        // A black picture under the grid, larger than the viewport.
        layer = MakeLayer("black", vk::RectF{-400, -300, 800, 600}, Rgba{0, 0, 0, 255}, Rgba{0, 0, 0, 255});
        view->AddLayer(layer->AsLayer());
        widget = ShowWidget(view.Get(), kWidth, kHeight);
        ASSERT_NE(widget, nullptr);
        view->SetScale(1.0f);
    }

    // One frame with the grid at the level, read back from the back buffer.
    QImage Frame(double micronsPerPixel, int level, const char* name)
    {
        qvl::Ref<LatticeOverlayOverlay> overlay(new LatticeOverlayOverlay);
        qvl::Ref<gridtest::CScale> scale(new gridtest::CScale(micronsPerPixel));
        overlay->SetLayer(scale.Get());
        overlay->SetEnabled(true);
        overlay->SetDisplayLevel(level);
        EXPECT_EQ(view->AddOverlay(overlay.Get(), 0), 0);
        widget->makeCurrent();
        EXPECT_EQ(widget->RenderDataView(vk::RectF{0, 0, float(kWidth), float(kHeight)}), 0);
        QImage frame(kWidth, kHeight, QImage::Format_RGBA8888);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
        frame = frame.mirrored();
        frame.save(QString::fromStdString((ShotFolder() / name).string()), "PNG");
        view->RemoveOverlay(overlay.Get());
        return frame;
    }

    qvl::Ref<CDataView> view;
    qvl::Ref<CTestLayer> layer;
    CDataViewWidget* widget = nullptr;
    Wiring wiring;
};

TEST_F(GridScreenshot, GridLinesStandAtTheConfiguredSpacingOnScreen)
{
    // Screen pixels per micrometre of 0.5, 0.25 and 0.1: cells of 50, 25 and
    // 100 pixels.
    const struct {
        double micronsPerPixel;
        int spacing;
        const char* name;
    } cases[] = {{2.0, 50, "grid-50px.png"}, {4.0, 25, "grid-25px.png"}, {10.0, 100, "grid-100px.png"}};
    for (const auto& c : cases) {
        const QImage frame = Frame(c.micronsPerPixel, LatticeOverlayOverlay::LEVEL_GRID, c.name);
        // A row away from the numbers, right of the left ruler and its ticks.
        std::vector<int> columns = LineColumns(frame, kHeight - 40, 30);
        ASSERT_GE(columns.size(), 3u) << c.name;
        for (size_t i = 1; i < columns.size(); ++i)
            EXPECT_EQ(columns[i] - columns[i - 1], c.spacing) << c.name << " between lines " << i - 1 << " and " << i;
    }
}

TEST_F(GridScreenshot, ScaleBarIsFiveStepsLongAboveTheBottomLeftCorner)
{
    const QImage frame = Frame(2.0, LatticeOverlayOverlay::LEVEL_SCALE_BAR, "scale-bar.png");
    // The bar lies 30 pixels above the bottom edge, from 10 pixels in.
    int row = kHeight - 31;
    while (row < kHeight - 28 && LineColumns(frame, row).size() != 1)
        ++row;
    std::vector<int> columns = LineColumns(frame, row);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_NEAR(columns.front(), 10, 1);
    int end = columns.front();
    while (end + 1 < kWidth && qGreen(frame.pixel(end + 1, row)) > 20)
        ++end;
    EXPECT_NEAR(end - columns.front(), 250, 1);
}

}  // namespace
