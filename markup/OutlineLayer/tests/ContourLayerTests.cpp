// The contour layer: what it follows (containers, base layer, the video's
// frame), and what it paints for a pass.
#include "MarkupWiring.h"
#include "TestApplication.h"

#include <OutlineDataViewLayerFactory.h>
#include <OutlineLayersManager.h>
#include <VideoOrImageAndMarkupsViewBuilder.h>
#include <PenKitFactories.h>
#include <ToolsWiring.h>

#include <ImageFactory.h>
#include <OutlineData.h>
#include <vk/client/ISingleImageViewLayer.h>
#include <vk/IOutlineDataViewLayer.h>
#include <vk/IVideoDataController.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <qvl/Delivery.h>

#include <QOpenGLContext>

#include <cstdint>

#include <gtest/gtest.h>

using namespace markuptest;

namespace {

// A pass whose screen is the canvas shifted by (100, 50).
class CShiftedContext : public vk::IContext, public ObjectImpl {
public:
    explicit CShiftedContext(int frame) : frame(frame) {}
    QVL_IMPLEMENT_OBJECT(CShiftedContext)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<vk::IContext>(vk::IContext::IID(), this), QueryPart<vk::IContext>(IObject::IID(), this),
             QueryPart<vk::IContext>(IObjectBase::IID(), this)});
    }
    int GetPassKind(int* out) override
    {
        *out = vk::PASS_MONO_LEFT;
        return 0;
    }
    int GetFrame(int* out) override
    {
        *out = frame;
        return 0;
    }
    int GetViewport(vk::RectF* out) override
    {
        *out = vk::RectF{0, 0, 400, 300};
        return 0;
    }
    int GetVisibleCanvasRect(vk::RectF* out) override
    {
        *out = vk::RectF{-100, -50, 400, 300};
        return 0;
    }
    int GetScale(float* out) override
    {
        *out = 1;
        return 0;
    }
    int GetCanvasShift(float out[2]) override
    {
        out[0] = out[1] = 0;
        return 0;
    }
    int ScreenToCanvas(vk::PointF p, float out[2]) override
    {
        out[0] = p.x - 100;
        out[1] = p.y - 50;
        return 0;
    }
    int CanvasToScreen(vk::PointF p, float out[2]) override
    {
        out[0] = p.x + 100;
        out[1] = p.y + 50;
        return 0;
    }
    int frame;
};

// A video layer whose image pixels are canvas units shifted by (-10, -10),
// with its playback controller.
class CVideoLayer : public vk::IVideoDataViewLayer1,
                    public vk::ISingleImageViewLayer,
                    public vk::IVideoDataController,
                    public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoLayer)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<vk::IVideoDataViewLayer1>(vk::IVideoDataViewLayer1::IID(), this),
                               QueryPart<vk::ISingleImageViewLayer>(vk::ISingleImageViewLayer::IID(), this),
                               QueryPart<vk::IVideoDataController>(vk::IVideoDataController::IID(), this),
                               // Stands in for the layer interface: only identity and events are used.
                               QueryPart<vk::IVideoDataViewLayer1>("com.velquor.vk.IDataViewLayer/1.0", this),
                               QueryPart<vk::IVideoDataViewLayer1>(IObject::IID(), this),
                               QueryPart<vk::IVideoDataViewLayer1>(IObjectBase::IID(), this)});
    }
    int GetFrameText(bool, IString**) override { return 0; }
    int GetController(IObject** out) override
    {
        if (failController)
            return -1;
        *out = Ref<IObject>(static_cast<vk::IVideoDataController*>(this)).Detach();
        return 0;
    }
    int GetImageRect(vk::IContext*, vk::RectF*) override { return -2; }
    int ImageToCanvas(vk::IContext*, vk::PointF p, vk::PointF* out) override
    {
        *out = vk::PointF{p.x - 10, p.y - 10};
        return 0;
    }
    int CanvasToImage(vk::IContext*, vk::PointF, vk::PointF*) override { return -2; }
    void ImageRectChanged(INotifiable3*, uintptr_t, bool) override {}
    int GetCurrentFrame(bool, vk::server::IConstFramePile**) override { return -2; }
    int GetFrameNumber() override { return 100; }
    int GetFrameIndex() override { return frame; }
    bool StepForward(bool) override { return false; }
    bool StepBackward(bool) override { return false; }
    int GetViewState(vk::IVideoDataViewState**) override { return -2; }
    int SetViewState(vk::IVideoDataViewState*) override { return -2; }
    void SettingsStateChangedEvent(INotifiable3*, uintptr_t, bool) override {}
    void FrameNumberChangedEvent(INotifiable3*, uintptr_t, bool) override {}
    QVL_IMPLEMENT_EVENT(vk::IVideoDataController, FrameIndexChangedEvent, "FrameIndexChanged")
    void Step(int index)
    {
        frame = index;
        m_events.Fire(vk::IVideoDataController::IID(), "FrameIndexChanged",
                      static_cast<vk::IVideoDataController*>(this), VariantFactory::Instance()->CreateInt(index).Get());
    }
    vk::IDataViewLayer* AsLayer()
    {
        return reinterpret_cast<vk::IDataViewLayer*>(static_cast<vk::IVideoDataViewLayer1*>(this));
    }
    int frame = 12;
    bool failController = false;
};

