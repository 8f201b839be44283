// The polyhedron toolkit: plain functions on a caller's POLYHEDRON that fit face
// planes, rebuild the edge table, orient planes and loops, weld vertices, append
// solids and give the measures the refraction and simplification code needs. A usual
// repair is completePolyhedron followed by orientLoopsToPlanes.
#pragma once

#include "Polyhedron.h"

#include <cstdint>
#include <utility>
#include <vector>

// The faces next to one face, with the edge they share.
class FaceNeighbours {
public:
    FaceNeighbours(int face = -1, int expected = -1);
    // Appends the pair unless it is already there.
    void addNeighbour(int face, int edge);
    int count() const { return static_cast<int>(m_pairs.size()); }
    int neighbour(int i) const { return m_pairs[i].first; }
    int edge(int i) const { return m_pairs[i].second; }
    int face() const { return m_face; }

private:
    std::vector<std::pair<int, int>> m_pairs;
    int m_face;
};

void getVertices(const POLYHEDRON& p, std::vector<VECTOR>& out);
// The loop with its closing repetition; empty for a bad index or a face without loop.
void getFaceLoop(const POLYHEDRON& p, int face, std::vector<int>& out);
// The loop's vertex positions without the closing repetition.
void faceLoopPoints(const POLYHEDRON& p, int face, std::vector<VECTOR>& out);
// The positions of the face's loop entries, the closing repetition included.
std::vector<VECTOR> closedFaceLoopPoints(const POLYHEDRON& p, int face);
VECTOR usedVerticesCentroid(const POLYHEDRON& p);
VECTOR polyhedronCentroid(const POLYHEDRON& p);
double polyhedronRadius(const POLYHEDRON& p);
double faceArea(const POLYHEDRON& p, int face);
VECTOR& faceCenter(const POLYHEDRON& p, VECTOR& out, int face);

bool fitFacePlanes(POLYHEDRON& p);
// The edges that two faces share, each once, vertexA <= vertexB; an edge of three or
// more faces is listed once per pair. False at 65,535 edges or more.
bool rebuildEdges(POLYHEDRON& p);
// Makes every loop run counter-clockwise about its normal: by reversing the loop, or
// with flipPlanes by turning the plane instead.
bool orientLoopsToPlanes(POLYHEDRON& p, bool flipPlanes);
// Turns the planes away from the vertex centroid; right for convex solids only.
bool orientPlanesOutward(POLYHEDRON& p);
// Propagates one face's sense across shared edges; seedFace -1 without fixed faces
// picks an outward seed itself. fixed: bit f of word f / 32 marks a face as seed.
bool orientPlanesConsistently(POLYHEDRON& p, int seedFace, const std::uint32_t* fixed);
bool orientPlanes(POLYHEDRON& p, bool outward, int seedFace, const std::uint32_t* fixed);
bool completePolyhedron(POLYHEDRON& p, bool outward);

// Merges vertices closer than 1e-10, drops repeated loop entries and faces left with
// fewer than 3 corners, then rebuilds the edges. Hashes the positions, so the cost
// grows with the vertex count, not its square.
bool weldVertices(POLYHEDRON& p);
// weldVertices without the edge rebuild; false for a polyhedron without vertices.
bool mergeCloseVertices(POLYHEDRON& p);
bool appendPolyhedron(const POLYHEDRON& source, POLYHEDRON& target);
bool buildFaceAdjacency(const POLYHEDRON& p, std::vector<FaceNeighbours>& out);
bool findFaceApex(const POLYHEDRON& p, int face, int e0, int e1, int& apex);
double pointToFaceDistance(const POLYHEDRON& p, const VECTOR& point, int face, const VECTOR* vertices);

// Faces made from closed loops, loop i being entries[starts[i]] up to
// entries[starts[i + 1]] (its closing repetition included), planes unset: for
// builders that make many faces at once. starts ends with entries.size().
POLY_FACE* newFaceArray(const std::vector<std::uint16_t>& entries, const std::vector<int>& starts);
