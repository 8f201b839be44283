/*
 * Wraps OpenGL programs, textures, texture buffers and frame buffers in objects that delete their
 * GL names when destroyed, so the owning context has to be current then as well as during use. The
 * texture classes note the element type and component count first, because the format tables are
 * read from those fields during the upload. Failures come back as a log text or a false result,
 * taken from GL's status queries or its error flag. A FrameBuffer is usable only after its Init,
 * and textures are then attached one by one.
 */
#include "GlResources.h"

#include "Log.h"
#include "SimpleImage.h"

#include <vector>

namespace gem {
namespace {

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating zero, which is why trailing zeros are trimmed
    // below. A length of 0 gives an empty string.
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && log.back() == '\0')
        log.pop_back();
    return log;
}

// Compiles one stage from the header and the source; on failure the shader is
// deleted, log receives prefix and the compiler's message, and the result is 0.
GLuint Compile(GLenum stage, const std::string& header, const std::string& source, const char* prefix, std::string& log)
{
    GLuint shader = glCreateShader(stage);
    const char* parts[2] = {header.c_str(), source.c_str()};
    // The header goes first, so its directives apply to the source. The null length array tells GL
    // that both strings are zero-terminated.
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    const std::string message = ShaderLog(shader);
    // Without a compiler message log stays as it was, so the result of 0 is the sure sign of
    // failure, not the text.
    if (!message.empty())
        log = prefix + message;
    glDeleteShader(shader);
    return 0;
}

// The row of the format tables for a component count: one to three have their
// own, any other count is read as four.
int FormatIndex(int components) { return components >= 1 && components <= 3 ? components - 1 : 3; }

}  // namespace

// m_program is set only after a successful link. On a failure m_log names the step that failed,
// provided the driver gave a message.
ShaderProgram::ShaderProgram(const std::string& vertex, const std::string& fragment, const std::string& header)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, header, vertex, "Vertex shader compilation failed:\n", m_log);
    if (vs == 0)
        return;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header, fragment, "Fragment shader compilation failed:\n", m_log);
    if (fs == 0) {
        glDeleteShader(vs);
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // An attribute location takes effect at the next link, so this has to come before
    // glLinkProgram.
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        m_program = program;
        // An attached shader outlives glDeleteShader until its program goes. Detaching lets the
        // deletions below free it at once; on a failed link, deleting the program detaches it.
        glDetachShader(program, vs);
        glDetachShader(program, fs);
    } else {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        if (length > 0) {
            std::string message(static_cast<size_t>(length), '\0');
            glGetProgramInfoLog(program, length, nullptr, message.data());
            while (!message.empty() && message.back() == '\0')
                message.pop_back();
            if (!message.empty())
                m_log = "Shader program link failed:\n" + message;
        }
        glDeleteProgram(program);
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
}

// GL ignores a program name of 0.
ShaderProgram::~ShaderProgram() { glDeleteProgram(m_program); }

// glUniform writes to the program in use, while the location is looked up in this one, so this
// program must be in use when a setter is called. An unknown or optimised-out name gives location
// -1, which GL ignores.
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
// Has its own name because a pointer to three floats and one to four have the same type.
void ShaderProgram::Set4(const char* name, const float* vec4) const
{
    glUniform4fv(glGetUniformLocation(m_program, name), 1, vec4);
}

Texture2D::Texture2D(GLenum target) : m_target(target) { glGenTextures(1, &m_texture); }
Texture2D::~Texture2D() { glDeleteTextures(1, &m_texture); }

