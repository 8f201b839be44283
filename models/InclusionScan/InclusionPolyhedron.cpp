/*
 * Holds an indexed polyhedron of vertices, face loops, edges and planes behind the polyhedron,
 * window and converter interfaces, and adds free functions that work on the bare solid. The edge
 * table and planes are stored rather than computed on reading, so code that changes loops or
 * positions must bring them up to date. The side setters leave that to a later UpdateTopology,
 * whereas scaling, transforming and merging do it themselves. Index getters throw when out of
 * range, while setters report failure by returning false. The free functions let other code copy,
 * merge, transform and triangulate a solid without creating an interface object.
 */
#include "InclusionPolyhedron.h"

#include "ScanError.h"

#include <BasicPolyhedron.h>
#include <FacetMath/Library.h>
#include <FacetMath/Projection.h>
#include <FacetMath/VelPolygon.h>
#include <FacetMath/planar/Triangulation.h>
#include <FacetMath/solids/LegacyPolyhedron.h>
#include <qvl/helpers/Ref.h>

#include <cmath>
#include <map>

namespace inclusionscan {

namespace {

// The source unit its exceptions name, as the polyhedron's readers know it.
const char* const kSource = "BasicPolyhedron.cpp";
// An absolute length in the units of the vertices, so merging before or after a call to Scale can
// give different results.
constexpr double kMergeTolerance = 1e-6;
// The legacy record's stream keeps 16-bit counts.
constexpr unsigned kLegacyLimit = 65535;

// p before q unless they lie within the tolerance in a coordinate, which then
// passes the decision to the next one.
struct ToleranceOrder {
    // Points that differ by less than the tolerance in all three coordinates come out as neither
    // before the other, which std::map takes to mean the same key. For p = (0, 0, 0) and q =
    // (0.0000005, 1, 0) the x values are too close to decide, so y puts p first.
    bool operator()(const vel::Vector3& p, const vel::Vector3& q) const
    {
        if (std::fabs(p.x - q.x) >= kMergeTolerance)
            return p.x < q.x;
        if (std::fabs(p.y - q.y) >= kMergeTolerance)
            return p.y < q.y;
        return std::fabs(p.z - q.z) >= kMergeTolerance && p.z < q.z;
    }
};

// The comparison's polyhedron over a copy of the solid, which builds the 3D models.
qvl::Ref<meshdiff::CBasicPolyhedron> ModelBuilder(const vel::VelPolyhedron& p)
{
    // The class built here shares its name with the one implemented below but lives in another
    // namespace. The returned reference keeps the builder alive to the end of the calling
    // statement, which covers the conversion call chained onto it.
    return qvl::Ref<meshdiff::CBasicPolyhedron>(new meshdiff::CBasicPolyhedron(p));
}

}  // namespace

// Only the solid is taken over: the windows are not in the initialiser list, so a copy starts with
// none, and the ObjectImpl base is constructed afresh instead of being copied from the other
// object.
CBasicPolyhedron::CBasicPolyhedron(const CBasicPolyhedron& other)
    : InclusionScan::IPolyhedron2(),
      InclusionScan::IWindows(),
      InclusionScan::IPolyhedronConverter(),
      qvl::ObjectImpl(),
      m_polyhedron(other.m_polyhedron)
{
}

CBasicPolyhedron::CBasicPolyhedron(const vel::VelPolyhedron& polyhedron) : m_polyhedron(polyhedron) {}

CBasicPolyhedron::CBasicPolyhedron(InclusionScan::IPolyhedron* source)
{
    // A null source gives an empty polyhedron instead of an error.
    if (source == nullptr)
        return;
    vel::VelPolyhedron& p = m_polyhedron;
    const unsigned vertices = source->GetVerticesCount(), sides = source->GetSidesCount(),
                   bones = source->GetBonesCount();
    p.resizeVertexes(vertices, false);
    for (unsigned i = 0; i < vertices; ++i)
        p.vertexes[i] = *source->GetVertex(i);
    // Edges, and the planes further down, are taken from the source as they stand and not rebuilt,
    // so they match the loops only as well as the source's own do.
    p.resizeEdges(bones, false);
    for (unsigned i = 0; i < bones; ++i)
        p.edges[i] = *source->GetBone(i);
    p.resizeFaces(sides, false);
    for (unsigned i = 0; i < sides; ++i) {
        p.faces[i].resize(0, false);
        p.faces[i].copyFrom(source->GetSideInds(i), source->GetSideVerticesCount(i));
        p.faces[i].plane = *source->GetSidePlane(i);
    }
}

int CBasicPolyhedron::QueryInterface(const char* id, void** out)
{
    using P = InclusionScan::IPolyhedron2;
    // Each id on the polyhedron's inheritance chain, IObject and IObjectBase included, is answered
    // through the same IPolyhedron2 base. Callers that compare IObject pointers to tell objects
    // apart therefore get one address per object.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<P>(P::IID(), this), qvl::QueryPart<P>(InclusionScan::IPolyhedron1::IID(), this),
         qvl::QueryPart<P>(InclusionScan::IPolyhedron::IID(), this), qvl::QueryPart<P>(qvl::IObject::IID(), this),
         qvl::QueryPart<P>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<InclusionScan::IWindows>(InclusionScan::IWindows::IID(), this),
         qvl::QueryPart<InclusionScan::IPolyhedronConverter>(InclusionScan::IPolyhedronConverter::IID(), this)});
}

