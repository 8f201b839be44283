// Opening the metadata of a movie whose subtitle track lists one sample of
// 60 KB a million times, as the movie loader does: HasMetadata, then a
// reader's Open. Counters: the bytes of the track kept ("kept_MB") and the
// entries left in the temporary folder afterwards ("left_in_tmp").
#include <CaptionTagsInlineFactory.h>
#include <MetadataMovies.h>
#include <MetadataWiring.h>
#include <ServiceTestDoubles.h>
#include <SideFile.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_OpenTrackOfOneSampleListedAMillionTimes(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "subtitle-track-benchmark";
    std::filesystem::create_directories(folder / "tmp");
    const std::string movie = testing_support::MakeRepeatedSampleMovie((folder / "repeated.mp4").string(), 1000000);
    ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    testing_support::WireCaptionTags();
    qvl::Ref<CaptionTagsInline::CCaptionTagsInlineFactory> factory;
    CaptionTagsInline::CCaptionTagsInlineFactory::GetInstance(&factory);
    qvl::Ref<CaptionTags::CCaptionTagsFactory> sideFiles;
    CaptionTags::CCaptionTagsFactory::GetInstance(&sideFiles);
    factory->SetImport(
        "SRTMetadata",
        testing_support::ProxyOf(static_cast<vk::IMetadataFactoryDirectExternal*>(sideFiles.Get())).Get());
    factory->SetImport("Map", testing_support::ProxyOf(testing_support::SimpleMaps().Get()).Get());
    qvl::Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    factory->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    for (auto _ : state) {
        bool found = false;
        factory->HasMetadata(movie.c_str(), &found);
        qvl::Ref<vk::IMetadataReader1> reader;
        factory->CreateReader(movie.c_str(), reader.OutParam());
        reader->Open();
        benchmark::DoNotOptimize(found);
    }
    const std::string cut = "\" is cut at ";
    for (const auto& entry : logger->entries) {
        const size_t at = entry.message.find(cut);
        if (at != std::string::npos)
            state.counters["kept_MB"] = std::stod(entry.message.substr(at + cut.size())) / (1 << 20);
    }
    state.counters["left_in_tmp"] =
        static_cast<double>(std::distance(std::filesystem::directory_iterator(folder / "tmp"), {}));
    factory->ReleaseImports();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OpenTrackOfOneSampleListedAMillionTimes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
