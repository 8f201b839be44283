// The compact polyhedron record and its "POL1" stream.
#include "FacetMath/solids/LegacyPolyhedron.h"
#include "solids/WorkPolyhedron.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace vel {
namespace {

// Little-endian helpers: the format is little-endian whatever the host.
bool readU16(PolyStream& s, std::uint16_t& v)
{
    std::uint8_t b[2];
    if (!s.read(b, 2))
        return false;
    v = std::uint16_t(b[0] | (b[1] << 8));
    return true;
}
bool readU32(PolyStream& s, std::uint32_t& v)
{
    std::uint8_t b[4];
    if (!s.read(b, 4))
        return false;
    v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
    return true;
}
bool readF64(PolyStream& s, double& v)
{
    std::uint8_t b[8];
    if (!s.read(b, 8))
        return false;
    // The bytes go in from last to first, so b[7] ends up on top: 00 00 00 00 00 00 F0 3F gives
    // 0x3FF0000000000000, which is 1.0.
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | b[i];
    std::memcpy(&v, &u, 8);
    return true;
}
void putU16(std::vector<std::uint8_t>& o, unsigned v)
{
    o.push_back(std::uint8_t(v));
    o.push_back(std::uint8_t(v >> 8));
}
void putU32(std::vector<std::uint8_t>& o, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        o.push_back(std::uint8_t(v >> (8 * i)));
}
void putF64(std::vector<std::uint8_t>& o, double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        o.push_back(std::uint8_t(u >> (8 * i)));
}

// The plane of a loop: the fan normal sum, scaled to length 1, through the mean of the
// loop's vertexes.
Plane3 loopPlane(const Vector3* v, const std::uint16_t* loop, unsigned n)
{
    // Each cross product is as long as twice its fan triangle's area and carries a sign, so a loop
    // that is not convex still sums to the right direction. For the square (0,0,3), (1,0,3),
    // (1,1,3), (0,1,3) the sum is (0,0,2) and the mean (0.5,0.5,3), which gives the normal (0,0,1)
    // and dist -3.
    Vector3 sum(0, 0, 0), centre(0, 0, 0);
    for (unsigned k = 2; k < n; ++k)
        sum += (v[loop[k - 1]] - v[loop[0]]) % (v[loop[k]] - v[loop[0]]);
    for (unsigned k = 0; k < n; ++k)
        centre += v[loop[k]];
    if (n)
        centre /= double(n);
    const double len = std::sqrt(sum * sum);
    sum /= len;
    return Plane3(sum, -(sum * centre));
}

}  // namespace

PolyStream::~PolyStream() = default;

bool MemoryPolyStream::read(void* buffer, std::size_t n)
{
    // The subtraction cannot overflow for a huge n, as position + n could; it relies on position
    // not being past the end. A refused read copies nothing and leaves position where it was.
    if (n > bytes.size() - position)
        return false;
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return true;
}

bool MemoryPolyStream::write(const void* buffer, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + n);
    return true;
}

