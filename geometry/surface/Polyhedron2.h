// POLYHEDRON2: the polyhedron record of the surface library and of its binary file.
// Every face is used as the triangle of its first three vertex indices; the plane's
// normal points out of the solid. The record is header-only because the library
// exports no class: callers make and destroy their own records.
#pragma once

#include <cstdint>

class POLYHEDRON2 {
public:
    struct Vertex {
        double x, y, z;
    };
    struct Edge {
        std::uint16_t face1, face2;  // kNoFace where the edge has no face on that side
        std::uint16_t vert1, vert2;
    };
    struct Face {
        std::uint16_t* inds;  // at least three; only the first three are used
        double plane[4];      // a, b, c, d of a x + b y + c z + d = 0
    };
    // 65535 can never be a face index, as the face count itself is at most 65535.
    static constexpr std::uint16_t kNoFace = 0xFFFF;

    POLYHEDRON2() = default;
    POLYHEDRON2(const POLYHEDRON2&) = delete;
    POLYHEDRON2& operator=(const POLYHEDRON2&) = delete;
    virtual ~POLYHEDRON2() { Clear(); }

    void Clear()
    {
        if (faces) {
            for (unsigned i = 0; i < nFace; ++i)
                delete[] faces[i].inds;
        }
        delete[] vertices;
        delete[] edges;
        delete[] faces;
        vertices = nullptr;
        edges = nullptr;
        faces = nullptr;
        nVert = nEdge = nFace = 0;
        reserved = 0;
    }

    std::uint32_t reserved = 0;  // never read
    Vertex* vertices = nullptr;
    Edge* edges = nullptr;
    Face* faces = nullptr;
    std::uint16_t nVert = 0;
    std::uint16_t nEdge = 0;
    std::uint16_t nFace = 0;
};
