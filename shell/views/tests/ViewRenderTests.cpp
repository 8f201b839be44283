// Frames of a real view under Mesa's llvmpipe: two layers of solid
// rectangles, read back from the back buffer and compared pixel by pixel
// with the picture each display state must give; the rendering cache's hits
// and misses; failing layers; the stereo mode fallback.
#include "ViewTestRig.h"

#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace viewtest;

namespace {

// In a mono picture, rectangle A covers columns 50 to 149 and rows 20 to 79, and B covers columns
// 100 to 139 and rows 50 to 69. Fixed pixel positions in the tests below depend on these sizes.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
const Rgba kBlack{0, 0, 0, 0};

// Canvas rectangles whose edges fall on pixel boundaries in every folding.
const vk::RectF kRectA{-50, -30, 100, 60};
const vk::RectF kRectB{0, 0, 40, 20};

// Half open: the left and lower edges belong to the rectangle, the right and upper ones do not.
// With samples at pixel centres, A is exactly 100 pixels wide in mono.
bool Inside(const vk::RectF& r, double x, double y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The colour at a canvas point when the left (or right) pictures are shown.
Rgba CanvasColour(double x, double y, bool left)
{
    // B is tested first because it is added after A and lies on top. The point (10, 10) is in both
    // and has to give B's colour.
    if (Inside(kRectB, x, y))
        return left ? kBlue : kYellow;
    if (Inside(kRectA, x, y))
        return left ? kRed : kGreen;
    return kBlack;
}

using Expected = std::function<Rgba(int column, int row)>;

class ViewRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so the bodies can use view and
        // widget without checks.
        if (!StereoPlugins())
            GTEST_SKIP() << "stereo output plug-ins not built";
        view = NewView();
        a = MakeLayer("A", kRectA, kRed, kGreen);
        b = MakeLayer("B", kRectB, kBlue, kYellow);
        // The order of adding is the stacking order that CanvasColour assumes; swapping the two
        // lines would break the pictures where A and B overlap.
        view->AddLayer(a->AsLayer());
        view->AddLayer(b->AsLayer());
        widget = view->Widget();
        widget->resize(kWidth, kHeight);
        widget->show();
        // The stereo output checked below exists only once the widget has its GL context, so the
        // window must be on screen and drawn once first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        widget->updateGL();
        ASSERT_TRUE(widget->StereoOut());
    }

    // Mono options are 0 for the left picture, 1 for the right and 2 for both. The assertion only
    // leaves this helper, not the calling test, so a refused state shows up as a failure while the
    // test goes on.
    void SetState(bool stereo, int monoOption, bool invert)
    {
        qvl::Ref<vk::IDataViewState1> state(new CDataViewState());
        state->SetStereo(stereo);
        state->SetMonoOption(monoOption);
        state->SetInvertMode(invert);
        ASSERT_EQ(view->SetState(state.Get()), 0);
    }

    // One frame into the back buffer, read back before any swap; rows from
    // the bottom.
    std::vector<Rgba> Frame()
    {
        // Rendering directly instead of through updateGL leaves the frame in the back buffer;
        // after a swap its content would no longer be defined.
        widget->makeCurrent();
        EXPECT_EQ(widget->RenderDataView(vk::RectF{0, 0, float(kWidth), float(kHeight)}), 0);
        return BackBuffer();
    }

    std::vector<Rgba> BackBuffer()
    {
        widget->makeCurrent();
        std::vector<Rgba> pixels(kWidth * kHeight);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The bytes go straight into the vector, so Rgba has to be four unsigned bytes in this
        // order without padding. GL delivers the bottom row first, which is why row 0 is the
        // lowest everywhere in these tests.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Number of pixels whose colour differs from the expected one (alpha not
    // compared: the window's alpha is not the pictures').
    static int Mismatches(const std::vector<Rgba>& pixels, const Expected& expected, std::string* first)
    {
        int count = 0;
        for (int row = 0; row < kHeight; ++row) {
            for (int column = 0; column < kWidth; ++column) {
                const Rgba got = pixels[row * kWidth + column];
                const Rgba want = expected(column, row);
                if (got.r != want.r || got.g != want.g || got.b != want.b) {
                    // Only the first difference is described, and the string is left alone when
                    // there is none. A caller that reuses the string must expect the text of an
                    // earlier comparison in it.
                    if (count++ == 0 && first != nullptr)
                        *first = "(" + std::to_string(column) + ", " + std::to_string(row) + ") got " +
                                 std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b) +
                                 " want " + std::to_string(want.r) + "," + std::to_string(want.g) + "," +
                                 std::to_string(want.b);
                }
            }
        }
        return count;
    }