// Walks a given list of containers; a step can be made to fail.
class CListIterator : public vk::I2dContourContainerIterator, public ObjectImpl {
public:
    QVL_IMPLEMENT_REFCOUNT(CListIterator)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<vk::I2dContourContainerIterator>(vk::I2dContourContainerIterator::IID(), this),
                               QueryPart<vk::I2dContourContainerIterator>(IObjectBase::IID(), this)});
    }
    int GetKey(int* frame, int* view) override
    {
        *frame = position;
        *view = 0;
        return 0;
    }
    int GetContainer(vk::I2dContourContainer** out) override
    {
        *out = Ref<vk::I2dContourContainer>(containers[position]).Detach();
        return 0;
    }
    int Next() override
    {
        ++position;
        return 0;
    }
    int IsEnd(bool* out) override
    {
        if (position == failIsEndAt)
            return -1;
        *out = position >= containers.size();
        return 0;
    }
    std::vector<Ref<vk::I2dContourContainer>> containers;
    size_t position = 0;
    size_t failIsEndAt = SIZE_MAX;
};

// A markup item whose containers are walked with a given iterator, or
// cannot be walked at all.
class CListedMarkup : public COutlineData {
public:
    QVL_IMPLEMENT_OBJECT(CListedMarkup)
    int CreateIterator(vk::I2dContourContainerIterator** out) override
    {
        if (!iterator)
            return -1;
        *out = Ref<vk::I2dContourContainerIterator>(iterator).Detach();
        return 0;
    }
    Ref<CListIterator> iterator;
};

class ContourLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layer draws with a GL context of its own.
        TestApplication();
        WireMarkup();
        static bool wired = false;
        if (!wired) {
            wired = true;
            Import<COutlineDataViewLayerFactory>("StringFactory", svctest::Strings().Get());
            Import<COutlineDataViewLayerFactory>("VariantFactory", VariantFactory::Instance().Get());
            Import<COutlineDataViewLayerFactory>("CollectionFactory",
                                                 static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get()));
            Import<COutlineDataViewLayerFactory>("ImageFactory",
                                                 static_cast<IImageFactory*>(Instance<ImageFactory>().Get()));
            Import<COutlineDataViewLayerFactory>("ColorFactory",
                                                 static_cast<vk::IColorFactory*>(Instance<CColorFactory>().Get()));
            Import<COutlineDataViewLayerFactory>("PenFactory", static_cast<IFactory*>(Instance<CPenFactory>().Get()));
            Import<COutlineDataViewLayerFactory>("BrushFactory",
                                                 static_cast<IFactory*>(Instance<CBrushFactory>().Get()));
        }
        markup = NewMarkup();
        markup->SetName("A");
        Ref<vk::IDataViewLayer> created;
        EXPECT_EQ(0, Instance<COutlineDataViewLayerFactory>()->CreateLayer(QueryRef<vk::IData>(markup.Get()).Get(),
                                                                           created.OutParam()));
        layer = QueryRef<vk::IDataViewLayer4>(created.Get());
        outline = QueryRef<vk::IOutlineDataViewLayer1>(created.Get());
        layer->Updated(events.Get(), 0, true);
        outline->FrameIndexChangedEvent(events.Get(), 0, true);
        outline->BaseLayerChangedEvent(events.Get(), 0, true);
    }
    void TearDown() override
    {
        layer->Updated(events.Get(), 0, false);
        outline->FrameIndexChangedEvent(events.Get(), 0, false);
        outline->BaseLayerChangedEvent(events.Get(), 0, false);
    }
    Ref<IImage> Render(int frame, vk::RectF* rect, int* result)
    {
        Ref<CShiftedContext> context(new CShiftedContext(frame));
        Ref<IImage> image;
        vk::RectF clip{};
        *result = layer->Render(context.Get(), image.OutParam(), rect, &clip);
        return image;
    }

    // The layers manager wired to the application of the wiring, following
    // the view of a first tab once its activation has been delivered.
    static Ref<toolstest::CTestView> FollowFirstView(toolstest::ToolsWiring& wiring)
    {
        Import<COutlineLayersManager>("Application", wiring.Application());
        EXPECT_EQ(0, Instance<COutlineLayersManager>()->Initialize());
        wiring.AddTab();
        toolstest::Pump();
        return wiring.firstViews.back();
    }

    // Another contour layer, of a markup of its own.
    static Ref<vk::IDataViewLayer> NewContourLayer()
    {
        Ref<vk::IDataViewLayer> created;
        EXPECT_EQ(0, Instance<COutlineDataViewLayerFactory>()->CreateLayer(QueryRef<vk::IData>(NewMarkup().Get()).Get(),
                                                                           created.OutParam()));
        return created;
    }
    static Ref<vk::IDataViewLayer> BaseOf(vk::IDataViewLayer* contour)
    {
        Ref<vk::IDataViewLayer> base;
        QueryRef<vk::IOutlineDataViewLayer1>(contour)->GetBaseLayer(base.OutParam());
        return base;
    }

    Ref<vk::IContour2dData> markup;
    Ref<vk::IDataViewLayer4> layer;
    Ref<vk::IOutlineDataViewLayer1> outline;
    Ref<CEventCounter> events{new CEventCounter()};
};

