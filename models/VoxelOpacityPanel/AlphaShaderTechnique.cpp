/*
 * Builds and maintains the small scene graph that draws the tile: a transform over a geode whose
 * state set carries the shaders, the volume texture, the opacity table and the texture planes. The
 * constructor creates the table image and the two uniforms, init() attaches them to each graph it
 * builds, and the setters then change them in place without a rebuild. During an update traversal
 * a dirty tile is initialised again, and a cull traversal is handed to the transform. Two locator
 * callbacks move the box and its texture planes when a locator changes, and hold only weak
 * references to what they adjust.
 */
#include "AlphaShaderTechnique.h"

#include "VolumeScene.h"

#include <osg/BufferObject>
#include <osg/Geode>
#include <osg/PolygonMode>
#include <osg/Program>
#include <osg/Texture1D>
#include <osgUtil/CullVisitor>
#include <osgUtil/UpdateVisitor>
#include <osgVolume/VolumeTile>

#include <cstring>

namespace osgVolume {

namespace {

// Later samples are blended over earlier ones, so a later sample lies in front. k holds the step
// at which the ray changed sides of each plane and crossing the opacity gathered by then; 0 can
// mean "not crossed" because step 0 tests the very point that set side. The plane with the largest
// k is in front: green for x, red for y, blue for z. With 0.30 at the crossing, a final 0.33 shows
// the plane, while 0.50 hides it. c.a is a plain sum that may pass 1, so it is clamped only after
// these tests.
const char* const kFragmentBody = R"(
uniform sampler3D baseTexture;
uniform sampler1D lutTexture;
uniform vec2 zPlanes;
uniform vec3 AxesPlanes;

void main()
{
    vec3 p;
    vec3 d;
    int n = marchRay(p, d);
    vec3 side = vec3(p.x > AxesPlanes.x ? 1.0 : 0.0, p.y > AxesPlanes.y ? 1.0 : 0.0, p.z > AxesPlanes.z ? 1.0 : 0.0);
    vec4 c = vec4(0.0);
    vec3 k = vec3(0.0);
    vec3 crossing = vec3(0.0);
    for (int i = 0; i < 2048; ++i) {
        if (i >= n) break;
        float fi = float(i);
        if ((p.z > AxesPlanes.z ? 1.0 : 0.0) != side.z && k.z == 0.0) { k.z = fi; crossing.z = c.a; }
        if ((p.y > AxesPlanes.y ? 1.0 : 0.0) != side.y && k.y == 0.0) { k.y = fi; crossing.y = c.a; }
        if ((p.x > AxesPlanes.x ? 1.0 : 0.0) != side.x && k.x == 0.0) { k.x = fi; crossing.x = c.a; }
        vec4 s = texture3D(baseTexture, p);
        float alpha = texture1D(lutTexture, s.a).a;
        if (p.z < zPlanes[0] || p.z > zPlanes[1]) alpha = 0.0;
        if (alpha > 0.05) {
            c.rgb = c.rgb * (1.0 - alpha) + s.rgb * alpha;
            c.a = c.a + alpha;
        }
        p = p + d;
    }
    if (k.z != 0.0 && c.a > crossing.z + 0.05 && c.a > 0.05) k.z = 0.0;
    if (k.y != 0.0 && c.a > crossing.y + 0.05 && c.a > 0.05) k.y = 0.0;
    if (k.x != 0.0 && c.a > crossing.x + 0.05 && c.a > 0.05) k.x = 0.0;
    vec4 plane;
    if (k.x > k.y)
        plane = k.x > k.z ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0);
    else
        plane = k.y > k.z ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0);
    if ((k.z != 0.0 && c.a < crossing.z + 0.05) || (k.y != 0.0 && c.a < crossing.y + 0.05) ||
        (k.x != 0.0 && c.a < crossing.x + 0.05)) {
        gl_FragColor = plane;
        return;
    }
    c.a = min(c.a, 1.0);
    c = c * vBaseColor;
    if (c.a < 0.05) discard;
    gl_FragColor = c;
}
)";

// The ray entry text must come first: the body uses marchRay and vBaseColor without declaring
// them, and GLSL needs a declaration before use. The string lives at namespace scope, so the
// pointer that builtInFragmentSource() returns stays valid.
const std::string kFragmentSource = std::string(voxelopacity::RayEntrySource()) + kFragmentBody;

void SetPlanes(osg::TexGen* texGen, Locator* geometry, Locator* image)
{
    // OSG multiplies row vectors from the left, so the product reads left to right: box
    // coordinates to the locators' common space, then back into the image's own coordinates. With
    // equal transforms it is the identity, and a box corner at 1 reads the texture at 1.
    texGen->setPlanesFromMatrix(geometry->getTransform() * osg::Matrix::inverse(image->getTransform()));
}

}  // namespace

