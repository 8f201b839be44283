#include "SectionHighlight.h"

#include <VolumeScene.h>

#include <qvl/Result.h>

#include <osg/Geode>
#include <osg/Program>
#include <osg/TexGen>
#include <osg/ValueObject>
#include <osgVolume/VolumeTile>

#include <string>

namespace scanpick {

const char* const kSectionNodeName = "SelectedSection";

namespace {

// Keeps only opaque enough samples inside the slab
// [section / depth, (section + 1) / depth), in the sample's red and green.
const char* const kSectionBody = R"(
uniform sampler3D baseTexture;
uniform float factorValue;
uniform float sectionNumValue;

void main()
{
    vec3 p;
    vec3 d;
    int n = marchRay(p, d);
    float low = sectionNumValue / factorValue;
    float high = (sectionNumValue + 1.0) / factorValue;
    vec4 c = vec4(0.0);
    for (int i = 0; i < 2048; ++i) {
        if (i >= n) break;
        vec4 s = texture3D(baseTexture, p);
        float a = s.a;
        if (p.z >= low && p.z < high && a > 0.2) {
            c.rgb = c.rgb * (1.0 - a) + vec3(s.r, s.g, 0.0) * a;
            c.a = c.a + a;
        }
        p = p + d;
    }
    c.a = min(c.a, 1.0);
    if (c.a < 0.2) discard;
    gl_FragColor = c;
}
)";

const std::string kSectionFragmentSource = std::string(voxelopacity::RayEntrySource()) + kSectionBody;

}  // namespace

int FindOrCreateSectionNode(osg::Group* root, osgVolume::VolumeTile* tile, osg::ref_ptr<osg::MatrixTransform>* out)
{
    QVL_CHECK_PRECOND(root != nullptr && tile != nullptr && out != nullptr);
    // Without an image there is nothing to highlight; the caller must not add
    // an empty node to the model.
    QVL_CHECK_PRECOND(tile->getLayer() != nullptr && tile->getLayer()->getImage() != nullptr);
    for (unsigned i = 0; i < root->getNumChildren(); ++i) {
        auto* node = dynamic_cast<osg::MatrixTransform*>(root->getChild(i));
        if (node != nullptr && node->getName() == kSectionNodeName) {
            *out = node;
            return static_cast<int>(i);
        }
    }
    osg::Image* image = tile->getLayer()->getImage();
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    osg::ref_ptr<osg::MatrixTransform> node = new osg::MatrixTransform;
    node->addChild(geode.get());
    node->setName(kSectionNodeName);
    // The model saver leaves nodes marked so out of the file.
    node->setUserValue("NonRetentive", true);
    if (tile->getLocator() != nullptr)
        node->setMatrix(tile->getLocator()->getTransform());

    osg::StateSet* state = geode->getOrCreateStateSet();
    voxelopacity::SetTransparentVolumeState(state);
    osg::ref_ptr<osg::Program> program = new osg::Program;
    program->addShader(new osg::Shader(osg::Shader::VERTEX, voxelopacity::RayVertexSource()));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, kSectionFragmentSource));
    state->setAttribute(program.get());
    state->setTextureAttributeAndModes(0, voxelopacity::MakeVolumeTexture(image).get(), osg::StateAttribute::ON);
    // The transform already maps the unit box onto the volume, so the box's
    // own coordinates are the texture coordinates: identity planes, set here
    // so that the program never depends on planes left by another node.
    osg::ref_ptr<osg::TexGen> texGen = new osg::TexGen;
    texGen->setMode(osg::TexGen::OBJECT_LINEAR);
    texGen->setPlanesFromMatrix(osg::Matrix::identity());
    state->setTextureAttributeAndModes(0, texGen.get(), osg::StateAttribute::ON);
    state->addUniform(new osg::Uniform("baseTexture", 0));
    state->addUniform(new osg::Uniform("factorValue", static_cast<float>(image->r())));
    geode->addDrawable(voxelopacity::MakeUnitCube().get());
    *out = node;
    return -1;
}

void SetSectionNumber(osg::MatrixTransform* node, int section)
{
    if (node == nullptr || node->getNumChildren() == 0)
        return;
    osg::StateSet* state = node->getChild(0)->getOrCreateStateSet();
    osg::Uniform* uniform = state->getUniform("sectionNumValue");
    if (uniform == nullptr || uniform->getType() != osg::Uniform::FLOAT) {
        uniform = new osg::Uniform(osg::Uniform::FLOAT, "sectionNumValue");
        state->addUniform(uniform);
    }
    uniform->set(static_cast<float>(section));
}

}  // namespace scanpick
