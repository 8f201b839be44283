#include "BasicPolyhedron.h"

#include "MeshDiffError.h"

#include <FacetMath/Projection.h>
#include <FacetMath/VelPolygon.h>
#include <FacetMath/planar/Triangulation.h>
#include <vk/ITriModel.h>

#include <osg/Group>
#include <osg/ValueObject>
#include <osgUtil/TriStripVisitor>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace meshdiff {

namespace {

const char* const kNoImplementation = "CBasicPolyhedron(ITriModel&) - no implementation";
const char* const kNoNode = "CBasicPolyhedron(ITriModel&) - no node";
const char* const kNoDiamonds = "CBasicPolyhedron(ITriModel&) - no diamonds in file";
const char* const kBadVertices = "CBasicPolyhedron(ITriModel&) - not supported format of vertices in OSG";
const char* const kBadPrimitives = "CBasicPolyhedron(ITriModel&) - not supported primitive set in TriModel";
const char* const kNoFactory = "CBasicPolyhedron::Convert(ITriModel*) - cannot create trimodel factory";
const char* const kNoModel = "CBasicPolyhedron::Convert(ITriModelFactory*, ITriModel*) - cannot create trimodel";
const char* const kNoOut = "CBasicPolyhedron::Convert(ITriModelFactory*, ITriModel*) - cannot copy trimodel";

double Distance(const vel::Vector3& a, const vel::Vector3& b) { return (a - b).length(); }

// A grid of cells much larger than the tolerance, so that the positions
// within the tolerance of a point mostly lie in its own cell alone.
struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
    static uint64_t Mix(uint64_t h)
    {
        h ^= h >> 30;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 27;
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 31);
    }
    size_t operator()(const Cell& c) const
    {
        return static_cast<size_t>(
            Mix(Mix(Mix(static_cast<uint64_t>(c.x)) ^ static_cast<uint64_t>(c.y)) ^ static_cast<uint64_t>(c.z)));
    }
};
constexpr double kCellSize = 64 * kWeldTolerance;
int64_t CellIndex(double x) { return static_cast<int64_t>(std::floor(x / kCellSize)); }
Cell CellOf(const vel::Vector3& p) { return Cell{CellIndex(p.x), CellIndex(p.y), CellIndex(p.z)}; }
bool FuzzyEqual(const vel::Vector3& a, const vel::Vector3& b)
{
    return std::fabs(a.x - b.x) < kWeldTolerance && std::fabs(a.y - b.y) < kWeldTolerance &&
           std::fabs(a.z - b.z) < kWeldTolerance;
}

// The points added so far, found by position: the first (lowest index) within
// the tolerance of a position in every coordinate. The cells are an open-addressed
// table whose slots hold the last point added to the cell; each point links to the
// point added to its cell before it.
class WeldGrid {
public:
    explicit WeldGrid(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        m_slots.assign(capacity, Slot{{0, 0, 0}, vel::cNoIndex});
        m_before.reserve(expected);
    }
    unsigned Find(const std::vector<vel::Vector3>& points, const vel::Vector3& v) const
    {
        unsigned found = vel::cNoIndex;
        const int64_t x0 = CellIndex(v.x - kWeldTolerance), x1 = CellIndex(v.x + kWeldTolerance);
        const int64_t y0 = CellIndex(v.y - kWeldTolerance), y1 = CellIndex(v.y + kWeldTolerance);
        const int64_t z0 = CellIndex(v.z - kWeldTolerance), z1 = CellIndex(v.z + kWeldTolerance);
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t z = z0; z <= z1; ++z) {
                    const Slot& slot = m_slots[SlotOf(Cell{x, y, z})];
                    for (unsigned r = slot.last; r != vel::cNoIndex; r = m_before[r])
                        if (r < found && FuzzyEqual(points[r], v))
                            found = r;
                }
        return found;
    }
    // Points are added with the indices 0, 1, 2, ...
    void Add(const vel::Vector3& v, unsigned index)
    {
        if (2 * (m_used + 1) > m_slots.size())
            Grow();
        Slot& slot = m_slots[SlotOf(CellOf(v))];
        if (slot.last == vel::cNoIndex) {
            slot.cell = CellOf(v);
            ++m_used;
        }
        m_before.push_back(slot.last);
        slot.last = index;
    }

