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
    // The defaults describe an unzoomed, unpanned view, where one view pixel is one canvas unit.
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
    // Pixel rows count downwards while canvas y grows upwards, so y is flipped. The -1 puts the
    // lowest pixel row on the lower edge of the visible canvas: in an 800 x 600 viewport at zoom 2
    // with shift (10, -5), row 599 gives (300 - 599 - 1) / 2 + 5 = -145. A zoom of 0 yields
    // infinities or NaN, not an error code.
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

// Gives each test a model that went through a file, and a deserializer table that knows the 3D
// layer state. A fatal failure in SetUp keeps the test body from running, so the tests use the
// model without checking it again.
class ModelLayerTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        Ref<C3DModelDataViewLayerStateFactory> states;
        C3DModelDataViewLayerStateFactory::GetInstance(&states);
        // Deserialized finds the reader for a stored state through this table. One test later puts
        // its own reader under the same key to watch a load that fails.
        deserializers->factories[C3DModelDataViewLayerState::FormatId()] = states.Get();
        model = renderertest::ModelFile(renderertest::UnitCube().get(), (folder.Path() / "cube.stl").string());
        ASSERT_TRUE(model);
    }
    void TearDown() override
    {
        // Takes back the session that the cooperative test imports. It is done here because
        // TearDown also runs after a failed assertion, so the cooperative mode cannot leak into
        // the next test.
        shelltest::CoreImport("SharedSession", nullptr);
        LayerTest::TearDown();
    }

    // Goes through the layer factory, so the kind of layer is chosen from the data as in the
    // application. The checks use EXPECT because a fatal ASSERT needs a function that returns
    // void.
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
        // OSG multiplies row vectors from the left, so the scale on the right acts after the
        // projection. It stretches the range -1 ... 1 to -160 ... 160 across and -120 ... 120
        // upwards, which are the canvas units of a 320 x 240 view at zoom 1.
        const osg::Matrixd canvas = osg::Matrixd(projection) * osg::Matrixd::scale(kWidth / 2.0, kHeight / 2.0, 1);
        // Under the lock the six setters below store their matrices without publishing a state for
        // each one; clearing the lock publishes once for all of them.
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

    // Declared before the model, so it is destroyed after it and the fixture's reference to the
    // model goes before the folder that holds its file.
    qvltest::ScratchFolder folder{"model-layer"};
    Ref<vk::ITriModel1> model;
};

