// The polyhedron record: ownership and resizing of its arrays, the edge table,
// face planes and measures.
#include "FacetMath/VelPolyhedron.h"

#include "FacetMath/KeySort.h"
#include "FacetMath/VelArray.h"
#include "frame/CountedArray.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vel {

VelPolyhedron::VelPolyhedron(const VelPolyhedron& p) { *this = p; }

VelPolyhedron::~VelPolyhedron() { clear(); }

VelPolyhedron& VelPolyhedron::clear()
{
    velDeallocate(vertexes);
    velDeallocate(edges);
    detail::deleteCountedArray(faces);
    vertexes = nullptr;
    edges = nullptr;
    faces = nullptr;
    nVertexes = nEdges = nFaces = 0;
    return *this;
}

namespace {

// Vertexes and edges live in plain arrays of the library's allocator: the new array
// takes the leading entries when asked and default values after them. The old one is
// given back only once the new one exists.
template <class T>
void resizePlainArray(T*& items, unsigned& count, unsigned n, bool keep)
{
    if (n == count)
        return;
    T* fresh = n ? velAllocateArray<T>(n) : nullptr;
    unsigned kept = keep ? std::min(n, count) : 0;
    std::copy(items, items + kept, fresh);
    std::fill(fresh + kept, fresh + n, T());
    velDeallocate(items);
    items = fresh;
    count = n;
}

}  // namespace

VelPolyhedron& VelPolyhedron::resizeVertexes(unsigned n, bool keep)
{
    resizePlainArray(vertexes, nVertexes, n, keep);
    return *this;
}

VelPolyhedron& VelPolyhedron::resizeEdges(unsigned n, bool keep)
{
    resizePlainArray(edges, nEdges, n, keep);
    return *this;
}

VelPolyhedron& VelPolyhedron::resizeFaces(unsigned n, bool keep)
{
    if (n == nFaces)
        return *this;
    Face* fresh = detail::newCountedArray<Face>(n);
    if (keep) {
        unsigned kept = std::min(n, nFaces);
        try {
            for (unsigned i = 0; i < kept; ++i)
                fresh[i] = faces[i];
        } catch (...) {
            detail::deleteCountedArray(fresh);
            throw;
        }
    }
    detail::deleteCountedArray(faces);
    faces = fresh;
    nFaces = n;
    return *this;
}

VelPolyhedron& VelPolyhedron::operator=(const VelPolyhedron& p)
{
    if (this == &p)
        return *this;
    resizeVertexes(p.nVertexes, true);
    resizeEdges(p.nEdges, true);
    resizeFaces(p.nFaces, true);
    std::copy(p.vertexes, p.vertexes + p.nVertexes, vertexes);
    std::copy(p.edges, p.edges + p.nEdges, edges);
    for (unsigned i = 0; i < nFaces; ++i)
        faces[i] = p.faces[i];
    return *this;
}

void swap(VelPolyhedron& a, VelPolyhedron& b)
{
    std::swap(a.vertexes, b.vertexes);
    std::swap(a.edges, b.edges);
    std::swap(a.faces, b.faces);
    std::swap(a.nVertexes, b.nVertexes);
    std::swap(a.nEdges, b.nEdges);
    std::swap(a.nFaces, b.nFaces);
}

