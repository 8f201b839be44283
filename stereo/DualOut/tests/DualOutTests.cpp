// The stereo output in a real window of Mesa's llvmpipe under Xvfb, driven
// the way a data view drives it: two pictures per frame in layer records,
// the frame read back from the back buffer before the swap and compared with
// the pictures themselves.
#include "StereoOutRig.h"
#include "TextureTiles.h"
#ifdef QVL_STEREO_FIXTURE_DIR
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"
#endif

#include <QOpenGLFunctions>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace stereoout;
using stereotest::CTestImage;
using stereotest::GLWindow;
using stereotest::StereoOutRig;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using Frame = std::vector<uint8_t>;  // RGBA, window rows from the bottom up

// What an external renderer was handed, pass by pass.
struct OverlayCall {
    int order;
    int listKind;
    int passKind;
    std::vector<float> rect;
    float projectionX;  // 2 / projection width
    float modelShiftX;  // x translation of the model-view matrix
};

class CRecordingRenderer : public IExternalRenderer, public qvl::ObjectImpl {
public:
    CRecordingRenderer(int order, std::vector<OverlayCall>* calls, int result = 0)
        : m_order(order), m_calls(calls), m_result(result)
    {
    }
    QVL_IMPLEMENT_OBJECT(CRecordingRenderer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IExternalRenderer>(IExternalRenderer::IID(), this),
                                    qvl::QueryPart<IExternalRenderer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IExternalRenderer>(qvl::IObjectBase::IID(), this)});
    }
    int RenderOverlays(IBasic2DRenderer* renderer, int listKind, int passKind, const float rect[4]) override
    {
        GLfloat projection[16];
        GLfloat model[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, model);
        m_calls->push_back(
            {m_order, listKind, passKind, {rect[0], rect[1], rect[2], rect[3]}, projection[0], model[12]});
        if (draw)
            draw(renderer);
        return m_result;
    }
    std::function<void(IBasic2DRenderer*)> draw;

private:
    int m_order;
    std::vector<OverlayCall>* m_calls;
    int m_result;
};

class StereoOutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_window = new GLWindow(kWidth, kHeight);
        s_rig = new StereoOutRig();
    }
    static void TearDownTestSuite()
    {
        delete s_rig;
        s_rig = nullptr;
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_window->Ok());
        ASSERT_TRUE(s_rig->Ok());
        s_window->MakeCurrent();
        s_rig->logger->entries.clear();
        m_out = s_rig->Create();
        ASSERT_TRUE(m_out);
        ASSERT_EQ(0, m_out->SetViewPort(0, 0, kWidth, kHeight));
        m_left = stereotest::RandomImage(kWidth, kHeight, 11, 2, 2);
        m_right = stereotest::RandomImage(kWidth, kHeight, 29, 2, 2);
    }
    void TearDown() override { m_out.Reset(); }

    qvl::Ref<qvl::ICollection> StereoPair()
    {
        return StereoOutRig::List({{s_rig->Centred(m_left.Get()), s_rig->Centred(m_right.Get())}});
    }
    // One frame in a view mode, read back before the swap.
    Frame Draw(int viewMode, qvl::ICollection* list, int listKind, int* result = nullptr)
    {
        EXPECT_EQ(0, m_out->SetStereoMode(viewMode));
        EXPECT_EQ(0, m_out->SetViewPort(0, 0, kWidth, kHeight));
        const int code = m_out->Render(list, listKind);
        if (result != nullptr)
            *result = code;
        else
            EXPECT_EQ(0, code);
        Frame frame = s_window->ReadBack();
        s_window->Swap();
        return frame;
    }

    static GLWindow* s_window;
    static StereoOutRig* s_rig;
    qvl::Ref<IStereoOut2> m_out;
    qvl::Ref<CTestImage> m_left;
    qvl::Ref<CTestImage> m_right;
};

GLWindow* StereoOutTest::s_window = nullptr;
StereoOutRig* StereoOutTest::s_rig = nullptr;

// Pixel (x, y) of a picture, y counted from the bottom as the window counts.
const uint8_t* PictureAt(CTestImage* image, int x, int y) { return image->At(x, image->GetHeight() - 1 - y); }

// Builds the frame expected from a function of the window pixel.
Frame Expect(const std::function<void(int x, int y, uint8_t* rgba)>& pixel)
{
    Frame frame(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixel(x, y, &frame[(static_cast<size_t>(y) * kWidth + x) * 4]);
    return frame;
}

void Copy(const uint8_t* from, uint8_t* to) { std::copy(from, from + 4, to); }

// Colour of every pixel alike; the first difference makes a readable failure.
// Alpha is left out: the window's visual need not store it.
::testing::AssertionResult SameFrame(const Frame& expected, const Frame& actual)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i % 4 != 3 && expected[i] != actual[i]) {
            const size_t p = i / 4;
            return ::testing::AssertionFailure()
                   << "pixel x " << p % kWidth << " y " << p / kWidth << " channel " << i % 4 << ": expected "
                   << int(expected[i]) << ", got " << int(actual[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(StereoOutTest, ExportsAndClassObject)
{
    stereotest::PluginLibrary library("DualOut");
    qvl::Ref<qvl::IObject> object;
    EXPECT_EQ(0, library.GetExport(kStereoOutClassId, object.OutParam()));
    EXPECT_EQ(object.Get(), qvl::QueryRef<qvl::IObject>(s_rig->outClass.Get()).Get());
    object.Reset();
    EXPECT_EQ(0, library.GetExport(kLayerRenderingDataFactoryId, object.OutParam()));
    EXPECT_TRUE(qvl::QueryRef<qvl::IFactory>(object.Get()));
    object.Reset();
    EXPECT_EQ(-1, library.GetExport("com.velquor.vk.Nothing/1.0", object.OutParam()));

    EXPECT_EQ(-11, s_rig->outClass->CreateStereoOutReserved(nullptr, nullptr));
    EXPECT_EQ(-4, s_rig->outClass->CreateStereoOut(nullptr));
    qvl::Ref<qvl::IObject> record;
    EXPECT_EQ(-4, s_rig->recordFactory->CreateObject(nullptr));

    // Two outputs, two setters: a mode set on one leaves the other.
    qvl::Ref<IStereoOut2> other = s_rig->Create();
    ASSERT_TRUE(other);
    ASSERT_EQ(0, m_out->SetStereoMode(VIEW_MODE_ANAGLYPH));
    int mode = -1;
    ASSERT_EQ(0, other->GetStereoMode(&mode));
    EXPECT_EQ(0, mode);
    EXPECT_TRUE(qvl::QueryRef<IStereoOut1>(m_out.Get()));
    EXPECT_TRUE(qvl::QueryRef<IStereoOut>(m_out.Get()));
    EXPECT_FALSE(qvl::QueryRef<IStereoOutClass>(m_out.Get()));

    s_rig->Unwire();
    qvl::Ref<IStereoOut> none;
    EXPECT_EQ(-1, s_rig->outClass->CreateStereoOut(none.OutParam()));
    EXPECT_FALSE(none);
    s_rig->Wire();
}

TEST_F(StereoOutTest, LayerRecordValues)
{
    qvl::Ref<ILayerRenderingData1> record = s_rig->recordFactory->CreateRef<ILayerRenderingData1>();
    ASSERT_TRUE(record);
    uint8_t opacity = 0;
    float rotation = -1;
    RectF rect{};
    qvl::Ref<qvl::IImageBase> image;
    EXPECT_EQ(0, record->GetOpacity(&opacity));
    EXPECT_EQ(255, opacity);
    EXPECT_EQ(0, record->GetRotation(&rotation));
    EXPECT_EQ(0.0f, rotation);
    testing::internal::CaptureStdout();
    EXPECT_EQ(-7, record->GetImage(image.OutParam()));
    EXPECT_EQ(-7, record->GetImageRect(&rect));
    EXPECT_EQ(-7, record->GetClipRect(&rect));
    EXPECT_EQ(-7, record->GetRotation(nullptr));
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(4u, std::count(lines.begin(), lines.end(), '\n')) << lines;
    EXPECT_EQ(0u, lines.find("QVL_CHECK_PRECOND: [src/LayerRenderingData:")) << lines;

    const RectF imageRect{1, 2, 3, 4};
    const RectF clipRect{5, 6, 7, 8};
    ASSERT_EQ(0, record->SetImageRect(&imageRect));
    ASSERT_EQ(0, record->GetClipRect(&rect));
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4}), std::vector<float>({rect.x, rect.y, rect.width, rect.height}));
    ASSERT_EQ(0, record->SetClipRect(&clipRect));
    ASSERT_EQ(0, record->GetClipRect(&rect));
    EXPECT_EQ(std::vector<float>({5, 6, 7, 8}), std::vector<float>({rect.x, rect.y, rect.width, rect.height}));

    ASSERT_EQ(0, record->SetImage(nullptr));
    EXPECT_EQ(0, record->GetImage(image.OutParam()));
    EXPECT_FALSE(image);
    qvl::Ref<CTestImage> first(new CTestImage(2, 2));
    qvl::Ref<CTestImage> second(new CTestImage(2, 2));
    ASSERT_EQ(0, record->SetImage(first.Get()));
    EXPECT_EQ(2, first->GetRefCount());
    ASSERT_EQ(0, record->SetImage(second.Get()));
    EXPECT_EQ(1, first->GetRefCount()) << "the first picture is released once";
    EXPECT_EQ(-4, record->GetImage(nullptr));
    ASSERT_EQ(0, record->GetImage(image.OutParam()));
    EXPECT_EQ(static_cast<qvl::IImageBase*>(second.Get()), image.Get());
}