// Whether an OpenGL context can be made here at all: with Qt's off-screen
// platform and no display none can.
bool ContextsCanBeMade()
{
    static const bool made = [] {
        QOpenGLContext context;
        return context.create();
    }();
    return made;
}

// The draws that give a picture to look at, where a context can be made.
class ContourDrawingTest : public ContourLayerTest {
protected:
    void SetUp() override
    {
        ContourLayerTest::SetUp();
        if (!ContextsCanBeMade())
            GTEST_SKIP() << "no OpenGL context can be made here";
    }
};

TEST_F(ContourLayerTest, FollowsContainersAddedReplacedAndDeleted)
{
    Ref<IString> title;
    layer->GetTitle(title.OutParam());
    EXPECT_STREQ("A [2D Contours]", title->GetString());

    Ref<vk::I2dContourContainer> first = NewContainer();
    markup->SetContainer(0, 0, first.Get());
    PumpNotificationMessages();
    EXPECT_EQ(1, events->Count("Updated"));
    // Replaced under its key: the new container is followed, the old is not.
    Ref<vk::I2dContourContainer> second = NewContainer();
    markup->SetContainer(0, 0, second.Get());
    PumpNotificationMessages();
    events->Reset();
    first->Add(NewContour({1, 1}).Get());
    PumpNotificationMessages();
    EXPECT_EQ(0, events->Count("Updated"));
    second->Add(NewContour({1, 1}).Get());
    PumpNotificationMessages();
    EXPECT_EQ(1, events->Count("Updated"));
    markup->SetContainer(0, 0, nullptr);
    PumpNotificationMessages();
    events->Reset();
    second->Add(NewContour({2, 2}).Get());
    PumpNotificationMessages();
    EXPECT_EQ(0, events->Count("Updated"));
}

// A container that cannot be had ends the walk at creation with a check
// line; the layer is made all the same and follows the containers before it.
TEST_F(ContourLayerTest, AFailedWalkAtCreationIsReportedAndKeepsWhatWasFollowed)
{
    struct Case {
        const char* name;
        bool iterator;
        std::vector<bool> present;  // a container, or null, per step
        size_t failIsEndAt;
        std::vector<std::string> lines;
        std::vector<bool> followed;
    };
    const Case cases[] = {
        {"no iterator", false, {true}, SIZE_MAX, {"QVL_FORWARD_FAILURE"}, {false}},
        {"null container",
         true,
         {true, false, true},
         SIZE_MAX,
         {"QVL_RETURN_EPOINTER_IF_NULL", "QVL_FORWARD_FAILURE"},
         {true, false, false}},
        {"failed end test", true, {true, true}, 1, {"QVL_FORWARD_FAILURE"}, {true, false}},
        {"all followed", true, {true, true}, SIZE_MAX, {}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CListedMarkup> item(new CListedMarkup());
        std::vector<Ref<vk::I2dContourContainer>> containers;
        for (bool present : c.present)
            containers.push_back(present ? NewContainer() : Ref<vk::I2dContourContainer>());
        if (c.iterator) {
            item->iterator = new CListIterator();
            item->iterator->containers = containers;
            item->iterator->failIsEndAt = c.failIsEndAt;
        }
        testing::internal::CaptureStdout();
        Ref<vk::IDataViewLayer> created;
        const int result = Instance<COutlineDataViewLayerFactory>()->CreateLayer(
            QueryRef<vk::IData>(static_cast<vk::IContour2dData*>(item.Get())).Get(), created.OutParam());
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_EQ(0, result);
        ASSERT_TRUE(created);

        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = output.substr(start, end - start);
            lines.push_back(line.substr(0, line.find(": [")));
            EXPECT_NE(std::string::npos, line.find("OutlineDataViewLayer.cpp:")) << line;
        }
        EXPECT_EQ(c.lines, lines) << output;

        Ref<CEventCounter> updates(new CEventCounter());
        created->Updated(updates.Get(), 0, true);
        for (size_t i = 0; i < containers.size(); ++i) {
            if (!containers[i])
                continue;
            updates->Reset();
            containers[i]->Add(NewContour({1, 1}).Get());
            PumpNotificationMessages();
            EXPECT_EQ(c.followed[i] ? 1 : 0, updates->Count("Updated")) << "container " << i;
        }
        created->Updated(updates.Get(), 0, false);
    }
}

TEST_F(ContourLayerTest, FollowsTheFrameOfTheBaseVideo)
{
    Ref<CVideoLayer> video(new CVideoLayer());
    ASSERT_EQ(0, outline->SetBaseLayer(video->AsLayer()));
    int frame = -1;
    outline->GetFrameIndex(&frame);
    EXPECT_EQ(12, frame);
    EXPECT_EQ(1, events->Count("BaseLayerChanged"));
    events->Reset();
    EXPECT_EQ(0, outline->SetBaseLayer(video->AsLayer()));
    EXPECT_TRUE(events->names.empty()) << "the same layer again";
    video->Step(13);
    PumpNotificationMessages();
    outline->GetFrameIndex(&frame);
    EXPECT_EQ(13, frame);
    EXPECT_EQ(1, events->Count("FrameIndexChanged"));
    EXPECT_EQ(1, events->Count("Updated"));
    events->Reset();
    EXPECT_EQ(0, outline->SetBaseLayer(nullptr));
    outline->GetFrameIndex(&frame);
    EXPECT_EQ(0, frame);
    video->Step(14);
    PumpNotificationMessages();
    outline->GetFrameIndex(&frame);
    EXPECT_EQ(0, frame) << "a former base video is no longer followed";
}

