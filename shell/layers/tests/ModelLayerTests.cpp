// The 3D model layer over the real OpenSceneGraph renderer (Xvfb with Mesa's
// llvmpipe), showing a model file that OpenSceneGraph wrote and the model
// loader read, with its state through the JSON serializer.
#include "LayerTestFixture.h"
#include "EventLog.h"
#include "RendererRig.h"

#include "layers/3DModelDataViewLayer.h"

#include <ScratchFolder.h>

#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/server/IFramePileFactory.h>

#include <cstring>

using renderertest::CameraAlongMinusZ;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A pass context of a view: frame code, viewport, zoom and pan, and the
// view's conversion from view pixels to canvas units.
class CViewContext : public CContext {
public:
    CViewContext(int frame, vk::RectF viewport, float scale = 1, float shiftX = 0, float shiftY = 0)
        : CContext(frame), viewport(viewport), scale(scale), shift{shiftX, shiftY}
    {
    }
    int GetViewport(vk::RectF* out) override
    {
        *out = viewport;
        return 0;
    }
    int GetScale(float* out) override
    {
        *out = scale;
        return 0;
    }
    int GetCanvasShift(float out[2]) override
    {
        out[0] = shift[0];
        out[1] = shift[1];
        return 0;
    }
    int ScreenToCanvas(vk::PointF point, float out[2]) override
    {
        out[0] = (point.x - viewport.x - viewport.width * 0.5f) / scale - shift[0];
        out[1] = (viewport.height * 0.5f - point.y + viewport.y - 1) / scale - shift[1];
        return 0;
    }
    vk::RectF viewport;
    float scale;
    float shift[2];
};

class ModelLayerTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        Ref<C3DModelDataViewLayerStateFactory> states;
        C3DModelDataViewLayerStateFactory::GetInstance(&states);
        deserializers->factories[C3DModelDataViewLayerState::FormatId()] = states.Get();
        model = renderertest::ModelFile(renderertest::UnitCube().get(), (folder.Path() / "cube.stl").string());
        ASSERT_TRUE(model);
    }
    void TearDown() override
    {
        shelltest::CoreImport("SharedSession", nullptr);
        LayerTest::TearDown();
    }

    Ref<vk::I3DModelDataViewLayer7> NewLayer()
    {
        Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
        Ref<vk::IDataViewLayer> layer;
        EXPECT_EQ(0, factory->CreateLayer(qvl::QueryRef<vk::IData>(model.Get()).Get(), layer.OutParam()));
        return qvl::QueryRef<vk::I3DModelDataViewLayer7>(layer.Get());
    }

    // Cameras on the z axis whose projection gives canvas units (one a pixel
    // at zoom 1).
    static void AimCameras(vk::I3DModelDataViewLayer2* layer)
    {
        double view[16];
        double projection[16];
        Ref<vk::ICamera> camera = CameraAlongMinusZ(kWidth, kHeight);
        camera->GetViewMatrix(view);
        camera->GetProjectionMatrix(projection);
        const osg::Matrixd canvas = osg::Matrixd(projection) * osg::Matrixd::scale(kWidth / 2.0, kHeight / 2.0, 1);
        Ref<vk::I3DModelDataViewLayer4>(layer)->SetUpdatesLocked(true);
        for (auto set :
             {&vk::I3DModelDataViewLayer2::SetMainCameraMatrix, &vk::I3DModelDataViewLayer2::SetManualLeftCameraMatrix,
              &vk::I3DModelDataViewLayer2::SetManualRightCameraMatrix})
            (layer->*set)(view);
        for (auto set : {&vk::I3DModelDataViewLayer2::SetMainCameraProjMatrix,
                         &vk::I3DModelDataViewLayer2::SetManualLeftCameraProjMatrix,
                         &vk::I3DModelDataViewLayer2::SetManualRightCameraProjMatrix})
            (layer->*set)(canvas.ptr());
        Ref<vk::I3DModelDataViewLayer4>(layer)->SetUpdatesLocked(false);
    }

    qvltest::ScratchFolder folder{"model-layer"};
    Ref<vk::ITriModel1> model;
};

std::vector<double> Matrix(vk::I3DModelDataViewLayer2* layer)
{
    std::vector<double> m(16);
    layer->GetMainCameraMatrix(m.data());
    return m;
}

}  // namespace

