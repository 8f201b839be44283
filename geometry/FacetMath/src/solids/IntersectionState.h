// The working state of one intersection of two solids and the step that advances it.
// The work runs in phases over one state object, a bounded amount per step:
//   1  cut one face of the second solid by the first (one face a step)
//   2  park the first pass's faces, exchange the solids
//   3  cut one face of the first solid by the second (one face a step)
//   4  merge the faces of the two passes that lie in one plane; 9 when neither pass
//      produced a face
//   5  size the result's face records
//   6  weld one face's vertexes and write its loop (one face a step)
//   7  write the result's vertex array
//   8  the finishing repair, which pairs the edges and cleans the result; done
//   9  done, the result empty
// Exported for its test, which follows the phases step by step.
#pragma once

#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/planar/SegmentContours.h"
#include "solids/CoplanarMerge.h"
#include "solids/PointWeld.h"
#include "solids/PolyhedronRepair.h"
#include "solids/WorkPolyhedron.h"

#include <memory>
#include <vector>

namespace vel {
namespace intersection {

struct CutWork;  // the search structures of the two passes

// The working copy of one input as the passes read it: its 16-bit loops with their
// lengths, its 16-bit edges, its vertexes and planes.
struct FACETMATH_API WorkSolid {
    struct Loop {
        unsigned count;
        const std::uint16_t* index;
        const Plane3& plane;
    };
    explicit WorkSolid(const VelPolyhedron& p);
    ~WorkSolid();
    WorkSolid(const WorkSolid&) = delete;
    WorkSolid& operator=(const WorkSolid&) = delete;

    WorkPolyhedron copy;
    unsigned nVertexes, nEdges, nFaces;
    const Vector3* vertexes;
    const LegacyEdge* edges;
    std::vector<Loop> faces;
};

struct FACETMATH_API IntersectionState {
    // At the start current is the working copy of the second solid and other that of the
    // first, as the passes take them: the second solid's faces are cut first. Inputs of
    // more than 65,536 vertexes or faces are not copied: 16-bit indices cut short would
    // join faces to the wrong vertexes, and the work ends at the first step, empty and
    // with fits false.
    IntersectionState(const VelPolyhedron& a, const VelPolyhedron& b);
    ~IntersectionState();
    IntersectionState(const IntersectionState&) = delete;
    IntersectionState& operator=(const IntersectionState&) = delete;

    int phase = 1;
    // False when an input, or the result the finishing repair rebuilt, outgrew the 16-bit
    // indices: the result is then empty although the solids may well overlap.
    bool fits = true;
    unsigned faceCounter = 0;  // the next face of current (phases 1 and 3) or of the result (6)
    std::unique_ptr<WorkSolid> copyA, copyB;
    const WorkSolid* current = nullptr;
    const WorkSolid* other = nullptr;
    // The faces cut in the pass under way, in the order they were made, and the first
    // pass's faces while the second runs. From phase 4 on faces holds the faces still to
    // be written, the next one last.
    std::vector<Gran> faces, parked;
    // Spare segments: the cut takes its chords, face polygons and contours from here and
    // gives them back, so that a face allocates only when the pool runs short.
    OList pool;
    PointWeld vertexIndex{true};
    // Made in phase 5: the half-edges of the faces written, paired as each face is.
    HalfEdgeTable halfEdgeTable;
    // The result's faces as phase 6 writes them (a face without a loop has an empty one)
    // and the solid the finishing repair makes of them.
    std::vector<std::vector<unsigned>> loops;
    std::vector<Plane3> planes;
    std::vector<Vector3> vertexes;
    WorkPolyhedron result;
    std::unique_ptr<CutWork> work;
};

// Advances the state by one step; 1 when the work is complete, else 0.
FACETMATH_API int intersectionStep(IntersectionState& state);

// The welded loop of one face with its repeated entries dropped: an immediate repeat or
// a spike vanishes; a longer part between two visits of one vertex is set aside and used
// only when less than two entries are left.
FACETMATH_API std::vector<unsigned> cleanLoop(std::vector<unsigned> loop);

}  // namespace intersection
}  // namespace vel
