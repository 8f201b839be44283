// The catalogue of program sources: subroutines spliced where "%%" markers name them,
// "@@" markers turned into directive lines, and every failure left as a message; the
// programs and 2D textures built from them, the frame buffers that draw into those
// textures, and the texture buffers through which the programs read and write data.
#include "GlContext.h"
#include "GlResources.h"
#include "ShaderLibrary.h"
#include "Shaders.h"
#include "SimpleImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct PreprocessCase {
    const char* name;
    const char* text;
    bool ok;
    const char* expanded;  // the text afterwards, when ok
    const char* error;     // the message appended
};

class PreprocessTest : public ::testing::TestWithParam<PreprocessCase> {};

TEST_P(PreprocessTest, ExpandsOrExplains)
{
    const PreprocessCase& c = GetParam();
    gem::ShaderLibrary library;
    std::string text = c.text;
    EXPECT_EQ(library.Preprocess(text), c.ok) << library.Errors();
    if (c.ok) {
        EXPECT_EQ(text, c.expanded);
    }
    EXPECT_EQ(library.Errors(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PreprocessTest,
    ::testing::Values(PreprocessCase{"Plain", "void main() {}", true, "void main() {}", ""},
                      PreprocessCase{"Directive", "@@define A 1@@x", true, "\n#define A 1\n\nx", ""},
                      PreprocessCase{"UnmatchedSplice", "a%%ExtraFramework", false, "",
                                     "Error at symbol 3: '%%' markers should match.\n"},
                      PreprocessCase{"UnknownSubroutine", "%%Nope%%", false, "",
                                     "Error at symbol 2: Subroutine \"Nope\" could not be found.\n"},
                      PreprocessCase{"UnmatchedDirective", "@@define A", false, "",
                                     "Error at symbol 0: '@@' markers should match.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShaderLibraryTest, ShadersAreStoredByNameAndExpandedOnTheWayOut)
{
    gem::ShaderLibrary library;
    EXPECT_TRUE(library.AddShader("Probe", "%%ExtraFramework%%", "x"));
    EXPECT_FALSE(library.AddShader("Probe", "v", "@@ifdef A@@f@@endif@@"));
    const auto sources = library.GetShader("Probe");
    EXPECT_EQ(sources.first, "v");
    EXPECT_EQ(sources.second, "\n#ifdef A\n\nf\n#endif\n\n");
    EXPECT_EQ(library.Errors(), "");

    // Both texts are expanded as far as they go, each failure with its message.
    library.AddShader("Broken", "%%Nope%%", "a%%ExtraFramework%%@@");
    const auto broken = library.GetShader("Broken");
    EXPECT_EQ(broken.first, "%%Nope%%");
    EXPECT_EQ(broken.second.find("%%"), std::string::npos);
    EXPECT_EQ(library.Errors(),
              "Error at symbol 2: Subroutine \"Nope\" could not be found.\n"
              "Error at symbol " +
                  std::to_string(broken.second.size() - 2) + ": '@@' markers should match.\n");

    gem::ShaderLibrary fresh;
    const auto missing = fresh.GetShader("Nope");
    EXPECT_TRUE(missing.first.empty() && missing.second.empty());
    EXPECT_EQ(fresh.Errors(), "Shader 'Nope' could not be found.\n");
}

TEST(ShaderLibraryTest, BuiltInSubroutinesSpliceWithoutMarkersLeft)
{
    gem::ShaderLibrary library;
    const std::pair<const char*, const char*> subroutines[] = {{"BasicFramework", gem::shaders::kBasicFramework},
                                                               {"ExtraFramework", gem::shaders::kExtraFramework}};
    for (const auto& [name, source] : subroutines) {
        // The whole subroutine between the two letters: turning a marker into a
        // directive line keeps the text's length.
        std::string text = std::string("a%%") + name + "%%b";
        ASSERT_TRUE(library.Preprocess(text)) << library.Errors();
        EXPECT_EQ(text.size(), std::strlen(source) + 2) << name;
        EXPECT_EQ(text.find("%%"), std::string::npos);
        EXPECT_EQ(text.find("@@"), std::string::npos);
        EXPECT_EQ(text.front(), 'a');
        EXPECT_EQ(text.back(), 'b');
        // Named twice, it is spliced twice.
        std::string twice = std::string("%%") + name + "%%;%%" + name + "%%";
        ASSERT_TRUE(library.Preprocess(twice)) << library.Errors();
        EXPECT_EQ(twice.size(), 2 * std::strlen(source) + 1) << name;
    }
    EXPECT_EQ(library.Errors(), "");
    // Every block the tracer's variants switch survives as a directive line.
    std::string basic = "%%BasicFramework%%";
    ASSERT_TRUE(library.Preprocess(basic));
    for (const char* line : {"\n#ifdef INCLUSIONS_IN_DOF\n", "\n#ifdef FILTER_INCLUSIONS\n",
                             "\n#ifdef SMOOTH_NORMALS\n", "\n#else\n", "\n#endif\n"})
        EXPECT_NE(basic.find(line), std::string::npos) << line;
}

// The sources as they are kept: no version line, every preprocessor line
// between "@@" markers, the tracer's record macros first and the image
// programs' ZERO first, and the common code spliced into the tracer only.
TEST(ShaderLibraryTest, SourcesKeepTheirDirectivesBetweenMarkers)
{
    using namespace gem::shaders;
    const struct {
        const char* name;
        const char* text;
        const char* first;  // the first line
    } sources[] = {
        {"BasicFramework", kBasicFramework, "@@define MAXFLOAT 1.0e15@@"},
        {"ExtraFramework", kExtraFramework, nullptr},
        {"quad", kQuadVertex, nullptr},
        {"tracer", kTracerFragment, "@@define EMPTY_ROOT ivec4(0)@@"},
        {"dilate", kDilateFragment, "@@define ZERO vec3(0.0, 0.0, 0.0)@@"},
        {"post-process", kPostProcessFragment, "@@define ZERO vec3(0.0, 0.0, 0.0)@@"},
        {"layer mask", kLayerMaskFragment, "@@define ZERO vec3(0.0, 0.0, 0.0)@@"},
    };
    for (const auto& source : sources) {
        const std::string text = source.text;
        EXPECT_EQ(text.find("version"), std::string::npos) << source.name;
        for (std::size_t line = 0; line < text.size(); line = text.find('\n', line) + 1) {
            const std::size_t start = text.find_first_not_of(' ', line);
            EXPECT_NE(text[start], '#') << source.name << ": " << text.substr(line, text.find('\n', line) - line);
            if (text.find('\n', line) == std::string::npos)
                break;
        }
        if (source.first != nullptr)
            EXPECT_EQ(text.find(std::string("\n") + source.first + "\n"), 0u) << source.name;
        EXPECT_EQ(text.find("%%") != std::string::npos, std::string(source.name) == "tracer") << source.name;
    }
    EXPECT_NE(std::string(kTracerFragment).find("%%BasicFramework%%"), std::string::npos);
}

TEST(ShaderLibraryTest, EveryFailureIsKept)
{
    gem::ShaderLibrary library;
    std::string expected;
    for (int k = 0; k < 1000; ++k) {
        library.GetShader("Missing" + std::to_string(k));
        expected += "Shader 'Missing" + std::to_string(k) + "' could not be found.\n";
    }
    EXPECT_EQ(library.Errors(), expected);
}

// The expanded programs compile: every variant of the tracer, and the Fresnel
// functions, on this machine's OpenGL.
TEST(ShaderLibraryTest, ExpandedProgramsBuild)
{
    std::string error;
    auto context = gem::CreateOffscreenContext(error);
    ASSERT_TRUE(context) << error;
    gem::ScopedContext scope(context.get());
    ASSERT_TRUE(scope.Ok());
    gem::ShaderLibrary library;
    library.AddShader("Tracer", gem::shaders::kQuadVertex, gem::shaders::kTracerFragment);
    library.AddShader(
        "Fresnel", gem::shaders::kQuadVertex,
        "%%ExtraFramework%%\nout vec4 outColor;\n"
        "void main() { outColor = vec4(fresnelDielectric(0.5, 2.4), fresnelDielectric(-0.1, 2.4), 0, 1); }");
    const std::string image =
        "#version 330\n#extension GL_ARB_shader_image_load_store : require\n#define STACK_SIZE 16\n";
    for (const char* defines : {"", "#define SMOOTH_NORMALS\n", "#define INCLUSIONS_IN_DOF\n",
                                "#define FILTER_INCLUSIONS\n#define FORCE_REFLECT\n"}) {
        const auto sources = library.GetShader("Tracer");
        gem::ShaderProgram program(sources.first, sources.second, image + defines);
        EXPECT_TRUE(program.Linked()) << defines << program.GetLog();
    }
    const auto fresnel = library.GetShader("Fresnel");
    gem::ShaderProgram program(fresnel.first, fresnel.second, "#version 330\n");
    EXPECT_TRUE(program.Linked()) << program.GetLog();
    EXPECT_EQ(library.Errors(), "");
}

// No shader name of the fresh context is left behind.
bool AnyShaderLeft()
{
    for (GLuint name = 1; name < 256; ++name)
        if (glIsShader(name))
            return true;
    return false;
}

// A build stops at its first failure, says which step failed, and leaves no program
// and no shader behind.
TEST(ShaderProgramTest, FailedBuildsKeepNothingAndSayWhereTheyFailed)
{
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* prefix;
    };
    const char* vertexOk = "in vec2 position;\nvoid main() { gl_Position = vec4(position, 0, 1); }\n";
    const char* fragmentOk = "out vec4 color;\nvoid main() { color = vec4(1); }\n";
    const Case cases[] = {
        {"void main() { gl_Position = vec4(1) }\n", fragmentOk, "Vertex shader compilation failed:\n"},
        {vertexOk, "out vec4 color;\nvoid main() { color = vec3(1); }\n", "Fragment shader compilation failed:\n"},
        {vertexOk, "out vec4 color;\nvec4 shade();\nvoid main() { color = shade(); }\n",
         "Shader program link failed:\n"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto context = gem::CreateOffscreenContext(error);
        ASSERT_TRUE(context) << error;
        gem::ScopedContext scope(context.get());
        ASSERT_TRUE(scope.Ok());
        gem::ShaderProgram program(c.vertex, c.fragment, "#version 330\n");
        EXPECT_FALSE(program.Linked()) << c.prefix;
        EXPECT_EQ(program.programId(), 0u) << c.prefix;
        EXPECT_EQ(program.GetLog().rfind(c.prefix, 0), 0u) << program.GetLog();
        EXPECT_GT(program.GetLog().size(), std::string(c.prefix).size()) << "the driver's message follows";
        EXPECT_FALSE(AnyShaderLeft()) << c.prefix;
    }
}

// The formats follow the type and the number of components.
TEST(Texture2DTest, FormatsFollowTypeAndComponents)
{
    std::string error;
    auto context = gem::CreateOffscreenContext(error);
    ASSERT_TRUE(context) << error;
    gem::ScopedContext scope(context.get());
    ASSERT_TRUE(scope.Ok());
    struct Case {
        bool (gem::Texture2D::*init)(int, int, int, const void*);
        int components;
        GLenum pixelFormat, internalFormat;
    };
    const Case cases[] = {
        {&gem::Texture2D::InitInt, 2, GL_RG_INTEGER, GL_RG32I},
        {&gem::Texture2D::InitInt, 1, GL_RED_INTEGER, GL_R32I},
        {&gem::Texture2D::InitUnsignedByte, 3, GL_RGB, GL_RGB8},
        {&gem::Texture2D::InitUnsignedByte, 4, GL_RGBA, GL_RGBA8},
        {&gem::Texture2D::InitFloat, 4, GL_RGBA, GL_RGBA32F},
        {&gem::Texture2D::InitFloat, 1, GL_RED, GL_R32F},
        // A count outside one to three is read as four, below one too.
        {&gem::Texture2D::InitInt, 0, GL_RGBA_INTEGER, GL_RGBA32I},
        {&gem::Texture2D::InitUnsignedByte, -2, GL_RGBA, GL_RGBA8},
        {&gem::Texture2D::InitFloat, 0, GL_RGBA, GL_RGBA32F},
    };
    for (const Case& c : cases) {
        gem::Texture2D texture(GL_TEXTURE_2D);
        EXPECT_TRUE((texture.*c.init)(4, 2, c.components, nullptr));
        EXPECT_EQ(texture.PixelFormat(), c.pixelFormat) << c.components;
        EXPECT_EQ(texture.InternalFormat(), c.internalFormat) << c.components;
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, 4) << "the texture stays bound";
    }
    // Initial content is uploaded.
    const unsigned char pixels[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    gem::Texture2D texture(GL_TEXTURE_2D);
    ASSERT_TRUE(texture.InitUnsignedByte(2, 1, 4, pixels));
    pvxcom::Ref<CSimpleImage> image(texture.ReadImage(0, 4));
    EXPECT_EQ(std::memcmp(image->GetData(), pixels, sizeof(pixels)), 0);
}

// Each test with an off-screen context of its own, current on the test's thread.
class CurrentContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        m_context = gem::CreateOffscreenContext(error);
        ASSERT_TRUE(m_context) << error;
        m_scope = std::make_unique<gem::ScopedContext>(m_context.get());
        ASSERT_TRUE(m_scope->Ok());
    }
    void TearDown() override { m_scope.reset(); }

    std::unique_ptr<gem::GlContext> m_context;
    std::unique_ptr<gem::ScopedContext> m_scope;
};

class Texture2DReadTest : public CurrentContextTest {};

// The image gets the channels asked for; fewer than four read the first channels of
// each pixel, and unit 0 is left without a texture.
TEST_F(Texture2DReadTest, GivesTheChannelsAskedFor)
{
    const unsigned char pixels[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    gem::Texture2D texture(GL_TEXTURE_2D);
    ASSERT_TRUE(texture.InitUnsignedByte(2, 1, 4, pixels));
    struct Case {
        int channels;
        std::vector<unsigned char> expected;
    };
    const Case cases[] = {{1, {1, 5}}, {2, {1, 2, 5, 6}}, {3, {1, 2, 3, 5, 6, 7}}, {4, {1, 2, 3, 4, 5, 6, 7, 8}}};
    for (const Case& c : cases) {
        glActiveTexture(GL_TEXTURE0 + 2);
        pvxcom::Ref<CSimpleImage> image(texture.ReadImage(0, c.channels));
        ASSERT_EQ(image->GetChannels(), static_cast<std::uint64_t>(c.channels));
        ASSERT_EQ(image->GetRowSize() * image->GetHeight(), c.expected.size());
        const auto* data = static_cast<const unsigned char*>(image->GetData());
        EXPECT_EQ(std::vector<unsigned char>(data, data + c.expected.size()), c.expected) << c.channels;
        GLint active = 0, bound = -1;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(active, GL_TEXTURE0) << c.channels;
        EXPECT_EQ(bound, 0) << c.channels;
    }
}

// The colour a texture holds at its first pixel, as "r,g,b,a".
std::string FirstPixel(const gem::Texture2D& texture)
{
    pvxcom::Ref<CSimpleImage> image(texture.ReadImage(0, 4));
    const auto* p = static_cast<const unsigned char*>(image->GetData());
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Output n goes to the n-th attached colour attachment in ascending order, whatever
// order they were attached in; a texture attached again at a point replaces the one
// there; Init starts over with a new object and no attachments.
TEST(FrameBufferTest, DrawsToItsAttachmentsInAscendingOrder)
{
    std::string error;
    auto context = gem::CreateOffscreenContext(error);
    ASSERT_TRUE(context) << error;
    gem::ScopedContext scope(context.get());
    ASSERT_TRUE(scope.Ok());
    const GLfloat red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    for (const bool firstAttachmentFirst : {true, false}) {
        gem::Texture2D zero(GL_TEXTURE_2D), one(GL_TEXTURE_2D);
        ASSERT_TRUE(zero.InitUnsignedByte(2, 2, 4, nullptr));
        ASSERT_TRUE(one.InitUnsignedByte(2, 2, 4, nullptr));
        gem::FrameBuffer frame;
        EXPECT_EQ(frame.Name(), 0u) << "no object before Init";
        frame.Init();
        if (firstAttachmentFirst) {
            frame.Attach(GL_COLOR_ATTACHMENT0, &zero);
            frame.Attach(GL_COLOR_ATTACHMENT1, &one);
        } else {
            frame.Attach(GL_COLOR_ATTACHMENT1, &one);
            frame.Attach(GL_COLOR_ATTACHMENT0, &zero);
        }
        ASSERT_TRUE(frame.IsComplete());
        frame.Bind();
        GLint drawn[2] = {0, 0};
        glGetIntegerv(GL_DRAW_BUFFER0, &drawn[0]);
        glGetIntegerv(GL_DRAW_BUFFER1, &drawn[1]);
        EXPECT_EQ(drawn[0], GL_COLOR_ATTACHMENT0) << firstAttachmentFirst;
        EXPECT_EQ(drawn[1], GL_COLOR_ATTACHMENT1) << firstAttachmentFirst;
        glClearBufferfv(GL_COLOR, 0, red);
        glClearBufferfv(GL_COLOR, 1, green);
        gem::FrameBuffer::Unbind();
        EXPECT_EQ(FirstPixel(zero), "255,0,0,255") << firstAttachmentFirst;
        EXPECT_EQ(FirstPixel(one), "0,255,0,255") << firstAttachmentFirst;
    }

    gem::Texture2D first(GL_TEXTURE_2D), second(GL_TEXTURE_2D);
    ASSERT_TRUE(first.InitUnsignedByte(2, 2, 4, nullptr));
    ASSERT_TRUE(second.InitUnsignedByte(2, 2, 4, nullptr));
    gem::FrameBuffer frame;
    frame.Init();
    frame.Attach(GL_COLOR_ATTACHMENT0, &first);
    frame.Attach(GL_COLOR_ATTACHMENT0, &second);
    ASSERT_EQ(frame.Attachments().size(), 1u);
    EXPECT_EQ(frame.Attachments().at(GL_COLOR_ATTACHMENT0), &second);
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &attached);
    EXPECT_EQ(static_cast<GLuint>(attached), second.Id()) << "the frame buffer stays bound after Attach";

    // A texture of another target is attached with its own target.
    gem::Texture2D rectangle(GL_TEXTURE_RECTANGLE);
    ASSERT_TRUE(rectangle.InitUnsignedByte(2, 2, 4, nullptr));
    gem::FrameBuffer other;
    other.Init();
    other.Attach(GL_COLOR_ATTACHMENT0, &rectangle);
    EXPECT_TRUE(other.IsComplete());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    frame.Bind();

    frame.Init();
    EXPECT_TRUE(frame.Attachments().empty());
    ASSERT_NE(frame.Name(), 0u);
    frame.Bind();
    GLint type = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    EXPECT_EQ(type, GL_NONE) << "a new object, with nothing attached";
    gem::FrameBuffer::Unbind();
}

TEST(Texture2DDeathTest, MoreThanFourComponentsEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dup2(2, 1);  // the assertion report goes to standard output
            std::string error;
            auto context = gem::CreateOffscreenContext(error);
            gem::ScopedContext scope(context.get());
            gem::Texture2D texture(GL_TEXTURE_2D);
            texture.InitFloat(1, 1, 5, nullptr);
        },
        "theComps <= 4(.|\n)*Error! Invalid number of color channels\n  file=Code/Texture2D\n  line=58\n");
}

}  // namespace

namespace {

// The content of a texture buffer as four-byte integers.
std::vector<std::int32_t> Integers(const gem::TextureBuffer& buffer)
{
    const auto block = buffer.Read();
    std::vector<std::int32_t> values(block ? buffer.ByteSize() / 4 : 0);
    if (block && !values.empty())
        std::memcpy(values.data(), block.get(), buffer.ByteSize());
    return values;
}

class TextureBufferTest : public CurrentContextTest {};

// The formats follow the element type and the number of components; a buffer that
// was never initialised has neither type and reports four floats.
TEST_F(TextureBufferTest, FormatsFollowTypeAndComponents)
{
    gem::TextureBuffer fresh;
    EXPECT_FALSE(fresh.Valid());
    EXPECT_EQ(fresh.InternalFormat(), static_cast<GLenum>(GL_RGBA32F));
    struct Case {
        bool integer;
        int components;
        GLenum pixelFormat, internalFormat;
    };
    const Case cases[] = {
        {true, 1, GL_RED, GL_R32I},     {true, 2, GL_RG, GL_RG32I},      {true, 3, GL_RGB, GL_RGB32I},
        {true, 4, GL_RGBA, GL_RGBA32I}, {false, 1, GL_RED, GL_R32F},     {false, 2, GL_RG, GL_RG32F},
        {false, 3, GL_RGB, GL_RGB32F},  {false, 4, GL_RGBA, GL_RGBA32F},
    };
    for (const Case& c : cases) {
        gem::TextureBuffer buffer;
        const bool ok =
            c.integer ? buffer.InitInt(5, c.components, nullptr) : buffer.InitFloat(5, c.components, nullptr);
        EXPECT_TRUE(ok) << c.integer << c.components;
        EXPECT_TRUE(buffer.Valid()) << c.integer << c.components;
        EXPECT_EQ(buffer.ElementType(), c.integer ? 0 : 1);
        EXPECT_EQ(buffer.PixelFormat(), c.pixelFormat) << c.integer << c.components;
        EXPECT_EQ(buffer.InternalFormat(), c.internalFormat) << c.integer << c.components;
        EXPECT_EQ(buffer.ByteSize(), 5u * c.components * 4);
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << "the array buffer is unbound afterwards";
    }
}

// Components outside 1 to 4 are refused and leave the buffer invalid, also after an
// earlier initialisation that succeeded.
TEST_F(TextureBufferTest, ComponentsOutsideOneToFourAreRefused)
{
    for (const int components : {0, 5, -1}) {
        gem::TextureBuffer buffer;
        EXPECT_FALSE(buffer.InitFloat(3, components, nullptr)) << components;
        EXPECT_FALSE(buffer.Valid()) << components;
        ASSERT_TRUE(buffer.InitInt(3, 2, nullptr));
        EXPECT_FALSE(buffer.InitInt(3, components, nullptr)) << components;
        EXPECT_FALSE(buffer.Valid()) << components;
    }
}

// The store holds what Init was given, exactly as many elements; an update replaces
// its elements and no others; an update of the other element type, or past the end,
// changes nothing and says so.
TEST_F(TextureBufferTest, InitAndUpdateWriteTheirElements)
{
    const std::int32_t initial[6] = {1, 2, 3, 4, 5, 6};
    gem::TextureBuffer buffer;
    ASSERT_TRUE(buffer.InitInt(3, 2, initial));
    EXPECT_EQ(buffer.Count(), 3u);
    EXPECT_EQ(Integers(buffer), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));

    const std::int32_t middle[2] = {-7, -8};
    EXPECT_TRUE(buffer.UpdateInt(1, 1, middle));
    EXPECT_TRUE(buffer.Valid());
    EXPECT_EQ(Integers(buffer), (std::vector<std::int32_t>{1, 2, -7, -8, 5, 6}));

    const float other[2] = {9.0f, 9.0f};
    EXPECT_FALSE(buffer.UpdateFloat(0, 1, other));
    EXPECT_TRUE(buffer.Valid()) << "an update of the other type has no effect";
    EXPECT_EQ(Integers(buffer), (std::vector<std::int32_t>{1, 2, -7, -8, 5, 6}));

    const std::int32_t beyond[4] = {0, 0, 0, 0};
    EXPECT_FALSE(buffer.UpdateInt(2, 2, beyond));
    EXPECT_FALSE(buffer.Valid());
    EXPECT_EQ(Integers(buffer), (std::vector<std::int32_t>{1, 2, -7, -8, 5, 6}));

    const float values[3] = {0.5f, -1.25f, 3.0f};
    gem::TextureBuffer floats;
    EXPECT_FALSE(floats.UpdateFloat(0, 1, values)) << "no type before Init";
    ASSERT_TRUE(floats.InitFloat(3, 1, nullptr));
    EXPECT_FALSE(floats.UpdateInt(0, 1, initial));
    EXPECT_TRUE(floats.UpdateFloat(0, 3, values));
    const auto block = floats.Read();
    ASSERT_TRUE(block);
    EXPECT_EQ(std::memcmp(block.get(), values, sizeof(values)), 0);

    // A new Init reallocates to the new size.
    ASSERT_TRUE(buffer.InitInt(1, 1, initial));
    EXPECT_EQ(Integers(buffer), (std::vector<std::int32_t>{1}));
}

// A buffer of no elements is a valid, empty buffer.
TEST_F(TextureBufferTest, EmptyBufferHoldsNothing)
{
    gem::TextureBuffer buffer;
    ASSERT_TRUE(buffer.InitInt(0, 1, nullptr));
    EXPECT_TRUE(buffer.Valid());
    EXPECT_EQ(buffer.Count(), 0u);
    EXPECT_TRUE(buffer.Read()) << "an empty block, not a failure";
    EXPECT_TRUE(Integers(buffer).empty());
}

// A store that OpenGL cannot read back (here: mapped by someone else) gives no block
// rather than one of undefined bytes.
TEST_F(TextureBufferTest, UnreadableStoreGivesNoBlock)
{
    const std::int32_t values[2] = {4, 5};
    gem::TextureBuffer buffer;
    ASSERT_TRUE(buffer.InitInt(2, 1, values));
    buffer.Bind(0);
    GLint store = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_BUFFER, 0, GL_TEXTURE_BUFFER_DATA_STORE_BINDING, &store);
    buffer.Unbind(0);
    ASSERT_NE(store, 0);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(store));
    ASSERT_NE(glMapBufferRange(GL_ARRAY_BUFFER, 0, 8, GL_MAP_READ_BIT), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_FALSE(buffer.Read());
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(store));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(Integers(buffer), (std::vector<std::int32_t>{4, 5}));
}

