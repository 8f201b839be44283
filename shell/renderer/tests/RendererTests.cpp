// The OpenSceneGraph renderer in a real off-screen context (Xvfb with Mesa's
// llvmpipe), drawing model files that OpenSceneGraph's own writers made and
// the model loader read; its factory; its settings record through the JSON
// serializer.
#include "ContextTranslator.h"
#include "EventLog.h"
#include "RendererRig.h"

#include "renderer/OSGRenderer.h"
#include "renderer/OSGRendererFactory.h"
#include "renderer/OSGRendererGUI.h"
#include "renderer/OSGRendererSettings.h"
#include "renderer/OSGRendererState.h"

#include <ScratchFolder.h>
#include <TriModelFactory.h>

#include <osg/CullFace>
#include <osg/MatrixTransform>
#include <osg/ValueObject>
#include <osgVolume/Locator>
#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace renderertest;
using qvl::Ref;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

Ref<vk::IFastGenericOSGRenderer1> NewRenderer()
{
    Ref<COSGRendererFactory> factory;
    COSGRendererFactory::GetInstance(&factory);
    Ref<qvl::IObject> object;
    EXPECT_EQ(0, factory->CreateObject(object.OutParam()));
    return qvl::QueryRef<vk::IFastGenericOSGRenderer1>(object.Get());
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        deserializers = WireImports();
        model = ModelFile(UnitCube().get(), (folder.Path() / "cube.osgt").string());
        ASSERT_TRUE(model);
        renderer = NewRenderer();
        ASSERT_TRUE(renderer);
        ASSERT_EQ(0, renderer->SetModel(model.Get()));
        ASSERT_EQ(0, renderer->Start());
        Aim(renderer.Get());
    }

    static void Aim(vk::I3DRenderer* target, int width = kWidth, int height = kHeight)
    {
        target->SetCamera(CameraAlongMinusZ(width, height).Get());
        target->SetViewport(Ref<vk::IViewport>(new CSimpleViewport(width, height)).Get());
    }

    Ref<qvl::IConstImage> Frame(vk::I3DRenderer* target, vk::RectF* rect)
    {
        EXPECT_EQ(0, target->RenderFrame(rect));
        Ref<qvl::IConstImage> image;
        EXPECT_EQ(0, target->GetRenderedImage(image.OutParam()));
        return image;
    }

    static std::vector<double> Values(qvl::ICollection* pick, int item)
    {
        Ref<qvl::IVariantArray> array = pick->GetItemRef<qvl::IVariantArray>(item);
        std::vector<double> values;
        int count = 0;
        array->GetCount(&count);
        for (int i = 0; i < count; ++i) {
            Ref<qvl::IVariant> value;
            array->GetAt(i, value.OutParam());
            double v = 0;
            value->GetDouble(&v);
            values.push_back(v);
        }
        return values;
    }

    int CubeId()
    {
        osg::Node* node = nullptr;
        model->GetNode(&node);
        unsigned int id = 0;
        node->getUserValue("id", id);
        return static_cast<int>(id);
    }

    qvltest::ScratchFolder folder{"renderer"};
    Ref<layertest::CDeserializers> deserializers;
    Ref<vk::ITriModel1> model;
    Ref<vk::IFastGenericOSGRenderer1> renderer;
};

// A model made by the model factory around a graph built here.
Ref<vk::ITriModel1> ModelOf(osg::Node* root, const char* name)
{
    Ref<vk::ITriModel> created;
    Ref<vk::CTriModelFactory> models;
    vk::CTriModelFactory::GetInstance(&models);
    EXPECT_EQ(0, models->Create(root, name, created.OutParam()));
    return qvl::QueryRef<vk::ITriModel1>(created.Get());
}

std::string Serialized(qvl::IObject* object)
{
    Ref<qvl::ISerializerFactory> json = shellcore::Import<qvl::ISerializerFactory>("SerializerFactory");
    Ref<qvl::IString> text;
    EXPECT_EQ(0, QVLSerializerUtils::SerializeToString(object, json.Get(), text.OutParam()));
    return text ? text->GetString() : "";
}

Ref<COSGRendererState> Deserialized(const std::string& text, int* status = nullptr)
{
    Ref<qvl::ISerializerFactory> json = shellcore::Import<qvl::ISerializerFactory>("SerializerFactory");
    Ref<qvl::IObject> object;
    const int result =
        QVLSerializerUtils::DeserializeFromString(qvl::String::Create(text), json.Get(), object.OutParam());
    if (status != nullptr)
        *status = result;
    Ref<COSGRendererState> state;
    if (object)
        object->QueryInterface(COSGRendererState::kClassId, reinterpret_cast<void**>(state.OutParam()));
    return state;
}

// The window point of a world point under the test camera.
vk::PointI WindowPoint(const osg::Vec3d& world, double distance)
{
    const osg::Matrixd view =
        osg::Matrixd::lookAt(osg::Vec3d(0.5, 0.5, 1.0 + distance), osg::Vec3d(0.5, 0.5, 0.0), osg::Vec3d(0, 1, 0));
    const osg::Matrixd projection = osg::Matrixd::perspective(30.0, static_cast<double>(kWidth) / kHeight, 0.5, 100.0);
    osg::ref_ptr<osg::Viewport> viewport = new osg::Viewport(0, 0, kWidth, kHeight);
    const osg::Vec3d window = world * view * projection * viewport->computeWindowMatrix();
    return vk::PointI{static_cast<int32_t>(window.x()), static_cast<int32_t>(window.y())};
}

// A unit cube moved by `shift` and scaled by `scale` about the origin.
// A scan's graph: a group over a volume of one tile.
osg::ref_ptr<osg::Group> VolumeScan()
{
    osg::ref_ptr<osg::Group> scan = new osg::Group;
    osg::ref_ptr<osgVolume::Volume> volume = new osgVolume::Volume;
    osg::ref_ptr<osgVolume::VolumeTile> tile = new osgVolume::VolumeTile;
    tile->setLocator(new osgVolume::Locator(osg::Matrixd::identity()));
    volume->addChild(tile.get());
    scan->addChild(volume.get());
    return scan;
}

osg::ref_ptr<osg::MatrixTransform> PlacedCube(const osg::Vec3d& shift, double scale = 1.0)
{
    osg::ref_ptr<osg::MatrixTransform> placed =
        new osg::MatrixTransform(osg::Matrixd::scale(scale, scale, scale) * osg::Matrixd::translate(shift));
    placed->addChild(UnitCube().get());
    return placed;
}

unsigned int IdOf(const osg::Node& node)
{
    unsigned int id = 0xFFFFFFFF;
    node.getUserValue("id", id);
    return id;
}

