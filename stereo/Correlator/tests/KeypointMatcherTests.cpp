// The key point matcher, its BRIEF descriptor and the block disparity vote,
// on synthetic pairs with known shifts.
#include "BriefExtractor.h"
#include "DepthPair.h"
#include "DisparityVote.h"
#include "FileLog.h"
#include "KeypointMatcher.h"
#include "ScopedEnvironment.h"

#include <PlantedFiles.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <iostream>
#include <thread>

using namespace Correlator;

namespace {

std::vector<cv::KeyPoint> At(const std::vector<cv::Point2f>& points)
{
    std::vector<cv::KeyPoint> keypoints;
    for (const cv::Point2f& p : points)
        keypoints.emplace_back(p, 1.0f);
    return keypoints;
}

std::vector<cv::DMatch> OneToOne(size_t n)
{
    std::vector<cv::DMatch> matches;
    for (size_t i = 0; i < n; ++i)
        matches.emplace_back(static_cast<int>(i), static_cast<int>(i), 0.0f);
    return matches;
}

// Fraction of matches within one pixel of the true disparity.
double CorrectFraction(const std::vector<cv::DMatch>& matches, const std::vector<cv::KeyPoint>& left,
                       const std::vector<cv::KeyPoint>& right, float truth)
{
    int correct = 0;
    for (const cv::DMatch& m : matches) {
        const cv::Point2f d = left[m.queryIdx].pt - right[m.trainIdx].pt;
        correct += std::fabs(d.x - truth) <= 1.0f && std::fabs(d.y) <= 1.0f ? 1 : 0;
    }
    return matches.empty() ? 0.0 : static_cast<double>(correct) / matches.size();
}

}  // namespace

TEST(DisparityVote, VotesOnNeighbourhoodsAndCountsAgreeingMatches)
{
    struct SCase {
        std::vector<cv::Point2f> disparities;
        float dx, dy;
        int agreeing;
    };
    const SCase cases[] = {
        {{{5.2f, 0.4f}, {5.9f, -0.3f}, {6.0f, 0.2f}, {-20.0f, 3.0f}}, 5.0f, 0.0f, 3},
        {{{5.2f, 0.4f}, {5.9f, -0.3f}, {6.1f, 0.2f}, {-20.0f, 3.0f}}, 5.0f, 0.0f, 2},
        // A histogram one bin high: the largest horizontal vote wins.
        {{{1.0f, 2.0f}, {9.0f, 2.0f}, {10.0f, 2.0f}}, 9.0f, 2.0f, 2},
        // Equal best votes: the first match's bin wins.
        {{{-4.0f, 0.0f}, {4.0f, 0.0f}}, -4.0f, 0.0f, 1},
        // Differences truncate toward zero: 1.7 falls into bin 1, and every
        // difference from -0.99 to 0.99 into bin 0.
        {{{1.7f, 0.0f}, {1.7f, 0.0f}, {-3.0f, 0.0f}}, 1.0f, 0.0f, 2},
        {{{-0.9f, 0.0f}, {0.9f, 0.0f}, {0.95f, 0.0f}, {-0.95f, 0.0f}, {1.1f, 0.0f}}, 0.0f, 0.0f, 4},
        {{{-1.7f, -2.5f}, {-1.2f, -2.9f}, {4.0f, 0.0f}}, -1.0f, -2.0f, 2},
    };
    for (const SCase& c : cases) {
        std::vector<cv::Point2f> leftPoints, rightPoints;
        for (const cv::Point2f& d : c.disparities) {
            leftPoints.emplace_back(100.0f, 100.0f);
            rightPoints.push_back(cv::Point2f(100.0f, 100.0f) - d);
        }
        const auto left = At(leftPoints), right = At(rightPoints);
        const auto matches = OneToOne(left.size());
        float dx = -99.0f, dy = -99.0f;
        ASSERT_EQ(0, DisparityFromMatches(matches, left, right, &dx, &dy));
        EXPECT_EQ(c.dx, dx) << c.disparities[0];
        EXPECT_EQ(c.dy, dy) << c.disparities[0];
        EXPECT_EQ(c.agreeing, CountAgreeing(matches, left, right, dx, dy)) << c.disparities[0];
    }
    float dx = 0.0f;
    EXPECT_EQ(-4, DisparityFromMatches({}, {}, {}, &dx, nullptr));

    // The count asks for a stop before every match.
    const auto left = At({{10.0f, 10.0f}, {20.0f, 20.0f}, {30.0f, 30.0f}});
    const auto matches = OneToOne(3);
    int asked = 0;
    EXPECT_EQ(3, CountAgreeing(matches, left, left, 0.0f, 0.0f, [&asked] { return ++asked > 3; }));
    EXPECT_EQ(3, asked);
    asked = 0;
    EXPECT_EQ(-1, CountAgreeing(matches, left, left, 0.0f, 0.0f, [&asked] { return ++asked > 1; }));
    EXPECT_EQ(2, asked);
}

