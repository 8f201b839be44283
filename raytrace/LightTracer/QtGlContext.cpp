// The renderer's context inside the application: made through Qt on an off-screen
// surface, so that it uses the views' display connection instead of opening its own.
#include "GlContext.h"

#include "Log.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

namespace gem {
namespace {

class QtContext final : public GlContext {
public:
    QtContext(std::unique_ptr<QOpenGLContext> context, std::unique_ptr<QOffscreenSurface> surface)
        : m_context(std::move(context)), m_surface(std::move(surface))
    {
    }
    ~QtContext() override
    {
        if (QOpenGLContext::currentContext() == m_context.get())
            m_context->doneCurrent();
    }
    bool MakeCurrent() override { return m_context->makeCurrent(m_surface.get()); }
    bool IsCurrent() const override { return QOpenGLContext::currentContext() == m_context.get(); }
    void* Handle() const override { return m_context.get(); }
    Previous Current() const override
    {
        QOpenGLContext* current = QOpenGLContext::currentContext();
        return {current, current ? current->surface() : nullptr, nullptr, nullptr};
    }
    void Restore(const Previous& previous) const override
    {
        auto* context = static_cast<QOpenGLContext*>(previous.context);
        if (context && previous.surface)
            context->makeCurrent(static_cast<QSurface*>(previous.surface));
        else
            m_context->doneCurrent();
    }

private:
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
};

QSurfaceFormat TracerFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    // Mesa gives core profiles only beyond 3.0 under GLX; the renderer draws through
    // a vertex array object, so either profile serves.
    format.setProfile(QSurfaceFormat::CoreProfile);
    return format;
}

}  // namespace

std::unique_ptr<GlContext> CreateQtContext(std::string& error)
{
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(TracerFormat());
    if (QOpenGLContext* shared = QOpenGLContext::globalShareContext())
        context->setShareContext(shared);
    if (!context->create()) {
        error = "Qt made no OpenGL context";
        return nullptr;
    }
    const QSurfaceFormat made = context->format();
    if (made.majorVersion() * 10 + made.minorVersion() < 33) {
        error = "Qt's OpenGL context is older than 3.3";
        return nullptr;
    }
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(made);
    surface->create();
    if (!surface->isValid()) {
        error = "Qt made no off-screen surface";
        return nullptr;
    }
    return std::make_unique<QtContext>(std::move(context), std::move(surface));
}

std::unique_ptr<GlContext> CreateOffscreenContext(std::string& error)
{
    // Off-screen surfaces belong to the GUI thread, where the views render too.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application && QThread::currentThread() == application->thread()) {
        // Qt's context runs on the GPU of the application's display: there is no
        // device to prefer.
        LogError("GL_NV_gpu_affinity extension unsupported. Can not choose preferable GPU.\n");
        return CreateQtContext(error);
    }
    return CreateSurfacelessContext(error);
}

}  // namespace gem