// A drawable that throws, something that is no standard exception, while a
// pick tests it.
class CThrowingDrawable : public osg::Drawable {
public:
    CThrowingDrawable() = default;
    CThrowingDrawable(const CThrowingDrawable& other, const osg::CopyOp& copy) : osg::Drawable(other, copy) {}
    META_Object(renderertest, CThrowingDrawable) osg::BoundingBox computeBoundingBox() const override
    {
        return osg::BoundingBox(0, 0, 0, 1, 1, 1);
    }
    void drawImplementation(osg::RenderInfo&) const override {}
    bool supports(const osg::PrimitiveFunctor&) const override { return true; }
    void accept(osg::PrimitiveFunctor&) const override { throw 7; }
    bool supports(const osg::PrimitiveIndexFunctor&) const override { return true; }
    void accept(osg::PrimitiveIndexFunctor&) const override { throw 7; }
};

}  // namespace

TEST(OSGRendererFactoryTest, MakesIndependentRenderersOfItsOwnClass)
{
    WireImports();
    Ref<COSGRendererFactory> factory;
    COSGRendererFactory::GetInstance(&factory);
    bool can = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(-7, factory->CreateObject(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("QVL_CHECK_PRECOND: [COSGRenderer:"), 0u);
    EXPECT_EQ(-7, factory->CanCreate(nullptr, &can));
    EXPECT_EQ(0, factory->CanCreate(static_cast<vk::I3DRendererFactory1*>(factory.Get()), &can));
    EXPECT_TRUE(can);
    qvl::IObject* first = nullptr;
    qvl::IObject* second = nullptr;
    ASSERT_EQ(0, factory->CreateObject(&first));
    ASSERT_EQ(0, factory->CreateObject(&second));
    EXPECT_NE(first, second);
    EXPECT_EQ(1, first->GetRefCount());
    Ref<vk::I3DRenderer1> renderer(first);
    Ref<qvl::IString> ours;
    Ref<qvl::IString> its;
    ASSERT_EQ(0, factory->GetClassId(ours.OutParam()));
    ASSERT_EQ(0, renderer->GetClassId(its.OutParam()));
    EXPECT_STREQ(ours->GetString(), its->GetString());
    EXPECT_STREQ("com.velquor.vk.COSGRenderer/1.0", its->GetString());
    // The renderer's own checks name it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(-4, renderer->GetClassId(nullptr));
    EXPECT_EQ(-4, renderer->GetName(nullptr));
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, lines.find("QVL_RETURN_EPOINTER_IF_NULL: [COSGRenderer:")) << lines;
    EXPECT_NE(std::string::npos, lines.find("\nQVL_RETURN_EPOINTER_IF_NULL: [COSGRenderer:")) << lines;
    first->Release();
    second->Release();
}

// The component manager hands both factories their imports and the renderer
// factory its manifest metadata through the faces they answer; the texts they
// make come from their own "StringFactory" imports.
TEST(OSGRendererFactoryTest, FactoriesAnswerTheirManagerFacesAndUseTheirOwnImports)
{
    WireImports();
    Ref<COSGRendererFactory> renderers;
    COSGRendererFactory::GetInstance(&renderers);
    Ref<COSGRendererStateFactory> states;
    COSGRendererStateFactory::GetInstance(&states);
    qvl::IObjectBase* rendererMain = static_cast<vk::I3DRendererFactory1*>(renderers.Get());
    qvl::IObjectBase* rendererPlugin = static_cast<qvl::IQVLPlugin*>(renderers.Get());
    qvl::IObjectBase* rendererImports = static_cast<qvl::IImportsContainer*>(renderers.Get());
    qvl::IObjectBase* stateMain = static_cast<qvl::IDeserializable*>(states.Get());
    qvl::IObjectBase* stateImports = static_cast<qvl::IImportsContainer*>(states.Get());
    const struct {
        qvl::IObjectBase* object;
        const char* id;
        qvl::IObjectBase* face;  // null: -3
    } cases[] = {
        {rendererMain, "com.velquor.vk.client.I3DRendererFactory/1.1", rendererMain},
        {rendererMain, "com.velquor.vk.client.I3DRendererFactory/1.0", rendererMain},
        {rendererMain, "com.velquor.general.qvl.IFactory/1.0", rendererMain},
        {rendererMain, "com.velquor.general.qvl.IObject/1.0", rendererMain},
        {rendererMain, "com.velquor.general.qvl.IObjectBase/1.0", rendererMain},
        {rendererMain, "com.velquor.general.qvl.IQVLPlugin/1.0", rendererPlugin},
        {rendererMain, "com.velquor.general.qvl.IConstQVLPlugin/1.0", rendererPlugin},
        {rendererMain, "com.velquor.general.qvl.IImportsContainer/1.0", rendererImports},
        {rendererMain, "com.velquor.general.qvl.IDeserializable/1.0", nullptr},
        {stateMain, "com.velquor.general.qvl.IDeserializable/1.0", stateMain},
        {stateMain, "com.velquor.general.qvl.IObjectBase/1.0", stateMain},
        {stateMain, "com.velquor.general.qvl.IImportsContainer/1.0", stateImports},
        {stateMain, "com.velquor.general.qvl.IObject/1.0", stateImports},
        {stateMain, "com.velquor.general.qvl.IQVLPlugin/1.0", nullptr},
        {stateMain, "com.velquor.vk.client.IOSGRendererStateFactory/1.0", nullptr},
    };
    for (const auto& c : cases) {
        void* face = nullptr;
        const int result = c.object->QueryInterface(c.id, &face);
        EXPECT_EQ(c.face != nullptr ? 0 : -3, result) << c.id;
        EXPECT_EQ(static_cast<void*>(c.face), face) << c.id;
        if (face != nullptr)
            static_cast<qvl::IObjectBase*>(face)->Release();
    }

    Ref<qvl::IString> name;
    ASSERT_EQ(0, static_cast<qvl::IQVLPlugin*>(renderers.Get())->GetName(name.OutParam()));
    EXPECT_STREQ("Default Fast Renderer", name->GetString());

    // Without their own imports the factories make no texts, even while the
    // shell's imports are there.
    renderers->ReleaseImports();
    states->ReleaseImports();
    Ref<qvl::IString> text;
    EXPECT_EQ(-4, renderers->GetClassId(text.OutParam()));
    EXPECT_EQ(-4, states->GetFormatId(text.OutParam()));
    Ref<COSGRendererState> record(new COSGRendererState());
    EXPECT_EQ(-4, record->GetFormatId(text.OutParam()));
    WireImports();
    ASSERT_EQ(0, states->GetFormatId(text.OutParam()));
    EXPECT_STREQ("com.velquor.vk.COSGRendererState/1.0", text->GetString());
}

