// Splitting the faces of a polyhedron into triangles in their own planes: the face
// engine CTriangulator3D, which keeps each triangle's source face and plane, and the
// polyhedron triangulation that welds vertices first and fits new planes.
//
// A face of four or more corners is projected into its plane and split by the
// constrained triangulation of its outline; triangles in the notches of a concave
// face are dropped. The face engine leaves out a face that cannot be split (its
// outline crosses itself or repeats a point), so its result may have a hole that the
// edge rebuild then judges; the polyhedron triangulation fails on such a face.
#pragma once

#include "Polyhedron.h"

#include <cstdint>
#include <vector>

struct TriangleIndices {
    std::uint32_t a, b, c;
};

class CTriangulator3D {
public:
    explicit CTriangulator3D(const POLYHEDRON& polyhedron);

    // Fills points with the vertices and triangles with the split faces, in face
    // order; a face that cannot be split yields no triangle. Always true.
    bool SplitFaces(std::vector<VECTOR>& points, std::vector<TriangleIndices>& triangles);
    // A triangle polyhedron with the planes of the source faces, assigned to out.
    bool BuildPolyhedron(const std::vector<VECTOR>& points, const std::vector<TriangleIndices>& triangles,
                         POLYHEDRON& out);
    void GetTriangleFaces(std::vector<int>& out) const { out = m_triangleFaces; }

private:
    POLYHEDRON m_source;
    std::vector<int> m_triangleFaces;  // source face of each triangle
};

// Three coordinates per vertex, three vertex indices per triangle and, when normals is
// given, the stored normal of each triangle's face. False when a face cannot be split.
bool splitPolyhedronFaces(const POLYHEDRON& p, std::vector<double>& coordinates, std::vector<int>& triangles,
                          std::vector<VECTOR>* normals);
// Replaces p by its triangulation: every triangle's normal on the side of its face's
// normal and its loop counter-clockwise about it. p stays welded after a failure.
bool triangulatePolyhedron(POLYHEDRON& p);