unsigned CBasicPolyhedron::GetVerticesCount() { return m_polyhedron.nVertexes; }

const vel::Vector3* CBasicPolyhedron::GetVertex(unsigned i)
{
    if (i >= GetVerticesCount())
        INCLUSIONSCAN_THROW_AT(kSource, "CBasicPolyhedron::GetVertex - index out of range");
    // Points into the solid's own array, so it must not be held across a call that resizes or
    // merges the vertices.
    return &m_polyhedron.vertexes[i];
}

unsigned CBasicPolyhedron::GetSidesCount() { return m_polyhedron.nFaces; }

unsigned CBasicPolyhedron::GetSideVerticesCount(unsigned i)
{
    if (i >= GetSidesCount())
        INCLUSIONSCAN_THROW_AT(kSource, "CBasicPolyhedron::GetSideVerticesCount - index out of range");
    return m_polyhedron.faces[i].count;
}

const unsigned* CBasicPolyhedron::GetSideInds(unsigned i)
{
    if (i >= GetSidesCount())
        INCLUSIONSCAN_THROW_AT(kSource, "CBasicPolyhedron::GetSideInds - index out of range");
    return m_polyhedron.faces[i].index;
}

const vel::Plane3* CBasicPolyhedron::GetSidePlane(unsigned i)
{
    if (i >= GetSidesCount())
        INCLUSIONSCAN_THROW_AT(kSource, "CBasicPolyhedron::GetSidePlane - index out of range");
    return &m_polyhedron.faces[i].plane;
}

unsigned CBasicPolyhedron::GetBonesCount() { return m_polyhedron.nEdges; }

const vel::Edge* CBasicPolyhedron::GetBone(unsigned i)
{
    if (i >= GetBonesCount())
        INCLUSIONSCAN_THROW_AT(kSource, "CBasicPolyhedron::GetBone - index out of range");
    return &m_polyhedron.edges[i];
}

bool CBasicPolyhedron::SetVerticesCount(unsigned n)
{
    const unsigned old = m_polyhedron.nVertexes;
    m_polyhedron.resizeVertexes(n, true);
    // Only added vertices are marked unset; existing ones keep their positions. Growing from 8 to
    // 10 touches 8 and 9, and shrinking skips the loop.
    for (unsigned i = old; i < n; ++i)
        m_polyhedron.vertexes[i] = vel::Vector3(vel::cUnset, vel::cUnset, vel::cUnset);
    return true;
}

bool CBasicPolyhedron::SetVertex(unsigned i, const vel::Vector3& v)
{
    if (i >= m_polyhedron.nVertexes)
        return false;
    m_polyhedron.vertexes[i] = v;
    return true;
}

