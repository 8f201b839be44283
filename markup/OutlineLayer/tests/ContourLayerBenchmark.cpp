// Drawing one contour of many points that crosses itself everywhere, as a
// careless or hostile markup file holds, over a view of 1600 x 1000 pixels:
// the time of a draw, and the peak memory of the process after it (the
// counter "peak_MB").
#include "MarkupWiring.h"

#include <OutlineDataViewLayerFactory.h>
#include <PenKitFactories.h>

#include <ImageFactory.h>
#include <vk/IOutlineDataViewLayer.h>

#include <QApplication>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>

using namespace markuptest;

namespace {

// A pass whose screen is the canvas, 1600 x 1000 pixels.
class CScreenContext : public vk::IContext, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CScreenContext)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<vk::IContext>(vk::IContext::IID(), this), QueryPart<vk::IContext>(IObject::IID(), this),
             QueryPart<vk::IContext>(IObjectBase::IID(), this)});
    }
    int GetPassKind(int* out) override
    {
        *out = vk::PASS_MONO_LEFT;
        return 0;
    }
    int GetFrame(int* out) override
    {
        *out = vk::FRAME_MONO_LEFT;
        return 0;
    }
    int GetViewport(vk::RectF* out) override
    {
        *out = vk::RectF{0, 0, 1600, 1000};
        return 0;
    }
    // Scale 1 and no shift make canvas and screen the same, so the visible canvas is the viewport
    // itself and the two point conversions below are one identity mapping.
    int GetVisibleCanvasRect(vk::RectF* out) override { return GetViewport(out); }
    int GetScale(float* out) override
    {
        *out = 1;
        return 0;
    }
    int GetCanvasShift(float out[2]) override
    {
        out[0] = out[1] = 0;
        return 0;
    }
    int ScreenToCanvas(vk::PointF p, float out[2]) override
    {
        out[0] = p.x;
        out[1] = p.y;
        return 0;
    }
    int CanvasToScreen(vk::PointF p, float out[2]) override { return ScreenToCanvas(p, out); }
};

void Wire()
{
    // The benchmark function is entered more than once in a process, at least once per point
    // count, while the imports need setting only once.
    static bool wired = false;
    if (wired)
        return;
    wired = true;
    WireMarkup();
    Import<COutlineDataViewLayerFactory>("StringFactory", svctest::Strings().Get());
    Import<COutlineDataViewLayerFactory>("VariantFactory", VariantFactory::Instance().Get());
    Import<COutlineDataViewLayerFactory>("CollectionFactory",
                                         static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get()));
    Import<COutlineDataViewLayerFactory>("ImageFactory", static_cast<IImageFactory*>(Instance<ImageFactory>().Get()));
    Import<COutlineDataViewLayerFactory>("ColorFactory",
                                         static_cast<vk::IColorFactory*>(Instance<CColorFactory>().Get()));
    Import<COutlineDataViewLayerFactory>("PenFactory", static_cast<IFactory*>(Instance<CPenFactory>().Get()));
    Import<COutlineDataViewLayerFactory>("BrushFactory", static_cast<IFactory*>(Instance<CBrushFactory>().Get()));
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so this gives megabytes. It is the peak of the whole
    // process and never falls: the figure for 20000 points also covers the 5000 run before it.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Points drawn at random over the whole view: each edge crosses a good part
// of the others.
void BM_DrawSelfCrossingContour(benchmark::State& state)
{
    Wire();
    std::vector<float> xy;
    // A fixed seed gives the same contour on each run, so that times can be compared.
    uint32_t seed = 12345;
    auto next = [&seed](float span) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and give a fraction from 0 to just under 1. If
        // they are 8388608, half of 1 << 24, a span of 1600 yields 800.
        return span * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int64_t i = 0; i < state.range(0); ++i) {
        xy.push_back(next(1600));
        xy.push_back(next(1000));
    }
    Ref<vk::IContour2dData> markup = NewMarkup();
    Ref<vk::I2dContourContainer> container = NewContainer();
    container->Add(NewContour(xy).Get());
    markup->SetContainer(0, 0, container.Get());
    Ref<vk::IDataViewLayer> layer;
    // The layer is made ahead of the loop below, so its creation is not part of the measured time.
    Instance<COutlineDataViewLayerFactory>()->CreateLayer(QueryRef<vk::IData>(markup.Get()).Get(), layer.OutParam());
    Ref<vk::IDataViewLayer4> drawn = QueryRef<vk::IDataViewLayer4>(layer.Get());
    Ref<CScreenContext> context(new CScreenContext());
    for (auto _ : state) {
        // Declared inside the loop, so each picture is released before the next draw and pictures
        // do not pile up in the peak memory.
        Ref<IImage> image;
        vk::RectF rect{}, clip{};
        // A draw with nothing to paint also returns 0, but without an image, so both are checked.
        // The loop must be left by hand after SkipWithError.
        if (drawn->Render(context.Get(), image.OutParam(), &rect, &clip) != 0 || !image) {
            state.SkipWithError("no image");
            break;
        }
        benchmark::DoNotOptimize(image.Get());
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
// The count is fixed at three draws per size, which bounds the run however slow a draw is.
BENCHMARK(BM_DrawSelfCrossingContour)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // The layer draws through Qt, so the application object must exist before any benchmark runs.
    // It also takes its own options out of the arguments before the benchmark library reads the
    // rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
