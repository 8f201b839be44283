#include "PhotorealisticRenderer.h"

#include "Log.h"
#include "Shaders.h"
#include "SimpleImage.h"

#include <string>

// Both sources carry their own version line, so the program is built with no header.
CPhotorealisticRenderer::CPhotorealisticRenderer()
{
    const std::string version = "\n#version 330";
    Shaders().AddShader("PhotorealisticRenderer", version + gem::shaders::kQuadVertex,
                        version + gem::shaders::kGradientFragment);
}

CPhotorealisticRenderer::~CPhotorealisticRenderer()
{
    gem::ScopedContext scope(Context());  // our GL objects go in our context
    m_outputTexture.reset();
    m_raytraceFBO.reset();
    m_program.reset();
}

void* CPhotorealisticRenderer::QueryInterface(const pvxcom::GUID* iid)
{
    if (iid && (*iid == lighttracer::kIID_Photorealistic || *iid == lighttracer::kIID_Renderer ||
                *iid == pvxcom::kIID_IObjectBase))
        return static_cast<IPhotorealisticRenderer*>(this);
    return nullptr;
}

bool CPhotorealisticRenderer::initShaders()
{
    m_program = BuildProgram("", "PhotorealisticRenderer");
    return m_program->Linked();
}

namespace {

// The file and lines that this file's assertion records give.
const char* const kFile = "Code/PhotorealisticRenderer";
const char* const kTexturesFunction = "CPhotorealisticRenderer::updateDrawTextures";
constexpr int kTextureLine = 103;
constexpr int kFrameBufferLine = 109;

}  // namespace

bool CPhotorealisticRenderer::updateDrawTextures()
{
    if (!m_outputTexture) {
        m_outputTexture = std::make_unique<gem::Texture2D>(GL_TEXTURE_2D);
        m_raytraceFBO = std::make_unique<gem::FrameBuffer>();
    }
    if (m_outputTexture->Width() == m_width && m_outputTexture->Height() == m_height)
        return true;
    glViewport(0, 0, m_width, m_height);
    // A size the GPU cannot hold fails this frame, not the program that asked for it.
    if (!m_outputTexture->InitFloat(m_width, m_height, 4, nullptr)) {
        gem::ReportAssertion("aResult", "Error! Failed to init OpenGL output textures", kFile, kTextureLine,
                             kTexturesFunction);
        return false;
    }
    m_raytraceFBO->Init();
    m_raytraceFBO->Attach(GL_COLOR_ATTACHMENT0, m_outputTexture.get());
    if (!m_raytraceFBO->IsComplete()) {
        gem::ReportAssertion("m_raytraceFBO->IsComplete()", "Error! OpenGL FBO is not complete", kFile,
                             kFrameBufferLine, kTexturesFunction);
        return false;
    }
    return true;
}

std::int32_t CPhotorealisticRenderer::Render(IImageWrapper** image, const RenderCamera*)
{
    if (!EnsureContext("OpenGL is not initialized. Initializing offscreen context\n"))
        return kLtFail;
    gem::ScopedContext scope(Context());
    if (!scope.Ok())
        return kLtFail;
    // A scene or a size the GPU could not take, or a program that did not build,
    // leaves no frame to hand out: the call fails rather than giving an old or
    // empty picture as this one.
    bool changed = false;
    const bool geometryOk = updateGeometryData(changed);
    const bool materialOk = geometryOk && updateMaterialData(changed);
    const bool texturesOk = updateDrawTextures();
    if (!geometryOk || !materialOk || !texturesOk)
        return kLtFail;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    if (Geometry().MeshCount() == 0)
        return kLtOk;
    if (!m_program || !m_program->Linked())
        return kLtFail;
    m_raytraceFBO->Bind();
    glViewport(0, 0, m_width, m_height);
    m_program->Use();
    drawScreenQuad();
    glUseProgram(0);
    gem::FrameBuffer::Unbind();
    if (image) {
        *image = m_outputTexture->ReadImage(0, 4);
        // The context's own framebuffer exists only on a surface (in the
        // application's off-screen one, not in a surfaceless context).
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glClear(GL_COLOR_BUFFER_BIT);
    } else {
        renderText();
    }
    return kLtOk;
}