TEST(KeypointMatcher, BlockMatchingRecoversSubPixelShifts)
{
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(200, 160));
    CKeypointMatcher matcher(left.size(), cv::Size(0, 0));
    for (float truth : {-2.6f, -1.6f, 1.6f, 2.6f, 7.0f}) {
        const cv::Mat1b right = correlatortest::MakeRightImage(left, truth, {});
        matcher.MatchAll(left, right);
        ASSERT_GT(matcher.m_matches.size(), 20u);
        float dx = 0.0f, dy = 0.0f;
        DisparityFromMatches(matcher.m_matches, matcher.m_keypointsLeft, matcher.m_keypointsRight, &dx, &dy);
        EXPECT_LT(std::fabs(dx - truth), 1.0f) << truth;
        EXPECT_EQ(0.0f, dy);
    }
}

TEST(KeypointMatcher, BriefDescriptorsMatchByHammingDistance)
{
    // The right camera sees the scene a little softer and noisier.
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(320, 240));
    cv::Mat1b right = correlatortest::MakeRightImage(left, 4.0f, {});
    cv::GaussianBlur(right, right, cv::Size(), 0.8);
    cv::Mat1s noise(right.size());
    cv::RNG(3).fill(noise, cv::RNG::NORMAL, 0, 6);
    cv::add(right, noise, right, cv::noArray(), CV_8U);
    CKeypointMatcher matcher(left.size(), cv::Size(0, 0));
    matcher.MatchAll(left, right);
    const double hamming = CorrectFraction(matcher.m_matches, matcher.m_keypointsLeft, matcher.m_keypointsRight, 4.0f);

    // The same key points matched with L2 over the descriptor bytes.
    std::vector<cv::KeyPoint> keypointsLeft = matcher.m_keypointsLeft, keypointsRight = matcher.m_keypointsRight;
    auto brief = CBriefExtractor::create();
    cv::Mat a, b;
    brief->compute(left, keypointsLeft, a);
    brief->compute(right, keypointsRight, b);
    EXPECT_EQ(CBriefExtractor::kBytes, a.cols);
    a.convertTo(a, CV_32F);
    b.convertTo(b, CV_32F);
    std::vector<cv::DMatch> l2;
    cv::BFMatcher(cv::NORM_L2).match(a, b, l2);
    const double euclidean = CorrectFraction(l2, keypointsLeft, keypointsRight, 4.0f);
    RecordProperty("correct_hamming", std::to_string(hamming));
    RecordProperty("correct_l2", std::to_string(euclidean));
    std::cout << "correct matches: hamming " << hamming << ", l2 " << euclidean << std::endl;
    // Byte-wise L2 weighs a flip of a descriptor's high bit 128 times more
    // than its low bit, although every bit is one comparison.
    EXPECT_GT(hamming, 0.65);
    EXPECT_GT(hamming, euclidean + 0.02);
}

namespace {

// The counts of the "m_keypointsLeft number: " lines in the info log.
std::vector<int> DetectedLeftCounts(const std::string& folder)
{
    std::ifstream info(folder + "/log_info.log");
    std::vector<int> counts;
    const std::string label = "m_keypointsLeft number: ";
    for (std::string line; std::getline(info, line);)
        if (line.rfind(label, 0) == 0)
            counts.push_back(std::stoi(line.substr(label.size())));
    return counts;
}

}  // namespace