namespace {

bool edgeLess(const Edge& a, const Edge& b)
{
    return a.vertex0 < b.vertex0 || (a.vertex0 == b.vertex0 && a.vertex1 < b.vertex1);
}

bool sameVertexes(const Edge& a, const Edge& b) { return a.vertex0 == b.vertex0 && a.vertex1 == b.vertex1; }

// Sorts the steps by their vertexes in about linear time: counted by first vertex, each
// first vertex's few steps put in order by the second. Where no two steps share both vertexes
// there is one sorted order, so the table is the one the quicksort gives; where two do,
// the quicksort decides their order, and the steps are left as they were for it. So is a
// list whose first vertexes run far beyond its length.
bool sortDistinctSteps(Edge* steps, unsigned n)
{
    if (n < 2)
        return true;
    unsigned top = 0;
    for (unsigned i = 0; i < n; ++i)
        top = std::max(top, steps[i].vertex0);
    if (top / 8 > n)
        return false;
    std::vector<unsigned> start(std::size_t(top) + 2, 0);
    for (unsigned i = 0; i < n; ++i)
        ++start[std::size_t(steps[i].vertex0) + 1];
    for (std::size_t v = 0; v <= top; ++v)
        start[v + 1] += start[v];
    std::vector<Edge> sorted(n);
    {
        std::vector<unsigned> next(start.begin(), start.end() - 1);
        for (unsigned i = 0; i < n; ++i)
            sorted[next[steps[i].vertex0]++] = steps[i];
    }
    const auto secondLess = [](const Edge& a, const Edge& b) { return a.vertex1 < b.vertex1; };
    for (std::size_t v = 0; v <= top; ++v) {
        Edge* first = sorted.data() + start[v];
        Edge* last = sorted.data() + start[v + 1];
        // A vertex that many faces meet at, as the apex of a fan, gets a sort of its own.
        if (last - first > 32) {
            std::sort(first, last, secondLess);
        } else {
            for (Edge* e = first + 1; e < last; ++e) {
                const Edge item = *e;
                Edge* at = e;
                for (; at > first && secondLess(item, at[-1]); --at)
                    *at = at[-1];
                *at = item;
            }
        }
        for (Edge* e = first + 1; e < last; ++e)
            if (e[-1].vertex1 == e->vertex1)
                return false;
    }
    std::copy(sorted.begin(), sorted.end(), steps);
    return true;
}

}  // namespace

VelPolyhedron& VelPolyhedron::initEdges()
{
    // Forward steps (a < b) and backward steps are collected apart; a closed,
    // consistently oriented surface pairs every forward step with one backward step.
    unsigned bound = nVertexes + nFaces;
    VelArray<Edge> forward, backward, merged;
    forward.reserve(bound, false);
    backward.reserve(bound, false);
    merged.reserve(bound, false);
    for (unsigned i = 0; i < nFaces; ++i) {
        const Face& f = faces[i];
        for (unsigned j = 0; j < f.count; ++j) {
            unsigned a = f.index[j], b = f.index[(j + 1) % f.count];
            if (a < b)
                forward.append(Edge(a, b, i, cNoIndex));
            else if (b < a)
                backward.append(Edge(b, a, cNoIndex, i));
        }
    }
    if (!sortDistinctSteps(forward.items, forward.count))
        quickSort(forward.items, forward.count, edgeLess);
    if (!sortDistinctSteps(backward.items, backward.count))
        quickSort(backward.items, backward.count, edgeLess);
    unsigned ia = 0, ib = 0;
    while (ia < forward.count) {
        if (ib >= backward.count) {
            while (ia < forward.count)
                merged.append(forward[ia++]);
            break;
        }
        const Edge& ea = forward[ia];
        const Edge& eb = backward[ib];
        if (edgeLess(ea, eb)) {
            merged.append(ea);
            ++ia;
        } else if (sameVertexes(ea, eb)) {
            Edge e = ea;
            e.face1 = eb.face1;
            merged.append(e);
            ++ia;
            ++ib;
        } else {
            merged.append(eb);
            ++ib;
        }
    }
    while (ib < backward.count)
        merged.append(backward[ib++]);
    if (merged.count != nEdges)
        resizeEdges(merged.count, false);
    std::copy(merged.items, merged.items + merged.count, edges);
    return *this;
}

VelPolyhedron& VelPolyhedron::calcPlanes()
{
    for (unsigned i = 0; i < nFaces; ++i)
        faces[i].calcPlane(vertexes);
    return *this;
}