private:
    struct Slot {
        Cell cell;
        unsigned last;  // vel::cNoIndex for a slot no cell has taken
    };
    // The slot of the cell, or the free slot where it would go.
    size_t SlotOf(const Cell& c) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t at = CellHash()(c) & mask;; at = (at + 1) & mask)
            if (m_slots[at].last == vel::cNoIndex || m_slots[at].cell == c)
                return at;
    }
    void Grow()
    {
        std::vector<Slot> old(2 * m_slots.size(), Slot{{0, 0, 0}, vel::cNoIndex});
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.last != vel::cNoIndex)
                m_slots[SlotOf(slot.cell)] = slot;
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
    std::vector<unsigned> m_before;
};

// A loop without repeated neighbours (the last compared with the first), into loop.
void CollapseLoop(const unsigned* corners, unsigned count, const std::vector<unsigned>& remap,
                  std::vector<unsigned>& loop)
{
    loop.clear();
    for (unsigned k = 0; k < count; ++k) {
        unsigned v = remap[corners[k]];
        if (loop.empty() || loop.back() != v)
            loop.push_back(v);
    }
    while (loop.size() > 1 && loop.front() == loop.back())
        loop.pop_back();
}

bool HasRepeatedIndex(const std::vector<unsigned>& loop, std::vector<unsigned>& sorted)
{
    sorted.assign(loop.begin(), loop.end());
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// The points welded into welded, with the loops corners[start[f], start[f + 1])
// that keep their area, its edges and its planes.
void Weld(const vel::Vector3* points, unsigned count, const std::vector<unsigned>& corners,
          const std::vector<unsigned>& start, vel::VelPolyhedron& welded)
{
    // A vertex joins the first earlier representative within the tolerance,
    // so the result does not depend on a comparison that is no ordering.
    // A loaded triangle soup repeats each corner about six times. A table
    // sized for the distinct points stays in the cache; it grows if they are
    // more than that.
    WeldGrid grid(count / 4 + 1);
    std::vector<unsigned> remap(count);
    std::vector<vel::Vector3> kept;
    kept.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const vel::Vector3& v = points[i];
        unsigned found = grid.Find(kept, v);
        if (found == vel::cNoIndex) {
            found = static_cast<unsigned>(kept.size());
            kept.push_back(v);
            grid.Add(v, found);
        }
        remap[i] = found;
    }

    // The kept loops one after another, as the loops are given.
    std::vector<unsigned> keptCorners, keptStart{0}, loop, sorted;
    keptCorners.reserve(corners.size());
    keptStart.reserve(start.size());
    for (size_t f = 0; f + 1 < start.size(); ++f) {
        CollapseLoop(corners.data() + start[f], start[f + 1] - start[f], remap, loop);
        // A face that lost a corner to the weld has no area and no plane.
        // Kept, it would pair with the faces beside it on their common
        // edges, which would then tell inside from outside by one face
        // alone: beside a sharp edge, points outside would measure inside.
        if (loop.size() < 3 || HasRepeatedIndex(loop, sorted))
            continue;
        keptCorners.insert(keptCorners.end(), loop.begin(), loop.end());
        keptStart.push_back(static_cast<unsigned>(keptCorners.size()));
    }

    welded.resizeVertexes(static_cast<unsigned>(kept.size()), false);
    std::copy(kept.begin(), kept.end(), welded.vertexes);
    welded.resizeFaces(static_cast<unsigned>(keptStart.size() - 1), false);
    for (size_t f = 0; f + 1 < keptStart.size(); ++f)
        welded.faces[f].copyFrom(keptCorners.data() + keptStart[f], keptStart[f + 1] - keptStart[f]);
    welded.initEdges();
    welded.calcPlanes();
}

}  // namespace

OSGAllNodesExtractor::OSGAllNodesExtractor() : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN)
{
    setNodeMaskOverride(0xFFFFFFFF);
}

