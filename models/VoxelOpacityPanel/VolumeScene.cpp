#include "VolumeScene.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Material>

#include <limits.h>
#include <stdlib.h>

namespace voxelopacity {

namespace {
const size_t kMaxShaderBytes = 1 << 20;

// The eye point in the box's own coordinates: the eye itself for a
// perspective projection, a point far behind the near plane otherwise.
const char* const kRayVertexSource = R"(#version 110
varying vec4 vCameraPos;
varying vec4 vVertexPos;
varying vec4 vBaseColor;
varying mat4 mTexGen;
void main()
{
    gl_Position = ftransform();
    vVertexPos = gl_Vertex;
    if (abs(gl_ProjectionMatrix[3][3]) < 1.e-08) {
        vCameraPos = gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0);
    } else {
        vec4 nearPoint = gl_ModelViewProjectionMatrixInverse * vec4(0.0, 0.0, -1.0, 0.0);
        vec4 farPoint = gl_ModelViewProjectionMatrixInverse * vec4(0.0, 0.0, 1.0, 0.0);
        vCameraPos = nearPoint + (nearPoint - farPoint) * 100.0;
    }
    vBaseColor = gl_FrontMaterial.diffuse;
    mTexGen = mat4(gl_ObjectPlaneS[0], gl_ObjectPlaneT[0], gl_ObjectPlaneR[0], gl_ObjectPlaneQ[0]);
}
)";

// The varyings of the vertex program; clipToBox moves the eye end of a ray
// onto the unit box when the eye is outside it; marchRay sets up the march.
const char* const kRayEntrySource = R"(
varying vec4 vCameraPos;
varying vec4 vVertexPos;
varying vec4 vBaseColor;
varying mat4 mTexGen;

vec4 clipToBox(vec4 t0, vec4 t1)
{
    if (t1.x >= 0.0 && t1.x <= 1.0 && t1.y >= 0.0 && t1.y <= 1.0 && t1.z >= 0.0 && t1.z <= 1.0)
        return t1;
    if (t1.x < 0.0) t1 = t1 + (t0 - t1) * (-t1.x / (t0.x - t1.x));
    if (t1.x > 1.0) t1 = t1 + (t0 - t1) * ((1.0 - t1.x) / (t0.x - t1.x));
    if (t1.y < 0.0) t1 = t1 + (t0 - t1) * (-t1.y / (t0.y - t1.y));
    if (t1.y > 1.0) t1 = t1 + (t0 - t1) * ((1.0 - t1.y) / (t0.y - t1.y));
    if (t1.z < 0.0) t1 = t1 + (t0 - t1) * (-t1.z / (t0.z - t1.z));
    if (t1.z > 1.0) t1 = t1 + (t0 - t1) * ((1.0 - t1.z) / (t0.z - t1.z));
    return t1;
}


// The march in texture space from the far face towards the eye: the start,
// the step and the number of samples, one per 0.0005, from 2 to 2048.
int marchRay(out vec3 p, out vec3 d)
{
    vec4 t0 = vVertexPos;
    vec4 t1 = clipToBox(t0, vCameraPos);
    t0 = t0 * mTexGen;
    t1 = t1 * mTexGen;
    int n = int(ceil(length(t1.xyz - t0.xyz) / 0.0005));
    n = max(2, min(n, 2048));
    p = t0.xyz;
    d = (t1.xyz - t0.xyz) / float(n - 1);
    return n;
}
)";
}  // namespace

osg::ref_ptr<osg::Geometry> MakeUnitCube()
{
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    for (const osg::Vec3& corner : {osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec3(1, 1, 0), osg::Vec3(0, 1, 0),
                                    osg::Vec3(0, 0, 1), osg::Vec3(1, 0, 1), osg::Vec3(1, 1, 1), osg::Vec3(0, 1, 1)})
        corners->push_back(corner);
    static const GLushort kQuads[] = {0, 1, 2, 3, 3, 2, 6, 7, 0, 3, 7, 4, 5, 6, 2, 1, 1, 0, 4, 5, 7, 6, 5, 4};
    osg::ref_ptr<osg::Geometry> box = new osg::Geometry;
    box->setVertexArray(corners.get());
    box->addPrimitiveSet(new osg::DrawElementsUShort(GL_QUADS, 24, kQuads));
    return box;
}

osg::ref_ptr<osg::Texture3D> MakeVolumeTexture(osg::Image* image)
{
    osg::ref_ptr<osg::Texture3D> texture = new osg::Texture3D;
    texture->setResizeNonPowerOfTwoHint(false);
    texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::NEAREST);
    texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::NEAREST);
    texture->setWrap(osg::Texture::WRAP_R, osg::Texture::CLAMP_TO_BORDER);
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_BORDER);
    texture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_BORDER);
    texture->setBorderColor(osg::Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    if (image->getPixelFormat() == GL_ALPHA || image->getPixelFormat() == GL_LUMINANCE) {
        texture->setInternalFormatMode(osg::Texture::USE_USER_DEFINED_FORMAT);
        texture->setInternalFormat(GL_INTENSITY);
    } else {
        texture->setInternalFormatMode(osg::Texture::USE_IMAGE_DATA_FORMAT);
    }
    texture->setImage(image);
    return texture;
}

void SetTransparentVolumeState(osg::StateSet* state)
{
    state->setMode(GL_BLEND, osg::StateAttribute::ON);
    state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    state->setMode(GL_CULL_FACE, osg::StateAttribute::ON);
    state->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::ON);
    state->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false), osg::StateAttribute::ON);
    osg::ref_ptr<osg::Material> material = new osg::Material;
    material->setDiffuse(osg::Material::FRONT_AND_BACK, osg::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    state->setAttributeAndModes(material.get(), osg::StateAttribute::ON);
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
}

const char* RayVertexSource() { return kRayVertexSource; }
const char* RayEntrySource() { return kRayEntrySource; }

std::string RealFolderOf(const std::string& path)
{
    char resolved[PATH_MAX];
    if (path.empty() || realpath(path.c_str(), resolved) == nullptr)
        return {};
    const std::string real = resolved;
    return real.substr(0, real.rfind('/') + 1);
}

std::string ModuleShaderFolder()
{
    // The shader files stand beside the program; its folder is taken from
    // the program's real file, never by cutting its path at a separator that
    // a folder name may contain.
    const std::string folder = RealFolderOf(Utilities::GetModuleFilePath());
    return folder.empty() ? folder : folder + "Shaders/";
}

osg::ref_ptr<osg::Shader> LoadShader(const std::string& folder, const char* fileName, osg::Shader::Type type,
                                     const char* builtIn)
{
    // Read as a bounded regular file: a FIFO or device put in place of a
    // shader must not hang the view.
    std::string source;
    if (!folder.empty() && FileSystem::ReadRegularFile(folder + fileName, source, kMaxShaderBytes) && !source.empty())
        return new osg::Shader(type, source);
    return new osg::Shader(type, builtIn);
}

}  // namespace voxelopacity
