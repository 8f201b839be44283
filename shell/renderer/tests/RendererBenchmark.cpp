// Frames per second of the renderer drawing a model of 100 000 triangles at
// 1920 x 1080 in each render style, and, as the baseline in the same run,
// OpenSceneGraph's own osgviewer drawing the same file in a window of that
// size. Run it under Xvfb, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/RendererBenchmark
#include "RendererRig.h"

#include "renderer/OSGRenderer.h"
#include "renderer/OSGRendererFactory.h"

#include <ScratchFolder.h>

#include <benchmark/benchmark.h>

#include <osg/Geometry>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A closed sphere of 2 x 250 x 200 = 100 000 triangles around (0.5, 0.5, 0.5).
osg::ref_ptr<osg::Geode> Sphere()
{
    // The 201 strips of 250 slices give 2 x 250 x 201 = 100 500 index triples. In the first and
    // the last strip one triangle of each slice has two corners on a pole and collapses, 500 in
    // all, which leaves 100 000 with an area.
    const int slices = 250;
    const int stacks = 201;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    // Runs up to i == stacks, which makes 202 rings, because the last strip of faces takes its c
    // and d from the ring after it.
    for (int i = 0; i <= stacks; ++i) {
        const double phi = M_PI * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double theta = 2 * M_PI * j / slices;
            const osg::Vec3 n(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
            normals->push_back(n);
            vertices->push_back(osg::Vec3(0.5f, 0.5f, 0.5f) + n * 0.5f);
        }
    }
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const unsigned int a = i * slices + j;
            // The modulo closes the ring without a doubled seam vertex: for j = 249 the neighbour
            // is j = 0 of the same ring.
            const unsigned int b = i * slices + (j + 1) % slices;
            const unsigned int c = a + slices;
            const unsigned int d = b + slices;
            // Both triangles run counter-clockwise seen from outside, OpenGL's default front side;
            // reversed, back-face culling would drop the half that faces the camera.
            for (unsigned int index : {a, c, b, b, c, d})
                faces->push_back(index);
        }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
    geometry->addPrimitiveSet(faces.get());
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}

struct Model {
    Model()
    {
        renderertest::WireImports();
        path = (folder.Path() / "sphere.osgb").string();
        model = renderertest::ModelFile(Sphere().get(), path);
    }
    // Declared first, so the folder exists before the constructor body writes into it and is
    // destroyed after the model.
    qvltest::ScratchFolder folder{"renderer-benchmark"};
    std::string path;
    qvl::Ref<vk::ITriModel1> model;
};

Model& Shared()
{
    // Built on first use and kept to the end of the process, so repeated calls of the benchmark
    // functions share one file and loading stays outside the timed loops.
    static Model model;
    return model;
}

void BM_RendererStyle(benchmark::State& state)
{
    Model& model = Shared();
    qvl::Ref<COSGRendererFactory> factory;
    COSGRendererFactory::GetInstance(&factory);
    qvl::Ref<qvl::IObject> object;
    factory->CreateObject(object.OutParam());
    qvl::Ref<vk::IFastGenericOSGRenderer1> renderer(object.Get());
    renderer->SetModel(model.model.Get());
    renderer->Start();
    const int mode = static_cast<int>(state.range(0));
    renderer->SetRenderMode(mode);
    // Mode 1 with its reset options draws the two-pass hidden-line frame;
    // range 1 asks for the one-pass culled wire frame instead.
    if (state.range(1) != 0)
        renderer->SetRenderModeOptions(mode, static_cast<int>(state.range(1)));
    renderer->SetCamera(renderertest::CameraAlongMinusZ(kWidth, kHeight, 2.0).Get());
    renderer->SetViewport(qvl::Ref<vk::IViewport>(new CSimpleViewport(kWidth, kHeight)).Get());
    vk::RectF rect{};
    // One untimed frame first keeps the work of a very first frame out of the measurement.
    renderer->RenderFrame(&rect);
    for (auto _ : state) {
        renderer->RenderFrame(&rect);
        benchmark::DoNotOptimize(rect);
    }
    // The rate divides the iterations by the measured wall time: 400 frames in 2 s show as 200.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    renderer->Stop();
}
BENCHMARK(BM_RendererStyle)
    ->ArgNames({"mode", "options"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// osgviewer stops after OSG_RUN_FRAME_COUNT frames; the difference of two
// runs leaves out its start-up and file loading.
double ViewerSeconds(const std::string& path, int frames)
{
    const std::string command = "OSG_RUN_FRAME_COUNT=" + std::to_string(frames) +
                                " osgviewer --SingleThreaded --window 0 0 " + std::to_string(kWidth) + " " +
                                std::to_string(kHeight) + " '" + path + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    // A failed run yields -1, which no real duration can be; the caller tests for a negative
    // value.
    if (status != 0)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

void BM_OsgViewerBaseline(benchmark::State& state)
{
    Model& model = Shared();
    const int few = 10;
    const int many = 110;
    for (auto _ : state) {
        const double shortRun = ViewerSeconds(model.path, few);
        const double longRun = ViewerSeconds(model.path, many);
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("osgviewer did not run (is the openscenegraph package installed?)");
            return;
        }
        // The 100 extra frames share the difference: runs of 0.9 s and 2.4 s give 1.5 / 100 =
        // 0.015 s. Each iteration so reports one mean frame, which makes the counter below a frame
        // rate.
        state.SetIterationTime((longRun - shortRun) / (many - few));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The count is fixed because each iteration starts the viewer twice, six starts in all.
BENCHMARK(BM_OsgViewerBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