// A mode setter that takes every mode but 3 and records what it is asked.
class CRecordingSetter : public stereomodesetter::IStereoModeSetter, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecordingSetter)
    int QueryInterface(const char* id, void** out) override
    {
        using stereomodesetter::IStereoModeSetter;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IStereoModeSetter>(IStereoModeSetter::IID(), this),
                                    qvl::QueryPart<IStereoModeSetter>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IStereoModeSetter>(qvl::IObjectBase::IID(), this)});
    }
    int IsModeSupported(int mode) override { return mode >= 0 && mode <= 4 && mode != 3 ? 0 : -11; }
    int SetMode(int mode) override
    {
        modes.push_back(mode);
        const int result = IsModeSupported(mode);
        if (result == 0)
            m_mode = mode;
        return result;
    }
    int GetMode(int* out) override
    {
        *out = m_mode;
        return 0;
    }
    int SetAnaglyphMasks(int, int) override { return 0; }
    int SetRowParity(int, int, int, int) override { return 0; }
    int BeginFrame(bool) override
    {
        ++begun;
        return 0;
    }
    int SelectEye(int) override { return 0; }
    int EndFrame() override
    {
        ++ended;
        return 0;
    }

    std::vector<int> modes;
    int begun = 0;
    int ended = 0;

private:
    int m_mode = 0;
};

class CRecordingSetterClass : public stereomodesetter::IStereoModeSetterClass, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecordingSetterClass)
    int QueryInterface(const char* id, void** out) override
    {
        using stereomodesetter::IStereoModeSetterClass;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IStereoModeSetterClass>(IStereoModeSetterClass::IID(), this),
                                    qvl::QueryPart<IStereoModeSetterClass>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IStereoModeSetterClass>(qvl::IObjectBase::IID(), this)});
    }
    int Create(stereomodesetter::IStereoModeSetter** out) override
    {
        made = new CRecordingSetter;
        *out = qvl::Ref<stereomodesetter::IStereoModeSetter>(made.Get()).Detach();
        return 0;
    }
    qvl::Ref<CRecordingSetter> made;
};

// What the output asks of its setter: the setter mode of each view mode
// (quad buffer is the setter's mode 4), nothing for a mode out of range, and
// a frame that is closed exactly when it was opened.
TEST_F(StereoOutTest, ViewModesReachTheSetterAndFramesAreClosed)
{
    qvl::Ref<CRecordingSetterClass> setters(new CRecordingSetterClass);
    svctest::SetImport(qvl::QueryRef<qvl::IImportsContainer>(s_rig->outClass.Get()).Get(), "StereoModeSetter",
                       setters.Get());
    qvl::Ref<IStereoOut2> out = s_rig->Create();
    s_rig->Wire();
    ASSERT_TRUE(out);
    CRecordingSetter* setter = setters->made.Get();
    ASSERT_NE(nullptr, setter);

    int mode = -1;
    ASSERT_EQ(0, out->SetStereoMode(3));
    ASSERT_EQ(0, out->GetStereoMode(&mode));
    EXPECT_EQ(3, mode);
    EXPECT_EQ(-11, out->SetStereoMode(6));
    EXPECT_EQ(-11, out->SetStereoMode(-1));
    ASSERT_EQ(0, out->GetStereoMode(&mode));
    EXPECT_EQ(3, mode) << "a mode out of range leaves the mode";
    ASSERT_EQ(0, out->SetStereoMode(5));
    ASSERT_EQ(0, out->GetStereoMode(&mode));
    EXPECT_EQ(5, mode);
    ASSERT_EQ(0, out->SetStereoMode(2));
    ASSERT_EQ(0, out->SetStereoMode(1));
    EXPECT_EQ(std::vector<int>({4, 0, 2, 1}), setter->modes) << "modes out of range never reach the setter";

    const qvl::Ref<qvl::ICollection> list = StereoPair();
    ASSERT_EQ(0, out->SetViewPort(0, 0, 0, 0));
    EXPECT_EQ(-11, out->Render(list.Get(), 4));
    EXPECT_EQ(0, setter->begun);
    EXPECT_EQ(0, setter->ended) << "a frame that did not open is not closed";
    ASSERT_EQ(0, out->SetViewPort(0, 0, kWidth, kHeight));
    qvl::Ref<ILayerRenderingData1> unplaced = s_rig->recordFactory->CreateRef<ILayerRenderingData1>();
    unplaced->SetImage(m_left.Get());
    EXPECT_EQ(-7, out->Render(StereoOutRig::List({{unplaced}}).Get(), 1));
    EXPECT_EQ(1, setter->begun);
    EXPECT_EQ(1, setter->ended) << "a list that fails still closes its frame";
    s_window->Swap();
}

