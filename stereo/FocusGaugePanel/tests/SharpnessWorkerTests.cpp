// The sharpness worker with the Correlator plug-in's own measure object,
// tracker and point lists, fed with stereo pairs made here.
#include "SharpnessWorkerRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using FocusGauge::CParallelWorkingSharpnessMeasureAlg;
using namespace sharpnesstest;

namespace {

// Each test gets a fresh worker wired to real point lists and to a lock the test itself can hold.
// The lambdas are connected without a receiver object, so Qt calls them directly in the emitting
// thread. No event loop has to run, and the counters are atomic because that thread need not be
// the test's. m_lastMessage is a plain string, so read it after wait().
class SharpnessWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_points = qvl::Ref<SharpnessMeasure::IPoints>(CreatePoints());
        m_pointsSharpness = qvl::Ref<SharpnessMeasure::IPointsSharpness>(CreatePointsSharpness());
        m_worker = std::make_unique<CParallelWorkingSharpnessMeasureAlg>();
        m_worker->SetResultSinks(m_pointsSharpness, m_points, &m_resultLock);
        QObject::connect(m_worker.get(), &CParallelWorkingSharpnessMeasureAlg::SharpnessAreaFound,
                         [this] { ++m_areaSignals; });
        QObject::connect(m_worker.get(), &CParallelWorkingSharpnessMeasureAlg::MessageFromTracker,
                         [this](char* message) {
                             ++m_trackerSignals;
                             // Copied into a string, so later checks do not depend on how long the
                             // sender keeps its buffer.
                             m_lastMessage = message;
                         });
    }
    // Members are destroyed in reverse order, which would take the counters and m_lastMessage away
    // before the worker whose signals write to them. Resetting the worker here destroys it while
    // they still exist.
    void TearDown() override { m_worker.reset(); }

    // One measurement from start to end.
    void MeasureOnce()
    {
        // wait() returns once the run has ended, so the caller can then read results, lists and
        // counters without the lock. Do not call this while holding m_resultLock: the run could
        // not finish and wait() would block for good.
        m_worker->start();
        m_worker->wait();
    }

    qvl::Ref<SharpnessMeasure::IPoints> m_points;
    qvl::Ref<SharpnessMeasure::IPointsSharpness> m_pointsSharpness;
    // The worker keeps a pointer to this lock, so it is declared ahead of m_worker and outlives
    // it.
    std::mutex m_resultLock;
    std::unique_ptr<CParallelWorkingSharpnessMeasureAlg> m_worker;
    std::atomic<int> m_areaSignals{0};
    std::atomic<int> m_trackerSignals{0};
    std::string m_lastMessage;
};