TEST_F(ModelLayerTest, FactoryGivesAModelItsLayerWithTheDefaultRenderer)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    ASSERT_TRUE(layer);
    void* part = nullptr;
    EXPECT_EQ(-3, layer->QueryInterface("com.velquor.vk.IDataViewLayer/1.6", &part));
    EXPECT_EQ(-3, layer->QueryInterface("com.velquor.vk.IMeasuredDataViewLayer/1.0", &part));
    EXPECT_EQ(-3, layer->QueryInterface("com.velquor.vk.IVideoStream/1.1", &part));
    for (const char* id : {"com.velquor.vk.IDataViewLayer/1.5", "com.velquor.vk.IDataViewLayer/1.0",
                           "com.velquor.vk.I3DModelDataViewLayer/2.5", "com.velquor.vk.I3DModelDataViewLayer/2.0",
                           "com.velquor.general.qvl.IObject/1.0", "com.velquor.general.qvl.IObjectBase/1.0",
                           "com.velquor.vk.coopplugin.ICooperable/1.0", "com.velquor.vk.IVideoStream/1.0",
                           "com.velquor.general.qvl.IUserDataContainer/1.0"}) {
        Ref<qvl::IObjectBase> answered;
        EXPECT_EQ(0, layer->QueryInterface(id, reinterpret_cast<void**>(answered.OutParam()))) << id;
        EXPECT_TRUE(answered) << id;
    }
    // One object whatever face is asked, and another layer is another object.
    Ref<vk::I3DModelDataViewLayer7> other = NewLayer();
    ASSERT_TRUE(other);
    Ref<vk::IDataViewLayer> face = qvl::QueryRef<vk::IDataViewLayer>(layer.Get());
    EXPECT_TRUE(qvl::SameObject(face.Get(), layer.Get()));
    EXPECT_FALSE(qvl::SameObject(layer.Get(), other.Get()));
    Ref<vk::I3DRenderer1> renderer;
    ASSERT_EQ(0, layer->GetRenderer(renderer.OutParam()));
    ASSERT_TRUE(renderer);
    Ref<qvl::IString> classId;
    renderer->GetClassId(classId.OutParam());
    EXPECT_STREQ("com.velquor.vk.COSGRenderer/1.0", classId->GetString());
    EXPECT_EQ(-1, layer->SetRendererByClassId("com.velquor.vk.NoSuchRenderer/1.0"));
    Ref<vk::I3DRenderer1> same;
    EXPECT_EQ(0, layer->SetDefaultRenderer());
    layer->GetRenderer(same.OutParam());
    EXPECT_EQ(renderer.Get(), same.Get());
}

// The model file opened in a view: each render style draws inside the clip
// rectangle the layer reports, and the pictures are kept.
TEST_F(ModelLayerTest, ModelRendersInsideTheClipRectInEachStyle)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    AimCameras(layer.Get());
    Ref<vk::I3DRenderer1> renderer;
    layer->GetRenderer(renderer.OutParam());
    Ref<vk::IFastGenericOSGRenderer> styles(renderer.Get());
    Ref<vk::IDataViewLayer2> view(layer.Get());
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0, styles->SetRenderMode(mode));
        Ref<CViewContext> context(new CViewContext(vk::FRAME_MONO_LEFT, vk::RectF{0, 0, kWidth, kHeight}));
        Ref<qvl::IImage> image;
        vk::RectF imageRect{};
        vk::RectF clip{};
        ASSERT_EQ(0, view->Render(context.Get(), image.OutParam(), &imageRect, &clip));
        ASSERT_TRUE(image);
        EXPECT_FLOAT_EQ(-kWidth / 2.0f, imageRect.x);
        EXPECT_FLOAT_EQ(kWidth, imageRect.width);
        // The cube's square around the canvas origin.
        EXPECT_GT(clip.width, 20);
        EXPECT_NEAR(0, clip.x + clip.width / 2, 2);
        EXPECT_NEAR(0, clip.y + clip.height / 2, 2);
        const bool bottomUp = image->GetOrientation() == qvl::IO_BOTTOMLEFT;
        int inside = 0;
        int outside = 0;
        image->LockForRead();
        const auto* bytes = static_cast<const unsigned char*>(image->GetConstData());
        renderertest::KeepPicture(bytes, image->GetWidth(), image->GetHeight(), image->GetStride(), bottomUp,
                                  "layer-mode-" + std::to_string(mode));
        for (int row = 0; row < image->GetHeight(); ++row)
            for (int x = 0; x < image->GetWidth(); ++x) {
                const unsigned char* p = bytes + row * image->GetStride() + x * 4;
                if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0)
                    continue;
                const int fromTop = bottomUp ? image->GetHeight() - 1 - row : row;
                const float cx = imageRect.x + x;
                const float cy = imageRect.y + imageRect.height - 1 - fromTop;
                const bool in = cx >= clip.x - 2 && cx <= clip.x + clip.width + 2 && cy >= clip.y - 2 &&
                                cy <= clip.y + clip.height + 2;
                (in ? inside : outside) += 1;
            }
        image->Unlock();
        EXPECT_GT(inside, 0);
        EXPECT_EQ(0, outside);
    }
}