TEST_F(StereoOutTest, ModesAndArguments)
{
    int mode = -1;
    ASSERT_EQ(0, m_out->GetStereoMode(&mode));
    EXPECT_EQ(0, mode);
    EXPECT_EQ(-11, m_out->SetStereoMode(6));
    EXPECT_EQ(-11, m_out->SetStereoMode(-1));
    for (int viewMode : {5, 4, 2, 1, 0}) {
        ASSERT_EQ(0, m_out->SetStereoMode(viewMode));
        ASSERT_EQ(0, m_out->GetStereoMode(&mode));
        EXPECT_EQ(viewMode, mode);
    }
    // No stereo visual on llvmpipe: quad buffer is refused and the view's
    // fallback, a lower mode, still works.
    ASSERT_EQ(0, m_out->SetStereoMode(VIEW_MODE_ANAGLYPH));
    EXPECT_EQ(-11, m_out->SetStereoMode(VIEW_MODE_QUAD_BUFFER));
    ASSERT_EQ(0, m_out->GetStereoMode(&mode));
    EXPECT_EQ(VIEW_MODE_ANAGLYPH, mode);
    EXPECT_EQ(0, m_out->SetStereoMode(VIEW_MODE_ROW_INTERLACED));

    float value = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(-7, m_out->SetScale(0));
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("QVL_CHECK_PRECOND: [src/OpenGLStereoOut:"));
    EXPECT_EQ(-7, m_out->SetScale(std::nanf("")));
    EXPECT_EQ(0, m_out->GetScale(&value));
    EXPECT_EQ(1.0f, value);
    EXPECT_EQ(-4, m_out->GetScale(nullptr));
    EXPECT_EQ(-4, m_out->GetCanvasShift(nullptr, &value));
    EXPECT_EQ(-4, m_out->GetCanvasShift(&value, nullptr));
    EXPECT_EQ(-7, m_out->GetHorizontalShift(nullptr));
    EXPECT_EQ(-7, m_out->AddExternalRenderer(nullptr, 0));
    EXPECT_EQ(-7, m_out->RemoveExternalRenderer(nullptr));
    EXPECT_EQ(-4, m_out->AddImageList(nullptr, 4));
}

TEST_F(StereoOutTest, EyePassesOfEachListKindAndMode)
{
    std::vector<OverlayCall> calls;
    qvl::Ref<CRecordingRenderer> renderer(new CRecordingRenderer(0, &calls));
    ASSERT_EQ(0, m_out->AddExternalRenderer(renderer.Get(), 0));
    ASSERT_EQ(0, m_out->SetHorizontalShift(5));
    const qvl::Ref<qvl::ICollection> empty = StereoOutRig::List({});
    struct Pass {
        int passKind;
        std::vector<float> rect;
        float projectionWidth;
    };
    struct Case {
        int viewMode;
        int listKind;
        std::vector<Pass> passes;
        int result = 0;
    };
    const Case cases[] = {
        {4, 4, {{1, {0, 0, 400, 600}, 800}, {2, {400, 0, 400, 600}, 800}}},
        {5, 4, {{1, {0, 300, 800, 300}, 800}, {2, {0, 0, 800, 300}, 800}}},
        {1, 4, {{1, {0, 0, 800, 600}, 800}, {2, {0, 0, 800, 600}, 800}}},
        {2, 4, {{1, {0, 0, 800, 600}, 800}, {2, {0, 0, 800, 600}, 800}}},
        // A mono view cannot keep the eyes of a stereo list apart: the setter
        // refuses the left eye before any overlay is drawn.
        {0, 4, {}, -7},
        {1, 3, {{4, {0, 0, 400, 600}, 400}, {5, {400, 0, 400, 600}, 400}}},
        {4, 1, {{4, {0, 0, 800, 600}, 800}}},
        {5, 2, {{5, {0, 0, 800, 600}, 800}}},
        {1, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.viewMode << " kind " << c.listKind);
        calls.clear();
        ASSERT_EQ(0, m_out->SetStereoMode(c.viewMode));
        ASSERT_EQ(0, m_out->SetViewPort(0, 0, 800, 600));
        EXPECT_EQ(c.result, m_out->Render(empty.Get(), c.listKind));
        ASSERT_EQ(c.passes.size(), calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(c.listKind, calls[i].listKind);
            EXPECT_EQ(c.passes[i].passKind, calls[i].passKind);
            EXPECT_EQ(c.passes[i].rect, calls[i].rect);
            EXPECT_FLOAT_EQ(2.0f / c.passes[i].projectionWidth, calls[i].projectionX);
            EXPECT_EQ(0.0f, calls[i].modelShiftX) << "overlays are not shifted per eye";
        }
    }
    m_out->RemoveExternalRenderer(renderer.Get());
}

TEST_F(StereoOutTest, FramesOfEachModeMatchThePictures)
{
    struct Case {
        const char* name;
        int viewMode;
        int listKind;
        std::function<void(int, int, uint8_t*)> pixel;
        bool rightOnly = false;  // a list of the right pictures alone
    };
    CTestImage* left = m_left.Get();
    CTestImage* right = m_right.Get();
    const int w = kWidth;
    const int h = kHeight;
    const Case cases[] = {
        {"mono left", 0, 1, [=](int x, int y, uint8_t* p) { Copy(PictureAt(left, x, y), p); }},
        {"mono right", 4, 2, [=](int x, int y, uint8_t* p) { Copy(PictureAt(right, x, y), p); }, true},
        // Each half shows the central half of its picture, unsqueezed.
        {"mono both", 0, 3,
         [=](int x, int y, uint8_t* p) {
             Copy(x < w / 2 ? PictureAt(left, x + w / 4, y) : PictureAt(right, x - w / 2 + w / 4, y), p);
         }},
        {"anaglyph", 1, 4,
         [=](int x, int y, uint8_t* p) {
             p[0] = PictureAt(left, x, y)[0];
             p[1] = PictureAt(right, x, y)[1];
             p[2] = PictureAt(right, x, y)[2];
             p[3] = 255;
         }},
        // The top row (47) is the left eye's.
        {"row interlaced", 2, 4,
         [=](int x, int y, uint8_t* p) { Copy(PictureAt(y % 2 == 1 ? left : right, x, y), p); }},
        {"side by side", 4, 4,
         [=](int x, int y, uint8_t* p) {
             Copy(x < w / 2 ? PictureAt(left, 2 * x, y) : PictureAt(right, 2 * (x - w / 2), y), p);
         }},
        {"over under", 5, 4,
         [=](int x, int y, uint8_t* p) {
             Copy(y >= h / 2 ? PictureAt(left, x, 2 * (y - h / 2)) : PictureAt(right, x, 2 * y), p);
         }},
    };
    const qvl::Ref<qvl::ICollection> list = StereoPair();
    const qvl::Ref<qvl::ICollection> rightList = StereoOutRig::List({{s_rig->Centred(m_right.Get())}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameFrame(Expect(c.pixel), Draw(c.viewMode, (c.rightOnly ? rightList : list).Get(), c.listKind)));
    }
    // A stereo list in a mono view fails with the setter's -7 and draws no picture.
    int result = 0;
    const Frame refused = Draw(0, list.Get(), 4, &result);
    EXPECT_EQ(-7, result);
    EXPECT_TRUE(SameFrame(Expect([](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 0; }), refused));
}

TEST_F(StereoOutTest, HorizontalShiftMovesTheEyesApart)
{
    ASSERT_EQ(0, m_out->SetHorizontalShift(5));
    CTestImage* left = m_left.Get();
    CTestImage* right = m_right.Get();
    const Frame expected = Expect([=](int x, int y, uint8_t* p) {
        p[0] = x >= 5 ? PictureAt(left, x - 5, y)[0] : 0;
        p[1] = x + 5 < kWidth ? PictureAt(right, x + 5, y)[1] : 0;
        p[2] = x + 5 < kWidth ? PictureAt(right, x + 5, y)[2] : 0;
        p[3] = x + 5 < kWidth ? 255 : (x >= 5 ? 255 : 0);
    });
    EXPECT_TRUE(SameFrame(expected, Draw(VIEW_MODE_ANAGLYPH, StereoPair().Get(), LIST_STEREO)));
    // Mono lists are not shifted.
    const Frame mono = Expect([=](int x, int y, uint8_t* p) { Copy(PictureAt(left, x, y), p); });
    EXPECT_TRUE(SameFrame(mono, Draw(VIEW_MODE_ANAGLYPH, StereoPair().Get(), LIST_MONO_LEFT)));
}

