/*
 * Allocates the textures of a left and a right picture and frees them again. CreateTextures splits
 * both pictures into tiles within the limit, takes all names in one call and then reserves storage
 * tile by tile. A picture that cannot be held ends with a refusal text and no tiles while the call
 * still returns STATUS_OK, so a caller has to ask GetRefusal. The arrays share one index, 0 left
 * and 1 right, and DeleteTextures empties them together.
 */
#include "2TexturesContainer.h"

#include "OpenGLStereoOutClass.h"

#include <qvl/ScopeGuard.h>

#include <GL/glu.h>

#include <sstream>

namespace stereoout {
namespace {
// The source its check and log lines name, as the readers of those lines know it.
const char* const kFile = "src/2TexturesContainer";
const char* const kCreateScope = "C2TexturesContainer::CreateTextures";
const char* const kDeleteScope = "C2TexturesContainer::DeleteTextures";

// The smallest side that every OpenGL gives a texture.
constexpr GLint kLeastLimit = 64;

// What keeps a picture of width by height pixels off the screen: `why`.
std::string Refusal(int width, int height, const std::string& why)
{
    std::ostringstream text;
    text << "A picture of " << width << " x " << height << " pixels cannot be drawn: " << why;
    return text.str();
}

// The reason the GL gave, by its error code, for a texture it did not make.
std::string TextureRefusal(GLenum code, int width, int height)
{
    std::ostringstream text;
    if (code == GL_OUT_OF_MEMORY) {
        text << "OpenGL has no memory for a texture of " << width << " x " << height << " pixels";
    } else {
        // gluErrorString gives null for a code it does not know, and a null char pointer must not
        // be streamed.
        const GLubyte* error = gluErrorString(code);
        text << "OpenGL refuses a texture of " << width << " x " << height << " pixels ("
             << (error != nullptr ? reinterpret_cast<const char*>(error) : "unknown error") << ")";
    }
    return text.str();
}

// The getters return references, so the empty answers for an index out of range must outlive the
// call.
const std::vector<C2TexturesContainer::Tile> kNoTiles;
const std::string kNoRefusal;
}  // namespace

// Texture names belong to a GL context: the one that made them, or one sharing with it, must be
// current here.
C2TexturesContainer::~C2TexturesContainer() { DeleteTextures(); }

int C2TexturesContainer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
}

int C2TexturesContainer::TextureLimit()
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // A context may name a limit whose square it cannot hold; the proxy
    // tells without allocating anything.
    for (GLint side = limit; side >= kLeastLimit; side /= 2) {
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLint given = 0;
        // A refused proxy reports width 0. If the limit is 16384 and that square is refused, the
        // next try is 8192.
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &given);
        if (given == side)
            return side;
    }
    // Reached when no square down to kLeastLimit was accepted, or when the limit is below it
    // already; the value goes back as it was read.
    return limit;
}