void OSGAllNodesExtractor::apply(osg::Geode& geode)
{
    for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
        if (osg::Geometry* geometry = dynamic_cast<osg::Geometry*>(geode.getDrawable(i))) {
            geometries.emplace_back(geometry);
            geodes.emplace_back(&geode);
        }
    }
}

CBasicPolyhedron::CBasicPolyhedron(vk::ITriModel& model)
{
    osg::Node* node = nullptr;
    const vk::ITriModel& constModel = model;
    if (constModel.GetNode(&node) != 0)
        MESHDIFF_THROW_STDOUT(kNoImplementation);
    BuildFromNode(node);
}

CBasicPolyhedron::CBasicPolyhedron(osg::Node* node) { BuildFromNode(node); }

CBasicPolyhedron::CBasicPolyhedron(const vel::VelPolyhedron& polyhedron) { m_polyhedron = polyhedron; }

CBasicPolyhedron::CBasicPolyhedron(const CBasicPolyhedron& other)
    : InclusionScan::IPolyhedron(), InclusionScan::IPolyhedronConverter(), qvl::ObjectImpl()
{
    m_polyhedron = other.m_polyhedron;
}

CBasicPolyhedron::CBasicPolyhedron(InclusionScan::IPolyhedron& other)
{
    const unsigned nv = other.GetVerticesCount();
    const unsigned nf = other.GetSidesCount();
    const unsigned ne = other.GetBonesCount();
    m_polyhedron.resizeVertexes(nv, false);
    m_polyhedron.resizeEdges(ne, false);
    m_polyhedron.resizeFaces(nf, false);
    for (unsigned i = 0; i < nv; ++i)
        m_polyhedron.vertexes[i] = *other.GetVertex(i);
    for (unsigned i = 0; i < ne; ++i)
        m_polyhedron.edges[i] = *other.GetBone(i);
    for (unsigned i = 0; i < nf; ++i) {
        m_polyhedron.faces[i].copyFrom(other.GetSideInds(i), other.GetSideVerticesCount(i));
        m_polyhedron.faces[i].plane = *other.GetSidePlane(i);
    }
}

CBasicPolyhedron::~CBasicPolyhedron() { m_polyhedron.clear(); }

int CBasicPolyhedron::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<InclusionScan::IPolyhedron>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<InclusionScan::IPolyhedron>(qvl::IObject::IID(), this),
         qvl::QueryPart<InclusionScan::IPolyhedron>(InclusionScan::IPolyhedron::IID(), this),
         qvl::QueryPart<InclusionScan::IPolyhedronConverter>(InclusionScan::IPolyhedronConverter::IID(), this)});
}