TEST(SharpnessWorkerPixels, PixelTypesFollowChannelsAndBytesPerChannel)
{
    struct Case {
        int channels;
        int bytes;
        int type;
    } cases[] = {
        {1, 1, CV_8UC1},  {1, 2, CV_16UC1}, {1, 4, CV_32FC1}, {3, 1, CV_8UC3},  {3, 2, CV_16UC3},
        {3, 4, CV_32FC3}, {4, 1, CV_8UC4},  {4, 2, CV_16UC4}, {4, 4, CV_32FC4}, {2, 1, -1},
        {1, 3, -1},       {0, 1, -1},       {8, 1, -1},       {3, 8, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CParallelWorkingSharpnessMeasureAlg::PixelTypeFor(c.channels, c.bytes), c.type)
            << c.channels << " channels of " << c.bytes << " bytes";
    // The codes of the table in their order.
    const int codes[] = {0, 2, 5, 16, 18, 21, 24, 26, 29};
    // OpenCV packs a type as depth + 8 * (channels - 1), with depth 0 for 8U, 2 for 16U and 5 for
    // 32F; CV_16UC3 is therefore 2 + 16 = 18. The loop stops at nine because the last five rows
    // are unsupported combinations that expect -1.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(cases[i].type, codes[i]);
}

// The sum runs over the inner pixels but is divided by the full pixel count. An image less than
// three pixels wide or high has no inner pixel and gives 0, as does an empty one. The same dot in
// gray, RGB and RGBA must give one value, 2040 / 25 = 81.6, so the channel count must not scale
// the result.
TEST(SharpnessWorkerPixels, GradientSharpnessIsTheMeanSecondDifferenceOverTheWholeImage)
{
    cv::Mat dot = cv::Mat::zeros(5, 5, CV_8UC1);
    dot.at<unsigned char>(2, 2) = 255;
    cv::Mat dotRgb, dotRgba;
    cv::cvtColor(dot, dotRgb, cv::COLOR_GRAY2RGB);
    cv::cvtColor(dot, dotRgba, cv::COLOR_GRAY2RGBA);
    // A ramp has no second difference across; a stripe pattern has 2 x 255
    // across at each inner pixel.
    cv::Mat ramp(4, 6, CV_8UC3);
    // Steps of 40 end at 200, so no column saturates at 255 and bends the ramp.
    for (int x = 0; x < 6; ++x)
        ramp.col(x).setTo(cv::Scalar::all(x * 40));
    // With 3 rows and 4 columns the inner pixels are columns 1 and 2 of the middle row. Each
    // contributes 510, which gives 1020 / 12 = 85.
    cv::Mat stripes(3, 4, CV_8UC1);
    for (int x = 0; x < 4; ++x)
        stripes.col(x).setTo(x % 2 == 0 ? 0 : 255);
    struct Case {
        const char* label;
        cv::Mat image;
        float expected;
    } cases[] = {
        // Centre 2 x 2 x 255, its four neighbours 255 each, over 25 pixels.
        {"one bright pixel, gray", dot, 2040.0f / 25.0f},
        {"one bright pixel, RGB", dotRgb, 2040.0f / 25.0f},
        {"one bright pixel, RGBA", dotRgba, 2040.0f / 25.0f},
        {"uniform colour", cv::Mat(20, 30, CV_8UC3, cv::Scalar(90, 30, 200)), 0.0f},
        {"ramp", ramp, 0.0f},
        {"stripes", stripes, 2.0f * 510.0f / 12.0f},
        {"two pixels wide", cv::Mat(9, 2, CV_8UC1, cv::Scalar(50)), 0.0f},
        {"two pixels high", cv::Mat(2, 9, CV_8UC1, cv::Scalar(50)), 0.0f},
        {"empty", cv::Mat(), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CParallelWorkingSharpnessMeasureAlg::GradientSharpness(c.image), c.expected, 1e-3) << c.label;
}

// -1 stands for "no value yet". Zero cannot do that, because a uniform image has a real sharpness
// of 0.
TEST_F(SharpnessWorker, ANewWorkerHasNoSharpnessAndNoWorkingTime)
{
    EXPECT_EQ(m_worker->GetGradientSharpness(), -1.0f);
    EXPECT_EQ(m_worker->GetWorkingTime(), 0.0f);
    EXPECT_EQ(m_worker->GetTrackerSharpness(), -1.0f);
    EXPECT_FALSE(m_worker->IsTrackingMode());
    // No images yet: a start ends at once without a signal.
    MeasureOnce();
    EXPECT_EQ(m_areaSignals, 0);
    EXPECT_EQ(m_worker->GetGradientSharpness(), -1.0f);
}

TEST_F(SharpnessWorker, HandOverCopiesRowsInDisplayOrderOrRefusesThePair)
{
    cv::Mat left(6, 8, CV_8UC3), right(6, 8, CV_8UC3);
    // Each row gets its own colour and the two images differ, so a flipped copy or a swapped pair
    // shows up in the pixel comparison.
    for (int y = 0; y < 6; ++y) {
        left.row(y).setTo(cv::Scalar(y, 10 * y, 100));
        right.row(y).setTo(cv::Scalar(50 + y, 0, 7 * y));
    }
    cv::Mat leftFlipped, rightFlipped;
    cv::flip(left, leftFlipped, 0);
    cv::flip(right, rightFlipped, 0);
    cv::Mat leftRgba;
    cv::cvtColor(left, leftRgba, cv::COLOR_RGB2RGBA);
    const cv::Mat gray16(6, 8, CV_16UC1, cv::Scalar(1000));
    struct Case {
        const char* label;
        qvl::Ref<qvl::IConstImage> first, second;
        bool taken;
        cv::Mat firstCopy, secondCopy;  // when taken
    } cases[] = {
        {"top-down", MakeImage(left), MakeImage(right), true, left, right},
        // Stored bottom-up: the copies' first row is the last stored one.
        {"bottom-up", MakeImage(left, qvl::IO_BOTTOMLEFT), MakeImage(right, qvl::IO_BOTTOMLEFT), true, leftFlipped,
         rightFlipped},
        {"four bytes a pixel", MakeImage(leftRgba), MakeImage(leftRgba), true, leftRgba, leftRgba},
        {"two bytes a pixel", MakeImage(gray16), MakeImage(gray16), false, {}, {}},
        {"second smaller", MakeImage(left), MakeImage(right(cv::Rect(0, 0, 8, 3)).clone()), false, {}, {}},
        {"second of another pixel size", MakeImage(left), MakeImage(leftRgba), false, {}, {}},
        {"no second", MakeImage(left), {}, false, {}, {}},
        {"no first", {}, MakeImage(right), false, {}, {}},
    };
    // All rows go through one worker. The accepted pairs come first, so each refused one has an
    // earlier pair that must survive it.
    for (const Case& c : cases) {
        // MakeImage returns an empty reference when it fails, and that would pass for a refused
        // pair. This check makes sure the first image is missing in the "no first" row alone.
        ASSERT_TRUE(!c.first == (std::string(c.label) == "no first")) << c.label;
        const cv::Mat before = m_worker->FirstImage();
        EXPECT_EQ(m_worker->SetImages(c.first, c.second), c.taken) << c.label;
        if (c.taken) {
            EXPECT_TRUE(SamePixels(m_worker->FirstImage(), c.firstCopy)) << c.label;
            EXPECT_TRUE(SamePixels(m_worker->SecondImage(), c.secondCopy)) << c.label;
        } else {
            EXPECT_TRUE(SamePixels(m_worker->FirstImage(), before)) << c.label << ": the last pair stays";
        }
    }
}

TEST_F(SharpnessWorker, AreaAndTrackingRunsSignalTheirOwnWayAndFeedTheTracker)
{
    const auto [left, right] = TexturedPair();
    m_worker->SetMonoMethod("FOURIER_BLOCK_BASED");
    ASSERT_TRUE(m_worker->SetImages(MakeImage(left), MakeImage(right)));
    MeasureOnce();
    EXPECT_EQ(m_areaSignals, 1);
    EXPECT_EQ(m_trackerSignals, 0);
    // The worker reports the mean of both images' gradient sharpness, computed here independently
    // from the source pixels.
    const float expected = (CParallelWorkingSharpnessMeasureAlg::GradientSharpness(left) +
                            CParallelWorkingSharpnessMeasureAlg::GradientSharpness(right)) *
                           0.5f;
    EXPECT_GT(expected, 0.0f);
    EXPECT_FLOAT_EQ(m_worker->GetGradientSharpness(), expected);
    EXPECT_GT(m_worker->GetWorkingTime(), 0.0f) << "the measurement's real duration";
    EXPECT_GT(m_worker->GetBlockColumnCount(), 0);
    EXPECT_GT(m_worker->GetBlockRowCount(), 0);
    // The panel's two lists hold the same points.
    EXPECT_EQ(static_cast<uint32_t>(m_points->GetCount()),
              m_pointsSharpness->GetCount() + m_pointsSharpness->GetSecondCount());
    EXPECT_EQ(m_worker->GetTrackerSharpness(), -1.0f) << "area runs leave the tracker alone";

    m_worker->SetTrackingMode(true);
    std::vector<std::string> messages;
    // The same pair is measured again in each run; no new hand-over is needed. The first run must
    // report too little history and the sixth must not, while the run at which this changes is
    // left open.
    for (int run = 0; run < 6; ++run) {
        MeasureOnce();
        messages.push_back(m_lastMessage);
    }
    // The area count still stands at 1 from the first run: a tracking run sends the tracker's
    // message instead of the area signal.
    EXPECT_EQ(m_areaSignals, 1);
    EXPECT_EQ(m_trackerSignals, 6);
    EXPECT_EQ(messages.front(), "too few results");
    EXPECT_NE(messages.back(), "too few results") << "six measurements reached the tracker";
    EXPECT_NE(m_worker->GetTrackerSharpness(), -1.0f);
    m_worker->ResetTracker();
    MeasureOnce();
    EXPECT_EQ(m_lastMessage, "too few results") << "a reset empties the tracker's history";
}

TEST_F(SharpnessWorker, APairHandedOverDuringAMeasurementIsRefused)
{
    const auto [left, right] = TexturedPair();
    // The edge-based method marks its points in the left image, which would spoil the comparison
    // with the untouched left at the end.
    m_worker->SetMonoMethod("FOURIER_BLOCK_BASED");
    ASSERT_TRUE(m_worker->SetImages(MakeImage(left), MakeImage(right)));
    {
        // Holding the result lock keeps the measurement from finishing.
        std::lock_guard<std::mutex> hold(m_resultLock);
        m_worker->start();
        // Same size and channel count as the pair in use, so an idle worker would take it and the
        // running measurement is what makes it refused.
        cv::Mat other(300, 400, CV_8UC3, cv::Scalar(1, 2, 3));
        EXPECT_FALSE(m_worker->SetImages(MakeImage(other), MakeImage(other)));
    }
    // Wait after the lock's scope has closed. Waiting inside it would deadlock, as the run needs
    // the lock to finish.
    m_worker->wait();
    EXPECT_TRUE(SamePixels(m_worker->FirstImage(), left));
    EXPECT_EQ(m_areaSignals, 1);
}

// Settings given while a measurement runs wait for it to end and then reach
// the measure object in their order: the next run measures with the last.
TEST_F(SharpnessWorker, SettingsGivenDuringAMeasurementTakeEffectAfterIt)
{
    const auto [left, right] = TexturedPair();
    // What an edge-based run finds, set up while nothing runs.
    // Every run gets the pair afresh, as the panel gives it: the edge path
    // marks its points in the left image it measured.
    m_worker->SetMonoMethod("EDGE_BASED");
    ASSERT_TRUE(m_worker->SetImages(MakeImage(left), MakeImage(right)));
    MeasureOnce();
    // Kept as a number because the following runs write to the same list.
    const int edgePoints = m_points->GetCount();
    m_worker->SetMonoMethod("FOURIER_BLOCK_BASED");
    ASSERT_TRUE(m_worker->SetImages(MakeImage(left), MakeImage(right)));
    MeasureOnce();
    const int fourierPoints = m_points->GetCount();
    // If both methods found equally many points, the final comparison could not show which one
    // ran.
    ASSERT_NE(edgePoints, fourierPoints) << "the two methods tell apart";

    ASSERT_TRUE(m_worker->SetImages(MakeImage(left), MakeImage(right)));
    {
        // Holding the result lock keeps the run from finishing.
        std::lock_guard<std::mutex> hold(m_resultLock);
        m_worker->start();
        // Fourier is in force when this run starts. Losing all three calls would leave it so, and
        // applying the middle call last would bring it back; either way the next run would miss
        // the edge-based count.
        m_worker->SetMonoMethod("EDGE_BASED");
        m_worker->SetMonoMethod("FOURIER_BLOCK_BASED");
        m_worker->SetMonoMethod("EDGE_BASED");
    }
    m_worker->wait();
    // Handed over after wait(), since a running worker refuses a pair.
    ASSERT_TRUE(m_worker->SetImages(MakeImage(left), MakeImage(right)));
    MeasureOnce();
    EXPECT_EQ(m_points->GetCount(), edgePoints) << "the next one took the last method given";
}

}  // namespace
