/*
 * Two visitors walk a model and sort its geodes by the mark that ModelPartOf reads: one collects
 * geometries with their transforms, the other merely notes that a stone exists.
 */
#include "OSGDiamondNodeExtractor.h"

#include <osg/Geode>
#include <osg/ValueObject>

namespace tracerpanel {

ModelPart ModelPartOf(const osg::Node& node)
{
    std::string value;
    // The lookup asks for a string, so a "ModelType" stored as another type counts as no mark.
    if (!node.getUserValue("ModelType", value))
        return ModelPart::kNone;
    if (value == "Rough" || value == "Diamond")
        return ModelPart::kStone;
    if (value == "Inclusion")
        return ModelPart::kInclusion;
    return ModelPart::kNone;
}

}  // namespace tracerpanel

OSGDiamondNodeExtractor::OSGDiamondNodeExtractor() : osg::NodeVisitor(NODE_VISITOR, TRAVERSE_ALL_CHILDREN)
{
    // The override is combined with each node's own mask, so a node hidden with mask 0 is still
    // entered; TRAVERSE_ALL_CHILDREN does the same for switched-off children.
    setNodeMaskOverride(0xFFFFFFFFu);
}

void OSGDiamondNodeExtractor::apply(osg::Geode& geode)
{
    const tracerpanel::ModelPart part = tracerpanel::ModelPartOf(geode);
    if (part == tracerpanel::ModelPart::kNone)
        return;
    auto& list = part == tracerpanel::ModelPart::kStone ? stoneGeometries : inclusionGeometries;
    // The path starts at the node the visitor was sent to, so that node must be the model's root.
    const osg::Matrixd toRoot = osg::computeLocalToWorld(getNodePath());
    for (unsigned i = 0; i < geode.getNumDrawables(); ++i)
        if (const osg::Geometry* geometry = geode.getDrawable(i) ? geode.getDrawable(i)->asGeometry() : nullptr)
            list.push_back({geometry, toRoot});
}

OSGDiamondNodeFinder::OSGDiamondNodeFinder() : osg::NodeVisitor(NODE_VISITOR, TRAVERSE_ALL_CHILDREN)
{
    setNodeMaskOverride(0xFFFFFFFFu);
}

void OSGDiamondNodeFinder::apply(osg::Geode& geode)
{
    // The flag is not cleared here, so a finder used again keeps an earlier result.
    if (tracerpanel::ModelPartOf(geode) == tracerpanel::ModelPart::kStone)
        found = true;
}
