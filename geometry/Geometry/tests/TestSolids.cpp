/*
 * Builds POLYHEDRON records from plain corner lists and lends test loops to them. Cube, LPrism,
 * RoundStone and Placed only work out corners and open loops; MakeSolid stores them and then takes
 * each plane from NewellNormal, which reads the stored loops and so must run after SetFaces. A
 * stored loop repeats its first corner at the end, so its corner count is LoopLength minus one.
 */
#include "TestSolids.h"

#include "PolyhedrEx.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace geometrytest {

VECTOR NewellNormal(const POLYHEDRON& p, int face)
{
    const int corners = p.LoopLength(face) - 1;
    VECTOR n(0, 0, 0);
    for (int k = 0; k < corners; ++k) {
        const VECTOR& a = p.vertices[p.faces[face].loop[k]];
        const VECTOR& b = p.vertices[p.faces[face].loop[k + 1]];
        // The sum has twice the face's area as its length, so the face needs some area. A unit
        // square 0,0 1,0 1,1 0,1 at z = 0 adds 0, 0, 2 and 0 to z, giving +z.
        n += VECTOR((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return n / n.abs();
}

POLYHEDRON MakeSolid(const std::vector<VECTOR>& vertices, const std::vector<Loop>& faces)
{
    POLYHEDRON p;
    p.SetVertices(vertices);
    std::vector<std::uint16_t> entries;
    // One more start than there are faces: two four-corner loops give 0, 5, 10, the last being the
    // end of the entries.
    std::vector<int> starts{0};
    for (const Loop& loop : faces) {
        entries.insert(entries.end(), loop.begin(), loop.end());
        entries.push_back(static_cast<std::uint16_t>(loop.front()));
        starts.push_back(static_cast<int>(entries.size()));
    }
    p.SetFaces(newFaceArray(entries, starts), static_cast<int>(faces.size()));
    for (int f = 0; f < p.faceCount; ++f) {
        const VECTOR n = NewellNormal(p, f);
        // The offset puts the first corner on the plane: the cube's top has normal (0,0,1) and d =
        // -1.
        p.faces[f].plane = PLANE(n, -(n | vertices[faces[f][0]]));
    }
    return p;
}

POLYHEDRON Cube()
{
    return MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                     {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
}

POLYHEDRON LPrism()
{
    const double outline[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    std::vector<VECTOR> vertices;
    for (double z : {0.0, 1.0})
        for (const auto& c : outline)
            vertices.emplace_back(c[0], c[1], z);
    // The bottom runs backwards through the outline so that it faces down. In the sides, k = 5
    // wraps to {5, 0, 6, 11}.
    std::vector<Loop> faces{{5, 4, 3, 2, 1, 0}, {6, 7, 8, 9, 10, 11}};
    for (int k = 0; k < 6; ++k)
        faces.push_back({k, (k + 1) % 6, (k + 1) % 6 + 6, k + 6});
    return MakeSolid(vertices, faces);
}

POLYHEDRON RoundStone(int rings, int segments)
{
    const double pi = 3.14159265358979;
    std::vector<VECTOR> vertices;
    // Latitudes strictly between the poles; each ring is a horizontal polygon, so
    // every side face is a flat isosceles trapezoid.
    for (int r = 0; r < rings; ++r) {
        // The half step keeps a ring from shrinking to a point: four rings lie at -67.5, -22.5,
        // 22.5 and 67.5 degrees.
        const double latitude = -pi / 2 + pi * (r + 0.5) / rings;
        for (int s = 0; s < segments; ++s) {
            const double longitude = 2 * pi * s / segments;
            vertices.emplace_back(std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                                  0.8 * std::sin(latitude));
        }
    }
    std::vector<Loop> faces;
    Loop bottom, top;
    for (int s = segments - 1; s >= 0; --s)
        bottom.push_back(s);
    for (int s = 0; s < segments; ++s)
        top.push_back((rings - 1) * segments + s);
    faces.push_back(bottom);
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * segments + s, b = r * segments + (s + 1) % segments;
            faces.push_back({a, b, b + segments, a + segments});
        }
    faces.push_back(top);
    return MakeSolid(vertices, faces);
}

// The scale must be positive: a negative one mirrors the solid and leaves its planes inward.
POLYHEDRON Placed(const POLYHEDRON& p, double scale, const VECTOR& shift)
{
    std::vector<VECTOR> vertices;
    for (int i = 0; i < p.vertexCount; ++i)
        vertices.push_back(p.vertices[i] * scale + shift);
    std::vector<Loop> loops(p.faceCount);
    // The closing entry is left out because MakeSolid appends its own.
    for (int f = 0; f < p.faceCount; ++f)
        loops[f].assign(p.faces[f].loop, p.faces[f].loop + p.LoopLength(f) - 1);
    return MakeSolid(vertices, loops);
}

GuardedLoop::GuardedLoop(const std::vector<std::uint16_t>& entries) : m_pageSize(sysconf(_SC_PAGESIZE))
{
    m_pages = mmap(nullptr, 2 * m_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_pages == MAP_FAILED || mprotect(static_cast<char*>(m_pages) + m_pageSize, m_pageSize, PROT_NONE) != 0)
        throw std::runtime_error("no guard page");
    // Counting back from the page boundary puts the last entry against it; five entries start 10
    // bytes before. They must fit in the one writable page.
    m_entries = reinterpret_cast<std::uint16_t*>(static_cast<char*>(m_pages) + m_pageSize) - entries.size();
    std::memcpy(m_entries, entries.data(), entries.size() * sizeof(std::uint16_t));
}

GuardedLoop::~GuardedLoop() { munmap(m_pages, 2 * m_pageSize); }

TetrahedronWithLoop::TetrahedronWithLoop(std::uint16_t* loop)
    : m_record(MakeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}})),
      m_own(m_record.faces[0].loop)
{
    m_record.faces[0].loop = loop;
}

// The record gets its own loop back before its destructor runs, so the lent one stays with its
// owner.
TetrahedronWithLoop::~TetrahedronWithLoop() { m_record.faces[0].loop = m_own; }

}  // namespace geometrytest