TEST_F(StereoOutTest, ScaleCanvasShiftOrientationAndRotation)
{
    // A picture kept bottom row first is flipped onto the screen the same way.
    qvl::Ref<CTestImage> flipped(new CTestImage(kWidth, kHeight, qvl::IO_BOTTOMLEFT));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            Copy(m_left->At(x, kHeight - 1 - y), flipped->At(x, y));
    const Frame expected = Expect([&](int x, int y, uint8_t* p) { Copy(PictureAt(m_left.Get(), x, y), p); });
    EXPECT_TRUE(SameFrame(expected, Draw(0, StereoOutRig::List({{s_rig->Centred(flipped.Get())}}).Get(), 1)));

    // Scale 1/2, shifted by (4, -2) canvas units: window pixel x samples the
    // picture at 2x - 35 and pixel y at 2y - 21, between two texels of one
    // 2 x 2 block, so linear filtering gives the block's own colour.
    ASSERT_EQ(0, m_out->SetScale(0.5f));
    ASSERT_EQ(0, m_out->SetCanvasShift(4, -2));
    const Frame zoomed = Expect([&](int x, int y, uint8_t* p) {
        const int u = 2 * x - 35;
        const int v = 2 * y - 21;
        if (u > 0 && u < kWidth && v > 0 && v < kHeight)
            Copy(PictureAt(m_left.Get(), u, v), p);
    });
    EXPECT_TRUE(SameFrame(zoomed, Draw(0, StereoOutRig::List({{s_rig->Centred(m_left.Get())}}).Get(), 1)));

    // A quarter turn about the canvas origin of a square picture.
    ASSERT_EQ(0, m_out->SetScale(1));
    ASSERT_EQ(0, m_out->SetCanvasShift(0, 0));
    qvl::Ref<CTestImage> square = stereotest::RandomImage(32, 32, 8);
    const RectF rect{-16, -16, 32, 32};
    const Frame turned = Expect([&](int x, int y, uint8_t* p) {
        // Canvas point (cx, cy) shows the picture at (cy, -cx).
        const int cx = x - kWidth / 2;
        const int cy = y - kHeight / 2;
        const int u = cy + 16;
        const int v = -cx - 1 + 16;
        if (u >= 0 && u < 32 && v >= 0 && v < 32)
            Copy(PictureAt(square.Get(), u, v), p);
    });
    EXPECT_TRUE(
        SameFrame(turned, Draw(0, StereoOutRig::List({{s_rig->Record(square.Get(), rect, 255, 90)}}).Get(), 1)));
}

// A mutable picture hands its pixels out only under its read lock.
class CLockedImage : public qvl::IImage, public qvl::ObjectImpl {
public:
    explicit CLockedImage(CTestImage* source) : m_source(source) {}
    QVL_IMPLEMENT_OBJECT(CLockedImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IImage>(qvl::IImage::IID(), this),
                                    qvl::QueryPart<qvl::IImage>(qvl::IImageBase::IID(), this),
                                    qvl::QueryPart<qvl::IImage>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IImage>(qvl::IObjectBase::IID(), this)});
    }
    int GetWidth() override { return m_source->GetWidth(); }
    int GetHeight() override { return m_source->GetHeight(); }
    int GetFormat() override { return qvl::IF_RGBA; }
    int GetRepres() override { return qvl::IR_8U; }
    int GetOrientation() override { return qvl::IO_TOPLEFT; }
    int GetPixelSize() override { return 4; }
    int GetStride() override { return GetWidth() * 4; }
    const void* GetConstData() override { return readers > 0 ? m_source->GetData() : nullptr; }
    void* GetData() override { return nullptr; }
    void LockForRead() override
    {
        ++readers;
        ++locks;
    }
    void LockForWrite() override {}
    void Unlock() override { --readers; }
    bool IsLockedForRead() override { return readers > 0; }
    bool IsLockedForWrite() override { return false; }
    int ConvertFormat(int) override { return -2; }
    int SetOrientation(int) override { return -2; }

    int readers = 0;
    int locks = 0;

private:
    qvl::Ref<CTestImage> m_source;
};

TEST_F(StereoOutTest, MutablePicturesAreReadUnderTheirLock)
{
    qvl::Ref<CLockedImage> locked(new CLockedImage(m_left.Get()));
    const Frame frame = Draw(0, StereoOutRig::List({{s_rig->Centred(locked.Get())}}).Get(), 1);
    EXPECT_EQ(1, locked->locks);
    EXPECT_EQ(0, locked->readers) << "the lock is given back";
    EXPECT_TRUE(SameFrame(Expect([&](int x, int y, uint8_t* p) { Copy(PictureAt(m_left.Get(), x, y), p); }), frame));
}

TEST_F(StereoOutTest, TexturesClampAndKeepTheirColourInsideAtOddScales)
{
    // A one-colour picture keeps its colour inside; within half a texel of
    // its border the texture's border colour blends in (GL_CLAMP).
    qvl::Ref<CTestImage> plain(new CTestImage(20, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = plain->At(x, y);
            p[0] = 200;
            p[1] = 100;
            p[2] = 50;
            p[3] = 255;
        }
    ASSERT_EQ(0, m_out->SetScale(1.37f));
    const Frame frame = Draw(0, StereoOutRig::List({{s_rig->Centred(plain.Get())}}).Get(), 1);
    GLint wrapS = 0;
    GLint wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(GL_CLAMP, wrapS);
    EXPECT_EQ(GL_CLAMP, wrapT);
    int covered = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Pixel centres inside the drawn rectangle of 27.4 x 21.92, more
            // than half a texel from its edges.
            const float cx = (x + 0.5f - kWidth / 2) / 1.37f;
            const float cy = (y + 0.5f - kHeight / 2) / 1.37f;
            if (std::fabs(cx) >= 9.45f || std::fabs(cy) >= 7.45f)
                continue;
            ++covered;
            const uint8_t* p = &frame[(static_cast<size_t>(y) * kWidth + x) * 4];
            ASSERT_EQ(std::vector<int>({200, 100, 50}), std::vector<int>({p[0], p[1], p[2]}))
                << "x " << x << " y " << y;
        }
    }
    EXPECT_GT(covered, 500);
}