// Before a model is bound there is no scene: frames and picks are refused
// instead of reaching for it.
TEST(OSGRendererBareTest, FramesAndPicksBeforeAnyModelAreRefused)
{
    WireImports();
    Ref<vk::IFastGenericOSGRenderer1> renderer = NewRenderer();
    renderer->SetCamera(CameraAlongMinusZ(kWidth, kHeight).Get());
    renderer->SetViewport(Ref<vk::IViewport>(new CSimpleViewport(kWidth, kHeight)).Get());
    vk::RectF rect{1, 2, 3, 4};
    testing::internal::CaptureStdout();
    EXPECT_EQ(-7, renderer->RenderFrame(&rect));
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("QVL_CHECK_PRECOND: [COSGRenderer:"));
    Ref<vk::I3DRenderer2> picker(renderer.Get());
    Ref<qvl::ICollection> pick;
    const vk::PointI centre{kWidth / 2, kHeight / 2};
    EXPECT_EQ(-7, picker->Pick(&centre, nullptr, nullptr, pick.OutParam()));
    osg::Group* root = reinterpret_cast<osg::Group*>(1);
    EXPECT_EQ(0, renderer->GetOsgRoot(&root));
    EXPECT_EQ(nullptr, root);
    int32_t mode = -1;
    EXPECT_EQ(0, renderer->GetRenderMode(&mode));
    EXPECT_EQ(1, mode);
}

// Without a display no off-screen context can be made: the renderer still
// exists, and every call that needs the off-screen camera says so. The
// display named is one that no server serves: with none named, the default
// ":0" may well be a test's own X server started beside this one.
TEST(OSGRendererBareTest, WithoutOffscreenContextCameraCallsAreRefused)
{
    WireImports();
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X65123"));
    auto withoutDisplay = [] {
        setenv("DISPLAY", ":65123", 1);
        Ref<vk::IFastGenericOSGRenderer1> renderer = NewRenderer();
        int32_t culling = 0;
        vk::RectF rect{};
        Ref<qvl::ICollection> pick;
        const vk::PointI centre{1, 1};
        Ref<vk::I3DRenderer2> picker(renderer.Get());
        const bool refused = renderer->SetCullingMode(0) == -7 && renderer->GetCullingMode(&culling) == -7 &&
                             renderer->RenderFrame(&rect) == -7 &&
                             picker->Pick(&centre, nullptr, nullptr, pick.OutParam()) == -7;
        std::exit(refused ? 0 : 1);
    };
    EXPECT_EXIT(withoutDisplay(), ::testing::ExitedWithCode(0), "");
}

// A view of no pixels covers nothing: the frame succeeds without a picture,
// in either wire pass, and the next frame of a real size draws again.
TEST_F(RendererTest, AViewportOfNoPixelsGivesNoPicture)
{
    for (int options : {1, 4}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(0, renderer->SetRenderModeOptions(1, options));
        vk::RectF rect{};
        ASSERT_TRUE(Frame(renderer.Get(), &rect));
        renderer->SetViewport(Ref<vk::IViewport>(new CSimpleViewport(0, 0)).Get());
        EXPECT_FALSE(Frame(renderer.Get(), &rect));
        EXPECT_EQ(0, rect.width);
        Aim(renderer.Get());
        Ref<qvl::IConstImage> image = Frame(renderer.Get(), &rect);
        ASSERT_TRUE(image);
        EXPECT_EQ(kWidth, image->GetWidth());
        EXPECT_GT(rect.width, 20);
    }
}

TEST_F(RendererTest, EachRenderStyleDrawsTheModelInsideItsRectangle)
{
    const struct {
        int mode;
        int options;
        const char* name;
    } styles[] = {{0, 0, "points"}, {1, 4, "wire-hidden-lines"}, {1, 1, "wire-culled"}, {2, 0, "flat"},
                  {3, 0, "smooth"}, {4, 0, "textured"}};
    for (const auto& style : styles) {
        SCOPED_TRACE(style.name);
        ASSERT_EQ(0, renderer->SetRenderMode(style.mode));
        ASSERT_EQ(0, renderer->SetRenderModeOptions(style.mode, style.options));
        vk::RectF rect{};
        Ref<qvl::IConstImage> image = Frame(renderer.Get(), &rect);
        ASSERT_TRUE(image);
        KeepPicture(image.Get(), std::string("renderer-") + style.name);
        ASSERT_EQ(kWidth, image->GetWidth());
        ASSERT_EQ(kHeight, image->GetHeight());
        // The cube seen along -z sits in the middle of the picture.
        EXPECT_GT(rect.width, 20);
        EXPECT_GT(rect.height, 20);
        EXPECT_NEAR(rect.x + rect.width / 2, kWidth / 2.0, 2);
        int inside = 0;
        int outside = 0;
        const float top = rect.y;  // counted from the top; the picture's rows from the bottom
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = Pixel(image.Get(), x, y);
                const bool lit = p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 0;
                const int fromTop = kHeight - 1 - y;
                const bool in = x >= rect.x - 1 && x <= rect.x + rect.width + 1 && fromTop >= top - rect.height - 1 &&
                                fromTop <= top + 1;
                (in ? inside : outside) += lit ? 1 : 0;
            }
        EXPECT_GT(inside, 0);
        // Empty pixels read back as 0, 0, 0, 0.
        EXPECT_EQ(0, outside);
    }
}