// The translation of these matrices is in elements 12 to 14, so tests read the camera's z shift as
// element 14.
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
    // A minor version above the newest one served is refused with -3: the layer answers
    // IDataViewLayer/1.5 but not 1.6, and IVideoStream/1.0 but not 1.1. Raising a version in the
    // layer means moving these ids.
    EXPECT_EQ(-3, layer->QueryInterface("com.velquor.vk.IDataViewLayer/1.6", &part));
    EXPECT_EQ(-3, layer->QueryInterface("com.velquor.vk.IMeasuredDataViewLayer/1.0", &part));
    EXPECT_EQ(-3, layer->QueryInterface("com.velquor.vk.IVideoStream/1.1", &part));
    // For the layer interfaces both the newest and the oldest minor version are asked, since
    // clients built against an older interface must still get an answer.
    for (const char* id : {"com.velquor.vk.IDataViewLayer/1.5", "com.velquor.vk.IDataViewLayer/1.0",
                           "com.velquor.vk.I3DModelDataViewLayer/2.5", "com.velquor.vk.I3DModelDataViewLayer/2.0",
                           "com.velquor.general.qvl.IObject/1.0", "com.velquor.general.qvl.IObjectBase/1.0",
                           "com.velquor.vk.coopplugin.ICooperable/1.0", "com.velquor.vk.IVideoStream/1.0",
                           "com.velquor.general.qvl.IUserDataContainer/1.0"}) {
        // The Ref takes over the reference a successful query hands out and releases it at the end
        // of each round.
        Ref<qvl::IObjectBase> answered;
        EXPECT_EQ(0, layer->QueryInterface(id, reinterpret_cast<void**>(answered.OutParam()))) << id;
        EXPECT_TRUE(answered) << id;
    }
    // One object whatever face is asked, and another layer is another object.
    Ref<vk::I3DModelDataViewLayer7> other = NewLayer();
    ASSERT_TRUE(other);
    Ref<vk::IDataViewLayer> face = qvl::QueryRef<vk::IDataViewLayer>(layer.Get());
    // Faces of one object can have different addresses under multiple inheritance, so identity is
    // tested with SameObject and not by comparing pointers.
    EXPECT_TRUE(qvl::SameObject(face.Get(), layer.Get()));
    EXPECT_FALSE(qvl::SameObject(layer.Get(), other.Get()));
    Ref<vk::I3DRenderer1> renderer;
    ASSERT_EQ(0, layer->GetRenderer(renderer.OutParam()));
    ASSERT_TRUE(renderer);
    Ref<qvl::IString> classId;
    renderer->GetClassId(classId.OutParam());
    EXPECT_STREQ("com.velquor.vk.COSGRenderer/1.0", classId->GetString());
    // An unknown class id fails with -1 and must not cost the layer its renderer: after the return
    // to the default, the renderer is the very object seen before.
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
    // The layer and its cameras are shared by all five styles; only the render mode changes
    // between rounds, and the trace names the mode in a failure.
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(0, styles->SetRenderMode(mode));
        Ref<CViewContext> context(new CViewContext(vk::FRAME_MONO_LEFT, vk::RectF{0, 0, kWidth, kHeight}));
        Ref<qvl::IImage> image;
        vk::RectF imageRect{};
        vk::RectF clip{};
        ASSERT_EQ(0, view->Render(context.Get(), image.OutParam(), &imageRect, &clip));
        ASSERT_TRUE(image);
        // The image covers the whole viewport, not just the model: 320 pixels at zoom 1 are canvas
        // x from -160 on. The clip rectangle is the smaller part in which the model lies.
        EXPECT_FLOAT_EQ(-kWidth / 2.0f, imageRect.x);
        EXPECT_FLOAT_EQ(kWidth, imageRect.width);
        // The cube's square around the canvas origin.
        EXPECT_GT(clip.width, 20);
        // The cube is centred on the axis the cameras look along, so the middle of its clip
        // rectangle must be the canvas origin, give or take two units for rounding to pixels.
        EXPECT_NEAR(0, clip.x + clip.width / 2, 2);
        EXPECT_NEAR(0, clip.y + clip.height / 2, 2);
        const bool bottomUp = image->GetOrientation() == qvl::IO_BOTTOMLEFT;
        int inside = 0;
        int outside = 0;
        // The lock is held over both the saving of the picture and the pixel loop, because both
        // read through the raw pointer taken here.
        image->LockForRead();
        const auto* bytes = static_cast<const unsigned char*>(image->GetConstData());
        renderertest::KeepPicture(bytes, image->GetWidth(), image->GetHeight(), image->GetStride(), bottomUp,
                                  "layer-mode-" + std::to_string(mode));
        for (int row = 0; row < image->GetHeight(); ++row)
            for (int x = 0; x < image->GetWidth(); ++x) {
                const unsigned char* p = bytes + row * image->GetStride() + x * 4;
                // Only a pixel with all four bytes zero counts as untouched background; one that
                // is black but has alpha counts as drawn.
                if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0)
                    continue;
                // Rows are turned to count from the top whichever way the image is stored. In a
                // bottom-up image of 240 rows, row 0 becomes 239, and with an image rectangle
                // starting at y = -120 its canvas y is -120 + 240 - 1 - 239 = -120.
                const int fromTop = bottomUp ? image->GetHeight() - 1 - row : row;
                const float cx = imageRect.x + x;
                const float cy = imageRect.y + imageRect.height - 1 - fromTop;
                // A margin of two units allows for edge pixels that rasterising places just beyond
                // the computed rectangle.
                const bool in = cx >= clip.x - 2 && cx <= clip.x + clip.width + 2 && cy >= clip.y - 2 &&
                                cy <= clip.y + clip.height + 2;
                (in ? inside : outside) += 1;
            }
        image->Unlock();
        // Without this check an empty image would pass, as it has no pixel outside either.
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
    // Before the first frame the call succeeds and gives an empty reference, so callers have to
    // test the frame and not just the return code.
    ASSERT_EQ(0, stream->GetCurrentFrame(none.OutParam()));
    EXPECT_FALSE(none);

    Ref<qvl::IImage> pictures[2];
    // Each eye is filled with its own byte, 32 bytes for 4 x 2 RGBA pixels, so swapped eyes would
    // show. Every byte of a picture is alike, so looking at one of them, number 5, is enough.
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
    // The frame goes in as a writable pile and comes out of the stream as a const one; that step
    // is where the read-only copies are made.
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
        // If the frame handed out shared its memory with these pictures, byte 5 would now read
        // 0x11 for both eyes.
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
    // No width, no height, and a full viewport at zoom 0: each of them leaves no visible canvas,
    // and the last one would also divide by zero in a conversion to canvas units.
    const struct {
        vk::RectF viewport;
        float scale;
    } passes[] = {{{0, 0, 0, 240}, 1}, {{0, 0, 320, 0}, 1}, {{0, 0, 320, 240}, 0}};
    for (const auto& pass : passes) {
        Ref<CViewContext> context(new CViewContext(vk::FRAME_MONO_LEFT, pass.viewport, pass.scale));
        Ref<vk::ICamera> camera;
        vk::RectF visible{1, 1, 1, 1};
        // The camera is still handed out for a pass without area, so callers need no special case
        // for it. The visible rectangle is passed but its content is not checked.
        EXPECT_EQ(0, layer->GetCameraForContext(context.Get(), camera.OutParam(), &visible));
        EXPECT_TRUE(camera);
        Ref<qvl::IImage> image;
        vk::RectF rect{};
        vk::RectF clip{};
        EXPECT_EQ(0, Ref<vk::IDataViewLayer2>(layer.Get())->Render(context.Get(), image.OutParam(), &rect, &clip));
        // Success with an empty image is the sign for nothing to draw, unlike a stopped renderer,
        // where Render returns -1.
        EXPECT_FALSE(image);
    }
}