    Wiring wiring;
    qvl::Ref<CDataView> view;
    qvl::Ref<CTestLayer> a, b;
    CDataViewWidget* widget = nullptr;
};

// Pixel centre to canvas for an unfolded pass over the given columns.
double CanvasX(int column, int x0, int width, double squeeze = 1.0)
{
    // Samples at the pixel centre and puts the origin in the middle of the pass. Column 0 of a 200
    // pixel pass gives 0.5 - 100 = -99.5; column 100 of a half starting at 100 gives 0.5 - 50 =
    // -49.5. A squeeze of 2 lets 100 pixels span 200 canvas units, so column 0 gives 1 - 100 =
    // -99.
    return (column - x0 + 0.5) * squeeze - width * squeeze / 2.0;
}

}  // namespace

TEST_F(ViewRenderTest, MonoPicturesAndTheirInversionArePixelExact)
{
    struct Case {
        const char* name;
        int option;
        bool invert;
        Expected expected;
    };
    const Expected full = [](int c, int r) {
        return CanvasColour(CanvasX(c, 0, kWidth), r + 0.5 - kHeight / 2.0, true);
    };
    const Expected fullRight = [](int c, int r) {
        return CanvasColour(CanvasX(c, 0, kWidth), r + 0.5 - kHeight / 2.0, false);
    };
    // Both mono pictures are shown unscaled, each centred in its own half, so a half shows only
    // canvas x from -50 to 50. Comparing leftHalf with leftFirst picks the eye: with leftFirst
    // false, the right half gets the left picture.
    auto halves = [](bool leftFirst) {
        return Expected([leftFirst](int c, int r) {
            const bool leftHalf = c < kWidth / 2;
            const double x = CanvasX(c, leftHalf ? 0 : kWidth / 2, kWidth / 2);
            return CanvasColour(x, r + 0.5 - kHeight / 2.0, leftHalf == leftFirst);
        });
    };
    const Case cases[] = {
        {"left picture", 0, false, full},          {"left picture inverted", 0, true, fullRight},
        {"right picture", 1, false, fullRight},    {"right picture inverted", 1, true, full},
        {"both pictures", 2, false, halves(true)}, {"both pictures inverted", 2, true, halves(false)},
    };
    for (const Case& c : cases) {
        SetState(false, c.option, c.invert);
        std::string first;
        EXPECT_EQ(Mismatches(Frame(), c.expected, &first), 0) << c.name << ": first at " << first;
    }
}