TEST_F(RendererTest, HiddenLinesShowDimmedOnlyWhenCullingIsOff)
{
    auto dimmed = [&](int options) {
        renderer->SetRenderModeOptions(1, options);
        vk::RectF rect{};
        Ref<qvl::IConstImage> image = Frame(renderer.Get(), &rect);
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = Pixel(image.Get(), x, y);
                // 60 % of a full white line.
                count += std::abs(p[0] - 153) <= 2 && p[0] == p[1] && p[1] == p[2] ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(dimmed(2), 0);
    EXPECT_GT(dimmed(4), 0);
    EXPECT_EQ(0, dimmed(1));
    EXPECT_EQ(0, dimmed(0));
}

// A hidden-line frame that ends after its first pass (the model covers no
// pixel) leaves no front-face culling behind: the next culled wire frame and
// the next shaded frame look as they do on a renderer that never made one.
TEST_F(RendererTest, AnUnfinishedHiddenLinePassLeavesNoCullingBehind)
{
    Ref<vk::IFastGenericOSGRenderer1> fresh = NewRenderer();
    ASSERT_EQ(0, fresh->SetModel(model.Get()));
    ASSERT_EQ(0, fresh->Start());
    auto picture = [&](vk::I3DRenderer* target) {
        vk::RectF rect{};
        Ref<qvl::IConstImage> image = Frame(target, &rect);
        std::vector<unsigned char> bytes;
        if (image)
            bytes.assign(Pixel(image.Get(), 0, 0), Pixel(image.Get(), 0, 0) + kWidth * kHeight * 4);
        return bytes;
    };
    for (const auto& style : {std::pair<int, int>{1, 1}, std::pair<int, int>{3, 0}}) {
        SCOPED_TRACE(style.first);
        renderer->SetRenderMode(1);
        renderer->SetRenderModeOptions(1, 4);
        renderer->SetNodeVisible(CubeId(), false);
        vk::RectF rect{};
        EXPECT_FALSE(Frame(renderer.Get(), &rect));
        renderer->SetNodeVisible(CubeId(), true);
        for (vk::IFastGenericOSGRenderer1* target : {renderer.Get(), fresh.Get()}) {
            target->SetRenderMode(style.first);
            target->SetRenderModeOptions(style.first, style.second);
        }
        Aim(fresh.Get());
        const std::vector<unsigned char> after = picture(renderer.Get());
        const std::vector<unsigned char> expected = picture(fresh.Get());
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(after == expected);
    }
}

// The shaded styles switch culling on over the whole model but leave which
// side is culled to a cull face of the model's own: a square that turns its
// back to the camera and culls its front faces is drawn in each of them.
TEST_F(RendererTest, AModelsOwnCullFaceHoldsInTheShadedStyles)
{
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    for (const osg::Vec3& corner : {osg::Vec3(0, 0, 0), osg::Vec3(0, 1, 0), osg::Vec3(1, 1, 0), osg::Vec3(1, 0, 0)})
        corners->push_back(corner);
    osg::ref_ptr<osg::Geometry> square = new osg::Geometry;
    square->setVertexArray(corners.get());
    const osg::Vec4 white(1, 1, 1, 1);
    square->setColorArray(new osg::Vec4Array(1, &white), osg::Array::BIND_OVERALL);
    square->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(square.get());
    geode->getOrCreateStateSet()->setAttribute(new osg::CullFace(osg::CullFace::FRONT));
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(geode.get());
    ASSERT_EQ(0, renderer->SetModel(ModelOf(root.get(), "back").Get()));

    for (int mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0, renderer->SetRenderMode(mode));
        vk::RectF rect{};
        Ref<qvl::IConstImage> image = Frame(renderer.Get(), &rect);
        ASSERT_TRUE(image);
        int drawn = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                drawn += Pixel(image.Get(), x, y)[3] != 0 ? 1 : 0;
        EXPECT_GT(drawn, 1000);
    }
}

TEST_F(RendererTest, PickReturnsTheNearFaceAndItsNormalAndMissesBesideIt)
{
    vk::RectF rect{};
    Frame(renderer.Get(), &rect);
    Ref<vk::I3DRenderer2> picker(renderer.Get());
    Ref<qvl::ICollection> pick;
    const vk::PointI centre{kWidth / 2, kHeight / 2};
    ASSERT_EQ(0, picker->Pick(&centre, nullptr, nullptr, pick.OutParam()));
    ASSERT_EQ(2, pick->GetCount());
    const std::vector<double> point = Values(pick.Get(), 0);
    const std::vector<double> normal = Values(pick.Get(), 1);
    ASSERT_EQ(3u, point.size());
    EXPECT_NEAR(0.5, point[0], 0.02);
    EXPECT_NEAR(0.5, point[1], 0.02);
    EXPECT_NEAR(1.0, point[2], 1e-4);
    ASSERT_EQ(3u, normal.size());
    EXPECT_NEAR(0.0, normal[0], 1e-5);
    EXPECT_NEAR(0.0, normal[1], 1e-5);
    EXPECT_NEAR(1.0, normal[2], 1e-5);
    // The camera and viewport arguments are not read.
    Ref<qvl::ICollection> again;
    const int32_t viewport[4] = {0, 0, 1, 1};
    ASSERT_EQ(0, picker->Pick(&centre, CameraAlongMinusZ(1, 1, 50).Get(), viewport, again.OutParam()));
    EXPECT_EQ(point, Values(again.Get(), 0));

    Ref<qvl::ICollection> miss;
    const vk::PointI beside{5, 5};
    EXPECT_EQ(-101, picker->Pick(&beside, nullptr, nullptr, miss.OutParam()));
    EXPECT_FALSE(miss);
}

// Two views show one model; the masks on the shared graph are those of the
// renderer that drew last. A pick goes by the picking renderer's own.
TEST_F(RendererTest, PickUsesItsOwnHiddenNodesWhenAnotherRendererDrewLast)
{
    Ref<vk::IFastGenericOSGRenderer1> other = NewRenderer();
    ASSERT_EQ(0, other->SetModel(model.Get()));
    Aim(other.Get());
    ASSERT_EQ(0, renderer->SetNodeVisible(CubeId(), false));
    vk::RectF rect{};
    Frame(renderer.Get(), &rect);
    EXPECT_EQ(0, rect.width);
    Frame(other.Get(), &rect);
    EXPECT_GT(rect.width, 0);

    const vk::PointI centre{kWidth / 2, kHeight / 2};
    Ref<qvl::ICollection> pick;
    EXPECT_EQ(-101, Ref<vk::I3DRenderer2>(renderer.Get())->Pick(&centre, nullptr, nullptr, pick.OutParam()));

    other->SetNodeVisible(CubeId(), false);
    renderer->SetNodeVisible(CubeId(), true);
    Frame(other.Get(), &rect);
    EXPECT_EQ(0, Ref<vk::I3DRenderer2>(renderer.Get())->Pick(&centre, nullptr, nullptr, pick.OutParam()));
}

TEST_F(RendererTest, HiddenNodesLeaveNoPictureAndAreListedInOrder)
{
    Ref<shelltest::CEventLog> updates(new shelltest::CEventLog);
    renderer->UpdatedEvent(updates.Get(), 0, true);
    for (int id : {7, 3, 5, CubeId()})
        renderer->SetNodeVisible(id, false);
    EXPECT_EQ(0, updates->Count("Updated"));
    vk::RectF rect{1, 1, 1, 1};
    EXPECT_FALSE(Frame(renderer.Get(), &rect));
    EXPECT_EQ(0, rect.x);
    EXPECT_EQ(0, rect.width);
    renderer->SetNodeVisible(CubeId(), true);
    EXPECT_TRUE(Frame(renderer.Get(), &rect));

    Ref<qvl::ICollection> hidden;
    ASSERT_EQ(0, renderer->GetInvisibleNodes(hidden.OutParam()));
    std::vector<int> ids;
    for (int i = 0; i < hidden->GetCount(); ++i) {
        int id = 0;
        hidden->GetItemRef<qvl::IVariant>(i)->GetInt(&id);
        ids.push_back(id);
    }
    EXPECT_EQ((std::vector<int>{3, 5, 7}), ids);
    renderer->UpdatedEvent(updates.Get(), 0, false);
}

