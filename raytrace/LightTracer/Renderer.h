// CRenderer: what every LightTracer renderer shares: its own OpenGL context, the scene
// it holds, the scene's meshes and trees uploaded into texture buffers, the
// full-screen quad, and a text overlay of its error messages.
#pragma once

#include "GeometrySet.h"
#include "GlContext.h"
#include "GlResources.h"
#include "LightTracerApi.h"
#include "Scene.h"
#include "ShaderLibrary.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace gem {

struct CameraCorners {
    // Left-bottom, right-bottom, left-top, right-top.
    std::array<std::array<float, 3>, 4> origin;
    std::array<std::array<float, 3>, 4> direction;
};

// The bytes of the one glyph buffer of the text overlays.
constexpr int kOverlayGlyphBytes = 500000;
// The text as the overlay draws it: glyph quads of four vertices of 16 bytes (x, y, z and
// a packed colour), the pen starting at (500, 10) and a line feed moving it 12 pixels
// down and back to x = 500. The quads that fit into the process's one glyph buffer;
// *vertices points into that buffer, which the next call overwrites.
int OverlayGlyphs(const std::string& text, const float** vertices);

// Corner rays of the camera's rectangle: left-bottom, right-bottom, left-top, right-top
// origins, and all four directions the camera's direction.
CameraCorners ComputeCorners(const RenderCamera& camera);

class CRenderer {
public:
    // Texture units of the seven scene buffers, in the tracer's order.
    static constexpr int kFirstSceneUnit = 1;
    static constexpr std::size_t kMaxErrorText = 4096;

    // The renderer's own operations, first in its table of virtual operations; a
    // derived renderer's interface forwards its slots of the same names to them.
    virtual std::int32_t SetScene(IImmersionScene* scene);
    virtual IImmersionScene* GetScene() { return m_scene.Get(); }
    virtual bool IsOption(std::int32_t mask) { return (m_options & mask) != 0; }
    virtual void SetOption(std::int32_t mask, bool on);
    virtual std::int32_t Initialize(void* window);
    virtual std::int32_t SetSize(std::int32_t width, std::int32_t height);
    virtual void* GetContext() { return m_context ? m_context->Handle() : nullptr; }

    const std::string& ErrorText() const { return m_errorText; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }

protected:
    CRenderer();
    // Deletes the GL objects with this renderer's context current, then the context.
    ~CRenderer();

    // The derived renderer's programs; false when one failed to build.
    virtual bool initShaders() { return true; }
    // Uploads meshes, trees and materials when the scene (by identity or revision)
    // changed. False when an upload failed; the revisions then stay, so the next
    // frame tries again.
    virtual bool updateGeometryData(bool& changed);
    virtual bool updateMaterialData(bool& changed);
    virtual bool uploadGeometryToGPU();
    // Makes the off-screen context on the first frame; notInitialized is the log line
    // the renderer writes then.
    bool EnsureContext(const char* notInitialized);
    void drawScreenQuad() const;
    void BindSceneBuffers() const;
    void UnbindSceneBuffers() const;
    void renderText();
    void AppendError(const std::string& text);

    CScene* Scene() const { return m_scene.Get(); }
    const GeometrySet& Geometry() const { return m_geometry; }
    std::uint64_t OptionRevision() const { return m_optionRevision; }
    GlContext* Context() const { return m_context.get(); }
    // The renderer's catalogue of program sources; derived renderers add theirs.
    ShaderLibrary& Shaders() { return m_shaders; }
    // Builds a program from the catalogue's sources of name behind header, and shows
    // its log in the overlay when the build failed.
    std::unique_ptr<ShaderProgram> BuildProgram(const std::string& header, const std::string& name);

    std::int32_t m_options = 24;
    std::int32_t m_width = 1360;
    std::int32_t m_height = 1024;

private:
    std::uint64_t m_uploadedGeometry = 0xFFFFFFFFull;
    std::uint64_t m_uploadedMaterial = 0xFFFFFFFFull;
    std::uint64_t m_uploadedSerial = 0;
    std::uint64_t m_optionRevision = 0;
    pvxcom::Ref<CScene> m_scene;
    GeometrySet m_geometry;
    std::string m_errorText;
    ShaderLibrary m_shaders;
    std::unique_ptr<GlContext> m_context;
    bool m_initialized = false;
    GLuint m_quadBuffer = 0;
    GLuint m_vertexArray = 0;  // core profiles draw nothing without one
    std::array<std::unique_ptr<TextureBuffer>, 7> m_sceneBuffers;
    std::unique_ptr<ShaderProgram> m_textProgram;
};

}  // namespace gem

// Implements the slots of IImmersionRenderer for a renderer class over CRenderer.
#define LT_IMPLEMENT_IMMERSION_RENDERER                                                                                \
    std::int32_t SetScene(IImmersionScene* scene) override { return CRenderer::SetScene(scene); }                      \
    void SetOption(std::int32_t mask, bool on) override { CRenderer::SetOption(mask, on); }                            \
    IImmersionScene* GetScene() override { return CRenderer::GetScene(); }                                             \
    std::int32_t Initialize(void* window) override { return CRenderer::Initialize(window); }                           \
    std::int32_t SetSize(std::int32_t width, std::int32_t height) override                                             \
    {                                                                                                                  \
        return CRenderer::SetSize(width, height);                                                                      \
    }                                                                                                                  \
    void* GetContext() override { return CRenderer::GetContext(); }                                                    \
    bool IsOption(std::int32_t mask) override { return CRenderer::IsOption(mask); }
