// The sharpness measure: Fourier block grades, the grid regions and area
// contours, the edge path and saved cases, on synthetic pairs with blurred
// parts and known shifts.
#include "DepthPair.h"
#include "FileLog.h"
#include "FourierSharpness.h"
#include "GridRegions.h"
#include "SharpAreas.h"
#include "SharpnessFromDisparity.h"

#include "ScopedEnvironment.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

using namespace SharpnessMeasure;

namespace {

// Texture whose right half (from column `from`) is out of focus.
cv::Mat3b HalfBlurred(const cv::Size& size, int from, uint64_t seed = 9, double sigma = 3.0)
{
    cv::Mat1b grey = correlatortest::MakeTexture(size, seed);
    cv::Mat1b blurred;
    cv::GaussianBlur(grey, blurred, cv::Size(), sigma);
    blurred.colRange(from, size.width).copyTo(grey.colRange(from, size.width));
    cv::Mat3b rgb;
    cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    return rgb;
}

cv::Mat3b Rgb(const cv::Mat1b& grey)
{
    cv::Mat3b rgb;
    cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    return rgb;
}

struct SMeasure {
    SMeasure() : plug(static_cast<ISharpnessMeasurePlug1*>(NewSharpnessMeasurePlug()))
    {
        plug->AddRef();
        plug->SetNetSize(200, 200);
        plug->SetDisparityRange(80);
        plug->SetFourierThreshold(0.3f);
    }
    ~SMeasure() { plug->Release(); }
    void Images(const cv::Mat& left, const cv::Mat& right)
    {
        plug->SetImages(left.data, left.channels(), left.cols, left.rows, left.step, left.type(), right.data,
                        right.channels(), right.cols, right.rows, right.step, right.type());
    }
    std::vector<cv::Vec3f> Points(bool border = false)
    {
        IPoints* list = nullptr;
        border ? plug->GetBorderPoints(&list) : plug->GetMeasuredPoints(&list);
        std::vector<cv::Vec3f> points;
        for (int i = 0; i < list->GetCount(); ++i) {
            IPoint* p = nullptr;
            list->GetPoint(i, &p);
            points.emplace_back(p->GetX(), p->GetY(), static_cast<float>(p->GetDisparity()));
            p->Release();
        }
        list->Release();
        return points;
    }
    ISharpnessMeasurePlug1* plug;
};

}  // namespace