TEST_F(StereoOutTest, TexturePairsFollowTheListShape)
{
    auto boundTexture = [] {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return static_cast<GLuint>(name);
    };
    const qvl::Ref<qvl::ICollection> list = StereoPair();
    Draw(1, list.Get(), 4);
    const GLuint first = boundTexture();
    ASSERT_NE(0u, first);
    // A frame that keeps the pairs only replaces their pixels: the unpack
    // state is the caller's.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    Draw(1, StereoPair().Get(), 4);
    EXPECT_EQ(first, boundTexture()) << "same layer count and sizes keep the textures";
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(4, alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    qvl::Ref<CTestImage> smaller = stereotest::RandomImage(kWidth / 2, kHeight, 3);
    Draw(1, StereoOutRig::List({{s_rig->Centred(m_left.Get()), s_rig->Centred(smaller.Get())}}).Get(), 4);
    EXPECT_FALSE(glIsTexture(first)) << "a changed size rebuilds the pairs";
    const GLuint second = boundTexture();
    // A list of another shape whose second layer cannot be drawn: the pairs
    // go, the first layer's is made anew, and the list fails.
    EXPECT_EQ(-1, m_out->Render(StereoOutRig::List({{s_rig->Centred(m_left.Get())}, {}}).Get(), 4));
    EXPECT_FALSE(glIsTexture(second)) << "a rebuild releases every pair before it makes new ones";
    const GLuint third = boundTexture();
    Draw(1, StereoOutRig::List({}).Get(), 4);
    EXPECT_FALSE(glIsTexture(third)) << "an empty list releases the pairs";

    // One entry in a stereo list: drawn in the first pass only.
    const Frame single = Draw(1, StereoOutRig::List({{s_rig->Centred(m_left.Get())}}).Get(), 4);
    const Frame expected = Expect([&](int x, int y, uint8_t* p) {
        p[0] = PictureAt(m_left.Get(), x, y)[0];
        p[3] = 255;
    });
    EXPECT_TRUE(SameFrame(expected, single));
}

// A picture of one colour.
qvl::Ref<CTestImage> PlainImage(int width, int height, const std::vector<int>& rgb)
{
    qvl::Ref<CTestImage> image(new CTestImage(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image->At(x, y);
            p[0] = static_cast<uint8_t>(rgb[0]);
            p[1] = static_cast<uint8_t>(rgb[1]);
            p[2] = static_cast<uint8_t>(rgb[2]);
            p[3] = 255;
        }
    return image;
}

// Colours of a picture marked along its longer side: its first sixteenth,
// the rest, and its last sixteenth.
struct Marks {
    std::vector<int> start, middle, end;
};

qvl::Ref<CTestImage> MarkedImage(int width, int height, const Marks& marks)
{
    const bool wide = width >= height;
    const int length = wide ? width : height;
    qvl::Ref<CTestImage> image = PlainImage(width, height, marks.middle);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int along = wide ? x : y;
            const std::vector<int>* mark = along < length / 16             ? &marks.start
                                           : along >= length - length / 16 ? &marks.end
                                                                           : nullptr;
            if (mark != nullptr)
                std::copy(mark->begin(), mark->end(), image->At(x, y));
        }
    return image;
}

// The longest side of a texture here, and a side past it.
int TextureLimit()
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return limit;
}
int PastTheLimit() { return std::max(20000, TextureLimit() + TextureLimit() / 4); }

