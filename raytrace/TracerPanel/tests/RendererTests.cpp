// The ray tracing renderer on the real LightTracer and Geometry libraries of
// this build: binding, frames of a stone with inclusions, the background
// set-up with its bounded waits, and the saved settings through the JSON
// serializer, bounded when read back.
#include "OptixRendererViewScene.h"
#include "TracerRig.h"

#include <EventLog.h>

#include <JSONSerializerFactory.h>
#include <ScratchFolder.h>
#include <String.h>

#include <qvl/utils/QVLSerializerUtils.h>

#include "renderer/SimpleCamera.h"
#include "renderer/SimpleViewport.h"

#include <osg/observer_ptr>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <dlfcn.h>

using namespace tracertest;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 72;

// Looking down -z at the stone, which fills about half the picture.
void Aim(vk::I3DRenderer* renderer)
{
    const osg::Matrixd view = osg::Matrixd::lookAt(osg::Vec3d(0, 0, 10), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    const osg::Matrixd projection = osg::Matrixd::ortho(-4.0 * kWidth / kHeight, 4.0 * kWidth / kHeight, -4, 4, 1, 20);
    renderer->SetCamera(Ref<vk::ICamera>(new CSimpleCamera(view.ptr(), projection.ptr())).Get());
    renderer->SetViewport(Ref<vk::IViewport>(new CSimpleViewport(kWidth, kHeight)).Get());
}

Ref<COptixRendererState> StateOf(COptixRenderer* renderer)
{
    Ref<vk::I3DRendererState> state;
    EXPECT_EQ(0, renderer->GetState(state.OutParam()));
    return Ref<COptixRendererState>(static_cast<COptixRendererState*>(state.Get()));
}

std::string Serialized(qvl::IObject* object)
{
    Ref<CJSONSerializerFactory> json;
    CJSONSerializerFactory::GetInstance(&json);
    Ref<qvl::IString> text;
    EXPECT_EQ(0, QVLSerializerUtils::SerializeToString(object, json.Get(), text.OutParam()));
    return text ? text->GetString() : "";
}

Ref<COptixRendererState> Deserialized(const std::string& text, int* status = nullptr)
{
    Ref<CJSONSerializerFactory> json;
    CJSONSerializerFactory::GetInstance(&json);
    Ref<qvl::IObject> object;
    const int result =
        QVLSerializerUtils::DeserializeFromString(qvl::String::Create(text), json.Get(), object.OutParam());
    if (status != nullptr)
        *status = result;
    Ref<vk::I3DRendererState> state;
    if (object)
        object->QueryInterface(COptixRendererState::kClassId, reinterpret_cast<void**>(state.OutParam()));
    return Ref<COptixRendererState>(static_cast<COptixRendererState*>(state.Get()));
}

// Starts the set-up of `model` and drops the renderer while its job runs
// (the caller holds the triangulator, so the job cannot end yet): the job
// alone then holds the model, whose root node is handed back.
osg::observer_ptr<osg::Node> OrphanSetUp(Ref<COptixRenderer>& renderer, Ref<vk::ITriModel1> model)
{
    osg::Node* node = nullptr;
    model->GetNode(&node);
    osg::observer_ptr<osg::Node> root = node;
    EXPECT_EQ(0, renderer->SetModel(model.Get()));
    EXPECT_TRUE(renderer->IsSettingUp());
    renderer.Reset();
    return root;
}

class TracerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Wire();
        renderer = NewRenderer();
        ASSERT_TRUE(renderer);
        Aim(renderer.Get());
    }

    Ref<COptixRenderer> renderer;
};

TEST(TracerBinding, BothLibrariesComeFromTheGivenFolderOnly)
{
    Wire();
    Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    qvltest::ScratchFolder empty;
    EXPECT_EQ(-9, plugin->Bind(empty.Path().string()));
    plugin->Unbind();
    EXPECT_FALSE(plugin->IsBound());
    Ref<qvl::IObject> object;
    EXPECT_EQ(-7, plugin->CreateObject(object.OutParam()));
    EXPECT_FALSE(object);
    // Without its libraries the factory still says what it would make.
    Ref<qvl::IString> name;
    ASSERT_EQ(0, plugin->GetName(name.OutParam()));
    EXPECT_STREQ("GPU Inclusions Renderer", name->GetString());
    Ref<qvl::IString> classId;
    ASSERT_EQ(0, plugin->GetClassId(classId.OutParam()));
    EXPECT_STREQ("com.velquor.vk.COptixRenderer/1.0", classId->GetString());
    // It is a plug-in export like any other, with the manifest's metadata.
    Ref<qvl::IQVLPlugin> face = qvl::QueryRef<qvl::IQVLPlugin>(static_cast<vk::I3DRendererFactory1*>(plugin.Get()));
    ASSERT_TRUE(face);
    EXPECT_TRUE(qvl::QueryRef<qvl::IConstQVLPlugin>(face.Get()));

    EXPECT_EQ(0, plugin->Bind(LibraryFolder()));
    EXPECT_TRUE(plugin->IsBound());
    EXPECT_EQ(0, plugin->CreateObject(object.OutParam()));
    // The renderer comes out as its ray tracer face.
    Ref<vk::IOptixRenderer3> renderer = qvl::QueryRef<vk::IOptixRenderer3>(object.Get());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(object.Get(), static_cast<qvl::IObject*>(renderer.Get()));
}

