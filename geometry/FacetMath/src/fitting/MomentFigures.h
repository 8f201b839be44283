// Solids from principal moments, used by the polyhedron fits.
#pragma once

#include "FacetMath/fitting/Moments.h"

namespace vel {

// The uniform solid ellipsoid with the same second moments, and the box the same
// formula gives with the box's own constant; undefined when a moment is 0 (flat or
// linear body) or the semi-axes leave the range of doubles.
Def<Ellipsoid3> makeEllipsoidByMoment(const Moment3& m);
Def<Parallelepiped3> makeParallelepipedByMoment(const Moment3& m);

// L2 line and plane through the centre of the moments.
Def<Line3> lineByMoment(const Def<Moment3>& m);
Def<Plane3> planeByMoment(const Def<Moment3>& m);

}  // namespace vel