TEST(TextureTiles, PicturesPastTheLimitAreCutIntoTheFewestTilesWithinIt)
{
    struct Case {
        int width, height, limit;
        std::vector<TextureTile> tiles;
    };
    const Case cases[] = {
        {640, 480, 16384, {{0, 0, 640, 480, 0, 0, 640, 480}}},
        {16384, 100, 16384, {{0, 0, 16384, 100, 0, 0, 16384, 100}}},
        // The empty right texture of a pair whose right picture has no size.
        {0, 0, 16384, {{0, 0, 0, 0, 0, 0, 0, 0}}},
        {16385, 100, 16384, {{0, 0, 8193, 100, 0, 0, 8194, 100}, {8193, 0, 8192, 100, 8192, 0, 8193, 100}}},
        {20000, 100, 16384, {{0, 0, 10000, 100, 0, 0, 10001, 100}, {10000, 0, 10000, 100, 9999, 0, 10001, 100}}},
        {1000, 20000, 16384, {{0, 0, 1000, 10000, 0, 0, 1000, 10001}, {0, 10000, 1000, 10000, 0, 9999, 1000, 10001}}},
        // Two rows of 20000 would be past the limit with their neighbours' rows.
        {100,
         40000,
         16384,
         {{0, 0, 100, 13334, 0, 0, 100, 13335},
          {0, 13334, 100, 13333, 0, 13333, 100, 13335},
          {0, 26667, 100, 13333, 0, 26666, 100, 13334}}},
        {20000,
         20000,
         16384,
         {{0, 0, 10000, 10000, 0, 0, 10001, 10001},
          {10000, 0, 10000, 10000, 9999, 0, 10001, 10001},
          {0, 10000, 10000, 10000, 0, 9999, 10001, 10001},
          {10000, 10000, 10000, 10000, 9999, 9999, 10001, 10001}}},
        // Inner tiles hold the limit exactly.
        {10,
         1,
         4,
         {{0, 0, 2, 1, 0, 0, 3, 1},
          {2, 0, 2, 1, 1, 0, 4, 1},
          {4, 0, 2, 1, 3, 0, 4, 1},
          {6, 0, 2, 1, 5, 0, 4, 1},
          {8, 0, 2, 1, 7, 0, 3, 1}}},
        // No room for a pixel between two neighbours' pixels.
        {10, 1, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tiles, TilesOf(c.width, c.height, c.limit)) << c.width << " x " << c.height << " in " << c.limit;

    // Around each multiple of the room a tile has, the drawn parts cover the
    // side once, in order, and every held part is its drawn part with the
    // neighbours' pixels, within the limit.
    const int limit = 16;
    for (int side = 1; side <= 4 * limit; ++side) {
        const std::vector<TextureTile> tiles = TilesOf(side, 1, limit);
        int next = 0;
        for (size_t i = 0; i < tiles.size(); ++i) {
            const TextureTile& t = tiles[i];
            EXPECT_EQ(next, t.x) << side;
            const int before = i > 0 ? 1 : 0;
            const int after = i + 1 < tiles.size() ? 1 : 0;
            EXPECT_EQ(t.x - before, t.heldX) << side;
            EXPECT_EQ(t.width + before + after, t.heldWidth) << side;
            EXPECT_LE(t.heldWidth, limit) << side;
            EXPECT_LE(std::abs(t.width - tiles.front().width), 1) << side;
            next += t.width;
        }
        EXPECT_EQ(side, next);
        EXPECT_EQ(side <= limit ? 1u : static_cast<size_t>((side + limit - 3) / (limit - 2)), tiles.size()) << side;
    }
}

// A picture longer than the GL's textures, wide or tall, in tiles: shown
// whole with the marks at both of its ends, in one eye or in both, and at
// full resolution pixel for pixel at its ends and over each seam; and a
// picture of one colour, at a scale between texels, keeps its colour over
// the seams, where the border of a tile's own texture would blend in.
TEST_F(StereoOutTest, PicturesPastTheTextureLimitShowWholeAndAtFullResolution)
{
    const int length = PastTheLimit();
    const Marks left{{255, 0, 0}, {0, 160, 0}, {0, 0, 255}};
    const Marks right{{255, 255, 0}, {160, 0, 160}, {0, 255, 255}};
    const std::vector<int> plainColour{200, 100, 50};
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "tall");
        const int width = wide ? length : kWidth;
        const int height = wide ? kHeight : length;
        const std::vector<TextureTile> seams = TilesOf(wide ? length : 1, wide ? 1 : length, TextureLimit());
        ASSERT_GE(seams.size(), 2u);

        // Whole: each picture squeezed over the window, or over its half of
        // it side by side. A pixel shows the colour of where it lies along
        // the picture, more than a pixel and a half away from a mark's edge.
        qvl::Ref<CTestImage> leftImage = MarkedImage(width, height, left);
        qvl::Ref<CTestImage> rightImage = MarkedImage(width, height, right);
        const RectF window{-kWidth / 2.0f, -kHeight / 2.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        auto whole = [&](int x, int y, uint8_t* p, int x0, int span, const Marks& marks) {
            const float along = wide ? (x - x0 + 0.5f) / span : (kHeight - 0.5f - y) / kHeight;
            const float pixels = wide ? static_cast<float>(span) : static_cast<float>(kHeight);
            const float margin = 1.5f / pixels;
            const std::vector<int>* colour = nullptr;
            if (along < 1.0f / 16 - margin)
                colour = &marks.start;
            else if (along > 15.0f / 16 + margin)
                colour = &marks.end;
            else if (along > 1.0f / 16 + margin && along < 15.0f / 16 - margin)
                colour = &marks.middle;
            if (colour != nullptr)
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<uint8_t>((*colour)[k]);
        };
        auto masked = [](const Frame& expected, const Frame& actual) {
            // Pixels the expectation leaves at zero are not looked at.
            Frame kept = actual;
            for (size_t i = 0; i < kept.size(); i += 4)
                if (expected[i] == 0 && expected[i + 1] == 0 && expected[i + 2] == 0)
                    kept[i] = kept[i + 1] = kept[i + 2] = 0;
            return kept;
        };
        const Frame mono = Expect([&](int x, int y, uint8_t* p) { whole(x, y, p, 0, kWidth, left); });
        EXPECT_TRUE(SameFrame(
            mono, masked(mono, Draw(0, StereoOutRig::List({{s_rig->Record(leftImage.Get(), window)}}).Get(), 1))))
            << "mono";
        const Frame sideBySide = Expect([&](int x, int y, uint8_t* p) {
            if (x < kWidth / 2)
                whole(x, y, p, 0, kWidth / 2, left);
            else
                whole(x, y, p, kWidth / 2, kWidth / 2, right);
        });
        const qvl::Ref<qvl::ICollection> pair =
            StereoOutRig::List({{s_rig->Record(leftImage.Get(), window), s_rig->Record(rightImage.Get(), window)}});
        EXPECT_TRUE(SameFrame(sideBySide, masked(sideBySide, Draw(VIEW_MODE_SIDE_BY_SIDE, pair.Get(), LIST_STEREO))))
            << "side by side";
        leftImage.Reset();
        rightImage.Reset();

        // Full resolution: the window over the first pixels, each seam and
        // the last pixels; the canvas shift puts pixel `first` of the long
        // side at the window's left or top edge.
        qvl::Ref<CTestImage> noise = stereotest::RandomImage(width, height, 5);
        const qvl::Ref<qvl::ICollection> noiseList = StereoOutRig::List({{s_rig->Centred(noise.Get())}});
        const int across = wide ? kWidth : kHeight;
        std::vector<int> firsts{0, length - across};
        for (size_t i = 1; i < seams.size(); ++i)
            firsts.push_back((wide ? seams[i].x : seams[i].y) - across / 2);
        for (const int first : firsts) {
            SCOPED_TRACE(testing::Message() << "from pixel " << first);
            if (wide)
                ASSERT_EQ(0, m_out->SetCanvasShift(length / 2.0f - kWidth / 2 - first, 0));
            else
                ASSERT_EQ(0, m_out->SetCanvasShift(0, kHeight / 2 - length / 2.0f + first));
            const Frame expected = Expect([&](int x, int y, uint8_t* p) {
                Copy(wide ? noise->At(first + x, kHeight - 1 - y) : noise->At(x, first + kHeight - 1 - y), p);
            });
            EXPECT_TRUE(SameFrame(expected, Draw(0, noiseList.Get(), 1)));
        }
        noise.Reset();

        qvl::Ref<CTestImage> plain = PlainImage(width, height, plainColour);
        ASSERT_EQ(0, m_out->SetScale(1.37f));
        for (size_t i = 1; i < seams.size(); ++i) {
            const float seam = (wide ? seams[i].x : seams[i].y) - length / 2.0f;
            ASSERT_EQ(0, m_out->SetCanvasShift(wide ? -seam : 0, wide ? 0 : seam));
            const Frame frame = Draw(0, StereoOutRig::List({{s_rig->Centred(plain.Get())}}).Get(), 1);
            EXPECT_TRUE(SameFrame(Expect([&](int, int, uint8_t* p) { Copy(plain->At(0, 0), p); }), frame))
                << "over seam " << i;
        }
        ASSERT_EQ(0, m_out->SetScale(1));
        ASSERT_EQ(0, m_out->SetCanvasShift(0, 0));
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The address space the process holds now, in bytes.
rlim_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// Where the GL has no memory for a picture's textures, the picture is named
// once, with the reason, and leaves its place empty; the layers beside it
// still draw, and no frame after logs a word of it. (A sanitizer's own
// allocator ends the process on an allocation that fails, so those builds
// leave this out.)
TEST_F(StereoOutTest, APictureTheGLHasNoMemoryForIsNamedOnceAndTheOthersStillDraw)
{
    qvl::Ref<CTestImage> big = PlainImage(1000, PastTheLimit(), {255, 255, 255});
    const qvl::Ref<qvl::ICollection> list =
        StereoOutRig::List({{s_rig->Centred(m_left.Get())}, {s_rig->Centred(big.Get())}});
    // One frame first, so that the GL's threads hold what they draw with.
    Draw(0, StereoOutRig::List({{s_rig->Centred(m_left.Get())}}).Get(), 1);

    // Room for far less than one tile of the big picture.
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_AS, &saved));
    rlimit held = saved;
    held.rlim_cur = AddressSpaceInUse() + (16u << 20);
    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &held));
    const int result = m_out->Render(list.Get(), 1);
    ASSERT_EQ(0, setrlimit(RLIMIT_AS, &saved));
    EXPECT_EQ(0, result);
    const Frame first = s_window->ReadBack();
    s_window->Swap();
    const Frame picture = Expect([&](int x, int y, uint8_t* p) { Copy(PictureAt(m_left.Get(), x, y), p); });
    EXPECT_TRUE(SameFrame(picture, first)) << "the other layer is drawn";
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(SameFrame(picture, Draw(0, list.Get(), 1))) << "frame " << frame;

    std::vector<std::string> errors;
    int warnings = 0;
    for (const auto& entry : s_rig->logger->entries) {
        if (entry.level == qvl::LOG_ERROR)
            errors.push_back(entry.message);
        warnings += entry.level == qvl::LOG_WARN;
    }
    const std::string reason = "A picture of 1000 x " + std::to_string(PastTheLimit()) +
                               " pixels cannot be drawn: OpenGL has no memory for a texture of 1000 x " +
                               std::to_string(TilesOf(1000, PastTheLimit(), TextureLimit()).front().heldHeight) +
                               " pixels";
    EXPECT_EQ(std::vector<std::string>{reason}, errors);
    EXPECT_EQ(0, warnings);
    ASSERT_FALSE(s_rig->logger->entries.empty());
    EXPECT_EQ(kStereoOutClassId, s_rig->logger->entries.front().source);
    EXPECT_EQ("Main", s_rig->logger->entries.front().channel);

    // With the memory back, a new pair of another list shape draws it.
    const Frame white = Expect([&](int x, int y, uint8_t* p) { p[0] = p[1] = p[2] = 255; });
    EXPECT_TRUE(SameFrame(white, Draw(0, StereoOutRig::List({{s_rig->Centred(big.Get())}}).Get(), 1)));
}
#endif