TEST_F(ModelLayerTest, CameraOfEachFrameAndTheCanvasItShows)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    // The matrices are identities that differ only in the x translation, 1 for left, 2 for right
    // and 3 for main, so element 12 of a returned view matrix tells which camera was used.
    const double left[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    const double right[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    const double main[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    layer->SetManualLeftCameraMatrix(left);
    layer->SetManualRightCameraMatrix(right);
    layer->SetMainCameraMatrix(main);
    // Frame codes 1 and 4 must select the left camera, 2 and 5 the right one and 3 the main one.
    for (auto [frame, x] : {std::pair{1, 1.0}, {4, 1.0}, {2, 2.0}, {5, 2.0}, {3, 3.0}}) {
        Ref<CViewContext> context(new CViewContext(frame, vk::RectF{0, 0, 800, 600}, 2, 10, -5));
        Ref<vk::ICamera> camera;
        vk::RectF visible{};
        ASSERT_EQ(0, layer->GetCameraForContext(context.Get(), camera.OutParam(), &visible));
        double view[16];
        camera->GetViewMatrix(view);
        EXPECT_EQ(x, view[12]) << frame;
        // At zoom 2 the 800 x 600 viewport shows 400 x 300 canvas units. Its left edge is -400 / 2
        // - 10 = -210 and its lower edge -300 / 2 + 5 = -145: the shift is subtracted after the
        // division by the zoom.
        EXPECT_FLOAT_EQ(-210, visible.x);
        EXPECT_FLOAT_EQ(-145, visible.y);
        EXPECT_FLOAT_EQ(400, visible.width);
        EXPECT_FLOAT_EQ(300, visible.height);
    }
    Ref<CViewContext> other(new CViewContext(7, vk::RectF{0, 0, 800, 600}));
    Ref<vk::ICamera> camera;
    vk::RectF visible{};
    // A frame code that belongs to no camera is refused with -7; there is no fallback to the main
    // camera.
    EXPECT_EQ(-7, layer->GetCameraForContext(other.Get(), camera.OutParam(), &visible));
}

TEST_F(ModelLayerTest, MatrixSettersRaiseTransformsChangedOnlyOnAChange)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    // One log receives all three events, so their counts can be compared and a single check for an
    // empty log covers them all.
    layer->TransformsChanged(events.Get(), 0, true);
    layer->TransformsStateChanged(events.Get(), 0, true);
    Ref<coop::ICooperable>(layer.Get())->StateChanged(events.Get(), 0, true);
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -7, 1};
    ASSERT_EQ(0, layer->SetMainCameraMatrix(moved));
    EXPECT_EQ(1, events->Count("TransformsChanged"));
    EXPECT_EQ(1, events->Count("StateChanged"));
    // A setter reports the one matrix it changed. "TransformsStateChanged" is kept for a whole
    // state being applied, so it must stay silent here.
    EXPECT_EQ(0, events->Count("TransformsStateChanged"));
    // The log keeps names and arguments in parallel lists, so the position of a name is also that
    // of its argument.
    const size_t at =
        std::find(events->events.begin(), events->events.end(), "TransformsChanged") - events->events.begin();
    Ref<vk::I3DModelTransformsData> data = qvl::QueryRef<vk::I3DModelTransformsData>(events->arguments[at].Get());
    ASSERT_TRUE(data);
    int kind = -1;
    data->GetMatrixKind(&kind);
    EXPECT_EQ(vk::kMainView, kind);
    EXPECT_EQ(-7, Matrix(layer.Get())[14]);
    events->events.clear();
    // Setting the stored matrix again succeeds but raises nothing. Without this, two parties that
    // mirror each other's changes could echo them without end.
    ASSERT_EQ(0, layer->SetMainCameraMatrix(moved));
    EXPECT_TRUE(events->events.empty());
    // The subscriptions are taken back while the log is still alive; as the later local it is
    // released before the layer.
    layer->TransformsChanged(events.Get(), 0, false);
    layer->TransformsStateChanged(events.Get(), 0, false);
    Ref<coop::ICooperable>(layer.Get())->StateChanged(events.Get(), 0, false);
}

