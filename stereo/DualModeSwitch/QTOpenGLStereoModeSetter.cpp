/*
 * Steers fixed-function OpenGL so that a caller can draw two eye views into one window, separated
 * by colour channels, by window rows or by the left and right back buffers. BuildInterlaceProgram
 * has to run first with a GL context current; until then the mode and frame calls are refused.
 * SetMode picks the separation, then each frame runs BeginFrame, SelectEye before drawing each
 * view, and EndFrame. The mode, channel masks, row parity and eye swap are kept in members, and
 * SelectEye turns them into GL state.
 */
#include "QTOpenGLStereoModeSetter.h"

// GLEW first: it replaces the system GL header.
#include <GL/glew.h>

#include <algorithm>

namespace stereomodesetter {
namespace {

// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "src/CQTOpenGLStereoModeSetter";

// Blanks every second window row; kept for the shader interlace mode, which
// is refused until its use is settled.
const char* const kVertexShader =
    "void main()\n"
    "{\n"
    "    gl_Position = ftransform();\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "}\n";
// Pixel centres lie at half rows, so f is 0.25 on even rows and 0.75 on odd ones. With g_nFlag 0
// the even rows are blanked (0.25 < 0.5), with 1 the odd ones (1 - 0.75 = 0.25).
const char* const kFragmentShader =
    "uniform int g_nFlag;\n"
    "uniform sampler2D g_objTexture;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(g_objTexture, gl_TexCoord[0].st);\n"
    "    float f = gl_FragCoord.y / 2.0 - floor(gl_FragCoord.y / 2.0);\n"
    "    if (abs(float(g_nFlag) - f) < 0.5)\n"
    "        gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);\n"
    "}\n";

// The mask is lasting GL state: it limits later drawing and colour clears until the next call.
// Alpha stays writable for every code.
void ApplyChannels(int code)
{
    switch (code) {
    case CHANNELS_RED:
        glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
        break;
    case CHANNELS_GREEN:
        glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
        break;
    case CHANNELS_BLUE:
        glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_TRUE);
        break;
    case CHANNELS_CYAN:
        glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
        break;
    default:
        // Serves CHANNELS_ALL and also any code not listed above.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        break;
    }
}

// Compiles one shader and attaches it; false when it does not compile.
bool AttachShader(GLhandleARB program, GLenum kind, const char* source)
{
    GLhandleARB shader = glCreateShaderObjectARB(kind);
    if (shader == 0)
        return false;
    glShaderSourceARB(shader, 1, &source, nullptr);
    glCompileShaderARB(shader);
    GLint compiled = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (compiled == 0) {
        // Not attached yet, so no program would free it.
        glDeleteObjectARB(shader);
        return false;
    }
    glAttachObjectARB(program, shader);
    // It lives on inside the program.
    glDeleteObjectARB(shader);
    return true;
}

}  // namespace

CQTOpenGLStereoModeSetter::CQTOpenGLStereoModeSetter() = default;

// Needs the context that built the program to be current. A program in use is only marked for
// deletion, so it is unbound first.
CQTOpenGLStereoModeSetter::~CQTOpenGLStereoModeSetter()
{
    if (m_uProgram != 0) {
        glUseProgramObjectARB(0);
        glDeleteObjectARB(static_cast<GLhandleARB>(m_uProgram));
        m_uProgram = 0;
    }
}

int CQTOpenGLStereoModeSetter::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IStereoModeSetter>(IStereoModeSetter::IID(), this),
                                qvl::QueryPart<IStereoModeSetter>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IStereoModeSetter>(qvl::IObjectBase::IID(), this)});
}

int CQTOpenGLStereoModeSetter::CheckReady() const { return m_bReady ? qvl::STATUS_OK : qvl::STATUS_NO_INTERFACE; }