// A model update makes a new root: nodes that others hung under the old one
// go with it, and the axis shown stays shown.
TEST_F(RendererTest, ModelUpdateMakesANewRootAndKeepsTheAxis)
{
    osg::Group* root = nullptr;
    ASSERT_EQ(0, renderer->GetOsgRoot(&root));
    ASSERT_NE(nullptr, root);
    const osg::ref_ptr<osg::Group> before = root;
    osg::ref_ptr<osg::Geode> marker = new osg::Geode;
    root->addChild(marker.get());
    ASSERT_EQ(0, renderer->SetAxisDisplay(true));

    Ref<shelltest::CEventLog> updates(new shelltest::CEventLog);
    renderer->UpdatedEvent(updates.Get(), 0, true);
    model->NotifyUpdated();
    ASSERT_TRUE(Pump([&] { return updates->Count("Updated") > 0; }));
    renderer->UpdatedEvent(updates.Get(), 0, false);

    osg::Group* after = nullptr;
    ASSERT_EQ(0, renderer->GetOsgRoot(&after));
    EXPECT_NE(before.get(), after);
    EXPECT_FALSE(after->containsNode(marker.get()));
    bool axis = false;
    renderer->GetAxisDisplay(&axis);
    EXPECT_TRUE(axis);
    // The model and the axis.
    EXPECT_EQ(2u, after->getNumChildren());
    int32_t options = 0;
    renderer->GetRenderModeOptions(1, &options);
    EXPECT_EQ(4, options);
}

TEST_F(RendererTest, UpdatedFiresOnceForEachRealChange)
{
    Ref<shelltest::CEventLog> updates(new shelltest::CEventLog);
    renderer->UpdatedEvent(updates.Get(), 0, true);
    renderer->SetAxisDisplay(true);
    renderer->SetAxisDisplay(true);
    EXPECT_EQ(1, updates->Count("Updated"));
    renderer->SetRenderModeOptions(3, 9);
    EXPECT_EQ(1, updates->Count("Updated"));
    EXPECT_TRUE(Ref<vk::I3DRenderer3>(renderer.Get())->IsModeAvailable(2));

    Ref<vk::IStateObject> states(renderer.Get());
    Ref<vk::I3DRendererState> state;
    ASSERT_EQ(0, states->GetState(state.OutParam()));
    EXPECT_EQ(0, states->SetState(state.Get()));
    EXPECT_EQ(1, updates->Count("Updated"));
    state->SetLightingEnabled(true);
    EXPECT_EQ(0, states->SetState(state.Get()));
    EXPECT_EQ(2, updates->Count("Updated"));
    EXPECT_EQ(-7, states->SetState(renderer.Get()));
    renderer->UpdatedEvent(updates.Get(), 0, false);
}

// A saved state comes back on a new renderer through JSON; applying it
// resets the wire options as binding a model does, so that the hidden lines
// show again.
TEST_F(RendererTest, SavedStateIsRestoredThroughJsonWithTheWireReset)
{
    ASSERT_EQ(0, renderer->SetRenderModeOptions(1, 1));
    ASSERT_EQ(0, renderer->SetNodeVisible(9, false));
    Ref<vk::I3DRendererState> state;
    ASSERT_EQ(0, Ref<vk::IStateObject>(renderer.Get())->GetState(state.OutParam()));
    Ref<COSGRendererState> restored = Deserialized(Serialized(state.Get()));
    ASSERT_TRUE(restored);

    Ref<vk::IFastGenericOSGRenderer1> next = NewRenderer();
    ASSERT_EQ(0, next->SetModel(model.Get()));
    int32_t options = 0;
    next->GetRenderModeOptions(1, &options);
    ASSERT_EQ(4, options);
    ASSERT_EQ(0, Ref<vk::IStateObject>(next.Get())->SetState(static_cast<vk::I3DRendererState*>(restored.Get())));
    next->GetRenderModeOptions(1, &options);
    EXPECT_EQ(4, options);
    Ref<qvl::ICollection> hidden;
    next->GetInvisibleNodes(hidden.OutParam());
    EXPECT_EQ(1, hidden->GetCount());
}

TEST(OSGRendererStateTest, WritesItsMembersInOrderAndReadsThemBack)
{
    WireImports();
    Ref<COSGRendererState> state(new COSGRendererState());
    state->invisibleNodesIDs = {7, 3, 5};
    state->RenderMode = 3;
    state->RenderModeOptions = {{1, 2}, {4, 0x10}};
    state->AxisDisplay = true;
    state->LightingEnabled = true;
    const std::string text = Serialized(static_cast<vk::I3DRendererState*>(state.Get()));
    const char* keys[] = {"\"serid\"",       "\"invisibleNodesIDs\"", "\"RenderMode\"",
                          "\"AxisDisplay\"", "\"RenderModeOptions\"", "\"LightingEnabled\""};
    size_t at = 0;
    for (const char* key : keys) {
        const size_t found = text.find(key, at);
        ASSERT_NE(std::string::npos, found) << key << " in " << text;
        at = found;
    }
    EXPECT_NE(std::string::npos, text.find("[3,5,7]")) << text;
    EXPECT_NE(std::string::npos, text.find("[1,2,4,16]")) << text;

    Ref<COSGRendererState> back = Deserialized(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(state->invisibleNodesIDs, back->invisibleNodesIDs);
    EXPECT_EQ(3, back->RenderMode);
    EXPECT_EQ(state->RenderModeOptions, back->RenderModeOptions);
    EXPECT_TRUE(back->AxisDisplay);
    EXPECT_TRUE(back->LightingEnabled);
}

TEST(OSGRendererStateTest, ReadsEditedTexts)
{
    WireImports();
    Ref<COSGRendererState> plain(new COSGRendererState());
    const std::string text = Serialized(static_cast<vk::I3DRendererState*>(plain.Get()));
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string copy = text;
        const size_t at = copy.find(from);
        EXPECT_NE(std::string::npos, at) << from << " in " << text;
        if (at != std::string::npos)
            copy.replace(at, from.size(), to);
        return copy;
    };
    // Odd pairs, repeated ids and modes.
    Ref<COSGRendererState> odd = Deserialized(edited("\"RenderModeOptions\":[]", "\"RenderModeOptions\":[1,2,1,5,3]"));
    ASSERT_TRUE(odd);
    EXPECT_EQ((std::map<int32_t, int32_t>{{1, 5}}), odd->RenderModeOptions);
    Ref<COSGRendererState> repeated = Deserialized(edited("\"invisibleNodesIDs\":[]", "\"invisibleNodesIDs\":[4,4,2]"));
    ASSERT_TRUE(repeated);
    EXPECT_EQ((std::set<uint32_t>{2, 4}), repeated->invisibleNodesIDs);
    // No lighting flag: off, no error.
    Ref<COSGRendererState> old = Deserialized(edited(",\"LightingEnabled\":false", ""));
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->LightingEnabled);
    // No axis flag, or options that are no array: no record.
    int status = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Deserialized(edited("\"AxisDisplay\":false,", ""), &status));
    EXPECT_LT(status, 0);
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, lines.find("QVL_FORWARD_FAILURE: [COSGRendererState:")) << lines;
    EXPECT_FALSE(Deserialized(edited("\"RenderModeOptions\":[]", "\"RenderModeOptions\":7"), &status));
    EXPECT_LT(status, 0);
}