bool CBasicPolyhedron::SetSidesCount(unsigned n)
{
    const unsigned old = m_polyhedron.nFaces;
    m_polyhedron.resizeFaces(n, true);
    // Added sides start as empty loops with a default plane, to be filled by SetSide.
    for (unsigned i = old; i < n; ++i) {
        m_polyhedron.faces[i].resize(0, false);
        m_polyhedron.faces[i].plane = vel::Plane3();
    }
    return true;
}

bool CBasicPolyhedron::SetSide(unsigned i, const unsigned* indices, unsigned count)
{
    // A null index pointer is accepted only with a count of zero, which empties the side.
    if (i >= m_polyhedron.nFaces || (indices == nullptr && count > 0))
        return false;
    vel::Face& face = m_polyhedron.faces[i];
    face.resize(count, false);
    for (unsigned k = 0; k < count; ++k)
        face.index[k] = indices[k];
    // The old plane belonged to the old loop, so it is reset here and stays that way until
    // UpdateTopology computes a new one.
    face.plane = vel::Plane3();
    return true;
}

// Call this after the last SetVertex or SetSide of an edit: neither touches the edge table, and
// SetVertex leaves the planes of the adjoining sides as they were.
bool CBasicPolyhedron::UpdateTopology()
{
    m_polyhedron.initEdges();
    m_polyhedron.calcPlanes();
    return true;
}

int CBasicPolyhedron::ScaleToWeight(double weight)
{
    const double volume = m_polyhedron.volume();
    // An empty or inside-out solid has no size to scale from.
    if (!(volume > 0) || !std::isfinite(volume))
        return -1;
    // Weight divided by density is the wanted volume, and volume grows with the cube of length,
    // hence the cube root. If the wanted volume is 8 times the present one, the factor is 2.
    Scale(std::pow(weight / kCaratsPerCubicMillimetre / volume, 0.3333333333333333));
    return 0;
}

unsigned CBasicPolyhedron::GetWindowsCount() { return static_cast<unsigned>(m_windows.size()); }

const unsigned* CBasicPolyhedron::GetWindow(unsigned i)
{
    // An empty window and an index out of range both give null, without the exception the side
    // getters throw; GetWindowSize returns 0 in both cases.
    return i < m_windows.size() && !m_windows[i].empty() ? m_windows[i].data() : nullptr;
}

unsigned CBasicPolyhedron::GetWindowSize(unsigned i)
{
    return i < m_windows.size() ? static_cast<unsigned>(m_windows[i].size()) : 0;
}

bool CBasicPolyhedron::AddWindow(const unsigned* sides, unsigned count)
{
    if (sides == nullptr && count > 0)
        return false;
    // The side numbers are copied, so the caller's array need not outlive the call. They are not
    // compared with the current sides, and later changes to the sides do not renumber them.
    m_windows.emplace_back(sides, sides + count);
    return true;
}

bool CBasicPolyhedron::ClearWindows()
{
    m_windows.clear();
    return true;
}

void CBasicPolyhedron::Convert(vk::ITriModelFactory* factory, vk::ITriModel** out)
{
    ModelBuilder(m_polyhedron)->Convert(factory, out);
}

void CBasicPolyhedron::ConvertOptimized(vk::ITriModelFactory* factory, bool /*stripify*/, vk::ITriModel** out)
{
    // The caller's flag is ignored and true is passed on, so both values give the same model.
    ModelBuilder(m_polyhedron)->ConvertOptimized(factory, true, out);
}

void CBasicPolyhedron::Convert(vel::POLYHEDRON& record) const { ConvertToRecord(m_polyhedron, record); }

