// Calibration from two 1920 x 1080 images against the number of blob targets,
// beside OpenCV's SIFT detection, matching and findHomography on the same pair.
#include "ImageCalibration.h"
#include "SyntheticStereoPair.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// The pair for a target count is built on the first request and kept in a function-local map, so
// the benchmarks that ask for 8 targets all work on the same images. A std::map does not move its
// elements on insertion, which keeps a returned reference valid while pairs for other counts are
// added.
const EpipolarFitTesting::SStereoPair& Pair(int targets)
{
    static std::map<int, EpipolarFitTesting::SStereoPair> pairs;
    auto it = pairs.find(targets);
    if (it == pairs.end()) {
        EpipolarFitTesting::SPairSpec spec;
        spec.size = cv::Size(1920, 1080);
        spec.targets = targets;
        spec.discRadius = 30.0f;
        spec.dotRadius = 8.0f;
        spec.angle = 2.0 * CV_PI / 180.0;
        spec.shift = cv::Point2d(10, -6);
        // The seed follows from the count, 44 for 4 targets and 56 for 16, so a rerun asks for the
        // same pair again.
        spec.seed = 40 + targets;
        it = pairs.emplace(targets, EpipolarFitTesting::MakeStereoPair(spec)).first;
    }
    return it->second;
}

// Both callers test for success first; without a fitted homography there is nothing to compare
// with the truth.
void SetError(benchmark::State& state, const EpipolarFitTesting::SStereoPair& pair, const cv::Matx33d& h)
{
    state.counters["max_error_px"] = EpipolarFitTesting::MaxMappingError(pair.truth, h, pair.targetCentres);
}

void BM_CalibrateFromImages(benchmark::State& state)
{
    const auto& pair = Pair(static_cast<int>(state.range(0)));
    double h[9] = {0};
    float matchError = 0.0f;
    bool ok = false;
    for (auto _ : state) {
        // The row stride of the first image serves for both, so the two must agree in size and
        // padding.
        ok = EpipolarFit::CalibrateImagePair(pair.first.data, pair.second.data, pair.first.cols, pair.first.rows,
                                             static_cast<int32_t>(pair.first.step), h, &matchError);
        benchmark::DoNotOptimize(h);
    }
    // The result variables are overwritten in each round, so the counters describe the last one.
    state.counters["success"] = ok;
    state.counters["match_error_px"] = matchError;
    if (ok)
        SetError(state, pair, cv::Matx33d(h));
}

// The part that grows with the blob count: n (n - 1) (n - 2) / 6 triangles
// against m (m - 1) (m - 2) ordered triples, four mirror fits each.
void BM_TriangleMatching(benchmark::State& state)
{
    const auto& pair = Pair(static_cast<int>(state.range(0)));
    // Blob extraction runs once per target count and outside the timed loop, so the time measured
    // is that of MatchTriangles alone.
    static std::map<int, std::pair<EpipolarFit::SBlobLists, EpipolarFit::SBlobLists>> lists;
    auto it = lists.find(static_cast<int>(state.range(0)));
    if (it == lists.end()) {
        const int stride = static_cast<int>(pair.first.step);
        it =
            lists
                .emplace(static_cast<int>(state.range(0)),
                         std::make_pair(
                             EpipolarFit::ExtractBlobLists(pair.first.data, pair.first.cols, pair.first.rows, stride),
                             EpipolarFit::ExtractBlobLists(pair.second.data, pair.first.cols, pair.first.rows, stride)))
                .first;
    }
    const auto& [first, second] = it->second;
    for (auto _ : state) {
        const EpipolarFit::SBestMatch match =
            EpipolarFit::MatchTriangles(first.small, second.small, pair.first.cols, pair.first.rows);
        benchmark::DoNotOptimize(match);
    }
    // These counts are the n and m to read the time against: 8 small blobs in each image make 56
    // triangles against 336 ordered triples, 18816 combinations and up to 75264 fits.
    state.counters["small_blobs_first"] = static_cast<double>(first.small.size());
    state.counters["small_blobs_second"] = static_cast<double>(second.small.size());
    state.counters["all_blobs_first"] = static_cast<double>(first.small.size() + first.large.size());
}

void BM_SiftMatchFindHomography(benchmark::State& state)
{
    const auto& pair = Pair(static_cast<int>(state.range(0)));
    // Detector and matcher are set up once, while keypoints, descriptors and matches are built
    // afresh in each round and so are timed.
    cv::Ptr<cv::SIFT> sift = cv::SIFT::create();
    cv::BFMatcher matcher(cv::NORM_L2);
    cv::Mat h;
    for (auto _ : state) {
        std::vector<cv::KeyPoint> k0, k1;
        cv::Mat d0, d1;
        sift->detectAndCompute(pair.first, cv::noArray(), k0, d0);
        sift->detectAndCompute(pair.second, cv::noArray(), k1, d1);
        std::vector<std::vector<cv::DMatch>> knn;
        matcher.knnMatch(d0, d1, knn, 2);
        std::vector<cv::Point2f> p0, p1;
        // The nearest descriptor must be clearly better than the second: distances 60 and 100
        // pass, 80 and 100 do not. A list with fewer than two neighbours has no m[1] to compare
        // with and is skipped.
        for (const auto& m : knn)
            if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance) {
                // SIFT reports integer-centred positions; the truth uses +0.5.
                p0.push_back(k0[m[0].queryIdx].pt + cv::Point2f(0.5f, 0.5f));
                p1.push_back(k1[m[0].trainIdx].pt + cv::Point2f(0.5f, 0.5f));
            }
        // A homography needs at least four pairs. With fewer, h becomes empty and the run counts
        // as a failure; otherwise RANSAC takes pairs within 3 pixels as inliers.
        h = p0.size() >= 4 ? cv::findHomography(p0, p1, cv::RANSAC, 3.0) : cv::Mat();
        benchmark::DoNotOptimize(h);
    }
    state.counters["success"] = !h.empty();
    if (!h.empty())
        SetError(state, pair, cv::Matx33d(h));
}

}  // namespace

// The argument is the target count read through state.range(0). Wall-clock time is reported, which
// also covers work done on other threads.
BENCHMARK(BM_CalibrateFromImages)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TriangleMatching)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiftMatchFindHomography)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