TEST(FourierSharpness, BlurredBlocksAreFoundUnsharp)
{
    CFourierSharpness fourier;
    bool sharp = true;
    EXPECT_EQ(-1, fourier.IsBlockSharp(0, 0, &sharp));
    EXPECT_EQ(10, fourier.GetBlockRowCount());

    // The left image is sharp in its first six block columns, the right one
    // in its first three.
    fourier.SetThreshold(0.3f);
    const cv::Mat3b leftImage = HalfBlurred(cv::Size(640, 480), 384), rightImage = HalfBlurred(cv::Size(640, 480), 192);
    const auto graded = fourier.MeasureBlocks(leftImage, rightImage);
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 10; ++r) {
            ASSERT_EQ(0, fourier.IsBlockSharp(c, r, &sharp));
            EXPECT_EQ(c < 6, sharp) << c << "," << r;
            const cv::Rect block(c * 64, r * 48, 64, 48);
            EXPECT_EQ(cv::countNonZero(graded.first(block)), sharp ? 64 * 48 : 0) << c << "," << r;
        }
    }
    EXPECT_EQ(-1, fourier.IsBlockSharp(10, 0, &sharp));
    EXPECT_EQ(-1, fourier.IsBlockSharp(0, -1, &sharp));
    // A query without an answer to write is refused, not written through.
    EXPECT_EQ(-1, fourier.IsBlockSharp(0, 0, nullptr));

    // The left table is divided by the largest value of the pair; the right
    // one keeps the shares as measured, and its blocks are marked by them.
    const cv::Mat1b leftGrey = GreyOf(leftImage), rightGrey = GreyOf(rightImage);
    cv::Mat scratch = leftGrey.clone();
    float measured[2][10][10] = {};
    float largest = 0.0f;
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 10; ++r) {
            const cv::Rect block(c * 64, r * 48, 64, 48);
            measured[0][c][r] =
                CFourierSharpness::StrongCoefficientShare(CFourierSharpness::TransformBlock(leftGrey, block, scratch));
            measured[1][c][r] =
                CFourierSharpness::StrongCoefficientShare(CFourierSharpness::TransformBlock(rightGrey, block, scratch));
            largest = std::max({largest, measured[0][c][r], measured[1][c][r]});
        }
    }
    ASSERT_GT(largest, 0.0f);
    const auto left = fourier.LeftValues(), right = fourier.RightValues();
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 10; ++r) {
            EXPECT_FLOAT_EQ(measured[0][c][r] / largest, left[c][r]) << c << "," << r;
            EXPECT_EQ(measured[1][c][r], right[c][r]) << c << "," << r;
            EXPECT_EQ(c<3, right[c][r]> 0.3f) << c << "," << r;
            const cv::Rect block(c * 64, r * 48, 64, 48);
            EXPECT_EQ(cv::countNonZero(graded.second(block)), right[c][r] > 0.3f ? 64 * 48 : 0) << c << "," << r;
        }
    }

    // A uniform pair has no strong coefficient anywhere.
    const cv::Mat3b flat(480, 640, cv::Vec3b(90, 90, 90));
    const auto marked = fourier.MeasureBlocks(flat, flat);
    ASSERT_EQ(0, fourier.IsBlockSharp(4, 4, &sharp));
    EXPECT_FALSE(sharp);
    EXPECT_EQ(0, cv::countNonZero(marked.first(cv::Rect(0, 0, 640, 480))));

    // Nor has a pair with one faint spot, but that block's spectrum is not
    // empty: without any value to grade by, nothing is marked, not even
    // under a threshold below every value, and each block keeps the low
    // bytes of its masked magnitudes.
    cv::Mat3b faint = flat.clone();
    faint(100, 100) = cv::Vec3b(140, 140, 140);
    fourier.SetThreshold(-1.0f);
    const auto faintMarked = fourier.MeasureBlocks(faint, faint);
    ASSERT_EQ(0, fourier.IsBlockSharp(1, 2, &sharp));
    EXPECT_TRUE(sharp);
    const cv::Rect spot(64, 96, 64, 48);
    for (const cv::Mat& image : {faintMarked.first, faintMarked.second}) {
        double low = 0.0, high = 0.0;
        cv::minMaxLoc(image(spot), &low, &high);
        EXPECT_GT(high, 0.0);
        EXPECT_LE(high, 50.0);
        EXPECT_EQ(cv::countNonZero(image), cv::countNonZero(image(spot)));
    }
}

TEST(GridRegions, LabelsRegionsAndLinksTheirFirstBorderNeighbour)
{
    struct SCase {
        CellGrid grid;  // [outer][inner]
        std::vector<std::vector<int>> links;
    };
    const SCase cases[] = {
        {{{0, 2}, {2, 0}}, {}},
        // Diagonal neighbours are two regions; each first cell finds a 2.
        {{{2, 2, 0}, {2, 1, 2}, {0, 2, 1}}, {{0, 1, 1, 0}, {1, 2, 1, 0}}},
        // An L whose arms start with different labels ends as one region.
        {{{2, 2, 2, 2}, {2, 0, 0, 1}, {2, 1, 1, 1}}, {{2, 0, 0, 1}}},
        // Both earlier neighbours are 2: the outer one is taken.
        {{{0, 2}, {2, 1}}, {{0, 1, 1, 0}}},
        // A region at the origin has nothing before it.
        {{{1, 2}, {2, 2}}, {}},
    };
    for (const SCase& c : cases) {
        // The labelling reads the library's grid and fills the caller's list,
        // whatever that held before.
        RegionGrid() = c.grid;
        std::vector<GridLink> list{{7, 7, 7, 7}};
        std::vector<GridLink>& filled = LabelGridRegions(list);
        EXPECT_EQ(&list, &filled);
        std::vector<std::vector<int>> links;
        for (const GridLink& l : list)
            links.push_back({l.outer, l.inner, l.outerStep, l.innerStep});
        EXPECT_EQ(c.links, links);
    }
    RegionGrid().clear();
    std::vector<GridLink> list{{7, 7, 7, 7}};
    EXPECT_TRUE(LabelGridRegions(list).empty());
}