// The render core hands the layer back the pictures of a frame as they are,
// the view's own images, which its next frame draws again; whoever asks for
// the layer's frame (the headset, the frame metadata panel) gets read-only
// copies of them, made once.
TEST_F(ModelLayerTest, RenderedFrameIsHandedOutReadOnly)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(layer.Get());
    ASSERT_TRUE(stream);
    Ref<vk::server::IConstFramePile> none;
    ASSERT_EQ(0, stream->GetCurrentFrame(none.OutParam()));
    EXPECT_FALSE(none);

    Ref<qvl::IImage> pictures[2];
    for (int eye = 0; eye < 2; ++eye) {
        ASSERT_EQ(0, images->CreateImage(4, 2, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, pictures[eye].OutParam()));
        pictures[eye]->LockForWrite();
        std::memset(pictures[eye]->GetData(), eye == 0 ? 0x40 : 0xc0, 4 * 2 * 4);
        pictures[eye]->Unlock();
    }
    Ref<vk::server::IFramePileFactory2> piles = shellcore::Import<vk::server::IFramePileFactory2>("FramePileFactory");
    ASSERT_TRUE(piles);
    Ref<vk::server::IFramePile> rendered;
    ASSERT_EQ(0, piles->CreateStereoStack(pictures[0].Get(), pictures[1].Get(), nullptr, rendered.OutParam()));
    ASSERT_EQ(0, qvl::QueryRef<vk::IDataViewLayer1>(layer.Get())->SetRenderedFrame(rendered.Get()));

    Ref<vk::server::IConstFramePile> frame;
    ASSERT_EQ(0, stream->GetCurrentFrame(frame.OutParam()));
    ASSERT_TRUE(frame);
    ASSERT_EQ(2, frame->GetCount());
    for (int eye = 0; eye < 2; ++eye) {
        Ref<qvl::IConstImage> image = frame->GetConstImage(eye);
        ASSERT_TRUE(image);
        EXPECT_EQ(4, image->GetWidth());
        EXPECT_EQ(qvl::IO_BOTTOMLEFT, image->GetOrientation());
        EXPECT_EQ(eye == 0 ? 0x40 : 0xc0, static_cast<const uint8_t*>(image->GetData())[5]) << eye;
    }
    // The same frame asked for again is the same copy.
    Ref<vk::server::IConstFramePile> again;
    ASSERT_EQ(0, stream->GetCurrentFrame(again.OutParam()));
    EXPECT_EQ(frame.Get(), again.Get());
    // The view draws its next frame into the same pictures: the frame handed
    // out keeps the pixels it had.
    for (int eye = 0; eye < 2; ++eye) {
        pictures[eye]->LockForWrite();
        std::memset(pictures[eye]->GetData(), 0x11, 4 * 2 * 4);
        pictures[eye]->Unlock();
        EXPECT_EQ(eye == 0 ? 0x40 : 0xc0, static_cast<const uint8_t*>(frame->GetConstImage(eye)->GetData())[5]) << eye;
    }
}