void ConvertToRecord(const vel::VelPolyhedron& polyhedron, vel::POLYHEDRON& record)
{
    // The comparison includes the limit itself, so 65534 is the largest count that passes. All
    // three counts are tested before the record is assigned, which leaves it untouched when one of
    // them throws.
    if (polyhedron.nVertexes >= kLegacyLimit)
        INCLUSIONSCAN_THROW_AT(
            kSource,
            "CBasicPolyhedron::Convert(POLYHEDRON&) - Polyhedron support models with vertices less than 65535");
    if (polyhedron.nFaces >= kLegacyLimit)
        INCLUSIONSCAN_THROW_AT(
            kSource, "CBasicPolyhedron::Convert(POLYHEDRON&) - Polyhedron support models with faces less than 65535");
    if (polyhedron.nEdges >= kLegacyLimit)
        INCLUSIONSCAN_THROW_AT(
            kSource, "CBasicPolyhedron::Convert(POLYHEDRON&) - Polyhedron support models with edges less than 65535");
    record.assign(polyhedron);
}

void TransformPolyhedron(vel::VelPolyhedron& polyhedron, const double m[16])
{
    // The matrix is stored row by row with the translation in m[3], m[7] and m[11]. The last row
    // is never read, so only affine transforms are supported. Loops and edges hold indices, not
    // positions, and need no update.
    for (unsigned v = 0; v < polyhedron.nVertexes; ++v) {
        const vel::Vector3 p = polyhedron.vertexes[v];
        polyhedron.vertexes[v] =
            vel::Vector3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                         m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    }
    polyhedron.calcPlanes();
}

void CBasicPolyhedron::Transform(const double m[16]) { TransformPolyhedron(m_polyhedron, m); }

void CBasicPolyhedron::Scale(double factor)
{
    for (unsigned i = 0; i < m_polyhedron.nVertexes; ++i)
        m_polyhedron.vertexes[i] = m_polyhedron.vertexes[i] * factor;
    m_polyhedron.calcPlanes();
}

void CBasicPolyhedron::MergeVertices() { MergeCoincidentVertices(m_polyhedron); }

void MergeCoincidentVertices(vel::VelPolyhedron& polyhedron)
{
    const vel::VelPolyhedron& p = polyhedron;
    // Old index -> the old index it is merged into (itself when it remains).
    std::vector<unsigned> target(p.nVertexes);
    std::map<vel::Vector3, unsigned, ToleranceOrder> seen;
    // emplace keeps an existing entry, so the first vertex at a position wins and later ones map
    // to its index. With vertices A, B, A, C the targets are 0, 1, 0, 3.
    for (unsigned i = 0; i < p.nVertexes; ++i)
        target[i] = seen.emplace(p.vertexes[i], i).first->second;
    std::vector<unsigned> renumbered(p.nVertexes, 0);
    vel::VelPolyhedron merged;
    unsigned kept = 0;
    // Closes the gaps left by merged vertices. Targets 0, 1, 0, 3 give the survivors 0, 1 and 3
    // the new numbers 0, 1 and 2; the entry of a merged vertex stays 0 and is never looked up,
    // because loops go through target first.
    for (unsigned i = 0; i < p.nVertexes; ++i)
        if (target[i] == i)
            renumbered[i] = kept++;
    merged.resizeVertexes(kept, false);
    for (unsigned i = 0; i < p.nVertexes; ++i)
        if (target[i] == i)
            merged.vertexes[renumbered[i]] = p.vertexes[i];
    merged.resizeFaces(p.nFaces, false);
    // Each face keeps its number and its corner count, so a face whose corners were merged names
    // the same vertex more than once.
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const vel::Face& face = p.faces[f];
        merged.faces[f].resize(face.count, false);
        for (unsigned k = 0; k < face.count; ++k)
            merged.faces[f].index[k] = renumbered[target[face.index[k]]];
    }
    merged.initEdges();
    merged.calcPlanes();
    // p refers to the caller's polyhedron, so the result is built apart and exchanged only once it
    // is complete.
    vel::swap(polyhedron, merged);
}

