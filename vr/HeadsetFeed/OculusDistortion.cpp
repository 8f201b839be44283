// The distortion pass: each eye is rendered into a texture, which an
// orthographic camera then draws onto the eye's half of the panel through
// the lens distortion mesh of the headset layer, each colour sampled at its
// own coordinate against the lens's chromatic aberration.
#include "OculusCallbacks.h"
#include "OculusDevice.h"

#include <osg/Geode>
#include <osg/Geometry>

namespace {

// The inputs and outputs both vertex shaders share.
#define WARP_VERTEX_DECLARATIONS                                                                                       \
    "#version 110\n"                                                                                                   \
    "uniform vec2 EyeToSourceUVScale;\n"                                                                               \
    "uniform vec2 EyeToSourceUVOffset;\n"                                                                              \
    "attribute vec2 Position;\n"                                                                                       \
    "attribute vec4 Color;\n"                                                                                          \
    "attribute vec2 TexCoord0;\n"                                                                                      \
    "attribute vec2 TexCoord1;\n"                                                                                      \
    "attribute vec2 TexCoord2;\n"                                                                                      \
    "varying vec4 oColor;\n"                                                                                           \
    "varying vec2 oTexCoord0;\n"                                                                                       \
    "varying vec2 oTexCoord1;\n"                                                                                       \
    "varying vec2 oTexCoord2;\n"

// The mesh carries tangents of the eye angles; scale and offset turn them into texture
// coordinates, and v is then flipped because OpenGL counts it from the bottom: 0.25 becomes 0.75.
// Position is already in clip space, so no matrix is applied.
const char* const kWarpVertexShader = WARP_VERTEX_DECLARATIONS R"(void main()
{
    gl_Position = vec4(Position.x, Position.y, 0.5, 1.0);
    oTexCoord0 = TexCoord0 * EyeToSourceUVScale + EyeToSourceUVOffset;
    oTexCoord0.y = 1.0 - oTexCoord0.y;
    oTexCoord1 = TexCoord1 * EyeToSourceUVScale + EyeToSourceUVOffset;
    oTexCoord1.y = 1.0 - oTexCoord1.y;
    oTexCoord2 = TexCoord2 * EyeToSourceUVScale + EyeToSourceUVOffset;
    oTexCoord2.y = 1.0 - oTexCoord2.y;
    oColor = Color;
}
)";

// Each tangent pair becomes a direction with z = 1, is rotated, and is divided by its new z to
// return to the plane z = 1 before scale and offset apply. With an identity rotation this yields
// the plain shader's coordinates. Color.a blends the start and end rotation per vertex: 0 takes
// the start, 1 the end, 0.5 the halfway mix. The mat3 is put together from columns because GLSL
// 1.10 cannot construct it from a mat4.
const char* const kTimewarpVertexShader = WARP_VERTEX_DECLARATIONS R"(uniform mat4 EyeRotationStart;
uniform mat4 EyeRotationEnd;
vec2 Warp(vec2 tangent, mat3 rotation)
{
    vec3 direction = rotation * vec3(tangent.x, tangent.y, 1.0);
    vec2 onPlane = direction.xy * (1.0 / direction.z);
    vec2 uv = onPlane * EyeToSourceUVScale + EyeToSourceUVOffset;
    uv.y = 1.0 - uv.y;
    return uv;
}
void main()
{
    gl_Position = vec4(Position.x, Position.y, 0.0, 1.0);
    mat3 rotation = mat3(mix(EyeRotationStart[0].xyz, EyeRotationEnd[0].xyz, Color.a),
                         mix(EyeRotationStart[1].xyz, EyeRotationEnd[1].xyz, Color.a),
                         mix(EyeRotationStart[2].xyz, EyeRotationEnd[2].xyz, Color.a));
    oTexCoord0 = Warp(TexCoord0, rotation);
    oTexCoord1 = Warp(TexCoord1, rotation);
    oTexCoord2 = Warp(TexCoord2, rotation);
    oColor = vec4(Color.r, Color.r, Color.r, Color.r);
}
)";