TEST_F(StereoOutTest, FailuresOfTheFrame)
{
    const qvl::Ref<qvl::ICollection> list = StereoPair();
    ASSERT_EQ(0, m_out->SetViewPort(0, 0, 0, 0));
    EXPECT_EQ(-11, m_out->BeginFrame());
    EXPECT_EQ(-7, m_out->AddImageList(list.Get(), 4)) << "no open frame";
    EXPECT_EQ(-11, m_out->Render(list.Get(), 4));
    ASSERT_EQ(0, m_out->SetViewPort(0, 0, kWidth, kHeight));

    // A record whose image rectangle was never set fails the list; Render
    // still closes the frame.
    qvl::Ref<ILayerRenderingData1> unplaced = s_rig->recordFactory->CreateRef<ILayerRenderingData1>();
    unplaced->SetImage(m_left.Get());
    const qvl::Ref<qvl::ICollection> broken = StereoOutRig::List({{unplaced}});
    EXPECT_EQ(-7, m_out->Render(broken.Get(), 1));
    EXPECT_EQ(-7, m_out->AddImageList(list.Get(), 4)) << "the failed Render closed its frame";

    // A picture of three bytes per pixel: uploading it as RGBA would read a
    // third past the end of its pixels.
    struct CRgbImage : CTestImage {
        CRgbImage() : CTestImage(kWidth, kHeight), pixels(static_cast<size_t>(kWidth) * kHeight * 3, 0) {}
        int GetFormat() override { return qvl::IF_RGB; }
        int GetPixelSize() override { return 3; }
        int GetStride() override { return kWidth * 3; }
        const void* GetData() override { return pixels.data(); }
        std::vector<uint8_t> pixels;
    };
    qvl::Ref<CRgbImage> rgb(new CRgbImage);
    EXPECT_EQ(-7, m_out->Render(StereoOutRig::List({{s_rig->Centred(rgb.Get())}}).Get(), 1));

    // A picture whose size is not its texture's, a layer without pictures.
    qvl::Ref<ILayerRenderingData1> noImage = s_rig->recordFactory->CreateRef<ILayerRenderingData1>();
    noImage->SetImage(nullptr);
    EXPECT_EQ(-1, m_out->Render(StereoOutRig::List({{noImage}}).Get(), 1));
    EXPECT_EQ(-1, m_out->Render(StereoOutRig::List({{}}).Get(), 1));

    // The matrices come back as they were.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 0, 0);
    EXPECT_EQ(-7, m_out->Render(broken.Get(), 1));
    GLfloat model[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, model);
    EXPECT_EQ(3.0f, model[12]);
    glLoadIdentity();
}

TEST_F(StereoOutTest, ExternalRenderersRunInOrderAndFailAlone)
{
    std::vector<OverlayCall> calls;
    qvl::Ref<CRecordingRenderer> a(new CRecordingRenderer(5, &calls));
    qvl::Ref<CRecordingRenderer> b(new CRecordingRenderer(-1, &calls, -1));
    qvl::Ref<CRecordingRenderer> c(new CRecordingRenderer(50, &calls));
    ASSERT_EQ(0, m_out->AddExternalRenderer(a.Get(), 5));
    ASSERT_EQ(0, m_out->AddExternalRenderer(b.Get(), -1));
    ASSERT_EQ(0, m_out->AddExternalRenderer(c.Get(), 5));
    ASSERT_EQ(0, m_out->AddExternalRenderer(a.Get(), 5));
    Draw(1, StereoPair().Get(), 4);
    std::vector<int> order;
    for (const OverlayCall& call : calls)
        order.push_back(call.order * 10 + call.passKind);
    EXPECT_EQ(std::vector<int>({-9, 51, 501, 51, -8, 52, 502, 52}), order);
    int errors = 0;
    for (const auto& entry : s_rig->logger->entries)
        errors += entry.level == qvl::LOG_ERROR && entry.message == "External render is failed" &&
                  entry.source == kStereoOutClassId;
    EXPECT_EQ(2, errors) << "one failure per pass, logged";

    calls.clear();
    for (auto* renderer : {a.Get(), a.Get(), a.Get(), b.Get(), c.Get()})
        EXPECT_EQ(0, m_out->RemoveExternalRenderer(renderer));
    Draw(1, StereoPair().Get(), 4);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(1, a->GetRefCount()) << "removed renderers are released";
}

TEST_F(StereoOutTest, OverlaysDrawInCanvasUnits)
{
    std::vector<OverlayCall> calls;
    qvl::Ref<CRecordingRenderer> overlay(new CRecordingRenderer(0, &calls));
    overlay->draw = [](IBasic2DRenderer* r) {
        r->SetColor4f(0, 0, 1, 1);
        r->FillRect(-8, -4, 16, 8);
    };
    ASSERT_EQ(0, m_out->AddExternalRenderer(overlay.Get(), 0));
    ASSERT_EQ(0, m_out->SetCanvasShift(2, 0));
    const Frame frame = Draw(0, StereoOutRig::List({{s_rig->Centred(m_left.Get())}}).Get(), 1);
    const Frame expected = Expect([&](int x, int y, uint8_t* p) {
        if (x >= 2)
            Copy(PictureAt(m_left.Get(), x - 2, y), p);
        if (std::abs(x + 0.5f - 2 - kWidth / 2) < 8 && std::abs(y + 0.5f - kHeight / 2) < 4) {
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
            p[3] = 255;
        }
    });
    EXPECT_TRUE(SameFrame(expected, frame));
    m_out->RemoveExternalRenderer(overlay.Get());
}

// Line segments that a drawing call sends down, caught in feedback mode.
std::vector<std::vector<float>> Segments(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(100000);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint count = glRenderMode(GL_RENDER);
    std::vector<std::vector<float>> segments;
    for (GLint i = 0; i < count;) {
        const GLint token = static_cast<GLint>(buffer[i]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            segments.push_back({buffer[i + 1], buffer[i + 2], buffer[i + 3], buffer[i + 4]});
            i += 5;
        } else {
            ADD_FAILURE() << "unexpected token " << token;
            break;
        }
    }
    return segments;
}

TEST_F(StereoOutTest, LinesCirclesAndRectangles)
{
    qvl::Ref<IBasic2DRenderer> renderer = qvl::QueryRef<IBasic2DRenderer>(m_out.Get());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(m_out.Get(), qvl::QueryRef<IStereoOut2>(renderer.Get()).Get());
    // Window pixels = canvas units with the origin at the bottom left.
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -100, 100, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    EXPECT_EQ(-2, renderer->Reserved());
    EXPECT_EQ(-4, renderer->DrawLines(nullptr, 4));
    const float square[] = {0, 0, 10, 0, 10, 10, 0, 10};
    EXPECT_TRUE(Segments([&] { EXPECT_EQ(0, renderer->DrawLines(square, 0)); }).empty());
    EXPECT_EQ(2u, Segments([&] { EXPECT_EQ(0, renderer->DrawLines(square, 8)); }).size())
        << "pairs of vertices, not a polyline";

    // Radius 10: step 0.05, 126 segments, the last ending at 6.3 radians.
    const auto circle = Segments([&] { EXPECT_EQ(0, renderer->DrawCircle(0, 0, 10)); });
    ASSERT_EQ(126u, circle.size());
    const float toWindow = kWidth / 200.0f;
    EXPECT_NEAR(kWidth / 2 + 10 * std::cos(6.3f) * toWindow, circle.back()[2], 1e-3);
    // The step 1 / (2r) is held within 0.002 and 0.2: a radius of 0 gives 0.2
    // (32 segments), a negative radius 0.002 (3142).
    const struct {
        float radius;
        size_t segments;
    } steps[] = {{0.0f, 32}, {-1.0f, 3142}};
    for (const auto& c : steps)
        EXPECT_EQ(c.segments, Segments([&] { renderer->DrawCircle(0, 0, c.radius); }).size()) << c.radius;

    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(0, renderer->FillRect(0, 0, 4, 4));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint polygonMode[2] = {0, 0};
    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(0, renderer->DrawRect(0, 0, 4, 4));
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(GL_FILL, polygonMode[0]);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(4u, Segments([&] { renderer->DrawRect(0, 0, 4, 4); }).size());
}

