// Counted arrays of owning polygons.
#include "FacetMath/VelPolygonArray.h"

#include "frame/CountedArray.h"

#include <algorithm>

namespace vel {

// count is the part in use and capacity the number of polygons allocated: n = 2 with reserved = 8
// gives 2 and 8. Each initialiser works out the maximum itself, so none depends on the order of
// the members.
VelPolygonArray::VelPolygonArray(unsigned n, unsigned reserved)
    : items(detail::newCountedArray<VelPolygon>(std::max(n, reserved))), count(n), capacity(std::max(n, reserved))
{
}

VelPolygonArray::~VelPolygonArray() { detail::deleteCountedArray(items); }

void VelPolygonArray::reserve(unsigned n, bool keep) { detail::reserveCounted(*this, n, keep); }

VelPolygon3Array::VelPolygon3Array(unsigned n, unsigned reserved)
    : items(detail::newCountedArray<VelPolygon3>(std::max(n, reserved))), count(n), capacity(std::max(n, reserved))
{
}

VelPolygon3Array::~VelPolygon3Array() { detail::deleteCountedArray(items); }

void VelPolygon3Array::reserve(unsigned n, bool keep) { detail::reserveCounted(*this, n, keep); }

}  // namespace vel
