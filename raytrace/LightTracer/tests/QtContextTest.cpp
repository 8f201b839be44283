// Inside a Qt GUI application the renderer's context comes from Qt, joins the
// application's share group and draws the same picture as the reference.
#include "InterfaceFactory.h"
#include "ReferenceTracer.h"
#include "ReprojectionsRenderer.h"

#include <epoxy/gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <gtest/gtest.h>

#include <string>

namespace {

// Counts, while it lives, the colour clears of a context's own framebuffer.
class ClearsOfTheOwnFramebuffer {
public:
    ClearsOfTheOwnFramebuffer()
    {
        count = 0;
        s_real = epoxy_glClear;
        epoxy_glClear = &Count;
    }
    ~ClearsOfTheOwnFramebuffer() { epoxy_glClear = s_real; }
    ClearsOfTheOwnFramebuffer(const ClearsOfTheOwnFramebuffer&) = delete;
    ClearsOfTheOwnFramebuffer& operator=(const ClearsOfTheOwnFramebuffer&) = delete;
    static inline int count = 0;

private:
    static void EPOXY_CALLSPEC Count(GLbitfield mask)
    {
        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        if (bound == 0 && (mask & GL_COLOR_BUFFER_BIT) != 0)
            ++count;
        s_real(mask);
    }
    static inline PFNGLCLEARPROC s_real = nullptr;
};

TEST(QtContextTest, RendererUsesAQtContextOfTheSharedGroup)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int argc = 1;
    char name[] = "LightTracerQtTests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    gem::samples::StoneScene stone;
    stone.layers = {gem::samples::RoundStone(16, 5.0, 1.6, 4.3)};
    stone.refractiveIndices = {2.419};
    const double lo[3] = {-1.5, -0.8, -1.6}, hi[3] = {-0.4, 0.5, -0.5};
    stone.inclusions = {gem::samples::Box(lo, hi)};
    stone.colours = {{0.8f, 0.3f, 0.1f, 0.5f}};
    stone.reflections = 1;

    pvxcom::Ref<IImmersionInterfaceFactory> factory(CreateInterfaceFactory());
    auto scene = gem::samples::MakeScene(*factory, stone);
    IReprojectionsRenderer* raw = nullptr;
    factory->CreateReprojectionsRenderer(&raw);
    pvxcom::Ref<IReprojectionsRenderer> renderer(raw);
    renderer->SetOption(lighttracer::kOptionInclusionContour | lighttracer::kOptionInclusionHighlight, false);
    renderer->SetReflectionCount(stone.reflections);
    ASSERT_EQ(renderer->SetScene(scene.Get()), kLtOk);

    const RenderCamera camera = gem::samples::TopCamera(0.3f, -0.2f, 9.0f, 6.0f, 6.0f, 48, 48, 14.0f);
    IImageWrapper* image = nullptr;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(renderer->Render(&image, &camera), kLtOk);
    const std::string output = ::testing::internal::GetCapturedStdout();
    pvxcom::Ref<IImageWrapper> owned(image);
    // Qt's context runs on the display's GPU: the first frame says once that no GPU
    // can be preferred.
    const std::string noChoice = "GL_NV_gpu_affinity extension unsupported. Can not choose preferable GPU.\n";
    const std::size_t at = output.find(noChoice);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(noChoice, at + 1), std::string::npos) << output;

    auto* context = static_cast<QOpenGLContext*>(renderer->GetContext());
    ASSERT_NE(context, nullptr);
    ASSERT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_EQ(context->shareGroup(), QOpenGLContext::globalShareContext()->shareGroup());
    EXPECT_EQ(QOpenGLContext::currentContext(), context) << "with none of the caller's, the renderer's stays current";

    int checked = 0;
    EXPECT_EQ(gem::reference::Mismatches(*image, gem::reference::Tracer(stone).Render(camera), checked), 0);
    EXPECT_GT(checked, 48 * 48 / 2);
    renderer.Reset(nullptr);  // the context goes while the application still runs

    // The photorealistic renderer clears its context's own framebuffer, which the
    // off-screen surface gives it, once it has read its frame.
    IPhotorealisticRenderer* rawGradient = nullptr;
    factory->CreatePhotorealisticRenderer(&rawGradient);
    pvxcom::Ref<IPhotorealisticRenderer> gradient(rawGradient);
    ASSERT_EQ(gradient->SetScene(scene.Get()), kLtOk);
    ASSERT_EQ(gradient->SetSize(4, 2), kLtOk);
    ASSERT_EQ(gradient->Render(&image, nullptr), kLtOk);  // resolves the entry points
    pvxcom::Ref<IImageWrapper> first(image);
    ClearsOfTheOwnFramebuffer clears;
    ASSERT_EQ(gradient->Render(&image, nullptr), kLtOk);
    pvxcom::Ref<IImageWrapper> second(image);
    EXPECT_EQ(ClearsOfTheOwnFramebuffer::count, 1);
}

}  // namespace
