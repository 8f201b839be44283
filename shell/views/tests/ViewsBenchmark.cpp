// Frame time of a data view with two 1920 x 1080 layers, in mono and in each
// stereo mode, beside a bare textured-quad OpenGL program that uploads and
// draws the same two pictures in the same window: the practical limit of
// the machine. Both layers report an update before every frame, as live
// video does, so every frame renders them anew. Run under an X server, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./ViewsBenchmark
#include "ViewTestRig.h"

#include <BareQuads.h>

#include <benchmark/benchmark.h>

#include <GL/gl.h>

using namespace viewtest;

namespace {

constexpr int kPictureWidth = 1920;
constexpr int kPictureHeight = 1080;
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 540;

struct Scene {
    Scene()
    {
        const vk::RectF rect{-kPictureWidth / 2.0f, -kPictureHeight / 2.0f, kPictureWidth, kPictureHeight};
        view = NewView();
        bottom = MakeLayer("bottom", rect, {200, 30, 30, 255}, {30, 200, 30, 255});
        top = MakeLayer("top", rect, {30, 30, 200, 128}, {200, 200, 30, 128});
        view->AddLayer(bottom->AsLayer());
        view->AddLayer(top->AsLayer());
        widget = ShowWidget(view.Get(), kWindowWidth, kWindowHeight);
        if (widget != nullptr)
            view->SetScale(static_cast<float>(kWindowWidth) / kPictureWidth);
    }
    Wiring wiring;
    qvl::Ref<CDataView> view;
    qvl::Ref<CTestLayer> bottom;
    qvl::Ref<CTestLayer> top;
    CDataViewWidget* widget = nullptr;
};

Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void View(benchmark::State& state, bool stereo, int mode, int monoOption)
{
    Scene& scene = TheScene();
    if (scene.widget == nullptr) {
        state.SkipWithError("no GL widget or no stereo output");
        return;
    }
    scene.view->SetStereoMode(mode);
    qvl::Ref<vk::IDataViewState1> viewState(new CDataViewState());
    viewState->SetStereo(stereo);
    viewState->SetMonoOption(monoOption);
    viewState->SetScale(static_cast<float>(kWindowWidth) / kPictureWidth);
    scene.view->SetState(viewState.Get());
    int inForce = -1;
    scene.view->GetStereoMode(&inForce);
    if (stereo && inForce != mode) {
        state.SkipWithError("mode refused by this display");
        return;
    }
    const vk::RectF frame{0, 0, float(kWindowWidth), float(kWindowHeight)};
    for (auto _ : state) {
        scene.bottom->FireUpdated();
        scene.top->FireUpdated();
        scene.widget->makeCurrent();
        if (scene.widget->RenderDataView(frame) < 0) {
            state.SkipWithError("frame failed");
            break;
        }
        glFinish();
        scene.widget->swapBuffers();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = frames/s");
}

// The same two uploads and two textured quads in the view's own window,
// without the view, its render core or its stereo output.
void BareOpenGL(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (scene.widget == nullptr) {
        state.SkipWithError("no GL widget");
        return;
    }
    scene.widget->makeCurrent();
    stereotest::BareFrame frame{kPictureWidth, kPictureHeight, kWindowWidth, kWindowHeight, true, {}};
    frame.quads = {{nullptr, scene.bottom->leftPicture.Get()}, {nullptr, scene.top->leftPicture.Get()}};
    stereotest::RunBareFrames(state, frame, [&] { scene.widget->swapBuffers(); });
}

BENCHMARK(BareOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(View, Mono, false, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(View, MonoBothPictures, false, 0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(View, Anaglyph, true, 1, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(View, RowInterlaced, true, 2, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(View, QuadBuffer, true, 3, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(View, SideBySide, true, 4, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(View, OverUnder, true, 5, 0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The plug-ins stay loaded to the end; the scene is not torn down.
    return 0;
}
