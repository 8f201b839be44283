// The stone modeler's volume tools on 256^3 binary volumes: the exact distance
// field beside SciPy's exact Euclidean distance transform of the same volume
// in the same run (the SciPy case reports the seconds SciPy itself spent),
// the ball morphology with the stone modeler's radii, and the nearest-voxel
// search of the outer margin, by the field and point by point. The volumes: a
// scan (a ball of radius 100 with a ball-shaped cavity of 30, smooth), noise
// (3 % of the voxels set at random) and a flat slab.
#include "DistanceField.h"
#include "VolumeMorphology.h"
#include "VoxelCube.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 256;

enum Volume { kScan, kNoise, kSlab, kVolumes };
const char* const kVolumeNames[kVolumes] = {"scan", "noise", "slab"};

bool Set(Volume volume, int x, int y, int z, std::uint32_t& random)
{
    switch (volume) {
    case kScan: {
        const double dx = x - 128.0, dy = y - 127.5, dz = z - 128.25;
        const double c2 = (dx - 40) * (dx - 40) + dy * dy + dz * dz;
        return dx * dx + dy * dy + dz * dz <= 100.0 * 100.0 && c2 > 30.0 * 30.0;
    }
    case kNoise:
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % 100 < 3;
    default:
        return z >= 100 && z < 156;
    }
}

const std::vector<cv::Mat>& Slices(Volume volume)
{
    static std::vector<cv::Mat> volumes[kVolumes];
    std::vector<cv::Mat>& slices = volumes[volume];
    if (slices.empty()) {
        std::uint32_t random = 12345;
        for (int z = 0; z < kSide; ++z) {
            slices.push_back(cv::Mat::zeros(kSide, kSide, CV_8UC1));
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    if (Set(volume, x, y, z, random))
                        slices.back().at<std::uint8_t>(y, x) = 255;
        }
    }
    return slices;
}

qvl::Ref<inclusionscan::CVoxelCube> Cube(Volume volume)
{
    qvl::Ref<inclusionscan::CVoxelCube> cube(new inclusionscan::CVoxelCube(kSide, kSide, kSide));
    for (int z = 0; z < kSide; ++z)
        cube->SetCubeLayer(static_cast<std::size_t>(z), Slices(volume)[z].data, kSide);
    return cube;
}

// The volume as raw bytes in a new temporary file, removed with the holder.
struct RawVolume {
    explicit RawVolume(Volume volume)
    {
        const int file = mkstemp(path);
        written = file >= 0;
        if (!written)
            return;
        for (const cv::Mat& slice : Slices(volume))
            written = written && write(file, slice.data, slice.total()) == static_cast<ssize_t>(slice.total());
        close(file);
    }
    ~RawVolume() { unlink(path); }
    char path[40] = "/tmp/inclusionscan-morphology-XXXXXX";
    bool written = false;
};

// range(1) threads at most: 1, or the scan arena's four.
std::unique_ptr<tbb::global_control> Threads(benchmark::State& state)
{
    return std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                 static_cast<std::size_t>(state.range(1)));
}

// Every squared distance, as SciPy gives them all.
void OurDistanceField(benchmark::State& state)
{
    const Volume volume = static_cast<Volume>(state.range(0));
    state.SetLabel(kVolumeNames[volume]);
    const std::vector<cv::Mat>& slices = Slices(volume);
    const auto limit = Threads(state);
    for (auto _ : state) {
        const inclusionscan::CDistanceField field(slices, false, inclusionscan::CDistanceField::Farthest());
        state.PauseTiming();
        double sum = 0;
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    sum += field.At(x, y, z);
        state.counters["sum"] = sum;
        state.ResumeTiming();
    }
}

