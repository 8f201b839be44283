// The two textures of one layer (0 left, 1 right): storage allocated once
// per size, pixels replaced frame after frame by the stereo output.
#pragma once

#include <qvl/ObjectImpl.h>

#include <GL/gl.h>

#include <vector>

namespace stereoout {

class C2TexturesContainer : public qvl::IObject, public qvl::ObjectImpl {
public:
    C2TexturesContainer() = default;
    virtual ~C2TexturesContainer();

    QVL_IMPLEMENT_OBJECT(C2TexturesContainer)
    int QueryInterface(const char* id, void** out) override;

    int CreateTextures(int leftWidth, int leftHeight, int rightWidth, int rightHeight);
    int DeleteTextures();

    // 0 for an index outside the arrays.
    int GetWidth(size_t index) const { return At(m_widths, index); }
    int GetHeight(size_t index) const { return At(m_heights, index); }
    int GetTextureWidth(size_t index) const { return At(m_textureWidths, index); }
    int GetTextureHeight(size_t index) const { return At(m_textureHeights, index); }
    std::vector<GLuint> GetTextures() const { return m_textures; }
    GLenum GetFormat() const { return m_nFormat; }

private:
    static int At(const std::vector<int>& values, size_t index) { return index < values.size() ? values[index] : 0; }

    bool m_bCreated = false;
    GLenum m_nFormat = GL_RGBA;
    std::vector<int> m_widths;
    std::vector<int> m_heights;
    std::vector<int> m_textureWidths;
    std::vector<int> m_textureHeights;
    std::vector<GLuint> m_textures;
};

}  // namespace stereoout