TEST(KeypointMatcher, ASearchWindowOfFewerThanEightyPixelsLimitsNoCorners)
{
    qvltest::ScratchFolder scratch("corners");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(320, 240));
    SPyramid a;
    a.levels[0] = &left;
    CKeypointMatcher matcher(left.size(), cv::Size(0, 0));
    // The search window runs from x 96 to 106 and y 98 to 103: 50 pixels,
    // whose 0.0126 corners per pixel truncate to 0, which sets no limit.
    matcher.area = cv::Rect(100, 100, 2, 1);
    matcher.MeasurePointDisparity(a, a, false, cv::Point());
    // 100 pixels allow one corner.
    matcher.area = cv::Rect(100, 100, 2, 2);
    matcher.MeasurePointDisparity(a, a, false, cv::Point());
    const std::vector<int> counts = DetectedLeftCounts(scratch.String());
    ASSERT_EQ(2u, counts.size());
    EXPECT_GT(counts[0], 1);
    EXPECT_EQ(1, counts[1]);
}

TEST(KeypointMatcher, TheTablesHoldTheDenseDetectorAndTheFlannMatcher)
{
    qvltest::ScratchFolder scratch("tables");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    const cv::Mat1b image = correlatortest::MakeTexture(cv::Size(120, 90));
    CKeypointMatcher matcher(image.size(), cv::Size(0, 0));
    // Every 6 pixels from the corner, whatever the picture: 20 by 15 points.
    matcher.SelectDetector("DENSE");
    matcher.MatchAll(image, image);
    ASSERT_EQ(std::vector<int>{300}, DetectedLeftCounts(scratch.String()));
    EXPECT_FALSE(matcher.m_matches.empty());
    // The k-d tree takes float descriptors only, not BRIEF's bits.
    matcher.SelectMatcher("FLANN");
    EXPECT_THROW(matcher.MatchAll(image, image), cv::Exception);
    matcher.SelectMatcher("BF");
    EXPECT_NO_THROW(matcher.MatchAll(image, image));
    // Names outside the tables change nothing.
    matcher.SelectMatcher("VECTOR");
    matcher.SelectDetector("STAR");
    EXPECT_NO_THROW(matcher.MatchAll(image, image));
    EXPECT_EQ(300, DetectedLeftCounts(scratch.String()).back());
}

TEST(KeypointMatcher, InterpolatesTheCentreInsideMatchedTriangles)
{
    CKeypointMatcher matcher(cv::Size(100, 100), cv::Size(0, 0));
    matcher.area = cv::Rect(0, 0, 10, 10);
    matcher.m_keypointsLeft = At({{0, 0}, {10, 0}, {0, 10}});
    matcher.m_keypointsRight = At({{4, 0}, {14, 0}, {4, 10}});
    cv::Point position;
    ASSERT_TRUE(matcher.InterpolateCorrespondence(OneToOne(3), cv::Point(2, 2), &position));
    EXPECT_EQ(cv::Point(6, 2), position);
    // A centre on a vertex's row is outside the strict bounding test.
    EXPECT_FALSE(matcher.InterpolateCorrespondence(OneToOne(3), cv::Point(2, 0), &position));
    // A centre on a key point is no inner point of the triangles that have
    // that key point as a vertex (their part triangles have a side of no
    // length): only the two triangles around it place it, and the key
    // point's own match, off at 30, does not pull it.
    matcher.m_keypointsLeft = At({{0, 0}, {30, 0}, {0, 30}, {10, 10}, {20, 25}});
    matcher.m_keypointsRight = At({{4, 0}, {34, 0}, {4, 30}, {30, 10}, {24, 25}});
    ASSERT_TRUE(matcher.InterpolateCorrespondence(OneToOne(5), cv::Point(10, 10), &position));
    EXPECT_NEAR(position.x, 13, 1);
    EXPECT_EQ(10, position.y);

    EXPECT_EQ(cv::Point(15, 6), CKeypointMatcher::WeightedResult({{10, 4, 0.5f}, {20, 8, 0.5f}}));
    // Real weights are distances / 1000: the average must still be the
    // candidates' position, not rounded products near 0.
    EXPECT_EQ(cv::Point(106, 52), CKeypointMatcher::WeightedResult({{106, 52, 0.019f}, {106, 52, 0.021f}}));
}