AlphaShaderTechnique::AlphaShaderTechnique()
{
    setName("AlphaShaderTechnique");
    // These objects exist before init() runs, so levels and planes can be set on a technique that
    // has no graph yet, and they keep their values when the graph is rebuilt.
    m_lutImage = new osg::Image;
    m_lutImage->setPixelBufferObject(new osg::PixelBufferObject(m_lutImage.get()));
    m_zPlanesUniform = new osg::Uniform("zPlanes", osg::Vec2(0.0f, 1.0f));
    // Planes at -1 lie outside the unit box, so a ray inside it changes sides of none and no plane
    // is drawn until setAxesPlanes() moves them.
    m_axesPlanesUniform = new osg::Uniform("AxesPlanes", osg::Vec3(-1.0f, -1.0f, -1.0f));
}

AlphaShaderTechnique::AlphaShaderTechnique(const AlphaShaderTechnique& other, const osg::CopyOp& copyop)
    : VolumeTechnique(other, copyop)
{
    // Members that are null in the source stay null here, which is why the setters test them. With
    // the default shallow copy the transform is a new node, but it shares its children with the
    // source.
    if (other.m_transform.valid())
        m_transform = new osg::MatrixTransform(*other.m_transform, copyop);
    if (other.m_lutImage.valid())
        m_lutImage = new osg::Image(*other.m_lutImage, copyop);
    if (other.m_zPlanesUniform.valid())
        m_zPlanesUniform = new osg::Uniform(*other.m_zPlanesUniform, copyop);
    if (other.m_axesPlanesUniform.valid())
        m_axesPlanesUniform = new osg::Uniform(*other.m_axesPlanesUniform, copyop);
}

AlphaShaderTechnique::~AlphaShaderTechnique() = default;

const char* AlphaShaderTechnique::builtInVertexSource() { return voxelopacity::RayVertexSource(); }
const char* AlphaShaderTechnique::builtInFragmentSource() { return kFragmentSource.c_str(); }

void AlphaShaderTechnique::init()
{
    // Without an image there is nothing to build. The return comes before m_transform is replaced,
    // so a graph from an earlier call stays in use.
    if (_volumeTile == nullptr || _volumeTile->getLayer() == nullptr || _volumeTile->getLayer()->getImage() == nullptr)
        return;
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    m_transform = new osg::MatrixTransform;
    m_transform->setName("VolumeMatrixTransform");
    m_transform->addChild(geode.get());

    osg::Image* image = _volumeTile->getLayer()->getImage();
    Locator* masterLocator = _volumeTile->getLocator();
    Locator* layerLocator = _volumeTile->getLayer()->getLocator();
    // Either locator stands in for the other. After these two tests both are set or both are null,
    // so checking masterLocator alone also covers layerLocator further down.
    if (masterLocator == nullptr && layerLocator != nullptr)
        masterLocator = layerLocator;
    if (layerLocator == nullptr)
        layerLocator = masterLocator;

    // With no locator at all both matrices stay the identity, and the box is drawn at unit size
    // with texture coordinates equal to its own.
    osg::Matrix geometryMatrix;
    if (masterLocator != nullptr) {
        geometryMatrix = masterLocator->getTransform();
        m_transform->setMatrix(geometryMatrix);
        masterLocator->addCallback(new CTransformLocatorCallback(m_transform.get()));
    }
    osg::Matrix imageMatrix;
    if (layerLocator != nullptr)
        imageMatrix = layerLocator->getTransform();

    osg::StateSet* state = geode->getOrCreateStateSet();
    state->setMode(GL_ALPHA_TEST, osg::StateAttribute::ON);
    osg::ref_ptr<osg::Program> program = new osg::Program;
    state->setAttribute(program.get());
    const std::string folder = voxelopacity::ModuleShaderFolder();
    program->addShader(
        voxelopacity::LoadShader(folder, "volume.vert", osg::Shader::VERTEX, voxelopacity::RayVertexSource()).get());

    // The unit numbers here must match the sampler uniforms: volume on 0, table on 1. The texture
    // planes set further down belong to unit 0 as well.
    state->setTextureAttributeAndModes(0, voxelopacity::MakeVolumeTexture(image).get(), osg::StateAttribute::ON);
    state->addUniform(new osg::Uniform("baseTexture", 0));

    osg::ref_ptr<osg::Texture1D> lut = new osg::Texture1D;
    // Keeps the table at its own length; OSG might otherwise rescale it to a power of two.
    lut->setResizeNonPowerOfTwoHint(false);
    lut->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    lut->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    lut->setInternalFormatMode(osg::Texture::USE_USER_DEFINED_FORMAT);
    // The shader reads the table through .a. An intensity texture repeats its single value in all
    // four channels, whereas a luminance texture would return 1 as alpha for every entry.
    lut->setInternalFormat(GL_INTENSITY);
    lut->setImage(m_lutImage.get());
    state->setTextureAttributeAndModes(1, lut.get(), osg::StateAttribute::ON);
    state->addUniform(new osg::Uniform("lutTexture", 1));
    state->addUniform(m_zPlanesUniform.get());
    state->addUniform(m_axesPlanesUniform.get());

    program->addShader(
        voxelopacity::LoadShader(folder, "volume.frag", osg::Shader::FRAGMENT, kFragmentSource.c_str()).get());
    voxelopacity::SetTransparentVolumeState(state);
    // The rays start on the box's faces, so the box is filled whatever
    // polygon mode the scene above it sets: the renderer's wire style sets
    // lines on its root, and a box of lines would cast almost no rays.
    state->setAttribute(new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::FILL),
                        osg::StateAttribute::ON);

    osg::ref_ptr<osg::TexGen> texGen = new osg::TexGen;
    texGen->setMode(osg::TexGen::OBJECT_LINEAR);
    texGen->setPlanesFromMatrix(geometryMatrix * osg::Matrix::inverse(imageMatrix));
    if (masterLocator != nullptr) {
        // One callback serves both locators, since the planes depend on both transforms. When the
        // two are the same object it is added once, or each change would compute the planes twice.
        osg::ref_ptr<CTexGenLocatorCallback> callback =
            new CTexGenLocatorCallback(texGen.get(), masterLocator, layerLocator);
        masterLocator->addCallback(callback.get());
        if (layerLocator != masterLocator)
            layerLocator->addCallback(callback.get());
    }
    state->setTextureAttributeAndModes(0, texGen.get(), osg::StateAttribute::ON);
    geode->addDrawable(voxelopacity::MakeUnitCube().get());
}

