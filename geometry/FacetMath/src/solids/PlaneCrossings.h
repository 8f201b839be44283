// Where a plane crosses the face loops of a polyhedron: the shared machinery of the
// section and of the cut.
//
// A crossing is named by an identity that does not depend on which face finds it:
// a crossing at a vertex by the vertex index, a crossing inside an edge by N + r,
// r being its record (N the vertex count). The record is made by the face that meets
// the edge first, under the key (face, loop position of the edge); the face across the
// edge, as the edge table tells, finds it through that key. The point is computed the
// same way from either side of the edge.
#pragma once

#include "FacetMath/Sets.h"
#include "FacetMath/VelPolyhedron.h"

#include <cstdint>
#include <vector>

namespace vel {
namespace solids {

// The plane divided by its dominant normal component, which becomes exactly +-1.
struct ScaledPlane {
    double n[3];
    double d;
    int axis;  // 0, 1 or 2

    // False for a normal with three zero components.
    bool assign(const Plane3& plane);
    // The vertex value with the dominant term added last.
    double value(const Vector3& p) const;
    // The point of the edge p -> q on the plane; sp and sq of opposite signs. The
    // weights are symmetric in p and q, so both directions give the same bits.
    Vector3 crossing(const Vector3& p, double sp, const Vector3& q, double sq) const;
};

struct FaceCrossing {
    double key;
    unsigned pos;  // loop position of the crossed edge
    unsigned id;   // crossing identity
};

using Segment = Set2<unsigned, unsigned>;  // a: down crossing, b: up crossing
using Chain = std::vector<Segment>;

// Finds and shares the crossings of one plane with the faces of one polyhedron.
class CrossingTable {
public:
    CrossingTable(const VelPolyhedron& p, const ScaledPlane& plane);

    const std::vector<double>& values() const { return values_; }
    const std::vector<Vector3>& points() const { return points_; }  // of the edge records
    Vector3 point(unsigned id) const { return id < n_ ? p_.vertexes[id] : points_[id - n_]; }

    // The up and down crossings of face f in loop order; false when the face across an
    // edge met it first but holds no record for it (a stale edge table), or when the
    // crossings do not pair up (only for values that are not numbers). Faces are taken
    // in index order.
    bool faceCrossings(unsigned f, std::vector<FaceCrossing>& up, std::vector<FaceCrossing>& down);
    // Orders the crossings of a face cut more than once along the cut line and appends
    // its segments (k-th down to k-th up); false when the direction is exactly zero.
    bool pairCrossings(std::vector<FaceCrossing>& up, std::vector<FaceCrossing>& down, std::vector<Segment>& segments);

private:
    // The identity of the crossing inside the edge of face f at loop position j, from p to q.
    bool edgeCrossing(unsigned f, unsigned j, unsigned p, unsigned q, unsigned& id);
    // The face on the other side of the edge at loop position j of face f; cNoIndex for none.
    unsigned across(unsigned f, unsigned j) const;

    const VelPolyhedron& p_;
    const ScaledPlane& plane_;
    unsigned n_;
    std::vector<double> values_;
    std::vector<Vector3> points_;
    std::vector<std::uint64_t> keys_;  // of the records, ascending as faces come in order
};

// Joins segments (b of one = a of the next) into closed contours, in the order of the
// chaining; what stays open is dropped.
void chainSegments(std::vector<Segment>& segments, std::vector<Chain>& closed);

// Stable insertion sort by ascending key.
void insertionSortByKey(std::vector<FaceCrossing>& v);

}  // namespace solids
}  // namespace vel
