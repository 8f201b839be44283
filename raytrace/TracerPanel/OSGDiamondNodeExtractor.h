// Finds the stone and its inclusions in a model's scene graph by the
// "ModelType" user value of their geodes ("Rough" or "Diamond" for the stone,
// "Inclusion" for an inclusion), with the transform from each geode to the
// model's root, so that a stone placed by a transform is traced where it is
// drawn.
#pragma once

#include <osg/Geometry>
#include <osg/Matrixd>
#include <osg/NodeVisitor>

#include <string>
#include <vector>

namespace tracerpanel {

enum class ModelPart { kNone, kStone, kInclusion };

// What a node's own "ModelType" string value marks it as; values are compared
// whole and case-sensitively.
ModelPart ModelPartOf(const osg::Node& node);

struct CollectedGeometry {
    osg::ref_ptr<const osg::Geometry> geometry;
    osg::Matrixd toRoot;
};

}  // namespace tracerpanel

// Collects the geometries of stone and inclusion geodes in depth-first order,
// hidden and switched-off nodes included.
class OSGDiamondNodeExtractor : public osg::NodeVisitor {
public:
    OSGDiamondNodeExtractor();
    void apply(osg::Geode& geode) override;

    std::vector<tracerpanel::CollectedGeometry> stoneGeometries;
    std::vector<tracerpanel::CollectedGeometry> inclusionGeometries;
};

// Answers whether a graph holds any stone geode.
class OSGDiamondNodeFinder : public osg::NodeVisitor {
public:
    OSGDiamondNodeFinder();
    void apply(osg::Geode& geode) override;

    bool found = false;
};
