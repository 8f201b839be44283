/*
 * Finds volume nodes and marker geodes in a 3D model's OSG graph, adds or removes markers, and
 * answers small questions about volume layers and renderers. The marker functions resolve the
 * model to its root group with RootGroup, then let OSGSelectionNodesExtractor collect the geodes
 * that IsSelectionNode accepts. That search goes below the root's children, whereas new markers
 * are attached directly to the root. The functions share no state, so each marker call walks the
 * graph again.
 */
#include "OSGUtils.h"

#include <qvl/Result.h>
#include <vk/ITriModel.h>
#include <vk/client/I3DRenderer.h>

#include <osg/Group>
#include <osg/ValueObject>
#include <osgVolume/Property>
#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

namespace meshdiff {

namespace {

// Check lines name the source as the comparison's readers know it; the lines are
// this file's own.
const char* const kSource = "OSGUtils";

// Stops going down at the first volume on a branch, but still visits the other branches; the root
// itself counts as well.
class OSGVoxelNodeFinder : public osg::NodeVisitor {
public:
    // OSG combines this override with each node's mask by OR, so branches hidden with a mask of 0
    // are searched too.
    OSGVoxelNodeFinder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) { setNodeMaskOverride(0xFFFFFFFF); }
    void apply(osg::Node& node) override
    {
        if (dynamic_cast<osgVolume::Volume*>(&node) != nullptr)
            found = true;
        else
            traverse(node);
    }
    bool found = false;
};

// The model's root node as a group. Each of the three things that can be missing
// (the model, its node, the group) has its own check line, under the macro name the
// caller answers by.
osg::Group* RootGroup(vk::ITriModel* model, const char* check)
{
    if (model == nullptr) {
        QVL_CHECK_LINE_(check, kSource, __LINE__);
        return nullptr;
    }
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    if (constModel->GetNode(&node) != 0 || node == nullptr) {
        QVL_CHECK_LINE_(check, kSource, __LINE__);
        return nullptr;
    }
    osg::Group* group = node->asGroup();
    if (group == nullptr)
        QVL_CHECK_LINE_(check, kSource, __LINE__);
    return group;
}

}  // namespace

// Without a mask override, nodes with a mask of 0 are passed over together with everything below
// them.
OSGSelectionNodesExtractor::OSGSelectionNodesExtractor() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

bool IsSelectionNode(const osg::Node& node)
{
    const osg::UserDataContainer* container = node.getUserDataContainer();
    if (container == nullptr)
        return false;
    const osg::Object* object = container->getUserObject("ModelType");
    // The cast turns both a missing value and one of another type into null, so neither counts as
    // a marker.
    const auto* value = dynamic_cast<const osg::StringValueObject*>(object);
    return value != nullptr && (value->getValue() == "PointSelector" || value->getValue() == "TextSelector");
}

void OSGSelectionNodesExtractor::apply(osg::Geode& geode)
{
    if (IsSelectionNode(geode))
        nodes.emplace_back(&geode);
}

// Finds a volume at any depth, so true does not promise a result from FindVolumeTile, which looks
// only at the root's direct children.
bool HasVoxelNode(vk::ITriModel* model)
{
    QVL_RETURN_FALSE_IF_NULL_AT(model, kSource, __LINE__);
    osg::Node* node = nullptr;
    model->GetNode(&node);
    if (node == nullptr) {
        QVL_CHECK_LINE_("QVL_RETURN_EPOINTER_IF_NULL", kSource, __LINE__);
        return false;
    }
    OSGVoxelNodeFinder finder;
    node->accept(finder);
    return finder.found;
}

osgVolume::VolumeTile* FindVolumeTile(vk::ITriModel* model)
{
    QVL_RETURN_NULL_IF_AT(model == nullptr, kSource, __LINE__);
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model;
    QVL_RETURN_NULL_IF_AT(constModel->GetNode(&node) != 0, kSource, __LINE__);
    QVL_RETURN_NULL_IF_AT(node == nullptr, kSource, __LINE__);
    QVL_RETURN_NULL_IF_AT(node->asGroup() == nullptr, kSource, __LINE__);
    return FindVolumeTileBelow(node);
}

osgVolume::VolumeTile* FindVolumeTileBelow(osg::Node* node)
{
    osg::Group* root = node != nullptr ? node->asGroup() : nullptr;
    if (root == nullptr)
        return nullptr;
    // Only two levels are searched, root to volume to tile; a volume without a tile is passed over
    // and the next child is tried.
    for (unsigned i = 0; i < root->getNumChildren(); ++i) {
        auto* volume = dynamic_cast<osgVolume::Volume*>(root->getChild(i));
        if (volume == nullptr)
            continue;
        for (unsigned k = 0; k < volume->getNumChildren(); ++k)
            if (auto* tile = dynamic_cast<osgVolume::VolumeTile*>(volume->getChild(k)))
                return tile;
    }
    return nullptr;
}