// The fonts hold the characters 32 to 127, one display list each; any other
// byte of a text shows as '?' instead of calling a list beside the font's.
TEST_F(StereoOutTest, TextOutsideTheFontShowsQuestionMarks)
{
    qvl::Ref<IBasic2DRenderer> renderer = qvl::QueryRef<IBasic2DRenderer>(m_out.Get());
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto text = [&](const char* s) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->SetColor3f(1, 1, 1);
        EXPECT_EQ(0, renderer->DrawText(4, 20, s));
        Frame frame = s_window->ReadBack();
        s_window->Swap();
        return frame;
    };
    auto lit = [](const Frame& frame) {
        int count = 0;
        for (size_t i = 0; i < frame.size(); i += 4)
            count += frame[i] > 0;
        return count;
    };
    EXPECT_EQ(-4, renderer->DrawText(0, 0, nullptr));
    EXPECT_EQ(0, lit(text("")));
    const Frame question = text("?");
    EXPECT_GT(lit(question), 0);
    EXPECT_GT(lit(text("~")), 0) << "the last drawn character of the font";
    for (const char* outside : {"\xB5", "\x01", "\x80", "\xFF"})
        EXPECT_EQ(question, text(outside)) << int(static_cast<unsigned char>(outside[0]));
    EXPECT_EQ(text("??m"), text("\xC2\xB5m")) << "each byte is a character";
}

TEST_F(StereoOutTest, GLErrorsAreLoggedNotFailed)
{
    glEnable(0x1234);  // leaves GL_INVALID_ENUM pending
    EXPECT_EQ(0, m_out->SetViewPort(0, 0, kWidth, kHeight));
    ASSERT_FALSE(s_rig->logger->entries.empty());
    const svctest::LogEntry& entry = s_rig->logger->entries.front();
    EXPECT_EQ(qvl::LOG_WARN, entry.level);
    EXPECT_EQ("Main", entry.channel);
    EXPECT_EQ(kStereoOutClassId, entry.source);
    EXPECT_EQ("stereoout::COpenGLStereoOut::SetViewPort", entry.function);
    EXPECT_EQ("OpenGL Error: invalid enumerant", entry.message);
    EXPECT_EQ("src/OpenGLStereoOut", entry.file);

    // The first frame makes the texture pairs, which log under their own
    // source the error left pending before it.
    s_rig->logger->entries.clear();
    glEnable(0x1234);
    EXPECT_EQ(0, m_out->Render(StereoOutRig::List({{s_rig->Centred(m_left.Get())}}).Get(), 1));
    ASSERT_FALSE(s_rig->logger->entries.empty());
    EXPECT_EQ("C2TexturesContainer::CreateTextures", s_rig->logger->entries.front().function);
    EXPECT_EQ("src/2TexturesContainer", s_rig->logger->entries.front().file);
}

}  // namespace

#ifdef QVL_STEREO_FIXTURE_DIR
namespace {

// FacetDesk with the real component manager, CoreTypes' logger, DualOut and
// DualModeSwitch, and a stand-in application that draws one anaglyph frame.
TEST(StereoOutUnderFacetDesk, ImportsAreWiredAndTheFrameDraws)
{
    const qvltest::ScratchFolder scratch("stereo-install");
    qvltest::Installation install(scratch / "install");
    install.AddAllLibraries();
    for (const char* plugin : {"CoreTypes", "JsonCodec", "DualOut", "DualModeSwitch"})
        install.AddPlugin(plugin);
    install.AddFixture(QVL_STEREO_FIXTURE_DIR, "StereoProbe");
    const qvltest::CommandResult run = install.RunInside("", "", 120);
    const int status = run.status;
    const std::string& out = run.output;
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("mode: 0")) << out;
    EXPECT_NE(std::string::npos, out.find("render: 0")) << out;
    EXPECT_NE(std::string::npos, out.find("pixel: 200 100 100")) << out;
    EXPECT_NE(std::string::npos,
              out.find("WARN  [com.velquor.vk.COpenGLStereoOutClass/1.1] OpenGL Error: invalid enumerant"))
        << out;
}

// "r,g,b" as three numbers; -1s where the text is none.
std::vector<int> ColourOf(const std::string& text)
{
    std::vector<int> rgb{-1, -1, -1};
    std::sscanf(text.c_str(), "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]);
    return rgb;
}

// The value of `key=` in a report of words.
std::string Field(const std::string& report, const std::string& key)
{
    std::istringstream words(report);
    for (std::string word; words >> word;)
        if (word.rfind(key + "=", 0) == 0)
            return word.substr(key.size() + 1);
    return "<missing>";
}

// A tall and a wide picture longer than the GL's textures, opened from the
// command line in the whole program: fitted to their views they show their
// marks at both ends and grey between, and at scale 1 each end shows its
// stripes of one pixel, pixel for pixel; no GL error is logged.
TEST(StereoOutUnderFacetDesk, PicturesPastTheTextureLimitShowBothEndsWholeAndAtFullResolution)
{
    const qvltest::ScratchFolder scratch("tiled-pictures");
    qvltest::Installation install(scratch / "install");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    install.AddFixture(QVL_STEREO_FIXTURE_DIR, "TiledPictureDriver");
    const std::string names[] = {"1000x20000", "20000x100"};
    std::string files;
    for (const std::string& name : names) {
        const std::string path = (scratch / (name + ".png")).string();
        const std::string make = "/usr/bin/python3 '" + std::string(std::getenv("QVL_TEST_DATA")) +
                                 "/make_marked_picture.py' '" + path + "' " + name.substr(0, name.find('x')) + " " +
                                 name.substr(name.find('x') + 1);
        ASSERT_EQ(0, std::system(make.c_str())) << make;
        files += " '" + path + "'";
    }
    const qvltest::CommandResult run = install.RunInside("", files, 150);
    ASSERT_EQ(0, run.exitCode) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("OpenGL Error")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("cannot be drawn")) << run.output;

    // Shown whole, a mark's stripes blend to one shade of its colour.
    auto shadeOf = [](const std::vector<int>& rgb, int channel) {
        for (int k = 0; k < 3; ++k)
            if (k == channel ? rgb[k] < 150 || rgb[k] > 255 : rgb[k] != 0)
                return false;
        return true;
    };
    // At full resolution the stripes alternate, one a pixel.
    auto stripes = [](const std::string& run, const std::string& bright, const std::string& dark) {
        std::vector<std::string> pixels;
        std::istringstream items(run);
        for (std::string item; std::getline(items, item, ';');)
            pixels.push_back(item);
        if (pixels.size() != 8 || (pixels[0] != bright && pixels[0] != dark))
            return false;
        const std::string other = pixels[0] == bright ? dark : bright;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != (i % 2 == 0 ? pixels[0] : other))
                return false;
        return true;
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string whole = qvltest::Report(run.output, "whole-" + name);
        EXPECT_TRUE(shadeOf(ColourOf(Field(whole, "start")), 0)) << whole;
        EXPECT_EQ(std::vector<int>({128, 128, 128}), ColourOf(Field(whole, "middle"))) << whole;
        EXPECT_TRUE(shadeOf(ColourOf(Field(whole, "end")), 2)) << whole;
        const std::string full = qvltest::Report(run.output, "full-" + name);
        EXPECT_TRUE(stripes(Field(full, "start"), "255,0,0", "150,0,0")) << full;
        EXPECT_TRUE(stripes(Field(full, "end"), "0,0,255", "0,0,150")) << full;
    }
}

}  // namespace
#endif