TEST(KeypointMatcher, PointDisparityWithoutCorrespondenceIsMinusHalfTheWindow)
{
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(640, 480));
    const cv::Mat1b right = correlatortest::MakeRightImage(left, -6.0f, {});
    CKeypointMatcher matcher(left.size(), cv::Size(0, 0));
    matcher.area = cv::Rect(280, 200, 80, 60);
    SPyramid a, b;
    a.levels[0] = &left;
    b.levels[0] = &right;
    // Positive for content moved right, as the window correlator.
    const int32_t d = matcher.MeasurePointDisparity(a, b, false, cv::Point());
    EXPECT_EQ(CKeypointMatcher::Found, matcher.status);
    EXPECT_NEAR(6, d, 1);

    // Nothing to match: the search window runs from x 120 to 520, so the
    // result is -(400 / 2), and at half scale -(200 / 2) / 0.5.
    const cv::Mat1b flat(480, 640, uchar(90));
    const cv::Mat1b flatHalf(240, 320, uchar(90));
    b.levels[0] = &flat;
    a.levels[0] = &flat;
    EXPECT_EQ(-200, matcher.MeasurePointDisparity(a, b, false, cv::Point()));
    EXPECT_EQ(CKeypointMatcher::NoNearMatch, matcher.status);
    EXPECT_EQ(-200, matcher.lastDisparity);
    ASSERT_EQ(1u, matcher.results.size());
    EXPECT_EQ(-200, matcher.results[0]);
    a.levels[1] = &flatHalf;
    b.levels[1] = &flatHalf;
    matcher.scale = 0.5f;
    EXPECT_EQ(-200, matcher.MeasurePointDisparity(a, b, false, cv::Point()));
    EXPECT_EQ(CKeypointMatcher::NoNearMatch, matcher.status);

    // An area left of the image leaves no window to search: OpenCV refuses the
    // region, and the caller hears of it.
    matcher.scale = 1.0f;
    matcher.area = cv::Rect(-1000, 200, 80, 60);
    EXPECT_THROW(matcher.MeasurePointDisparity(a, b, false, cv::Point()), cv::Exception);
}

TEST(KeypointMatcher, DominantShiftDropsOutliers)
{
    struct SCase {
        std::vector<float> values;
        std::vector<std::vector<float>> groups;
        int sharing;
        float mean;
    };
    const SCase cases[] = {
        {{5, 6, 7, 40}, {{5, 6, 7}, {40}}, 1, 6.0f},
        // 16 is near both 1 and 15 and joins their group, which comes first.
        {{1, 15, 30, 16}, {{1, 15, 16}, {30}}, 1, (1.0f + 15.0f + 16.0f) / 3.0f},
        // A difference of exactly 20 still joins.
        {{0, 20, 40}, {{0, 20}, {40}}, 1, 10.0f},
        // Groups of equal size: the first one gives the value.
        {{0, 50}, {{0}, {50}}, 2, 0.0f},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(c.groups, GroupDisparities(c.values));
        float mean = -1.0f;
        EXPECT_EQ(c.sharing, DominantDisparity(c.values, &mean));
        EXPECT_FLOAT_EQ(c.mean, mean);
    }
    float untouched = 7.0f;
    EXPECT_EQ(0, DominantDisparity({}, &untouched));
    EXPECT_EQ(7.0f, untouched);
    EXPECT_EQ(0.0f, MeanOf({1.0f, 2.0f}, 0));
    EXPECT_EQ(1.5f, MeanOf({1.0f, 2.0f, 9.0f}, 2));
}

TEST(KeypointMatcher, DisparityGroupingLogsItsHeadingsOnly)
{
    qvltest::ScratchFolder scratch("grouping");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    float mean = 0.0f;
    DominantDisparity({1.5f, 15.0f, 30.0f}, &mean);
    DominantDisparity({}, &mean);
    std::ifstream info(scratch.String() + "/log_info.log");
    std::stringstream text;
    text << info.rdbuf();
    EXPECT_EQ(
        "disp\ndispGroups:\n  group:\n  group:\ndispGroup[maxInd]:\n"
        "disp\ndispGroups:\ndispGroup[maxInd]:\n",
        text.str());
}

