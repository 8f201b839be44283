// The two textures of one layer (0 left, 1 right): storage allocated once
// per size, pixels replaced frame after frame by the stereo output. A picture
// past the GL's texture limit is held in tiles within it, each a texture of
// its own; one that the GL cannot hold is refused, with the reason.
#pragma once

#include "TextureTiles.h"

#include <qvl/ObjectImpl.h>

#include <GL/gl.h>

#include <string>
#include <vector>

namespace stereoout {

class C2TexturesContainer : public qvl::IObject, public qvl::ObjectImpl {
public:
    // One texture of a picture and the part of the picture it holds.
    struct Tile {
        TextureTile part;
        GLuint name;
    };

    C2TexturesContainer() = default;
    virtual ~C2TexturesContainer();

    QVL_IMPLEMENT_OBJECT(C2TexturesContainer)
    int QueryInterface(const char* id, void** out) override;

    // `limit` is the longest side of a texture that the current context
    // gives (TextureLimit); 0 reads it now.
    int CreateTextures(int leftWidth, int leftHeight, int rightWidth, int rightHeight, int limit = 0);
    int DeleteTextures();

    // The longest side of a square RGBA texture that the current context
    // really makes: GL_MAX_TEXTURE_SIZE, halved while a proxy texture of that
    // size is refused.
    static int TextureLimit();

    // 0 for an index outside the arrays. The texture sizes are those of the
    // first tile: the picture's own unless it is tiled.
    int GetWidth(size_t index) const { return At(m_widths, index); }
    int GetHeight(size_t index) const { return At(m_heights, index); }
    int GetTextureWidth(size_t index) const { return At(m_textureWidths, index); }
    int GetTextureHeight(size_t index) const { return At(m_textureHeights, index); }
    // Every texture name, those of the left picture first.
    std::vector<GLuint> GetTextures() const;
    GLenum GetFormat() const { return m_nFormat; }
    // The tiles of picture `index`, empty outside the arrays.
    const std::vector<Tile>& GetTiles(size_t index) const;
    // Why picture `index` cannot be drawn; empty when it can.
    const std::string& GetRefusal(size_t index) const;

private:
    static int At(const std::vector<int>& values, size_t index) { return index < values.size() ? values[index] : 0; }

    bool m_bCreated = false;
    GLenum m_nFormat = GL_RGBA;
    std::vector<int> m_widths;
    std::vector<int> m_heights;
    std::vector<int> m_textureWidths;
    std::vector<int> m_textureHeights;
    std::vector<std::vector<Tile>> m_tiles;
    std::vector<std::string> m_refusals;
};

}  // namespace stereoout
