// A picture layer in a real data view under Mesa's llvmpipe: a PNG written
// by Python's OpenCV, loaded by the picture loader, made into a layer by the
// application host and read back from the frame buffer at scale 1.
#include "LayerTestDoubles.h"
#include "ViewTestRig.h"

#include "layers/PictureDataViewLayer.h"
#include "layers/VideoDataViewLayer.h"

#include <PictureKitWiring.h>
#include <BufferPool.h>
#include <FixedProxy.h>
#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#include <VideoDataController.h>
#include <VideoDataLoader.h>
#include <VideoDataMovie.h>
#include <VideoDataState.h>
#include <vk/IMetadataFactory.h>

#include <ImageFactory.h>
#include <ImageLoader.h>
#include <PictureKit.h>

#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace viewtest;

namespace {

constexpr int kViewWidth = 200;
constexpr int kViewHeight = 100;
constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 48;

// The picture's colour at a pixel counted from its top-left corner; the
// Python writer uses the same formula.
Rgba PictureColour(int x, int y)
{
    // Each channel wraps at 256. The bottom right pixel (63, 47) has red 456 & 255 = 200, green
    // 481 & 255 = 225 and blue 580 & 255 = 68. A change here must be made in the script of
    // WritePng too.
    return Rgba{uint8_t((x * 5 + y * 3) & 255), uint8_t((x * 7 + 40) & 255), uint8_t((y * 11 + x) & 255), 255};
}

// One frame of the view into the back buffer, rows from the bottom.
std::vector<Rgba> Frame(CDataViewWidget* widget)
{
    // The GL calls below act on whichever context is current, so the widget's own has to be made
    // current first.
    widget->makeCurrent();
    // An ASSERT cannot stand in a function that returns a value, so a failed render is only
    // recorded and the pixels are read regardless.
    EXPECT_EQ(0, widget->RenderDataView(vk::RectF{0, 0, float(kViewWidth), float(kViewHeight)}));
    std::vector<Rgba> pixels(kViewWidth * kViewHeight);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, which lets callers find a pixel at row * kViewWidth +
    // column.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kViewWidth, kViewHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Returns the path of the finished picture, or an empty string when the script fails, for instance
// because numpy or cv2 is not installed.
std::string WritePng()
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "layer-view";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "picture.png").string();
    const std::string script = folder / "write_png.py";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python is started on it. OpenCV stores pixels as blue, green, red, hence the formulas
    // stand in the reverse order of PictureColour.
    std::ofstream(script) << "import sys\nimport numpy as np\nimport cv2\n"
                             "w, h = "
                          << kPictureWidth << ", " << kPictureHeight
                          << "\n"
                             "img = np.zeros((h, w, 3), np.uint8)\n"
                             "for y in range(h):\n"
                             "    for x in range(w):\n"
                             "        img[y, x] = [(y * 11 + x) & 255, (x * 7 + 40) & 255, (x * 5 + y * 3) & 255]\n"
                             "sys.exit(0 if cv2.imwrite(sys.argv[1], img) else 1)\n";
    if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str()) != 0)
        return std::string();
    return path;
}

// The image utilities on `images`, wired into the application as the views
// reach them; 0 once the kit is ready.
int WireImageUtils(Wiring& wiring, qvl::IImageFactory* images, qvl::Ref<PictureKit::CPictureKit>* kit)
{
    PictureKit::CPictureKit::GetInstance(kit);
    const char* bin = std::getenv("QVL_BIN_DIR");
    // All the imports the component manager hands the kit: a picture opens
    // only with its metadata read.
    const int status = testing_support::WirePictureKit(kit->Get(), images, bin != nullptr ? bin : "");
    // The kit is published whatever the status was, so callers have to check the returned value
    // before they go on.
    wiring.Set("ImageUtils", static_cast<PictureKit::IPictureKit3*>(kit->Get()));
    return status;
}

}  // namespace

