// The compact polyhedron record handed between the system's libraries, and its "POL1"
// byte stream.
//
// In memory the record keeps 32-bit counts and indices, so that no mesh is cut short;
// the stream keeps its 16-bit layout, and writing a record that the layout cannot
// hold fails instead of truncating it. Reading checks every size and index.
#pragma once

#include "FacetMath/VelPolyhedron.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

// A byte stream; both operations return false when they cannot move all bytes.
class FACETMATH_API PolyStream {
public:
    virtual ~PolyStream();
    virtual bool read(void* buffer, std::size_t bytes) = 0;
    virtual bool write(const void* buffer, std::size_t bytes) = 0;
};

// A stream over a byte vector: writes append, reads consume from the front.
class FACETMATH_API MemoryPolyStream : public PolyStream {
public:
    MemoryPolyStream() = default;
    MemoryPolyStream(const std::uint8_t* data, std::size_t size) : bytes(data, data + size) {}
    bool read(void* buffer, std::size_t n) override;
    bool write(const void* buffer, std::size_t n) override;

    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

struct LegacyEdge {
    unsigned vertex0, vertex1;  // cNoIndex when undefined
    unsigned face0, face1;      // face0 runs vertex0 -> vertex1
};

struct LegacyFace {
    unsigned* loop;  // the vertex indices, closed by a copy of the first
    Plane3 plane;
};

class FACETMATH_API POLYHEDRON {
public:
    // The largest count and index the stream can hold; 0xFFFF marks an undefined index.
    static constexpr unsigned cStreamLimit = 0xFFFE;

    POLYHEDRON() = default;
    // Arrays of the given lengths; every face loop is null until the caller sets it.
    POLYHEDRON(int nVertexes, int nEdges, int nFaces);
    POLYHEDRON(const POLYHEDRON&) = delete;
    POLYHEDRON& operator=(const POLYHEDRON&) = delete;
    virtual ~POLYHEDRON();

    // Replaces the contents by the stream's; false (contents untouched) when the stream
    // ends early or holds sizes or indices that do not fit.
    virtual bool load(PolyStream& stream);
    virtual void reserved() {}
    // Bytes that save writes; 0 when the record cannot be written.
    virtual std::uint64_t byteSize() const;
    virtual int reserved2() const { return 0; }
    // False, with nothing written, when a count or index exceeds the stream's 16 bits.
    virtual bool save(PolyStream& stream) const;

    void clear();
    void swap(POLYHEDRON& o);
    // Loop length: the position of the first repetition of the first index.
    unsigned loopLength(unsigned f) const;

    void assign(const VelPolyhedron& p);
    void toVelPolyhedron(VelPolyhedron& p) const;

    std::int32_t unused = 0;
    Vector3* vertexes = nullptr;
    LegacyEdge* edges = nullptr;
    LegacyFace* faces = nullptr;
    unsigned nVertexes = 0, nEdges = 0, nFaces = 0;
    std::uint64_t reservedWords[8] = {};
};

}  // namespace vel