POLYHEDRON::POLYHEDRON(int nv, int ne, int nf)
{
    // The counts are cut to 16 bits before the arrays are allocated, so that the arrays match the
    // stored counts. The null loops set below mark faces not yet filled in, which a failed load()
    // leaves behind for clear().
    nVertexes = std::uint16_t(nv);
    nEdges = std::uint16_t(ne);
    nFaces = std::uint16_t(nf);
    vertexes = velAllocateArray<Vector3>(nVertexes);
    edges = velAllocateArray<LegacyEdge>(nEdges);
    faces = velAllocateArray<LegacyFace>(nFaces);
    for (unsigned i = 0; i < nVertexes; ++i)
        new (vertexes + i) Vector3();
    for (unsigned i = 0; i < nEdges; ++i)
        edges[i] = LegacyEdge{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (unsigned i = 0; i < nFaces; ++i)
        new (faces + i) LegacyFace{nullptr, Plane3()};
}

POLYHEDRON::~POLYHEDRON() { clear(); }

void POLYHEDRON::clear()
{
    // The loops hang on the face records, so they are freed before the face array. The nulls and
    // zero counts set afterwards leave the destructor nothing to free twice.
    for (unsigned f = 0; f < nFaces && faces; ++f)
        velDeallocate(faces[f].loop);
    velDeallocate(vertexes);
    velDeallocate(edges);
    velDeallocate(faces);
    vertexes = nullptr;
    edges = nullptr;
    faces = nullptr;
    nVertexes = nEdges = nFaces = 0;
}

void POLYHEDRON::swap(POLYHEDRON& o)
{
    std::swap(vertexes, o.vertexes);
    std::swap(edges, o.edges);
    std::swap(faces, o.faces);
    std::swap(nVertexes, o.nVertexes);
    std::swap(nEdges, o.nEdges);
    std::swap(nFaces, o.nFaces);
}

// The qualifier reaches the free function, which this member would otherwise hide.
unsigned POLYHEDRON::loopLength(unsigned f) const { return vel::loopLength(faces[f]); }

std::uint64_t POLYHEDRON::byteSize() const
{
    std::uint64_t sum = 0;
    for (unsigned f = 0; f < nFaces; ++f)
        sum += loopLength(f) + 1;
    // The bracket counts 16-bit units: 4 an edge, 12 a vertex, 3 for the header, and for a face
    // its count plus its entries. Outside it stand the tag and, with faces, the zero word. A cube
    // gives (48 + 3 + 30 + 96) * 2 + 8 = 362 bytes.
    return (4ull * nEdges + 3 + sum + 12ull * nVertexes) * 2 + (nFaces ? 8 : 4);
}

// The faces are checked first and the bytes go out in one write, so a refused record puts nothing
// on the stream. A face without a loop is refused because load() accepts no count below 2.
bool POLYHEDRON::save(PolyStream& stream) const
{
    // A face's length with its closing entry is stored in 16 bits, from 2 upwards.
    for (unsigned f = 0; f < nFaces; ++f) {
        const unsigned c = loopLength(f) + 1;
        if (!faces[f].loop || c > 0xFFFF)
            return false;
    }
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(byteSize()));
    putU16(out, nVertexes);
    putU16(out, nEdges);
    putU16(out, nFaces);
    for (unsigned i = 0; i < nVertexes; ++i) {
        putF64(out, vertexes[i].x);
        putF64(out, vertexes[i].y);
        putF64(out, vertexes[i].z);
    }
    for (unsigned e = 0; e < nEdges; ++e) {
        putU16(out, edges[e].vertex0);
        putU16(out, edges[e].vertex1);
        putU16(out, edges[e].face0);
        putU16(out, edges[e].face1);
    }
    if (nFaces) {
        // A zero tells load() that counted loops follow; in the older layout these four bytes are
        // the first face's pointer slot.
        putU32(out, 0);
        for (unsigned f = 0; f < nFaces; ++f) {
            const unsigned c = loopLength(f) + 1;
            // The count includes the closing entry but the entries written do not: the triangle 0
            // 1 2 goes out as 4 0 1 2, and load() adds the closing 0 itself.
            putU16(out, c);
            for (unsigned k = 0; k + 1 < c; ++k)
                putU16(out, faces[f].loop[k]);
        }
    }
    out.insert(out.end(), {'P', 'O', 'L', '1'});
    return stream.write(out.data(), out.size());
}