namespace {

// Twice the area vector of a closed loop.
Vector3 loopAreaVector(const Face& f, const Vector3* v)
{
    Vector3 a(0, 0, 0);
    for (unsigned k = 0; k < f.count; ++k)
        a += v[f.index[k]] % v[f.index[(k + 1) % f.count]];
    return a;
}

}  // namespace

double VelPolyhedron::volume() const
{
    double sum = 0;
    for (unsigned i = 0; i < nFaces; ++i) {
        const Face& f = faces[i];
        if (f.count < 3)
            continue;
        sum += f.plane.dist * (f.plane.norm * loopAreaVector(f, vertexes));
    }
    return -sum / 6;
}

Def<double> VelPolyhedron::faceArea(unsigned i) const
{
    Def<double> r;
    if (i >= nFaces)
        return r;
    const Face& f = faces[i];
    r.value = f.count < 3 ? 0.0 : (f.plane.norm * loopAreaVector(f, vertexes)) / 2;
    r.status = DefOk;
    return r;
}

double VelPolyhedron::surfaceArea() const
{
    double sum = 0;
    for (unsigned i = 0; i < nFaces; ++i)
        sum += faceArea(i).value;
    return sum;
}

Def<Vector3> VelPolyhedron::centerOfMass() const
{
    // Signed tetrahedra of the fan triangles with the origin.
    double vol = 0;
    Vector3 m(0, 0, 0);
    for (unsigned i = 0; i < nFaces; ++i) {
        const Face& f = faces[i];
        if (f.count < 3)
            continue;
        const Vector3& p0 = vertexes[f.index[0]];
        for (unsigned k = 2; k < f.count; ++k) {
            const Vector3& p1 = vertexes[f.index[k - 1]];
            const Vector3& p2 = vertexes[f.index[k]];
            double v = p0 * (p1 % p2) / 6;
            vol += v;
            m += (p0 + p1 + p2) * v;
        }
    }
    if (vol == 0)
        return Def<Vector3>();
    return Def<Vector3>(m / (4 * vol));
}

Def<Vector3> VelPolyhedron::faceCenterOfMass(unsigned i) const
{
    if (i >= nFaces)
        return Def<Vector3>();
    const Face& f = faces[i];
    if (f.count == 0)
        return Def<Vector3>(Vector3(), DefOk);
    const Vector3& p0 = vertexes[f.index[0]];
    if (f.count == 1)
        return Def<Vector3>(p0);
    if (f.count == 2)
        return Def<Vector3>((p0 + vertexes[f.index[1]]) / 2);
    const Vector3& n = f.plane.norm;
    double t = 0, len = 0;
    Vector3 m(0, 0, 0);
    for (unsigned k = 2; k < f.count; ++k) {
        const Vector3& p1 = vertexes[f.index[k - 1]];
        const Vector3& p2 = vertexes[f.index[k]];
        double w = n * ((p1 - p0) % (p2 - p0));
        t += w;
        m += (p0 + p1 + p2) * w;
    }
    for (unsigned k = 0; k < f.count; ++k)
        len += (vertexes[f.index[(k + 1) % f.count]] - vertexes[f.index[k]]).length();
    if (len == 0)
        return Def<Vector3>(p0);
    if (std::fabs(t) * 1e9 > len * len)
        return Def<Vector3>(m / (3 * t));
    // No measurable area: the centre of the loop's edges weighted by length.
    Vector3 c(0, 0, 0);
    for (unsigned k = 0; k < f.count; ++k) {
        const Vector3& a = vertexes[f.index[k]];
        const Vector3& b = vertexes[f.index[(k + 1) % f.count]];
        c += (a + b) * (b - a).length();
    }
    return Def<Vector3>(c / (2 * len));
}

VelPolyhedronArray::~VelPolyhedronArray() { detail::deleteCountedArray(items); }

void VelPolyhedronArray::reserve(unsigned n, bool keep) { detail::reserveCounted(*this, n, keep); }

}  // namespace vel