void CBasicPolyhedron::BuildFromNode(osg::Node* node)
{
    if (node == nullptr)
        MESHDIFF_THROW_STDOUT(kNoNode);
    OSGAllNodesExtractor extractor;
    node->accept(extractor);
    if (extractor.geometries.empty())
        MESHDIFF_THROW_STDOUT(kNoDiamonds);
    osg::Geometry& geometry = *extractor.geometries.front();

    std::vector<vel::Vector3> vertices;
    osg::Array* array = geometry.getVertexArray();
    if (auto* doubles = dynamic_cast<osg::Vec3dArray*>(array)) {
        vertices.reserve(doubles->size());
        for (const osg::Vec3d& v : *doubles)
            vertices.emplace_back(v.x(), v.y(), v.z());
    } else if (auto* floats = dynamic_cast<osg::Vec3Array*>(array)) {
        vertices.reserve(floats->size());
        for (const osg::Vec3& v : *floats)
            vertices.emplace_back(v.x(), v.y(), v.z());
    } else {
        MESHDIFF_THROW_STDOUT(kBadVertices);
    }
    const unsigned n = static_cast<unsigned>(vertices.size());

    // Faces whose indices point outside the vertex array are dropped. The
    // loops lie one after another: loop f is corners[start[f], start[f + 1]).
    std::vector<unsigned> corners, start{0};
    auto addFace = [&](size_t from) {
        for (size_t k = from; k < corners.size(); ++k)
            if (corners[k] >= n) {
                corners.resize(from);
                return;
            }
        start.push_back(static_cast<unsigned>(corners.size()));
    };
    // Room for every corner at once: a model of one primitive set a triangle
    // would otherwise have the array copied whole for each set.
    size_t total = 0;
    for (unsigned s = 0; s < geometry.getNumPrimitiveSets(); ++s)
        total += geometry.getPrimitiveSet(s)->getNumIndices();
    corners.reserve(total);
    for (unsigned s = 0; s < geometry.getNumPrimitiveSets(); ++s) {
        const osg::PrimitiveSet& set = *geometry.getPrimitiveSet(s);
        const unsigned count = set.getNumIndices();
        switch (set.getMode()) {
        case GL_TRIANGLES:
            for (unsigned t = 0; 3 * t + 2 < count; ++t) {
                const size_t from = corners.size();
                corners.insert(corners.end(), {set.index(3 * t), set.index(3 * t + 1), set.index(3 * t + 2)});
                addFace(from);
            }
            break;
        case GL_TRIANGLE_STRIP:
            for (unsigned i = 0; i + 2 < count; ++i) {
                const size_t from = corners.size();
                if (i % 2 == 0)
                    corners.insert(corners.end(), {set.index(i), set.index(i + 1), set.index(i + 2)});
                else
                    corners.insert(corners.end(), {set.index(i + 1), set.index(i), set.index(i + 2)});
                addFace(from);
            }
            break;
        case GL_POLYGON: {
            const size_t from = corners.size();
            for (unsigned i = 0; i < count; ++i)
                corners.push_back(set.index(i));
            addFace(from);
            break;
        }
        default:
            std::printf("%u\n", static_cast<unsigned>(set.getMode()));
            MESHDIFF_THROW_STDOUT(kBadPrimitives);
        }
    }
    // The weld reads only the vertices and the loops, and gives the welded polyhedron
    // edges and planes of its own.
    m_polyhedron.clear();
    Weld(vertices.data(), n, corners, start, m_polyhedron);
}

unsigned CBasicPolyhedron::GetVerticesCount() { return m_polyhedron.nVertexes; }

const vel::Vector3* CBasicPolyhedron::GetVertex(unsigned i)
{
    if (i >= GetVerticesCount())
        MESHDIFF_THROW_STDOUT("CBasicPolyhedron::GetVertex - index out of range");
    return &m_polyhedron.vertexes[i];
}

unsigned CBasicPolyhedron::GetSidesCount() { return m_polyhedron.nFaces; }

unsigned CBasicPolyhedron::GetSideVerticesCount(unsigned i)
{
    if (i >= GetSidesCount())
        MESHDIFF_THROW_STDOUT("CBasicPolyhedron::GetSideVerticesCount - index out of range");
    return m_polyhedron.faces[i].count;
}

const unsigned* CBasicPolyhedron::GetSideInds(unsigned i)
{
    if (i >= GetSidesCount())
        MESHDIFF_THROW_STDOUT("CBasicPolyhedron::GetSideInds - index out of range");
    return m_polyhedron.faces[i].index;
}

const vel::Plane3* CBasicPolyhedron::GetSidePlane(unsigned i)
{
    if (i >= GetSidesCount())
        MESHDIFF_THROW_STDOUT("CBasicPolyhedron::GetSidePlane - index out of range");
    return &m_polyhedron.faces[i].plane;
}

unsigned CBasicPolyhedron::GetBonesCount() { return m_polyhedron.nEdges; }

const vel::Edge* CBasicPolyhedron::GetBone(unsigned i)
{
    if (i >= GetBonesCount())
        MESHDIFF_THROW_STDOUT("CBasicPolyhedron::GetBone - index out of range");
    return &m_polyhedron.edges[i];
}

