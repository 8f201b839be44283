// Scene-graph helpers over a 3D model's graph and a layer's OSG renderer:
// the probe markers (selection nodes), volume nodes and culling bits.
#pragma once

#include <osg/Array>
#include <osg/Geode>
#include <osg/NodeVisitor>

#include <string>
#include <vector>

namespace osgVolume {
class CompositeProperty;
class Property;
class Volume;
class VolumeTile;
}  // namespace osgVolume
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
// The first volume tile below an osgVolume::Volume child of the model's root
// group; null, with a check line, for a model without a root group.
osgVolume::VolumeTile* FindVolumeTile(vk::ITriModel* model);
// The same search from a root node, without check lines.
osgVolume::VolumeTile* FindVolumeTileBelow(osg::Node* root);
// Clears the given culling-mode bits of the renderer's camera.
int ClearCullingModeBits(qvl::IObject* renderer, unsigned mask);
bool HasSelectionNodes(vk::ITriModel* model);
bool AddSelectionNodes(osg::Node* first, osg::Node* second, vk::ITriModel* model, bool replace);
bool RemoveSelectionNodes(vk::ITriModel* model);
// Millimetres per voxel along the tile's width; 0 for a tile without an
// image, a locator or a width.
double GetVoxelSize(osgVolume::VolumeTile* tile);
// `count` copies of the colour; empty for a count of zero or less.
osg::ref_ptr<osg::Vec4Array> CreateColorArray(int count, const osg::Vec4& colour);

// What FindVolumeAlphaPropertiesIndex answers when there is no such entry.
constexpr unsigned kNoVolumeAlphaProperties = 0xFFFFFFFF;
// The index of the composite entry named "VolumeAlphaProperties" in a volume
// layer's property record.
unsigned FindVolumeAlphaPropertiesIndex(const osgVolume::CompositeProperty* composite);
bool IsVolumeAlphaPropertiesName(const std::string& name);
// The object as the target type; null when it is of another type.
osg::ref_ptr<osgVolume::CompositeProperty> CastToCompositeProperty(const osg::ref_ptr<osgVolume::Property>& property);
osg::ref_ptr<osg::Group> CastToGroup(const osg::ref_ptr<osg::Node>& node);
osg::ref_ptr<osgVolume::Volume> CastToVolume(const osg::ref_ptr<osg::Node>& node);
osg::ref_ptr<osgVolume::VolumeTile> CastToVolumeTile(const osg::ref_ptr<osg::Node>& node);

}  // namespace meshdiff