void CQTOpenGLStereoModeSetter::BuildInterlaceProgram()
{
    // Set ahead of the checks on purpose of order: when a later step returns early, the modes that
    // don't use the program still work, and m_uProgram stays 0.
    m_bReady = true;
    // Loads the entry points that the shader calls below go through, so it has to come before
    // them.
    QVL_ASSERT_AND_RETURN_IF_AT(glewInit() != GLEW_OK, kFile, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_AT(!glewIsSupported("GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader"),
                                kFile, __LINE__);

    GLhandleARB program = glCreateProgramObjectARB();
    QVL_ASSERT_AND_RETURN_IF_AT(program == 0, kFile, __LINE__);
    m_uProgram = static_cast<uint32_t>(program);
    // Zeroing the member keeps the destructor and SelectEye from using a deleted handle. It has to
    // run before the macros below, which return.
    auto fail = [this, program]() {
        glDeleteObjectARB(program);
        m_uProgram = 0;
    };
    if (!AttachShader(program, GL_VERTEX_SHADER_ARB, kVertexShader) ||
        !AttachShader(program, GL_FRAGMENT_SHADER_ARB, kFragmentShader)) {
        fail();
        QVL_ASSERT_AND_RETURN_IF_AT(true, kFile, __LINE__);
    }
    glLinkProgramARB(program);
    GLint status = 0;
    glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (status == 0) {
        fail();
        QVL_ASSERT_AND_RETURN_IF_AT(true, kFile, __LINE__);
    }
    glValidateProgramARB(program);
    glGetObjectParameterivARB(program, GL_OBJECT_VALIDATE_STATUS_ARB, &status);
    if (status == 0) {
        fail();
        QVL_ASSERT_AND_RETURN_IF_AT(true, kFile, __LINE__);
    }
}

int CQTOpenGLStereoModeSetter::IsModeSupported(int mode)
{
    QVL_FORWARD_FAILURE_AT(CheckReady(), kFile, __LINE__);
    switch (mode) {
    case SETTER_MODE_MONO:
    case SETTER_MODE_ANAGLYPH:
        return qvl::STATUS_OK;
    // Asked of the current context on each call, so the answer can differ between windows.
    case SETTER_MODE_STENCIL_ROWS: {
        // Without stencil bits every eye would land on every row.
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        return stencilBits > 0 ? qvl::STATUS_OK : qvl::STATUS_NOT_SUPPORTED;
    }
    case SETTER_MODE_SHADER_ROWS:
        return qvl::STATUS_NOT_SUPPORTED;
    case SETTER_MODE_QUAD_BUFFER: {
        GLboolean stereo = GL_FALSE;
        glGetBooleanv(GL_STEREO, &stereo);
        return stereo == GL_TRUE ? qvl::STATUS_OK : qvl::STATUS_NOT_SUPPORTED;
    }
    // An unknown mode is a caller's mistake and gets a different status from a known mode that
    // this context can't show.
    default:
        return qvl::STATUS_PRECONDITION;
    }
}

int CQTOpenGLStereoModeSetter::SetMode(int mode)
{
    QVL_FORWARD_FAILURE_AT(CheckReady(), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(static_cast<IStereoModeSetter*>(this)->IsModeSupported(mode), kFile, __LINE__);
    // Stored before the masks are set, because SetAnaglyphMasks checks it: coming from mono, red
    // and cyan would otherwise be refused. An unsupported mode returns above and leaves the old
    // one in force.
    m_nMode = mode;
    if (mode == SETTER_MODE_ANAGLYPH)
        QVL_FORWARD_FAILURE_AT(SetAnaglyphMasks(CHANNELS_RED, CHANNELS_CYAN), kFile, __LINE__);
    else
        QVL_FORWARD_FAILURE_AT(SetAnaglyphMasks(CHANNELS_ALL, CHANNELS_ALL), kFile, __LINE__);
    return qvl::STATUS_OK;
}

int CQTOpenGLStereoModeSetter::GetMode(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(CheckReady(), kFile, __LINE__);
    *out = m_nMode;
    return qvl::STATUS_OK;
}

int CQTOpenGLStereoModeSetter::SetAnaglyphMasks(int leftChannels, int rightChannels)
{
    QVL_FORWARD_FAILURE_AT(CheckReady(), kFile, __LINE__);
    // Full channels are accepted in every mode, which lets SetMode clear an earlier red and cyan
    // pair when it leaves anaglyph.
    if (m_nMode != SETTER_MODE_ANAGLYPH && (leftChannels != CHANNELS_ALL || rightChannels != CHANNELS_ALL))
        return qvl::STATUS_NOT_SUPPORTED;
    m_nLeftChannels = leftChannels;
    m_nRightChannels = rightChannels;
    return qvl::STATUS_OK;
}

int CQTOpenGLStereoModeSetter::SetRowParity(int x, int y, int width, int height)
{
    QVL_FORWARD_FAILURE_AT(CheckReady(), kFile, __LINE__);
    if (m_nMode != SETTER_MODE_STENCIL_ROWS && m_nMode != SETTER_MODE_SHADER_ROWS)
        return qvl::STATUS_NOT_SUPPORTED;
    // SelectEye uses this to decide which eye gets the odd rows. With height 600 and y 101, 499 &
    // 1 gives 1.
    m_nRowParity = static_cast<uint8_t>((height - y) & 1);
    // The mask starts at the window origin, so it must reach the far edge of the viewport: x 100
    // and width 800 need 900 columns. A negative x counts as 0.
    m_nMaskWidth = std::max(0, x) + std::max(0, width);
    m_nMaskHeight = std::max(0, y) + std::max(0, height);
    return qvl::STATUS_OK;
}

// Writes stencil value Y & 1 into every window row Y from the origin up to
// the far corner of the viewport, at the current raster position: the window
// origin, where the caller keeps it.
void CQTOpenGLStereoModeSetter::WriteRowMask()
{
    int width = m_nMaskWidth;
    int height = m_nMaskHeight;
    if (width <= 0 || height <= 0) {
        // No viewport was given yet: cover the one in force.
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = std::max(0, viewport[0] + viewport[2]);
        height = std::max(0, viewport[1] + viewport[3]);
    }
    if (width <= 0 || height <= 0)
        return;
    // The pattern depends on the size alone, so it is rebuilt only when that changes. With height
    // 5, rows 1 and 3 hold ones.
    if (width != m_nMaskBuiltWidth || height != m_nMaskBuiltHeight) {
        m_rowMask.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int r = 1; r < height; r += 2)
            std::fill_n(m_rowMask.begin() + static_cast<ptrdiff_t>(r) * width, width, uint8_t(1));
        m_nMaskBuiltWidth = width;
        m_nMaskBuiltHeight = height;
    }

    // Rows of any width are packed one byte per pixel.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The default alignment of 4 would read rows of width 5 as 8 bytes apart and skew the pattern.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glDrawPixels(width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, m_rowMask.data());
    glPopClientAttrib();
}

int CQTOpenGLStereoModeSetter::BeginFrame(bool swapEyes)
{
    QVL_FORWARD_FAILURE_AT(CheckReady(), kFile, __LINE__);
    m_bSwapEyes = swapEyes;
    glDrawBuffer(GL_BACK);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // glClear obeys the colour mask, and the last SelectEye may have left only some channels open;
    // without this, old colours would survive.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (m_nMode == SETTER_MODE_STENCIL_ROWS) {
        glEnable(GL_STENCIL_TEST);
        glClearStencil(0);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        glStencilFunc(GL_NEVER, 1, 1);
        WriteRowMask();
        // From here on drawing leaves the stencil values alone, so the row pattern holds for both
        // eyes.
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    return qvl::STATUS_OK;
}

int CQTOpenGLStereoModeSetter::SelectEye(int eye)
{
    QVL_FORWARD_FAILURE_AT(CheckReady(), kFile, __LINE__);
    QVL_CHECK_PRECOND_AT(eye == EYE_BOTH || eye == EYE_LEFT || eye == EYE_RIGHT, kFile, __LINE__);
    QVL_CHECK_PRECOND_AT(m_nMode != SETTER_MODE_MONO || eye == EYE_BOTH, kFile, __LINE__);

    // Swapping exchanges the sides: the right eye with swap on gives true, and takes the left
    // buffer or the left channels.
    const bool leftBuffer = (eye == EYE_LEFT) != m_bSwapEyes;
    if (m_nMode == SETTER_MODE_QUAD_BUFFER && eye != EYE_BOTH)
        glDrawBuffer(leftBuffer ? GL_BACK_LEFT : GL_BACK_RIGHT);
    else
        glDrawBuffer(GL_BACK);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Depth alone is cleared, so the first eye can't hide parts of the second while its colours
    // stay in place.
    glClear(GL_DEPTH_BUFFER_BIT);

    if (eye == EYE_BOTH)
        ApplyChannels(CHANNELS_ALL);
    else
        ApplyChannels(leftBuffer ? m_nLeftChannels : m_nRightChannels);

    if (m_uProgram != 0)
        glUseProgramObjectARB(0);

    if (m_nMode == SETTER_MODE_STENCIL_ROWS) {
        GLenum function = GL_ALWAYS;
        // With no swap and parity 1, same is false: the left eye draws where the stencil is 0, the
        // even rows, and the right eye on the odd ones. Turning on either swap or parity 0 instead
        // exchanges them.
        const bool same = (m_bSwapEyes ? 1 : 0) == m_nRowParity;
        if (eye == EYE_LEFT)
            function = same ? GL_EQUAL : GL_NOTEQUAL;
        else if (eye == EYE_RIGHT)
            function = same ? GL_NOTEQUAL : GL_EQUAL;
        glStencilFunc(function, 1, 1);
    }
    return qvl::STATUS_OK;
}

int CQTOpenGLStereoModeSetter::EndFrame()
{
    QVL_FORWARD_FAILURE_AT(CheckReady(), kFile, __LINE__);
    // Tests the mode in force now, so the mode shouldn't change between BeginFrame and here, or
    // the stencil test stays on.
    if (m_nMode == SETTER_MODE_STENCIL_ROWS)
        glDisable(GL_STENCIL_TEST);
    // Only submits the commands; swapping the buffers is left to the caller.
    glFlush();
    return qvl::STATUS_OK;
}

}  // namespace stereomodesetter