// A video whose controller cannot be had is still taken as the base layer,
// unannounced, with the frame index as it was; the same layer again is then
// no change, and its controller is not asked again.
TEST_F(ContourLayerTest, ABaseVideoWithoutItsControllerIsTakenSilentlyAndNotAskedAgain)
{
    Ref<CVideoLayer> video(new CVideoLayer());
    video->failController = true;
    EXPECT_LT(outline->SetBaseLayer(video->AsLayer()), 0);
    Ref<vk::IDataViewLayer> base;
    outline->GetBaseLayer(base.OutParam());
    EXPECT_TRUE(SameObject(base.Get(), video->AsLayer()));
    EXPECT_TRUE(events->names.empty());
    video->failController = false;
    EXPECT_EQ(0, outline->SetBaseLayer(video->AsLayer()));
    EXPECT_TRUE(events->names.empty());
    int frame = -1;
    outline->GetFrameIndex(&frame);
    EXPECT_EQ(0, frame);
    video->Step(13);
    PumpNotificationMessages();
    outline->GetFrameIndex(&frame);
    EXPECT_EQ(0, frame) << "its controller is not followed";
}

TEST_F(ContourDrawingTest, PaintsTheContoursOfTheFrameAndView)
{
    Ref<vk::I2dContourContainer> container = NewContainer();
    container->Add(NewContour({10, 10, 50, 10, 50, 30, 10, 30}).Get());
    markup->SetContainer(0, 0, container.Get());
    int result = -1;
    vk::RectF rect{};
    for (int frame : {vk::FRAME_LEFT_EYE, vk::FRAME_RIGHT_EYE, vk::FRAME_MONO_RIGHT}) {
        EXPECT_FALSE(Render(frame, &rect, &result)) << frame;
        EXPECT_EQ(0, result);
    }
    Ref<IImage> image = Render(vk::FRAME_MONO_LEFT, &rect, &result);
    ASSERT_EQ(0, result);
    ASSERT_TRUE(image);
    // The layer interface hands out a writable image: the render core may
    // lock it for writing and stack it with the view's others.
    EXPECT_TRUE(QueryRef<IImage>(static_cast<IObject*>(image.Get())));
    EXPECT_EQ(40, image->GetWidth());
    EXPECT_EQ(20, image->GetHeight());
    EXPECT_EQ((std::vector<float>{10, 10, 40, 20}), (std::vector<float>{rect.x, rect.y, rect.width, rect.height}));
    // The middle: the default fill, red at alpha 50.
    image->LockForRead();
    const auto* bytes = static_cast<const uint8_t*>(image->GetConstData());
    ASSERT_NE(nullptr, bytes);
    const uint8_t* pixel = bytes + 10 * image->GetStride() + 20 * 4;
    const std::vector<int> rgba{pixel[0], pixel[1], pixel[2], pixel[3]};
    image->Unlock();
    EXPECT_EQ(255, rgba[0]);
    EXPECT_EQ(0, rgba[1]);
    EXPECT_NEAR(50, rgba[3], 2);

    Ref<ICollection> hit;
    const vk::PointF inside{20, 20}, outside{5, 5};
    ASSERT_EQ(0, outline->GetContoursAt(&inside, 0, hit.OutParam()));
    EXPECT_EQ(1, hit->GetCount());
    outline->GetContoursAt(&outside, 0, hit.OutParam());
    EXPECT_EQ(0, hit->GetCount());

    // Over a video base layer the points are image pixels of that layer.
    Ref<CVideoLayer> video(new CVideoLayer());
    video->frame = 0;
    outline->SetBaseLayer(video->AsLayer());
    image = Render(vk::FRAME_MONO_LEFT, &rect, &result);
    ASSERT_TRUE(image);
    EXPECT_EQ((std::vector<float>{0, 0, 40, 20}), (std::vector<float>{rect.x, rect.y, rect.width, rect.height}));
}

// One pixel of a drawn image, at a column and a screen row counted from the
// image's top edge on screen: the image's rows are bottom-up with respect to
// the screen, screen row s of the contours lying on image row height - s.
std::vector<int> PixelAt(IImage* image, int x, int screenRow)
{
    image->LockForRead();
    const auto* bytes = static_cast<const uint8_t*>(image->GetConstData());
    const uint8_t* pixel = bytes + (image->GetHeight() - screenRow) * image->GetStride() + x * 4;
    std::vector<int> rgba{pixel[0], pixel[1], pixel[2], pixel[3]};
    image->Unlock();
    return rgba;
}

int OutlineOver(int fillAlpha) { return 180 + fillAlpha * (255 - 180) / 255; }

