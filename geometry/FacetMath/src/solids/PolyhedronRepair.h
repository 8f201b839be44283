// The doctor's repair with the finishing tolerance open: inside the library the
// intersection of two solids ends with it at 0.001, so that the tiny triangles its
// welds leave at corners where three faces almost meet collapse to one vertex.
#pragma once

#include "FacetMath/VelPolyhedron.h"
#include "solids/WorkPolyhedron.h"

#include <cstddef>
#include <vector>

namespace vel {

// The half-edges of the faces written so far that no face has run back along yet, each
// waiting at its first vertex. A face registered pairs its half-edges with the waiting
// ones that run back along them; the rest wait for a later face.
class HalfEdgeTable {
public:
    struct HalfEdge {
        unsigned from, to, face;
    };

    HalfEdgeTable() = default;
    // Room for loops naming vertexes below vertexSlots.
    explicit HalfEdgeTable(std::size_t vertexSlots) : head_(vertexSlots, cNoIndex), tail_(vertexSlots, cNoIndex) {}

    std::size_t vertexSlots() const { return head_.size(); }
    // The faces registered so far.
    unsigned faces() const { return faces_; }

    // Registers the closed loop of n entries (the last running back to the first) as
    // face number face. A step from a vertex to itself has no direction and is passed over.
    template <class Index>
    void registerHalfEdges(const Index* loop, std::size_t n, unsigned face)
    {
        ++faces_;
        for (std::size_t k = 0; k < n; ++k) {
            const unsigned a = loop[k], b = loop[(k + 1) % n];
            if (a == b)
                continue;
            unsigned* link = &head_[b];
            unsigned last = cNoIndex;
            while (*link != cNoIndex && waiting_[*link].edge.to != a) {
                last = *link;
                link = &waiting_[*link].next;
            }
            if (*link != cNoIndex) {
                if (tail_[b] == *link)
                    tail_[b] = last;
                *link = waiting_[*link].next;
                continue;
            }
            const unsigned at = unsigned(waiting_.size());
            waiting_.push_back(Waiting{HalfEdge{a, b, face}, cNoIndex});
            (tail_[a] == cNoIndex ? head_[a] : waiting_[tail_[a]].next) = at;
            tail_[a] = at;
        }
    }

    // visit(half-edge) for every half-edge still waiting, by first vertex, each vertex's
    // in the order they came.
    template <class Visit>
    void forEachWaiting(Visit visit) const
    {
        for (std::size_t v = 0; v < head_.size(); ++v)
            for (unsigned at = head_[v]; at != cNoIndex; at = waiting_[at].next)
                visit(waiting_[at].edge);
    }

private:
    // The waiting half-edges of each vertex in lists through one array.
    struct Waiting {
        HalfEdge edge;
        unsigned next;
    };
    std::vector<Waiting> waiting_;
    std::vector<unsigned> head_, tail_;
    unsigned faces_ = 0;
};

// As doctorPolyhedron; with tolerance > 0 the triangles whose three neighbours' planes
// meet within the tolerance of the triangle's own plane are collapsed to that point.
void repairPolyhedron(const VelPolyhedron& in, VelPolyhedron& out, double tolerance);
// The same for the polyhedron of these vertexes, loops (indices below the vertex count)
// and planes, taken over without copying, into the working form; out is empty when
// there is no loop. With halfEdges, the loops' half-edges have been registered there
// face by face, in order, as they were written. False when the vertexes, or the repaired
// solid's vertexes, edges or faces, are more than 16-bit numbers name: out is then empty
// although the loops held a solid.
bool repairLoops(std::vector<Vector3>&& vertexes, std::vector<std::vector<unsigned>>&& loops,
                 std::vector<Plane3>&& planes, WorkPolyhedron& out, double tolerance,
                 const HalfEdgeTable* halfEdges = nullptr);

}  // namespace vel