int ClearCullingModeBits(qvl::IObject* renderer, unsigned mask)
{
    qvl::Ref<vk::IFastGenericOSGRenderer1> osgRenderer =
        renderer ? qvl::QueryRef<vk::IFastGenericOSGRenderer1>(renderer) : qvl::Ref<vk::IFastGenericOSGRenderer1>();
    QVL_RETURN_EPOINTER_IF_NULL_AT(osgRenderer.Get(), kSource, __LINE__);
    int32_t mode = 0;
    QVL_RETURN_FAIL_IF_FAILED_AT(osgRenderer->GetCullingMode(&mode), kSource, __LINE__);
    // Only the masked bits change: mode 7 with mask 2 becomes 5.
    QVL_RETURN_FAIL_IF_FAILED_AT(osgRenderer->SetCullingMode(static_cast<int32_t>(static_cast<unsigned>(mode) & ~mask)),
                                 kSource, __LINE__);
    return 0;
}

bool HasSelectionNodes(vk::ITriModel* model)
{
    osg::Group* root = RootGroup(model, "QVL_RETURN_EPOINTER_IF_NULL");
    if (root == nullptr)
        return false;
    OSGSelectionNodesExtractor extractor;
    root->accept(extractor);
    return !extractor.nodes.empty();
}

bool AddSelectionNodes(osg::Node* first, osg::Node* second, vk::ITriModel* model, bool replace)
{
    osg::Group* root = RootGroup(model, "QVL_RETURN_EPOINTER_IF_NULL");
    if (root == nullptr)
        return true;
    OSGSelectionNodesExtractor extractor;
    root->accept(extractor);
    // Old markers go before the new ones are attached, because RemoveSelectionNodes walks the
    // graph again and would take the new ones as well.
    if (!extractor.nodes.empty() && replace)
        RemoveSelectionNodes(model);
    if (first != nullptr)
        root->addChild(first);
    if (second != nullptr)
        root->addChild(second);
    return true;
}

bool RemoveSelectionNodes(vk::ITriModel* model)
{
    osg::Group* root = RootGroup(model, "QVL_RETURN_FALSE_IF_NULL");
    if (root == nullptr)
        return false;
    OSGSelectionNodesExtractor extractor;
    root->accept(extractor);
    if (extractor.nodes.empty())
        return false;
    // The graph is changed only after the walk has ended, as removing children during it would
    // disturb the lists being walked. Markers are detached from the root, where AddSelectionNodes
    // puts them.
    for (const osg::ref_ptr<osg::Geode>& node : extractor.nodes)
        root->removeChild(node.get());
    return true;
}

double GetVoxelSize(osgVolume::VolumeTile* tile)
{
    if (tile == nullptr || tile->getLayer() == nullptr)
        return 0;
    osgVolume::Layer* layer = tile->getLayer();
    osgVolume::Locator* locator = layer->getLocator();
    const osg::Image* image = layer->getImage();
    // A layer without a locator or an image, or an image of no width, has no
    // voxel size: never divide by a width that is not there.
    if (locator == nullptr || image == nullptr || image->s() <= 0)
        return 0;
    // Entry (0, 0) is taken as the tile's full width in metres, which holds for a locator without
    // rotation: 0.2 over 400 pixels gives 0.5 mm.
    return locator->getTransform()(0, 0) / image->s() * 1000;
}

osg::ref_ptr<osg::Vec4Array> CreateColorArray(int count, const osg::Vec4& colour)
{
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    // The test comes before the cast, since a negative count would turn into a huge size_t.
    if (count > 0)
        colours->assign(static_cast<size_t>(count), colour);
    return colours;
}

bool IsVolumeAlphaPropertiesName(const std::string& name) { return name == "VolumeAlphaProperties"; }

unsigned FindVolumeAlphaPropertiesIndex(const osgVolume::CompositeProperty* composite)
{
    if (composite == nullptr)
        return kNoVolumeAlphaProperties;
    for (unsigned i = 0; i < composite->getNumProperties(); ++i) {
        // The const_cast only serves the helper's parameter type. Entries that are not composites
        // come back null and are skipped, whatever their name.
        osg::ref_ptr<osgVolume::CompositeProperty> entry =
            CastToCompositeProperty(const_cast<osgVolume::Property*>(composite->getProperty(i)));
        if (entry && IsVolumeAlphaPropertiesName(entry->getName()))
            return i;
    }
    return kNoVolumeAlphaProperties;
}

osg::ref_ptr<osgVolume::CompositeProperty> CastToCompositeProperty(const osg::ref_ptr<osgVolume::Property>& property)
{
    // A null reference gives null as well; the result shares ownership with the argument and
    // copies nothing.
    return dynamic_cast<osgVolume::CompositeProperty*>(property.get());
}

osg::ref_ptr<osg::Group> CastToGroup(const osg::ref_ptr<osg::Node>& node)
{
    return dynamic_cast<osg::Group*>(node.get());
}

osg::ref_ptr<osgVolume::Volume> CastToVolume(const osg::ref_ptr<osg::Node>& node)
{
    return dynamic_cast<osgVolume::Volume*>(node.get());
}

osg::ref_ptr<osgVolume::VolumeTile> CastToVolumeTile(const osg::ref_ptr<osg::Node>& node)
{
    return dynamic_cast<osgVolume::VolumeTile*>(node.get());
}

}  // namespace meshdiff