// A pass of no pixels, or a zoom of nothing, shows no canvas: the renderer
// draws nothing there, and nothing fails.
TEST_F(ModelLayerTest, PassesWithoutAreaDrawNothing)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    AimCameras(layer.Get());
    const struct {
        vk::RectF viewport;
        float scale;
    } passes[] = {{{0, 0, 0, 240}, 1}, {{0, 0, 320, 0}, 1}, {{0, 0, 320, 240}, 0}};
    for (const auto& pass : passes) {
        Ref<CViewContext> context(new CViewContext(vk::FRAME_MONO_LEFT, pass.viewport, pass.scale));
        Ref<vk::ICamera> camera;
        vk::RectF visible{1, 1, 1, 1};
        EXPECT_EQ(0, layer->GetCameraForContext(context.Get(), camera.OutParam(), &visible));
        EXPECT_TRUE(camera);
        Ref<qvl::IImage> image;
        vk::RectF rect{};
        vk::RectF clip{};
        EXPECT_EQ(0, Ref<vk::IDataViewLayer2>(layer.Get())->Render(context.Get(), image.OutParam(), &rect, &clip));
        EXPECT_FALSE(image);
    }
}

TEST_F(ModelLayerTest, CameraOfEachFrameAndTheCanvasItShows)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    const double left[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    const double right[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    const double main[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    layer->SetManualLeftCameraMatrix(left);
    layer->SetManualRightCameraMatrix(right);
    layer->SetMainCameraMatrix(main);
    for (auto [frame, x] : {std::pair{1, 1.0}, {4, 1.0}, {2, 2.0}, {5, 2.0}, {3, 3.0}}) {
        Ref<CViewContext> context(new CViewContext(frame, vk::RectF{0, 0, 800, 600}, 2, 10, -5));
        Ref<vk::ICamera> camera;
        vk::RectF visible{};
        ASSERT_EQ(0, layer->GetCameraForContext(context.Get(), camera.OutParam(), &visible));
        double view[16];
        camera->GetViewMatrix(view);
        EXPECT_EQ(x, view[12]) << frame;
        EXPECT_FLOAT_EQ(-210, visible.x);
        EXPECT_FLOAT_EQ(-145, visible.y);
        EXPECT_FLOAT_EQ(400, visible.width);
        EXPECT_FLOAT_EQ(300, visible.height);
    }
    Ref<CViewContext> other(new CViewContext(7, vk::RectF{0, 0, 800, 600}));
    Ref<vk::ICamera> camera;
    vk::RectF visible{};
    EXPECT_EQ(-7, layer->GetCameraForContext(other.Get(), camera.OutParam(), &visible));
}

TEST_F(ModelLayerTest, MatrixSettersRaiseTransformsChangedOnlyOnAChange)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    layer->TransformsChanged(events.Get(), 0, true);
    layer->TransformsStateChanged(events.Get(), 0, true);
    Ref<coop::ICooperable>(layer.Get())->StateChanged(events.Get(), 0, true);
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -7, 1};
    ASSERT_EQ(0, layer->SetMainCameraMatrix(moved));
    EXPECT_EQ(1, events->Count("TransformsChanged"));
    EXPECT_EQ(1, events->Count("StateChanged"));
    EXPECT_EQ(0, events->Count("TransformsStateChanged"));
    const size_t at =
        std::find(events->events.begin(), events->events.end(), "TransformsChanged") - events->events.begin();
    Ref<vk::I3DModelTransformsData> data = qvl::QueryRef<vk::I3DModelTransformsData>(events->arguments[at].Get());
    ASSERT_TRUE(data);
    int kind = -1;
    data->GetMatrixKind(&kind);
    EXPECT_EQ(vk::kMainView, kind);
    EXPECT_EQ(-7, Matrix(layer.Get())[14]);
    events->events.clear();
    ASSERT_EQ(0, layer->SetMainCameraMatrix(moved));
    EXPECT_TRUE(events->events.empty());
    layer->TransformsChanged(events.Get(), 0, false);
    layer->TransformsStateChanged(events.Get(), 0, false);
    Ref<coop::ICooperable>(layer.Get())->StateChanged(events.Get(), 0, false);
}