void AlphaShaderTechnique::update(osgUtil::UpdateVisitor*) {}

void AlphaShaderTechnique::cull(osgUtil::CullVisitor* visitor)
{
    // Null until init() has succeeded once; until then nothing is drawn.
    if (m_transform.valid())
        m_transform->accept(*visitor);
}

void AlphaShaderTechnique::traverse(osg::NodeVisitor& visitor)
{
    if (_volumeTile == nullptr)
        return;
    // The rebuild comes before update(), so the cull traversal that follows finds the new graph.
    if (visitor.getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
        if (_volumeTile->getDirty())
            _volumeTile->init();
        if (auto* update = dynamic_cast<osgUtil::UpdateVisitor*>(&visitor)) {
            this->update(update);
            return;
        }
    } else if (visitor.getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
        if (auto* cullVisitor = dynamic_cast<osgUtil::CullVisitor*>(&visitor)) {
            cull(cullVisitor);
            return;
        }
    } else {
        VolumeTechnique::traverse(visitor);
    }
    // Reached by visitors that are neither update nor cull, and by those whose cast failed. A real
    // cull visitor has returned already, so culling does not rebuild the graph it is about to
    // walk.
    if (_volumeTile->getDirty())
        _volumeTile->init();
}

void AlphaShaderTechnique::setLUT(const std::vector<float>& values)
{
    if (!m_lutImage.valid())
        return;
    // Packing 1 leaves no padding after the row, so the vector can be copied as one block. The
    // table may change length between calls, as the image is allocated anew for the given size.
    m_lutImage->allocateImage(static_cast<int>(values.size()), 1, 1, GL_LUMINANCE, GL_FLOAT, 1);
    if (!values.empty())
        std::memcpy(m_lutImage->data(), values.data(), values.size() * sizeof(float));
    // Raises the image's modified count, which is how the texture notices that it must upload the
    // table again.
    m_lutImage->dirty();
}

void AlphaShaderTechnique::setZPlanes(float zMin, float zMax)
{
    if (!m_zPlanesUniform.valid())
        return;
    m_zPlanesUniform->set(osg::Vec2(zMin, zMax));
    m_zPlanesUniform->dirty();
}

void AlphaShaderTechnique::setAxesPlanes(float x, float y, float z)
{
    if (!m_axesPlanesUniform.valid())
        return;
    m_axesPlanesUniform->set(osg::Vec3(x, y, z));
    m_axesPlanesUniform->dirty();
}

void CTransformLocatorCallback::locatorModified(Locator* locator)
{
    // The lock holds a reference while the matrix is set. If the transform is already gone it
    // fails and the call does nothing, so a locator may outlive the graph.
    osg::ref_ptr<osg::MatrixTransform> transform;
    if (m_transform.lock(transform))
        transform->setMatrix(locator->getTransform());
}

void CTexGenLocatorCallback::locatorModified(Locator*)
{
    osg::ref_ptr<osg::TexGen> texGen;
    osg::ref_ptr<Locator> geometry;
    osg::ref_ptr<Locator> image;
    // The locator that changed does not matter, because the planes are computed afresh from both.
    // All three objects must still exist.
    if (m_texGen.lock(texGen) && m_geometryLocator.lock(geometry) && m_imageLocator.lock(image))
        SetPlanes(texGen.get(), geometry.get(), image.get());
}

}  // namespace osgVolume