int CheckLines(const std::string& printed, const std::string& macro)
{
    int count = 0;
    for (std::size_t at = printed.find(macro + ": ["); at != std::string::npos;
         at = printed.find(macro + ": [", at + 1))
        ++count;
    return count;
}

// A failed binding says so in one check line. A library that loads but
// fails its checks stays loaded until the plug-in lets go of its libraries.
TEST(TracerBinding, ALibraryThatFailsItsChecksStaysLoadedUntilUnbind)
{
    Wire();
    Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    plugin->Unbind();
    // The test program's own folder holds neither library.
    ASSERT_NE(qvl::CNamedLibrary::ProgramFolder(), LibraryFolder());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-9, plugin->OnImportsLoaded());
    EXPECT_EQ(1, CheckLines(::testing::internal::GetCapturedStdout(), "QVL_FORWARD_FAILURE"));

    // The makers' station library under LightTracer's name: it loads, but has
    // none of LightTracer's entries.
    qvltest::ScratchFolder folder;
    const std::filesystem::path impostor = folder / COptixRendererPlugin::kLightTracerFile;
    std::filesystem::copy_file(std::filesystem::path(LibraryFolder()) / "libPelluxRP.so", impostor);
    const auto loaded = [&impostor] {
        void* handle = dlopen(impostor.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            dlclose(handle);
        return handle != nullptr;
    };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-1, plugin->Bind(folder.String()));
    EXPECT_EQ(1, CheckLines(::testing::internal::GetCapturedStdout(), "QVL_FORWARD_FAILURE"));
    EXPECT_TRUE(loaded());
    Ref<qvl::IObject> object;
    EXPECT_EQ(-7, plugin->CreateObject(object.OutParam()));
    plugin->Unbind();
    EXPECT_FALSE(loaded());

    ASSERT_EQ(0, plugin->Bind(LibraryFolder()));
}

// A library is loaded by its file name from the given folder, or from the
// program's folder for a bare name; an empty name keeps what is loaded.
TEST(TracerBinding, ALibraryIsLoadedByNameAndAnEmptyNameKeepsIt)
{
    const std::string path = LibraryFolder() + "/" + COptixRendererPlugin::kLightTracerFile;
    CDynamicLibrary library;
    EXPECT_FALSE(library.GetFunction<decltype(GetImmersionRenderDllVersion)>("GetImmersionRenderDllVersion"));
    ASSERT_TRUE(library.Load(path));
    EXPECT_FALSE(library.Load(""));
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(path, library.Name());
    auto version = library.GetFunction<decltype(GetImmersionRenderDllVersion)>("GetImmersionRenderDllVersion");
    ASSERT_TRUE(version);
    int major = 0, minor = 0;
    version(&major, &minor);
    EXPECT_EQ(3, major);
    EXPECT_FALSE(library.GetFunction<void()>("NoSuchEntry"));
    // The test program's folder holds no LightTracer.
    EXPECT_FALSE(library.Load(COptixRendererPlugin::kLightTracerFile));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_TRUE(library.Name().empty());
    ASSERT_TRUE(library.Load(path));
    EXPECT_TRUE(library.Unload());
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_TRUE(library.Name().empty());
    EXPECT_TRUE(library.Unload());
}

// Binding again frees and reloads both libraries: what the earlier binding
// holds is let go of before its library goes, also when the new binding
// finds no library, and the plug-in works on.
TEST(TracerBinding, BindingAgainLetsGoOfTheEarlierBindingFirst)
{
    Wire();
    Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    ASSERT_EQ(0, plugin->Bind(LibraryFolder()));
    qvltest::ScratchFolder empty;
    EXPECT_EQ(-9, plugin->Bind(empty.Path().string()));
    EXPECT_FALSE(plugin->IsBound());
    Ref<qvl::IObject> object;
    EXPECT_EQ(-7, plugin->CreateObject(object.OutParam()));
    plugin->Unbind();
    ASSERT_EQ(0, plugin->Bind(LibraryFolder()));
    EXPECT_EQ(0, plugin->CreateObject(object.OutParam()));
}