TEST_F(RendererTest, SettingsPanelShowsTheRendererAndWritesOnlyUserActions)
{
    ASSERT_EQ(0, renderer->SetRenderMode(3));
    Ref<shelltest::CEventLog> updates(new shelltest::CEventLog);
    renderer->UpdatedEvent(updates.Get(), 0, true);
    COSGRendererSettings panel(renderer.Get(), nullptr);
    const Ui_COSGRendererSettings& ui = panel.Ui();
    EXPECT_EQ(0, updates->Count("Updated"));
    for (int mode = 0; mode < 5; ++mode) {
        EXPECT_EQ(mode == 3, panel.ModeButton(mode)->isChecked()) << mode;
        EXPECT_TRUE(panel.ModeButton(mode)->isEnabled()) << mode;
    }
    // A new model's wire options (4) show culling off.
    EXPECT_FALSE(ui.checkBoxBackface->isChecked());

    renderer->SetRenderModeOptions(1, 0x10 | 4);
    ui.checkBoxBackface->setChecked(true);
    int32_t word = 0;
    renderer->GetRenderModeOptions(1, &word);
    EXPECT_EQ(0x10 | 1, word);
    ui.checkBoxBackface->setChecked(false);
    renderer->GetRenderModeOptions(1, &word);
    EXPECT_EQ(0x10 | 2, word);

    panel.ModeButton(0)->click();
    int32_t mode = -1;
    renderer->GetRenderMode(&mode);
    EXPECT_EQ(0, mode);
    ui.checkBoxAxis->setChecked(true);
    bool axis = false;
    renderer->GetAxisDisplay(&axis);
    EXPECT_TRUE(axis);

    // The renderer's own change reaches the panel on the GUI thread.
    renderer->SetRenderMode(4);
    ASSERT_TRUE(Pump([&] { return panel.ModeButton(4)->isChecked(); }));

    panel.SetLocked(true);
    EXPECT_FALSE(ui.checkBoxAxis->isEnabled());
    EXPECT_FALSE(ui.checkBoxBackface->isEnabled());
    for (int m = 0; m < 5; ++m)
        EXPECT_FALSE(panel.ModeButton(m)->isEnabled());
    renderer->UpdatedEvent(updates.Get(), 0, false);
}

// The panel's texts are translated in the panel's own context.
TEST_F(RendererTest, SettingsPanelTextsAreTranslatedInItsContext)
{
    shelltest::CContextTranslator translator({"COSGRendererSettings"});
    COSGRendererSettings panel(renderer.Get(), nullptr);
    const Ui_COSGRendererSettings& ui = panel.Ui();
    EXPECT_EQ(ui.groupBox->title(), "[COSGRendererSettings]Style");
    EXPECT_EQ(ui.groupBox_2->title(), "[COSGRendererSettings]Options");
    EXPECT_EQ(ui.checkBoxAxis->text(), "[COSGRendererSettings]Show origin and axis");
    EXPECT_EQ(ui.checkBoxBackface->text(), "[COSGRendererSettings]Backface culling");
    EXPECT_EQ(panel.windowTitle(), "[COSGRendererSettings]COSGRendererSettings");
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_EQ(panel.ModeButton(mode)->text(), "[COSGRendererSettings]...") << mode;
}

// A panel built for no renderer keeps its mode controls off and says that it
// could not follow one.
TEST_F(RendererTest, SettingsPanelWithoutARendererStaysInert)
{
    testing::internal::CaptureStdout();
    COSGRendererSettings panel(nullptr, nullptr);
    const std::string lines = testing::internal::GetCapturedStdout();
    const size_t pointer = lines.find("QVL_RETURN_EPOINTER_IF_NULL: [");
    ASSERT_NE(std::string::npos, pointer) << lines;
    EXPECT_NE(std::string::npos, lines.find("QVL_RETURN_FAIL_IF_FAILED: [", pointer)) << lines;
    const Ui_COSGRendererSettings& ui = panel.Ui();
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_FALSE(panel.ModeButton(mode)->isEnabled()) << mode;
    EXPECT_FALSE(ui.checkBoxBackface->isEnabled());
    EXPECT_TRUE(ui.checkBoxAxis->isEnabled());
    EXPECT_FALSE(ui.checkBoxAxis->isChecked());
    ui.checkBoxAxis->setChecked(true);
    panel.ModeButton(2)->click();
}

TEST_F(RendererTest, SettingsPanelOutlivingItsRendererSendsNothing)
{
    auto panel = std::make_unique<COSGRendererSettings>(renderer.Get(), nullptr);
    model.Reset();
    renderer.Reset();
    panel->ModeButton(2)->click();
    panel->Ui().checkBoxAxis->setChecked(true);
    panel->UpdateFromRenderer();
    EXPECT_TRUE(panel->ModeButton(2)->isChecked());
}

// The rectangle counts rows from the top, the picture from its lowest row: a
// model above the line of sight lies in the upper rows of both.
TEST_F(RendererTest, ModelAboveTheLineOfSightIsInTheUpperRowsOfRectangleAndPicture)
{
    const osg::Matrixd view =
        osg::Matrixd::lookAt(osg::Vec3d(0.5, -0.3, 5.0), osg::Vec3d(0.5, -0.3, 0.0), osg::Vec3d(0, 1, 0));
    const osg::Matrixd projection = osg::Matrixd::perspective(30.0, double(kWidth) / kHeight, 0.5, 100.0);
    renderer->SetCamera(Ref<vk::ICamera>(new CSimpleCamera(view.ptr(), projection.ptr())).Get());
    renderer->SetRenderMode(3);
    vk::RectF rect{};
    Ref<qvl::IConstImage> image = Frame(renderer.Get(), &rect);
    ASSERT_TRUE(image);
    // y is the rectangle's lower edge counted from the top.
    EXPECT_LT(rect.y, kHeight / 2.0f);
    int upper = 0;
    int lower = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Pixel(image.Get(), x, y)[3] != 0)
                (y >= kHeight / 2 ? upper : lower) += 1;
    EXPECT_GT(upper, 0);
    EXPECT_EQ(0, lower);
}

