// The mode setter in a real window of Mesa's llvmpipe under Xvfb: which
// modes it takes, which channels and rows each eye may write, read back from
// the back buffer before the swap.
#include "StereoTestSupport.h"

#include <vk/stereo/IStereoModeSetter.h>

#include <QOpenGLFunctions>
#include <QScreen>

#include <gtest/gtest.h>

using namespace stereomodesetter;
using stereotest::GLWindow;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class ModeSetterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_window = new GLWindow(kWidth, kHeight);
        s_library = new stereotest::PluginLibrary("DualModeSwitch");
    }
    static void TearDownTestSuite()
    {
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_library->Ok());
        ASSERT_TRUE(s_window->Ok());
        s_window->MakeCurrent();
        m_class = s_library->Export<IStereoModeSetterClass>(kStereoModeSetterClassId);
        ASSERT_TRUE(m_class);
        ASSERT_EQ(0, m_class->Create(m_setter.OutParam()));
        ASSERT_TRUE(m_setter);
        PlainDrawing(kWidth, kHeight);
    }

    // A viewport over the whole window, identity matrices, no blending and no
    // texture: the fills below cover the viewport in their own colour.
    static void PlainDrawing(int width, int height)
    {
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
    }

    // A quad over the whole viewport in one colour.
    static void Fill(float r, float g, float b)
    {
        glColor4f(r, g, b, 1.0f);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    }
    // One frame: left eye red, right eye green, read back before the swap.
    static std::vector<uint8_t> DrawEyes(IStereoModeSetter* setter, GLWindow* window, bool swap)
    {
        EXPECT_EQ(0, setter->BeginFrame(swap));
        EXPECT_EQ(0, setter->SelectEye(EYE_LEFT));
        Fill(1, 0, 0);
        EXPECT_EQ(0, setter->SelectEye(EYE_RIGHT));
        Fill(0, 1, 0);
        EXPECT_EQ(0, setter->EndFrame());
        std::vector<uint8_t> pixels = window->ReadBack();
        window->Swap();
        return pixels;
    }
    std::vector<uint8_t> DrawEyes(bool swap) { return DrawEyes(m_setter.Get(), s_window, swap); }

    static GLWindow* s_window;
    static stereotest::PluginLibrary* s_library;
    qvl::Ref<IStereoModeSetterClass> m_class;
    qvl::Ref<IStereoModeSetter> m_setter;
};

GLWindow* ModeSetterTest::s_window = nullptr;
stereotest::PluginLibrary* ModeSetterTest::s_library = nullptr;

TEST_F(ModeSetterTest, ModesTakenAndRefusedOnThisContext)
{
    GLboolean stereo = GL_TRUE;
    glGetBooleanv(GL_STEREO, &stereo);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    ASSERT_GT(stencil, 0) << "the test window asked for a stencil buffer";

    struct Case {
        int mode;
        int expected;
    };
    // llvmpipe offers no stereo visual: quad buffer is reported unavailable.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, -11}, {4, stereo ? 0 : -11}, {5, -7}, {-1, -7}};
    int mode = -1;
    ASSERT_EQ(0, m_setter->GetMode(&mode));
    EXPECT_EQ(0, mode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(c.expected, m_setter->IsModeSupported(c.mode));
        ASSERT_EQ(0, m_setter->SetMode(1));
        EXPECT_EQ(c.expected, m_setter->SetMode(c.mode));
        ASSERT_EQ(0, m_setter->GetMode(&mode));
        EXPECT_EQ(c.expected == 0 ? c.mode : 1, mode) << "a refused mode keeps the one before";
    }
    EXPECT_FALSE(stereo) << "quad-buffer stereo appeared on this machine; its buffers are untested here";
}

TEST_F(ModeSetterTest, NullOutsAndWrongEyes)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(-4, m_setter->GetMode(nullptr));
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find(
                      "QVL_RETURN_EPOINTER_IF_NULL: [src/CQTOpenGLStereoModeSetter:"));
    EXPECT_EQ(-4, m_class->Create(nullptr));
    EXPECT_EQ(-7, m_setter->SelectEye(1)) << "mode 0 takes eye 0 only";
    EXPECT_EQ(-7, m_setter->SelectEye(2));
    EXPECT_EQ(0, m_setter->SelectEye(0));
    ASSERT_EQ(0, m_setter->SetMode(1));
    EXPECT_EQ(-7, m_setter->SelectEye(3));
    EXPECT_EQ(-7, m_setter->SelectEye(-1));
    EXPECT_EQ(-11, m_setter->SetRowParity(0, 0, 10, 10)) << "row parity belongs to the interlace modes";
}