TEST(TracerBinding, TheFactoryOffersItsRendererForStonesOnly)
{
    Wire();
    Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    bool can = false;
    EXPECT_EQ(0, plugin->CanCreate(Model(Stone(1)).Get(), &can));
    EXPECT_TRUE(can);
    osg::ref_ptr<osg::Group> plain = new osg::Group;
    plain->addChild(Tagged(Box({0, 0, 0}, {1, 1, 1}), "Inclusion"));
    EXPECT_EQ(0, plugin->CanCreate(Model(plain).Get(), &can));
    EXPECT_FALSE(can);
    EXPECT_EQ(-7, plugin->CanCreate(nullptr, &can));
    EXPECT_EQ(-7, plugin->CanCreate(Model(Stone(0)).Get(), nullptr));
}

TEST_F(TracerTest, AStoneWithInclusionsIsTracedIntoAPooledImage)
{
    Ref<vk::ITriModel1> model = Model(Stone(2));
    vk::RectF rect{-1, -1, -1, -1};
    // While the scene is set up nothing is drawn: neither while the job runs
    // (it cannot get past its conversion while the triangulator is held) nor
    // once it has ended but its result is not installed yet.
    const auto untouched = [&](const char* when) {
        EXPECT_TRUE(renderer->IsSettingUp()) << when;
        EXPECT_EQ(0, renderer->RenderFrame(&rect)) << when;
        EXPECT_EQ(-1.0f, rect.x) << when;
        EXPECT_EQ(-1.0f, rect.y) << when;
        EXPECT_EQ(-1.0f, rect.width) << when;
        EXPECT_EQ(-1.0f, rect.height) << when;
        Ref<qvl::IConstImage> none;
        EXPECT_EQ(0, renderer->GetRenderedImage(none.OutParam())) << when;
        EXPECT_FALSE(none) << when;
    };
    {
        Ref<COptixRendererPlugin> plugin;
        COptixRendererPlugin::GetInstance(&plugin);
        std::unique_lock<std::mutex> hold = plugin->HoldTriangulator();
        ASSERT_EQ(0, renderer->SetModel(model.Get()));
        untouched("while the job runs");
    }
    QThreadPool::globalInstance()->waitForDone();
    untouched("after the job, before its result is installed");
    ASSERT_TRUE(SetUpDone(renderer.Get()));
    Ref<vk::IOptixRendererViewScene1> scene;
    ASSERT_EQ(0, renderer->GetViewScene(scene.OutParam()));
    ASSERT_TRUE(scene);
    EXPECT_EQ(2, static_cast<COptixRendererViewScene*>(scene.Get())->InclusionCount());

    ASSERT_EQ(0, renderer->RenderFrame(&rect));
    // A traced frame gives no rectangle of its own: the one handed in holds four zeros.
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_EQ(0.0f, rect.y);
    EXPECT_EQ(0.0f, rect.width);
    EXPECT_EQ(0.0f, rect.height);
    Ref<qvl::IConstImage> image;
    ASSERT_EQ(0, renderer->GetRenderedImage(image.OutParam()));
    ASSERT_TRUE(image);
    EXPECT_EQ(kWidth, image->GetWidth());
    EXPECT_EQ(kHeight, image->GetHeight());
    renderertest::KeepPicture(image.Get(), "stone");
    // The stone covers the centre, the corners show no stone.
    EXPECT_GT(renderertest::Pixel(image.Get(), kWidth / 2, kHeight / 2)[3], 0);
    EXPECT_EQ(0, renderertest::Pixel(image.Get(), 1, 1)[3]);

    const Ref<COptixRendererState> state = StateOf(renderer.Get());
    EXPECT_EQ(static_cast<double>(2.419f), state->RI);
    EXPECT_EQ(1.0, state->InclColR);
    EXPECT_EQ(0.0, state->InclColG);
    EXPECT_EQ(0.0, state->InclColB);
}