// With the cooperative mode a camera change is stored at once and published;
// the room's answer, the same state, changes nothing more.
TEST_F(ModelLayerTest, CooperativeCameraChangeIsStoredAtOnceAndPublished)
{
    // The import is in place before the layer is made. The image factory serves as the session
    // object, as the test itself makes no call on it.
    shelltest::CoreImport("SharedSession", images.Get());
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    Ref<coop::ICooperable>(layer.Get())->StateChanged(events.Get(), 0, true);
    layer->TransformsChanged(events.Get(), 0, true);
    layer->TransformsStateChanged(events.Get(), 0, true);
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -7, 1};
    ASSERT_EQ(0, layer->SetMainCameraMatrix(moved));
    // Read before any answer has been given: the local camera does not wait for the room.
    EXPECT_EQ(-7, Matrix(layer.Get())[14]);
    EXPECT_EQ(1, events->Count("TransformsChanged"));
    // Fatal, because the argument of this event is used below as the room's answer.
    ASSERT_EQ(1, events->Count("StateChanged"));
    const size_t at = std::find(events->events.begin(), events->events.end(), "StateChanged") - events->events.begin();
    // The answer carries the very state object the layer published, so applying it meets equal
    // matrices and must raise no further transform event.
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
    // The option is set for mode 1 and then mode 3 is selected, so the saved settings must hold
    // the options of a mode that is not the current one.
    Ref<vk::IFastGenericOSGRenderer>(renderer.Get())->SetRenderModeOptions(1, 1);
    Ref<vk::IFastGenericOSGRenderer>(renderer.Get())->SetRenderMode(3);
    Ref<vk::IDataViewLayerState> saved;
    ASSERT_EQ(0, Ref<vk::IDataViewLayer>(layer.Get())->GetState(saved.OutParam()));
    // The orbit matrix is written to the saved state and not to the layer, since the state object
    // is what gets serialized next.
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
    // Applying a saved state raises one event for the whole set of matrices, not one for each
    // matrix that differs.
    ASSERT_EQ(0, Ref<vk::IDataViewLayer>(next.Get())->SetState(restored.Get()));
    EXPECT_EQ(1, events->Count("TransformsStateChanged"));
    double right[16];
    next->GetManualRightCameraMatrix(right);
    // Element 14 of the saved right camera is 6, while an identity matrix would have 0 there.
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
    // The range runs from the opening bracket to the first closing one, both included, hence the +
    // 1. That bracket ends the array because the matrix is written as a flat list of numbers.
    text.replace(open, text.find(']', open) - open + 1, "[1,2,3,4,5,6,7,8,9]");
    // Nine elements are not padded or taken as a 3 x 3 rotation: the whole state is refused and
    // the caller gets an empty reference.
    EXPECT_FALSE(Deserialized(text));
}