TEST_F(ModeSetterTest, ColourMasksOfEachEye)
{
    auto writeMask = [] {
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        return std::vector<bool>{mask[0] != 0, mask[1] != 0, mask[2] != 0, mask[3] != 0};
    };
    const std::vector<bool> all{true, true, true, true};
    ASSERT_EQ(0, m_setter->SetMode(1));
    struct Case {
        int left, right;
        std::vector<bool> leftMask, rightMask;
    };
    const Case cases[] = {
        {9, 14, {true, false, false, true}, {false, true, true, true}},
        {10, 12, {false, true, false, true}, {false, false, true, true}},
        {3, 15, all, all},  // codes outside the table enable every channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        ASSERT_EQ(0, m_setter->SetAnaglyphMasks(c.left, c.right));
        ASSERT_EQ(0, m_setter->BeginFrame(false));
        ASSERT_EQ(0, m_setter->SelectEye(1));
        EXPECT_EQ(c.leftMask, writeMask());
        ASSERT_EQ(0, m_setter->SelectEye(2));
        EXPECT_EQ(c.rightMask, writeMask());
        ASSERT_EQ(0, m_setter->SelectEye(0));
        EXPECT_EQ(all, writeMask());
        ASSERT_EQ(0, m_setter->BeginFrame(true));
        ASSERT_EQ(0, m_setter->SelectEye(1));
        EXPECT_EQ(c.rightMask, writeMask()) << "swapped eyes exchange their channels";
        ASSERT_EQ(0, m_setter->EndFrame());
    }
    ASSERT_EQ(0, m_setter->SetMode(0));
    EXPECT_EQ(-11, m_setter->SetAnaglyphMasks(9, 14));
    EXPECT_EQ(0, m_setter->SetAnaglyphMasks(15, 15));
    ASSERT_EQ(0, m_setter->BeginFrame(false));
    ASSERT_EQ(0, m_setter->SelectEye(0));
    EXPECT_EQ(all, writeMask());
    ASSERT_EQ(0, m_setter->EndFrame());
}

TEST_F(ModeSetterTest, AnaglyphFrameHasRedLeftAndCyanRight)
{
    ASSERT_EQ(0, m_setter->SetMode(1));
    const std::vector<uint8_t> pixels = DrawEyes(false);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(255, pixels[i]);
        ASSERT_EQ(255, pixels[i + 1]);
        ASSERT_EQ(0, pixels[i + 2]);
    }
}

// Rows of the window that got the left eye's red, from the bottom up.
std::vector<int> LeftRows(const std::vector<uint8_t>& pixels, int firstRow)
{
    std::vector<int> rows;
    for (int y = firstRow; y < kHeight; ++y) {
        int red = 0;
        int green = 0;
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
            red += p[0] == 255 && p[1] == 0;
            green += p[0] == 0 && p[1] == 255;
        }
        EXPECT_TRUE((red == kWidth && green == 0) || (green == kWidth && red == 0)) << "row " << y;
        if (red == kWidth)
            rows.push_back(y);
    }
    return rows;
}

std::vector<int> RowsOfParity(int parity, int firstRow)
{
    std::vector<int> rows;
    for (int y = firstRow + ((firstRow ^ parity) & 1); y < kHeight; y += 2)
        rows.push_back(y);
    return rows;
}

TEST_F(ModeSetterTest, RowInterlaceFollowsViewportParityAndSwap)
{
    ASSERT_EQ(0, m_setter->SetMode(2));
    struct Case {
        int viewportY;
        bool swap;
        int leftParity;  // of the window rows the left eye gets
    };
    // The left eye takes the viewport's top row and every second row below.
    const Case cases[] = {{0, false, 1}, {1, false, 0}, {0, true, 0}, {1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.viewportY << " swap " << c.swap);
        glViewport(0, c.viewportY, kWidth, kHeight);
        ASSERT_EQ(0, m_setter->SetRowParity(0, c.viewportY, kWidth, kHeight));
        const std::vector<uint8_t> pixels = DrawEyes(c.swap);
        // Rows below the viewport stay black.
        EXPECT_EQ(RowsOfParity(c.leftParity, c.viewportY), LeftRows(pixels, c.viewportY));
    }
}

