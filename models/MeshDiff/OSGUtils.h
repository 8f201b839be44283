// Scene-graph helpers over a 3D model's graph and a layer's OSG renderer:
// the probe markers (selection nodes), volume nodes and culling bits.
#pragma once

#include <osg/Geode>
#include <osg/NodeVisitor>

#include <vector>

namespace osgVolume {
class VolumeTile;
}
namespace vk {
struct ITriModel;
}
namespace qvl {
struct IObject;
}

namespace meshdiff {

// Geodes whose user value "ModelType" is "PointSelector" or "TextSelector".
class OSGSelectionNodesExtractor : public osg::NodeVisitor {
public:
    OSGSelectionNodesExtractor();
    void apply(osg::Geode& geode) override;
    std::vector<osg::ref_ptr<osg::Geode>> nodes;
};

bool IsSelectionNode(const osg::Node& node);
bool HasVoxelNode(vk::ITriModel* model);
osgVolume::VolumeTile* FindVolumeTile(vk::ITriModel* model);
// Clears the given culling-mode bits of the renderer's camera.
int ClearCullingModeBits(qvl::IObject* renderer, unsigned mask);
bool HasSelectionNodes(vk::ITriModel* model);
bool AddSelectionNodes(osg::Node* first, osg::Node* second, vk::ITriModel* model, bool replace);
bool RemoveSelectionNodes(vk::ITriModel* model);
// Millimetres per voxel along the tile's width; 0 for a tile without an
// image, a locator or a width.
double GetVoxelSize(osgVolume::VolumeTile* tile);

}  // namespace meshdiff