bool POLYHEDRON::load(PolyStream& s)
{
    std::uint16_t nv, ne, nf;
    if (!readU16(s, nv) || !readU16(s, ne) || !readU16(s, nf))
        return false;
    // Everything is read into r and swapped in at the end, so a stream that fails midway leaves
    // this record as it was, and r's destructor frees what was allocated.
    POLYHEDRON r(nv, ne, nf);
    for (unsigned i = 0; i < nv; ++i)
        if (!readF64(s, r.vertexes[i].x) || !readF64(s, r.vertexes[i].y) || !readF64(s, r.vertexes[i].z))
            return false;
    for (unsigned e = 0; e < ne; ++e) {
        LegacyEdge& edge = r.edges[e];
        if (!readU16(s, edge.vertex0) || !readU16(s, edge.vertex1) || !readU16(s, edge.face0) ||
            !readU16(s, edge.face1))
            return false;
    }
    // A loop entry beyond the vertexes is refused: the planes below are computed from the
    // loops' vertexes.
    bool legacy = false;
    if (nf > 0) {
        std::uint32_t w;
        if (!readU32(s, w))
            return false;
        if (w == 0) {
            for (unsigned f = 0; f < nf; ++f) {
                std::uint16_t c;
                if (!readU16(s, c) || c < 2)
                    return false;
                std::uint16_t* loop = velAllocateArray<std::uint16_t>(c);
                // The loop is attached before it is filled, so that an early return frees it
                // together with r.
                r.faces[f].loop = loop;
                for (unsigned k = 0; k + 1 < c; ++k)
                    if (!readU16(s, loop[k]) || loop[k] >= nv)
                        return false;
                loop[c - 1] = loop[0];
            }
        } else {
            // The older layout: face records as stored in memory (a pointer slot, then the
            // plane), then per face a 32-bit count and the closed loop.
            legacy = true;
            std::uint8_t slot[4];
            for (unsigned f = 0; f < nf; ++f) {
                // The word read above was the first face's slot, so only later faces read theirs
                // here. Four more bytes are skipped before the plane, which makes a record 4 + 4 +
                // 32 = 40 bytes.
                if (f > 0 && !s.read(slot, 4))
                    return false;
                if (!s.read(slot, 4))
                    return false;
                Plane3& p = r.faces[f].plane;
                if (!readF64(s, p.norm.x) || !readF64(s, p.norm.y) || !readF64(s, p.norm.z) || !readF64(s, p.dist))
                    return false;
            }
            for (unsigned f = 0; f < nf; ++f) {
                std::uint32_t n;
                if (!readU32(s, n) || n < 2 || n > 0x10000u)
                    return false;
                std::uint16_t* loop = velAllocateArray<std::uint16_t>(n + 1);
                r.faces[f].loop = loop;
                for (unsigned k = 0; k < n; ++k)
                    if (!readU16(s, loop[k]) || loop[k] >= nv)
                        return false;
                // A closing copy after the stored entries keeps the length scan inside the
                // loop when the stream's loop does not close.
                loop[n] = loop[0];
            }
        }
    }
    // Only the newer layout ends in a tag and carries no planes. The planes come last because they
    // need the vertexes and the closed loops.
    if (!legacy) {
        std::uint8_t tag[4];
        if (!s.read(tag, 4))
            return false;
        for (unsigned f = 0; f < nf; ++f)
            r.faces[f].plane = loopPlane(r.vertexes, r.faces[f].loop, r.loopLength(f));
    }
    swap(r);
    return true;
}

void releaseWorkPolyhedron(WorkPolyhedron& w)
{
    for (std::int32_t f = w.nFaces; f-- > 0 && w.faces;)
        velDeallocate(w.faces[f].loop);
    velDeallocate(w.faces);
    velDeallocate(w.vertexes);
    velDeallocate(w.edges);
    w = WorkPolyhedron();
}