// Takes a picture the whole way from file to loader, layer, view and frame buffer, then compares
// every pixel of the view, the background included, with the formula that produced the file.
TEST(LayerInView, PngPictureIsShownPixelExactAtScaleOne)
{
    if (!StereoPlugins())
        GTEST_SKIP() << "stereo output plug-ins not built";
    const std::string png = WritePng();
    ASSERT_FALSE(png.empty()) << "python3 with numpy and cv2 could not write the picture";

    Wiring wiring;
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    qvl::Ref<PictureKit::CPictureKit> kit;
    ASSERT_EQ(0, WireImageUtils(wiring, images.Get(), &kit));
    // Here the image factory itself serves as the pool; the movie test below registers a real
    // buffer pool under the same name.
    wiring.Set("ImagePool", images.Get());
    qvl::Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    loader->SetImport("Image", Services::proxy(images.Get()).Get());
    loader->SetImport("ImageUtils", Services::proxy(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());

    qvl::Ref<vk::IData> data;
    ASSERT_EQ(0, loader->LoadData(png.c_str(), data.OutParam()));
    qvl::Ref<vk::IDataViewLayer> layer;
    // The application makes the layer out of the loaded data, so the image imports have to be
    // registered with the wiring before this call.
    ASSERT_EQ(0, wiring.app->CreateDataViewLayer(data.Get(), layer.OutParam()));

    qvl::Ref<CDataView> view = NewView();
    ASSERT_EQ(0, view->AddLayer(layer.Get()));
    ASSERT_EQ(0, view->SetScale(1));
    const float noShift[2] = {0, 0};
    // With no shift the canvas origin falls on the centre of the view, which the coordinate
    // arithmetic of the comparison relies on.
    view->SetCanvasShift(noShift);
    CDataViewWidget* widget = view->Widget();
    widget->resize(kViewWidth, kViewHeight);
    widget->show();
    // Rendering waits until the window is really on screen; before that the widget may have no
    // usable GL context or frame buffer.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    widget->makeCurrent();
    // The steps of Frame are repeated here with an ASSERT, so that a failed render ends the test
    // instead of comparing meaningless pixels.
    ASSERT_EQ(0, widget->RenderDataView(vk::RectF{0, 0, float(kViewWidth), float(kViewHeight)}));
    std::vector<Rgba> pixels(kViewWidth * kViewHeight);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kViewWidth, kViewHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // The picture lies at x = -32 ... 32, y = -24 ... 24 on the canvas, one
    // unit per pixel; canvas y grows upwards, frame buffer rows from the bottom.
    int wrong = 0;
    // Only the first mismatch is described; the others are just counted, so a shifted picture
    // gives one readable message and not thousands.
    std::string first;
    for (int row = 0; row < kViewHeight; ++row) {
        for (int column = 0; column < kViewWidth; ++column) {
            // Moves the view's centre to the picture's centre. Column 68 gives x = 68 - 100 + 32 =
            // 0 and column 131 gives 63; in the same way rows 26 to 73 give fromBottom 0 to 47.
            const int x = column - kViewWidth / 2 + kPictureWidth / 2;
            const int fromBottom = row - kViewHeight / 2 + kPictureHeight / 2;
            const bool inside = x >= 0 && x < kPictureWidth && fromBottom >= 0 && fromBottom < kPictureHeight;
            // The picture counts its rows from the top, so the row is flipped: buffer row 26 has
            // fromBottom 0 and shows picture row 47. Outside the picture the view must be black.
            const Rgba want = inside ? PictureColour(x, kPictureHeight - 1 - fromBottom) : Rgba{0, 0, 0, 0};
            const Rgba got = pixels[row * kViewWidth + column];
            // Alpha is left out of the comparison, so the values 255 and 0 in `want` have no
            // effect on the result.
            if (got.r != want.r || got.g != want.g || got.b != want.b) {
                if (wrong++ == 0)
                    first = "(" + std::to_string(column) + ", " + std::to_string(row) + ") got " +
                            std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b) +
                            " want " + std::to_string(want.r) + "," + std::to_string(want.g) + "," +
                            std::to_string(want.b);
            }
        }
    }
    EXPECT_EQ(0, wrong) << "first at " << first;

    // The layer leaves the view while the services it was made with are still registered; only
    // then are they withdrawn.
    view->RemoveAllLayers();
    wiring.Unset("ImageUtils");
    wiring.Unset("ImagePool");
}