namespace {

// Reads a stored 3D state into a state the test holds, so that what a
// failing read leaves behind can be seen.
class CLoadInto : public qvl::IDeserializable, public qvl::ObjectImpl {
public:
    // The reader keeps its own reference to the target, so the deserializer table may hold on to
    // it for the rest of the test.
    explicit CLoadInto(C3DModelDataViewLayerState* target) : target(target) {}
    QVL_IMPLEMENT_OBJECT(CLoadInto)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this)});
    }
    // Reports the target's format id, so the deserializer takes this reader for the ordinary one
    // of the 3D state.
    int GetFormatId(qvl::IString** out) override { return target->GetFormatId(out); }
    int Deserialize(qvl::IDeserializer* in, qvl::IObject** out) override
    {
        // The return code is kept apart because Deserialized gives only an object back. The target
        // is handed out even when the load failed, and the caller owns that reference through
        // Detach.
        result = target->Load(in);
        *out = Ref<qvl::IObject>(static_cast<vk::IDataViewLayerState1*>(target.Get())).Detach();
        return result;
    }
    Ref<C3DModelDataViewLayerState> target;
    // Starts at 1, a value that neither load in the test is expected to leave, so a reader that
    // was never called cannot pass for a result of 0 or -1.
    int result = 1;
};

std::vector<double> OrbitOf(vk::I3DModelDataViewLayerState3* state, int index)
{
    std::vector<double> m(16);
    state->GetOrbitMatrix(index, m.data());
    return m;
}

const std::vector<double> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A data item that is a model and a picture at once.
class CModelAndPicture : public CPicture {
public:
    CModelAndPicture(qvl::IConstImage* image, vk::ITriModel1* model) : CPicture(image), model(model) {}
    int QueryInterface(const char* id, void** out) override
    {
        // Only the exact model id goes to the model; every other query, the object identity among
        // them, is answered by the picture.
        if (std::string(id) == vk::ITriModel1::IID())
            return model->QueryInterface(id, out);
        return CPicture::QueryInterface(id, out);
    }
    Ref<vk::ITriModel1> model;
};

}  // namespace

