// Playing a full-HD stereo movie (the argument picks the movie, kKinds) to
// composed stereo pairs, beside ffmpeg decoding the same movie to BGRA with
// four threads (the practical limit), and the time from opening to the first pair;
// the reader alone and the reader manager's read-ahead alone show where the
// time goes. CLIPSOURCE_TRACE=1 prints the time and resident size while playing.
#include "ClipSourceWiring.h"
#include "VideoDataFLM.h"
#include "VideoDataMovie.h"

#include <Collection.h>
#include <ImageFactory.h>

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

const int kFrames = 400;

// The movies played, by the benchmarks' argument: 0 a 3840x1080 side-by-side
// test picture (little detail, some 4 Mbit/s), 1 the same over-under at
// 1920x2160, 2 and 3 side by side at 44 and 78 Mbit/s, the rates of a
// microscope camera's recordings, whose grain keeps the decoder busy.
struct MovieKind {
    const char* file;
    const char* size;
    const char* filter;  // after the test picture
    const char* rate;    // x264's bit rate, "" for its own choice
    int split;
};
const MovieKind kKinds[] = {
    {"clipsource_bench_sbs_3840x1080_400.mp4", "3840x1080", "", "", clipsource::SplitSideBySide},
    {"clipsource_bench_ou_1920x2160_400.mp4", "1920x2160", "", "", clipsource::SplitOverUnder},
    {"clipsource_bench_sbs_3840x1080_44M_400.mp4", "3840x1080", ",noise=alls=14:allf=t", "44M",
     clipsource::SplitSideBySide},
    {"clipsource_bench_sbs_3840x1080_78M_400.mp4", "3840x1080", ",noise=alls=24:allf=t", "78M",
     clipsource::SplitSideBySide},
};
const int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

std::string MakeMovie(const MovieKind& kind)
{
    const std::string p = ::testing::TempDir() + kind.file;
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) {
        const std::string rate = *kind.rate == 0 ? std::string()
                                                 : std::string(" -b:v ") + kind.rate + " -maxrate " + kind.rate +
                                                       " -bufsize " + std::to_string(2 * std::atoi(kind.rate)) + "M";
        const std::string made = p + ".part.mp4";
        const std::string command = std::string("ffmpeg -v error -y -f lavfi -i testsrc2=size=") + kind.size +
                                    ":rate=25" + kind.filter + " -frames:v " + std::to_string(kFrames) +
                                    " -c:v libx264 -preset veryfast" + rate + " -bf 3 -g 50 -pix_fmt yuv420p '" + made +
                                    "'";
        if (std::system(command.c_str()) != 0 || std::rename(made.c_str(), p.c_str()) != 0)
            return std::string();
    }
    return p;
}

// The movies are made once into the temporary folder (TEST_TMPDIR, else
// /tmp) and kept there for later runs.
const std::string& Movie(int kind = 0)
{
    static std::string paths[kKindCount];
    static bool made[kKindCount] = {};
    const int k = kind >= 0 && kind < kKindCount ? kind : 0;
    if (!made[k]) {
        paths[k] = MakeMovie(kKinds[k]);
        made[k] = true;
    }
    return paths[k];
}

int SplitOf(int kind) { return kKinds[kind >= 0 && kind < kKindCount ? kind : 0].split; }

double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

double ResidentMiB() { return StatusMiB("VmRSS:"); }

double PeakResidentMiB() { return StatusMiB("VmHWM:"); }

struct Factories {
    Factories()
    {
        images = cliptest::Wire().pool;
        qvl::CollectionFactory::GetInstance(&collections);
        qvl::ImageFactory::GetInstance(&generic);
    }
    qvl::Ref<BufferPool::CBufferPool> images;
    qvl::Ref<qvl::CollectionFactory> collections;
    qvl::Ref<qvl::ImageFactory> generic;
};

