#include "PhotorealisticRenderer.h"

#include "Log.h"
#include "Shaders.h"
#include "SimpleImage.h"

CPhotorealisticRenderer::CPhotorealisticRenderer()
{
    Shaders().AddShader("PhotorealisticRenderer", gem::shaders::kQuadVertex, gem::shaders::kGradientFragment);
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
    m_program = BuildProgram("\n#version 330\n", "PhotorealisticRenderer");
    return m_program->Linked();
}

bool CPhotorealisticRenderer::updateDrawTextures()
{
    if (!m_outputTexture) {
        m_outputTexture = std::make_unique<gem::Texture2D>(GL_TEXTURE_2D);
        m_raytraceFBO = std::make_unique<gem::FrameBuffer>();
    }
    if (m_outputTexture->Width() == m_width && m_outputTexture->Height() == m_height)
        return true;
    if (!m_outputTexture->InitFloat(m_width, m_height, 4, nullptr)) {
        gem::ReportAssertion("aResult", "Error! Failed to init OpenGL output textures", "Code\\PhotorealisticRenderer",
                             __LINE__, "CPhotorealisticRenderer::updateDrawTextures");
        return false;
    }
    m_raytraceFBO->Init();
    m_raytraceFBO->Attach(GL_COLOR_ATTACHMENT0, m_outputTexture.get());
    if (!m_raytraceFBO->IsComplete()) {
        gem::ReportAssertion("m_raytraceFBO->IsComplete()", "Error! OpenGL FBO is not complete",
                             "Code\\PhotorealisticRenderer", __LINE__, "CPhotorealisticRenderer::updateDrawTextures");
        return false;
    }
    gem::FrameBuffer::Unbind();
    return true;
}

std::int32_t CPhotorealisticRenderer::Render(IImageWrapper** image, const RenderCamera*)
{
    if (!EnsureContext("OpenGL is not initialized. Initializing offscreen context\n"))
        return kLtFail;
    gem::ScopedContext scope(Context());
    if (!scope.Ok())
        return kLtFail;
    bool changed = false;
    if (!updateGeometryData(changed) || !updateMaterialData(changed))
        return kLtFail;
    if (!updateDrawTextures())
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
    if (image)
        *image = m_outputTexture->ReadImage(0, 4);
    else
        renderText();
    return kLtOk;
}
