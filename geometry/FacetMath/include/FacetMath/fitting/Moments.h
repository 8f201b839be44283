// Centres of mass and second moments of point sets, weighted points, rods, polygons
// and solids, and the uniform figures that share a body's principal second moments.
// Nothing is normalised by mass: a moment is the plain sum or integral.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Line2.h"
#include "FacetMath/Plane3.h"
#include "FacetMath/Segment2.h"
#include "FacetMath/Segment3.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

// Principal second moments in the plane. A moment belongs to the line through o
// along its axis: axis1 is the direction of greatest extent, moment1 <= moment2,
// axis1 = (-axis2.y, axis2.x).
struct Moment2 {
    Vector2 axis1, axis2;
    double moment1 = cUnset, moment2 = cUnset;
    Vector2 o;
};

// Principal second moments in space. A moment belongs to the plane through o normal
// to its axis: axis1 is the direction of least extent; moments ascending.
struct Moment3 {
    Vector3 axis1, axis2, axis3;
    double moment1 = cUnset, moment2 = cUnset, moment3 = cUnset;
    Vector3 o;
};

FACETMATH_API Def<Vector2> centerOfMass(const Vector2* p, unsigned n);
FACETMATH_API Def<Vector2> centerOfMass(const Vector2* p, double* w, unsigned n);
FACETMATH_API Def<Vector2> centerOfMass(const Segment2* s, unsigned n);
FACETMATH_API Def<Vector2> centerOfMass(const PolygonRef& poly);
FACETMATH_API Def<Vector3> centerOfMass(const Vector3* p, unsigned n);
FACETMATH_API Def<Vector3> centerOfMass(const Vector3* p, double* w, unsigned n);
FACETMATH_API Def<Vector3> centerOfMass(const Segment3* s, unsigned n);
FACETMATH_API Def<Vector3> centerOfMass(const VelPolyhedron& poly, unsigned face);
FACETMATH_API Def<Vector3> centerOfMass(const VelPolyhedron& poly);

// Second moments about a given line or plane; the stored normal is used unscaled.
FACETMATH_API Def<double> momentAboutLine(const Vector2* p, unsigned n, const Line2& l, NormType t);
FACETMATH_API Def<double> momentAboutLine(const Vector2* p, double* w, unsigned n, const Line2& l, NormType t);
FACETMATH_API Def<double> momentAboutLine(const Segment2* s, unsigned n, const Line2& l, NormType t);
FACETMATH_API Def<double> momentAboutLine(const PolygonRef& poly, const Line2& l, NormType t);
FACETMATH_API Def<double> momentAboutPlane(const Vector3* p, unsigned n, const Plane3& pl, NormType t);
FACETMATH_API Def<double> momentAboutPlane(const Vector3* p, double* w, unsigned n, const Plane3& pl, NormType t);
FACETMATH_API Def<double> momentAboutPlane(const Segment3* s, unsigned n, const Plane3& pl, NormType t);
FACETMATH_API Def<double> momentAboutPlane(const VelPolyhedron& poly, unsigned face, const Plane3& pl, NormType t);
FACETMATH_API Def<double> momentAboutPlane(const VelPolyhedron& poly, const Plane3& pl, NormType t);

// Principal second moments about the centre of mass.
FACETMATH_API Def<Moment2> momentAboutCenter2(const Vector2* p, unsigned n);
FACETMATH_API Def<Moment2> momentAboutCenter2(const Vector2* p, double* w, unsigned n);
FACETMATH_API Def<Moment2> momentAboutCenter2(const Segment2* s, unsigned n);
FACETMATH_API Def<Moment2> momentAboutCenter2(const PolygonRef& poly);
FACETMATH_API Def<Moment3> momentAboutCenter2(const Vector3* p, unsigned n);
FACETMATH_API Def<Moment3> momentAboutCenter2(const Vector3* p, double* w, unsigned n);
FACETMATH_API Def<Moment3> momentAboutCenter2(const Segment3* s, unsigned n);
FACETMATH_API Def<Moment3> momentAboutCenter2(const VelPolyhedron& poly, unsigned face);
FACETMATH_API Def<Moment3> momentAboutCenter2(const VelPolyhedron& poly);

// The uniform ellipse / rectangle with the same second moments. A moment without
// mass (larger moment 0) or an unset one gives a figure with every field unset.
FACETMATH_API Ellipse2 makeEllipseByMoment(const Moment2& m);
FACETMATH_API Rectangle2 makeRectangleByMoment(const Moment2& m);

}  // namespace vel
