// Exact constructions of circles and spheres through points and tangent to lines and
// planes, signed distances to axis-aligned ellipses and ellipsoids, and volumes.
// Lines and planes are oriented: a tangent circle or sphere lies on the negative side
// of each (its centre has signed distance -r); their normals are read as unit vectors.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Line2.h"
#include "FacetMath/Plane3.h"
#include "FacetMath/numeric/MathFunc.h"

namespace vel {

// F(t) = sum c_i / (t e_i + 1)^2 - 1 with e_i = 1/a_i^2 and c_i = x_i^2 e_i: its root is
// the Lagrange parameter of the point of the ellipse nearest to x.
class FACETMATH_API EllipseDistance : public Func1::MathFunc1<double, double> {
public:
    EllipseDistance(double a, double b, const Vector2& x);
    double operator()(double t) const override;
    double e1, e2, c1, c2;
};

// The same for an ellipsoid; terms with c_i <= 0 are left out.
class FACETMATH_API EllipsoidDistance : public Func1::MathFunc1<double, double> {
public:
    EllipsoidDistance(double a, double b, double c, const Vector3& x);
    double operator()(double t) const override;
    double e1, e2, e3, c1, c2, c3;
};

FACETMATH_API Def<Circle2> circleBy3Points(const Vector2& p1, const Vector2& p2, const Vector2& p3);
// Circles tangent to the line through A and B; returns how many were written to out (0..2).
FACETMATH_API unsigned circleByLineAnd2Points(const Line2& line, const Vector2& A, const Vector2& B,
                                              Circle2* const out);
// Circles tangent to both lines through P; 0..2 written to out.
FACETMATH_API unsigned circleBy2LinesAndPoint(const Line2& l1, const Line2& l2, const Vector2& P, Circle2* const out);
FACETMATH_API Def<Circle2> circleBy3Lines(const Line2& l1, const Line2& l2, const Line2& l3);

// The sphere through three points with its centre in their plane.
FACETMATH_API Def<Sphere3> sphereBy3Points(const Vector3& p1, const Vector3& p2, const Vector3& p3);
FACETMATH_API bool sphereBy3PointsSq(const Vector3& p1, const Vector3& p2, const Vector3& p3, Vector3& centre,
                                     double& r2);
FACETMATH_API Def<Sphere3> sphereBy4Points(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);
FACETMATH_API bool sphereBy4PointsSq(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4,
                                     Vector3& centre, double& r2);
FACETMATH_API Def<Sphere3> sphereBy4Planes(const Plane3& p1, const Plane3& p2, const Plane3& p3, const Plane3& p4);

// Signed distance to x^2/a^2 + y^2/b^2 = 1 (positive outside) with the nearest point.
FACETMATH_API Def<double> distanceToEllipse(double a, double b, const Vector2& x, Vector2& nearest);
FACETMATH_API Def<double> distanceToEllipsoid(double a, double b, double c, const Vector3& x, Vector3& nearest);

FACETMATH_API double volume(const Sphere3& s);
FACETMATH_API double volume(const Ellipsoid3& e);
FACETMATH_API double volume(const Parallelepiped3& p);
FACETMATH_API double volume(const Cylinder3& c);
FACETMATH_API double volume(const Cone3& c);

}  // namespace vel