// Both vertex shaders feed this one, so their varyings must keep these names and types. oColor
// carries the vignette factor, which darkens each colour channel towards the edge of the lens;
// alpha is fixed at 1.
const char* const kWarpFragmentShader = R"(#version 110
uniform sampler2D Texture;
varying vec4 oColor;
varying vec2 oTexCoord0;
varying vec2 oTexCoord1;
varying vec2 oTexCoord2;
void main()
{
    gl_FragColor.r = oColor.r * texture2D(Texture, oTexCoord0).r;
    gl_FragColor.g = oColor.g * texture2D(Texture, oTexCoord1).g;
    gl_FragColor.b = oColor.b * texture2D(Texture, oTexCoord2).b;
    gl_FragColor.a = 1.0;
}
)";

}  // namespace

// Builds the camera that renders one eye's scene into its texture through a framebuffer object.
// The result carries no reference yet, so the caller must take it into a ref_ptr. A null texture
// leaves the camera without viewport and attachment.
osg::Camera* OculusDevice::makeEyeTextureCamera(osg::Texture2D* texture, int eye, osg::Transform::ReferenceFrame frame,
                                                osg::GraphicsContext* context) const
{
    osg::ref_ptr<osg::Camera> camera = new osg::Camera;
    camera->setClearColor(osg::Vec4(0.2f, 0.2f, 0.4f, 1.0f));
    camera->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A null context, or one without traits, counts as single buffered and selects GL_FRONT.
    const bool doubleBuffered =
        context != nullptr && context->getTraits() != nullptr && context->getTraits()->doubleBuffer;
    const GLenum buffer = doubleBuffered ? GL_BACK : GL_FRONT;
    camera->setDrawBuffer(buffer);
    camera->setReadBuffer(buffer);
    camera->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    // Before the main camera draws, the eye cameras run in the headset's own eye order, with the
    // slot as their order number.
    camera->setRenderOrder(osg::Camera::PRE_RENDER, renderSlotOf(eye));
    camera->setAllowEventFocus(false);
    camera->setReferenceFrame(frame);
    if (context != nullptr)
        camera->setGraphicsContext(context);
    if (texture != nullptr) {
        // The default minifying filter of osg::Texture expects mipmaps, which the attachment below
        // does not generate, so plain linear filtering is set.
        texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
        texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
        // The viewport is read from the texture here, so the texture's size must be set before
        // this method is called.
        camera->setViewport(0, 0, texture->getTextureWidth(), texture->getTextureHeight());
        // The trailing arguments are mipmap level 0, face 0, no mipmap generation, and 4 coverage
        // and 4 colour samples for antialiasing.
        camera->attach(osg::Camera::COLOR_BUFFER, texture, 0, 0, false, 4, 4);
    }
    return camera.release();
}

// Draws after the eye textures are complete, being a post-render camera. It sets no viewport and
// so uses that of the view it hangs under. The orthographic bounds do not move the mesh, since the
// warp shaders write gl_Position straight from the vertex.
osg::Camera* OculusDevice::makeWarpCamera(double left, double right, double bottom, double top,
                                          osg::GraphicsContext* context) const
{
    osg::ref_ptr<osg::Camera> camera = new osg::Camera;
    camera->setClearColor(osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    camera->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->setRenderOrder(osg::Camera::POST_RENDER, 0);
    camera->setAllowEventFocus(false);
    camera->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    camera->setProjectionMatrixAsOrtho2D(left, right, bottom, top);
    camera->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    if (context != nullptr)
        camera->setGraphicsContext(context);
    return camera.release();
}

// The shader is picked by the same flag that decides in bindWarpUniforms whether the rotation
// uniforms exist, so the two choices must stay in step. One program can serve both eyes, as what
// differs between them sits in the state sets.
osg::Program* OculusDevice::makeWarpProgram() const
{
    osg::ref_ptr<osg::Program> program = new osg::Program;
    program->addShader(
        new osg::Shader(osg::Shader::VERTEX, m_timewarpEnabled ? kTimewarpVertexShader : kWarpVertexShader));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, kWarpFragmentShader));
    return program.release();
}

