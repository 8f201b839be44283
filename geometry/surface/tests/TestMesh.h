// Closed triangle meshes for the surface tests and benchmark, handed to the distance
// object through its wrap interface or written as polyhedron files.
#pragma once

#include "ISurfaceDistance.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TestMesh final : ISurfaceDistance64::IPolyhedronWrap {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<std::int32_t, 3>> triangles;  // counter-clockwise seen from outside
    std::vector<std::array<double, 4>> planes;           // outward unit normal and offset
    std::vector<std::array<std::int32_t, 4>> edges;      // vertex, vertex, face, face

    // Computes the edges between the triangles, and their planes unless the planes are
    // given already (keepPlanes).
    void finish(bool keepPlanes = false);

    std::uint32_t GetVerticesCount() override { return static_cast<std::uint32_t>(vertices.size()); }
    const double* GetVertex(std::uint32_t i) override { return vertices[i].data(); }
    std::uint32_t GetSidesCount() override { return static_cast<std::uint32_t>(triangles.size()); }
    std::uint32_t GetSideVerticesCount(std::uint32_t) override { return 3; }
    const std::int32_t* GetSideInds(std::uint32_t i) override { return triangles[i].data(); }
    const double* GetSidePlane(std::uint32_t i) override { return planes[i].data(); }
    std::uint32_t GetBonesCount() override { return static_cast<std::uint32_t>(edges.size()); }
    const std::int32_t* GetBone(std::uint32_t i) override { return edges[i].data(); }
};

// An axis-aligned box split into twelve triangles.
TestMesh makeBox(const std::array<double, 3>& lower, const std::array<double, 3>& upper);
// A sphere from an icosahedron whose faces are split in four `levels` times
// (20 * 4^levels faces).
TestMesh makeIcosphere(double radius, int levels);
// A sphere of `stacks` bands from pole to pole and `slices` around the z axis; with an
// even number of stacks a ring of vertices and edges lies in the plane z = 0.
TestMesh makeUvSphere(double radius, int stacks, int slices);
// The mesh with every coordinate multiplied by the factor of its axis, and its planes
// computed again.
TestMesh scaled(TestMesh mesh, const std::array<double, 3>& factor);
// The mesh with every triangle split in four at the middles of its sides `levels` times;
// a box's vertices then lie on a lattice, its edges along the lattice's lines and diagonals.
TestMesh split(TestMesh mesh, int levels);
// The zero level of |p - centre| - radius on a grid of n^3 cubes, each split into six
// tetrahedra, with the surface cut linearly from the grid edges: the sliver-rich
// triangulation that a voxel isosurface gives.
TestMesh makeIsosurfaceSphere(const std::array<double, 3>& centre, double radius, int n);

// Bytes of a polyhedron file; `faceIndices` replaces the three indices of every face
// when it is not 3 (the extra ones repeat the first).
std::string polyhedronFileBytes(const TestMesh& mesh, int faceIndices = 3);
void writeFile(const std::string& path, const std::string& bytes);

// A distance object of the library, released when the pointer goes; null when the
// station does not give one.
struct DistanceReleaser {
    void operator()(ISurfaceDistance64* d) const { d->Release(); }
};
using DistancePtr = std::unique_ptr<ISurfaceDistance64, DistanceReleaser>;
DistancePtr makeDistance();