void CBasicPolyhedron::WeldVertices()
{
    const vel::VelPolyhedron& p = m_polyhedron;
    std::vector<unsigned> corners, start{0};
    start.reserve(size_t(p.nFaces) + 1);
    for (unsigned f = 0; f < p.nFaces; ++f) {
        corners.insert(corners.end(), p.faces[f].index, p.faces[f].index + p.faces[f].count);
        start.push_back(static_cast<unsigned>(corners.size()));
    }
    vel::VelPolyhedron welded;
    Weld(p.vertexes, p.nVertexes, corners, start, welded);
    vel::swap(m_polyhedron, welded);
}

void CBasicPolyhedron::Triangulate()
{
    const vel::VelPolyhedron& p = m_polyhedron;
    std::vector<std::array<unsigned, 3>> triangles;
    triangles.reserve(p.nFaces * 2);
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const vel::Face& face = p.faces[f];
        if (face.count == 3) {
            triangles.push_back({face.index[0], face.index[1], face.index[2]});
            continue;
        }
        vel::VelPolygon polygon;
        if (!vel::projectFace(p, f, polygon) || polygon.count != face.count)
            return;
        vel::VelArray<::Set3<unsigned, unsigned, unsigned>> triples;
        if (!vel::triangulate(polygon, triples, vel::MaxMinTangent, false))
            return;
        for (unsigned t = 0; t < triples.count; ++t) {
            const auto& s = triples.items[t];
            triangles.push_back({face.index[s.a], face.index[s.b], face.index[s.c]});
        }
    }
    if (triangles.size() <= p.nFaces)
        return;
    vel::VelPolyhedron result;
    result.resizeVertexes(p.nVertexes, false);
    std::copy(p.vertexes, p.vertexes + p.nVertexes, result.vertexes);
    result.resizeFaces(static_cast<unsigned>(triangles.size()), false);
    for (size_t f = 0; f < triangles.size(); ++f)
        result.faces[f].copyFrom(triangles[f].data(), 3);
    result.initEdges();
    result.calcPlanes();
    vel::swap(m_polyhedron, result);
}

bool CBasicPolyhedron::Refine(double maxEdgeLength)
{
    if (!(maxEdgeLength > 0))
        return false;
    const vel::VelPolyhedron& p = m_polyhedron;
    std::vector<std::array<unsigned, 3>> faces;
    faces.reserve(p.nFaces);
    for (unsigned f = 0; f < p.nFaces; ++f) {
        if (p.faces[f].count != 3)
            return false;  // the caller triangulates first
        faces.push_back({p.faces[f].index[0], p.faces[f].index[1], p.faces[f].index[2]});
    }
    const unsigned originalVertices = p.nVertexes;
    std::vector<vel::Vector3> vertices(p.vertexes, p.vertexes + p.nVertexes);
    // Room for the growth that the edges' lengths suggest, reserved once.
    size_t estimate = 0;
    for (unsigned e = 0; e < p.nEdges; ++e) {
        const double length = Distance(vertices[p.edges[e].vertex0], vertices[p.edges[e].vertex1]);
        if (length >= maxEdgeLength)
            estimate += 2 * static_cast<size_t>(std::floor(length / maxEdgeLength));
    }
    vertices.reserve(vertices.size() + estimate);
    faces.reserve(faces.size() + estimate);

    // The vertices are welded already; a new midpoint is welded as it comes:
    // it takes the first vertex within the tolerance (the midpoint that a
    // neighbour made for the common edge, or the vertex that an earlier pass
    // put there), else it is the next vertex. Welding the whole polyhedron
    // after every pass gives the same vertices and faces.
    WeldGrid grid(vertices.capacity());
    for (unsigned i = 0; i < vertices.size(); ++i)
        grid.Add(vertices[i], i);
    auto weld = [&](const vel::Vector3& v) {
        unsigned found = grid.Find(vertices, v);
        if (found == vel::cNoIndex) {
            found = static_cast<unsigned>(vertices.size());
            vertices.push_back(v);
            grid.Add(v, found);
        }
        return found;
    };

    bool changed = false;
    for (;;) {
        // Faces appended in this pass wait for the next one; the vertices of
        // the pass's start keep their places.
        const size_t count = faces.size();
        bool split = false;
        for (size_t i = 0; i < count; ++i) {
            const std::array<unsigned, 3> loop = faces[i];
            // The longest edge, the first of equally long ones.
            double longest = -1;
            int which = 0;
            for (int k = 0; k < 3; ++k) {
                const double length = Distance(vertices[loop[k]], vertices[loop[(k + 1) % 3]]);
                if (length > longest) {
                    longest = length;
                    which = k;
                }
            }
            if (!(longest > maxEdgeLength))
                continue;
            const unsigned h = loop[which], m = loop[(which + 1) % 3];
            unsigned c = vel::cNoIndex;
            for (int k = 0; k < 3 && c == vel::cNoIndex; ++k)
                if (loop[k] != h && loop[k] != m)
                    c = loop[k];
            if (c == vel::cNoIndex)
                continue;
            const unsigned g = weld((vertices[h] + vertices[m]) * 0.5);
            faces[i] = {h, g, c};
            faces.push_back({g, m, c});
            split = true;
        }
        if (!split)
            break;
        changed = true;
    }

    if (changed) {
        vel::VelPolyhedron result;
        result.resizeVertexes(static_cast<unsigned>(vertices.size()), false);
        std::copy(vertices.begin(), vertices.end(), result.vertexes);
        result.resizeFaces(static_cast<unsigned>(faces.size()), false);
        for (size_t f = 0; f < faces.size(); ++f)
            result.faces[f].copyFrom(faces[f].data(), 3);
        result.initEdges();
        result.calcPlanes();
        vel::swap(m_polyhedron, result);
    }
    if (m_polyhedron.nVertexes > originalVertices)
        RoundToFloat();
    return true;
}

