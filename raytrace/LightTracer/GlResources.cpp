#include "GlResources.h"

#include "SimpleImage.h"

#include <algorithm>
#include <vector>

namespace gem {
namespace {

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && log.back() == '\0')
        log.pop_back();
    return log;
}

GLuint Compile(GLenum stage, const std::string& header, const std::string& source, bool& ok, std::string& log)
{
    GLuint shader = glCreateShader(stage);
    const char* parts[2] = {header.c_str(), source.c_str()};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    ok = ok && status == GL_TRUE;
    log += ShaderLog(shader);
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& header, const std::string& vertex, const std::string& fragment)
{
    bool ok = true;
    GLuint vs = Compile(GL_VERTEX_SHADER, header, vertex, ok, m_log);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header, fragment, ok, m_log);
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glBindAttribLocation(m_program, 0, "position");
    glLinkProgram(m_program);
    GLint status = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &status);
    m_linked = ok && status == GL_TRUE;
    if (status != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &length);
        if (length > 0) {
            std::string log(static_cast<size_t>(length), '\0');
            glGetProgramInfoLog(m_program, length, nullptr, log.data());
            while (!log.empty() && log.back() == '\0')
                log.pop_back();
            m_log += log;
        }
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    // Drivers write informational lines for programs that built; only failures count.
    if (m_linked)
        m_log.clear();
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(m_program); }

void ShaderProgram::Set(const char* name, int value) const
{
    glUniform1i(glGetUniformLocation(m_program, name), value);
}
void ShaderProgram::Set(const char* name, float value) const
{
    glUniform1f(glGetUniformLocation(m_program, name), value);
}
void ShaderProgram::Set(const char* name, const float* vec3) const
{
    glUniform3fv(glGetUniformLocation(m_program, name), 1, vec3);
}
void ShaderProgram::Set4(const char* name, const float* vec4) const
{
    glUniform4fv(glGetUniformLocation(m_program, name), 1, vec4);
}

Texture2D::Texture2D() { glGenTextures(1, &m_texture); }
Texture2D::~Texture2D() { glDeleteTextures(1, &m_texture); }

bool Texture2D::Init(int width, int height, GLenum internalFormat, GLenum format, GLenum type)
{
    if (width <= 0 || height <= 0)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR)
        return false;
    m_width = width;
    m_height = height;
    return true;
}

void Texture2D::Bind(int unit) const
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, m_texture);
}

CSimpleImage* Texture2D::ReadImage() const
{
    auto* image = new CSimpleImage(0, static_cast<std::uint64_t>(m_width), static_cast<std::uint64_t>(m_height), 4);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->GetData());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image;
}

TextureBuffer::TextureBuffer()
{
    glGenBuffers(1, &m_buffer);
    glGenTextures(1, &m_texture);
}

TextureBuffer::~TextureBuffer()
{
    glDeleteTextures(1, &m_texture);
    glDeleteBuffers(1, &m_buffer);
}

bool TextureBuffer::Init(const void* data, std::size_t count, GLenum internalFormat)
{
    const std::size_t texelBytes = internalFormat == GL_R32I ? 4 : 16;
    const std::vector<std::uint8_t> zero(texelBytes, 0);
    if (count == 0) {
        data = zero.data();
        count = 1;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    m_format = internalFormat;
    glBindBuffer(GL_TEXTURE_BUFFER, m_buffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(count * texelBytes), data, GL_STATIC_DRAW);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glBindTexture(GL_TEXTURE_BUFFER, m_texture);
    glTexBuffer(GL_TEXTURE_BUFFER, internalFormat, m_buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

void TextureBuffer::Bind(int unit) const
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_BUFFER, m_texture);
}

void TextureBuffer::BindImage(int unit) const
{
    glBindImageTexture(unit, m_texture, 0, GL_FALSE, 0, GL_READ_WRITE, m_format);
}

bool TextureBuffer::Read(void* target, std::size_t bytes) const
{
    glBindBuffer(GL_TEXTURE_BUFFER, m_buffer);
    glGetBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), target);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

FrameBuffer::FrameBuffer() { glGenFramebuffers(1, &m_frameBuffer); }
FrameBuffer::~FrameBuffer() { glDeleteFramebuffers(1, &m_frameBuffer); }

void FrameBuffer::Attach(const Texture2D& texture, GLenum attachment)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture.Id(), 0);
    m_attachments = std::max(m_attachments, static_cast<int>(attachment - GL_COLOR_ATTACHMENT0) + 1);
}

bool FrameBuffer::IsComplete() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void FrameBuffer::Bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    GLenum buffers[8];
    for (int k = 0; k < m_attachments && k < 8; ++k)
        buffers[k] = GL_COLOR_ATTACHMENT0 + k;
    glDrawBuffers(m_attachments, buffers);
}

void FrameBuffer::Unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

}  // namespace gem