// A movie with a controller whose view plays it side by side at 25 fps.
struct Playing {
    explicit Playing(bool play, int layout = 0)
        : video(new clipsource::CVideoDataMovie(Movie(layout), std::getenv("CLIPSOURCE_PROFILE") != nullptr))
    {
        controller = cliptest::AttachController(video.Get());
        // For trying other block budgets: CLIPSOURCE_BLOCK_BYTES=<bytes>.
        if (const char* bytes = std::getenv("CLIPSOURCE_BLOCK_BYTES"))
            video->GetReaderManager()->SetBlockByteLimit(std::strtoull(bytes, nullptr, 10));
        cliptest::ChangeView(controller.Get(), [&](vk::IVideoDataViewState* state) {
            state->SetSplitType(SplitOf(layout), false);
            state->SetPlay(play);
            state->SetFps(25);
        });
    }
    qvl::Ref<clipsource::CVideoDataMovie> video;
    qvl::Ref<vk::IVideoDataController3> controller;
};

void BM_FfmpegReference(benchmark::State& state)
{
    if (Movie(static_cast<int>(state.range(0))).empty()) {
        state.SkipWithError("cannot make the movie");
        return;
    }
    const std::string command =
        "ffmpeg -v error -threads 4 -i '" + Movie(static_cast<int>(state.range(0))) + "' -pix_fmt bgra -f null -";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ffmpeg failed");
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    state.counters["fps"] = kFrames * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_FfmpegReference)
    ->DenseRange(0, kKindCount - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PlayComposedStereo(benchmark::State& state)
{
    if (Movie(static_cast<int>(state.range(0))).empty()) {
        state.SkipWithError("cannot make the movie");
        return;
    }
    Factories f;
    double seconds = 0, steadySeconds = 0, blockFrames = 0, cachedFrames = 0;
    unsigned steadyFrames = 0;
    for (auto _ : state) {
        Playing playing(true, static_cast<int>(state.range(0)));
        clipsource::CVideoDataMovie& video = *playing.video;
        const auto start = std::chrono::steady_clock::now();
        auto steadyStart = start;
        // Past the first two blocks read at the start the read-ahead runs on its own.
        const unsigned steadyFrom = static_cast<unsigned>(video.GetFrameCount()) / 2;
        for (unsigned i = 0; i < static_cast<unsigned>(video.GetFrameCount()); ++i) {
            if (i == steadyFrom)
                steadyStart = std::chrono::steady_clock::now();
            if (std::getenv("CLIPSOURCE_TRACE") != nullptr && i % 50 == 0)
                std::fprintf(stderr, "frame %u at %.3f s rss %.0f MiB cache %llu\n", i,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                             ResidentMiB(), static_cast<unsigned long long>(video.GetFrameCache()->GetCount()));
            qvl::Ref<vk::server::IConstFramePile> pair;
            if (video.GetFrames(i, true, clipsource::FramePair, pair.OutParam()) != 0) {
                state.SkipWithError("frame failed");
                break;
            }
            benchmark::DoNotOptimize(pair.Get());
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        steadySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - steadyStart).count();
        steadyFrames += static_cast<unsigned>(video.GetFrameCount()) - steadyFrom;
        blockFrames = static_cast<double>(video.GetReaderManager()->GetBlockSize());
        cachedFrames = static_cast<double>(video.GetFrameCache()->GetCount());
    }
    state.counters["fps"] = kFrames * static_cast<double>(state.iterations()) / seconds;
    state.counters["steady_fps"] = steadyFrames / steadySeconds;
    int pooled = 0;
    f.images->GetPoolSize(&pooled);
    state.counters["pool_MiB"] = pooled / 1048576.0;
    state.counters["block_frames"] = blockFrames;
    state.counters["cached_frames"] = cachedFrames;
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_PlayComposedStereo)
    ->DenseRange(0, kKindCount - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Times reading every frame once per iteration. run(readFrame) prepares a
// reader and hands readFrame the frame count and one frame's read; only
// readFrame's loop is timed.
template <class Run>
void TimeEveryFrame(benchmark::State& state, Run run)
{
    double seconds = 0;
    for (auto _ : state) {
        const bool ok = run([&](uint32_t frames, auto read) {
            const auto start = std::chrono::steady_clock::now();
            for (uint32_t i = 0; i < frames; ++i) {
                qvl::Ref<qvl::IConstImage> image;
                if (!read(i, image.OutParam()) || !image)
                    return false;
            }
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(elapsed);
            seconds += elapsed;
            return true;
        });
        if (!ok) {
            state.SkipWithError("frame failed");
            return;
        }
    }
    state.counters["fps"] = kFrames * static_cast<double>(state.iterations()) / seconds;
}

// The reader alone, frame after frame into images of the generic factory, as
// the movie source's reader makes them: the decoding and conversion part of
// playback.
void BM_ReaderSequential(benchmark::State& state)
{
    if (Movie(static_cast<int>(state.range(0))).empty()) {
        state.SkipWithError("cannot make the movie");
        return;
    }
    Factories f;
    TimeEveryFrame(state, [&](auto&& readFrame) {
        videoserializer::VideoReader reader(f.generic.Get(), f.collections.Get());
        reader.Open(Movie(static_cast<int>(state.range(0))).c_str(), false);
        return readFrame(reader.GetFrameCount(), [&](uint32_t i, qvl::IConstImage** image) {
            return reader.ReadFrame(i, f.generic.Get(), image) == 0;
        });
    });
}
BENCHMARK(BM_ReaderSequential)
    ->DenseRange(0, kKindCount - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The reader manager playing the movie forward, without composing: the
// read-ahead alone.
void BM_ManagerPlay(benchmark::State& state)
{
    if (Movie(static_cast<int>(state.range(0))).empty()) {
        state.SkipWithError("cannot make the movie");
        return;
    }
    Factories f;
    TimeEveryFrame(state, [&](auto&& readFrame) {
        qvl::Ref<videoserializer::VideoReaderManager> manager(
            new videoserializer::VideoReaderManager(f.generic.Get(), f.collections.Get(), false));
        manager->Open(Movie(static_cast<int>(state.range(0))), false);
        manager->SetPlayState(true, false, 0);
        return readFrame(manager->GetFrameCount(),
                         [&](uint32_t i, qvl::IConstImage** image) { return manager->ReadFrame(true, i, image) >= 0; });
    });
}
BENCHMARK(BM_ManagerPlay)->DenseRange(0, kKindCount - 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenToFirstFrame(benchmark::State& state)
{
    if (Movie().empty()) {
        state.SkipWithError("cannot make the movie");
        return;
    }
    Factories f;
    for (auto _ : state) {
        Playing playing(false);
        qvl::Ref<vk::server::IConstFramePile> pair;
        if (playing.video->GetFrames(0, true, clipsource::FramePair, pair.OutParam()) != 0)
            state.SkipWithError("frame failed");
    }
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening an FLM file of 20 million 1 x 1 frames (20 MB) and putting a
// controller over it: the work done on the GUI thread before the first frame.
void BM_OpenTinyFrameFlm(benchmark::State& state)
{
    const int frames = 20000000;
    const std::string path = ::testing::TempDir() + "clipsource_bench_tiny_frames.flm";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        std::ofstream out(path, std::ios::binary);
        const uint32_t header[4] = {0, uint32_t(frames), 1, 1};
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
        const std::string payload(frames, '\x7f');
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
    }
    cliptest::Wire();
    for (auto _ : state) {
        qvl::Ref<clipsource::CVideoDataFLM> video(new clipsource::CVideoDataFLM(path));
        auto controller = cliptest::AttachController(video.Get());
        if (!controller || controller->GetFrameNumber() != frames)
            state.SkipWithError("the file did not open");
    }
}
BENCHMARK(BM_OpenTinyFrameFlm)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