TEST_F(ModelLayerTest, StateWritesItsKeysInOrderAndKeepsWhatAFailedReadDidNotReach)
{
    Ref<C3DModelDataViewLayerState> fresh(new C3DModelDataViewLayerState());
    const std::string text = Serialized(static_cast<vk::IDataViewLayerState1*>(fresh.Get()));
    // Each element may be written as 1 or 1.0, since the number format is the serializer's choice
    // and not part of what is tested here.
    const std::string identity =
        "\\[1(\\.0)?,0(\\.0)?,0(\\.0)?,0(\\.0)?,0(\\.0)?,1(\\.0)?,0(\\.0)?,0(\\.0)?,0(\\.0)?,"
        "0(\\.0)?,1(\\.0)?,0(\\.0)?,0(\\.0)?,0(\\.0)?,0(\\.0)?,1(\\.0)?\\]";
    // The pieces are joined without gaps, so the pattern fixes the order of the keys and leaves no
    // room for an extra key between them. The search is not anchored, so text before and after is
    // allowed.
    std::string expected = "\"base_visible\":true,\"viewWidth\":100,\"viewHeight\":100";
    for (const char* key : {"mainCameraMatrix", "manualLeftCameraMatrix", "manualRightCameraMatrix",
                            "mainCameraProjMatrix", "manualLeftCameraProjMatrix", "manualRightCameraProjMatrix"})
        expected += std::string(",\"") + key + "\":" + identity;
    // No settings object: the serializer writes a missing object as nothing.
    expected += ",\"rendererFactoryCLSID\":\"\"";
    for (const char* key : {"orbitCenterMatrix", "orbitInverseCenterMatrix", "orbitRotationMatrix",
                            "orbitInverseRotationMatrix", "orbitDistanceMatrix", "orbitInverseDistanceMatrix"})
        expected += std::string(",\"") + key + "\":" + identity;
    EXPECT_TRUE(std::regex_search(text, std::regex(expected))) << text;
    Ref<qvl::IObject> settings;
    // A state without renderer settings answers with success and an empty reference, not with an
    // error.
    EXPECT_EQ(0, fresh->GetRendererSettings(settings.OutParam()));
    EXPECT_FALSE(settings);

    // A translation in the last row stays at positions 12 to 14.
    Ref<C3DModelDataViewLayerState> moved(new C3DModelDataViewLayerState());
    const double shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    moved->SetMainCameraMatrix(shifted);
    moved->SetOrbitMatrix(3, shifted);
    // The orbit indices follow the order of the keys: 0 and 1 are the centre and its inverse, 2
    // and 3 the rotation, 4 and 5 the distance. Setting 3 must not compute or change its partner
    // 2.
    EXPECT_EQ(kIdentity, OrbitOf(moved.Get(), 2));
    EXPECT_EQ(std::vector<double>(shifted, shifted + 16), OrbitOf(moved.Get(), 3));
    for (int other : {0, 1, 4, 5})
        EXPECT_EQ(kIdentity, OrbitOf(moved.Get(), other)) << other;
    std::string movedText = Serialized(static_cast<vk::IDataViewLayerState1*>(moved.Get()));
    // The pattern skips twelve elements and then wants 4, 5 and 6, so a transposed matrix, with
    // the translation in elements 3, 7 and 11, does not match.
    EXPECT_TRUE(std::regex_search(movedText, std::regex("\"mainCameraMatrix\":\\[([^,]*,){12}4(\\.0)?,5(\\.0)?,6")))
        << movedText;
    Ref<vk::I3DModelDataViewLayerState3> back(Deserialized(movedText).Get());
    ASSERT_TRUE(back);
    double main[16];
    back->GetMainCameraMatrix(main);
    EXPECT_EQ(std::vector<double>(shifted, shifted + 16), std::vector<double>(main, main + 16));

    // A rotation of nine elements stops the read there: the keys before it
    // are read, the rotation and those after it keep their values.
    Ref<C3DModelDataViewLayerState> target(new C3DModelDataViewLayerState());
    // Twice the identity, apart from the last element, equals neither the identity nor the shifted
    // matrix in the text, so a matrix that the read left alone can be told from one it wrote.
    const double held[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i)
        target->SetOrbitMatrix(i, held);
    std::string shortened = movedText;
    const size_t at = shortened.find("\"orbitRotationMatrix\":[");
    ASSERT_NE(std::string::npos, at);
    const size_t open = shortened.find('[', at);
    shortened.replace(open, shortened.find(']', open) - open + 1, "[1,2,3,4,5,6,7,8,9]");
    Ref<CLoadInto> into(new CLoadInto(target.Get()));
    // Takes the place of the reader SetUp registered, so from here on Deserialized loads into the
    // target and leaves its return code in the reader.
    deserializers->factories[C3DModelDataViewLayerState::FormatId()] = into.Get();
    Deserialized(shortened);
    EXPECT_EQ(-1, into->result);
    // Index 1 stands before the rotation in the text, so it has already been overwritten with the
    // stored identity when the load fails. There is no rollback: a failed load leaves a partly
    // filled state.
    EXPECT_EQ(kIdentity, OrbitOf(target.Get(), 1));
    for (int kept : {2, 3, 4, 5})
        EXPECT_EQ(std::vector<double>(held, held + 16), OrbitOf(target.Get(), kept)) << kept;

    // Renderer settings that cannot be read do not stop the orbit.
    std::string unknown = std::regex_replace(
        movedText, std::regex("\"rendererFactoryCLSID\":\"\","),
        "\"rendererFactoryCLSID\":\"\",\"RendererSettings\":{\"serid\":\"com.velquor.test.NoSuchState/1.0\"},");
    // Makes sure the pattern matched. Otherwise the settings would be absent and the load would
    // succeed without testing anything.
    ASSERT_NE(unknown, movedText);
    // Filled again, because the failed read above has already overwritten the first two matrices.
    for (int i = 0; i < 6; ++i)
        target->SetOrbitMatrix(i, held);
    Deserialized(unknown);
    EXPECT_EQ(0, into->result);
    // The orbit keys come after the settings object in the text, so finding the stored value here
    // shows that the read went on past the unreadable part.
    EXPECT_EQ(std::vector<double>(shifted, shifted + 16), OrbitOf(target.Get(), 3));
    EXPECT_EQ(kIdentity, OrbitOf(target.Get(), 2));

    // The value a changed matrix travels in.
    Ref<C3DModelTransformsData> data(new C3DModelTransformsData(4, shifted));
    int kind = -1;
    double out[16];
    EXPECT_EQ(0, data->GetMatrixKind(&kind));
    EXPECT_EQ(4, kind);
    EXPECT_EQ(0, data->GetMatrix(out));
    EXPECT_EQ(std::vector<double>(shifted, shifted + 16), std::vector<double>(out, out + 16));
}

