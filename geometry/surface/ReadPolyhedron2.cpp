/*
 * Loads a polyhedron from a binary stream: three counts (edges, faces, vertices), then the
 * vertices, the edges and the faces. Each part is checked as soon as it is read, so a record that
 * loads has finite numbers and no index beyond its arrays. A failure at any step leaves the record
 * empty.
 */
#include "ReadPolyhedron2.h"

#include <cmath>
#include <new>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the polyhedron file is read in place as little-endian");

namespace {

// The record keeps its counts in 16 bits; no valid file says more.
constexpr std::int32_t kMaxCount = 65535;
// A face may list more than three vertices (the rest are kept but never used); more
// than there can be distinct vertices is not a face.
constexpr std::int32_t kMaxFaceIndices = 65535;

bool readBytes(std::FILE* file, void* to, std::size_t size)
{
    return size == 0 || std::fread(to, 1, size, file) == size;
}

bool readInt32(std::FILE* file, std::int32_t& value) { return readBytes(file, &value, sizeof value); }

// The range check makes the later casts to 16 bits lossless: 65536 would otherwise be stored as 0.
bool readCount(std::FILE* file, std::int32_t& value)
{
    return readInt32(file, value) && value >= 0 && value <= kMaxCount;
}

bool allFinite(const double* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool readPolyhedron(std::FILE* file, POLYHEDRON2& poly)
{
    std::int32_t edgeCount, faceCount, vertexCount;
    if (!readCount(file, edgeCount) || !readCount(file, faceCount) || !readCount(file, vertexCount))
        return false;

    poly.vertices = new (std::nothrow) POLYHEDRON2::Vertex[vertexCount];
    if (!poly.vertices)
        return false;
    poly.nVert = static_cast<std::uint16_t>(vertexCount);
    if (!readBytes(file, poly.vertices, sizeof(POLYHEDRON2::Vertex) * vertexCount) ||
        !allFinite(&poly.vertices[0].x, 3 * static_cast<std::size_t>(vertexCount)))
        return false;

    poly.edges = new (std::nothrow) POLYHEDRON2::Edge[edgeCount];
    if (!poly.edges)
        return false;
    poly.nEdge = static_cast<std::uint16_t>(edgeCount);
    if (!readBytes(file, poly.edges, sizeof(POLYHEDRON2::Edge) * edgeCount))
        return false;
    // Vertex indices must exist, while a face index may also be kNoFace. With at most 65535 faces
    // the largest real index is 65534, so the two cannot be confused.
    for (int i = 0; i < edgeCount; ++i) {
        const POLYHEDRON2::Edge& e = poly.edges[i];
        if (e.vert1 >= vertexCount || e.vert2 >= vertexCount)
            return false;
        if ((e.face1 >= faceCount && e.face1 != POLYHEDRON2::kNoFace) ||
            (e.face2 >= faceCount && e.face2 != POLYHEDRON2::kNoFace))
            return false;
    }

    poly.faces = new (std::nothrow) POLYHEDRON2::Face[faceCount];
    if (!poly.faces)
        return false;
    // Clear deletes the index array of each of the nFace faces, and new leaves these pointers
    // unset. They must be null before nFace is set, or a failure halfway through the faces would
    // delete garbage.
    for (int i = 0; i < faceCount; ++i)
        poly.faces[i].inds = nullptr;
    poly.nFace = static_cast<std::uint16_t>(faceCount);
    for (int i = 0; i < faceCount; ++i) {
        POLYHEDRON2::Face& face = poly.faces[i];
        // Faces vary in length: a count k, k 16-bit indices, then four doubles. With k = 4 that is
        // 4 + 8 + 32 = 44 bytes.
        std::int32_t k;
        // The distance grid reads three indices of every face.
        if (!readInt32(file, k) || k < 3 || k > kMaxFaceIndices)
            return false;
        face.inds = new (std::nothrow) std::uint16_t[k];
        if (!face.inds || !readBytes(file, face.inds, sizeof(std::uint16_t) * k))
            return false;
        for (int j = 0; j < k; ++j)
            if (face.inds[j] >= vertexCount)
                return false;
        if (!readBytes(file, face.plane, sizeof face.plane) || !allFinite(face.plane, 4))
            return false;
    }
    return true;
}

}  // namespace

// The first Clear frees what the record held before; the second frees the arrays of a partial
// read. The stream is not closed here.
bool ReadPolyhedron2(std::FILE* file, POLYHEDRON2& poly)
{
    poly.Clear();
    if (!file || !readPolyhedron(file, poly)) {
        poly.Clear();
        return false;
    }
    return true;
}