TEST(SharpAreas, BorderCellsAndTheTraceAroundABlock)
{
    // A 3x3 block of matched cells in a 5x5 grid, 10 pixels apart.
    CellValues cells(5, std::vector<SCellMatch>(5));
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            cells[c][r] = {10 + 10 * c, 10 + 10 * r, c};
    const SSharpAreas areas = TraceSharpAreas(cells, 5, 5, 10, 10);
    EXPECT_EQ(8u, areas.border.size());
    ASSERT_EQ(4u, areas.segments.size());
    ASSERT_EQ(4u, areas.disparities.size());
    // Left-middle, top-middle, right-middle, bottom-middle and back.
    EXPECT_EQ(cv::Vec2i(1, 2), areas.disparities[0]);
    EXPECT_EQ(cv::Vec2i(2, 3), areas.disparities[1]);
    EXPECT_EQ(cv::Vec2i(20, 30), cv::Vec2i(areas.segments[0][0], areas.segments[0][1]));
    EXPECT_EQ(cv::Vec2i(20, 30), cv::Vec2i(areas.segments[3][2], areas.segments[3][3]));

    CellValues single(5, std::vector<SCellMatch>(5));
    single[2][2] = {30, 30, 1};
    const SSharpAreas lone = TraceSharpAreas(single, 5, 5, 10, 10);
    EXPECT_EQ(1u, lone.border.size());
    EXPECT_TRUE(lone.segments.empty());
}

TEST(SharpAreas, ATraceEndsAtTheLastWalkedRowOrColumn)
{
    // A 6x6 grid of which the match walked 5x5, as when the last net does
    // not fit before the margin; a 3x3 block of matched cells reaches the
    // last walked row or column, and beyond it a copied match lies unwalked.
    struct SCase {
        const char* name;
        cv::Point corner;  // column and row of the block's first cell
        cv::Point unwalked;
        std::vector<cv::Vec2i> disparities;
    };
    const SCase cases[] = {
        // Left-middle, top-middle, right-middle, then bottom-middle on the
        // last walked row.
        {"bottom", {1, 2}, {4, 5}, {{1, 2}, {2, 3}, {3, 2}}},
        // Left-middle, top-middle, then right-middle in the last walked
        // column.
        {"right", {2, 1}, {5, 4}, {{2, 3}, {3, 4}}},
    };
    for (const SCase& c : cases) {
        CellValues cells(6, std::vector<SCellMatch>(6));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                cells[c.corner.x + i][c.corner.y + j] = {10 + 10 * (c.corner.x + i), 10 + 10 * (c.corner.y + j),
                                                         c.corner.x + i};
        cells[c.unwalked.x][c.unwalked.y] = {10 + 10 * c.unwalked.x, 10 + 10 * c.unwalked.y, 9};
        const SSharpAreas areas = TraceSharpAreas(cells, 5, 5, 10, 10);
        EXPECT_EQ(8u, areas.border.size()) << c.name;
        EXPECT_EQ(c.disparities, areas.disparities) << c.name;
        EXPECT_EQ(c.disparities.size(), areas.segments.size()) << c.name;
    }
}

