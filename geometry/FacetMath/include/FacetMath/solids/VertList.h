// The linked solid: an editable boundary representation whose vertexes, edges and
// faces are list items, so that cuts and clean-up passes change the topology by
// relinking instead of rebuilding index arrays.
//
// A Bone (edge) runs from a to b in side1 and from b to a in side2; each of its two
// embedded incidences sits in the edge list of its side, in loop order. A spare solid
// can serve as a pool: items removed by an operation move there, and new items are
// taken from it before anything is allocated.
#pragma once

#include "FacetMath/KelpList.h"
#include "FacetMath/Conform3.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/solids/LegacyPolyhedron.h"

class Bone;
class Side;

class FACETMATH_API Vert : public SL::KelpItem {
public:
    Vert() = default;
    explicit Vert(const vel::Vector3& p) : position(p) {}
    vel::Vector3 position;
    double value = 0;  // scratch: the signed plane value during a cut
};

// One incidence of an edge on a face; only ever embedded in a Bone.
class FACETMATH_API BonePtr : public SL::KelpItem {
public:
    Bone* bone = nullptr;
    bool isFirst() const;
    Vert* start() const;
    Vert* end() const;
    // The side whose list holds this incidence, and the side across it.
    Side* owner() const;
    Side* across() const;
    void setOwner(Side* s);
};

class FACETMATH_API Bone : public SL::KelpItem {
public:
    Bone();
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;
    ~Bone() override;

    Vert* a = nullptr;
    Vert* b = nullptr;
    Side* side1 = nullptr;  // runs a -> b here
    Side* side2 = nullptr;  // runs b -> a here; null while only one face is known
    BonePtr incidence1;
    BonePtr incidence2;
};

using BonePtrList = SL::List<BonePtr>;

class FACETMATH_API Side : public SL::ListItem<BonePtrList> {
public:
    Side() = default;
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    // Half of (sum over the edges of start x end) . normal: the signed area.
    double area() const;

    int isCut = 0;
    vel::Plane3 plane;
};

class FACETMATH_API VertList : public SL::KelpItem {
public:
    VertList() = default;
    VertList(const VertList&) = delete;
    VertList& operator=(const VertList&) = delete;
    // Sides first, then edges, then vertexes: the sides' lists only borrow incidences.
    ~VertList() override;

    // Vertexes, edges, sides in that order; the lists are empty afterwards.
    void clear();
    // The axis box [-a, a] x [-b, b] x [-c, c]; empty when a side is not positive.
    void box(double a, double b, double c);
    // Keeps the part with n . x + d <= 0; removed items go to pool when given.
    void cut(const vel::Plane3& plane, VertList* pool);

    void removeDegreeTwoVertices();
    void removeDegenerateSides();
    void collapseSmallTriangles(double tolerance);
    void dissolveBackToBack(double tolerance);

    vel::VelPolyhedron& toPolyhedron(vel::VelPolyhedron& out);

    SL::List<Vert> verts;
    SL::List<Bone> bones;
    SL::List<Side> sides;
};

// Matrix form of a conformal transform: p -> scaled rows . p + shift.
struct FACETMATH_API ConformMatrix3 {
    explicit ConformMatrix3(const vel::Conform3& t);
    vel::Vector3 operator()(const vel::Vector3& p) const
    {
        return vel::Vector3(scaled[0] * p + shift.x, scaled[1] * p + shift.y, scaled[2] * p + shift.z);
    }
    double scale;
    vel::Vector3 rows[3];
    vel::Vector3 scaled[3];
    vel::Vector3 shift;
};

// The 2D frame of a plane with normal n: u = n.perpendicular(), w = n x u.
FACETMATH_API void planeAxes(const vel::Vector3& n, vel::Vector3& u, vel::Vector3& w);

// The outline of the solid seen along the first row of the transform, as the YZ
// coordinates of the transformed points, starting at the lowest untransformed z.
// Empty when the solid shows no outline.
FACETMATH_API void silhouette(const VertList& solid, const ConformMatrix3& m, VertList* pool, vel::VelPolygon& out);

// Cuts the loops out of an outline where two of its segments cross; the number cut.
FACETMATH_API unsigned removeLoops(vel::VelPolygon& polygon);

// The indexed polyhedron as a linked solid (faces back to back are removed).
FACETMATH_API void buildSolid(const vel::VelPolyhedron& p, VertList& solid);
FACETMATH_API void buildSolid(const vel::POLYHEDRON& p, VertList& solid);
// A new record of the solid, owned by the caller; an empty one when the solid has more
// vertexes, edges or faces than the record's 16 bits can number (65,535).
FACETMATH_API vel::POLYHEDRON* makePOLYHEDRON(VertList& solid);

namespace vel {
// The YZ outline of the polyhedron under the transform, simplified at 1e-5.
FACETMATH_API void projectPolyhedronYZ(const VelPolyhedron& p, const Conform3& t, VelPolygon& out);
}  // namespace vel
