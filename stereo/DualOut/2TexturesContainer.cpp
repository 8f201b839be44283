#include "2TexturesContainer.h"

#include "OpenGLStereoOutClass.h"

#include <qvl/ScopeGuard.h>

namespace stereoout {
namespace {
// The source its check and log lines name, as the readers of those lines know it.
const char* const kFile = "src/2TexturesContainer";
const char* const kCreateScope = "C2TexturesContainer::CreateTextures";
const char* const kDeleteScope = "C2TexturesContainer::DeleteTextures";
}  // namespace

C2TexturesContainer::~C2TexturesContainer() { DeleteTextures(); }

int C2TexturesContainer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
}

int C2TexturesContainer::CreateTextures(int leftWidth, int leftHeight, int rightWidth, int rightHeight)
{
    if (m_bCreated)
        DeleteTextures();
    QVL_CHECK_PRECOND_AT(leftWidth * leftHeight != 0, kFile, __LINE__);

    m_nFormat = GL_RGBA;
    m_textures.resize(2);
    glGenTextures(2, m_textures.data());
    STEREO_CHECK_GL(kCreateScope);
    for (std::vector<int>* widths : {&m_widths, &m_textureWidths})
        widths->insert(widths->end(), {leftWidth, rightWidth});
    for (std::vector<int>* heights : {&m_heights, &m_textureHeights})
        heights->insert(heights->end(), {leftHeight, rightHeight});

    glEnable(GL_TEXTURE_2D);
    STEREO_CHECK_GL(kCreateScope);
    qvl::ScopeGuard disable([] {
        glDisable(GL_TEXTURE_2D);
        STEREO_CHECK_GL(kCreateScope);
    });
    for (size_t k = 0; k < 2; ++k) {
        QVL_RETURN_FAIL_IF_AT(m_textures[k] == 0, kFile, __LINE__);
        glBindTexture(GL_TEXTURE_2D, m_textures[k]);
        STEREO_CHECK_GL(kCreateScope);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        STEREO_CHECK_GL(kCreateScope);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidths[k], m_textureHeights[k], 0, m_nFormat, GL_UNSIGNED_BYTE,
                     nullptr);
        STEREO_CHECK_GL(kCreateScope);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        STEREO_CHECK_GL(kCreateScope);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        STEREO_CHECK_GL(kCreateScope);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        STEREO_CHECK_GL(kCreateScope);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        STEREO_CHECK_GL(kCreateScope);
    }
    m_bCreated = true;
    return qvl::STATUS_OK;
}

int C2TexturesContainer::DeleteTextures()
{
    if (!m_bCreated)
        return qvl::STATUS_OK;
    if (m_textures.size() == 2 && m_textures[0] != 0 && m_textures[1] != 0) {
        glDeleteTextures(2, m_textures.data());
        STEREO_CHECK_GL(kDeleteScope);
    }
    m_widths.clear();
    m_heights.clear();
    m_textureWidths.clear();
    m_textureHeights.clear();
    m_textures.clear();
    m_bCreated = false;
    return qvl::STATUS_OK;
}

}  // namespace stereoout