TEST_F(ContourDrawingTest, DrawsWithItsOwnGlContextTheOutlineSelectionAndOddEvenFill)
{
    Ref<vk::I2dContourContainer> container = NewContainer();
    Ref<vk::I2dContour> square = NewContour({10, 10, 50, 10, 50, 30, 10, 30});
    // A five-pointed star drawn in one stroke: its centre is enclosed twice.
    Ref<vk::I2dContour> star = NewContour({80, 10, 92, 50, 60, 25, 100, 25, 68, 50});
    container->Add(square.Get());
    container->Add(star.Get());
    markup->SetContainer(0, 0, container.Get());
    int result = -1;
    vk::RectF rect{};
    Ref<IImage> image = Render(vk::FRAME_MONO_LEFT, &rect, &result);
    ASSERT_EQ(0, result);
    ASSERT_TRUE(image);
    QOpenGLContext* drawing = QOpenGLContext::currentContext();
    ASSERT_NE(nullptr, drawing);
    // Screen bounds 10..100 x 10..50: 90 x 40 pixels from (10, 10).
    ASSERT_EQ(90, image->GetWidth());
    ASSERT_EQ(40, image->GetHeight());

    const struct {
        const char* where;
        int x, row;
        int alpha;
    } cases[] = {
        {"square's fill", 20, 10, 50},
        // The outline of alpha 180 lies over the contour's own fill.
        {"square's bottom edge", 20, 20, OutlineOver(50)},
        {"star's point, enclosed once", 70, 8, 50},
        {"star's centre, enclosed twice", 70, 20, 0},
        {"outside both", 5, 35, 0},
    };
    for (const auto& c : cases) {
        const std::vector<int> rgba = PixelAt(image.Get(), c.x, c.row);
        EXPECT_NEAR(c.alpha, rgba[3], 2) << c.where;
        if (c.alpha > 0) {
            EXPECT_EQ(255, rgba[0]) << c.where;
            EXPECT_EQ(0, rgba[1]) << c.where;
        }
    }

    // The selected contour keeps its outline and gets the stronger fill; the
    // hidden one is not painted. The second draw uses the same context.
    outline->SetSelectedContour(square.Get());
    outline->SetHiddenContour(star.Get(), false);
    image = Render(vk::FRAME_MONO_LEFT, &rect, &result);
    ASSERT_TRUE(image);
    EXPECT_EQ(drawing, QOpenGLContext::currentContext());
    EXPECT_NEAR(100, PixelAt(image.Get(), 20, 10)[3], 2);
    EXPECT_NEAR(OutlineOver(100), PixelAt(image.Get(), 20, 20)[3], 2);
    EXPECT_EQ(0, PixelAt(image.Get(), 70, 8)[3]);
}

// Gives every contour a pen of the pen factory and no brush.
class CPenOnly : public vk::I2dContourRenderFunction, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPenOnly)
    int QueryInterface(const char*, void**) override { return STATUS_NO_INTERFACE; }
    int GetPenAndBrush(vk::I2dContour*, vk::IPen** pen, vk::IBrush** brush) override
    {
        Ref<IObject> made;
        Instance<CPenFactory>()->CreateObject(made.OutParam());
        Ref<vk::IPen> red = QueryRef<vk::IPen>(made.Get());
        Ref<vk::IColor> colour;
        red->GetColor(colour.OutParam());
        colour->SetRGBA(255, 0, 0, 255);
        if (pen != nullptr)
            *pen = red.Detach();
        if (brush != nullptr)
            *brush = nullptr;
        return 0;
    }
};

// The image covers the whole pixels of the contours' screen bounds within
// the viewport (400 x 300; screen = canvas + (100, 50)).
TEST_F(ContourDrawingTest, TheImageCoversTheWholePixelsOfTheVisibleBoundsAndAPenAloneDrawsBlack)
{
    struct Case {
        const char* what;
        std::vector<float> xy;
        bool drawn;
        std::vector<float> rect;
        int width, height;
    };
    const Case cases[] = {
        // Screen x 10.2 to 20.7: pixels 10 to ceil(19.7) = 20.
        {"fractional bounds", {-89.8f, 0, -79.3f, 0, -79.3f, 5, -89.8f, 5}, true, {-90, 0, 11, 5}, 11, 5},
        {"wholly outside", {400, 0, 420, 0, 420, 5}, false, {}, 0, 0},
        {"across the right edge", {250, 0, 350, 0, 350, 10, 250, 10}, true, {250, 0, 50, 10}, 50, 10},
    };
    for (const Case& c : cases) {
        Ref<vk::I2dContourContainer> container = NewContainer();
        container->Add(NewContour(c.xy).Get());
        markup->SetContainer(0, 0, container.Get());
        int result = -1;
        vk::RectF rect{};
        Ref<IImage> image = Render(vk::FRAME_MONO_LEFT, &rect, &result);
        EXPECT_EQ(0, result) << c.what;
        ASSERT_EQ(c.drawn, static_cast<bool>(image)) << c.what;
        if (!image)
            continue;
        EXPECT_EQ(c.width, image->GetWidth()) << c.what;
        EXPECT_EQ(c.height, image->GetHeight()) << c.what;
        EXPECT_EQ(c.rect, (std::vector<float>{rect.x, rect.y, rect.width, rect.height})) << c.what;
    }

    // A render function without a brush: Qt's default pen, black and solid,
    // and no fill.
    Ref<vk::I2dContourContainer> container = NewContainer();
    container->Add(NewContour({10, 10, 50, 10, 50, 30, 10, 30}).Get());
    markup->SetContainer(0, 0, container.Get());
    Ref<CPenOnly> penOnly(new CPenOnly());
    outline->SetRenderFunction(penOnly.Get());
    int result = -1;
    vk::RectF rect{};
    Ref<IImage> image = Render(vk::FRAME_MONO_LEFT, &rect, &result);
    ASSERT_TRUE(image);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), PixelAt(image.Get(), 20, 10)) << "no fill";
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), PixelAt(image.Get(), 20, 20)) << "the outline";
    outline->SetRenderFunction(nullptr);
}

