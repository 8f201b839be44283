// Scene pieces that both volume panels draw a scan volume with: the unit box
// that the ray casters rasterise, the volume's 3D texture, the shared
// transparent state, and the shader files that may stand beside the program
// in place of a built-in program. The volume tile of a 3D model is found by
// the comparison's scene helpers (OSGUtils.h).
#pragma once

#include <osg/Geometry>
#include <osg/Shader>
#include <osg/StateSet>
#include <osg/Texture3D>

#include <string>

namespace voxelopacity {

// The eight corners of the unit cube as six clockwise quads.
osg::ref_ptr<osg::Geometry> MakeUnitCube();
// Nearest filtering, clamped to a transparent border; luminance and alpha
// images are sampled as intensity.
osg::ref_ptr<osg::Texture3D> MakeVolumeTexture(osg::Image* image);
// Blending over the picture in the transparent bin without depth writes.
void SetTransparentVolumeState(osg::StateSet* state);

// The GLSL 1.10 vertex program of both ray casters: the box corner, the eye
// in the box's coordinates and the texture planes of unit 0 as varyings.
const char* RayVertexSource();
// What both fragment programs start with: the varyings and the GLSL
// functions clipToBox(t0, t1) and marchRay(out p, out d), which returns the
// number of samples.
const char* RayEntrySource();

// The folder of the file behind path after every link is resolved, with a
// final separator; "" when the path does not exist.
std::string RealFolderOf(const std::string& path);
// The "Shaders/" folder beside the program's real file.
std::string ModuleShaderFolder();
// The shader of the file name in the folder when it reads, else one made of
// the built-in source.
osg::ref_ptr<osg::Shader> LoadShader(const std::string& folder, const char* fileName, osg::Shader::Type type,
                                     const char* builtIn);

}  // namespace voxelopacity
