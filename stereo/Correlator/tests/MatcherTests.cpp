// Window cutting, the row correlator, the block cost and the four-window
// disparity, on synthetic pairs with known shifts.
#include "DepthPair.h"
#include "ScopedEnvironment.h"
#include "MultiWindowDisparity.h"
#include "WindowCorrelator.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <climits>
#include <filesystem>

using namespace Correlator;

namespace {

// Records where it was asked to measure; every point gives its x / 100.
class CProbeMatcher : public CMatcher {
public:
    CProbeMatcher() : CMatcher(cv::Size(640, 480), cv::Size(320, 240)) {}
    int32_t MeasurePointDisparity(const SPyramid&, const SPyramid&, bool, const cv::Point& point) override
    {
        points.push_back(point);
        return point.y >= 100 && failBelow ? failed : point.x / 100;
    }
    void PrepareLevel(const SPyramid&, const SPyramid&) override {}
    std::vector<cv::Point> points;
    bool failBelow = false;
    int32_t failed = 0;
};

struct SPyramidOwner {
    explicit SPyramidOwner(const cv::Mat& image)
    {
        levels[0] = image;
        for (int i = 1; i < 4; ++i)
            cv::pyrDown(levels[i - 1], levels[i]);
        for (int i = 0; i < 4; ++i)
            pyramid.levels[i] = &levels[i];
    }
    cv::Mat levels[4];
    SPyramid pyramid;
};

}  // namespace

TEST(WindowMatcher, WindowParametersAndRectangles)
{
    const SWindowParam p(cv::Size(640, 480));
    EXPECT_EQ(64, p.width);
    EXPECT_EQ(48, p.height);
    EXPECT_EQ(40, p.margin);

    CProbeMatcher m;
    m.useArea = true;
    m.useWindowParams = true;
    EXPECT_EQ(cv::Rect(0, 0, 42, 34), m.TemplateRect(cv::Size(640, 480), cv::Point(10, 10), false));

    // Area mode: the search rectangle spans twice the area's width each side.
    m.useArea = false;
    m.area = cv::Rect(100, 50, 40, 20);
    EXPECT_EQ(cv::Rect(40, 50, 160, 20), m.SearchRect(cv::Size(400, 300), cv::Point(), false));
    EXPECT_EQ(80, m.searchMargin);
    EXPECT_FALSE(m.leftClipped);
    EXPECT_FALSE(m.rightClipped);
    m.area.x = 10;
    EXPECT_EQ(0, m.SearchRect(cv::Size(400, 300), cv::Point(), false).x);
    EXPECT_TRUE(m.leftClipped);

    // One level pixel of uncertainty: shifted 5 and 2 wider at scale 0.5.
    m.scale = 0.5f;
    const cv::Rect c = m.CandidateRect(cv::Point(200, 100), 3);
    EXPECT_EQ(200 - 20 + 5, c.x);
    EXPECT_EQ(42, c.width);
}

// A copy keeps showing the pixels its levels showed when it was made, also
// once the original's headers are pointed at other images.
TEST(WindowMatcher, ACopiedPyramidHasHeadersOfItsOwnOverTheSamePixels)
{
    SPyramidOwner owner(cv::Mat(64, 64, CV_8UC1, cv::Scalar(7)));
    const uchar* pixels = owner.levels[0].data;
    SPyramid copy(owner.pyramid);
    SPyramid assigned;
    assigned = owner.pyramid;
    for (const SPyramid* p : {&copy, &assigned}) {
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(nullptr, p->levels[i]);
            EXPECT_NE(owner.pyramid.levels[i], p->levels[i]) << i;
            EXPECT_EQ(owner.levels[i].data, p->levels[i]->data) << i;
        }
    }
    owner.levels[0] = cv::Mat(8, 8, CV_8UC1, cv::Scalar(1));
    EXPECT_EQ(pixels, copy.Level(1.0f)->data);
    EXPECT_EQ(64, assigned.Level(1.0f)->cols);
    EXPECT_EQ(8, owner.pyramid.Level(1.0f)->cols);
    EXPECT_EQ(nullptr, SPyramid(SPyramid()).Level(0.5f));
}