void CBasicPolyhedron::Transform(const double matrix[16])
{
    for (unsigned i = 0; i < m_polyhedron.nVertexes; ++i) {
        vel::Vector3& v = m_polyhedron.vertexes[i];
        const double in[4] = {v.x, v.y, v.z, 1.0};
        double out[3];
        for (int r = 0; r < 3; ++r)
            out[r] = matrix[4 * r] * in[0] + matrix[4 * r + 1] * in[1] + matrix[4 * r + 2] * in[2] +
                     matrix[4 * r + 3] * in[3];
        v = vel::Vector3(out[0], out[1], out[2]);
    }
    m_polyhedron.calcPlanes();
}

void CBasicPolyhedron::Scale(double factor)
{
    for (unsigned i = 0; i < m_polyhedron.nVertexes; ++i)
        m_polyhedron.vertexes[i] *= factor;
    m_polyhedron.calcPlanes();
}

void CBasicPolyhedron::GetPolyhedron(vel::VelPolyhedron& out) const { out = m_polyhedron; }

void CBasicPolyhedron::Clear() { m_polyhedron.clear(); }

void CBasicPolyhedron::RoundToFloat()
{
    for (unsigned i = 0; i < m_polyhedron.nVertexes; ++i) {
        vel::Vector3& v = m_polyhedron.vertexes[i];
        v = vel::Vector3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
    }
}

void CBasicPolyhedron::CreateModel(vk::ITriModelFactory* factory, osg::Group* group, vk::ITriModel** out) const
{
    vk::ITriModel* model = nullptr;
    if (factory->Create(group, "Model", &model) != 0)
        MESHDIFF_THROW_STDOUT(kNoModel);
    if (out == nullptr) {
        if (model != nullptr)
            model->Release();
        MESHDIFF_THROW_STDOUT(kNoOut);
    }
    *out = model;
}