TEST_F(ViewRenderTest, StereoFoldingsArePixelExact)
{
    SetState(true, 0, false);
    struct Case {
        const char* name;
        int mode;
        bool invert;
        Expected expected;
    };
    // Each half holds the full canvas width at half resolution: column 150 gives 50.5 * 2 - 100 =
    // 1, just right of the centre. The left eye is in the left half unless inverted.
    auto sideBySide = [](bool invert) {
        return Expected([invert](int c, int r) {
            const bool leftHalf = c < kWidth / 2;
            const double x = CanvasX(c, leftHalf ? 0 : kWidth / 2, kWidth / 2, 2.0);
            return CanvasColour(x, r + 0.5 - kHeight / 2.0, leftHalf != invert);
        });
    };
    auto overUnder = [](bool invert) {
        return Expected([invert](int c, int r) {
            // Rows count from the bottom, so the upper half starts at row 50 and holds the left
            // eye unless inverted. Row 75 gives 25.5 * 2 - 50 = 1.
            const bool top = r >= kHeight / 2;
            const double y = (r - (top ? kHeight / 2 : 0) + 0.5) * 2.0 - kHeight / 2.0;
            return CanvasColour(CanvasX(c, 0, kWidth), y, top != invert);
        });
    };
    const Case cases[] = {
        {"side by side", 4, false, sideBySide(false)},
        {"side by side inverted", 4, true, sideBySide(true)},
        {"over and under", 5, false, overUnder(false)},
        {"over and under inverted", 5, true, overUnder(true)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(view->SetStereoMode(c.mode), 0);
        SetState(true, 0, c.invert);
        // A status of 0 does not prove that the mode was taken, since a refused mode can fall back
        // to a lower one with the same status. Reading it back keeps a fallback from being
        // compared with the wrong picture.
        int mode = -1;
        view->GetStereoMode(&mode);
        ASSERT_EQ(mode, c.mode) << c.name;
        std::string first;
        EXPECT_EQ(Mismatches(Frame(), c.expected, &first), 0) << c.name << ": first at " << first;
    }
}

TEST_F(ViewRenderTest, AnaglyphAndRowInterlaceMixTheTwoEyes)
{
    SetState(true, 0, false);
    ASSERT_EQ(view->SetStereoMode(1), 0);
    std::vector<Rgba> pixels = Frame();
    // Inside layer A only: each channel comes from one eye, and both eyes
    // give some.
    const Rgba mixed = pixels[(kHeight / 2 - 10) * kWidth + (kWidth / 2 - 30)];
    // The sample is column 70, row 40, which is canvas (-29.5, -9.5): in A and outside B. The left
    // eye is red there and the right one green, so a mix takes red and green from different eyes,
    // and the two checks after these rule out either picture on its own.
    EXPECT_TRUE(mixed.r == kRed.r || mixed.r == kGreen.r);
    EXPECT_TRUE(mixed.g == kRed.g || mixed.g == kGreen.g);
    EXPECT_FALSE(mixed == kRed);
    EXPECT_FALSE(mixed.r == kGreen.r && mixed.g == kGreen.g && mixed.b == kGreen.b);

    // Placed here and not at the start, so the anaglyph half is still checked on displays without
    // a stencil buffer.
    if (widget->StencilBits() <= 0)
        GTEST_SKIP() << "no stencil buffer: row interlace is refused by the output";
    ASSERT_EQ(view->SetStereoMode(2), 0);
    int mode = -1;
    view->GetStereoMode(&mode);
    ASSERT_EQ(mode, 2);
    pixels = Frame();
    // Rows alternate between the eyes across layer A, whole rows at a time.
    const int column = kWidth / 2 - 30;
    // Rows 25 to 74 and the next row up to 75 stay inside A, which covers 20 to 79. Columns 70 and
    // 90 are both left of B, which begins at column 100, so only A's two colours can appear.
    for (int row = 25; row < 75; ++row) {
        const Rgba here = pixels[row * kWidth + column];
        const Rgba next = pixels[(row + 1) * kWidth + column];
        EXPECT_TRUE(here == kRed || here == kGreen) << row;
        EXPECT_FALSE(here.r == next.r && here.g == next.g) << row;
        EXPECT_EQ(pixels[row * kWidth + column + 20].r, here.r) << row;
    }
}

TEST_F(ViewRenderTest, CacheServesUnchangedGeometryAndDropsUpdatedLayers)
{
    SetState(false, 0, false);
    Frame();  // geometry differs from the construction values: all render
    // The counts are taken as a base because the frames drawn in SetUp have already raised them.
    const int aRenders = a->renders;
    const int bRenders = b->renders;
    const unsigned hits = widget->Cache()->Hits();
    Frame();
    EXPECT_EQ(a->renders, aRenders);
    EXPECT_EQ(b->renders, bRenders);
    // One hit per layer: a single mono picture needs one pass over A and B.
    EXPECT_EQ(widget->Cache()->Hits(), hits + 2);

    // An update of one layer drops its rendering only.
    b->FireUpdated();
    // Read after the update and before the frame, so the difference counts only the lookups of
    // that frame.
    const unsigned misses = widget->Cache()->Misses();
    Frame();
    EXPECT_EQ(a->renders, aRenders);
    EXPECT_EQ(b->renders, bRenders + 1);
    EXPECT_EQ(widget->Cache()->Misses(), misses + 1);

    // A scale change below the tolerance keeps the cache, above it not.
    a->AddRef();
    float scale = 1.0f;
    view->GetScale(&scale);
    // Near a scale of 1, floats lie about 1.2e-7 apart, so adding 1e-7 rounds to the next value: a
    // real change, but the smallest one.
    view->SetScale(scale + 1e-7f);
    Frame();
    EXPECT_EQ(a->renders, aRenders);
    // Measured from the original scale again, not from the slightly changed one.
    view->SetScale(scale + 1e-3f);
    Frame();
    EXPECT_EQ(a->renders, aRenders + 1);
    a->Release();

    // Inverting changes the key of the passes: every layer renders anew.
    SetState(false, 0, true);
    Frame();
    // Counted from the same base: one rendering for the scale change and one for the inversion.
    EXPECT_EQ(a->renders, aRenders + 2);
}

TEST_F(ViewRenderTest, FailingLayerEndsTheFrameBeforeTheStereoOutputDraws)
{
    SetState(false, 0, false);
    b->fail = true;
    // Without the update the cache would serve B's earlier rendering and the failure would never
    // be met.
    b->FireUpdated();
    widget->makeCurrent();
    // Magenta is neither a layer colour nor the black background, so anything drawn over it is
    // seen.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_LT(widget->RenderDataView(vk::RectF{0, 0, float(kWidth), float(kHeight)}), 0);
    std::string first;
    const Expected untouched = [](int, int) { return Rgba{255, 0, 255, 255}; };
    // Reads the buffer as it stands. Frame() would render again and hide what the failed frame
    // left behind.
    EXPECT_EQ(Mismatches(BackBuffer(), untouched, &first), 0) << first;
    // Back once it renders again.
    b->fail = false;
    // Drops what the cache holds for B once more, so that the next frame asks the layer itself.
    b->FireUpdated();
    const Expected both = [](int c, int r) {
        return CanvasColour(CanvasX(c, 0, kWidth), r + 0.5 - kHeight / 2.0, true);
    };
    EXPECT_EQ(Mismatches(Frame(), both, &first), 0) << first;
    EXPECT_GE(b->framesHandedBack, 1);
}

TEST_F(ViewRenderTest, OverlaysOfTheFirstVersionAreDrawnOncePerEye)
{
    qvl::Ref<CTestOverlay> old(new CTestOverlay(false));
    view->AddOverlay(old.Get(), 0);
    SetState(true, 0, false);
    // Side by side runs one pass for each eye, which gives the overlay its two calls, 1 and then
    // 2.
    ASSERT_EQ(view->SetStereoMode(4), 0);
    Frame();
    EXPECT_EQ(old->draws, (std::vector<int>{1, 2}));
}

TEST_F(ViewRenderTest, RefusedQuadBufferFallsBackToTheNextLowerModeAndBothAreAnnounced)
{
    if (widget->HasStereoBuffers())
        GTEST_SKIP() << "this display gives quad-buffer stereo";
    // Row interlace needs the stencil buffer; without it the output refuses
    // 2 as well and anaglyph is next.
    const int taken = widget->StencilBits() > 0 ? 2 : 1;
    SetState(true, 0, false);
    // Listening starts after the state is set, so the log holds only what the mode change
    // announces.
    qvl::Ref<CEventLog> events = Listen(view.Get());
    // Succeeds although mode 3 itself is refused, because a lower mode could be taken instead.
    ASSERT_EQ(view->SetStereoMode(3), 0);
    int mode = -1;
    view->GetStereoMode(&mode);
    EXPECT_EQ(mode, taken);
    // The mode that took effect is announced first and the one asked for last, so a listener that
    // keeps the last value holds 3 while the view reports the lower mode. The configuration stores
    // the mode in effect.
    EXPECT_EQ(events->IntsOf("StereoModeChanged"), (std::vector<int>{taken, 3}));
    EXPECT_EQ(wiring.Config().values["VideoSettings\\StereoMode"], std::to_string(taken));
}

// Does not use the fixture, because its SetUp shows the widget and the stereo output would exist
// before the first request.
TEST(ViewStereoModeTest, ModeAskedForBeforeTheGLContextWaitsForIt)
{
    if (!StereoPlugins())
        GTEST_SKIP() << "stereo output plug-ins not built";
    Wiring wiring;
    qvl::Ref<CDataView> view = NewView();
    qvl::Ref<vk::IDataViewState1> state(new CDataViewState());
    state->SetStereo(true);
    view->SetState(state.Get());
    qvl::Ref<CEventLog> events = Listen(view.Get());
    // No stereo output yet: the mode is kept for later and not in force.
    EXPECT_LT(view->SetStereoMode(4), 0);
    // Starts at -1 to show that a failed call leaves the output argument unwritten.
    int applied = -1;
    EXPECT_LT(view->Widget()->SetStereoOutMode(4, &applied), 0);
    EXPECT_EQ(applied, -1);
    EXPECT_TRUE(events->IntsOf("StereoModeChanged").empty());
    int mode = -1;
    view->GetStereoMode(&mode);
    // The view already reports the requested mode although the calls failed, so this value alone
    // does not tell whether it is in force.
    EXPECT_EQ(mode, 4);
    // The context applies it.
    CDataViewWidget* widget = ShowWidget(view.Get(), kWidth, kHeight);
    ASSERT_TRUE(widget);
    int output = -1;
    // Asks the output itself, since the view answered 4 even before there was a context.
    ASSERT_EQ(widget->StereoOut()->GetStereoMode(&output), 0);
    EXPECT_EQ(output, 4);
    EXPECT_LT(widget->SetStereoOutMode(-1, &applied), 0);
}

// The other tests skip row interlace or expect anaglyph when there are no stencil bits; this is
// the one that fails on it.
TEST_F(ViewRenderTest, WidgetHasStencilBitsForRowInterlace)
{
    // Asking for stereo on a display without stereo visuals must not cost
    // the stencil buffer.
    EXPECT_GT(widget->StencilBits(), 0);
}

#ifdef SHELL_VIEWS_HAVE_FRAME_PILES
#include "core/ShellLog.h"

#include <ServiceTestDoubles.h>
#include <vk/IMetadataContainer.h>
#include <vk/IVideoData.h>

namespace {

// A live stream whose current frame carries the capture time stamps.
class CLiveData : public vk::IData, public vk::IVideoStream, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLiveData)
    int QueryInterface(const char* id, void** out) override
    {
        // Both interfaces are IObject bases of this class. IObject and IObjectBase are always
        // answered through IData, so a query gives the same identity whichever interface it starts
        // from.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IData>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IVideoStream>(vk::IVideoStream::IID(), this),
                                    qvl::QueryPart<vk::IData>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IData>(qvl::IObjectBase::IID(), this)});
    }
    int GetName(qvl::IString** out) override
    {
        *out = qvl::String::Create("live");
        return 0;
    }
    int SetName(const char*) override { return 0; }
    int GetType(qvl::IString** out) override
    {
        *out = qvl::String::Create("Video");
        return 0;
    }
    int GetController(qvl::IObject** out) override
    {
        *out = nullptr;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IVideoStream, FrameChangedEvent, "FrameChanged")
    int GetCurrentFrame(vk::server::IConstFramePile** out) override
    {
        *out = qvl::Ref<vk::server::IConstFramePile>(frame.Get()).Detach();
        return 0;
    }
    // Public so that the test can build the stack directly into it. GetCurrentFrame hands out a
    // further reference to this same frame on every call.
    qvl::Ref<vk::server::IConstFramePile> frame;
};

}  // namespace

