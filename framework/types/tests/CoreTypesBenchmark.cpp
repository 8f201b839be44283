// Logger throughput beside spdlog, and image conversion and copy of a 4K
// frame beside OpenCV.
#include "ConsoleLoggerPlug.h"
#include "ImageFactory.h"
#include "ScratchFolder.h"
#include "String.h"

#include <qvl/interfaces/IPlugin.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <map>

using namespace qvl;

namespace {

class FileConfig : public IConfig, public ObjectImpl {
public:
    explicit FileConfig(std::string file) : m_file(std::move(file)) {}
    QVL_IMPLEMENT_OBJECT(FileConfig)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<IConfig>(IConfig::IID(), this), QueryPart<IConfig>(IObject::IID(), this)});
    }
    int GetLastError(IString**) override { return -1; }
    int GetBool(const char* key, bool* out, int) override
    {
        const std::string k = key;
        if (k == "Default\\ToFile")
            return *out = true, 0;
        if (k == "Default\\ToStdOut")
            return *out = false, 0;
        return -1;
    }
    int GetInt(const char*, int*, int) override { return -1; }
    int GetDouble(const char*, double*, int) override { return -1; }
    int GetString(const char* key, IString** out, int) override
    {
        if (std::string(key) != "Default\\Filename")
            return -1;
        *out = String::Create(m_file);
        return 0;
    }
    int ClampInt(const char*, int*) override { return 0; }
    int ClampDouble(const char*, double*) override { return 0; }

private:
    std::string m_file;
};

// The run's log files, in a scratch folder removed when the run ends.
std::string TempFile(const char* name)
{
    static const qvltest::ScratchFolder folder("coretypes-bench");
    return (folder / name).string();
}

// One INFO line written and one DEBUG line filtered out per iteration.
void BM_LoggerInfoWithFilteredDebug(benchmark::State& state)
{
    Ref<CBasicLogger> logger(new CBasicLogger);
    Ref<IConfig> config(new FileConfig(TempFile("coretypes-bench-log.txt")));
    logger->SetConfig(config.Get());
    int i = 0;
    for (auto _ : state) {
        logger->Log("Main", LOG_INFO, "com.velquor.bench/1.0", "Bench::Run", "bench.cpp", 10, "gem facet measured");
        logger->Log("Main", LOG_DEBUG, "com.velquor.bench/1.0", "Bench::Run", "bench.cpp", 11, "detail");
        ++i;
    }
    state.SetItemsProcessed(i);
}
BENCHMARK(BM_LoggerInfoWithFilteredDebug);

void BM_SpdlogInfoWithFilteredDebug(benchmark::State& state)
{
    auto logger = spdlog::basic_logger_mt("bench", TempFile("coretypes-bench-spdlog.txt"), true);
    logger->set_level(spdlog::level::info);
    logger->set_pattern("%Y-%m-%d %H:%M:%S %-5l [%n] %v");
    logger->flush_on(spdlog::level::off);
    int i = 0;
    for (auto _ : state) {
        logger->info("gem facet measured");
        logger->debug("detail");
        ++i;
    }
    state.SetItemsProcessed(i);
    spdlog::drop("bench");
}
BENCHMARK(BM_SpdlogInfoWithFilteredDebug);

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

Ref<IImage> Frame()
{
    Ref<IImageFactory> factory;
    ImageFactory::CreateInterface(factory.OutParam());
    Ref<IImage> image;
    factory->CreateImage(kWidth, kHeight, IF_RGB, IR_8U, IO_TOPLEFT, image.OutParam());
    image->LockForWrite();
    cv::Mat pixels(kHeight, kWidth, CV_8UC3, image->GetData());
    cv::randu(pixels, 0, 255);
    image->Unlock();
    return image;
}

void BM_ImageConvertFormat4K(benchmark::State& state)
{
    Ref<IImage> image = Frame();
    image->LockForWrite();
    int format = IF_BGR;
    for (auto _ : state) {
        image->ConvertFormat(format);
        format = format == IF_BGR ? IF_RGB : IF_BGR;
    }
    image->Unlock();
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
}
BENCHMARK(BM_ImageConvertFormat4K)->Unit(benchmark::kMillisecond);

void BM_OpenCvCvtColor4K(benchmark::State& state)
{
    cv::Mat pixels(kHeight, kWidth, CV_8UC3);
    cv::randu(pixels, 0, 255);
    for (auto _ : state)
        cv::cvtColor(pixels, pixels, cv::COLOR_RGB2BGR);
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
}
BENCHMARK(BM_OpenCvCvtColor4K)->Unit(benchmark::kMillisecond);

void BM_ImageCopy4K(benchmark::State& state)
{
    Ref<IImageFactory> factory;
    ImageFactory::CreateInterface(factory.OutParam());
    Ref<IImage> image = Frame();
    for (auto _ : state) {
        Ref<IImage> copy;
        factory->CreateImageCopy(reinterpret_cast<IConstImage*>(image.Get()), copy.OutParam());
        benchmark::DoNotOptimize(copy.Get());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
}
BENCHMARK(BM_ImageCopy4K)->Unit(benchmark::kMillisecond);

// A new destination each time, as the image copy makes one.
void BM_OpenCvCopyTo4K(benchmark::State& state)
{
    cv::Mat pixels(kHeight, kWidth, CV_8UC3);
    cv::randu(pixels, 0, 255);
    for (auto _ : state) {
        cv::Mat copy;
        pixels.copyTo(copy);
        benchmark::DoNotOptimize(copy.data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 3);
}
BENCHMARK(BM_OpenCvCopyTo4K)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