// Copies the layer's distortion mesh for one eye into OpenSceneGraph arrays and stores the eye's
// texture scale and offset in m_uv. It therefore has to run before bindWarpUniforms for the same
// eye, which reads m_uv by value.
osg::Geode* OculusDevice::makeWarpMesh(int eye, osg::Program* program, int x, int y, int width, int height, bool split)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    ovrDistortionMesh mesh{};
    if (m_hmd != nullptr)
        m_layer->createDistortionMesh(m_hmd, m_eyeRenderDesc[eye].Eye, m_eyeRenderDesc[eye].Fov,
                                      ovrDistortionCap_Chromatic | ovrDistortionCap_TimeWarp, &mesh);
    // A layer that made no mesh leaves the eye black rather than reading
    // arrays it never filled.
    if (mesh.pVertexData == nullptr || mesh.pIndexData == nullptr) {
        mesh.VertexCount = 0;
        mesh.IndexCount = 0;
    }

    osg::ref_ptr<osg::Vec2Array> positions = new osg::Vec2Array;
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    osg::ref_ptr<osg::Vec2Array> red = new osg::Vec2Array;
    osg::ref_ptr<osg::Vec2Array> green = new osg::Vec2Array;
    osg::ref_ptr<osg::Vec2Array> blue = new osg::Vec2Array;
    for (unsigned int i = 0; i < mesh.VertexCount; ++i) {
        const ovrDistortionVertex& v = mesh.pVertexData[i];
        // The layer places the left eye at x from -1 to 0 and the right eye from 0 to 1 across the
        // whole panel. When each eye has its own half-panel viewport, split stretches that half to
        // the full range: for the left eye -1 stays -1 and 0 becomes 1, for the right eye 0
        // becomes -1 and 1 stays 1.
        float px = v.ScreenPosNDC.x;
        if (split)
            px = eye == 0 ? 2.0f * px + 1.0f : 2.0f * px - 1.0f;
        positions->push_back(osg::Vec2(px, v.ScreenPosNDC.y));
        // The alpha slot carries the timewarp blend factor rather than an opacity; the timewarp
        // shader reads it as Color.a.
        colours->push_back(osg::Vec4(v.VignetteFactor, v.VignetteFactor, v.VignetteFactor, v.TimeWarpFactor));
        red->push_back(osg::Vec2(v.TanEyeAnglesR.x, v.TanEyeAnglesR.y));
        green->push_back(osg::Vec2(v.TanEyeAnglesG.x, v.TanEyeAnglesG.y));
        blue->push_back(osg::Vec2(v.TanEyeAnglesB.x, v.TanEyeAnglesB.y));
    }
    osg::ref_ptr<osg::DrawElementsUShort> indices = new osg::DrawElementsUShort(GL_TRIANGLES);
    for (unsigned int i = 0; i < mesh.IndexCount; ++i)
        indices->push_back(mesh.pIndexData[i]);
    // The vertices and indices have been copied by now, so the layer's mesh can be given back; its
    // pointers must not be used below.
    if (m_hmd != nullptr)
        m_layer->destroyDistortionMesh(&mesh);

    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(true);
    geometry->addPrimitiveSet(indices.get());
    osg::Array* arrays[5] = {positions.get(), colours.get(), red.get(), green.get(), blue.get()};
    const char* names[5] = {"Position", "Color", "TexCoord0", "TexCoord1", "TexCoord2"};
    // Name and array share one location number, for example "TexCoord0" and the red coordinates at
    // 2. The order of both lists must match, or a shader input would read the wrong array. A
    // second call for the other eye binds the same pairs again.
    for (unsigned int location = 0; location < 5; ++location) {
        program->addBindAttribLocation(names[location], location);
        geometry->setVertexAttribArray(location, arrays[location], osg::Array::BIND_PER_VERTEX);
    }

    if (m_hmd != nullptr) {
        // The target holds both eyes side by side, so one eye's texture is half its width;
        // InitViewer creates the textures at this size.
        const ovrSizei textureSize{m_target.w / 2, m_target.h};
        const ovrRecti viewport{x, y, width, height};
        ovrVector2f scaleOffset[2];
        m_layer->getRenderScaleAndOffset(m_eyeRenderDesc[eye].Fov, textureSize, viewport, scaleOffset);
        m_uv[eye][0] = scaleOffset[0];
        m_uv[eye][1] = scaleOffset[1];
    }
    geode->addDrawable(geometry.get());
    return geode.release();
}