void SciPyDistanceField(benchmark::State& state)
{
    const Volume volume = static_cast<Volume>(state.range(0));
    state.SetLabel(kVolumeNames[volume]);
    const RawVolume raw(volume);
    const std::string command =
        std::string(INCLUSIONSCAN_PYTHON) + " '" + INCLUSIONSCAN_SCIPY_SCRIPT + "' '" + raw.path + "' 256 256 256";
    for (auto _ : state) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        double seconds = 0, cpu = 0, sum = 0;
        if (!raw.written || !pipe || std::fscanf(pipe.get(), "%lf %lf %lf", &seconds, &cpu, &sum) != 3) {
            state.SkipWithError("SciPy (python3-scipy) did not run");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["cpu_s"] = cpu;
        state.counters["sum"] = sum;
    }
}

// range(2): the radius, negative for an erosion.
void OurSphereMorphology(benchmark::State& state)
{
    const Volume volume = static_cast<Volume>(state.range(0));
    const int radius = static_cast<int>(state.range(2));
    state.SetLabel(std::string(kVolumeNames[volume]) + (radius < 0 ? " erode" : " dilate"));
    auto source = Cube(volume);
    qvl::Ref<inclusionscan::CVoxelCube> destination(new inclusionscan::CVoxelCube(kSide, kSide, kSide));
    const auto limit = Threads(state);
    for (auto _ : state) {
        std::cout.setstate(std::ios::failbit);
        inclusionscan::SphereMorphology(*source, radius < 0, std::abs(radius), *destination);
        std::cout.clear();
    }
}

// The answers at every voxel of every sixteenth row of every sixteenth slice,
// with the outer margin's reach of 20; range(2) 1 asks the field-backed
// search, 0 the point-by-point search of the whole cube.
void OurNearestVoxel(benchmark::State& state)
{
    const Volume volume = static_cast<Volume>(state.range(0));
    const bool field = state.range(2) != 0;
    state.SetLabel(std::string(kVolumeNames[volume]) + (field ? " field" : " point by point"));
    const std::vector<cv::Mat>& slices = Slices(volume);
    const auto limit = Threads(state);
    constexpr int kReach = 20;
    for (auto _ : state) {
        std::unique_ptr<inclusionscan::CNearestVoxelSearch> search;
        if (field)
            search = std::make_unique<inclusionscan::CNearestVoxelSearch>(slices, kReach);
        std::vector<double> sums(kSide / 16);
        inclusionscan::RunOnSlices(0, kSide / 16, [&](int k) {
            for (int y = 0; y < kSide; y += 16)
                for (int x = 0; x < kSide; ++x)
                    sums[k] += field ? search->Distance(x, y, 16 * k)
                                     : inclusionscan::NearestVoxelDistance(slices, x, y, 16 * k, kReach);
        });
        double sum = 0;
        for (double s : sums)
            sum += s;
        state.counters["sum"] = sum;
    }
}

void VolumeAndThreads(benchmark::internal::Benchmark* b)
{
    for (int volume = 0; volume < kVolumes; ++volume)
        for (int threads : {1, 4})
            b->Args({volume, threads});
}

void Morphologies(benchmark::internal::Benchmark* b)
{
    for (int volume = 0; volume < kVolumes; ++volume)
        for (int threads : {1, 4})
            for (int radius : {-5, 5, 10})
                b->Args({volume, threads, radius});
}

void Searches(benchmark::internal::Benchmark* b)
{
    for (int volume = 0; volume < kVolumes; ++volume)
        for (int threads : {1, 4})
            for (int field : {1, 0})
                b->Args({volume, threads, field});
}

void SciPyVolumes(benchmark::internal::Benchmark* b)
{
    for (int volume = 0; volume < kVolumes; ++volume)
        b->Arg(volume);
}

}  // namespace

// The CPU column of our cases counts every thread of the process.
BENCHMARK(OurDistanceField)
    ->Apply(VolumeAndThreads)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// SciPy's transform runs on one thread.
BENCHMARK(SciPyDistanceField)->Apply(SciPyVolumes)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(OurSphereMorphology)
    ->Apply(Morphologies)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(OurNearestVoxel)->Apply(Searches)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_MAIN();
