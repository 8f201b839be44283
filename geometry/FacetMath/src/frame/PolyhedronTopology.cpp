// Face and edge topology queries.
#include "FacetMath/PolyhedronTopology.h"

namespace vel {

namespace {

// Compares vertex pairs as the edge table is sorted.
int comparePair(const Edge& a, const Edge& b)
{
    // Faces take no part in the order, so several records of one vertex pair compare equal and lie
    // side by side in a sorted table.
    if (a.vertex0 != b.vertex0)
        return a.vertex0 < b.vertex0 ? -1 : 1;
    if (a.vertex1 != b.vertex1)
        return a.vertex1 < b.vertex1 ? -1 : 1;
    return 0;
}

bool joins(unsigned p, unsigned q, unsigned a, unsigned b) { return (p == a && q == b) || (p == b && q == a); }

}  // namespace

bool faceHasVertex(const Face& f, unsigned v)
{
    for (unsigned k = 0; k < f.count; ++k)
        if (f.index[k] == v)
            return true;
    return false;
}

bool faceHasEdge(const Face& f, const Edge& e)
{
    // The modulo closes the loop: the last vertex is paired with the first.
    for (unsigned k = 0; k < f.count; ++k)
        if (joins(f.index[k], f.index[(k + 1) % f.count], e.vertex0, e.vertex1))
            return true;
    return false;
}

bool isCoincided(const Edge& a, const Edge& b) { return joins(a.vertex0, a.vertex1, b.vertex0, b.vertex1); }

unsigned edgeIndex(const Face& f, unsigned a, unsigned b)
{
    // Also keeps count - 1 below from wrapping around.
    if (f.count == 0)
        return cNoIndex;
    // The closing edge is tried first, so in a two-vertex face, where both edges join the same
    // pair, the result is 1 and not 0.
    if (joins(f.index[f.count - 1], f.index[0], a, b))
        return f.count - 1;
    for (unsigned k = 0; k + 1 < f.count; ++k)
        if (joins(f.index[k], f.index[k + 1], a, b))
            return k;
    return cNoIndex;
}

// Unlike edgeIndex, the direction counts: in a face 5, 8, 2 the pair (8,2) gives 1, while (2,8)
// gives cNoIndex.
unsigned edgeIndexExact(const Face& f, unsigned a, unsigned b)
{
    if (f.count == 0)
        return cNoIndex;
    if (f.index[f.count - 1] == a && f.index[0] == b)
        return f.count - 1;
    for (unsigned k = 0; k + 1 < f.count; ++k)
        if (f.index[k] == a && f.index[k + 1] == b)
            return k;
    return cNoIndex;
}

// The table must be sorted by comparePair. Of the key's two faces only the one chosen by byFace0
// is compared.
unsigned binarySearchEdge(const Edge* edges, unsigned n, const Edge& key, bool byFace0)
{
    if (n == 0)
        return cNoIndex;
    unsigned lo = 0, hi = n;
    // Keeps edges[hi] above the key, or hi = n, so lo ends on the last record not above the key.
    // This is the end of a run of equal pairs, which the backward walk below relies on.
    while (lo + 1 < hi) {
        unsigned mid = (lo + hi) / 2;
        if (comparePair(edges[mid], edges[lo]) < 0)
            return cNoIndex;  // table not sorted
        if (comparePair(edges[mid], key) <= 0)
            lo = mid;
        else
            hi = mid;
    }
    if (comparePair(edges[lo], key) != 0)
        return cNoIndex;
    // Non-manifold surfaces may hold several records of one pair: pick the one of the face.
    for (unsigned i = lo + 1; i-- > 0 && comparePair(edges[i], key) == 0;) {
        // With pairs (1,2), (1,4), (1,4), (2,3) and key (1,4), lo is 2 and the walk visits records
        // 2 and 1. Testing i before decrementing it lets record 0 be visited without wrapping.
        unsigned face = byFace0 ? edges[i].face0 : edges[i].face1;
        if (face == (byFace0 ? key.face0 : key.face1))
            return i;
    }
    return cNoIndex;
}

unsigned findEdge(const VelPolyhedron& p, unsigned f, unsigned k)
{
    if (f >= p.nFaces)
        return cNoIndex;
    const Face& face = p.faces[f];
    if (k >= face.count)
        return cNoIndex;
    unsigned a = face.index[k], b = face.index[(k + 1) % face.count];
    // The table holds the lower vertex first; face0 runs the edge from vertex0 to vertex1 and
    // face1 runs it backwards. A face going 2 -> 7 is thus looked up as face0 of (2,7), one going
    // 7 -> 2 as face1 of it.
    Edge key = a < b ? Edge(a, b, f, cNoIndex) : Edge(b, a, cNoIndex, f);
    unsigned found = binarySearchEdge(p.edges, p.nEdges, key, a < b);
    if (found != cNoIndex)
        return found;
    // The linear scan also finds records in an unsorted table or with the higher vertex first, at
    // the cost of reading the whole table for an edge that is missing.
    for (unsigned i = 0; i < p.nEdges; ++i) {
        const Edge& e = p.edges[i];
        if ((e.vertex0 == a && e.vertex1 == b && e.face0 == f) || (e.vertex0 == b && e.vertex1 == a && e.face1 == f))
            return i;
    }
    return cNoIndex;
}

unsigned neighborFace(const VelPolyhedron& p, unsigned f, unsigned k)
{
    unsigned e = findEdge(p, f, k);
    if (e == cNoIndex)
        return cNoIndex;
    if (p.edges[e].face0 == f)
        return p.edges[e].face1;
    if (p.edges[e].face1 == f)
        return p.edges[e].face0;
    return cNoIndex;
}

// Indices are appended in rising order; what out already holds stays there.
void adjacentEdges(const VelPolyhedron& p, unsigned v, VelArray<unsigned>& out)
{
    for (unsigned i = 0; i < p.nEdges; ++i)
        if (p.edges[i].vertex0 == v || p.edges[i].vertex1 == v)
            out.append(i);
}

}  // namespace vel