// A new framebuffer's pixels are undefined in OpenGL, and a driver may hand
// back the memory of the last one: a draw of a smaller shape in the same
// rectangle shows nothing of the shape drawn before.
TEST_F(ContourDrawingTest, ADrawStartsFromClearPixels)
{
    Ref<vk::I2dContourContainer> container = NewContainer();
    container->Add(NewContour({10, 10, 50, 10, 50, 30, 10, 30}).Get());
    markup->SetContainer(0, 0, container.Get());
    int result = -1;
    vk::RectF rect{};
    Ref<IImage> first = Render(vk::FRAME_MONO_LEFT, &rect, &result);
    ASSERT_TRUE(first);
    for (int i = 0; i < 5; ++i) {
        Ref<vk::I2dContourContainer> other = NewContainer();
        other->Add(NewContour({10, 10, 50, 10, 10, 30}).Get());
        markup->SetContainer(0, 0, other.Get());
        Ref<IImage> second = Render(vk::FRAME_MONO_LEFT, &rect, &result);
        ASSERT_TRUE(second);
        ASSERT_EQ(first->GetWidth(), second->GetWidth());
        EXPECT_EQ(0, PixelAt(second.Get(), 36, 4)[3]) << i;
        markup->SetContainer(0, 0, container.Get());
        first = Render(vk::FRAME_MONO_LEFT, &rect, &result);
    }
}

