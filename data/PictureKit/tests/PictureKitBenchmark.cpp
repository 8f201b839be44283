// Decoding and encoding a 4000 x 3000 JPEG and a 16-bit PNG through the image
// utilities, beside OpenCV's own imread and imwrite on the same files; and
// reading a small PNG with its metadata whose XMP packet holds many
// properties side by side, as a hostile file does.
#include "PictureKit.h"

#include <ImageFactory.h>
#include <SimpleMapFactory.h>

#include <FixedProxy.h>
#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <string>

namespace {

using testing_support::FixedProxy;

// The pictures and the wired kit that the benchmarks share. Building it writes both pictures into
// the working directory, so that directory must be writable.
struct Files {
    std::string jpeg = "bench_4000x3000.jpg";
    std::string png16 = "bench_4000x3000_16.png";
    qvl::Ref<PictureKit::CPictureKit> kit;
    Files()
    {
        cv::Mat colour(3000, 4000, CV_8UC3), deep(3000, 4000, CV_16UC3);
        // Random pixels hardly compress, so the codecs work on far more data than a smooth picture
        // of this size would give them. The upper bound of randu is exclusive.
        cv::randu(colour, 0, 255);
        cv::randu(deep, 0, 65535);
        cv::imwrite(jpeg, colour);
        cv::imwrite(png16, deep, {cv::IMWRITE_PNG_COMPRESSION, 1});
        PictureKit::CPictureKit::GetInstance(&kit);
        const char* bin = std::getenv("QVL_BIN_DIR");
        kit->SetLibraryFolder(bin != nullptr ? bin : ".");
        qvl::Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        // The kit takes its factories as imports, each wrapped in a FixedProxy around one ready
        // instance. Both are set before OnImportsLoaded is called.
        kit->SetImport(
            "ImageFactory",
            qvl::Ref<qvl::IObject>(new FixedProxy(qvl::Ref<qvl::IImageFactory>(new qvl::ImageFactory()).Get())).Get());
        kit->SetImport("SimpleMapFactory",
                       qvl::Ref<qvl::IObject>(new FixedProxy(static_cast<qvl::IFactory*>(maps.Get()))).Get());
        kit->OnImportsLoaded();
    }
};

// Builds the fixture at the first call and keeps it until the process ends. Callers fetch it
// before their timing loop, so making the pictures is never measured.
Files& Shared()
{
    static Files files;
    return files;
}

void ReadThroughPictureKit(benchmark::State& state, bool jpeg)
{
    Files& files = Shared();
    for (auto _ : state) {
        // Declared inside the loop, so that each pass starts with an empty reference and the
        // release of the picture before is timed too.
        qvl::Ref<qvl::IImage> image;
        files.kit->ReadImage((jpeg ? files.jpeg : files.png16).c_str(), image.OutParam(), qvl::IF_RGB,
                             qvl::IO_BOTTOMLEFT);
        benchmark::DoNotOptimize(image.Get());
    }
}

void ReadThroughOpenCv(benchmark::State& state, bool jpeg)
{
    Files& files = Shared();
    // IMREAD_UNCHANGED keeps the PNG's 16-bit samples, which the default flag would reduce to 8
    // bits. The temporary matrix lives to the end of the statement, so its data pointer is still
    // valid when it is used.
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::imread(jpeg ? files.jpeg : files.png16, cv::IMREAD_UNCHANGED).data);
}

void WriteThroughPictureKit(benchmark::State& state, bool jpeg)
{
    Files& files = Shared();
    qvl::Ref<qvl::IImage> image;
    // Read once ahead of the loop, so that only encoding and writing the file are timed; each pass
    // overwrites the same output.
    files.kit->ReadImage((jpeg ? files.jpeg : files.png16).c_str(), image.OutParam(), qvl::IF_RGB, qvl::IO_BOTTOMLEFT);
    const std::string out = jpeg ? "bench_out.jpg" : "bench_out.png";
    for (auto _ : state)
        files.kit->WriteImage(out.c_str(), reinterpret_cast<qvl::IConstImage*>(image.Get()), 90);
}

void WriteThroughOpenCv(benchmark::State& state, bool jpeg)
{
    Files& files = Shared();
    const cv::Mat picture = cv::imread(jpeg ? files.jpeg : files.png16, cv::IMREAD_UNCHANGED);
    const std::string out = jpeg ? "bench_cv.jpg" : "bench_cv.png";
    // The compression of 0 matches the kit's quality of 90, which for a PNG comes to (100 - 90) *
    // 9 / 100 = 0 in whole numbers. Each encoder takes the parameter of its own format and ignores
    // the other.
    for (auto _ : state)
        cv::imwrite(out, picture, {cv::IMWRITE_JPEG_QUALITY, 90, cv::IMWRITE_PNG_COMPRESSION, 0});
}

// The picture with its metadata, as opening it in the program reads it.
void ReadPictureWithManyXmpProperties(benchmark::State& state)
{
    Files& files = Shared();
    const std::string path = "bench_xmp_" + std::to_string(state.range(0)) + ".png";
    const char* source = std::getenv("QVL_SOURCE_DIR");
    const std::string make = "/usr/bin/python3 '" + std::string(source != nullptr ? source : ".") +
                             "/data/PictureKit/tests/picture_files.py' --xmp-png " + std::to_string(state.range(0)) +
                             " '" + path + "'";
    // The script makes the picture before any timing. When it fails, the benchmark must return
    // without entering the loop, as SkipWithError does not leave the function itself.
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("cannot make the picture (QVL_SOURCE_DIR?)");
        return;
    }
    for (auto _ : state) {
        qvl::Ref<qvl::IImage> image;
        qvl::Ref<qvl::ISimpleMap> metadata;
        // The null factory selects the imported ImageFactory, and passing an address for the
        // metadata is what asks for it to be read.
        files.kit->ReadImageWithFactory(path.c_str(), nullptr, image.OutParam(), metadata.OutParam(), qvl::IF_RGB,
                                        qvl::IO_TOPLEFT);
        benchmark::DoNotOptimize(metadata.Get());
    }
}

// The first argument equals kMaxXmpProperties, a count that XmpRefusal still accepts; the others
// lie above it. One iteration keeps a slow parse from being repeated, so each time is a single
// sample.
BENCHMARK(ReadPictureWithManyXmpProperties)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The second argument only labels the result; the third is the jpeg flag, where false selects the
// 16-bit PNG.
BENCHMARK_CAPTURE(ReadThroughPictureKit, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughOpenCv, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughPictureKit, png16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadThroughOpenCv, png16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteThroughPictureKit, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteThroughOpenCv, jpeg, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteThroughPictureKit, png16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteThroughOpenCv, png16, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