TEST_F(ViewRenderTest, LiveFramesGetRenderTimesAndOneLogLinePerStage)
{
    SetState(false, 0, false);
    qvl::Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    wiring.Set("Logger", logger.Get());
    qvl::Ref<qvl::ISimpleMap> metadata = TheServices().simpleMaps->CreateRef<qvl::ISimpleMap>();
    metadata->SetInt("frameIndex", 17);
    metadata->SetInt("timeBeforeCaptured", -1000000);  // far before this frame: dt is large
    qvl::Ref<qvl::IConstImage> picture;
    qvl::Ref<qvl::IImage> captured = SolidPicture(4, 4, kRed);  // unique: it gives its pixels away
    TheServices().images->ToConstImage(captured.Get(), picture.OutParam());
    qvl::Ref<CLiveData> live(new CLiveData());
    ASSERT_GE(TheServices().stacks->CreateConstStack(picture.Get(), metadata.Get(), live->frame.OutParam()), 0);
    a->data = qvl::Ref<vk::IData>(static_cast<vk::IData*>(live.Get()));

    // Switched on before the update, which drops A's cached rendering so that the next frame draws
    // it anew from the live data.
    view->SetLogFrameTimestamps(true);
    a->FireUpdated();
    Frame();
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(live->frame.Get());
    ASSERT_TRUE(container);
    qvl::Ref<qvl::ISimpleMap> written;
    // Reads the stamps back from the frame's own container, which shows that they were written to
    // the frame itself.
    container->GetMetadata(written.OutParam());
    int before = -1, after = -1;
    EXPECT_GE(written->GetInt("BeforeRenderTime", &before), 0);
    EXPECT_GE(written->GetInt("AfterSendToStereoOutTime", &after), 0);
    EXPECT_LE(before, after);
    std::vector<std::string> lines;
    for (const auto& entry : logger->entries)
        if (entry.function == "LogVKFrameTimestamps")
            lines.push_back(entry.message);
    ASSERT_EQ(lines.size(), 19u + 3u);
    // rfind with position 0 is a prefix test: it can match only at the start, so the changing
    // numbers after the prefix do not matter.
    EXPECT_EQ(lines[0].rfind("timeBeforeCaptured -1000000", 0), 0u);
    EXPECT_EQ(lines[19].rfind("GetFrame times for frame 17: left = ", 0), 0u);
    EXPECT_EQ(lines[20].rfind("Frame 17: dt0 = ", 0), 0u);
    EXPECT_NE(lines[20].find(" MUCH200"), std::string::npos);
    EXPECT_EQ(lines[21].rfind("ShortLog1 for #17: before captured = -1000000", 0), 0u);

    // A frame captured a quarter of a second before it is drawn: its stamps
    // count the time that passed, waits included, so it carries the mark.
    written->SetInt("timeBeforeCaptured", static_cast<int>(shellcore::ClockMs()));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    logger->entries.clear();
    a->FireUpdated();
    Frame();
    std::string frameLine;
    for (const auto& entry : logger->entries)
        if (entry.function == "LogVKFrameTimestamps" && entry.message.rfind("Frame 17: ", 0) == 0)
            frameLine = entry.message;
    // The leading comma and the space after "dt" keep this from matching "dt0 = ". The search text
    // is 7 characters long, hence the offset of 7 to the number, and atol stops at the first
    // character after it.
    const size_t at = frameLine.rfind(", dt = ");
    ASSERT_NE(at, std::string::npos) << frameLine;
    EXPECT_GE(std::atol(frameLine.c_str() + at + 7), 250) << frameLine;
    // The mark with its leading space is 8 characters long and has to end the line.
    EXPECT_EQ(frameLine.substr(frameLine.size() - 8), " MUCH200") << frameLine;

    // Without the switch nothing is written.
    view->SetLogFrameTimestamps(false);
    // Clears the lines of the earlier frames, which would otherwise fail the loop below.
    logger->entries.clear();
    a->FireUpdated();
    Frame();
    for (const auto& entry : logger->entries)
        EXPECT_NE(entry.function, "LogVKFrameTimestamps");
}
#endif