// m_pixelType is 0 for bytes, 1 for integers and 2 for floats. Integer textures need the _INTEGER
// formats, or GL rejects the upload.
GLenum Texture2D::PixelFormat() const
{
    static const GLenum integer[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
    static const GLenum other[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    return (m_pixelType == 1 ? integer : other)[FormatIndex(m_components)];
}

GLenum Texture2D::InternalFormat() const
{
    static const GLenum floats[4] = {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
    static const GLenum integer[4] = {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I};
    static const GLenum bytes[4] = {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
    return (m_pixelType == 2 ? floats : m_pixelType == 1 ? integer : bytes)[FormatIndex(m_components)];
}

bool Texture2D::InitUnsignedByte(int width, int height, int components, const void* data)
{
    m_pixelType = 0;
    return Init(width, height, components, GL_UNSIGNED_BYTE, data);
}

bool Texture2D::InitInt(int width, int height, int components, const void* data)
{
    m_pixelType = 1;
    return Init(width, height, components, GL_INT, data);
}

bool Texture2D::InitFloat(int width, int height, int components, const void* data)
{
    m_pixelType = 2;
    return Init(width, height, components, GL_FLOAT, data);
}

// The callers set m_pixelType beforehand, since both format lookups here depend on it. Null data
// allocates the storage without filling it. The texture stays bound to unit 0 afterwards.
bool Texture2D::Init(int width, int height, int components, GLenum type, const void* data)
{
    if (components > 4) {
        EndOnAssertion("theComps <= 4", "Error! Invalid number of color channels", "Code/Texture2D", 58,
                       "gem::Texture2D::init");
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(m_target, m_texture);
    glTexParameteri(m_target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(m_target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(m_target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Only level 0 is uploaded, and GL's default minification filter expects mipmaps, so the
    // texture would be incomplete without this. Integer textures also allow no linear filtering.
    glTexParameteri(m_target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(m_target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Clears errors left by earlier calls, so that the final check speaks for the upload alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    m_width = width;
    m_height = height;
    // Stored before the upload because InternalFormat and PixelFormat read it.
    m_components = components;
    glTexImage2D(m_target, 0, static_cast<GLint>(InternalFormat()), width, height, 0, PixelFormat(), type, data);
    return glGetError() == GL_NO_ERROR;
}

void Texture2D::Bind(int unit) const
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(m_target, m_texture);
}

// Reads level 0 back as bytes, with GL converting to the requested channel count, which may differ
// from the texture's own. The image is allocated here and handed to the caller.
CSimpleImage* Texture2D::ReadImage(int imageType, int channels) const
{
    auto* image = new CSimpleImage(imageType, static_cast<std::uint64_t>(m_width), static_cast<std::uint64_t>(m_height),
                                   static_cast<std::uint64_t>(channels));
    static const GLenum formats[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(m_target, m_texture);
    // Packs rows without padding: a row of 5 pixels with 3 channels takes 15 bytes, where GL's
    // default alignment of 4 would make it 16. The setting stays in force afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(m_target, 0, formats[FormatIndex(channels)], GL_UNSIGNED_BYTE, image->GetData());
    glBindTexture(m_target, 0);
    return image;
}

// The buffer holds the data and the texture is a view of it; Init joins the two.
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

GLenum TextureBuffer::PixelFormat() const
{
    static const GLenum formats[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    return formats[FormatIndex(m_components)];
}

// m_elementType is 0 for integers and 1 for floats. Three-component buffer textures need OpenGL
// 4.0 or ARB_texture_buffer_object_rgb32; elsewhere glTexBuffer raises an error and Init returns
// false.
GLenum TextureBuffer::InternalFormat() const
{
    static const GLenum floats[4] = {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
    static const GLenum integer[4] = {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I};
    const int index = FormatIndex(m_components);
    return m_elementType == 0 ? integer[index] : m_elementType == 1 ? floats[index] : GL_RGBA32F;
}

bool TextureBuffer::InitInt(std::size_t count, int components, const std::int32_t* data)
{
    m_elementType = 0;
    return Init(count, components, data);
}

bool TextureBuffer::InitFloat(std::size_t count, int components, const float* data)
{
    m_elementType = 1;
    return Init(count, components, data);
}

bool TextureBuffer::Init(std::size_t count, int components, const void* data)
{
    // Cleared first, so that each early return leaves the buffer marked invalid. A bad component
    // count is refused before the stored size and format change.
    m_valid = false;
    if (components < 1 || components > 4)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    m_components = components;
    m_count = count;
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    if (glGetError() != GL_NO_ERROR)
        return false;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ByteSize()), data, GL_STATIC_DRAW);
    // Checked at once, since running out of memory shows up here.
    if (glGetError() != GL_NO_ERROR)
        return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_BUFFER, m_texture);
    // The texture refers to the buffer and copies nothing, so a later Update shows through it
    // without another glTexBuffer.
    glTexBuffer(GL_TEXTURE_BUFFER, InternalFormat(), m_buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_valid = glGetError() == GL_NO_ERROR;
    return m_valid;
}

bool TextureBuffer::UpdateInt(std::size_t first, std::size_t count, const std::int32_t* data)
{
    // The element type must match the last Init; otherwise nothing is written and the result is
    // false.
    return m_elementType == 0 && Update(first, count, data);
}

bool TextureBuffer::UpdateFloat(std::size_t first, std::size_t count, const float* data)
{
    return m_elementType == 1 && Update(first, count, data);
}

bool TextureBuffer::Update(std::size_t first, std::size_t count, const void* data)
{
    // Both element types take 4 bytes per component, and first and count are in whole elements:
    // with 4 components, first 10 and count 2 write 32 bytes from byte 160. GL refuses a range
    // beyond the buffer's end, which leaves the data unchanged.
    const std::size_t element = static_cast<std::size_t>(m_components) * 4;
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * element), static_cast<GLsizeiptr>(count * element),
                    data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_valid = glGetError() == GL_NO_ERROR;
    return m_valid;
}

void TextureBuffer::Bind(int unit) const
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_BUFFER, m_texture);
}

void TextureBuffer::Unbind(int unit) const
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
}

// Image units accept no three-component format, so this suits buffers of one, two or four
// components.
void TextureBuffer::BindImage(GLuint imageUnit, GLenum access) const
{
    glBindImageTexture(imageUnit, m_texture, 0, GL_TRUE, 0, access, InternalFormat());
}

// Returns a copy of the whole buffer as raw bytes, to be read as the 32-bit type it was filled
// with, or null when GL reports an error. The call waits for pending GPU writes to the buffer.
std::unique_ptr<std::uint8_t[]> TextureBuffer::Read() const
{
    while (glGetError() != GL_NO_ERROR) {
    }
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[ByteSize()]);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ByteSize()), block.get());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR)
        return nullptr;
    return block;
}

FrameBuffer::~FrameBuffer()
{
    if (m_framebuffer != 0)
        glDeleteFramebuffers(1, &m_framebuffer);
}

// May be called again to start afresh: the old frame buffer goes, and its recorded attachments
// with it, but not the textures, which belong to others.
void FrameBuffer::Init()
{
    if (m_framebuffer != 0)
        glDeleteFramebuffers(1, &m_framebuffer);
    m_framebuffer = 0;
    m_attachments.clear();
    glGenFramebuffers(1, &m_framebuffer);
}

// Needs an earlier Init, because name 0 is the default frame buffer and takes no textures. This
// frame buffer stays bound on return.
void FrameBuffer::Attach(GLenum attachmentPoint, const Texture2D* texture)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachmentPoint, texture->Target(), texture->Id(), 0);
    m_attachments[attachmentPoint] = texture;
    // The draw buffer list is state of the bound frame buffer, so it is set while this one is
    // bound.
    SetDrawBuffers();
}

// Lists the occupied colour points in rising order, so shader outputs map to them without gaps:
// with points 0 and 2 attached, output 1 writes to point 2. Depth attachments are not listed, and
// without colour points the count is 0 and no colour is written.
void FrameBuffer::SetDrawBuffers() const
{
    GLenum buffers[16];
    GLsizei count = 0;
    for (GLenum point = GL_COLOR_ATTACHMENT0; point <= GL_COLOR_ATTACHMENT15; ++point)
        if (m_attachments.count(point) != 0)
            buffers[count++] = point;
    glDrawBuffers(count, buffers);
}

bool FrameBuffer::IsComplete() const
{
    // The status of this frame buffer, whichever one is bound: the binding is put back.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return complete;
}

void FrameBuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer); }

void FrameBuffer::Unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

}  // namespace gem
