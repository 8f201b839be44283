// Frames per second of a stereo pair of two 1920 x 1080 pictures through the
// stereo output in each mode, beside a bare fixed-function program that
// uploads and draws the same two textures, and of a picture as long as the
// GL's texture limit and one past it. Each frame ends with glFinish and
// the swap, as a view's repaint does. Run under a real X server, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./DualOutBenchmark
#include "BareQuads.h"
#include "StereoOutRig.h"

#include <benchmark/benchmark.h>

using namespace stereoout;

namespace {

constexpr int kPictureWidth = 1920;
constexpr int kPictureHeight = 1080;
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 540;

struct Scene {
    Scene() : window(kWindowWidth, kWindowHeight)
    {
        left = stereotest::RandomImage(kPictureWidth, kPictureHeight, 1, 8, 8);
        right = stereotest::RandomImage(kPictureWidth, kPictureHeight, 2, 8, 8);
    }
    stereotest::GLWindow window;
    stereotest::StereoOutRig rig;
    qvl::Ref<stereotest::CTestImage> left;
    qvl::Ref<stereotest::CTestImage> right;
};

Scene& TheScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

// Whole frames of the list, each ended as a view's repaint ends it.
void Frames(benchmark::State& state, IStereoOut2* out, qvl::ICollection* list, int listKind)
{
    for (auto _ : state) {
        out->SetViewPort(0, 0, kWindowWidth, kWindowHeight);
        if (out->Render(list, listKind) < 0) {
            state.SkipWithError("frame failed");
            break;
        }
        glFinish();
        TheScene().window.Swap();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = frames/s");
}

void StereoOut(benchmark::State& state, int viewMode, int listKind)
{
    Scene& scene = TheScene();
    if (!scene.window.Ok() || !scene.rig.Ok()) {
        state.SkipWithError("no GL window or no plug-ins");
        return;
    }
    scene.window.MakeCurrent();
    qvl::Ref<IStereoOut2> out = scene.rig.Create();
    if (!out || out->SetStereoMode(viewMode) < 0) {
        state.SkipWithError("mode refused");
        return;
    }
    // The pictures fill the window at this scale.
    out->SetScale(static_cast<float>(kWindowWidth) / kPictureWidth);
    const stereoout::RectF rect{-kPictureWidth / 2.0f, -kPictureHeight / 2.0f, kPictureWidth, kPictureHeight};
    const qvl::Ref<qvl::ICollection> list = stereotest::StereoOutRig::List(
        {{scene.rig.Record(scene.left.Get(), rect), scene.rig.Record(scene.right.Get(), rect)}});
    Frames(state, out.Get(), list.Get(), listKind);
}

// One picture 1000 pixels wide and state.range(0) high drawn whole in the
// window, mono: within the GL's texture limit it is one texture, past it
// tiles, each uploaded from the picture's own rows.
void LongPicture(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.window.Ok() || !scene.rig.Ok()) {
        state.SkipWithError("no GL window or no plug-ins");
        return;
    }
    scene.window.MakeCurrent();
    const int height = static_cast<int>(state.range(0));
    qvl::Ref<stereotest::CTestImage> picture = stereotest::RandomImage(1000, height, 3, 8, 8);
    qvl::Ref<IStereoOut2> out = scene.rig.Create();
    out->SetScale(static_cast<float>(kWindowHeight) / height);
    const stereoout::RectF rect{-500.0f, -height / 2.0f, 1000.0f, static_cast<float>(height)};
    const qvl::Ref<qvl::ICollection> list = stereotest::StereoOutRig::List({{scene.rig.Record(picture.Get(), rect)}});
    Frames(state, out.Get(), list.Get(), LIST_MONO_LEFT);
}

// The same two uploads and two textured quads, side by side, without the
// stereo output.
void BareOpenGL(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.window.Ok()) {
        state.SkipWithError("no GL window");
        return;
    }
    scene.window.MakeCurrent();
    stereotest::BareFrame frame{kPictureWidth, kPictureHeight, kWindowWidth, kWindowHeight, false, {}};
    frame.quads = {{scene.left->GetData(), nullptr, -1.0f, 0.0f}, {scene.right->GetData(), nullptr, 0.0f, 1.0f}};
    stereotest::RunBareFrames(state, frame, [&] { scene.window.Swap(); });
}

BENCHMARK(BareOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LongPicture)->Arg(16384)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, Mono_BothPictures, VIEW_MODE_MONO, LIST_MONO_BOTH)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, Anaglyph, VIEW_MODE_ANAGLYPH, LIST_STEREO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, RowInterlaced, VIEW_MODE_ROW_INTERLACED, LIST_STEREO)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, QuadBuffer, VIEW_MODE_QUAD_BUFFER, LIST_STEREO)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, SideBySide, VIEW_MODE_SIDE_BY_SIDE, LIST_STEREO)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, OverUnder, VIEW_MODE_OVER_UNDER, LIST_STEREO)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The plug-ins stay loaded to the end; the scene is not torn down.
    return 0;
}