TEST(LogStatements, EachLevelHasItsFileAndPiecesMakeOneLine)
{
    qvltest::ScratchFolder scratch("statements");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    StartStopwatch();
    const int32_t elapsed = StopStopwatch();
    WriteText(WriteElapsed(WriteText(BeginLogStatement(kLogInfo), "detection time: ")), "\n");
    WriteText(WriteCount(WriteText(BeginLogStatement(kLogInfo), "count: "), 18446744073709551615ull), "\n");
    WriteText(WriteFloat(WriteText(BeginLogStatement(kLogInfo), "value: "), 0.1f), "\n");
    WriteText(BeginLogStatement(5), "any other level\n");
    WriteText(BeginLogStatement(kLogError), "the error level\n");
    // The file is there as soon as its statement begins.
    BeginLogStatement(kLogDebug);
    auto read = [&](const char* name) {
        std::ifstream file(scratch.String() + "/" + name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    EXPECT_EQ("detection time: " + std::to_string(elapsed) + "\ncount: 18446744073709551615\nvalue: 0.1\n",
              read("log_info.log"));
    EXPECT_EQ("any other level\nthe error level\n", read("log_error.log"));
    // The stopwatch logs each stop at debug level.
    EXPECT_EQ(std::to_string(elapsed) + "\n", read("log_debug.log"));
}

// The library keeps one stopwatch: a stop measures from the last start,
// made on whichever thread, and the elapsed time it keeps is the one that
// every thread's statements write.
TEST(LogStatements, TheLibraryHasOneStopwatch)
{
    qvltest::ScratchFolder scratch("stopwatch");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    StartStopwatch();
    const auto begun = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - begun < std::chrono::milliseconds(30)) {
    }
    int32_t elsewhere = -1;
    std::thread([&] { elsewhere = StopStopwatch(); }).join();
    EXPECT_GE(elsewhere, 30);
    // A start on another thread is the one that this thread's stop measures from.
    const auto restarted = std::chrono::steady_clock::now();
    std::thread([] { StartStopwatch(); }).join();
    const int32_t since = StopStopwatch();
    const auto bound =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - restarted).count();
    EXPECT_LE(since, bound + 1);
    WriteText(WriteElapsed(BeginLogStatement(kLogInfo)), "\n");
    std::ifstream info(scratch.String() + "/log_info.log");
    std::stringstream text;
    text << info.rdbuf();
    EXPECT_EQ(std::to_string(since) + "\n", text.str());
}

// A FIFO or a link planted where a statement or an inspection image goes:
// the measurement neither waits for a reader (nor its end, the exit) nor
// writes into the file a link points at.
TEST(LogStatements, PlantedLogFilesAreNeitherFollowedNorWaitedOn)
{
    const std::string names[] = {"log_debug.log", "log_info.log", "inspection.png"};
    for (const std::string& name : names) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(name + (fifo ? " FIFO" : " link"));
            qvltest::ScratchFolder scratch("planted");
            correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", (scratch / "logs").string());
            const std::string planted = (scratch / "logs" / name).string();
            const std::string linked = (scratch / "elsewhere" / "notes.txt").string();
            ASSERT_TRUE(fifo ? qvltest::PlantFifo(planted) : qvltest::PlantLink(planted, linked));
            testing::internal::CaptureStdout();
            const bool returned = qvltest::ReturnsWithoutAReader(planted, [] {
                StartStopwatch();
                StopStopwatch();
                WriteText(WriteCount(WriteText(BeginLogStatement(kLogInfo), "count: "), 3), "\n");
                SaveImage(cv::Mat1b(4, 4, uint8_t(128)), "inspection.png");
            });
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(returned) << "a write waited for the FIFO's reader";
            if (!fifo) {
                EXPECT_TRUE(qvltest::LinkKeptItsFile(planted, linked));
            }
        }
    }
}

TEST(KeypointMatcher, LogLinesGoIntoTheLogFolderWhichIsCreated)
{
    qvltest::ScratchFolder scratch("log");
    const std::string folder = (scratch / "deeper" / "log").string();
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", folder);
    const cv::Mat1b image = correlatortest::MakeTexture(cv::Size(160, 120));
    CKeypointMatcher matcher(image.size(), cv::Size(0, 0));
    matcher.MatchAll(image, image);
    std::ifstream info(folder + "/log_info.log");
    std::stringstream text;
    text << info.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("m_keypointsLeft number: ")) << text.str();
    EXPECT_NE(std::string::npos, text.str().find("detection time: "));
    std::ifstream debug(folder + "/log_debug.log");
    EXPECT_TRUE(debug.good());
}
