// Solids the tests and the benchmark build as POLYHEDRON records: faces listed
// counter-clockwise seen from outside, planes outward (Newell's normal).
#pragma once

#include "Polyhedron.h"

#include <cstdint>
#include <vector>

namespace geometrytest {

using Loop = std::vector<int>;

// A record from vertices and loops; planes from the corner order.
POLYHEDRON MakeSolid(const std::vector<VECTOR>& vertices, const std::vector<Loop>& faces);
// The unit cube: 8 vertices, 6 squares.
POLYHEDRON Cube();
// A prism over an L-shaped outline (six corners, one reflex) of height 1.
POLYHEDRON LPrism();
// A faceted round stone: rings x segments, quadrilateral sides and two flat polygonal
// caps of `segments` corners each; (rings - 1) * segments + 2 faces.
POLYHEDRON RoundStone(int rings, int segments);
// The solid scaled about the origin, then moved; planes made again.
POLYHEDRON Placed(const POLYHEDRON& p, double scale, const VECTOR& shift);
// The outward unit normal of a face from its corners.
VECTOR NewellNormal(const POLYHEDRON& p, int face);

// Loop entries that end right in front of a page that cannot be read: a reader that
// goes one entry past them stops the program there.
class GuardedLoop {
public:
    explicit GuardedLoop(const std::vector<std::uint16_t>& entries);
    ~GuardedLoop();
    GuardedLoop(const GuardedLoop&) = delete;
    GuardedLoop& operator=(const GuardedLoop&) = delete;
    std::uint16_t* Entries() const { return m_entries; }

private:
    void* m_pages = nullptr;
    long m_pageSize = 0;
    std::uint16_t* m_entries = nullptr;
};

// The tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) whose face 0 takes the given
// loop for the time the record lives, which must not free it.
class TetrahedronWithLoop {
public:
    explicit TetrahedronWithLoop(std::uint16_t* loop);
    ~TetrahedronWithLoop();
    TetrahedronWithLoop(const TetrahedronWithLoop&) = delete;
    TetrahedronWithLoop& operator=(const TetrahedronWithLoop&) = delete;
    const POLYHEDRON* Get() const { return &m_record; }

private:
    POLYHEDRON m_record;
    std::uint16_t* m_own;
};

}  // namespace geometrytest
