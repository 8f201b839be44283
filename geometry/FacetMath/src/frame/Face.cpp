// Faces of a polyhedron: vertex loops with their planes.
#include "FacetMath/Face.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vel {

namespace {

// An empty loop is a null pointer; velDeallocate accepts that, as free does.
unsigned* newLoop(unsigned n) { return n ? velAllocateArray<unsigned>(n) : nullptr; }

}  // namespace

// The size is taken from f and not from the new count, so the order in which the members are
// initialised does not matter.
Face::Face(const Face& f) : index(newLoop(f.count)), count(f.count), plane(f.plane)
{
    std::copy(f.index, f.index + f.count, index);
}

Face::~Face() { velDeallocate(index); }

Face& Face::operator=(const Face& f)
{
    if (this == &f)
        return *this;
    if (count != f.count) {
        // The new loop is allocated before the old one is freed, so a bad_alloc leaves this face
        // unchanged.
        unsigned* fresh = newLoop(f.count);
        velDeallocate(index);
        index = fresh;
        count = f.count;
    }
    std::copy(f.index, f.index + f.count, index);
    plane = f.plane;
    return *this;
}

// Exchanges the loop pointers without allocating, so each loop still has one owner.
void swap(Face& a, Face& b)
{
    std::swap(a.index, b.index);
    std::swap(a.count, b.count);
    std::swap(a.plane, b.plane);
}

Face& Face::resize(unsigned n, bool keep)
{
    if (n == count)
        return *this;
    unsigned* fresh = newLoop(n);
    if (keep) {
        unsigned kept = std::min(count, n);
        std::copy(index, index + kept, fresh);
        // Growing from 3 to 5 with keep marks two places with cNoIndex; shrinking leaves nothing
        // to fill. Without keep the contents must be written by the caller.
        std::fill(fresh + kept, fresh + n, cNoIndex);
    }
    velDeallocate(index);
    index = fresh;
    count = n;
    return *this;
}

Face& Face::copyFrom(const unsigned* p, unsigned n)
{
    if (!p)
        return *this;
    if (n != count) {
        unsigned* fresh = newLoop(n);
        std::copy(p, p + n, fresh);  // p may point into the old loop
        velDeallocate(index);
        index = fresh;
        count = n;
    } else {
        std::copy(p, p + n, index);
    }
    return *this;
}

Face& Face::calcPlane(const Vector3* vertexes)
{
    // Clearing the plane first means a degenerate loop ends with a default plane, not its old one.
    plane = Plane3();
    if (count <= 2)
        return *this;
    // Newell's normal; a loop whose area vanishes against its size gets no plane.
    Vector3 n(0, 0, 0), c(0, 0, 0);
    double s = 0;
    for (unsigned k = 0; k < count; ++k) {
        const Vector3& p = vertexes[index[k]];
        const Vector3& q = vertexes[index[(k + 1) % count]];
        n += p % q;
        s += (p - q).qmod();
        c += p;
    }
    double nn = n.qmod();
    // Both sides grow with the fourth power of length, so the test does not depend on scale. A 1
    // by h rectangle has nn = 4h² and s near 2, and gets a plane for h above about 1e-11.
    if (nn > 1e-22 * s * s) {
        plane.norm = n / std::sqrt(nn);
        // The plane passes through the mean of the vertices, which spreads the error of a loop
        // that is not quite flat.
        plane.dist = -(plane.norm * c) / count;
    }
    return *this;
}

}  // namespace vel