namespace {

// The width has to hold the 16 code blocks of 8 pixels, 128 in all, and must stay below the view's
// width so that none is cut off. The highest frame number, 99, needs just the lowest seven bits.
constexpr int kMovieWidth = 160;
constexpr int kMovieHeight = 64;
constexpr int kMovieFrames = 100;

// The frame number that the movie codes in its top row: one 8x8 block per
// bit, light for 1 and dark for 0; -1 when a block reads as neither.
int ShownIndex(const std::vector<Rgba>& pixels)
{
    // The movie is centred like the picture: left = 100 - 80 = 20 and topRow = 50 + 32 - 1 = 81,
    // counted from the bottom of the frame buffer. This holds at scale 1 without a shift.
    const int left = kViewWidth / 2 - kMovieWidth / 2;
    const int topRow = kViewHeight / 2 + kMovieHeight / 2 - 1;
    int index = 0;
    for (int bit = 0; bit < 16; ++bit) {
        // Samples near the middle of each block, away from its edges: row 77, at columns 24, 32
        // and so on up to 144.
        const Rgba p = pixels[(topRow - 4) * kViewWidth + left + bit * 8 + 4];
        // The leftmost block is the lowest bit, so frame 5 shows light, dark, light and then only
        // dark blocks. The wide gap between the limits 50 and 200 makes a blurred or misplaced
        // block give -1 and not a wrong number.
        if (p.r > 200 && p.g > 200 && p.b > 200)
            index |= 1 << bit;
        else if (!(p.r < 50 && p.g < 50 && p.b < 50))
            return -1;
    }
    return index;
}

// Wraps the object in a proxy before handing it over, as the picture test does by hand for its
// loader.
void SetImport(qvl::IImportsContainer* container, const char* property, qvl::IObject* object)
{
    container->SetImport(property, Services::proxy(object).Get());
}

}  // namespace

