// Load and save of a model of 1,000,000 triangles as osgb and as stl, beside
// osgconv converting the same files in the same run. The loader and saver
// are MeshIntake's (through OpenSceneGraph's plug-ins); stl is also saved by
// the exact writer, which takes the save of stl files in the application.
// LoadAndSave is the one to hold against osgconv, which reads and writes.
// osgconv reads stl with OpenSceneGraph's vertex-cache pass, which MeshIntake
// leaves out: at this size its stl run takes most of an hour.
#include "MeshIntake.h"
#include "StlExactWriter.h"
#include "TriModelFactory.h"

#include <vk/ITriModel.h>

#include <ScratchFolder.h>

#include <benchmark/benchmark.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A closed torus of rings x segments quadrilaterals, two triangles each.
template <typename Vertices>
osg::ref_ptr<osg::Group> Torus(unsigned int rings, unsigned int segments)
{
    osg::ref_ptr<Vertices> vertices = new Vertices;
    vertices->reserve(size_t(rings) * segments);
    for (unsigned int r = 0; r < rings; ++r) {
        const double u = 2 * M_PI * r / rings;
        for (unsigned int s = 0; s < segments; ++s) {
            const double v = 2 * M_PI * s / segments;
            const double radius = 10 + 3 * std::cos(v);
            vertices->push_back(
                typename Vertices::ElementDataType(radius * std::cos(u), radius * std::sin(u), 3 * std::sin(v)));
        }
    }
    osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
    triangles->reserve(size_t(rings) * segments * 6);
    auto at = [&](unsigned int r, unsigned int s) { return (r % rings) * segments + s % segments; };
    for (unsigned int r = 0; r < rings; ++r)
        for (unsigned int s = 0; s < segments; ++s)
            for (unsigned int index :
                 {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1)})
                triangles->push_back(index);
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->addPrimitiveSet(triangles.get());
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(geode.get());
    return root;
}

qvl::Ref<vk::IData> Model(osg::Node* root)
{
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    qvl::Ref<vk::ITriModel> model;
    factory->Create(root, "torus", model.OutParam());
    return qvl::QueryRef<vk::IData>(model.Get());
}

qvl::Ref<vk::CMeshIntake> Intake()
{
    qvl::Ref<vk::CMeshIntake> intake;
    vk::CMeshIntake::GetInstance(&intake);
    return intake;
}

// The model in memory (single precision, as OpenSceneGraph reads stl, and
// double precision, as the MME loader builds it) and on disk in both formats.
struct Models {
    Models()
        : model(Model(Torus<osg::Vec3Array>(500, 1000).get())), exact(Model(Torus<osg::Vec3dArray>(500, 1000).get()))
    {
        for (const char* format : {"osgb", "stl"})
            if (Intake()->SaveData(File(format).c_str(), model.Get()) != 0)
                std::abort();
    }
    std::string File(const std::string& format, const std::string& stem = "torus") const
    {
        return (scratch / (stem + "." + format)).string();
    }

    qvltest::ScratchFolder scratch{"models-benchmark"};
    qvl::Ref<vk::IData> model, exact;
};

Models& Shared()
{
    static Models models;
    return models;
}

const char* Format(const benchmark::State& state) { return state.range(0) == 0 ? "osgb" : "stl"; }

void Triangles(benchmark::State& state)
{
    state.counters["triangles"] = 1e6;
    state.SetLabel(Format(state));
}

void BM_Load(benchmark::State& state)
{
    const std::string path = Shared().File(Format(state));
    for (auto _ : state) {
        qvl::Ref<vk::IData> loaded;
        if (Intake()->LoadData(path.c_str(), loaded.OutParam()) != 0)
            state.SkipWithError("the model did not load");
    }
    Triangles(state);
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Save(benchmark::State& state)
{
    const std::string path = Shared().File(Format(state), "saved");
    for (auto _ : state)
        if (Intake()->SaveData(path.c_str(), Shared().model.Get()) != 0)
            state.SkipWithError("the model was not saved");
    Triangles(state);
}
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SaveExactStl(benchmark::State& state)
{
    qvl::Ref<vk::CStlExactWriter> writer;
    vk::CStlExactWriter::GetInstance(&writer);
    const std::string path = Shared().File("stl", "exact");
    for (auto _ : state)
        if (writer->SaveData(path.c_str(), Shared().exact.Get()) != 0)
            state.SkipWithError("the model was not saved");
    state.counters["triangles"] = 1e6;
}
BENCHMARK(BM_SaveExactStl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_LoadAndSave(benchmark::State& state)
{
    const std::string from = Shared().File(Format(state)), to = Shared().File(Format(state), "converted");
    for (auto _ : state) {
        qvl::Ref<vk::IData> loaded;
        if (Intake()->LoadData(from.c_str(), loaded.OutParam()) != 0 ||
            Intake()->SaveData(to.c_str(), loaded.Get()) != 0)
            state.SkipWithError("the model was not converted");
    }
    Triangles(state);
}
BENCHMARK(BM_LoadAndSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The outside reference: osgconv reading and writing the same file, a
// process start included, as a user would run it.
void BM_Osgconv(benchmark::State& state)
{
    const std::string command = "osgconv '" + Shared().File(Format(state)) + "' '" +
                                Shared().File(Format(state), "osgconv") + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("osgconv failed");
    Triangles(state);
}
BENCHMARK(BM_Osgconv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
