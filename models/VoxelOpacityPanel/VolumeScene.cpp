#include "VolumeScene.h"

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>
#include <vk/ITriModel.h>

#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Material>
#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace voxelopacity {

namespace {
const size_t kMaxShaderBytes = 1 << 20;
}  // namespace

osgVolume::VolumeTile* FindVolumeTileBelow(osg::Node* node)
{
    osg::Group* root = node != nullptr ? node->asGroup() : nullptr;
    if (root == nullptr)
        return nullptr;
    for (unsigned i = 0; i < root->getNumChildren(); ++i) {
        auto* volume = dynamic_cast<osgVolume::Volume*>(root->getChild(i));
        if (volume == nullptr)
            continue;
        for (unsigned j = 0; j < volume->getNumChildren(); ++j)
            if (auto* tile = dynamic_cast<osgVolume::VolumeTile*>(volume->getChild(j)))
                return tile;
    }
    return nullptr;
}

osgVolume::VolumeTile* FindVolumeTile(vk::ITriModel* model)
{
    QVL_RETURN_NULL_IF(model == nullptr);
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    QVL_RETURN_NULL_IF(constModel->GetNode(&node) < 0);
    QVL_RETURN_NULL_IF(node == nullptr || node->asGroup() == nullptr);
    return FindVolumeTileBelow(node);
}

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
    // The module is the plug-in library that holds this code, wherever the
    // component manager found it; a link to it must not move the folder.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleShaderFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const std::string folder = RealFolderOf(info.dli_fname);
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
