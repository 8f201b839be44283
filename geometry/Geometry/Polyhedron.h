// POLYHEDRON: the solid record that every part of Geometry exchanges, in the layout
// its callers share: a flag word, the owned vertex, edge and face arrays, then 16-bit
// counts. Each face owns a loop of vertex indices that ends by repeating its first
// index, followed by its plane. An array pointer is null exactly when its count is 0.
#pragma once

#include "Plane.h"
#include "Vector.h"

#include <cstdint>
#include <vector>

// An edge shared by two faces; vertexA <= vertexB when built by rebuildEdges.
struct POLY_EDGE {
    std::uint16_t vertexA, vertexB, faceA, faceB;
};

struct POLY_FACE {
    std::uint16_t* loop;  // closed by repeating the first index; null for no loop
    PLANE plane;
};

// Callers outside the library share these layouts.
static_assert(sizeof(POLY_EDGE) == 8, "an edge is four 16-bit values");
static_assert(sizeof(POLY_FACE) == 40, "a face is its loop pointer and a plane of four doubles");

class POLYHEDRON {
public:
    // Counts are 16-bit; every builder checks against this, not 65,536.
    static constexpr int kMaxCount = 0xFFFF;

    POLYHEDRON();
    // A deep copy of source when it is not null and its arrays agree with its counts
    // (and its loops close on existing vertices); otherwise empty.
    explicit POLYHEDRON(const POLYHEDRON* source);
    POLYHEDRON(const POLYHEDRON& source);
    POLYHEDRON& operator=(const POLYHEDRON&) = delete;  // Assign says what it does
    virtual ~POLYHEDRON();

    // Deep copy into an empty target; false (target cleared) when memory runs out.
    // A face whose loop does not close on this record's vertices is copied without
    // a loop.
    bool CopyTo(POLYHEDRON& target) const;
    void CopyInto(POLYHEDRON& target) const;
    void Assign(const POLYHEDRON& source);
    // Copies into a target whose arrays already have at least this record's sizes.
    void CopyContentsTo(POLYHEDRON& target) const;

    void SetVertices(const std::vector<VECTOR>& points);
    // Appends a face; the loop is closed when the last index differs from the first.
    // Without a plane the plane is left unset. Grows the face array by one, so bulk
    // builders use SetFaces instead.
    void AddFace(const std::vector<int>& indices, const PLANE* plane);
    // Takes ownership of faces (made with new[], loops with new[]).
    void SetFaces(POLY_FACE* faces, int count);
    void SetFacePlane(int face, const PLANE& plane);
    PLANE GetFacePlane(int face) const { return faces[face].plane; }
    // Plain mean of the face's corners, without the closing repeat.
    VECTOR GetFaceCenter(const POLY_FACE& face) const;

    void Clear();
    int GetVertexCount() const { return vertexCount; }
    int GetFaceCount() const { return faceCount; }
    bool IsEmpty() const { return vertexCount == 0 && faceCount == 0; }
    bool GetBoundingBox(VECTOR& min, VECTOR& max) const;

    // Arrays agree with counts, and every loop closes on indices of existing vertices
    // within vertexCount + 1 entries.
    bool IsConsistent() const;
    // Whether the loop names only vertices of this record and closes within
    // vertexCount + 1 entries; reads no further than that, nor past its first entry
    // that names no vertex.
    bool LoopClosesOnVertices(const std::uint16_t* loop) const;
    // Entries of a face loop up to and including the repetition of its first index;
    // 0 for a face without loop or whose loop does not close on this record's
    // vertices (read as LoopClosesOnVertices reads it).
    int LoopLength(int face) const;

private:
    // The closed length of a loop as LoopClosesOnVertices reads it; -1 when it does
    // not close so, or for no loop.
    int ClosedLength(const std::uint16_t* loop) const;

public:
    std::int32_t flags;
    VECTOR* vertices;
    POLY_EDGE* edges;
    POLY_FACE* faces;
    std::uint16_t vertexCount, edgeCount, faceCount;
};

// A new loop of the given entries (already closed), allocated as records own them.
std::uint16_t* NewFaceLoop(const std::uint16_t* entries, int count);