TEST(WindowMatcher, ScaledRectangleSpansItsRoundedCorners)
{
    struct SCase {
        cv::Rect in;
        float factor;
        cv::Rect out;
    };
    const SCase cases[] = {
        {{10, 20, 30, 40}, 0.5f, {5, 10, 15, 20}},
        // Corners 0.5, 1.5, 1.5 and 2.5 round to even: the height vanishes.
        {{1, 3, 2, 2}, 0.5f, {0, 2, 2, 0}},
        {{0, 2, 2, 0}, 2.0f, {0, 4, 4, 0}},
        // A negative size or factor still spans the corners.
        {{10, 20, -4, 6}, 1.0f, {6, 20, 4, 6}},
        {{10, 20, 30, 40}, -1.0f, {-40, -60, 30, 40}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.out, ScaleWindow(c.in, c.factor)) << c.in << " by " << c.factor;
}

TEST(WindowMatcher, SearchWindowIsTheRangeOfTheTemplatesCentre)
{
    struct SCase {
        int shift;
        cv::Rect window;
        bool clippedLeft;
        bool clippedRight;
    };
    // The template {100, 40, 30, 20}: its centre x + 15 moved by the shift.
    const SCase cases[] = {
        {50, {65, 40, 100, 20}, false, false},
        {120, {0, 40, 235, 20}, true, false},
        // The right end stops at the last column, 639.
        {600, {0, 40, 639, 20}, true, true},
    };
    for (const SCase& c : cases) {
        bool left = !c.clippedLeft, right = !c.clippedRight;
        int used = 0;
        EXPECT_EQ(c.window, SearchWindow(cv::Rect(100, 40, 30, 20), c.shift, cv::Size(640, 480), &left, &right, &used))
            << c.shift;
        EXPECT_EQ(c.clippedLeft, left) << c.shift;
        EXPECT_EQ(c.clippedRight, right) << c.shift;
        EXPECT_EQ(c.shift, used);
    }
    // Rows are cut at the bottom of the image.
    EXPECT_EQ(cv::Rect(65, 470, 100, 10),
              SearchWindow(cv::Rect(100, 470, 30, 20), 50, cv::Size(640, 480), nullptr, nullptr, nullptr));
}

TEST(WindowMatcher, AreaAverageSamplesTheGridAndCountsEveryPoint)
{
    CProbeMatcher m;
    m.useArea = true;
    m.area = cv::Rect(0, 0, 250, 150);
    SPyramid empty;
    // x 0, 100, 200 by y 0, 100: six points, (0 + 0 + 1 + 1 + 2 + 2) / 6.
    EXPECT_EQ(1, m.MeasureAreaDisparity(empty, empty, false));
    EXPECT_EQ(6u, m.points.size());

    // Every sampled point counts, whatever the matcher made of it: a point
    // measured as -7 pulls the mean with it, truncated toward zero.
    m.area = cv::Rect(100, 0, 200, 150);
    m.failBelow = true;
    m.failed = -7;
    EXPECT_EQ(static_cast<int32_t>((1.0f + 2.0f - 7.0f - 7.0f) / 4.0f), m.MeasureAreaDisparity(empty, empty, false));

    // An empty area measures nothing.
    m.points.clear();
    m.area = cv::Rect(100, 0, 0, 150);
    EXPECT_EQ(0, m.MeasureAreaDisparity(empty, empty, false));
    EXPECT_TRUE(m.points.empty());

    for (int i = 0; i < 101; ++i)
        m.MeasureDisparity(empty, empty, false, cv::Point(i, 0));
    EXPECT_EQ(100u, m.history.size());
}

TEST(BlockCost, SumsChannelDifferencesWithoutOverflow)
{
    const cv::Mat a(1, 1, CV_8UC3, cv::Scalar(10, 20, 30));
    const cv::Mat b(1, 1, CV_8UC3, cv::Scalar(13, 18, 30));
    EXPECT_EQ(5, BlockCost(a, b, false));
    EXPECT_EQ(25, BlockCost(a, b, true));
    EXPECT_EQ(INT32_MAX, BlockCost(a, cv::Mat(2, 1, CV_8UC3), false));
    EXPECT_EQ(0, BlockCost(cv::Mat(0, 0, CV_8UC1), cv::Mat(0, 0, CV_8UC1), true));

    // A 64x64 colour window that differs everywhere by 255 per channel sums
    // 4096 * 765^2, far beyond 32 bits: a plain int sum wraps negative and
    // would rank the worst candidate best.
    const cv::Mat black(64, 64, CV_8UC3, cv::Scalar::all(0));
    const cv::Mat white(64, 64, CV_8UC3, cv::Scalar::all(255));
    const cv::Mat grey(64, 64, CV_8UC3, cv::Scalar::all(100));
    const int32_t worst = BlockCost(black, white, true);
    EXPECT_GT(worst, 0);
    EXPECT_GT(worst, BlockCost(black, grey, true));
}

TEST(WindowCorrelator, RowCorrelationFindsKnownShifts)
{
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(640, 480));
    CCorrelator c(left.size(), cv::Size(320, 240));
    c.useArea = true;
    c.useWindowParams = true;
    const cv::Point centre(320, 240);
    EXPECT_EQ(0, c.CorrelateRow(left, left, centre, false));

    // Content moved 5 pixels right gives +5 (this function's convention).
    const cv::Mat1b right = correlatortest::MakeRightImage(left, -5.0f, {});
    EXPECT_EQ(5, c.CorrelateRow(left, right, centre, false));

    // Near the border the search window is cut; the shift is still +5.
    EXPECT_EQ(5, c.CorrelateRow(left, right, cv::Point(40, 240), false));
    c.useArea = false;
    c.area = cv::Rect(10, 200, 30, 30);
    EXPECT_EQ(5, c.CorrelateRow(left, right, cv::Point(), false));
    EXPECT_TRUE(c.leftClipped);
    c.useArea = true;

    // On the half-resolution level the shift is found as 2 or 3 and scaled.
    SPyramidOwner a(left), b(right);
    c.scale = 0.5f;
    const int32_t level = c.MeasurePointDisparity(a.pyramid, b.pyramid, false, centre);
    EXPECT_TRUE(level == 4 || level == 6) << level;

    // A point whose window fits nowhere gives 0.
    EXPECT_EQ(0, c.MeasurePointDisparity(a.pyramid, b.pyramid, false, cv::Point(2, 2)));

    // Narrower search than template: nothing tested.
    EXPECT_EQ(0, c.CorrelateRow(left, left(cv::Rect(0, 0, 10, 480)), centre, false));
}