TEST(SharpnessMeasure, FourierPathFindsTheSharpPartInSourcePixels)
{
    // Sharp left part, content moved 12 source pixels right in the right
    // image: points lie over the sharp part, in source pixels, with the
    // source disparity (positive for content moved right).
    const cv::Mat3b left = HalfBlurred(cv::Size(1280, 960), 640, 4, 6.0);
    cv::Mat3b right;
    cv::warpAffine(left, right, cv::Matx23d(1, 0, 12, 0, 1, 0), left.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    SMeasure m;
    m.plug->SetMonoMethod("FOURIER_BLOCK_BASED");
    m.Images(left, right);
    ASSERT_EQ(0, m.plug->Measure());
    const auto points = m.Points();
    ASSERT_GT(points.size(), 20u);
    int onTarget = 0;
    for (const cv::Vec3f& p : points) {
        EXPECT_LT(p[0], 700.0f);
        EXPECT_LT(p[1], 960.0f);
        onTarget += std::abs(p[2] - 12.0f) <= 2.0f ? 1 : 0;
    }
    EXPECT_GT(onTarget, static_cast<int>(points.size() * 9 / 10));
    // A cell matched in an earlier cycle keeps its point without being
    // correlated again, also in the grid's first row and column (at 32
    // source pixels): every place is listed once.
    std::set<std::pair<float, float>> places;
    int onFirstColumn = 0, onFirstRow = 0;
    for (const cv::Vec3f& p : points) {
        EXPECT_TRUE(places.insert({p[0], p[1]}).second) << "listed twice: " << p[0] << "," << p[1];
        onFirstColumn += p[0] == 32.0f ? 1 : 0;
        onFirstRow += p[1] == 32.0f ? 1 : 0;
    }
    EXPECT_GT(onFirstColumn, 0);
    EXPECT_GT(onFirstRow, 0);
    EXPECT_EQ(80, m.plug->GetDisparityRange());
    bool sharp = false;
    EXPECT_EQ(0, m.plug->IsPointSharp(100, 480, &sharp, true));
    EXPECT_TRUE(sharp);
    EXPECT_EQ(0, m.plug->IsPointSharp(1200, 480, &sharp, true));
    EXPECT_FALSE(sharp);
    // The last source pixel lies in the last block of the 10 x 10 grid over
    // the 640 x 480 working picture.
    for (int k = 0; k < 10; ++k) {
        bool block = !sharp, point = sharp;
        ASSERT_EQ(0, m.plug->IsBlockSharp(9, 9, &block));
        ASSERT_EQ(0, m.plug->IsPointSharp(1279, 959, &point, true));
        EXPECT_EQ(block, point);
        m.plug->SetFourierThreshold(0.1f * k);
    }
    EXPECT_FALSE(m.Points(true).empty());
    int count = 0;
    float* segments = nullptr;
    float* disparities = nullptr;
    m.plug->GetAreaContours(&segments, &count, &disparities);
    EXPECT_GT(count, 0);
}

TEST(SharpnessMeasure, FourierPathLogsItsThreeCyclesWithTheirTimes)
{
    qvltest::ScratchFolder scratch("cycles");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    const cv::Mat3b image = HalfBlurred(cv::Size(640, 480), 320, 7);
    SMeasure m;
    m.Images(image, image);
    ASSERT_EQ(0, m.plug->Measure());
    std::ifstream debug(scratch.String() + "/log_debug.log");
    std::stringstream text;
    text << debug.rdbuf();
    EXPECT_TRUE(std::regex_match(text.str(), std::regex("One cycle: \n(Time:\n[0-9]+\n){3}"))) << text.str();
}

TEST(SharpnessMeasure, SavedCasesKeepTheirColoursAndLeaveTheCallersPixelsAlone)
{
    qvltest::ScratchFolder scratch("colours");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    // Held red first, as the panel hands its frames over.
    const cv::Mat3b red(60, 80, cv::Vec3b(255, 0, 0));
    const cv::Mat4b blue(60, 80, cv::Vec4b(0, 0, 255, 255));
    for (const cv::Mat& image : {cv::Mat(red), cv::Mat(blue)}) {
        const cv::Mat original = image.clone();
        cv::Mat expected;
        cv::cvtColor(image, expected, image.channels() == 3 ? cv::COLOR_RGB2BGR : cv::COLOR_RGBA2BGRA);
        // Both sides over one buffer, and over buffers of their own.
        for (bool shared : {true, false}) {
            cv::Mat left = image.clone(), right = shared ? left : image.clone();
            SMeasure m;
            m.Images(left, right);
            ASSERT_EQ(0, m.plug->SaveCase());
            const std::string folder = static_cast<CSharpnessFromDisparity*>(m.plug)->LastCaseFolder();
            for (const char* name : {"imageLeft.png", "imageRight.png"}) {
                const cv::Mat written = cv::imread(folder + "/" + name, cv::IMREAD_UNCHANGED);
                ASSERT_EQ(image.size(), written.size()) << name;
                EXPECT_EQ(0, cv::norm(expected, written, cv::NORM_INF)) << name << " " << image.channels() << shared;
            }
            EXPECT_EQ(0, cv::norm(original, left, cv::NORM_INF)) << image.channels() << shared;
            EXPECT_EQ(0, cv::norm(original, right, cv::NORM_INF)) << image.channels() << shared;
        }
    }
}

TEST(SharpnessMeasure, ObjectsMeasuringInTurnShareOnlyTheRegionGrid)
{
    const cv::Mat3b a = HalfBlurred(cv::Size(960, 720), 480, 5);
    const cv::Mat3b b = HalfBlurred(cv::Size(960, 720), 200, 6);
    auto run = [](SMeasure& m, const cv::Mat3b& image) {
        m.Images(image, image);
        m.plug->Measure();
        float* segments = nullptr;
        float* disparities = nullptr;
        int count = 0;
        m.plug->GetAreaContours(&segments, &count, &disparities);
        return std::make_pair(m.Points(), std::vector<float>(segments, segments + 4 * count));
    };
    SMeasure first, second;
    const auto alone = run(first, a);
    const size_t gridColumns = RegionGrid().size();
    EXPECT_GT(gridColumns, 0u) << "the run leaves its cells in the library's grid";
    const auto other = run(second, b);
    EXPECT_NE(alone.first.size(), other.first.size());
    // The other object's run in between leaves the first one's next run as
    // it was: each run fills the grid afresh.
    EXPECT_EQ(alone, run(first, a));
    EXPECT_EQ(gridColumns, RegionGrid().size());
}

TEST(SharpnessMeasure, EdgeWalkFollowsItsDirectionForwardAndBack)
{
    // A line of 100s along column 10 from row 5 to 14, and one along row 10
    // from column 4 to 15, in a 20 by 20 gradient image.
    cv::Mat1b gradient = cv::Mat1b::zeros(20, 20);
    gradient(cv::Rect(10, 5, 1, 10)).setTo(100);
    struct SCase {
        cv::Point start;
        float dx, dy;
        int width;
    };
    const SCase cases[] = {
        // Straight down the column: forward rows 10..14, back from row 11 to
        // row 5; rows 10 and 11 are counted twice.
        {{10, 10}, 0.0f, 1.0f, 12},
        // No direction at all also walks the column.
        {{10, 10}, 0.0f, 0.0f, 12},
        // Across the column the walk leaves the line at once: the start and
        // nothing else, counted once forward.
        {{10, 10}, 1.0f, 0.0f, 1},
        // Diagonally: the first step forward already leaves the line.
        {{10, 10}, 0.70710677f, 0.70710677f, 1},
    };
    for (const SCase& c : cases) {
        const SEdgeWidth edge = WalkEdge(gradient, c.start.x, c.start.y, c.dx, c.dy);
        EXPECT_EQ(c.width, edge.width) << c.dx << "," << c.dy;
        EXPECT_EQ(100 * c.width, edge.contrast) << c.dx << "," << c.dy;
    }

    // A pixel under half the start value ends a walk.
    gradient(12, 10) = 49;
    EXPECT_EQ(2 + 7, WalkEdge(gradient, 10, 10, 0.0f, 1.0f).width);
    // A start value of 1 that finds nothing larger gives no edge.
    cv::Mat1b faint = cv::Mat1b::zeros(20, 20);
    faint(10, 10) = 1;
    faint(11, 10) = 1;
    EXPECT_EQ(0, WalkEdge(faint, 10, 10, 0.0f, 1.0f).width);
    EXPECT_EQ(0, WalkEdge(faint, 10, 12, 0.0f, 1.0f).width);

    // The direction comes from the absolute differences: never negative.
    const cv::Mat1b horizontal = (cv::Mat1b(2, 2) << 0, 0, 3, 1);
    const cv::Mat1b vertical = (cv::Mat1b(2, 3) << 0, 4, 0, 0, 0, 0);
    const cv::Point2f direction = EdgeDirection(horizontal, vertical, 1, 1);
    EXPECT_FLOAT_EQ(0.70710677f, direction.x);
    EXPECT_FLOAT_EQ(0.70710677f, direction.y);
    EXPECT_EQ(cv::Point2f(0.0f, 0.0f), EdgeDirection(cv::Mat1b::zeros(2, 2), cv::Mat1b::zeros(2, 3), 1, 1));
}

TEST(SharpnessMeasure, EdgePathMarksThePointsInTheCallersLeftImage)
{
    const cv::Mat1b grey = correlatortest::MakeTexture(cv::Size(160, 120), 4);
    for (int step : {1, 2}) {
        SMeasure m;
        m.plug->SetMonoMethod("EDGE_BASED");
        m.plug->SetNetStep(step);
        m.plug->SetStereoMethod("SUPPORT_WEIGHT_APPROACH");
        m.plug->UseSourcePatches();
        cv::Mat3b left = Rgb(grey);
        const cv::Mat3b right = Rgb(grey);
        const cv::Mat3b before = left.clone();
        m.Images(left, right);
        ASSERT_EQ(0, m.plug->Measure());
        IPoints* list = m.plug->GetMeasuredPoints(nullptr);
        ASSERT_GT(list->GetCount(), 10);
        IPoint* p = nullptr;
        list->GetPoint(0, &p);
        const int x = static_cast<int>(p->GetX()), y = static_cast<int>(p->GetY());
        // Disparity 0 gives stereo sharpness 1, a red of 255; blue is 0.
        EXPECT_EQ(0, p->GetDisparity());
        EXPECT_EQ(1.0f, p->GetSharpness());
        EXPECT_EQ(255, left(y, x)[0]) << step;
        EXPECT_EQ(0, left(y, x)[2]) << step;
        // Net step 1 marks each point's pixel alone, 2 its 3 by 3 block.
        int changed = 0;
        for (int r = 0; r < left.rows; ++r)
            for (int c = 0; c < left.cols; ++c)
                changed += left(r, c) != before(r, c) ? 1 : 0;
        if (step == 1)
            EXPECT_EQ(list->GetCount(), changed);
        else
            EXPECT_EQ(left(y - 1, x - 1), left(y + 1, x + 1));
        p->Release();
        list->Release();
    }

    // A uniform pair: no points, the left image untouched.
    SMeasure m;
    m.plug->SetMonoMethod("EDGE_BASED");
    cv::Mat3b flat(100, 100, cv::Vec3b(50, 50, 50));
    m.Images(flat, flat);
    ASSERT_EQ(0, m.plug->Measure());
    EXPECT_TRUE(m.Points().empty());
    EXPECT_EQ(0, cv::norm(flat, cv::Mat3b(100, 100, cv::Vec3b(50, 50, 50)), cv::NORM_INF));
}

TEST(SharpnessMeasure, EdgePathMeasuresDisparityAndBlur)
{
    const cv::Mat1b grey = correlatortest::MakeTexture(cv::Size(480, 360), 8);
    cv::Mat1b soft;
    cv::GaussianBlur(grey, soft, cv::Size(), 2.5);
    SMeasure m;
    m.plug->SetMonoMethod("EDGE_BASED");
    m.plug->SetStereoMethod("SIMPLE_CORRELATION");
    m.plug->UseSourcePatches();
    m.plug->SetNetStep(7);
    float width[2] = {0, 0};
    int k = 0;
    for (const cv::Mat1b& image : {grey, soft}) {
        // The measure reads the caller's buffers: they stay for the run.
        const cv::Mat3b left = Rgb(image), right = Rgb(correlatortest::MakeRightImage(image, -6.0f, {}));
        m.Images(left, right);
        ASSERT_EQ(0, m.plug->Measure());
        IPoints* list = m.plug->GetMeasuredPoints(nullptr);
        ASSERT_GT(list->GetCount(), 20);
        int onTarget = 0;
        for (int i = 0; i < list->GetCount(); ++i) {
            IPoint* p = nullptr;
            list->GetPoint(i, &p);
            width[k] += p->GetValueA() / list->GetCount();
            onTarget += std::abs(p->GetDisparity() - 6) <= 1 ? 1 : 0;
            p->Release();
        }
        EXPECT_GT(onTarget, list->GetCount() * 8 / 10);
        list->Release();
        ++k;
    }
    // The blurred frame has wider edges.
    EXPECT_GT(width[1], width[0] * 1.3f);
}

TEST(SharpnessMeasure, MethodsPointListsAndContourArrays)
{
    SMeasure m;
    EXPECT_TRUE(m.Points().empty());
    EXPECT_TRUE(m.Points(true).empty());
    IPoints* a = m.plug->GetMeasuredPoints(nullptr);
    IPoints* b = m.plug->GetMeasuredPoints(nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(3, a->GetRefCount());
    a->Release();
    b->Release();
    EXPECT_EQ(-7, m.plug->Measure());
    // A name in other letters keeps the method (the Fourier path, whose
    // blocks then answer).
    m.plug->SetMonoMethod("edge_based");
    const cv::Mat3b flat(100, 100, cv::Vec3b(50, 50, 50));
    m.Images(flat, flat);
    bool sharp = true;
    EXPECT_EQ(-1, m.plug->IsBlockSharp(0, 0, &sharp));
    EXPECT_EQ(0, m.plug->Measure());
    EXPECT_EQ(0, m.plug->IsBlockSharp(0, 0, &sharp));
    EXPECT_EQ(-11, m.plug->ReservedMeasure());
    void* out = nullptr;
    EXPECT_EQ(-3, m.plug->QueryInterface("com.velquor.general.qvl.samples.IPoints/1.0", &out));
    float* first = nullptr;
    float* second = nullptr;
    int count = -1;
    m.plug->GetAreaContours(&first, &count, nullptr);
    m.plug->GetAreaContours(&second, &count, nullptr);
    EXPECT_EQ(0, count);
    EXPECT_NE(first, second);
}

// Nets too small to halve, and nets that a small picture cannot hold once,
// end with the lists empty or filled instead of a division by zero, an
// endless walk or a grid of negative size.
TEST(SharpnessMeasure, TinyNetsAndPicturesEndTheFourierPath)
{
    const struct {
        cv::Size image;
        int net;
    } cases[] = {{{100, 100}, 1}, {{100, 100}, 3}, {{20, 20}, 10}};
    for (const auto& c : cases) {
        SMeasure m;
        m.plug->SetNetSize(c.net, c.net);
        const cv::Mat3b image = Rgb(correlatortest::MakeTexture(c.image));
        m.Images(image, image);
        EXPECT_EQ(0, m.plug->Measure()) << c.image << " net " << c.net;
        EXPECT_EQ(80, m.plug->GetDisparityRange()) << "the caller's range stays";
    }
    SMeasure small;
    small.plug->SetNetSize(10, 10);
    const cv::Mat3b image = Rgb(correlatortest::MakeTexture(cv::Size(20, 20)));
    small.Images(image, image);
    ASSERT_EQ(0, small.plug->Measure());
    EXPECT_TRUE(small.Points().empty());
    EXPECT_TRUE(small.Points(true).empty());
}

TEST(SharpnessMeasure, EdgePathIsTimedOnTheLibrarysStopwatch)
{
    qvltest::ScratchFolder scratch("edge-time");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    SMeasure m;
    m.plug->SetMonoMethod("EDGE_BASED");
    const cv::Mat3b image = Rgb(correlatortest::MakeTexture(cv::Size(120, 90)));
    m.Images(image, image);
    auto now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // A start made long before the run: the run's own start replaces it, so
    // a stop after the run measures the run alone.
    Correlator::StartStopwatch();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int64_t before = now();
    ASSERT_EQ(0, m.plug->Measure());
    const int32_t elapsed = Correlator::StopStopwatch();
    EXPECT_LE(elapsed, now() - before + 1);
    // The run logged its own time at debug level, a number on a line.
    std::ifstream debug(scratch.String() + "/log_debug.log");
    std::string line;
    ASSERT_TRUE(std::getline(debug, line));
    EXPECT_TRUE(std::regex_match(line, std::regex("[0-9]+"))) << line;
}

TEST(SharpnessMeasure, CasesGetTheirOwnFoldersInTheLogFolder)
{
    qvltest::ScratchFolder scratch("cases");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    SMeasure m;
    m.plug->SetMonoMethod("EDGE_BASED");
    m.plug->SetStereoMethod("NOT_A_METHOD");
    const cv::Mat3b image = Rgb(correlatortest::MakeTexture(cv::Size(200, 150)));
    m.Images(image, image);
    ASSERT_EQ(0, m.plug->Measure());
    auto* object = static_cast<CSharpnessFromDisparity*>(m.plug);
    ASSERT_EQ(0, m.plug->SaveCase());
    const std::string first = object->LastCaseFolder();
    ASSERT_EQ(0, m.plug->SaveCase());
    const std::string second = object->LastCaseFolder();
    EXPECT_NE(first, second);
    for (const std::string& folder : {first, second}) {
        EXPECT_EQ(scratch.String() + "/cases", std::filesystem::path(folder).parent_path().string());
        for (const char* name : {"canny.png", "edges.png", "sourceLeft.png", "sourceRight.png", "imageLeft.png",
                                 "imageRight.png", "correspondances.png"})
            EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << folder << "/" << name;
        std::ifstream info(folder + "/info.txt");
        std::string mono, stereo;
        std::getline(info, mono);
        std::getline(info, stereo);
        EXPECT_EQ("mono method:EDGE_BASED", mono);
        EXPECT_EQ("stereo method:NOT_A_METHOD", stereo);
    }

    // No folder can be made where a file stands: not a saved case, and
    // nothing said about it.
    std::ofstream(scratch / "blocked") << "x";
    correlatortest::CScopedEnvironment blocked("QVL_LOG_DIR", (scratch / "blocked").string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, m.plug->SaveCase());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}
