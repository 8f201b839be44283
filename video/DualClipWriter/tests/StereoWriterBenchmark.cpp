// Frames per second of a 1920 x 1080 side-by-side movie exported through
// the stereo writer and the ffmpeg pipe, beside ffmpeg encoding the same
// raw frames from a file with the same arguments: the limit the pipe can
// reach. Metadata writing is off, so that both measure the same encode.
#include <FFMpegCommandLine.h>
#include <FixedProxy.h>
#include <MovieChecks.h>
#include <ReelOutFactory.h>
#include <StereoVideoWriter.h>
#include <StereoVideoWriterFactory.h>

#include <qvl/utils/ProgramRun.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace stereovideowriter;

namespace {

// This is the width of one eye's picture. The movie holds two of them in a row, so it is 2 * 960 =
// 1920 pixels wide.
constexpr int kPictureWidth = 960;
constexpr int kHeight = 1080;
// Both benchmarks encode this many frames per iteration, which keeps their fps counters
// comparable. At 25 frames per second it makes a movie of 2.4 seconds.
constexpr int kFrames = 60;
constexpr int kRate = 25;
// The writer's default (medium) preset.
const char* const kArguments =
    "-preset ultrafast -profile:v main -tune psnr -crf 17.5 -pix_fmt yuvj420p -color_range 2 -g 10 -threads 2";

// Creating the folder again is harmless when it already exists, so every caller may ask for the
// path without checking. Without TMPDIR it lies under /tmp.
std::string Folder()
{
    const char* base = std::getenv("TMPDIR");
    const std::string folder = std::string(base != nullptr ? base : "/tmp") + "/stereo-writer-benchmark";
    std::filesystem::create_directories(folder);
    return folder;
}

// Both benchmarks build the pictures before their timed loop, so that making them costs no
// measured time. The readers take 960 * 3 * 1080 = 3110400 bytes from each picture, about 187 MB
// for all 60.
std::vector<std::vector<uint8_t>> Pictures()
{
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < kFrames; ++i)
        pictures.push_back(reelouttest::MakeFrame(kPictureWidth, kHeight, i));
    return pictures;
}

void BM_ExportThroughPipe(benchmark::State& state)
{
    const std::string bin = std::getenv("QVL_BIN_DIR") != nullptr ? std::getenv("QVL_BIN_DIR") : "build/bin";
    qvl::Ref<reelout::ReelOutFactoryImpl> exporters;
    reelout::ReelOutFactoryImpl::GetInstance(&exporters);
    exporters->SetLibraryFolder(bin);
    qvl::Ref<CStereoVideoWriterFactory> factory;
    CStereoVideoWriterFactory::GetInstance(&factory);
    factory->SetImport("ReelOut", testing_support::ProxyOf(static_cast<qvl::IFactory*>(exporters.Get())).Get());
    const auto pictures = Pictures();
    const std::string base = Folder() + "/pipe";
    for (auto _ : state) {
        qvl::Ref<IStereoVideoWriter> created;
        factory->CreateWriter(created.OutParam());
        qvl::Ref<IStereoVideoWriter1> writer(created.Get());
        writer->SetWriteMetadata(false);
        writer->SetFrameFormat(kPictureWidth, kHeight, 3);
        // Argument 0 leaves out the second run that adds the silent track,
        // so that both sides run exactly one encode.
        auto* exporter = static_cast<CStereoVideoWriter*>(writer.Get())->Exporter();
        // SkipWithError does not leave the loop by itself, so the break is needed to keep the null
        // exporter from being used below. The imports are still released after the loop.
        if (exporter == nullptr) {
            state.SkipWithError("no exporter: QVL_BIN_DIR must name the build's bin folder, as an absolute path");
            break;
        }
        qvl::Ref<reelout::IFFMPegReelOut3> engine(exporter->GetEngineObject("ffmpeg"));
        engine->SetAddSilentAudio(state.range(0) != 0);
        if (!writer->OpenEx(base.c_str(), kRate, kSideBySide, 0)) {
            state.SkipWithError("the movie cannot be opened");
            break;
        }
        // The right eye gets the next picture, so the two halves come from different buffers. The
        // remainder wraps the last pair: frame 59 takes pictures 59 and 0.
        for (int i = 0; i < kFrames; ++i)
            writer->WriteStereoFrame(pictures[i].data(), pictures[(i + 1) % kFrames].data());
        // Close stays inside the timed loop, so the time spent finishing the movie counts towards
        // the rate.
        if (!writer->Close())
            state.SkipWithError("the movie was not written");
    }
    // kIsRate divides the total by the elapsed time, which is wall-clock time here because of
    // UseRealTime. Five iterations make 300 frames, so 10 seconds would give 30 fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
    factory->ReleaseImports();
}

void BM_FfmpegFromRawFile(benchmark::State& state)
{
    // The same side-by-side frames, as the writer assembles them.
    const auto pictures = Pictures();
    const std::string raw = Folder() + "/frames.rgb";
    {
        // The inner scope closes the stream before ffmpeg starts, otherwise the last buffered rows
        // could be absent from the file.
        std::ofstream file(raw, std::ios::binary | std::ios::trunc);
        const size_t row = static_cast<size_t>(kPictureWidth) * 3;
        for (int i = 0; i < kFrames; ++i) {
            // The eyes alternate row by row: 2880 bytes of the left, then 2880 of the right, make
            // one row of 1920 pixels.
            for (int y = 0; y < kHeight; ++y) {
                file.write(reinterpret_cast<const char*>(pictures[i].data() + y * row), static_cast<long>(row));
                file.write(reinterpret_cast<const char*>(pictures[(i + 1) % kFrames].data() + y * row),
                           static_cast<long>(row));
            }
        }
    }
    reelout::FFMpegSettings settings;
    settings.program = qvl::ProgramBesideExecutable("ffmpeg");
    settings.inputKind = reelout::kInputRaw;
    settings.sourceWidth = settings.outputWidth = 2 * kPictureWidth;
    settings.sourceHeight = settings.outputHeight = kHeight;
    settings.frameRate = kRate;
    settings.container = 2;
    settings.codec = 2;
    settings.extraArguments = kArguments;
    reelout::FFMpegRun run;
    reelout::BuildFirstPass(settings, Folder() + "/file.mp4", run);
    // This is a reference, so the change below reaches the command that runs.
    std::vector<std::string>& arguments = run.arguments;
    // The first pass exactly, but reading the file instead of the pipe.
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        // Only a "-" directly after "-i" is replaced. The prefix keeps ffmpeg from reading a colon
        // in the path as a protocol.
        if (arguments[i] == "-i" && arguments[i + 1] == "-")
            arguments[i + 1] = "file:" + raw;
    }
    for (auto _ : state) {
        if (!qvl::RunProgram(arguments, std::chrono::minutes(5)).Succeeded())
            state.SkipWithError("ffmpeg failed");
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
    std::filesystem::remove(raw);
}

}  // namespace

// Real time is used because the encoding runs in a separate process, whose work the benchmark's
// own CPU time would not show. Argument 1 adds the silent-track run to the measured time.
BENCHMARK(BM_ExportThroughPipe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FfmpegFromRawFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
