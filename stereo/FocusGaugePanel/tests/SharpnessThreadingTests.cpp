// The panel's controls and overlay use the worker from the GUI thread while it
// measures on its own: every setting and every query, over and over, during
// real measurements of the Correlator plug-in's measure object. Run under
// ThreadSanitizer by scripts/test.sh, where a setting that reaches the measure
// object while it measures is a reported race.
#include "SharpnessWorkerRig.h"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <atomic>
#include <mutex>

using FocusGauge::CParallelWorkingSharpnessMeasureAlg;
using namespace sharpnesstest;

namespace {

TEST(SharpnessWorkerThreading, ControlsMoveWhileMeasurementsRun)
{
    // OpenCV's own worker pool hands its rows over through a library that
    // ThreadSanitizer cannot see into: the measurement runs its OpenCV work
    // on the worker's thread alone, so that only this system's hand-overs
    // are judged.
    cv::setNumThreads(0);
    qvl::Ref<SharpnessMeasure::IPoints> points(CreatePoints());
    qvl::Ref<SharpnessMeasure::IPointsSharpness> pointsSharpness(CreatePointsSharpness());
    std::mutex resultLock;
    CParallelWorkingSharpnessMeasureAlg worker;
    worker.SetResultSinks(pointsSharpness, points, &resultLock);
    std::atomic<int> results{0};
    QObject::connect(&worker, &CParallelWorkingSharpnessMeasureAlg::SharpnessAreaFound, [&] { ++results; });
    QObject::connect(&worker, &CParallelWorkingSharpnessMeasureAlg::MessageFromTracker, [&](char*) { ++results; });

    const auto [left, right] = TexturedPair(160, 120);
    const char* const monos[] = {"FOURIER_BLOCK_BASED", "EDGE_BASED"};
    const char* const stereos[] = {"SIMPLE_CORRELATION", "MULTIPLE_ADAPTIVE_WINDOWS"};
    const char* const sources[] = {"SRC", "GRAD"};
    const int runs = 8;
    int moves = 0;
    for (int run = 0; run < runs; ++run) {
        ASSERT_TRUE(worker.SetImages(MakeImage(left), MakeImage(right))) << run;
        worker.start();
        // The controls move at least once per run, and on until it ends.
        do {
            const int k = moves++;
            worker.SetMonoMethod(monos[(k + run) % 2]);
            worker.SetStereoMethod(stereos[k / 2 % 2]);
            worker.SetSourceImage(sources[k / 3 % 2]);
            worker.SetDisparityRange(8 + k % 72);
            worker.SetNetSize(16 + 8 * (k % 23), 16 + 8 * (k % 23));
            worker.SetFourierThreshold(0.05f + 0.01f * static_cast<float>(k % 50));
            worker.SetEdgeParameters(static_cast<float>(10 + k % 20), static_cast<float>(35 + k % 40), 1 + k % 5);
            worker.SetTrackingMode(k % 4 == 0);
            bool sharp = false;
            const int columns = worker.GetBlockColumnCount(), rows = worker.GetBlockRowCount();
            for (int c = 0; c < columns; ++c)
                for (int r = 0; r < rows; ++r)
                    worker.GetBlockState(c, r, &sharp);
            worker.GetGradientSharpness();
            worker.GetTrackerSharpness();
            worker.GetWorkingTime();
            worker.IsTrackingMode();
        } while (worker.isRunning());
        worker.wait();
    }
    EXPECT_GE(moves, runs);
    EXPECT_GT(results, 0) << "measurements finished with their results";
    EXPECT_GT(worker.GetGradientSharpness(), 0.0f);
}

}  // namespace