// The row mask covers the viewport it is given, not a screen measured once:
// a view taller than the primary screen (on a larger second screen, or after
// the resolution grew) keeps its eyes apart on every row.
TEST_F(ModeSetterTest, RowInterlaceCoversAViewTallerThanTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int height = screen->size().height() + 40;
    const int width = 8;
    GLWindow tall(width, height);
    ASSERT_TRUE(tall.Ok());
    tall.MakeCurrent();
    qvl::Ref<IStereoModeSetter> setter;
    ASSERT_EQ(0, m_class->Create(setter.OutParam()));
    ASSERT_EQ(0, setter->SetMode(2));
    PlainDrawing(width, height);
    ASSERT_EQ(0, setter->SetRowParity(0, 0, width, height));
    const std::vector<uint8_t> pixels = DrawEyes(setter.Get(), &tall, false);
    // Without swap the top row is the left eye's: rows of the parity of
    // height - 1 are red, the others green, up to the last one.
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = &pixels[static_cast<size_t>(y) * width * 4];
        const bool left = ((height - 1 - y) & 1) == 0;
        wrong += left ? !(p[0] == 255 && p[1] == 0) : !(p[0] == 0 && p[1] == 255);
    }
    EXPECT_EQ(0, wrong) << "of " << height << " rows";
    setter.Reset();
    s_window->MakeCurrent();
}

TEST_F(ModeSetterTest, RowMaskLeavesTheRasterPositionAsItFindsIt)
{
    // The mask goes where the caller keeps the raster position; a frame must
    // not move it for the text drawn after.
    ASSERT_EQ(0, m_setter->SetMode(2));
    ASSERT_EQ(0, m_setter->SetRowParity(0, 0, kWidth, kHeight));
    glRasterPos2f(0.25f, 0.5f);
    GLfloat before[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, before);
    ASSERT_EQ(0, m_setter->BeginFrame(false));
    ASSERT_EQ(0, m_setter->EndFrame());
    GLfloat after[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, after);
    EXPECT_FLOAT_EQ(before[0], after[0]);
    EXPECT_FLOAT_EQ(before[1], after[1]);
    glRasterPos2f(-1.0f, -1.0f);
}

TEST_F(ModeSetterTest, RowInterlaceRefusedWithoutStencil)
{
    // A draw target with colour only, as a GL widget that asked for stereo
    // may get: both eyes would land on every row.
    QOpenGLFunctions* gl = s_window->Context().functions();
    GLuint framebuffer = 0;
    GLuint colour = 0;
    gl->glGenFramebuffers(1, &framebuffer);
    gl->glGenRenderbuffers(1, &colour);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, colour);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    GLint stencil = -1;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(0, stencil);
    EXPECT_EQ(-11, m_setter->IsModeSupported(2));
    EXPECT_EQ(-11, m_setter->SetMode(2));
    int mode = -1;
    EXPECT_EQ(0, m_setter->GetMode(&mode));
    EXPECT_EQ(0, mode);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, s_window->Context().defaultFramebufferObject());
    gl->glDeleteFramebuffers(1, &framebuffer);
    gl->glDeleteRenderbuffers(1, &colour);
    EXPECT_EQ(0, m_setter->IsModeSupported(2));
}

TEST_F(ModeSetterTest, MonoFrameDrawsEverywhereAndEndsWithoutStencilTest)
{
    ASSERT_EQ(0, m_setter->SetMode(2));
    ASSERT_EQ(0, m_setter->BeginFrame(false));
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    ASSERT_EQ(0, m_setter->EndFrame());
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

    ASSERT_EQ(0, m_setter->SetMode(0));
    ASSERT_EQ(0, m_setter->BeginFrame(false));
    ASSERT_EQ(0, m_setter->SelectEye(0));
    Fill(0, 0, 1);
    ASSERT_EQ(0, m_setter->EndFrame());
    const std::vector<uint8_t> pixels = s_window->ReadBack();
    s_window->Swap();
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ(255, pixels[i + 2]);
}

}  // namespace
