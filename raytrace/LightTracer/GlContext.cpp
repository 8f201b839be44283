#include "GlContext.h"

#include "Log.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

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

constexpr EGLint kMaxGpus = 64;
// EGL_EXT_device_query_name, newer than some EGL headers.
constexpr EGLint kEglRendererExt = 0x335F;

// The name of an EGL device: its renderer where EGL tells it, else its DRM device
// file, else what kind of device it is.
std::string DeviceName(EGLDeviceEXT device)
{
    const char* extensions = eglQueryDeviceStringEXT(device, EGL_EXTENSIONS);
    const std::string list = extensions ? extensions : "";
    auto has = [&list](const char* name) {
        return (" " + list + " ").find(std::string(" ") + name + " ") != std::string::npos;
    };
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_query_name"))
        if (const char* renderer = eglQueryDeviceStringEXT(device, kEglRendererExt))
            return renderer;
    if (has("EGL_EXT_device_drm"))
        if (const char* file = eglQueryDeviceStringEXT(device, EGL_DRM_DEVICE_FILE_EXT))
            return file;
    if (has("EGL_MESA_device_software"))
        return "software renderer";
    return "unknown device";
}

// The display of the preferred device, or the surfaceless one when EGL cannot
// enumerate devices or none is preferred.
EGLDisplay PreferredDisplay()
{
    // Without the platform extension there is no display to ask for: epoxy would
    // end the process on the missing entry point.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base"))
        return EGL_NO_DISPLAY;
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_enumeration") ||
        !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_device")) {
        LogError("GL_NV_gpu_affinity extension unsupported. Can not choose preferable GPU.\n");
        return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    EGLDeviceEXT devices[kMaxGpus];
    EGLint count = 0;
    if (!eglQueryDevicesEXT(kMaxGpus, devices, &count))
        count = 0;
    std::vector<std::string> names;
    for (EGLint i = 0; i < count; ++i)
        names.push_back(DeviceName(devices[i]));
    const int chosen = ChoosePreferredGpu(names);
    if (chosen >= 0) {
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[chosen], nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
    }
    return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

int ChoosePreferredGpu(const std::vector<std::string>& names)
{
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(names.size()) && i < kMaxGpus; ++i) {
        LogInfo("GPU %d: %s", i, names[i].c_str());
        // EGL devices render off the desktop.
        LogInfo(" offline");
        LogInfo("\n");
        if (names[i].find("Quadro") == std::string::npos)
            chosen = i;
    }
    return chosen;
}

std::unique_ptr<GlContext> CreateSurfacelessContext(std::string& error)
{
    EGLDisplay display = PreferredDisplay();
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
    // A caller's own context is made current again; with none before, this one stays
    // current for the thread's next call.
    if (m_changed && m_previous.context != nullptr)
        m_target->Restore(m_previous);
}

}  // namespace gem