// A model that holds a volume offers the wire style only, and the panel says so.
TEST_F(RendererTest, VolumeModelOffersOnlyTheWireStyle)
{
    ASSERT_EQ(0, renderer->SetModel(ModelOf(VolumeScan().get(), "scan").Get()));

    Ref<vk::I3DRenderer3> modes(renderer.Get());
    EXPECT_TRUE(modes->IsModeAvailable(1));
    EXPECT_FALSE(modes->IsModeAvailable(2));
    EXPECT_FALSE(modes->IsFullModeSet(0));
    Ref<shelltest::CEventLog> updates(new shelltest::CEventLog);
    renderer->UpdatedEvent(updates.Get(), 0, true);
    EXPECT_EQ(-101, renderer->SetRenderMode(2));
    EXPECT_EQ(-101, renderer->SetRenderModeOptions(3, 1));
    EXPECT_EQ(0, updates->Count("Updated"));
    int32_t mode = -1;
    renderer->GetRenderMode(&mode);
    EXPECT_EQ(1, mode);
    renderer->UpdatedEvent(updates.Get(), 0, false);

    COSGRendererSettings panel(renderer.Get(), nullptr);
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ(m == 1, panel.ModeButton(m)->isEnabled()) << m;
    EXPECT_FALSE(panel.Ui().checkBoxBackface->isEnabled());
    panel.SetLocked(false);
    EXPECT_TRUE(panel.ModeButton(2)->isEnabled());
}

TEST(OSGRendererGUITest, WithoutTheApplicationsTabAreaItStaysInert)
{
    WireImports();
    Ref<COSGRendererGUI> gui;
    ASSERT_EQ(0, COSGRendererGUI::GetInstance(&gui));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-4, gui->Initialize());
    // After the import getter's own line, one check line naming the plug-in
    // and its check.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string check = "QVL_RETURN_EPOINTER_IF_NULL: [COSGRendererGUI:67]\n";
    ASSERT_GE(printed.size(), check.size()) << printed;
    EXPECT_EQ(check, printed.substr(printed.size() - check.size())) << printed;
    EXPECT_EQ(printed.find("QVL_"), printed.size() - check.size()) << printed;
    EXPECT_EQ(nullptr, gui->Panel());
    EXPECT_EQ(0, gui->Uninitialize());
}

// A stopped renderer still draws when asked; a viewport taken away leaves
// the render target at its last size.
TEST_F(RendererTest, AStoppedRendererStillDrawsAndNoViewportKeepsTheLastSize)
{
    bool stopped = true;
    ASSERT_EQ(0, renderer->IsStopped(&stopped));
    EXPECT_FALSE(stopped);
    ASSERT_EQ(0, renderer->Stop());
    ASSERT_EQ(0, renderer->IsStopped(&stopped));
    EXPECT_TRUE(stopped);
    Aim(renderer.Get(), kWidth / 2, kHeight / 2);
    vk::RectF rect{};
    Ref<qvl::IConstImage> image = Frame(renderer.Get(), &rect);
    ASSERT_TRUE(image);
    EXPECT_EQ(kWidth / 2, image->GetWidth());
    EXPECT_EQ(0, renderer->SetViewport(nullptr));
    testing::internal::CaptureStdout();
    image = Frame(renderer.Get(), &rect);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(image);
    EXPECT_EQ(kWidth / 2, image->GetWidth());
    EXPECT_EQ(kHeight / 2, image->GetHeight());
}

// The render target is set up again in the first two frames whatever their
// size, and later only when the view's size changes. The off-screen
// context's size tells: a resize sets it to the view's.
TEST_F(RendererTest, TheFirstTwoFramesAndEveryChangeOfSizeResizeTheRenderTarget)
{
    osg::GraphicsContext* context = nullptr;
    for (osg::GraphicsContext* each : osg::GraphicsContext::getAllRegisteredGraphicsContexts())
        for (osg::Camera* camera : each->getCameras())
            if (dynamic_cast<COSGCameraRTI*>(camera) != nullptr)
                context = each;
    ASSERT_NE(nullptr, context);
    auto& traits = const_cast<osg::GraphicsContext::Traits&>(*context->getTraits());
    vk::RectF rect{};
    for (int frame = 0; frame < 4; ++frame) {
        traits.width = 1;
        Frame(renderer.Get(), &rect);
        EXPECT_EQ(frame < 2 ? kWidth : 1, traits.width) << frame;
    }
    Aim(renderer.Get(), kWidth / 2, kHeight);
    traits.width = 1;
    Frame(renderer.Get(), &rect);
    EXPECT_EQ(kWidth / 2, traits.width);
}

// Every frame puts the renderer's own masks on the model: a group hidden by
// its id takes its subtree with it, a mask that another plug-in set is
// lifted, and a hidden node neither widens the rectangle nor can be picked.
TEST_F(RendererTest, AHiddenGroupHidesItsSubtreeAndNothingElse)
{
    constexpr double kDistance = 10.0;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Group> left = new osg::Group;
    left->addChild(PlacedCube(osg::Vec3d(-1.5, 0, 0)).get());
    root->addChild(left.get());
    osg::ref_ptr<osg::MatrixTransform> middle = PlacedCube(osg::Vec3d(0, 0, 0));
    root->addChild(middle.get());
    ASSERT_EQ(0, renderer->SetModel(ModelOf(root.get(), "two").Get()));
    ASSERT_EQ(0, renderer->SetRenderMode(3));
    renderer->SetCamera(CameraAlongMinusZ(kWidth, kHeight, kDistance).Get());
    const vk::PointI leftCube = WindowPoint(osg::Vec3d(-1.0, 0.5, 1.0), kDistance);
    const vk::PointI middleCube = WindowPoint(osg::Vec3d(0.5, 0.5, 1.0), kDistance);
    Ref<vk::I3DRenderer2> picker(renderer.Get());
    Ref<qvl::ICollection> pick;

    vk::RectF both{};
    ASSERT_TRUE(Frame(renderer.Get(), &both));
    EXPECT_EQ(0, picker->Pick(&leftCube, nullptr, nullptr, pick.OutParam()));
    // The group's id alone: its transform and cube keep ids of their own.
    ASSERT_EQ(0, renderer->SetNodeVisible(static_cast<int32_t>(IdOf(*left)), false));
    vk::RectF one{};
    ASSERT_TRUE(Frame(renderer.Get(), &one));
    EXPECT_LT(one.width, both.width * 0.7f);
    EXPECT_NEAR(both.x + both.width, one.x + one.width, 1.0f);
    EXPECT_EQ(-101, picker->Pick(&leftCube, nullptr, nullptr, pick.OutParam()));
    EXPECT_EQ(0, picker->Pick(&middleCube, nullptr, nullptr, pick.OutParam()));

    // Shown again, with another plug-in's mask 0 on the other cube lifted.
    middle->setNodeMask(0);
    ASSERT_EQ(0, renderer->SetNodeVisible(static_cast<int32_t>(IdOf(*left)), true));
    vk::RectF again{};
    ASSERT_TRUE(Frame(renderer.Get(), &again));
    EXPECT_EQ(0xFFFFFFFFu, middle->getNodeMask());
    EXPECT_NEAR(both.width, again.width, 1.0f);
    EXPECT_EQ(0, picker->Pick(&leftCube, nullptr, nullptr, pick.OutParam()));
}