SideSplit SplitSides(const vel::VelPolyhedron& p, std::vector<unsigned>& triangles)
{
    triangles.clear();
    triangles.reserve(3 * static_cast<std::size_t>(p.nFaces));
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const vel::Face& face = p.faces[f];
        if (face.count == 3) {
            triangles.insert(triangles.end(), face.index, face.index + 3);
            continue;
        }
        vel::VelPolygon polygon;
        vel::projectFace(p, f, polygon);
        // The triangulation answers with positions in the projected polygon, which can be mapped
        // back to the face only if the projection kept every corner.
        if (polygon.count != face.count)
            return SideSplit::BadProjection;
        vel::VelArray<::Set3<unsigned, unsigned, unsigned>> triples;
        if (!vel::triangulate(polygon, triples, vel::MaxMinTangent, false))
            return SideSplit::TriangulationFailed;
        // Triples count corners within the loop, not vertices of the solid. For a face with loop
        // 7, 4, 9, 2 the triple 0, 2, 3 becomes 7, 9, 2.
        for (unsigned t = 0; t < triples.count; ++t) {
            const auto& s = triples.items[t];
            triangles.insert(triangles.end(), {face.index[s.a], face.index[s.b], face.index[s.c]});
        }
    }
    return SideSplit::Done;
}

bool TriangulatePolyhedron(const vel::VelPolyhedron& source, vel::VelPolyhedron& target)
{
    // The vertices are copied in order, so the source's vertex numbers in the triangle list hold
    // for the target too. This happens before the split, so a false return leaves the target with
    // new vertices but its former faces.
    target.resizeVertexes(source.nVertexes, false);
    for (unsigned i = 0; i < source.nVertexes; ++i)
        target.vertexes[i] = source.vertexes[i];
    std::vector<unsigned> triangles;
    if (SplitSides(source, triangles) != SideSplit::Done)
        return false;
    const unsigned count = static_cast<unsigned>(triangles.size() / 3);
    target.resizeFaces(count, false);
    for (unsigned t = 0; t < count; ++t)
        target.faces[t].copyFrom(&triangles[3 * t], 3);
    target.initEdges();
    target.calcPlanes();
    return true;
}

void CopyPolyhedron(InclusionScan::IPolyhedron& source, vel::VelPolyhedron& out)
{
    // The output is emptied first, so an exception further down leaves it partly filled and the
    // caller should discard it.
    out.clear();
    const unsigned vertices = source.GetVerticesCount();
    out.resizeVertexes(vertices, false);
    for (unsigned i = 0; i < vertices; ++i) {
        const vel::Vector3* v = source.GetVertex(i);
        if (v == nullptr)
            INCLUSIONSCAN_THROW_AT(kSource, "CopyPolyhedron - a vertex cannot be read");
        out.vertexes[i] = *v;
    }
    const unsigned bones = source.GetBonesCount();
    out.resizeEdges(bones, false);
    for (unsigned i = 0; i < bones; ++i) {
        const vel::Edge* bone = source.GetBone(i);
        if (bone == nullptr)
            INCLUSIONSCAN_THROW_AT(kSource, "CopyPolyhedron - a bone cannot be read");
        out.edges[i] = *bone;
    }
    const unsigned sides = source.GetSidesCount();
    out.resizeFaces(sides, false);
    for (unsigned i = 0; i < sides; ++i) {
        // A side without an index array is copied as an empty loop, and its vertex count is not
        // asked for.
        const unsigned* loop = source.GetSideInds(i);
        const unsigned count = loop != nullptr ? source.GetSideVerticesCount(i) : 0;
        // A loop that names a missing vertex would send every later step out of its arrays.
        for (unsigned k = 0; k < count; ++k)
            if (loop[k] >= vertices)
                INCLUSIONSCAN_THROW_AT(kSource, "CopyPolyhedron - a side names a vertex that does not exist");
        out.faces[i].resize(0, false);
        out.faces[i].copyFrom(loop, count);
        // A missing plane is tolerated and replaced by a default one, unlike a missing vertex or
        // bone, which ends the copy.
        const vel::Plane3* plane = source.GetSidePlane(i);
        out.faces[i].plane = plane != nullptr ? *plane : vel::Plane3();
    }
}

}  // namespace inclusionscan
