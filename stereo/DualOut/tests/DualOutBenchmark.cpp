// Frames per second of a stereo pair of two 1920 x 1080 pictures through the
// stereo output in each mode, beside a bare fixed-function program that
// uploads and draws the same two textures. Each frame ends with glFinish and
// the swap, as a view's repaint does. Run under a real X server, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./DualOutBenchmark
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
    for (auto _ : state) {
        out->SetViewPort(0, 0, kWindowWidth, kWindowHeight);
        if (out->Render(list.Get(), listKind) < 0) {
            state.SkipWithError("frame failed");
            break;
        }
        glFinish();
        scene.window.Swap();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = frames/s");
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
    GLuint textures[2];
    glGenTextures(2, textures);
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPictureWidth, kPictureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const void* pixels[2] = {scene.left->GetData(), scene.right->GetData()};
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (int k = 0; k < 2; ++k) {
            glBindTexture(GL_TEXTURE_2D, textures[k]);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPictureWidth, kPictureHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels[k]);
            const float x0 = k == 0 ? -1.0f : 0.0f;
            glBegin(GL_QUADS);
            glTexCoord2f(0, 1);
            glVertex2f(x0, -1);
            glTexCoord2f(1, 1);
            glVertex2f(x0 + 1, -1);
            glTexCoord2f(1, 0);
            glVertex2f(x0 + 1, 1);
            glTexCoord2f(0, 0);
            glVertex2f(x0, 1);
            glEnd();
        }
        glFinish();
        scene.window.Swap();
    }
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(2, textures);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = frames/s");
}

BENCHMARK(BareOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, Mono_BothPictures, VIEW_MODE_MONO, LIST_MONO_BOTH)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, Anaglyph, VIEW_MODE_ANAGLYPH, LIST_STEREO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, RowInterlaced, VIEW_MODE_ROW_INTERLACED, LIST_STEREO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, QuadBuffer, VIEW_MODE_QUAD_BUFFER, LIST_STEREO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, SideBySide, VIEW_MODE_SIDE_BY_SIDE, LIST_STEREO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StereoOut, OverUnder, VIEW_MODE_OVER_UNDER, LIST_STEREO)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The plug-ins stay loaded to the end; the scene is not torn down.
    return 0;
}
