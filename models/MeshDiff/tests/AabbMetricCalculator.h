// TEST DOUBLE of the cavity analysis's polyhedron metric calculator, which
// has not landed yet: signed point-to-surface distances over CGAL's AABB
// tree. The sign comes from the normal of the nearest face, which is right
// for the convex and gently curved stones that the tests and the benchmark
// compare.
#pragma once

#include <InclusionScan/IPolyhedron.h>
#include <qvl/helpers/Ref.h>

namespace meshdiff::testing {

// A new calculator with one reference for the caller.
qvl::Ref<InclusionScan::IPolyhedronMetricCalculator> MakeAabbMetricCalculator();

}  // namespace meshdiff::testing