void toLegacy(const VelPolyhedron& p, WorkPolyhedron& w)
{
    // The old contents go first, so w is empty should an allocation throw; the guard then frees
    // the half-built r. After the final swap r holds the empty w and the guard has nothing to
    // free.
    releaseWorkPolyhedron(w);
    WorkPolyhedron r;
    struct Guard {
        WorkPolyhedron& r;
        ~Guard() { releaseWorkPolyhedron(r); }
    } guard{r};
    r.vertexes = velAllocateArray<Vector3>(p.nVertexes);
    r.nVertexes = std::int32_t(p.nVertexes);
    std::copy(p.vertexes, p.vertexes + p.nVertexes, r.vertexes);
    r.edges = velAllocateArray<LegacyEdge>(p.nEdges);
    r.nEdges = std::int32_t(p.nEdges);
    for (unsigned e = 0; e < p.nEdges; ++e)
        r.edges[e] = LegacyEdge{std::uint16_t(p.edges[e].vertex0), std::uint16_t(p.edges[e].vertex1),
                                std::uint16_t(p.edges[e].face0), std::uint16_t(p.edges[e].face1)};
    r.faces = velAllocateArray<LegacyFace>(p.nFaces);
    for (unsigned f = 0; f < p.nFaces; ++f)
        new (r.faces + f) LegacyFace{nullptr, p.faces[f].plane};
    // The count is set only once each record has a null loop, since the release walks nFaces
    // records and must not meet an unbuilt one.
    r.nFaces = std::int32_t(p.nFaces);
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const Face& face = p.faces[f];
        if (face.count == 0)
            continue;  // a loop without entries stays null
        std::uint16_t* loop = velAllocateArray<std::uint16_t>(face.count + 1u);
        r.faces[f].loop = loop;
        for (unsigned k = 0; k < face.count; ++k)
            loop[k] = std::uint16_t(face.index[k]);
        loop[face.count] = loop[0];
    }
    std::swap(r, w);
}

unsigned loopLength(const LegacyFace& face)
{
    if (!face.loop)
        return 0;
    // The scan stops at the first return of loop[0], so a loop needs its closing entry, and its
    // first vertex must not recur earlier: 3 5 7 3 has length 3, but 3 5 3 7 3 only 2.
    unsigned n = 1;
    while (face.loop[n] != face.loop[0])
        ++n;
    return n;
}

void fromLegacy(const WorkPolyhedron& w, VelPolyhedron& p)
{
    p.resizeVertexes(unsigned(w.nVertexes), true);
    std::copy(w.vertexes, w.vertexes + w.nVertexes, p.vertexes);
    p.resizeEdges(unsigned(w.nEdges), true);
    for (std::int32_t e = 0; e < w.nEdges; ++e)
        p.edges[e] = Edge(w.edges[e].vertex0, w.edges[e].vertex1, w.edges[e].face0, w.edges[e].face1);
    p.resizeFaces(unsigned(w.nFaces), true);
    for (std::int32_t f = 0; f < w.nFaces; ++f) {
        // The length leaves out the closing entry, which the counted loops of the target do
        // without. A face without a loop gets only its plane.
        const unsigned n = loopLength(w.faces[f]);
        Face& face = p.faces[f];
        if (n > 0) {
            if (face.count != n)
                face.resize(n, false);
            for (unsigned k = 0; k < n; ++k)
                face.index[k] = w.faces[f].loop[k];
        }
        face.plane = w.faces[f].plane;
    }
}

void POLYHEDRON::assign(const VelPolyhedron& p)
{
    WorkPolyhedron w;
    toLegacy(p, w);
    // The record takes the copy's arrays over; its counts are cut to 16 bits.
    POLYHEDRON r;
    // From here on r owns the arrays, so w must not be released as well. After the swap r frees
    // the record's former contents.
    r.vertexes = w.vertexes;
    r.edges = w.edges;
    r.faces = w.faces;
    r.nVertexes = std::uint16_t(w.nVertexes);
    r.nEdges = std::uint16_t(w.nEdges);
    r.nFaces = std::uint16_t(w.nFaces);
    // Loops of faces beyond the cut count are the copy's to free.
    for (std::int32_t f = r.nFaces; f < w.nFaces; ++f)
        velDeallocate(w.faces[f].loop);
    swap(r);
}

void POLYHEDRON::toVelPolyhedron(VelPolyhedron& p) const
{
    VelPolyhedron r;
    // The view borrows this record's arrays and must not be released. Filling r first leaves p
    // unchanged should a resize throw.
    const WorkPolyhedron view{nVertexes, nEdges, nFaces, vertexes, edges, faces};
    fromLegacy(view, r);
    vel::swap(r, p);
}

}  // namespace vel
