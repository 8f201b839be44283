// Writing and reading a state document of about 10 MB, plain and
// compressed, beside nlohmann-json on the same content and zlib's own
// deflate and inflate of the same text.
#include "CodecWiring.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <random>

using namespace codectest;

namespace {

// The states of a document; about 2 kB of text each.
const std::vector<Ref<CTestState>>& States()
{
    static const std::vector<Ref<CTestState>> states = [] {
        std::mt19937 random(1);
        std::uniform_real_distribution<double> real(-1000, 1000);
        std::vector<Ref<CTestState>> made;
        for (int i = 0; i < 5000; ++i) {
            Ref<CTestState> state(new CTestState);
            state->index = i;
            state->zoom = real(random);
            state->title = "layer " + std::to_string(i) + " of the stone \xC2\xB5";
            state->visible = i % 2 == 0;
            for (int p = 0; p < 100; ++p)
                state->points.push_back(real(random));
            made.push_back(state);
        }
        return made;
    }();
    return states;
}

std::string Write(bool compressed)
{
    Wiring& w = Wired();
    Ref<ISerializer> s;
    w.factory->CreateSerializer(s.OutParam());
    QueryRef<ICompessableSerializer>(s.Get())->SetCompressed(compressed);
    Ref<IStringSerializer> doc = QueryRef<IStringSerializer>(s.Get());
    doc->BeginDocument();
    s->BeginArray("layers");
    for (const Ref<CTestState>& state : States())
        s->WriteObjectElement(static_cast<ITestState*>(state.Get()));
    s->EndArray();
    doc->Finish();
    Ref<IString> text;
    doc->GetString(text.OutParam());
    return text->GetString();
}

int Read(const std::string& text)
{
    Wiring& w = Wired();
    w.state->readChild = false;
    Ref<IDeserializer> d;
    w.factory->CreateDeserializer(d.OutParam());
    Ref<IString> source = Ref<IString>::Adopt(String::Create(text));
    QueryRef<IStringDeserializer>(d.Get())->SetString(source.Get());
    QueryRef<IStringDeserializer>(d.Get())->Load();
    int count = 0;
    d->BeginArray("layers", &count);
    int read = 0;
    for (int i = 0; i < count; ++i) {
        Ref<IObject> object;
        read += d->ReadObjectElement(object.OutParam()) == 0;
    }
    d->EndArray();
    return read;
}

nlohmann::json AsNlohmann()
{
    nlohmann::json layers = nlohmann::json::array();
    for (const Ref<CTestState>& state : States()) {
        layers.push_back({{"serid", state->formatId},
                          {"index", state->index},
                          {"zoom", state->zoom},
                          {"title", state->title},
                          {"visible", state->visible},
                          {"points", state->points}});
    }
    return {{"FormatVer", "1.0"}, {"Data", {{"layers", layers}}}};
}

void BM_CodecWrite(benchmark::State& bench)
{
    const bool compressed = bench.range(0) != 0;
    size_t bytes = 0;
    for (auto _ : bench)
        bytes = Write(compressed).size();
    bench.counters["text_MB"] = bytes / 1e6;
}
BENCHMARK(BM_CodecWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CodecRead(benchmark::State& bench)
{
    const std::string text = Write(bench.range(0) != 0);
    for (auto _ : bench)
        benchmark::DoNotOptimize(Read(text));
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_CodecRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NlohmannBuildAndDump(benchmark::State& bench)
{
    size_t bytes = 0;
    for (auto _ : bench)
        bytes = AsNlohmann().dump().size();
    bench.counters["text_MB"] = bytes / 1e6;
}
BENCHMARK(BM_NlohmannBuildAndDump)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& bench)
{
    const std::string text = AsNlohmann().dump();
    for (auto _ : bench)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate(benchmark::State& bench)
{
    const std::string text = Write(false);
    std::string packed(compressBound(text.size()), '\0');
    for (auto _ : bench) {
        uLongf length = packed.size();
        compress(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(text.data()),
                 text.size());
        benchmark::DoNotOptimize(length);
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& bench)
{
    const std::string text = Write(false);
    std::string packed(compressBound(text.size()), '\0');
    uLongf packedLength = packed.size();
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedLength, reinterpret_cast<const Bytef*>(text.data()),
             text.size());
    std::string out(text.size(), '\0');
    for (auto _ : bench) {
        uLongf length = out.size();
        uncompress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(packed.data()),
                   packedLength);
        benchmark::DoNotOptimize(length);
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