// A marker that the model comparison hangs in the scene is looked through:
// a pick meets the surface behind it. An unmarked geode is hit.
TEST_F(RendererTest, APickLooksThroughMarkersToTheSurfaceBehind)
{
    osg::Group* root = nullptr;
    ASSERT_EQ(0, renderer->GetOsgRoot(&root));
    osg::ref_ptr<osg::MatrixTransform> marker = PlacedCube(osg::Vec3d(0.25, 0.25, 1.25), 0.5);
    root->addChild(marker.get());
    Ref<vk::I3DRenderer2> picker(renderer.Get());
    const vk::PointI centre{kWidth / 2, kHeight / 2};
    for (bool marked : {true, false}) {
        marker->getChild(0)->setUserValue("IsIntersectionPoint", marked);
        vk::RectF rect{};
        Frame(renderer.Get(), &rect);
        Ref<qvl::ICollection> pick;
        ASSERT_EQ(0, picker->Pick(&centre, nullptr, nullptr, pick.OutParam())) << marked;
        EXPECT_NEAR(marked ? 1.0 : 1.75, Values(pick.Get(), 0)[2], 1e-4) << marked;
    }
}

// Whatever the scene throws while a pick tests it, the pick fails with -1
// and hands out nothing.
TEST_F(RendererTest, WhateverTheSceneThrowsDuringAPickFailsIt)
{
    osg::Group* root = nullptr;
    ASSERT_EQ(0, renderer->GetOsgRoot(&root));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(new CThrowingDrawable);
    root->addChild(geode.get());
    vk::RectF rect{};
    Frame(renderer.Get(), &rect);
    Ref<qvl::ICollection> pick;
    const vk::PointI centre{kWidth / 2, kHeight / 2};
    EXPECT_EQ(-1, Ref<vk::I3DRenderer2>(renderer.Get())->Pick(&centre, nullptr, nullptr, pick.OutParam()));
    EXPECT_FALSE(pick);
}

// A volume counts in the rectangle by the bounding spheres of its tiles, and
// the wire style draws it on its own background.
TEST_F(RendererTest, AVolumeIsMeasuredByItsTilesAndDrawnOnItsOwnBackground)
{
    vk::RectF cube{};
    ASSERT_TRUE(Frame(renderer.Get(), &cube));
    ASSERT_EQ(0, renderer->SetModel(ModelOf(VolumeScan().get(), "scan").Get()));
    vk::RectF tiles{};
    Ref<qvl::IConstImage> image = Frame(renderer.Get(), &tiles);
    ASSERT_TRUE(image);
    // The unit cube's sphere has a radius of sqrt(3) / 2: its box is sqrt(3)
    // times as wide as the cube.
    EXPECT_GT(tiles.width, cube.width * 1.5f);
    EXPECT_GT(tiles.height, cube.height * 1.5f);
    const unsigned char* corner = Pixel(image.Get(), 0, 0);
    EXPECT_EQ((std::vector<int>{105, 105, 210, 255}), (std::vector<int>{corner[0], corner[1], corner[2], corner[3]}));
}

// The textured style is lit only when the renderer's settings say so; the
// shaded styles are always lit.
TEST_F(RendererTest, OnlyTheTexturedStyleFollowsTheLightingFlag)
{
    Ref<vk::IStateObject> states(renderer.Get());
    auto centre = [&](int mode, bool lighting) {
        renderer->SetRenderMode(mode);
        Ref<vk::I3DRendererState> state;
        states->GetState(state.OutParam());
        state->SetLightingEnabled(lighting);
        states->SetState(state.Get());
        vk::RectF rect{};
        Ref<qvl::IConstImage> image = Frame(renderer.Get(), &rect);
        const unsigned char* p = image ? Pixel(image.Get(), kWidth / 2, kHeight / 2) : nullptr;
        return p != nullptr ? std::vector<int>{p[0], p[1], p[2]} : std::vector<int>{};
    };
    const std::vector<int> white{255, 255, 255};
    EXPECT_EQ(white, centre(4, false));
    EXPECT_NE(white, centre(4, true));
    for (int mode : {2, 3}) {
        const std::vector<int> lit = centre(mode, false);
        EXPECT_NE(white, lit) << mode;
        EXPECT_EQ(lit, centre(mode, true)) << mode;
    }
}

// A mode that has no button checks none, and a live panel keeps the button
// it had; a wire word of 0 shows culling on, and the box writes its bits.
TEST_F(RendererTest, SettingsPanelKeepsItsButtonsForModesItDoesNotKnow)
{
    ASSERT_EQ(0, renderer->SetRenderModeOptions(1, 0));
    ASSERT_EQ(0, renderer->SetRenderMode(7));
    COSGRendererSettings panel(renderer.Get(), nullptr);
    const Ui_COSGRendererSettings& ui = panel.Ui();
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_FALSE(panel.ModeButton(mode)->isChecked()) << mode;
    EXPECT_TRUE(ui.checkBoxBackface->isChecked());
    int32_t word = -1;
    ui.checkBoxBackface->setChecked(false);
    renderer->GetRenderModeOptions(1, &word);
    EXPECT_EQ(2, word);
    ui.checkBoxBackface->setChecked(true);
    renderer->GetRenderModeOptions(1, &word);
    EXPECT_EQ(1, word);

    renderer->SetRenderMode(2);
    ASSERT_TRUE(Pump([&] { return panel.ModeButton(2)->isChecked(); }));
    Ref<shelltest::CEventLog> updates(new shelltest::CEventLog);
    renderer->UpdatedEvent(updates.Get(), 0, true);
    renderer->SetRenderMode(9);
    ASSERT_EQ(1, updates->Count("Updated"));
    Pump([] { return false; }, 20);
    EXPECT_TRUE(panel.ModeButton(2)->isChecked());
    renderer->UpdatedEvent(updates.Get(), 0, false);
}
