// The renderer's own OpenGL context. Inside the application it is a Qt context on an
// off-screen surface, sharing the display connection (and, when the application
// asks for it, the objects) of the views. Standalone (tests, the render tool) it is
// an EGL context on the surfaceless platform, which needs no display server. The
// renderer draws only into its own frame buffers either way.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gem {

class GlContext {
public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual bool IsCurrent() const = 0;
    virtual void* Handle() const = 0;

    // The context current on this thread before this one is made current, of the
    // same kind, so that it can be made current again.
    struct Previous {
        void* context = nullptr;
        void* surface = nullptr;
        void* read = nullptr;
        void* display = nullptr;
    };
    virtual Previous Current() const = 0;
    virtual void Restore(const Previous& previous) const = 0;
};

// The GPU of a standalone context among the devices that EGL enumerates: each is
// logged by index and name, and the last one whose name does not hold "Quadro" is
// chosen; -1 when every name holds it.
int ChoosePreferredGpu(const std::vector<std::string>& names);

// Null with a reason in error when no OpenGL 3.3 context can be made. The context
// runs on the device ChoosePreferredGpu picks when EGL can enumerate devices.
std::unique_ptr<GlContext> CreateSurfacelessContext(std::string& error);
std::unique_ptr<GlContext> CreateQtContext(std::string& error);
// A Qt context on the GUI thread of a running Qt GUI application, else a surfaceless one.
std::unique_ptr<GlContext> CreateOffscreenContext(std::string& error);

// Makes a context current for a scope and makes the context that was current before
// current again, so that a host's own context is left as it was; when none was,
// this one stays current.
class ScopedContext {
public:
    explicit ScopedContext(GlContext* context);
    ~ScopedContext();
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;
    bool Ok() const { return m_ok; }

private:
    GlContext* m_target;
    GlContext::Previous m_previous;
    bool m_changed = false;
    bool m_ok = false;
};

}  // namespace gem
