// The constrained 2D triangulation of points with fixed segments, done by CGAL's
// constrained Delaunay triangulation, and the mesh it answers with. The whole convex
// hull of the points is triangulated and no point is added, so every triangle's
// corners are input points; callers drop the triangles outside their outline.
#pragma once

#include "Geometry2d.h"

#include <vector>

struct IndexPair2 {
    int first, second;
};

struct MeshFace2d {
    std::vector<int> indices;
    int GetCount() const { return static_cast<int>(indices.size()); }
    int GetIndex(int i) const { return i >= 0 && i < GetCount() ? indices[i] : -1; }
};

// The two points of an edge in the direction faceA runs along it; -1 marks no face.
struct MeshEdge2d {
    int vertexA = -1, vertexB = -1, faceA = -1, faceB = -1;
};

class Mesh2d {
public:
    void Clear();
    void SetPoints(const std::vector<VECTOR2>& points) { m_points = points; }
    void AddFace(const MeshFace2d& face) { m_faces.push_back(face); }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    int GetFaceCount() const { return static_cast<int>(m_faces.size()); }
    VECTOR2 GetPoint(int i) const;
    const MeshFace2d& GetFace(int i) const;
    const std::vector<MeshEdge2d>& GetEdges() const { return m_edges; }
    // Each undirected edge once, in the direction of the lowest face that has it.
    // False (edges unchanged) for an index outside the points.
    bool BuildEdges();

private:
    std::vector<VECTOR2> m_points;
    std::vector<MeshFace2d> m_faces;
    std::vector<MeshEdge2d> m_edges;
};

// Whether any two segments overlap or cross other than at shared end points; false
// when a test cannot decide.
bool SegmentsCross(const std::vector<Segment2d>& segments, bool* crossing);

class Triangulator2d {
public:
    void SetPoints(const std::vector<VECTOR2>& points) { m_points = points; }
    // Skips a pair already present; the reversed pair counts as different.
    void AddSegment(const IndexPair2& segment);
    int GetSegmentCount() const { return static_cast<int>(m_segments.size()); }
    IndexPair2 GetSegment(int i) const;
    bool HasDistinctPoints() const;
    bool HasBadSegmentIndex() const;
    bool FindSegmentCrossing(bool* crossing) const;
    bool IsValid() const;
    // False, with an emptied mesh, for fewer than 3 points, points closer than 1e-10,
    // bad or crossing segments, or a triangulation that fails.
    bool Triangulate(Mesh2d& out) const;

private:
    std::vector<IndexPair2> m_segments;
    std::vector<VECTOR2> m_points;
};
