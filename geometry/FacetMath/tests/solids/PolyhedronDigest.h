// Digests of polyhedra for the record tests, which check that a faster search or
// storage leaves every result the same bit for bit: FNV-1a over the counts, the vertex
// coordinates, the loops and the planes (and, where asked, the edge table).
#pragma once

#include "FacetMath/VelPolyhedron.h"

#include <cstddef>
#include <cstdint>
#include <random>

namespace solidtest {

// A uniform number in [lo, hi) from the generator's raw bits, the same with
// every standard library, so that recorded digests stay comparable.
inline double uniform(std::mt19937& rng, double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); }

class Digest {
public:
    void add(const void* data, std::size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            value_ = (value_ ^ p[i]) * 1099511628211ull;
    }
    void add(double x) { add(&x, sizeof x); }
    void add(std::uint64_t x) { add(&x, sizeof x); }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

inline std::uint64_t digestOf(const vel::VelPolyhedron& p)
{
    Digest d;
    d.add(std::uint64_t(p.nVertexes));
    for (unsigned v = 0; v < p.nVertexes; ++v)
        for (double c : {p.vertexes[v].x, p.vertexes[v].y, p.vertexes[v].z})
            d.add(c);
    d.add(std::uint64_t(p.nFaces));
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const vel::Face& face = p.faces[f];
        d.add(std::uint64_t(face.count));
        for (unsigned j = 0; j < face.count; ++j)
            d.add(std::uint64_t(face.index[j]));
        for (double c : {face.plane.norm.x, face.plane.norm.y, face.plane.norm.z, face.plane.dist})
            d.add(c);
    }
    return d.value();
}

// The same with the edge table after it.
inline std::uint64_t digestWithEdges(const vel::VelPolyhedron& p)
{
    Digest d;
    d.add(digestOf(p));
    d.add(std::uint64_t(p.nEdges));
    for (unsigned e = 0; e < p.nEdges; ++e)
        for (unsigned i : {p.edges[e].vertex0, p.edges[e].vertex1, p.edges[e].face0, p.edges[e].face1})
            d.add(std::uint64_t(i));
    return d.value();
}

}  // namespace solidtest