// Plays a movie whose frames carry their own number, so the pixels on screen tell which frame was
// drawn. That number is checked against the layer's controller and against the earlier samples.
TEST(LayerInView, LosslessMoviePlaysAndTheFrameNumberReadBackAdvances)
{
    if (!StereoPlugins())
        GTEST_SKIP() << "stereo output plug-ins not built";
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "layer-view";
    std::filesystem::create_directories(folder);
    const std::string movie = (folder / "index.mp4").string();
    const char* source = std::getenv("QVL_SOURCE_DIR");
    // The script that generates the movie lives in the source tree, so the test fails at once when
    // the variable is not set.
    ASSERT_NE(nullptr, source);
    const std::string make =
        std::string("/usr/bin/python3 '") + source + "/data/ClipSource/tests/make_index_movie.py' '" + movie + "' " +
        std::to_string(kMovieWidth) + " " + std::to_string(kMovieHeight) + " " + std::to_string(kMovieFrames) + " 25";
    ASSERT_EQ(0, std::system(make.c_str())) << make;

    Wiring wiring;
    // The video plug-in's imports, as the component manager gives them.
    qvl::Ref<qvl::ImageFactory> images;
    qvl::ImageFactory::GetInstance(&images);
    qvl::Ref<BufferPool::CBufferPool> pool(new BufferPool::CBufferPool());
    // The pool is given its image factory before it is handed to the loader and the application.
    pool->SetImageFactory(images.Get());
    qvl::Ref<vk::server::CFramePileFactory2> stacks;
    vk::server::CFramePileFactory2::GetInstance(&stacks);
    qvl::Ref<vk::server::CFramePileFactory> stacksV1;
    vk::server::CFramePileFactory::GetInstance(&stacksV1);
    Services& s = TheServices();
    // Both factory versions take the same two imports, so they are filled through their common
    // container interface.
    for (qvl::IImportsContainer* f :
         {static_cast<qvl::IImportsContainer*>(stacks.Get()), static_cast<qvl::IImportsContainer*>(stacksV1.Get())}) {
        SetImport(f, "CollectionFactory", s.collections.Get());
        SetImport(f, "SimpleMap", s.simpleMaps.Get());
    }
    qvl::Ref<vk::CVideoDataStateFactory> states;
    vk::CVideoDataStateFactory::GetInstance(&states);
    qvl::Ref<vk::CVideoDataControllerFactory> controllers;
    vk::CVideoDataControllerFactory::GetInstance(&controllers);
    qvl::Ref<vk::CVideoDataLoader> loader;
    vk::CVideoDataLoader::GetInstance(&loader);
    // The metadata selector where no metadata plug-in applies.
    struct NoMetadata : vk::IMetadataFactory2, qvl::ObjectImpl {
        QVL_IMPLEMENT_OBJECT(NoMetadata)
        int QueryInterface(const char* id, void** out) override
        {
            // All three identifiers are answered with the same IMetadataFactory2 pointer, so a
            // caller may ask for the older interface or for IObject.
            return qvl::QueryFromTable(id, out,
                                       {qvl::QueryPart<vk::IMetadataFactory2>(vk::IMetadataFactory2::IID(), this),
                                        qvl::QueryPart<vk::IMetadataFactory2>(vk::IMetadataFactory::IID(), this),
                                        qvl::QueryPart<vk::IMetadataFactory2>(qvl::IObject::IID(), this)});
        }
        int CreateReader(const char*, vk::IMetadataReader1**) override { return -1; }
        int CreateWriter(const char*, vk::IMetadataWriter3**) override { return -1; }
        // The comma expression stores false and then returns 0: the query succeeds with the answer
        // that there is no metadata, whereas creating a reader or writer fails.
        int HasMetadata(const char*, bool* out) override { return *out = false, 0; }
        int CreateReaderForFileSet(qvl::ICollection*, vk::IMetadataReader1**) override { return -1; }
        int Reserved() override { return -2; }
    };
    qvl::Ref<NoMetadata> noMetadata(new NoMetadata());
    // The casts here and below settle which interface pointer of the object is passed on as its
    // IObject.
    SetImport(loader.Get(), "MetadataFactory", static_cast<vk::IMetadataFactory2*>(noMetadata.Get()));
    SetImport(loader.Get(), "StringFactory", s.strings.Get());
    SetImport(loader.Get(), "CollectionFactory", s.collections.Get());
    SetImport(loader.Get(), "SimpleMapFactory", s.simpleMaps.Get());
    SetImport(loader.Get(), "VariantFactory", s.variants.Get());
    SetImport(loader.Get(), "ImageFactory", images.Get());
    SetImport(loader.Get(), "ImagePoolFactory", static_cast<BufferPool::IBufferPool1*>(pool.Get()));
    SetImport(loader.Get(), "FramePileFactory", static_cast<vk::server::IFramePileFactory2*>(stacks.Get()));
    SetImport(loader.Get(), "VideoStateFactory", static_cast<vk::IVideoDataStateFactory*>(states.Get()));
    SetImport(loader.Get(), "VideoDataControllerFactory",
              static_cast<vk::IVideoDataControllerFactory1*>(controllers.Get()));

    qvl::Ref<PictureKit::CPictureKit> kit;
    ASSERT_EQ(0, WireImageUtils(wiring, images.Get(), &kit));
    wiring.Set("ImagePool", static_cast<BufferPool::IBufferPool1*>(pool.Get()));
    wiring.Set("VideoDataControllerFactory", static_cast<vk::IVideoDataControllerFactory1*>(controllers.Get()));
    // Published layer states come back through the serializer, which finds
    // the video view state's factory by its format.
    qvl::Ref<layertest::CDeserializers> formats(new layertest::CDeserializers);
    formats->factories[vk::CVideoDataState::kFormatId] = static_cast<qvl::IDeserializable*>(states.Get());
    // The serializer belongs to the shared services, so this replaces its collection beyond this
    // test; the last lines put the usual one back.
    s.serializers->SetImport("DeserializersCollection", Services::proxy(formats.Get()).Get());

    qvl::Ref<clipsource::CVideoDataMovie> video(new clipsource::CVideoDataMovie(movie, false));
    // Checks that the file could be opened and has its full length before any layer is built on
    // it.
    ASSERT_EQ(kMovieFrames, video->GetFrameCount());
    // A plain movie, as the loader would find it without stereo markers.
    video->SetSplitType(vk::VIDEO_SPLIT_MONO, false);
    qvl::Ref<vk::IDataViewLayer> layer;
    ASSERT_EQ(0, wiring.app->CreateDataViewLayer(static_cast<vk::IVideoData7*>(video.Get()), layer.OutParam()));

    qvl::Ref<CDataView> view = NewView();
    ASSERT_EQ(0, view->AddLayer(layer.Get()));
    ASSERT_EQ(0, view->SetScale(1));
    CDataViewWidget* widget = view->Widget();
    widget->resize(kViewWidth, kViewHeight);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    // Nothing has started playback yet, so the first frame must be on screen. This also proves
    // that the code blocks can be read before their values are used to judge movement.
    EXPECT_EQ(0, ShownIndex(Frame(widget)));

    // Play at 25 frames a second through the layer's own published state.
    qvl::Ref<vk::IDataViewLayerState> state;
    ASSERT_EQ(0, layer->GetState(state.OutParam()));
    qvl::Ref<vk::IVideoDataViewState> playing = qvl::QueryRef<vk::IVideoDataViewState>(state.Get());
    ASSERT_TRUE(playing);
    playing->SetPlay(true)->SetFps(25);
    // The changes were made through `playing`, which is another interface of the same state
    // object, so handing back `state` applies them.
    ASSERT_EQ(0, layer->SetState(state.Get()));
    qvl::Ref<qvl::IObject> controllerObject;
    // The controller comes out as a plain IObject and has to be queried for the interface that
    // tells the frame index.
    qvl::QueryRef<vk::IVideoDataViewLayer1>(layer.Get())->GetController(controllerObject.OutParam());
    qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(controllerObject.Get());
    ASSERT_TRUE(controller);
    int last = 0;
    std::vector<int> seen;
    // Six waits of 120 ms come to about 0.72 s, or 18 frames at 25 a second. That is well short of
    // the 100 frames of the movie, so the end is not normally reached while sampling.
    for (int round = 0; round < 6; ++round) {
        // qWait keeps the Qt event loop running, so timers and queued events are still handled; a
        // plain sleep would block them on this thread.
        QTest::qWait(120);
        const int index = ShownIndex(Frame(widget));
        // A negative index means that a block was neither light nor dark, which is a drawing error
        // and not a matter of timing.
        ASSERT_GE(index, 0) << "the code blocks did not read cleanly";
        ASSERT_LT(index, kMovieFrames);
        // The picture on screen is the frame the layer's controller stands on.
        EXPECT_EQ(controller->GetFrameIndex(), index);
        seen.push_back(index);
        last = index;
    }
    EXPECT_GT(last, seen.front()) << "playback did not advance";
    // Neighbouring samples may be equal, since a slow machine can show one frame twice, but the
    // number must never go back. The check above demands real progress between the first and the
    // last sample.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);

    view->RemoveAllLayers();
    // The local reference is dropped as well as the view's, before the services used by the layer
    // are withdrawn.
    layer.Reset();
    wiring.Unset("ImageUtils");
    wiring.Unset("ImagePool");
    wiring.Unset("VideoDataControllerFactory");
    qvl::Ref<CDeserializableCollection> index;
    CDeserializableCollection::GetInstance(&index);
    // Puts the shared collection back in place of this test's own, so that later users of the
    // serializer do not depend on the formats registered here.
    s.serializers->SetImport("DeserializersCollection",
                             Services::proxy(static_cast<qvl::IDeserializableCollection*>(index.Get())).Get());
}
