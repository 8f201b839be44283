// Writing and reading a state document of about 10 MB, plain and
// compressed, beside nlohmann-json on the same content and zlib's own
// deflate and inflate of the same text. The "Beside" cases time the codec
// and its reference in turn within each iteration, so that both see the
// same machine load, and report the codec's speed as a multiple of the
// reference's ("speed_ratio" above 1: the codec is faster).
#include "CodecWiring.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <random>

using namespace codectest;

namespace {

// The states of a document; about 2 kB of text each.
const std::vector<Ref<CTestState>>& States()
{
    // Built on the first call and kept for the life of the program, so the codec and nlohmann-json
    // work from the same objects. The fixed seed repeats the same values from run to run.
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

// A document that is mostly doubles: 1,000 states of 500 each, a mix of
// full-precision values, short decimals, whole numbers and numbers of every
// magnitude.
const std::vector<Ref<CTestState>>& DoubleStates()
{
    static const std::vector<Ref<CTestState>> states = [] {
        std::mt19937 random(2);
        std::uniform_real_distribution<double> real(-1000, 1000);
        std::uniform_real_distribution<double> mantissa(1, 10);
        std::uniform_int_distribution<int> cents(-1000000, 1000000);
        std::uniform_int_distribution<int> whole(-1000000, 1000000);
        std::uniform_int_distribution<int> exponent(-300, 300);
        std::vector<Ref<CTestState>> made;
        for (int i = 0; i < 1000; ++i) {
            Ref<CTestState> state(new CTestState);
            state->index = i;
            state->zoom = real(random);
            state->title = "scan " + std::to_string(i);
            for (int p = 0; p < 500; ++p) {
                // The index picks the kind of number, so each kind gets 125 of the 500 places,
                // evenly interleaved.
                switch (p % 4) {
                case 0:
                    state->points.push_back(real(random));
                    break;
                case 1:
                    // Dividing a whole number of hundredths gives at most two decimals: 12345
                    // becomes 123.45.
                    state->points.push_back(cents(random) / 100.0);
                    break;
                case 2:
                    state->points.push_back(whole(random));
                    break;
                default:
                    // The sign alternates within this kind: p = 3 and 11 give negative numbers, p
                    // = 7 and 15 positive ones. Magnitudes run from about 1e-300 to 1e301, which
                    // stays inside the normal range of a double, so no infinity gets into the
                    // text.
                    state->points.push_back((p % 8 == 3 ? -1 : 1) * mantissa(random) *
                                            std::pow(10.0, exponent(random)));
                }
            }
            made.push_back(state);
        }
        return made;
    }();
    return states;
}

// Makes a new serializer per call, so its creation is part of the time measured. `s` and `doc` are
// two interfaces of one serializer: values go in through `s`, while the document is begun,
// finished and fetched through `doc`. Compression is chosen before the document begins, and the
// text is fetched only after Finish.
std::string Write(bool compressed, const std::vector<Ref<CTestState>>& states = States())
{
    Wiring& w = Wired();
    Ref<ISerializer> s;
    w.factory->CreateSerializer(s.OutParam());
    QueryRef<ICompessableSerializer>(s.Get())->SetCompressed(compressed);
    Ref<IStringSerializer> doc = QueryRef<IStringSerializer>(s.Get());
    doc->BeginDocument();
    s->BeginArray("layers");
    for (const Ref<CTestState>& state : states)
        s->WriteObjectElement(static_cast<ITestState*>(state.Get()));
    s->EndArray();
    doc->Finish();
    Ref<IString> text;
    doc->GetString(text.OutParam());
    // The returned std::string is made before `text` releases its hold on the serializer's string.
    return text->GetString();
}

// Reads plain and compressed text alike, with no flag to tell them apart. The result is the number
// of elements whose read returned 0, so it can be lower than the array's count.
int Read(const std::string& text)
{
    Wiring& w = Wired();
    w.state->readChild = false;
    Ref<IDeserializer> d;
    w.factory->CreateDeserializer(d.OutParam());
    Ref<IString> source = Ref<IString>::Adopt(String::Create(text));
    QueryRef<IStringDeserializer>(d.Get())->SetString(source.Get());
    QueryRef<IStringDeserializer>(d.Get())->Load();
    // Starting from 0 means that the loop is skipped and 0 is returned if BeginArray leaves the
    // count untouched.
    int count = 0;
    d->BeginArray("layers", &count);
    int read = 0;
    for (int i = 0; i < count; ++i) {
        // Declared inside the loop, so this function holds on to one object at a time instead of
        // the whole document.
        Ref<IObject> object;
        read += d->ReadObjectElement(object.OutParam()) == 0;
    }
    d->EndArray();
    return read;
}

// Builds a tree with the codec's envelope and fields, copying titles and points into it.
// nlohmann::json keeps object keys sorted, so the dumped order is index, points, serid and so on,
// whatever the order written here: the content matches the codec's, but not necessarily the bytes.
nlohmann::json AsNlohmann(const std::vector<Ref<CTestState>>& states = States())
{
    // Made an array explicitly, because a default json value is null and an empty list of states
    // would otherwise dump as null instead of [].
    nlohmann::json layers = nlohmann::json::array();
    for (const Ref<CTestState>& state : states) {
        layers.push_back({{"serid", state->formatId},
                          {"index", state->index},
                          {"zoom", state->zoom},
                          {"title", state->title},
                          {"visible", state->visible},
                          {"points", state->points}});
    }
    // A braced list of pairs that start with a string becomes an object, so the double braces
    // around "layers" make Data an object with one key.
    return {{"FormatVer", "1.0"}, {"Data", {{"layers", layers}}}};
}

void BM_CodecWrite(benchmark::State& bench)
{
    // The argument registered below selects the mode: 0 is plain, 1 compressed.
    const bool compressed = bench.range(0) != 0;
    size_t bytes = 0;
    for (auto _ : bench)
        bytes = Write(compressed).size();
    // The size of the last text written, in millions of bytes, not a rate: 10,000,000 bytes show
    // as 10. In the compressed run it is the size of the compressed envelope.
    bench.counters["text_MB"] = bytes / 1e6;
}
BENCHMARK(BM_CodecWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CodecRead(benchmark::State& bench)
{
    // Written before the loop, so that only reading is timed.
    const std::string text = Write(bench.range(0) != 0);
    for (auto _ : bench)
        benchmark::DoNotOptimize(Read(text));
    // Counts the bytes of the text as read. The compressed run therefore counts compressed bytes,
    // and its throughput does not compare directly with the plain run's; the times do.
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_CodecRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NlohmannBuildAndDump(benchmark::State& bench)
{
    size_t bytes = 0;
    // The tree is built anew in each pass, since the codec too starts from the states and not from
    // a ready tree.
    for (auto _ : bench)
        bytes = AsNlohmann().dump().size();
    bench.counters["text_MB"] = bytes / 1e6;
}
BENCHMARK(BM_NlohmannBuildAndDump)->Unit(benchmark::kMillisecond);

void BM_CodecWriteDoubles(benchmark::State& bench)
{
    size_t bytes = 0;
    // Plain only, so number formatting is not hidden behind the cost of deflate.
    for (auto _ : bench)
        bytes = Write(false, DoubleStates()).size();
    bench.counters["text_MB"] = bytes / 1e6;
}
BENCHMARK(BM_CodecWriteDoubles)->Unit(benchmark::kMillisecond);

void BM_NlohmannBuildAndDumpDoubles(benchmark::State& bench)
{
    size_t bytes = 0;
    for (auto _ : bench)
        bytes = AsNlohmann(DoubleStates()).dump().size();
    bench.counters["text_MB"] = bytes / 1e6;
}
BENCHMARK(BM_NlohmannBuildAndDumpDoubles)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& bench)
{
    // The parser gets nlohmann-json's own dump, so the byte count below refers to that text and
    // not to the codec's.
    const std::string text = AsNlohmann().dump();
    for (auto _ : bench)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate(benchmark::State& bench)
{
    const std::string text = Write(false);
    // compressBound gives the worst-case size, so compress cannot run out of room and the buffer
    // can be reused by all passes.
    std::string packed(compressBound(text.size()), '\0');
    for (auto _ : bench) {
        // compress takes the room available in `length` and overwrites it with the size produced,
        // so it is set again in each pass.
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
    // After compress this holds the true packed size. `packed` itself keeps its worst-case length,
    // so its size() must not be given to uncompress as the input length.
    uLongf packedLength = packed.size();
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedLength, reinterpret_cast<const Bytef*>(text.data()),
             text.size());
    // uncompress needs the full output size beforehand; here it is known from the original text.
    std::string out(text.size(), '\0');
    for (auto _ : bench) {
        uLongf length = out.size();
        uncompress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(packed.data()),
                   packedLength);
        benchmark::DoNotOptimize(length);
    }
    // Counts the inflated text, as the deflate case does, so the two throughputs share a base.
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// Times `ours` and `reference` alternately, `ours` first in even iterations
// and second in odd ones, and reports both means and their ratio.
void Beside(benchmark::State& bench, const std::function<void()>& ours, const std::function<void()>& reference)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0;
    double referenceSeconds = 0;
    // A steady clock is never set back, so a change of system time cannot distort a sum.
    auto timed = [](const std::function<void()>& run) {
        const Clock::time_point start = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    int64_t round = 0;
    for (auto _ : bench) {
        // Rounds 0, 2, 4 run `ours` first and 1, 3, 5 run `reference` first, so neither gains
        // throughout from the caches or heap the other leaves behind. The benchmark's own time
        // column covers both runs together; the separate figures are in the counters.
        if (round++ % 2 == 0) {
            oursSeconds += timed(ours);
            referenceSeconds += timed(reference);
        } else {
            referenceSeconds += timed(reference);
            oursSeconds += timed(ours);
        }
    }
    const double n = static_cast<double>(round);
    bench.counters["ours_ms"] = 1e3 * oursSeconds / n;
    bench.counters["reference_ms"] = 1e3 * referenceSeconds / n;
    // The number of rounds cancels out, so the sums give the ratio of the means: 100 ms for the
    // reference against 40 ms for ours is 2.5.
    bench.counters["speed_ratio"] = referenceSeconds / oursSeconds;
}

// Plain writing beside nlohmann-json building and dumping the same content.
void BM_WriteBesideNlohmann(benchmark::State& bench)
{
    Beside(
        bench, [] { benchmark::DoNotOptimize(Write(false)); }, [] { benchmark::DoNotOptimize(AsNlohmann().dump()); });
}
// A fixed, even number of iterations gives both orders the same share, five each.
BENCHMARK(BM_WriteBesideNlohmann)->Unit(benchmark::kMillisecond)->Iterations(10);

// Plain reading beside nlohmann-json parsing its own text of the same content.
void BM_ReadBesideNlohmann(benchmark::State& bench)
{
    // Both texts are made before timing starts. The lambdas capture them by reference, which holds
    // because Beside runs them before it returns.
    const std::string ours = Write(false);
    const std::string theirs = AsNlohmann().dump();
    Beside(
        bench, [&] { benchmark::DoNotOptimize(Read(ours)); },
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(theirs)); });
}
BENCHMARK(BM_ReadBesideNlohmann)->Unit(benchmark::kMillisecond)->Iterations(10);

// Compressed writing beside zlib deflating the plain document's Data text
// alone, at the level the codec uses: all the codec's other work costs
// whatever the ratio falls short of 1.
void BM_CompressedWriteBesideDeflate(benchmark::State& bench)
{
    const std::string plain = Write(false);
    const std::string head = "{\"FormatVer\":\"1.0\",\"Data\":";
    // Cuts off the 26 characters of `head` and the envelope's closing brace, so
    // {"FormatVer":"1.0","Data":{"layers":[]}} would leave {"layers":[]}. This relies on the codec
    // writing exactly this head, without spaces, and Data as the last member; if the envelope
    // changes, `head` must change with it.
    const std::string data = plain.substr(head.size(), plain.size() - head.size() - 1);
    std::string packed(compressBound(data.size()), '\0');
    Beside(
        bench, [] { benchmark::DoNotOptimize(Write(true)); },
        [&] {
            uLongf length = packed.size();
            compress(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(data.data()),
                     data.size());
            benchmark::DoNotOptimize(length);
        });
}
// Six iterations, again even: three in each order.
BENCHMARK(BM_CompressedWriteBesideDeflate)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which must be in the global one.
BENCHMARK_MAIN();