void OculusDevice::bindWarpUniforms(osg::StateSet* stateSet, osg::Program* program, osg::Texture2D* texture,
                                    int eye) const
{
    // The texture sits on unit 0, the number given to the sampler uniform "Texture" below.
    stateSet->setTextureAttributeAndModes(0, texture, osg::StateAttribute::ON);
    stateSet->setAttributeAndModes(program, osg::StateAttribute::ON);
    stateSet->addUniform(new osg::Uniform("Texture", 0));
    stateSet->addUniform(new osg::Uniform("EyeToSourceUVScale", osg::Vec2f(m_uv[eye][0].x, m_uv[eye][0].y)));
    stateSet->addUniform(new osg::Uniform("EyeToSourceUVOffset", osg::Vec2f(m_uv[eye][1].x, m_uv[eye][1].y)));
    // The plain vertex shader declares no rotation uniforms, so without timewarp there is nothing
    // more to bind.
    if (!m_timewarpEnabled)
        return;
    osg::ref_ptr<osg::Uniform> start = new osg::Uniform("EyeRotationStart", ToOsgMatrix(timewarpMatrix(eye, 0)));
    osg::ref_ptr<osg::Uniform> end = new osg::Uniform("EyeRotationEnd", ToOsgMatrix(timewarpMatrix(eye, 1)));
    stateSet->addUniform(start.get());
    stateSet->addUniform(end.get());
    // The callback keeps a plain pointer, so the device must outlive this state set. The cast is
    // needed because the callback takes a non-const device, though it only reads the matrices.
    start->setUpdateCallback(new EyeRotationCallback(0, const_cast<OculusDevice*>(this), eye));
    end->setUpdateCallback(new EyeRotationCallback(1, const_cast<OculusDevice*>(this), eye));
}

// Holds drawing back until the timewarp point of the current frame, so that the matrices are
// computed as late as the layer's timing allows. It relies on the poses that sampleHeadPose
// stored.
void OculusDevice::waitForTimewarpPoint()
{
    if (m_hmd == nullptr)
        return;
    m_layer->waitTillTime(m_frameTiming.TimewarpPointSeconds);
    // The layer writes two matrices from the given address, start then end: eye 1 fills entries 2
    // and 3, which timewarpMatrix reads back as eye * 2 + which.
    for (int eye = 0; eye < 2; ++eye)
        m_layer->getEyeTimewarpMatrices(m_hmd, eye, m_eyePoses[eye], &m_timewarp[eye * 2]);
}

void WarpCameraPreDrawCallback::operator()(osg::RenderInfo&) const
{
    osg::ref_ptr<OculusDevice> device;
    // Locking takes a reference for the length of the call; if the device is already gone, the
    // camera draws without waiting.
    if (m_device.lock(device))
        device->waitForTimewarpPoint();
}

void EyeRotationCallback::operator()(osg::Uniform* uniform, osg::NodeVisitor*)
{
    // 0 selects the start matrix and 1 the end matrix; another value leaves the uniform as it was.
    if (m_which == 0 || m_which == 1)
        uniform->set(ToOsgMatrix(m_device->timewarpMatrix(m_eye, m_which)));
}

void OculusSwapCallback::swapBuffersImplementation(osg::GraphicsContext* context)
{
    // A swap callback replaces the default swap, so the real one must be called here or nothing
    // would reach the screen. Calling swapBuffers instead would come back into this callback.
    context->swapBuffersImplementation();
    osg::ref_ptr<OculusDevice> device;
    if (!m_device.lock(device))
        return;
    device->finishFrameTiming();
    // The counter is raised before use, so the first swap starts frame 1. UpdateEyeViews reads the
    // same counter to sample the pose for the frame now open.
    device->startFrameTiming(static_cast<unsigned int>(++m_frameIndex));
}