// With the cooperative mode a camera change is stored at once and published;
// the room's answer, the same state, changes nothing more.
TEST_F(ModelLayerTest, CooperativeCameraChangeIsStoredAtOnceAndPublished)
{
    shelltest::CoreImport("SharedSession", images.Get());
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    Ref<coop::ICooperable>(layer.Get())->StateChanged(events.Get(), 0, true);
    layer->TransformsChanged(events.Get(), 0, true);
    layer->TransformsStateChanged(events.Get(), 0, true);
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -7, 1};
    ASSERT_EQ(0, layer->SetMainCameraMatrix(moved));
    EXPECT_EQ(-7, Matrix(layer.Get())[14]);
    EXPECT_EQ(1, events->Count("TransformsChanged"));
    ASSERT_EQ(1, events->Count("StateChanged"));
    const size_t at = std::find(events->events.begin(), events->events.end(), "StateChanged") - events->events.begin();
    qvl::NotifyData answer{nullptr, coop::ICooperable::IID(), "StateChanged", events->arguments[at].Get(), 0};
    Ref<coop::ICooperable>(layer.Get())->SetCooperativeState(answer);
    EXPECT_EQ(-7, Matrix(layer.Get())[14]);
    EXPECT_EQ(1, events->Count("TransformsChanged"));
    EXPECT_EQ(0, events->Count("TransformsStateChanged"));
    Ref<coop::ICooperable>(layer.Get())->StateChanged(events.Get(), 0, false);
    layer->TransformsChanged(events.Get(), 0, false);
    layer->TransformsStateChanged(events.Get(), 0, false);
}

// A saved view: cameras, orbit and the renderer's settings travel through
// JSON, and applying them to a new layer restores the renderer's style with
// the wire culling the user chose (kept while the style is not the wire).
TEST_F(ModelLayerTest, SavedStateRestoresCamerasOrbitAndRendererSettings)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    layer->SetManualRightCameraMatrix(moved);
    Ref<vk::I3DRenderer1> renderer;
    layer->GetRenderer(renderer.OutParam());
    Ref<vk::IFastGenericOSGRenderer>(renderer.Get())->SetRenderModeOptions(1, 1);
    Ref<vk::IFastGenericOSGRenderer>(renderer.Get())->SetRenderMode(3);
    Ref<vk::IDataViewLayerState> saved;
    ASSERT_EQ(0, Ref<vk::IDataViewLayer>(layer.Get())->GetState(saved.OutParam()));
    Ref<vk::I3DModelDataViewLayerState3> withOrbit(saved.Get());
    withOrbit->SetOrbitMatrix(2, moved);
    const std::string text = Serialized(saved.Get());
    EXPECT_NE(std::string::npos, text.find("\"rendererFactoryCLSID\":\"com.velquor.vk.COSGRenderer/1.0\"")) << text;
    EXPECT_NE(std::string::npos, text.find("\"RendererSettings\":{\"serid\":\"com.velquor.vk.COSGRendererState/1.0\""))
        << text;

    Ref<vk::IDataViewLayerState1> restored = Deserialized(text);
    ASSERT_TRUE(restored);
    Ref<vk::I3DModelDataViewLayer7> next = NewLayer();
    Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    next->TransformsStateChanged(events.Get(), 0, true);
    ASSERT_EQ(0, Ref<vk::IDataViewLayer>(next.Get())->SetState(restored.Get()));
    EXPECT_EQ(1, events->Count("TransformsStateChanged"));
    double right[16];
    next->GetManualRightCameraMatrix(right);
    EXPECT_EQ(6, right[14]);
    Ref<vk::I3DRenderer1> nextRenderer;
    next->GetRenderer(nextRenderer.OutParam());
    int32_t options = 0;
    Ref<vk::IFastGenericOSGRenderer>(nextRenderer.Get())->GetRenderModeOptions(1, &options);
    EXPECT_EQ(1, options);
    int32_t mode = 0;
    Ref<vk::IFastGenericOSGRenderer>(nextRenderer.Get())->GetRenderMode(&mode);
    EXPECT_EQ(3, mode);
    next->TransformsStateChanged(events.Get(), 0, false);
}

TEST_F(ModelLayerTest, StateRejectsAnOrbitMatrixOfTheWrongSize)
{
    Ref<C3DModelDataViewLayerState> state(new C3DModelDataViewLayerState());
    const double moved[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    state->SetOrbitMatrix(3, moved);
    std::string text = Serialized(static_cast<vk::IDataViewLayerState1*>(state.Get()));
    const size_t at = text.find("\"orbitRotationMatrix\":[");
    ASSERT_NE(std::string::npos, at) << text;
    const size_t open = text.find('[', at);
    text.replace(open, text.find(']', open) - open + 1, "[1,2,3,4,5,6,7,8,9]");
    EXPECT_FALSE(Deserialized(text));
}
