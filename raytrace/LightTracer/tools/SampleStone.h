// Meshes of sample stones for the render tool, the tests and the benchmark: a round
// stone with a table, a girdle and a pavilion, boxes for inclusions, and a sphere of
// any triangle count for timing.
#pragma once

#include "LightTracerApi.h"

#include <array>
#include <vector>

namespace gem::samples {

struct TriangleMesh {
    std::vector<double> vertices;  // x, y, z per vertex
    std::vector<int> triangles;    // three indices per triangle, facing outwards

    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// A round stone of the given segment count around the z axis: table at z = crown,
// girdle of the radius at z = 0, culet at z = -pavilion.
TriangleMesh RoundStone(int segments, double radius, double crown, double pavilion);
TriangleMesh Box(const double lo[3], const double hi[3]);
// A UV sphere with about the given number of triangles.
TriangleMesh Sphere(int triangles, double radius);

// A stone of layers (outermost first) with inclusions, as plain meshes.
struct StoneScene {
    std::vector<TriangleMesh> layers;
    std::vector<double> refractiveIndices;  // absolute, one per layer
    std::vector<TriangleMesh> inclusions;
    std::vector<std::array<float, 4>> colours;  // one per inclusion
    int reflections = 0;
};

// A new LightTracer scene holding the stone; null when a mesh is refused.
pvxcom::Ref<IImmersionScene> MakeScene(IImmersionInterfaceFactory& factory, const StoneScene& stone);

// A camera above the stone looking down the z axis, with a rectangle of the given
// half-extents at height z; spare goes into the record's unread field.
RenderCamera TopCamera(float x, float y, float z, float halfWidth, float halfHeight, int width, int height,
                       float spare);

}  // namespace gem::samples