// The three inspection windows of a measurement go into the log folder, for
// a look afterwards. One that falls outside its image (the matched window,
// at a point near the right edge, shifted by the disparity) is left out
// instead of failing the measurement it shows.
TEST(WindowCorrelator, InspectionWindowsGoIntoTheLogFolderWhenInsideTheirImage)
{
    const struct {
        bool windowParams;
        cv::Point point;
        bool matched;
    } cases[] = {{true, {320, 240}, true}, {false, {630, 240}, false}};
    for (const auto& k : cases) {
        qvltest::ScratchFolder scratch("windows");
        correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
        const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(640, 480));
        const cv::Mat1b right = correlatortest::MakeRightImage(left, -4.0f, {});
        SPyramidOwner a(left), b(right);
        CCorrelator c(left.size(), cv::Size(320, 240));
        c.useArea = true;
        c.useWindowParams = k.windowParams;
        c.area = cv::Rect(300, 220, 40, 40);
        int32_t r = 0;
        EXPECT_NO_THROW(r = c.MeasureDisparity(a.pyramid, b.pyramid, false, k.point));
        EXPECT_EQ(4, r);
        for (const char* name : {"windowW.png", "windowS.png"})
            EXPECT_TRUE(std::filesystem::exists(scratch / name)) << name;
        EXPECT_EQ(k.matched, std::filesystem::exists(scratch / "windowM.png")) << k.point;
        for (const char* name : {"windowW.png", "windowS.png", "windowM.png"})
            EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }
}

TEST(WindowCorrelator, EdgeImageOfUniformImageIsZero)
{
    const cv::Mat edges = ComputeEdgeImage(cv::Mat(50, 50, CV_8UC1, cv::Scalar(90)));
    EXPECT_EQ(0, cv::countNonZero(edges));
    const cv::Mat textured = ComputeEdgeImage(correlatortest::MakeTexture(cv::Size(80, 60)));
    double maxValue = 0.0;
    cv::minMaxLoc(textured, nullptr, &maxValue);
    EXPECT_EQ(255.0, maxValue);
}

TEST(MultiWindowDisparity, FindsShiftsAndRefusesBorderPoints)
{
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(640, 480));
    int d = 99;
    MultiWindowDisparity(left, correlatortest::MakeRightImage(left, -7.0f, {}), 200, 200, &d);
    EXPECT_EQ(7, d);
    MultiWindowDisparity(left, left, 200, 200, &d);
    EXPECT_EQ(0, d);
    d = 99;
    MultiWindowDisparity(left, left, 60, 100, &d);
    EXPECT_EQ(0, d);
    const cv::Mat1b flat(480, 640, uchar(80));
    MultiWindowDisparity(flat, flat, 200, 200, &d);
    EXPECT_EQ(-30, d);

    // At a depth edge the windows on the far side of the edge keep the
    // point's own disparity: a region moved by 9 next to a background of 2.
    const cv::Mat1b right = correlatortest::MakeRightImage(left, -2.0f, {{cv::Rect(300, 0, 340, 480), -9.0f}});
    MultiWindowDisparity(left, right, 330, 200, &d);
    EXPECT_EQ(9, d);

    const int n = SelectWindowSize(left, cv::Point(200, 200), SOrientation{false, false});
    EXPECT_GE(n, 21);
    EXPECT_LE(n, 30);
    EXPECT_EQ(30, SelectWindowSize(flat, cv::Point(200, 200), SOrientation{true, true}));
}