// A program reads the buffer bound to a texture unit and writes into the buffer
// bound to an image unit; Unbind leaves the unit empty.
TEST_F(TextureBufferTest, ProgramsReadAndWriteThroughTheirUnits)
{
    const char* vertex = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); gl_PointSize = 1.0; }\n";
    const char* fragment =
        "uniform isamplerBuffer uSource;\n"
        "layout(r32i) uniform iimageBuffer uTarget;\n"
        "out vec4 color;\n"
        "void main() {\n"
        "  imageStore(uTarget, 1, ivec4(texelFetch(uSource, 2).y + 100));\n"
        "  color = vec4(1.0);\n"
        "}\n";
    gem::ShaderProgram program(vertex, fragment, "#version 330\n#extension GL_ARB_shader_image_load_store : require\n");
    ASSERT_TRUE(program.Linked()) << program.GetLog();

    const std::int32_t source[8] = {0, 1, 10, 11, 20, 21, 30, 31};
    gem::TextureBuffer input, output;
    ASSERT_TRUE(input.InitInt(4, 2, source));
    const std::int32_t zeros[3] = {0, 0, 0};
    ASSERT_TRUE(output.InitInt(3, 1, zeros));

    gem::Texture2D colour(GL_TEXTURE_2D);
    ASSERT_TRUE(colour.InitUnsignedByte(1, 1, 4, nullptr));
    gem::FrameBuffer frame;
    frame.Init();
    frame.Attach(GL_COLOR_ATTACHMENT0, &colour);
    ASSERT_TRUE(frame.IsComplete());
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glViewport(0, 0, 1, 1);

    program.Use();
    program.Set("uSource", 3);
    program.Set("uTarget", 0);
    input.Bind(3);
    output.BindImage(0, GL_READ_WRITE);
    glDrawArrays(GL_POINTS, 0, 1);
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Integers(output), (std::vector<std::int32_t>{0, 121, 0}));

    input.Unbind(3);
    GLint active = 0, bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_BUFFER, &bound);
    EXPECT_EQ(active, GL_TEXTURE0 + 3);
    EXPECT_EQ(bound, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    gem::FrameBuffer::Unbind();
}

}  // namespace
