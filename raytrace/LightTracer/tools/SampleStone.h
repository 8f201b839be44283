// Meshes of sample stones for the render tool, the tests and the benchmark: a round
// stone with a table, a girdle and a pavilion, boxes for inclusions, and a sphere of
// any triangle count for timing.
#pragma once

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

}  // namespace gem::samples