// A stone of more vertices than a polyhedron record counts reaches the
// tracer whole, as triangles with 32-bit indices.
TEST_F(TracerTest, AStoneBeyondTheRecordsCountsIsTracedWhole)
{
    constexpr unsigned kAround = 300, kAlong = 250;
    osg::ref_ptr<osg::Vec3Array> points = new osg::Vec3Array;
    for (unsigned j = 0; j < kAlong; ++j) {
        const double polar = osg::PI * (j + 0.5) / kAlong;
        for (unsigned i = 0; i < kAround; ++i) {
            const double azimuth = 2 * osg::PI * i / kAround;
            points->push_back(osg::Vec3(static_cast<float>(2 * std::sin(polar) * std::cos(azimuth)),
                                        static_cast<float>(2 * std::sin(polar) * std::sin(azimuth)),
                                        static_cast<float>(2 * std::cos(polar))));
        }
    }
    osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned j = 0; j + 1 < kAlong; ++j)
        for (unsigned i = 0; i < kAround; ++i) {
            const unsigned a = j * kAround + i, b = j * kAround + (i + 1) % kAround;
            for (unsigned index : {a, b + kAround, b, a, a + kAround, b + kAround})
                triangles->push_back(index);
        }
    osg::ref_ptr<osg::Geometry> sphere = new osg::Geometry;
    sphere->setVertexArray(points);
    sphere->addPrimitiveSet(triangles);
    ASSERT_GT(points->size(), 65535u);
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(Tagged(sphere, "Diamond"));
    root->addChild(Tagged(Box({-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}), "Inclusion"));
    ASSERT_EQ(0, renderer->SetModel(Model(root).Get()));
    ASSERT_TRUE(SetUpDone(renderer.Get()));
    Ref<vk::IOptixRendererViewScene1> scene;
    renderer->GetViewScene(scene.OutParam());
    ASSERT_TRUE(scene);
    IImmersionScene* traced = nullptr;
    ASSERT_EQ(0, scene->GetScene(&traced));
    ASSERT_NE(nullptr, traced);
    EXPECT_EQ(1, traced->GetLayerCount());
    EXPECT_EQ(1, traced->GetInclusionCount());
    vk::RectF rect{0, 0, 0, 0};
    ASSERT_EQ(0, renderer->RenderFrame(&rect));
    Ref<qvl::IConstImage> image;
    ASSERT_EQ(0, renderer->GetRenderedImage(image.OutParam()));
    ASSERT_TRUE(image);
    renderertest::KeepPicture(image.Get(), "sphere");
    // The inclusion shows through the sphere around the centre.
    int seen = 0;
    for (int y = kHeight / 2 - 10; y < kHeight / 2 + 10; ++y)
        for (int x = kWidth / 2 - 10; x < kWidth / 2 + 10; ++x)
            seen += renderertest::Pixel(image.Get(), x, y)[3] > 0 ? 1 : 0;
    EXPECT_GT(seen, 0);
}

// A geometry of the given vertices and no primitive sets, or with a vertex
// array of two-component vectors, which no stone or inclusion may have.
osg::ref_ptr<osg::Geometry> Faceless(unsigned vertices)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> points = new osg::Vec3Array;
    for (unsigned i = 0; i < vertices; ++i)
        points->push_back(osg::Vec3(0.1f * static_cast<float>(i), 0.2f, 0.3f));
    geometry->setVertexArray(points);
    return geometry;
}
osg::ref_ptr<osg::Geometry> FlatVertices()
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(new osg::Vec2Array(3));
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    return geometry;
}

// What becomes of each stone and inclusion geometry on the way into the
// scene: an inclusion that cannot be converted, or that the triangulator
// refuses (one without faces), is left out and the next moves up; a stone
// that cannot be used leaves no scene at all.
TEST_F(TracerTest, EachGeometryIsLoadedOrLeftOutAsTheTriangulatorDecides)
{
    struct Case {
        const char* name;
        osg::ref_ptr<osg::Geometry> stone;
        std::vector<osg::ref_ptr<osg::Geometry>> inclusions;
        bool scene;
        int inclusionCount;
    };
    auto box = [](float x) { return Box({x, -0.4f, -0.4f}, {x + 0.6f, 0.4f, 0.4f}); };
    auto stone = [] { return Box({-2, -2, -1.5f}, {2, 2, 1.5f}); };
    const Case cases[] = {
        {"unconvertible second inclusion", stone(), {box(-1.2f), FlatVertices(), box(0.6f)}, true, 2},
        {"empty inclusion", stone(), {Faceless(0), box(0.0f)}, true, 1},
        {"inclusion of vertices only", stone(), {Faceless(4), box(0.0f)}, true, 1},
        {"stone of vertices only", Faceless(8), {box(0.0f)}, false, 0},
        {"empty stone", Faceless(0), {box(0.0f)}, false, 0},
        {"unconvertible stone", FlatVertices(), {box(0.0f)}, false, 0},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        root->addChild(Tagged(c.stone, "Diamond"));
        for (const auto& inclusion : c.inclusions)
            root->addChild(Tagged(inclusion, "Inclusion"));
        Ref<COptixRendererViewScene> view(new COptixRendererViewScene(Model(root).Get()));
        IImmersionScene* scene = nullptr;
        ASSERT_EQ(0, view->GetScene(&scene)) << c.name;
        EXPECT_EQ(c.scene, scene != nullptr) << c.name;
        EXPECT_EQ(c.inclusionCount, view->InclusionCount()) << c.name;
    }
}

