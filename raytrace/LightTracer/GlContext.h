// The renderer's own OpenGL context. Standalone (tests, the render tool) it is an EGL
// context on the surfaceless platform, which needs no display server; the renderer
// draws only into its own frame buffers.
#pragma once

#include <memory>
#include <string>

namespace gem {

class GlContext {
public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual bool IsCurrent() const = 0;
    virtual void* Handle() const = 0;
};

// Null with a reason in error when no OpenGL 3.3 context can be made.
std::unique_ptr<GlContext> CreateSurfacelessContext(std::string& error);

// Makes a context current for a scope and restores whatever EGL context was current
// before (none included), so that a host's own context is left as it was.
class ScopedContext {
public:
    explicit ScopedContext(GlContext* context);
    ~ScopedContext();
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;
    bool Ok() const { return m_ok; }

private:
    void* m_display;
    void* m_draw;
    void* m_read;
    void* m_context;
    bool m_changed = false;
    bool m_ok = false;
};

}  // namespace gem
