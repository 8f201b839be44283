/*
 * Rescales and projects vectors, takes signs and completes a vector to a frame.
 */
#include "Vector.h"

VECTOR VECTOR::fix(double length) const { return *this * (length / abs()); }

VECTOR VECTOR::project(const VECTOR& v) const { return *this * ((v | *this) / (*this | *this)); }

const VECTOR& getZeroVector()
{
    static const VECTOR zero(0, 0, 0);
    return zero;
}

int fsgn(double value)
{
    if (value > 0)
        return 1;
    if (value < 0)
        return -1;
    return 0;
}

void supplement_reper(const VECTOR& a, VECTOR& b, VECTOR& c)
{
    int k = 0;
    if (std::fabs(a.y) > std::fabs(a[k]))
        k = 1;
    if (std::fabs(a.z) > std::fabs(a[k]))
        k = 2;
    VECTOR t(0, 0, 0);
    // The sign goes on the axis after the largest component, so t is not parallel to a unless a is
    // zero.
    t[(k + 1) % 3] = fsgn(a[k]);
    b = (a & t).fix(1.0);
    c = a & b;
}
