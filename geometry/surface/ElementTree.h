// ElementTree: a bounding-box tree over the faces and edges of Surface_distance, for the
// nearest element of a point.
//
// The grid's cells are a 27th of the cube whatever the polyhedron, so a flat or finely
// triangulated polyhedron puts hundreds of elements into every cell near its surface.
// The tree adapts to the polyhedron instead: a query walks the boxes nearest first and
// measures only the leaves whose box can still hold something as near as the best so
// far. Each edge lies in the leaf of a face beside it, so that a leaf's box is mostly
// its faces' box, and the leaves' faces and edges lie one after another in memory.
#pragma once

#include "SurfaceElements.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ElementTree {
public:
    static constexpr std::uint32_t kNoFace = 0xffffffffu;

    struct Box {
        Vec3 lower, upper;
    };

    // Builds the tree over faceCount faces, whose triangles' boxes are faceBoxes, and
    // edgeCount edges; edge i goes into the leaf of face edgeFace[i] when that is not
    // kNoFace and the face's box holds the edge. Puts both record arrays into leaf order,
    // writing the new place of every record into faceMoves and edgeMoves.
    //
    // Boxes are kept in single precision relative to origin, grown by margin and rounded
    // outwards, so that an element whose computed distance could beat the best is never
    // passed over: margin must exceed the rounding of a distance measured in the cube.
    void build(const Vec3& origin, double margin, FaceRecord* faces, const Box* faceBoxes, std::size_t faceCount,
               EdgeRecord* edges, const std::uint32_t* edgeFace, std::size_t edgeCount,
               std::vector<std::uint32_t>& faceMoves, std::vector<std::uint32_t>& edgeMoves);
    void clear();

    // Lowers s to the nearest element as near as s.best or nearer, by the rules of
    // NearestElement, visiting the leaves nearest first.
    void nearest(const Vec3& p, NearestElement& s) const;

private:
    // The boxes of both children of a node, by axis and child, and the children:
    // a node's index, or the complement of a leaf's index.
    struct alignas(64) Node {
        float lower[3][2];
        float upper[3][2];
        std::int32_t child[2];
    };
    struct Leaf {
        std::uint32_t faceBegin, faceEnd, edgeBegin, edgeEnd;
    };
    struct Builder;

    Vec3 origin_{0, 0, 0};
    std::vector<Node> nodes_;
    std::vector<Leaf> leaves_;
    const FaceRecord* faces_ = nullptr;
    const EdgeRecord* edges_ = nullptr;
};
