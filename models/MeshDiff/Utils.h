// Model and layer helpers that the comparison's objects share: the model of
// a layer, the probe marker, reading the renderer's pick result.
#pragma once

#include "ColorTable.h"

#include <qvl/helpers/Ref.h>

#include <osg/Geode>

namespace qvl {
struct ICollection;
struct IObject;
}  // namespace qvl
namespace vk {
struct IDataViewLayer;
struct ITriModel1;
}  // namespace vk
namespace InclusionScan {
struct IPolyhedron;
}

namespace meshdiff {

// With `shown`, the model that the layer's renderer shows; otherwise the
// layer's data model. No reference added.
vk::ITriModel1* GetLayerModel(vk::IDataViewLayer* layer, bool shown);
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

}  // namespace meshdiff