// A contour of many points that crosses itself everywhere, as a careless
// or hostile markup file holds: drawing it once took gigabytes and minutes.
// Pixels outside its points stay clear; within them the fill, or an outline
// over it, is the contour's red.
TEST_F(ContourDrawingTest, AContourOfTwentyThousandPointsCrossingItselfEverywhereIsDrawn)
{
    std::vector<float> xy;
    uint32_t seed = 12345;
    auto next = [&seed](float from, float span) {
        seed = seed * 1664525u + 1013904223u;
        return from + span * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // Canvas points that land on screen pixels 60..340 x 40..260.
    for (int i = 0; i < 20000; ++i) {
        xy.push_back(next(-40, 280));
        xy.push_back(next(-10, 220));
    }
    Ref<vk::I2dContourContainer> container = NewContainer();
    container->Add(NewContour(xy).Get());
    markup->SetContainer(0, 0, container.Get());
    int result = -1;
    vk::RectF rect{};
    Ref<IImage> image = Render(vk::FRAME_MONO_LEFT, &rect, &result);
    ASSERT_EQ(0, result);
    ASSERT_TRUE(image);
    EXPECT_NEAR(280, image->GetWidth(), 1);
    EXPECT_NEAR(220, image->GetHeight(), 1);
    int red = 0, clear = 0, other = 0;
    for (int y = 0; y < image->GetHeight(); y += 7) {
        for (int x = 0; x < image->GetWidth(); x += 7) {
            const std::vector<int> rgba = PixelAt(image.Get(), x, image->GetHeight() - y);
            if (rgba[3] == 0)
                ++clear;
            else if (rgba[0] == 255 && rgba[1] == 0 && rgba[2] == 0)
                ++red;
            else
                ++other;
        }
    }
    EXPECT_EQ(0, other);
    EXPECT_GT(red, 0);
    // Edges pass everywhere; each pixel is red but for the odd-even gaps.
    EXPECT_GT(red, clear);
}

TEST_F(ContourDrawingTest, HitsFollowTheLastDrawnShapes)
{
    Ref<vk::I2dContourContainer> container = NewContainer();
    Ref<vk::I2dContour> square = NewContour({10, 10, 50, 10, 50, 30, 10, 30});
    container->Add(square.Get());
    markup->SetContainer(0, 0, container.Get());
    PumpNotificationMessages();
    const vk::PointF inside{20, 20}, moved{120, 20};
    auto hits = [&](const vk::PointF& p) {
        Ref<ICollection> found;
        outline->GetContoursAt(&p, 0, found.OutParam());
        return found->GetCount();
    };
    EXPECT_EQ(0, hits(inside)) << "never drawn";
    int result = -1;
    vk::RectF rect{};
    Render(vk::FRAME_MONO_LEFT, &rect, &result);
    EXPECT_EQ(1, hits(inside));
    // Edited points: the old shape is forgotten, the new one found once drawn.
    const vk::PointF delta{100, 0};
    QueryRef<vk::I2dContour1>(square.Get())->Offset(&delta);
    PumpNotificationMessages();
    EXPECT_EQ(0, hits(inside));
    Render(vk::FRAME_MONO_LEFT, &rect, &result);
    EXPECT_EQ(0, hits(inside));
    EXPECT_EQ(1, hits(moved));
    // A removed contour is no longer found.
    container->Remove(square.Get());
    PumpNotificationMessages();
    EXPECT_EQ(0, hits(moved));
}

// Where no OpenGL context can be made, the layer keeps the one that failed
// and every draw of contours fails with its check line, the first at the
// context's creation, the later ones where it is to be made current; the
// layer goes on, and passes with nothing to draw still give no picture and 0.
TEST_F(ContourLayerTest, WithoutAnOpenGlContextEveryDrawFailsAndTheLayerGoesOn)
{
    if (ContextsCanBeMade())
        GTEST_SKIP() << "an OpenGL context can be made here; the run without a display shows this";
    Ref<vk::I2dContourContainer> container = NewContainer();
    container->Add(NewContour({10, 10, 50, 10, 50, 30, 10, 30}).Get());
    markup->SetContainer(0, 0, container.Get());
    for (int draw = 0; draw < 3; ++draw) {
        int result = 0;
        vk::RectF rect{};
        testing::internal::CaptureStdout();
        Ref<IImage> image = Render(vk::FRAME_MONO_LEFT, &rect, &result);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(-1, result) << draw;
        EXPECT_FALSE(image) << draw;
        EXPECT_NE(std::string::npos, printed.find("QVL_RETURN_FAIL_IF: [markup/OutlineLayer/OutlineDataViewLayer.cpp:"))
            << draw << ": " << printed;
    }
    int result = -1;
    vk::RectF rect{};
    EXPECT_FALSE(Render(vk::FRAME_LEFT_EYE, &rect, &result));
    EXPECT_EQ(0, result);
}

TEST_F(ContourLayerTest, PlainAnswers)
{
    vk::IDataViewLayerState* state = nullptr;
    EXPECT_EQ(-11, layer->GetState(&state));
    layer->VisibleChanged(events.Get(), 0, true);
    layer->AlphaChanged(events.Get(), 0, true);
    EXPECT_EQ(0, layer->SetVisible(false));
    EXPECT_EQ(0, layer->SetVisible(false));
    EXPECT_EQ(0, layer->SetOpacity(255));
    EXPECT_EQ((std::vector<std::string>{"VisibleChanged"}), events->names) << "once, and no Updated";
    layer->VisibleChanged(events.Get(), 0, false);
    layer->AlphaChanged(events.Get(), 0, false);
    // Arguments that make no layer: a precondition failure, nothing written.
    Ref<vk::IData> text(new datatest::CTestData("plain"));
    Ref<vk::IData> item = QueryRef<vk::IData>(markup.Get());
    const struct {
        const char* name;
        vk::IData* data;
        bool out;
    } refused[] = {{"no markup", text.Get(), true}, {"no data", nullptr, true}, {"no out", item.Get(), false}};
    for (const auto& c : refused) {
        Ref<vk::IDataViewLayer> none;
        EXPECT_EQ(-7, Instance<COutlineDataViewLayerFactory>()->CreateLayer(c.data, c.out ? none.OutParam() : nullptr))
            << c.name;
        EXPECT_FALSE(none) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(ContourLayerTest, TheManagerLinksTheContourLayersOfTheActiveViewToTheNearestPictureBeneath)
{
    toolstest::ToolsWiring wiring;
    Ref<COutlineLayersManager> manager = Instance<COutlineLayersManager>();
    // A layer added to the followed view is linked at once.
    Ref<toolstest::CTestView> view = FollowFirstView(wiring);
    Ref<vk::IDataViewLayer> video(new tabstest::CTestLayer("video"));
    Ref<vk::IDataViewLayer> upper = NewContourLayer();
    for (vk::IDataViewLayer* added : {video.Get(), static_cast<vk::IDataViewLayer*>(layer.Get()), upper.Get()})
        ASSERT_EQ(0, view->AddLayer(added));
    EXPECT_TRUE(SameObject(BaseOf(layer.Get()).Get(), video.Get()));
    EXPECT_TRUE(SameObject(BaseOf(upper.Get()).Get(), video.Get()));

    // The video moved above the lower contour layer, which has no picture
    // beneath it any more.
    view->layers = {Ref<vk::IDataViewLayer>(layer.Get()), video, upper};
    view->Fire(vk::IDataView2::IID(), "LayerMoved", video.Get());
    toolstest::Pump();
    EXPECT_FALSE(BaseOf(layer.Get()));
    EXPECT_TRUE(SameObject(BaseOf(upper.Get()).Get(), video.Get()));

    // The video deleted: the upper contour layer has only a contour layer
    // beneath it.
    view->RemoveLayer(video.Get());
    view->Fire(vk::IDataView2::IID(), "LayerDeleted", video.Get());
    toolstest::Pump();
    EXPECT_FALSE(BaseOf(upper.Get()));

    // Another tab's view is followed from its activation on, and the first
    // view no longer.
    wiring.AddTab();
    toolstest::Pump();
    Ref<toolstest::CTestView> other = wiring.firstViews.back();
    Ref<vk::IDataViewLayer> picture(new tabstest::CTestLayer("picture"));
    Ref<vk::IDataViewLayer> third = NewContourLayer();
    ASSERT_EQ(0, other->AddLayer(picture.Get()));
    ASSERT_EQ(0, other->AddLayer(third.Get()));
    EXPECT_TRUE(SameObject(BaseOf(third.Get()).Get(), picture.Get()));
    ASSERT_EQ(0, view->AddLayer(picture.Get()));
    view->layers = {picture, Ref<vk::IDataViewLayer>(layer.Get()), upper};
    view->Fire(vk::IDataView2::IID(), "LayerMoved", picture.Get());
    toolstest::Pump();
    EXPECT_FALSE(BaseOf(layer.Get()));
    EXPECT_FALSE(BaseOf(upper.Get()));

    EXPECT_EQ(0, manager->Uninitialize());
}

// A picture layer that counts how often it is asked whether it is a contour
// layer: each relink of its view asks it the same number of times.
class CCountedLayer : public tabstest::CTestLayer {
public:
    CCountedLayer() : CTestLayer("video") {}
    int QueryInterface(const char* id, void** out) override
    {
        if (id != nullptr && std::string(id) == vk::IOutlineDataViewLayer::IID())
            ++asked;
        return CTestLayer::QueryInterface(id, out);
    }
    int asked = 0;
};

TEST_F(ContourLayerTest, TheManagerFollowsAViewOnceHoweverOftenItIsActivatedAndLetsAGoneOneGo)
{
    toolstest::ToolsWiring wiring;
    Ref<COutlineLayersManager> manager = Instance<COutlineLayersManager>();
    Ref<toolstest::CTestView> view = FollowFirstView(wiring);
    Ref<CCountedLayer> video(new CCountedLayer());
    ASSERT_EQ(0, view->AddLayer(video.Get()));
    ASSERT_EQ(0, view->AddLayer(layer.Get()));
    auto relinkedAsked = [&] {
        video->asked = 0;
        view->Fire(vk::IDataView2::IID(), "LayerMoved", video.Get());
        toolstest::Pump();
        return video->asked;
    };
    const int once = relinkedAsked();
    ASSERT_GT(once, 0);

    // Activated twice more: still one set of connections, so one relink.
    wiring.area->EmitViewActivated(static_cast<vk::IDataView2*>(view.Get()));
    wiring.area->EmitViewActivated(static_cast<vk::IDataView2*>(view.Get()));
    toolstest::Pump();
    EXPECT_EQ(once, relinkedAsked());

    // A view that goes while followed leaves nothing behind, and the next
    // activation follows normally.
    {
        Ref<toolstest::CTestView> passing(new toolstest::CTestView());
        wiring.area->EmitViewActivated(static_cast<vk::IDataView2*>(passing.Get()));
        toolstest::Pump();
        EXPECT_EQ(0, relinkedAsked()) << "the first view is no longer followed";
    }
    toolstest::Pump();
    wiring.area->EmitViewActivated(static_cast<vk::IDataView2*>(view.Get()));
    toolstest::Pump();
    EXPECT_EQ(once, relinkedAsked());
    EXPECT_TRUE(SameObject(BaseOf(layer.Get()).Get(), video.Get()));
    EXPECT_EQ(0, manager->Uninitialize());
}

// A data item that answers one more interface by its identifier.
class CKindOfData : public datatest::CTestData {
public:
    explicit CKindOfData(const char* interfaceId) : CTestData("item"), interfaceId(interfaceId) {}
    int QueryInterface(const char* id, void** out) override
    {
        if (interfaceId != nullptr && std::string(id) == interfaceId) {
            *out = static_cast<vk::IData*>(this);
            AddRef();
            return 0;
        }
        return CTestData::QueryInterface(id, out);
    }
    const char* interfaceId;
};

TEST(VideoOrImageAndMarkupsViewBuilder, TakesOnePictureAndMarkupsOnly)
{
    WireMarkup();
    Ref<vk::IData> video(new CKindOfData("com.velquor.vk.IVideoData/1.0"));
    Ref<vk::IData> stereo(new CKindOfData("com.velquor.vk.IStereoImage/1.0"));
    Ref<vk::IData> other(new CKindOfData(nullptr));
    Ref<vk::IData> first(QueryRef<vk::IData>(NewMarkup().Get()));
    Ref<vk::IData> second(QueryRef<vk::IData>(NewMarkup().Get()));
    struct Case {
        const char* what;
        std::vector<vk::IData*> items;
        std::vector<vk::IData*> order;
    };
    const Case cases[] = {
        {"markup before video", {first.Get(), video.Get()}, {video.Get(), first.Get()}},
        {"stereo image and two markups",
         {stereo.Get(), second.Get(), first.Get()},
         {stereo.Get(), second.Get(), first.Get()}},
        {"a single video", {video.Get()}, {}},
        {"two markups", {first.Get(), second.Get()}, {}},
        {"two pictures", {video.Get(), stereo.Get(), first.Get()}, {}},
        {"something else", {video.Get(), first.Get(), other.Get()}, {}},
    };
    for (const Case& c : cases) {
        Ref<ICollection2> items = datatest::NewCollection();
        for (vk::IData* item : c.items)
            items->Add(item);
        std::vector<Ref<vk::IData>> order;
        const bool accepted = CVideoOrImageAndMarkupsViewBuilder::Order(items.Get(), &order);
        EXPECT_EQ(!c.order.empty(), accepted) << c.what;
        std::vector<vk::IData*> got;
        for (const Ref<vk::IData>& item : order)
            got.push_back(item.Get());
        if (accepted) {
            EXPECT_EQ(c.order, got) << c.what;
        }
        bool can = !accepted;
        Instance<CVideoOrImageAndMarkupsViewBuilder>()->CanBuildViewForDataCollection(items.Get(), &can);
        EXPECT_EQ(accepted, can) << c.what;
    }
}

}  // namespace
