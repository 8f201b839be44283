// The compact polyhedron record handed between the system's libraries, and its "POL1"
// byte stream.
//
// Counts and indices are 16-bit, in memory as in the stream, so a record holds at most
// 65,535 vertexes, edges and faces; 0xFFFF marks an undefined index. Reading checks that
// the stream holds what it announces and that every loop names existing vertexes.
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
    std::uint16_t vertex0, vertex1;  // 0xFFFF when undefined
    std::uint16_t face0, face1;      // face0 runs vertex0 -> vertex1
};

struct LegacyFace {
    std::uint16_t* loop;  // the vertex indices, closed by a copy of the first
    Plane3 plane;
};

static_assert(sizeof(LegacyEdge) == 8, "an edge record is four 16-bit numbers");
static_assert(sizeof(LegacyFace) == 40, "a face record is its loop pointer and its plane");

class FACETMATH_API POLYHEDRON {
public:
    // The largest count; 0xFFFF is also the undefined index.
    static constexpr unsigned cMaxCount = 0xFFFF;

    POLYHEDRON() = default;
    // Arrays of the given lengths, each cut to 16 bits as the counts are (callers keep
    // to 65,535); every face loop is null until the caller sets it.
    POLYHEDRON(int nVertexes, int nEdges, int nFaces);
    POLYHEDRON(const POLYHEDRON&) = delete;
    POLYHEDRON& operator=(const POLYHEDRON&) = delete;
    virtual ~POLYHEDRON();

    // Replaces the contents by the stream's; false (contents untouched) when the stream
    // ends early, holds a loop shorter than 2 or a loop entry beyond the vertexes.
    virtual bool load(PolyStream& stream);
    virtual void reserved() {}
    // Bytes that save writes.
    virtual std::uint64_t byteSize() const;
    virtual int reserved2() const { return 0; }
    // Writes the record; false, with nothing written, for a face without a loop or with
    // more distinct entries than a 16-bit length can count.
    virtual bool save(PolyStream& stream) const;

    void clear();
    void swap(POLYHEDRON& o);
    // Loop length: the position of the first repetition of the first index.
    unsigned loopLength(unsigned f) const;

    // Copies of a polyhedron of at most 65,535 vertexes, edges and faces: indices are cut
    // to 16 bits (so 0xFFFFFFFF becomes 0xFFFF) and widened back without sign.
    void assign(const VelPolyhedron& p);
    void toVelPolyhedron(VelPolyhedron& p) const;

    std::int32_t unused = 0;
    Vector3* vertexes = nullptr;
    LegacyEdge* edges = nullptr;
    LegacyFace* faces = nullptr;
    std::uint16_t nVertexes = 0, nEdges = 0, nFaces = 0;
    std::uint64_t reservedWords[8] = {};
};

}  // namespace vel
