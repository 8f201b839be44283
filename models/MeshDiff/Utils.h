// Model and layer helpers that the comparison's objects share: the model of
// a layer, the probe marker and text labels, reading the renderer's pick
// result, and diagnostic dumps of meshes and distances to text files.
#pragma once

#include "ColorTable.h"

#include <qvl/helpers/Ref.h>

#include <osg/Array>
#include <osg/Geode>

#include <string>
#include <vector>

namespace qvl {
struct ICollection;
struct IObject;
struct IVariantArray;
}  // namespace qvl
namespace vk {
struct IDataViewLayer;
struct ITriModel1;
}  // namespace vk
namespace InclusionScan {
struct IPolyhedron;
}
namespace vel {
class VelPolyhedron;
}

namespace meshdiff {

// With `shown`, the model that the layer's renderer shows; otherwise the
// layer's data model. No reference added.
vk::ITriModel1* GetLayerModel(vk::IDataViewLayer* layer, bool shown);
// The object as a 3D model or as a variant array; null for a null object or
// one without that interface.
qvl::Ref<vk::ITriModel1> QueryTriModel(qvl::IObject* object);
qvl::Ref<qvl::IVariantArray> QueryVariantArray(qvl::IObject* object);
// Item `index` of a pick result as a variant array; null when it is missing.
qvl::Ref<qvl::IVariantArray> GetPickItem(qvl::ICollection* collection, unsigned index);
int EnsureLayerVisible(vk::IDataViewLayer* layer);
bool IsTriangulated(InclusionScan::IPolyhedron* polyhedron);
bool IsSinglePrecisionModel(vk::ITriModel1* model);
int ReadPickedPoint(qvl::ICollection* collection, double out[3], unsigned index);
bool IsDataViewContext(qvl::IObject* context);
float PointSizeForScale(float scale);
// A new marker geode for a pick, 0.025 model units above the surface.
osg::Geode* CreatePointSelector(qvl::ICollection* pickResult, double distance, const RGBA& colour, float scale);
bool CopySelectionNodes(vk::ITriModel1* from, vk::ITriModel1* to);
bool SetSelectionPointSize(vk::ITriModel1* model, float scale);
// Text labels ("ModelType" "TextSelector") in the font "arial.ttf", turned to
// the screen: three-dimensional bevelled text, or flat text drawn over the
// scene. New, unreferenced.
osg::Geode* CreateTextLabel3D(const osg::Vec3& position, const std::string& text, const osg::Vec4& colour);
osg::Geode* CreateTextLabel(const osg::Vec3& position, const std::string& text, const osg::Vec4& colour);
// Moves the single vertex of a marker: element 0 of the double-precision
// vertex array of the geode's first drawable.
bool SetFirstVertex(const osg::Vec3d& point, osg::Geode* geode);
// A deep copy of the scene graph of the layer's data model; empty when the
// layer has no model or the model no node.
osg::ref_ptr<osg::Node> CloneModelNode(vk::IDataViewLayer* layer);

// Diagnostic dumps; each replaces the named text file. False when the file
// cannot be written.
bool DumpEdges(const std::string& path, const vel::VelPolyhedron& mesh);
// What converting the vertices to single precision loses, per coordinate.
bool DumpVertexRounding(const std::string& path, const osg::Vec3dArray& vertices);
bool DumpDistances(const std::string& path, InclusionScan::IPolyhedron* polyhedron,
                   const std::vector<double>& distances);

}  // namespace meshdiff