void CBasicPolyhedron::Convert(vk::ITriModelFactory* factory, vk::ITriModel** out)
{
    const vel::VelPolyhedron& p = m_polyhedron;
    std::printf("Vert:%uFace:%uEdge:%u\n", p.nVertexes, p.nFaces, p.nEdges);
    if (factory == nullptr)
        MESHDIFF_THROW_STDOUT(kNoFactory);
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3dArray> vertices = new osg::Vec3dArray(p.nVertexes);
    for (unsigned i = 0; i < p.nVertexes; ++i)
        (*vertices)[i].set(p.vertexes[i].x, p.vertexes[i].y, p.vertexes[i].z);
    geometry->setVertexArray(vertices);
    osg::ref_ptr<osg::Vec3dArray> normals = new osg::Vec3dArray;
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const vel::Face& face = p.faces[f];
        geometry->addPrimitiveSet(new osg::DrawElementsUInt(GL_POLYGON, face.index, face.index + face.count));
        osg::Vec3 n(face.plane.norm.x, face.plane.norm.y, face.plane.norm.z);
        if (n.length() > 0)
            n.normalize();
        normals->push_back(osg::Vec3d(n));
    }
    geometry->setNormalArray(normals, osg::Array::BIND_PER_PRIMITIVE_SET);
    osg::ref_ptr<osg::Vec3Array> colours = new osg::Vec3Array;
    colours->push_back(osg::Vec3(255, 255, 255));
    geometry->setColorArray(colours, osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    osg::ref_ptr<osg::Group> group = new osg::Group;
    group->addChild(geode);
    CreateModel(factory, group, out);
}

osg::ref_ptr<osg::Group> CBasicPolyhedron::BuildOptimizedGraph(bool stripify) const
{
    const vel::VelPolyhedron& p = m_polyhedron;
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array(p.nVertexes);
    for (unsigned i = 0; i < p.nVertexes; ++i)
        (*vertices)[i].set(p.vertexes[i].x, p.vertexes[i].y, p.vertexes[i].z);
    geometry->setVertexArray(vertices);
    std::vector<vel::Vector3> sums(p.nVertexes, vel::Vector3(0, 0, 0));
    // One set per face, in face order: a triangle as GL_TRIANGLES, any other
    // loop as GL_POLYGON. The list goes into the geometry as a whole: added
    // set by set, or through setPrimitiveSetList, each set would look
    // through all the sets before it for an element buffer to share, which
    // takes minutes for a refined model of a few hundred thousand faces.
    osg::Geometry::PrimitiveSetList sets;
    sets.reserve(p.nFaces);
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const vel::Face& face = p.faces[f];
        sets.push_back(new osg::DrawElementsUInt(face.count == 3 ? GL_TRIANGLES : GL_POLYGON, face.index,
                                                 face.index + face.count));
        // A face without a plane (all four numbers 1e300) would swamp the
        // normals of its corners, which would then all point along (1, 1, 1).
        if (face.plane.dist != vel::cUnset)
            for (unsigned k = 0; k < face.count; ++k)
                sums[face.index[k]] += face.plane.norm;
    }
    geometry->getPrimitiveSetList() = std::move(sets);
    geometry->dirtyGLObjects();
    geometry->dirtyBound();
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array(p.nVertexes);
    for (unsigned i = 0; i < p.nVertexes; ++i) {
        sums[i].normalize(1.0);
        (*normals)[i].set(sums[i].x, sums[i].y, sums[i].z);
    }
    geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    osg::ref_ptr<osg::Vec3Array> colours = new osg::Vec3Array;
    colours->push_back(osg::Vec3(255, 255, 255));
    geometry->setColorArray(colours, osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    geode->setUserValue("ModelType", std::string("Rough"));
    if (stripify) {
        osgUtil::TriStripVisitor stripper(nullptr);
        stripper.setCacheSize(16);
        stripper.stripify(*geometry);
    }
    osg::ref_ptr<osg::Group> group = new osg::Group;
    group->addChild(geode);
    return group;
}

void CBasicPolyhedron::ConvertOptimized(vk::ITriModelFactory* factory, bool stripify, vk::ITriModel** out)
{
    const vel::VelPolyhedron& p = m_polyhedron;
    std::printf("Vert:%uFace:%uEdge:%u\n", p.nVertexes, p.nFaces, p.nEdges);
    if (factory == nullptr)
        MESHDIFF_THROW_STDOUT(kNoFactory);
    osg::ref_ptr<osg::Group> group = BuildOptimizedGraph(stripify);
    CreateModel(factory, group, out);
}

}  // namespace meshdiff