int C2TexturesContainer::CreateTextures(int leftWidth, int leftHeight, int rightWidth, int rightHeight, int limit)
{
    // The old textures go first, so that their memory is free for the new ones.
    if (m_bCreated)
        DeleteTextures();
    QVL_CHECK_PRECOND_AT(leftWidth != 0 && leftHeight != 0, kFile, __LINE__);
    if (limit <= 0)
        limit = TextureLimit();

    m_nFormat = GL_RGBA;
    const int widths[2] = {leftWidth, rightWidth};
    const int heights[2] = {leftHeight, rightHeight};
    m_tiles.assign(2, {});
    m_refusals.assign(2, {});
    size_t count = 0;
    for (size_t k = 0; k < 2; ++k) {
        // Each name stays 0 for now: how many are needed is known only once both pictures are
        // split.
        for (const TextureTile& part : TilesOf(widths[k], heights[k], limit))
            m_tiles[k].push_back({part, 0});
        if (m_tiles[k].empty())
            m_refusals[k] = Refusal(widths[k], heights[k],
                                    "OpenGL gives no texture of more than " + std::to_string(limit) + " pixels a side");
        count += m_tiles[k].size();
    }
    std::vector<GLuint> names(count, 0);
    if (count > 0)
        glGenTextures(static_cast<GLsizei>(count), names.data());
    STEREO_CHECK_GL(kCreateScope);
    // Runs on across both pictures: with two tiles left and one right, the left picture gets
    // names[0] and names[1], the right one names[2].
    size_t next = 0;
    for (size_t k = 0; k < 2; ++k) {
        for (Tile& tile : m_tiles[k])
            tile.name = names[next++];
        m_widths.push_back(widths[k]);
        m_heights.push_back(heights[k]);
        m_textureWidths.push_back(m_tiles[k].empty() ? 0 : m_tiles[k].front().part.heldWidth);
        m_textureHeights.push_back(m_tiles[k].empty() ? 0 : m_tiles[k].front().part.heldHeight);
    }

    glEnable(GL_TEXTURE_2D);
    STEREO_CHECK_GL(kCreateScope);
    // Covers every way out from here on, the early return for a name of 0 included.
    qvl::ScopeGuard disable([] {
        glDisable(GL_TEXTURE_2D);
        STEREO_CHECK_GL(kCreateScope);
    });
    for (size_t k = 0; k < 2; ++k) {
        for (const Tile& tile : m_tiles[k]) {
            QVL_RETURN_FAIL_IF_AT(tile.name == 0, kFile, __LINE__);
            glBindTexture(GL_TEXTURE_2D, tile.name);
            STEREO_CHECK_GL(kCreateScope);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            STEREO_CHECK_GL(kCreateScope);
            // The null pointer reserves storage with undefined content; pixels must be uploaded
            // before the tile is drawn.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tile.part.heldWidth, tile.part.heldHeight, 0, m_nFormat,
                         GL_UNSIGNED_BYTE, nullptr);
            // A texture the GL does not make leaves the picture undrawn: said
            // once here, where a frame would only meet an error of its own.
            if (const GLenum code = glGetError(); code != GL_NO_ERROR) {
                m_refusals[k] =
                    Refusal(widths[k], heights[k], TextureRefusal(code, tile.part.heldWidth, tile.part.heldHeight));
                // Ends this picture's tiles only; the loop over the pictures goes on.
                break;
            }
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
            STEREO_CHECK_GL(kCreateScope);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
            STEREO_CHECK_GL(kCreateScope);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            STEREO_CHECK_GL(kCreateScope);
            // The GL's default minifying filter wants mipmaps. With level 0 alone the texture
            // would be incomplete and could not be sampled.
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            STEREO_CHECK_GL(kCreateScope);
        }
        // What was made of a refused picture is given back at once: the
        // memory may be what the other picture needs.
        if (!m_refusals[k].empty() && !m_tiles[k].empty()) {
            // Takes in the tiles after the failed one too: they have names but never got storage.
            std::vector<GLuint> made;
            for (const Tile& tile : m_tiles[k])
                made.push_back(tile.name);
            glDeleteTextures(static_cast<GLsizei>(made.size()), made.data());
            STEREO_CHECK_GL(kCreateScope);
            // Without tiles, GetTextures no longer lists the deleted names, so DeleteTextures
            // cannot free them a second time.
            m_tiles[k].clear();
        }
    }
    // Set even when both pictures were refused, so that DeleteTextures still clears the sizes and
    // refusal texts.
    m_bCreated = true;
    return qvl::STATUS_OK;
}

int C2TexturesContainer::DeleteTextures()
{
    if (!m_bCreated)
        return qvl::STATUS_OK;
    const std::vector<GLuint> names = GetTextures();
    // The GL is called only for a list that has names and no 0 among them; after two refusals the
    // list is empty and just the arrays are cleared.
    bool named = !names.empty();
    for (GLuint name : names)
        named = named && name != 0;
    if (named) {
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
        STEREO_CHECK_GL(kDeleteScope);
    }
    m_widths.clear();
    m_heights.clear();
    m_textureWidths.clear();
    m_textureHeights.clear();
    m_tiles.clear();
    m_refusals.clear();
    m_bCreated = false;
    return qvl::STATUS_OK;
}

std::vector<GLuint> C2TexturesContainer::GetTextures() const
{
    std::vector<GLuint> names;
    for (const std::vector<Tile>& tiles : m_tiles)
        for (const Tile& tile : tiles)
            names.push_back(tile.name);
    return names;
}

// The reference holds until the next CreateTextures or DeleteTextures, which rebuild or clear the
// tiles.
const std::vector<C2TexturesContainer::Tile>& C2TexturesContainer::GetTiles(size_t index) const
{
    return index < m_tiles.size() ? m_tiles[index] : kNoTiles;
}

const std::string& C2TexturesContainer::GetRefusal(size_t index) const
{
    return index < m_refusals.size() ? m_refusals[index] : kNoRefusal;
}

}  // namespace stereoout