// A scene that refuses an inclusion is dropped whole: past the number of
// inclusions a scene holds, the view scene is left without one.
TEST_F(TracerTest, AnInclusionTheSceneRefusesLeavesNoScene)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(Tagged(Box({-2, -2, -1.5f}, {2, 2, 1.5f}), "Diamond"));
    osg::ref_ptr<osg::Geometry> triangle =
        Facets({osg::Vec3(0, 0, 0), osg::Vec3(0.1f, 0, 0), osg::Vec3(0, 0.1f, 0)}, {{0, 1, 2}});
    osg::ref_ptr<osg::Geode> inclusions = Tagged(triangle, "Inclusion");
    for (int i = 1; i <= 65536; ++i)
        inclusions->addDrawable(triangle);
    root->addChild(inclusions);
    Ref<COptixRendererViewScene> view(new COptixRendererViewScene(Model(root).Get()));
    IImmersionScene* scene = nullptr;
    ASSERT_EQ(0, view->GetScene(&scene));
    EXPECT_EQ(nullptr, scene);
    EXPECT_EQ(0, view->InclusionCount());
}

// Before any scene the tracer refuses the frame: its failure comes back, the
// rectangle is cleared and no picture is held.
TEST_F(TracerTest, AFrameBeforeAnySceneFailsWithAClearedRectangle)
{
    vk::RectF rect{-1, -1, -1, -1};
    EXPECT_EQ(static_cast<int>(0x80004005), renderer->RenderFrame(&rect));
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_EQ(0.0f, rect.y);
    EXPECT_EQ(0.0f, rect.width);
    EXPECT_EQ(0.0f, rect.height);
    Ref<qvl::IConstImage> image;
    ASSERT_EQ(0, renderer->GetRenderedImage(image.OutParam()));
    EXPECT_FALSE(image);
}

TEST_F(TracerTest, TheRendererAnswersForNodesNamesAndReflections)
{
    ASSERT_EQ(0, renderer->SetModel(Model(Stone(1)).Get()));
    ASSERT_TRUE(SetUpDone(renderer.Get()));
    EXPECT_EQ(-11, renderer->SetNodeVisible(1, false));
    Ref<qvl::ICollection> hidden;
    ASSERT_EQ(0, renderer->GetInvisibleNodes(hidden.OutParam()));
    ASSERT_TRUE(hidden);
    EXPECT_EQ(0, hidden->GetCount());
    void* out = nullptr;
    EXPECT_EQ(-3, renderer->QueryInterface("com.velquor.vk.COptixRenderer/1.0", &out));
    // The renderer never stops, and says so by leaving the caller's flag alone.
    for (const bool flag : {false, true}) {
        bool stopped = flag;
        EXPECT_EQ(0, renderer->IsStopped(&stopped));
        EXPECT_EQ(flag, stopped);
    }
    EXPECT_EQ(-7, renderer->IsStopped(nullptr));
    Ref<qvl::IString> name;
    ASSERT_EQ(0, renderer->GetName(name.OutParam()));
    EXPECT_STREQ("GPU Inclusions Renderer", name->GetString());
    renderer->SetReflectionCount(5);
    EXPECT_EQ(5, renderer->GetReflectionCount());
}

int CheckLines(const std::string& printed, const std::string& macro);

// The getters without a place to write answer -4 and print nothing.
TEST_F(TracerTest, GettersWithoutAPlaceToWriteSayNothing)
{
    ASSERT_EQ(0, renderer->SetModel(Model(Stone(1)).Get()));
    ASSERT_TRUE(SetUpDone(renderer.Get()));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-4, renderer->GetModel(nullptr));
    EXPECT_EQ(-4, renderer->GetRenderedImage(nullptr));
    EXPECT_EQ(-4, renderer->GetInvisibleNodes(nullptr));
    EXPECT_EQ(-4, renderer->GetState(nullptr));
    EXPECT_EQ(-4, renderer->GetClassId(nullptr));
    EXPECT_EQ(-4, renderer->GetName(nullptr));
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
}