TEST_F(ModelLayerTest, ChangesArePublishedUnlessLockedOrOnlyUpdated)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    Ref<coop::ICooperable> cooperable(layer.Get());
    Ref<vk::IDataViewLayer> view(layer.Get());
    cooperable->StateChanged(events.Get(), 0, true);
    layer->ViewportChanged(events.Get(), 0, true);
    layer->TransformsChanged(events.Get(), 0, true);
    view->Updated(events.Get(), 0, true);

    // The stored size again still raises "ViewportChanged" with the size.
    int width = 0, height = 0;
    layer->GetViewSize(&width, &height);
    // Unlike the matrix setters, the size setter does not compare with the stored value: the same
    // size is published and announced again.
    ASSERT_EQ(0, layer->SetViewSize(width, height));
    // Published once; without the cooperative mode the state comes straight
    // back, and applying its size raises "ViewportChanged" again.
    EXPECT_EQ(1, events->Count("StateChanged"));
    EXPECT_EQ(2, events->Count("ViewportChanged"));
    const size_t at =
        std::find(events->events.begin(), events->events.end(), "ViewportChanged") - events->events.begin();
    // The event carries an array of two integers, the width first and the height second.
    Ref<qvl::IVariantArray> size = qvl::QueryRef<qvl::IVariantArray>(events->arguments[at].Get());
    ASSERT_TRUE(size);
    int count = 0;
    size->GetCount(&count);
    ASSERT_EQ(2, count);
    for (int i = 0; i < 2; ++i) {
        Ref<qvl::IVariant> value;
        size->GetAt(i, value.OutParam());
        int number = -1;
        value->GetInt(&number);
        EXPECT_EQ(i == 0 ? width : height, number);
    }

    // Locked: changes raise their own events and publish nothing until the
    // lock is cleared, once.
    events->Clear();
    ASSERT_EQ(0, layer->SetUpdatesLocked(true));
    const double a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    const double b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    layer->SetManualLeftCameraMatrix(a);
    layer->SetManualRightCameraMatrix(b);
    // The lock holds back only the publishing; local listeners still hear of each of the two
    // changes at once.
    EXPECT_EQ(2, events->Count("TransformsChanged"));
    EXPECT_EQ(0, events->Count("StateChanged"));
    // Locking a locked layer is no release, so the pending changes stay unpublished.
    ASSERT_EQ(0, layer->SetUpdatesLocked(true));
    EXPECT_EQ(0, events->Count("StateChanged"));
    ASSERT_EQ(0, layer->SetUpdatesLocked(false));
    // Both camera changes travel in a single state. Clearing a lock that is already clear has
    // nothing pending and publishes nothing more.
    EXPECT_EQ(1, events->Count("StateChanged"));
    ASSERT_EQ(0, layer->SetUpdatesLocked(false));
    EXPECT_EQ(1, events->Count("StateChanged"));

    // Updated only: a change raises "Updated" with no argument instead.
    events->Clear();
    layer->SetUpdatedOnly(true);
    // The left camera holds matrix a from the locked part, so b is a real change; setting a again
    // would raise no event at all.
    layer->SetManualLeftCameraMatrix(b);
    EXPECT_EQ(0, events->Count("StateChanged"));
    ASSERT_EQ(1, events->Count("Updated"));
    const size_t updated = std::find(events->events.begin(), events->events.end(), "Updated") - events->events.begin();
    EXPECT_FALSE(events->arguments[updated]);
    layer->SetUpdatedOnly(false);

    cooperable->StateChanged(events.Get(), 0, false);
    layer->ViewportChanged(events.Get(), 0, false);
    layer->TransformsChanged(events.Get(), 0, false);
    view->Updated(events.Get(), 0, false);
}

