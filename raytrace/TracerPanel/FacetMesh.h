// A stone or inclusion mesh on its way from a scene graph to the tracer:
// vertices in the model's root coordinates and faces as loops of 32-bit
// vertex indices. A geometry's polygon sets stay whole facets; triangle,
// quad, strip and fan sets become one face per triangle or quad.
#pragma once

#include <osg/Geometry>
#include <osg/Matrixd>

#include <cstdint>
#include <memory>
#include <vector>

class POLYHEDRON;

namespace tracerpanel {

struct FacetMesh {
    std::vector<osg::Vec3d> vertices;
    std::vector<std::vector<std::uint32_t>> faces;
};

// 0, or -1 when the vertex array is not of three-component float or double
// vectors, or a face names a vertex that does not exist.
int ConvertGeometry(const osg::Geometry& geometry, const osg::Matrixd& toRoot, FacetMesh& out);

// The mesh as a polyhedron record with face planes and its edge table; -1
// (out untouched) when a count does not fit the record's 16-bit fields.
int MakePolyhedron(const FacetMesh& mesh, std::shared_ptr<POLYHEDRON>& out);

// Every face split into a fan of triangles, for meshes too large for a
// polyhedron record.
void FanTriangles(const FacetMesh& mesh, std::vector<double>& vertices, std::vector<int>& triangles);

}  // namespace tracerpanel
