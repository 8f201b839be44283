// Per 1920x1080 stereo frame: edge-based and Fourier sharpness, block
// disparity in 5x5 blocks, beside OpenCV's StereoBM and a plain ORB +
// brute-force matcher over the same frame.
#include "DepthPair.h"
#include "DisparityVote.h"
#include "KeypointMatcher.h"
#include "MultiWindowDisparity.h"
#include "SharpnessFromDisparity.h"

#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace {

struct SFrame {
    cv::Mat1b left;
    cv::Mat1b right;
};

const SFrame& Frame()
{
    // Built once, on the first call, and shared by all benchmarks. Each benchmark fetches it
    // before its loop, so making the pair is not timed.
    static const SFrame frame = [] {
        SFrame f;
        f.left = correlatortest::MakeTexture(cv::Size(1920, 1080), 21);
        // The background moves by 6 pixels and one 500x400 region by 18, so the matchers meet two
        // depths.
        f.right = correlatortest::MakeRightImage(f.left, 6.0f, {{cv::Rect(800, 300, 500, 400), 18.0f}});
        return f;
    }();
    return frame;
}

void BlockDisparity5x5(benchmark::State& state)
{
    const SFrame& f = Frame();
    // 1920x1080 gives 25 blocks of 384x216 pixels.
    const cv::Size block(f.left.cols / 5, f.left.rows / 5);
    // One matcher serves all blocks and iterations; its construction is not timed.
    Correlator::CKeypointMatcher matcher(block, cv::Size(0, 0));
    for (auto _ : state) {
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                const cv::Rect rect(c * block.width, r * block.height, block.width, block.height);
                // The clones give the matcher compact images without the frame's stride; copying
                // them is part of the measured time.
                matcher.MatchAll(f.left(rect).clone(), f.right(rect).clone());
                float dx = 0.0f, dy = 0.0f;
                // Reads the lists left by the MatchAll just above, so the two calls belong
                // together.
                Correlator::DisparityFromMatches(matcher.m_matches, matcher.m_keypointsLeft, matcher.m_keypointsRight,
                                                 &dx, &dy);
                benchmark::DoNotOptimize(dx);
            }
        }
    }
}
BENCHMARK(BlockDisparity5x5)->Unit(benchmark::kMillisecond);

void MultiWindowPoints100(benchmark::State& state)
{
    const SFrame& f = Frame();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            int d = 0;
            // The points form a 10x10 grid, x from 100 to 1630 and y from 100 to 910. The reported
            // time is for all hundred.
            Correlator::MultiWindowDisparity(f.left, f.right, 100 + (i % 10) * 170, 100 + (i / 10) * 90, &d);
            benchmark::DoNotOptimize(d);
        }
    }
}
BENCHMARK(MultiWindowPoints100)->Unit(benchmark::kMillisecond);

void Sharpness(benchmark::State& state, const char* method)
{
    const SFrame& f = Frame();
    cv::Mat3b left, right;
    // The plug is given three channels per pixel, so the grey frame is spread over three equal
    // ones, outside the timed loop.
    cv::cvtColor(f.left, left, cv::COLOR_GRAY2RGB);
    cv::cvtColor(f.right, right, cv::COLOR_GRAY2RGB);
    auto* plug = static_cast<SharpnessMeasure::ISharpnessMeasurePlug1*>(SharpnessMeasure::NewSharpnessMeasurePlug());
    // Taken at once and given back at the end, after the points have been released.
    plug->AddRef();
    plug->SetNetSize(200, 200);
    plug->SetDisparityRange(80);
    plug->SetFourierThreshold(0.3f);
    plug->SetMonoMethod(method);
    plug->SetStereoMethod("SIMPLE_CORRELATION");
    plug->SetCannyThreshold1(50.0f);
    plug->SetCannyThreshold2(150.0f);
    plug->SetNetStep(10);
    plug->UseSourcePatches();
    plug->SetImages(left.data, 3, left.cols, left.rows, left.step, left.type(), right.data, 3, right.cols, right.rows,
                    right.step, right.type());
    for (auto _ : state)
        benchmark::DoNotOptimize(plug->Measure());
    SharpnessMeasure::IPoints* points = plug->GetMeasuredPoints(nullptr);
    // Shown beside the time, because two methods may keep different numbers of points and so do
    // different amounts of work.
    state.counters["points"] = points->GetCount();
    points->Release();
    plug->Release();
}
BENCHMARK_CAPTURE(Sharpness, EdgeBased, "EDGE_BASED")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sharpness, FourierBlockBased, "FOURIER_BLOCK_BASED")->Unit(benchmark::kMillisecond);

void OpenCvStereoBM(benchmark::State& state)
{
    const SFrame& f = Frame();
    // 64 disparities from 0 cover both the 6 and the 18 pixels of the frame.
    auto bm = cv::StereoBM::create(64, 21);
    cv::Mat disparity;
    for (auto _ : state) {
        bm->compute(f.left, f.right, disparity);
        benchmark::DoNotOptimize(disparity.data);
    }
}
BENCHMARK(OpenCvStereoBM)->Unit(benchmark::kMillisecond);

void OpenCvOrbBruteForce(benchmark::State& state)
{
    const SFrame& f = Frame();
    auto orb = cv::ORB::create(5000);
    // ORB descriptors are bit strings, so their distance is the number of differing bits.
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    for (auto _ : state) {
        // Created anew in each pass, so their allocation is timed as well.
        std::vector<cv::KeyPoint> a, b;
        cv::Mat da, db;
        orb->detectAndCompute(f.left, cv::noArray(), a, da);
        orb->detectAndCompute(f.right, cv::noArray(), b, db);
        std::vector<cv::DMatch> matches;
        matcher.match(da, db, matches);
        benchmark::DoNotOptimize(matches.data());
    }
}
BENCHMARK(OpenCvOrbBruteForce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