TEST_F(ModelLayerTest, RenderersAreReusedUntilTheModelChanges)
{
    // The news of a changed model reaches the layer through the thread's message queue, which
    // PumpUntil works through below, so the queue must exist first.
    ASSERT_TRUE(qvl::platform::CreateThreadMessageQueue());
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<vk::I3DRenderer1> first;
    layer->GetRenderer(first.OutParam());
    ASSERT_TRUE(first);
    Ref<vk::I3DRenderer1> now;
    // Asking for the class already in use gives the same object and not a fresh renderer; the
    // failed request after it leaves that object in place too.
    EXPECT_EQ(0, layer->SetRendererByClassId("com.velquor.vk.COSGRenderer/1.0"));
    layer->GetRenderer(now.OutParam());
    EXPECT_EQ(first.Get(), now.Get());
    EXPECT_EQ(-1, layer->SetRendererByClassId("com.velquor.vk.NoSuchRenderer/1.0"));
    layer->GetRenderer(now.OutParam());
    EXPECT_EQ(first.Get(), now.Get());

    // The model changed: the renderers made so far are not reused.
    Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    Ref<vk::IDataViewLayer>(layer.Get())->Updated(events.Get(), 0, true);
    model->NotifyUpdated();
    // The layer's own "Updated" event tells that it has taken in the change. Asking for a renderer
    // before that could still give the old one.
    ASSERT_TRUE(PumpUntil([&] { return events->Count("Updated") > 0; }));
    Ref<vk::IDataViewLayer>(layer.Get())->Updated(events.Get(), 0, false);
    EXPECT_EQ(0, layer->SetRendererByClassId("com.velquor.vk.COSGRenderer/1.0"));
    layer->GetRenderer(now.OutParam());
    // The reference in first keeps the old renderer alive, so the new one cannot have been created
    // at the same address and the pointers are a valid test.
    EXPECT_NE(first.Get(), now.Get());

    // A stopped renderer draws no more passes.
    now->Stop();
    Ref<CViewContext> context(new CViewContext(vk::FRAME_MONO_LEFT, vk::RectF{0, 0, kWidth, kHeight}));
    Ref<qvl::IImage> image;
    vk::RectF rect{}, clip{};
    // A stopped renderer is an error for the caller, with -1 and no image.
    EXPECT_EQ(-1, Ref<vk::IDataViewLayer2>(layer.Get())->Render(context.Get(), image.OutParam(), &rect, &clip));
    EXPECT_FALSE(image);
}

TEST_F(ModelLayerTest, AppliedStatesRaiseTransformsStateChangedOnlyForAChange)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    // ApplyState is called on the concrete class. The cast is unchecked and relies on the factory
    // making this class for a model.
    auto* concrete = static_cast<C3DModelDataViewLayer*>(layer.Get());
    Ref<shelltest::CEventLog> events(new shelltest::CEventLog);
    layer->TransformsChanged(events.Get(), 0, true);
    layer->TransformsStateChanged(events.Get(), 0, true);
    Ref<vk::IDataViewLayerState> copy;
    ASSERT_EQ(0, Ref<vk::IDataViewLayer>(layer.Get())->GetState(copy.OutParam()));
    // Another face of the same state object: an orbit matrix set through copy further down is also
    // seen when same is applied.
    Ref<vk::IDataViewLayerState1> same(copy.Get());
    ASSERT_EQ(0, concrete->ApplyState(same.Get()));
    EXPECT_TRUE(events->events.empty());

    // One changed orbit centre: one "TransformsStateChanged", no camera event.
    const double centre[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};
    Ref<vk::I3DModelDataViewLayerState3>(copy.Get())->SetOrbitMatrix(0, centre);
    ASSERT_EQ(0, concrete->ApplyState(same.Get()));
    // The whole list is compared, so an additional event of either kind would fail the test, as
    // would a second one of the same name.
    EXPECT_EQ((std::vector<std::string>{"TransformsStateChanged"}), events->events);

    // A state of another kind of layer changes nothing.
    events->Clear();
    Ref<vk::IDataViewLayerState1> picture(new CPictureDataViewLayerState);
    // The kind of state is checked before anything is taken from it: the call fails with -1, and
    // the orbit centre applied before is still there afterwards.
    EXPECT_EQ(-1, concrete->ApplyState(picture.Get()));
    EXPECT_TRUE(events->events.empty());
    Ref<vk::IDataViewLayerState> after;
    Ref<vk::IDataViewLayer>(layer.Get())->GetState(after.OutParam());
    EXPECT_EQ(std::vector<double>(centre, centre + 16),
              OrbitOf(Ref<vk::I3DModelDataViewLayerState3>(after.Get()).Get(), 0));
    layer->TransformsChanged(events.Get(), 0, false);
    layer->TransformsStateChanged(events.Get(), 0, false);
}

TEST_F(ModelLayerTest, AModelThatIsAlsoAPictureGetsTheModelLayer)
{
    // The object answers both as a picture, with its 4 x 4 image, and as the cube model, so the
    // order in which the factory asks decides which layer it gets.
    Ref<CModelAndPicture> both(new CModelAndPicture(MakeImage(4, 4).Get(), model.Get()));
    Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
    Ref<vk::IDataViewLayer> layer;
    ASSERT_EQ(0, factory->CreateLayer(both->Data(), layer.OutParam()));
    // Only a 3D model layer answers this query, so a picture layer made from the same data would
    // fail here.
    EXPECT_TRUE(qvl::QueryRef<vk::I3DModelDataViewLayer7>(layer.Get()));
}
