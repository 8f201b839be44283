// Abstract scalar functions of one, two and three arguments, the way the numeric
// routines receive the function they search, sum or rate. Derived functors live on
// the caller's stack and are destroyed through their own type, so the bases carry
// nothing but the call operator.
#pragma once

#include "FacetMath/Export.h"

namespace vel {

namespace Func1 {
template <class R, class A>
class FACETMATH_API MathFunc1 {
public:
    virtual R operator()(A x) const = 0;
};
}  // namespace Func1

namespace Func2 {
template <class R, class A, class B>
class FACETMATH_API MathFunc2 {
public:
    virtual R operator()(A a, B b) const = 0;
};

// The measures of a figure from two of its sizes: the sum (a perimeter, up to a
// factor) and the product (an area).
template <class T>
class Sum : public MathFunc2<T, T, T> {
public:
    T operator()(T a, T b) const override { return a + b; }
};

template <class T>
class Mul : public MathFunc2<T, T, T> {
public:
    T operator()(T a, T b) const override { return a * b; }
};
}  // namespace Func2

namespace Func3 {
// Rates a triangle given by three vertex indices.
template <class R, class A, class B, class C>
class FACETMATH_API MathFunc3 {
public:
    virtual R operator()(A i, B j, C k) const = 0;
};
}  // namespace Func3

}  // namespace vel
