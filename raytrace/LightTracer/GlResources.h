// Thin owners of OpenGL objects: programs, 2D textures, texture buffers and frame
// buffers. Each deletes its object when destroyed; the renderer destroys them with
// its own context current.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>

class CSimpleImage;

namespace gem {

class ShaderProgram {
public:
    // Compiles both stages with header in front of each source and links them. The
    // first failure stops the build: its message goes to the log, no shader is kept
    // and the program id stays 0.
    ShaderProgram(const std::string& header, const std::string& vertex, const std::string& fragment);
    ~ShaderProgram();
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
    Texture2D();
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // Allocate level 0 with components values of one type per texel, from data when
    // it is not null; more than four components end the process. The texture stays
    // bound to unit 0.
    bool InitUnsignedByte(int width, int height, int components, const void* data);
    bool InitInt(int width, int height, int components, const void* data);
    bool InitFloat(int width, int height, int components, const void* data);
    GLenum PixelFormat() const;
    GLenum InternalFormat() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    GLuint Id() const { return m_texture; }
    void Bind(int unit) const;
    // Reads an RGBA8 texture into a new image (count 0), bottom row first.
    CSimpleImage* ReadImage() const;

private:
    bool Init(int width, int height, int components, GLenum type, const void* data);

    GLuint m_texture = 0;
    int m_pixelType = 0;  // 0 unsigned bytes, 1 ints, 2 floats
    int m_width = 0, m_height = 0;
    int m_components = 4;
};

class TextureBuffer {
public:
    TextureBuffer();
    ~TextureBuffer();
    TextureBuffer(const TextureBuffer&) = delete;
    TextureBuffer& operator=(const TextureBuffer&) = delete;

    // Uploads count four-component texels (GL_RGBA32F or GL_RGBA32I) or, for
    // GL_R32I, count single ints. An empty array still makes a valid buffer of one texel.
    bool Init(const void* data, std::size_t count, GLenum internalFormat);
    void Bind(int unit) const;
    void BindImage(int unit) const;
    bool Read(void* target, std::size_t bytes) const;

private:
    GLuint m_buffer = 0;
    GLuint m_texture = 0;
    GLenum m_format = GL_RGBA32F;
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
