// Milliseconds per 1920x1080 three-channel 16-bit frame: every converter in
// RGB and, where it has them, in every colour plane, for stacks of 2 and 8
// frames on 1, 2 and 8 threads; beside libvips's `vips maplut` with the
// Gamma converter's table on the same frame (a process per run, reading and
// writing .v files, so its figure includes that cost; `vips copy` shows it).
// The counter s_per_frame is in seconds (m = milliseconds).
#include "SampleMapping.h"
#include "StandaloneConverters.h"
#include "ToneCurves.h"

#include <Collection.h>
#include <FramePileFactory2.h>
#include <ImageFactory.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>

#include <fstream>
#include <memory>

namespace {

// Builds one synthetic frame from a fixed seed and times its conversion in process through the
// converters and in a shell through vips. main registers a case for each mix it wants, and the
// library then calls Convert or VipsCommand for that case. Both prepare their input ahead of the
// timed loop, so generating samples, building stacks and writing the vips files stay out of the
// figures. main wires the converters before any case runs, since Convert makes its converter by
// name.
constexpr int kWidth = 1920, kHeight = 1080;

std::vector<uint16_t> FrameSamples()
{
    std::vector<uint16_t> samples(static_cast<size_t>(kWidth) * kHeight * 3);
    // The fixed seed gives the same samples in every run, so figures from different runs compare
    // the same work, and vips gets the same picture as the converters.
    uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The noise
                // comes from the top byte because the low bits of such a generator repeat after a
                // short period.
                state = state * 1664525u + 1013904223u;
                // A smooth picture with some noise, as a camera gives.
                const uint32_t base = (x * 34 + y * 20 + c * 5000) % 60000;
                // The sum cannot overflow 16 bits: base is at most 59999 and the noise at most 255
                // * 16 = 4080, together 64079.
                samples[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    static_cast<uint16_t>(base + (state >> 24) * 16);
            }
    return samples;
}

// Generates the samples on the first call and keeps them; each call then builds a new image from
// them.
qvl::Ref<qvl::IConstImage> Frame()
{
    static const std::vector<uint16_t> samples = FrameSamples();
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    qvl::Ref<qvl::IImage> image;
    images->CreateImage(kWidth, kHeight, qvl::IF_RGB, qvl::IR_16U, qvl::IO_TOPLEFT, image.OutParam());
    image->LockForWrite();
    // One block copy, which needs rows without padding: 1920 * 3 * 2 = 11520 bytes per row. A
    // width whose rows get padded would need a copy row by row.
    std::copy(samples.begin(), samples.end(), static_cast<uint16_t*>(image->GetData()));
    image->Unlock();
    qvl::Ref<qvl::IConstImage> frozen;
    images->ToConstImage(image.Get(), frozen.OutParam());
    return frozen;
}

// Adds one and the same image again and again, so the frames of a stack have equal content and a
// larger stack adds only conversion work.
qvl::Ref<vk::server::IConstFramePile> Stack(int frames)
{
    qvl::Ref<qvl::IConstImage> frame = Frame();
    qvl::Ref<qvl::ICollection> images(new qvl::Collection());
    for (int i = 0; i < frames; ++i)
        images->Add(frame.Get());
    qvl::Ref<vk::server::CFramePileFactory2> stacks;
    vk::server::CFramePileFactory2::GetInstance(&stacks);
    qvl::Ref<vk::server::IConstFramePile> stack;
    stacks->CreateConstStackFromCollection(images.Get(), nullptr, stack.OutParam());
    return stack;
}

void Convert(benchmark::State& state, const std::string& converter, int colorSpace, int frames, int threads)
{
    qvl::Ref<vk::IRawConverterAlgorithm2> c = rawtone::MakeConverter(converter);
    // Only converters with colour planes may come here with another space than RGB; main registers
    // no such case for Linear and sRGB.
    if (colorSpace != vk::RAW_COLORSPACE_RGB)
        qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(c.Get())->SetTargetColorSpace(colorSpace);
    qvl::Ref<vk::server::IConstFramePile> in = Stack(frames);
    // The arena caps the TBB threads that work on loops started inside execute, with the calling
    // thread taking one of the places. A conversion called outside it would use the default number
    // of threads.
    tbb::task_arena arena(threads);
    for (auto _ : state) {
        // Declared inside the loop so that each round starts with an empty result; releasing the
        // previous one is therefore part of the measured time.
        qvl::Ref<vk::server::IConstFramePile1> out;
        arena.execute([&] { c->ConvertStack(in.Get(), out.OutParam()); });
        if (!out || out->GetCount() != frames)
            state.SkipWithError("the conversion failed");
        benchmark::DoNotOptimize(out.Get());
    }
    // The rate is frames times iterations over the elapsed time, and kInvert turns it into seconds
    // per frame: a stack of 8 converted in 0.040 s gives 0.005.
    state.counters["s_per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The frame and the Gamma converter's display table as vips images.
struct VipsFiles {
    // Owns the folder that the paths below point into, so it has to live as long as they are used.
    std::unique_ptr<qvltest::ScratchFolder> folder;
    std::string frame, lut, out;
    bool ready = false;
};

// Writes and converts the files once, on the first call, and hands every later case the same ones.
// If either vips command fails, ready stays false and the cases are skipped with a message.
VipsFiles& Vips()
{
    static VipsFiles files = [] {
        VipsFiles f;
        f.folder = std::make_unique<qvltest::ScratchFolder>("rawtone-vips");
        const std::string dir = f.folder->Path().string();
        const std::vector<uint16_t> samples = FrameSamples();
        // The stream is a temporary that closes at the end of the statement, so the data is on
        // disk before vips is started further down.
        std::ofstream(dir + "/frame.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        rawtone::ToneParams gamma;
        const auto table = rawtone::Expand(rawtone::GammaTable(gamma), 16);
        // One output byte for each of the 65536 possible 16-bit samples, which is why the table is
        // loaded below as an image of 65536 by 1 with one band.
        std::ofstream(dir + "/lut.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(table->display.data()), 65536);
        f.frame = dir + "/frame.v";
        f.lut = dir + "/lut.v";
        f.out = dir + "/out.v";
        f.ready = qvltest::RunCommand("vips rawload '" + dir + "/frame.raw' '" + f.frame +
                                      "' 1920 1080 3 --format ushort --interpretation rgb16 2>&1 && vips rawload '" +
                                      dir + "/lut.raw' '" + f.lut + "' 65536 1 1 2>&1")
                      .exitCode == 0;
        return f;
    }();
    return files;
}

void VipsCommand(benchmark::State& state, const std::string& operation, int threads)
{
    VipsFiles& v = Vips();
    if (!v.ready) {
        state.SkipWithError("vips is missing (libvips-tools)");
        return;
    }
    // maplut takes input, output and then the table, whereas copy takes only the first two, so the
    // table is appended for maplut alone.
    const std::string command = "VIPS_CONCURRENCY=" + std::to_string(threads) + " vips " + operation + " '" + v.frame +
                                "' '" + v.out + "'" + (operation == "maplut" ? " '" + v.lut + "'" : "");
    for (auto _ : state)
        if (qvltest::RunCommand(command + " 2>&1").exitCode != 0)
            state.SkipWithError(("failed: " + command).c_str());
    state.counters["s_per_frame"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv)
{
    rawtone::WireStandalone();
    const std::vector<std::pair<const char*, int>> planes = {
        {"RGB", vk::RAW_COLORSPACE_RGB}, {"Lab", vk::RAW_COLORSPACE_LAB},     {"HSV", vk::RAW_COLORSPACE_HSV},
        {"HSL", vk::RAW_COLORSPACE_HSL}, {"YCbCr", vk::RAW_COLORSPACE_YCBCR}, {"Luv", vk::RAW_COLORSPACE_LUV}};
    // Each thread count gives 42 cases: 2 for vips, 2 each for Linear and sRGB, and 6 planes by 2
    // stack sizes for each of the three Gamma converters. That makes 126 in all. They use real
    // time because the CPU time of the calling thread would miss the work of TBB workers and of
    // the vips process.
    for (int threads : {1, 2, 8}) {
        for (const char* op : {"maplut", "copy"})
            benchmark::RegisterBenchmark(("Vips/" + std::string(op) + "/threads:" + std::to_string(threads)).c_str(),
                                         VipsCommand, std::string(op), threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        for (const char* converter : {"Linear", "sRGB", "Gamma", "Gamma+Contrast", "Gamma+Curves"})
            for (const auto& [plane, code] : planes) {
                // Tests for the prefix, so "Gamma+Curves" counts as having planes and "sRGB" does
                // not.
                const bool hasPlanes = std::string(converter).rfind("Gamma", 0) == 0;
                if (code != vk::RAW_COLORSPACE_RGB && !hasPlanes)
                    continue;
                for (int frames : {2, 8})
                    benchmark::RegisterBenchmark((std::string(converter) + "/" + plane + "/frames:" +
                                                  std::to_string(frames) + "/threads:" + std::to_string(threads))
                                                     .c_str(),
                                                 Convert, std::string(converter), code, frames, threads)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
            }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