// A model without a stone leaves its view scene without a scene, and the build says
// why in the one line that forwards the extraction's failure.
TEST_F(TracerTest, AModelWithoutAStoneBuildsNoSceneAndSaysSo)
{
    osg::ref_ptr<osg::Group> plain = new osg::Group;
    plain->addChild(Tagged(Box({0, 0, 0}, {1, 1, 1}), "Inclusion"));
    Ref<vk::ITriModel1> model = Model(plain);
    ::testing::internal::CaptureStdout();
    Ref<COptixRendererViewScene> scene(new COptixRendererViewScene(model.Get()));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, CheckLines(printed, "QVL_FORWARD_FAILURE")) << printed;
    IImmersionScene* built = reinterpret_cast<IImmersionScene*>(1);
    EXPECT_EQ(0, scene->GetScene(&built));
    EXPECT_EQ(nullptr, built);
    double index = 0.0, absorption = 0.0;
    EXPECT_EQ(-7, scene->GetRefractiveIndex(0, &index, &absorption));
}

// The set-up job holds the model by a counted reference: a renderer dropped
// while its job runs leaves the job a live model, released when it ends.
TEST_F(TracerTest, ASetUpOutlivingItsRendererKeepsTheModelAlive)
{
    osg::observer_ptr<osg::Node> root;
    {
        Ref<COptixRendererPlugin> plugin;
        COptixRendererPlugin::GetInstance(&plugin);
        std::unique_lock<std::mutex> hold = plugin->HoldTriangulator();
        root = OrphanSetUp(renderer, Model(Stone(1)));
        EXPECT_TRUE(root.valid());
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(root.valid());
}

// The plug-in lets its libraries go only once no set-up job runs in them: a
// job whose renderer has gone still holds them, and Unbind waits until it
// has ended and dropped everything it made, the model included. Each round
// lets the job and Unbind meet at another moment.
TEST_F(TracerTest, UnbindingWaitsForASetUpStillRunning)
{
    Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    for (int round = 0; round < 3; ++round) {
        if (!renderer) {
            renderer = NewRenderer();
            ASSERT_TRUE(renderer);
        }
        osg::observer_ptr<osg::Node> root;
        std::atomic<bool> modelAliveAfterUnbind{true};
        std::thread unbinding;
        {
            std::unique_lock<std::mutex> hold = plugin->HoldTriangulator();
            root = OrphanSetUp(renderer, Model(Stone(3)));
            ASSERT_TRUE(root.valid());
            unbinding = std::thread([&] {
                plugin->Unbind();
                modelAliveAfterUnbind = root.valid();
            });
        }
        unbinding.join();
        EXPECT_FALSE(modelAliveAfterUnbind) << "round " << round << ": the job had ended before the libraries went";
        EXPECT_FALSE(plugin->IsBound());
        ASSERT_EQ(0, plugin->Bind(LibraryFolder()));
    }
}

// A new model, a state read or a state applied while a set-up runs waits
// until that job has ended and installs its result first, announcing each
// installation with one "Updated": the next job takes over the tracer, the
// state read is that of the newest model, and the watcher's later signals
// change nothing.
TEST_F(TracerTest, CallsDuringASetUpWaitForItAndInstallItFirst)
{
    Ref<shelltest::CEventLog> updates(new shelltest::CEventLog);
    renderer->UpdatedEvent(updates.Get(), 0, true);
    IReprojectionsRenderer* made = nullptr;
    ASSERT_EQ(0, renderer->GetImmersionRenderer(&made));
    ASSERT_NE(nullptr, made);
    Ref<vk::ITriModel1> first = Model(Stone(1));
    Ref<vk::ITriModel1> second = Model(Stone(2));

    ASSERT_EQ(0, renderer->SetModel(first.Get()));
    EXPECT_TRUE(renderer->IsSettingUp());
    ASSERT_EQ(0, renderer->SetModel(second.Get()));
    EXPECT_EQ(1, updates->Count("Updated")) << "the first result was installed before the second job";
    EXPECT_TRUE(renderer->IsSettingUp());
    const Ref<COptixRendererState> state = StateOf(renderer.Get());
    ASSERT_TRUE(state);
    EXPECT_FALSE(renderer->IsSettingUp());
    EXPECT_EQ(2, updates->Count("Updated"));
    EXPECT_EQ(static_cast<double>(2.419f), state->RI);
    Ref<vk::IOptixRendererViewScene1> scene;
    renderer->GetViewScene(scene.OutParam());
    ASSERT_TRUE(scene);
    EXPECT_EQ(2, static_cast<COptixRendererViewScene*>(scene.Get())->InclusionCount());
    IReprojectionsRenderer* installed = nullptr;
    ASSERT_EQ(0, renderer->GetImmersionRenderer(&installed));
    EXPECT_EQ(made, installed);
    QThreadPool::globalInstance()->waitForDone();
    renderertest::Pump([] { return false; }, 20);
    EXPECT_EQ(2, updates->Count("Updated")) << "the watcher installs nothing twice";

    Ref<COptixRendererState> wanted(new COptixRendererState());
    wanted->RI = 1.75;
    wanted->InclColR = 0.0;
    wanted->InclColG = 0.5;
    wanted->InclColB = 1.0;
    ASSERT_EQ(0, renderer->SetModel(first.Get()));
    ASSERT_EQ(0, renderer->SetState(static_cast<vk::I3DRendererState*>(wanted.Get())));
    EXPECT_FALSE(renderer->IsSettingUp());
    renderer->GetViewScene(scene.OutParam());
    ASSERT_TRUE(scene);
    EXPECT_EQ(1, static_cast<COptixRendererViewScene*>(scene.Get())->InclusionCount());
    const Ref<COptixRendererState> now = StateOf(renderer.Get());
    EXPECT_EQ(static_cast<double>(1.75f), now->RI);
    EXPECT_EQ(0.5, now->InclColG);
    EXPECT_EQ(1.0, now->InclColB);
    renderer->UpdatedEvent(updates.Get(), 0, false);
}

TEST_F(TracerTest, SavedSettingsRoundTripThroughJson)
{
    ASSERT_EQ(0, renderer->SetModel(Model(Stone(1)).Get()));
    ASSERT_TRUE(SetUpDone(renderer.Get()));
    Ref<vk::IOptixRendererViewScene1> scene;
    renderer->GetViewScene(scene.OutParam());
    ASSERT_TRUE(scene);
    scene->SetInclusionColor(0.5f, 0.1f, 1.0f);
    scene->SetRefractiveIndex(0, 1.5, 0.0);
    const Ref<COptixRendererState> state = StateOf(renderer.Get());
    const std::string text = Serialized(static_cast<vk::I3DRendererState*>(state.Get()));
    EXPECT_NE(std::string::npos, text.find("com.velquor.vk.COptixRendererState/1.0")) << text;
    const size_t ri = text.find("\"RI\""), r = text.find("\"InclColR\""), g = text.find("\"InclColG\""),
                 b = text.find("\"InclColB\"");
    ASSERT_NE(std::string::npos, b) << text;
    EXPECT_TRUE(ri < r && r < g && g < b) << text;
    const Ref<COptixRendererState> back = Deserialized(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(1.5, back->RI);
    EXPECT_EQ(0.5, back->InclColR);
    EXPECT_EQ(static_cast<double>(0.1f), back->InclColG);
    EXPECT_EQ(1.0, back->InclColB);

    // Applied to a fresh renderer of another stone, the settings arrive.
    Ref<COptixRenderer> other = NewRenderer();
    ASSERT_EQ(0, other->SetModel(Model(Stone(2)).Get()));
    ASSERT_EQ(0, other->SetState(static_cast<vk::I3DRendererState*>(back.Get())));
    const Ref<COptixRendererState> applied = StateOf(other.Get());
    EXPECT_EQ(1.5, applied->RI);
    EXPECT_EQ(static_cast<double>(0.1f), applied->InclColG);
}

// The record answers its class identifier, the object identifiers and its
// serialisable face; the factory is no serialisable record.
TEST(TracerState, TheRecordAndItsFactoryAnswerTheirOwnIdentifiersOnly)
{
    Wire();
    Ref<COptixRendererState> state(new COptixRendererState());
    Ref<COptixRendererStateFactory> factory;
    COptixRendererStateFactory::GetInstance(&factory);
    ASSERT_TRUE(factory);
    const struct {
        qvl::IObjectBase* object;
        const char* id;
        int result;
    } cases[] = {
        {static_cast<vk::I3DRendererState*>(state.Get()), "com.velquor.vk.COptixRendererState/1.0", 0},
        {static_cast<vk::I3DRendererState*>(state.Get()), "com.velquor.general.qvl.IObject/1.0", 0},
        {static_cast<vk::I3DRendererState*>(state.Get()), "com.velquor.general.qvl.IObjectBase/1.0", 0},
        {static_cast<vk::I3DRendererState*>(state.Get()), "com.velquor.general.qvl.ISerializable/1.0", 0},
        {static_cast<vk::I3DRendererState*>(state.Get()), "com.velquor.vk.I3DRendererState/1.0", -3},
        {static_cast<qvl::IDeserializable*>(factory.Get()), "com.velquor.general.qvl.IDeserializable/1.0", 0},
        {static_cast<qvl::IDeserializable*>(factory.Get()), "com.velquor.general.qvl.IImportsContainer/1.0", 0},
        {static_cast<qvl::IDeserializable*>(factory.Get()), "com.velquor.general.qvl.ISerializable/1.0", -3},
        {static_cast<qvl::IDeserializable*>(factory.Get()), "com.velquor.vk.COptixRendererState/1.0", -3},
    };
    for (const auto& c : cases) {
        void* out = nullptr;
        EXPECT_EQ(c.result, c.object->QueryInterface(c.id, &out)) << c.id;
        EXPECT_EQ(c.result == 0, out != nullptr) << c.id;
        if (out != nullptr)
            static_cast<qvl::IObjectBase*>(out)->Release();
    }
}

struct SharedStateCase {
    const char* name;
    const char* from;
    const char* to;
    bool read;     // the saved record loads
    bool applied;  // and the renderer takes it
    double ri, red, green;
};

// A saved state is read as it is, whatever its numbers; only a record that
// lacks a key or holds a value that is no number fails to load. The renderer
// applies every record it can keep, however unusual for a stone, and refuses
// one whose values become infinite in the scene's single precision: applied,
// such a value would make the next save of the view unreadable.
TEST_F(TracerTest, SavedStatesAreTakenAsTheyAreUnlessTheSceneCannotKeepThem)
{
    Ref<COptixRendererState> plain(new COptixRendererState());
    plain->RI = 2.5;
    plain->InclColR = 0.25;
    plain->InclColG = 0.5;
    plain->InclColB = 0.75;
    const std::string text = Serialized(static_cast<vk::I3DRendererState*>(plain.Get()));
    const SharedStateCase cases[] = {
        {"as written", "", "", true, true, 2.5, 0.25, 0.5},
        {"index of 0", "\"RI\":2.5", "\"RI\":0.0", true, true, 0.0, 0.25, 0.5},
        {"negative index", "\"RI\":2.5", "\"RI\":-2.4", true, true, -2.4, 0.25, 0.5},
        {"huge index", "\"RI\":2.5", "\"RI\":1e308", true, false, 1e308, 0.25, 0.5},
        {"index beyond single precision", "\"RI\":2.5", "\"RI\":1e39", true, false, 1e39, 0.25, 0.5},
        {"index above 4", "\"RI\":2.5", "\"RI\":4.5", true, true, 4.5, 0.25, 0.5},
        {"index below 1", "\"RI\":2.5", "\"RI\":0.75", true, true, 0.75, 0.25, 0.5},
        {"index as text", "\"RI\":2.5", "\"RI\":\"2.4\"", false, false, 0, 0, 0},
        {"red below 0", "\"InclColR\":0.25", "\"InclColR\":-3.0", true, true, 2.5, -3.0, 0.5},
        {"green above 1", "\"InclColG\":0.5", "\"InclColG\":700.0", true, true, 2.5, 0.25, 700.0},
        {"green beyond single precision", "\"InclColG\":0.5", "\"InclColG\":-1e40", true, false, 2.5, 0.25, -1e40},
        {"blue missing", ",\"InclColB\":0.75", "", false, false, 0, 0, 0},
    };
    ASSERT_EQ(0, renderer->SetModel(Model(Stone(1)).Get()));
    ASSERT_TRUE(SetUpDone(renderer.Get()));
    for (const SharedStateCase& c : cases) {
        std::string edited = text;
        if (*c.from != '\0') {
            const size_t at = edited.find(c.from);
            ASSERT_NE(std::string::npos, at) << c.name << ": " << text;
            edited.replace(at, std::strlen(c.from), c.to);
        }
        const Ref<COptixRendererState> state = Deserialized(edited);
        EXPECT_EQ(c.read, static_cast<bool>(state)) << c.name << ": " << edited;
        if (!state)
            continue;
        EXPECT_EQ(c.ri, state->RI) << c.name;
        EXPECT_EQ(c.red, state->InclColR) << c.name;
        EXPECT_EQ(c.green, state->InclColG) << c.name;

        const Ref<COptixRendererState> before = StateOf(renderer.Get());
        EXPECT_EQ(c.applied ? 0 : -1, renderer->SetState(static_cast<vk::I3DRendererState*>(state.Get()))) << c.name;
        const Ref<COptixRendererState> now = StateOf(renderer.Get());
        const auto single = [](double value) { return static_cast<double>(static_cast<float>(value)); };
        EXPECT_EQ(c.applied ? single(c.ri) : before->RI, now->RI) << c.name;
        EXPECT_EQ(c.applied ? single(c.red) : before->InclColR, now->InclColR) << c.name;
        EXPECT_EQ(c.applied ? single(c.green) : before->InclColG, now->InclColG) << c.name;
        // What the view now holds is saved and opens again.
        EXPECT_TRUE(Deserialized(Serialized(static_cast<vk::I3DRendererState*>(now.Get())))) << c.name;
    }
    Ref<qvl::IString> stranger(qvl::String::Create("not a state"));
    EXPECT_EQ(-7, renderer->SetState(stranger.Get()));
}

}  // namespace
