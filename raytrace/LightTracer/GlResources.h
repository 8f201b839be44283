// Thin owners of OpenGL objects: programs, 2D textures, texture buffers and frame
// buffers. Each deletes its object when destroyed; the renderer destroys them with
// its own context current.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CSimpleImage;

namespace gem {

class ShaderProgram {
public:
    // Compiles both stages with header in front of each source and links them. The
    // first failure stops the build: its message goes to the log, no shader is kept
    // and the program id stays 0.
    ShaderProgram(const std::string& vertex, const std::string& fragment, const std::string& header);
    virtual ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool Linked() const { return m_program != 0; }
    const std::string& GetLog() const { return m_log; }
    GLuint programId() const { return m_program; }
    void Use() const { glUseProgram(m_program); }
    void Set(const char* name, int value) const;
    void Set(const char* name, float value) const;
    void Set(const char* name, const float* vec3) const;
    void Set4(const char* name, const float* vec4) const;

private:
    GLuint m_program = 0;
    std::string m_log;
};

class Texture2D {
public:
    // target: where the texture is bound, GL_TEXTURE_2D for the renderers.
    explicit Texture2D(GLenum target);
    virtual ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // Allocate level 0 with components values of one type per texel, from data when
    // it is not null; more than four components end the process. The texture stays
    // bound to unit 0.
    bool InitUnsignedByte(int width, int height, int components, const void* data);
    bool InitInt(int width, int height, int components, const void* data);
    bool InitFloat(int width, int height, int components, const void* data);
    virtual GLenum PixelFormat() const;
    virtual GLenum InternalFormat() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    GLuint Id() const { return m_texture; }
    GLenum Target() const { return m_target; }
    void Bind(int unit) const;
    // Reads level 0 as unsigned bytes, one to four channels, into a new image of
    // imageType and channels (count 0), bottom row first.
    CSimpleImage* ReadImage(int imageType, int channels) const;

private:
    bool Init(int width, int height, int components, GLenum type, const void* data);

    GLenum m_target = GL_TEXTURE_2D;
    GLuint m_texture = 0;
    int m_pixelType = 0;  // 0 unsigned bytes, 1 ints, 2 floats
    int m_width = 0, m_height = 0;
    int m_components = 4;
};

// A buffer object seen by the programs as a buffer texture: count elements of
// components four-byte values each, signed integers or floats.
class TextureBuffer {
public:
    TextureBuffer();
    virtual ~TextureBuffer();
    TextureBuffer(const TextureBuffer&) = delete;
    TextureBuffer& operator=(const TextureBuffer&) = delete;

    virtual GLenum PixelFormat() const;
    virtual GLenum InternalFormat() const;

    // Reallocate the store for count elements of components values (1 to 4), from
    // data when it is not null, and attach it to the texture.
    bool InitInt(std::size_t count, int components, const std::int32_t* data);
    bool InitFloat(std::size_t count, int components, const float* data);
    // Replace elements first to first + count - 1; a buffer of the other element
    // type is left alone and the result is false.
    bool UpdateInt(std::size_t first, std::size_t count, const std::int32_t* data);
    bool UpdateFloat(std::size_t first, std::size_t count, const float* data);
    // Bind the texture, or nothing, to GL_TEXTURE_BUFFER of texture unit n.
    void Bind(int unit) const;
    void Unbind(int unit) const;
    void BindImage(GLuint imageUnit, GLenum access) const;
    // The whole content, count x components four-byte values; null when OpenGL
    // could not read it.
    std::unique_ptr<std::uint8_t[]> Read() const;

    bool Valid() const { return m_valid; }
    int Components() const { return m_components; }
    std::size_t Count() const { return m_count; }
    int ElementType() const { return m_elementType; }
    std::size_t ByteSize() const { return m_count * static_cast<std::size_t>(m_components) * 4; }

private:
    bool Init(std::size_t count, int components, const void* data);
    bool Update(std::size_t first, std::size_t count, const void* data);

    bool m_valid = false;
    GLuint m_texture = 0;
    GLuint m_buffer = 0;
    int m_components = 4;
    std::size_t m_count = 0;
    int m_elementType = -1;  // 0 signed 32-bit integers, 1 32-bit floats, -1 not yet initialised
};

// One frame-buffer object and the textures attached to it; its draw buffers are
// always its attached colour attachments in ascending order, so that output n of a
// fragment program writes to the n-th of them.
class FrameBuffer {
public:
    FrameBuffer() = default;
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // A new frame-buffer object without attachments, in place of the old one.
    void Init();
    // Attaches level 0 of texture at the point, in place of an earlier texture there,
    // and leaves the frame buffer bound.
    void Attach(GLenum attachmentPoint, const Texture2D* texture);
    bool IsComplete() const;
    void Bind() const;
    static void Unbind();

    GLuint Name() const { return m_framebuffer; }
    const std::map<GLenum, const Texture2D*>& Attachments() const { return m_attachments; }

private:
    void SetDrawBuffers() const;

    GLuint m_framebuffer = 0;
    std::map<GLenum, const Texture2D*> m_attachments;
};

}  // namespace gem
