#include "GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace gem {
namespace {

class EglContext final : public GlContext {
public:
    EglContext(EGLDisplay display, EGLContext context) : m_display(display), m_context(context) {}
    ~EglContext() override
    {
        if (eglGetCurrentContext() == m_context)
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
        // The display stays initialised: EGL counts no references, and another
        // renderer of the process may still use it.
    }
    bool MakeCurrent() override
    {
        return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
    }
    bool IsCurrent() const override { return eglGetCurrentContext() == m_context; }
    void* Handle() const override { return m_context; }
    Previous Current() const override
    {
        return {eglGetCurrentContext(), eglGetCurrentSurface(EGL_DRAW), eglGetCurrentSurface(EGL_READ),
                eglGetCurrentDisplay()};
    }
    void Restore(const Previous& previous) const override
    {
        if (previous.context != EGL_NO_CONTEXT)
            eglMakeCurrent(previous.display, previous.surface, previous.read, previous.context);
        else
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

private:
    EGLDisplay m_display;
    EGLContext m_context;
};

}  // namespace

std::unique_ptr<GlContext> CreateSurfacelessContext(std::string& error)
{
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = "no surfaceless EGL display";
        return nullptr;
    }
    if (!eglInitialize(display, nullptr, nullptr)) {
        error = "EGL could not be initialised";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL offers no desktop OpenGL";
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
        config = EGL_NO_CONFIG_KHR;  // surfaceless contexts need no configuration
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = "no OpenGL 3.3 context";
        return nullptr;
    }
    return std::make_unique<EglContext>(display, context);
}

ScopedContext::ScopedContext(GlContext* context) : m_target(context)
{
    if (!context)
        return;
    if (context->IsCurrent()) {
        m_ok = true;
        return;
    }
    m_previous = context->Current();
    m_ok = context->MakeCurrent();
    m_changed = m_ok;
}

ScopedContext::~ScopedContext()
{
    if (m_ok)
        glActiveTexture(GL_TEXTURE0);
    if (m_changed)
        m_target->Restore(m_previous);
}

}  // namespace gem
