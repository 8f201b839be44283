// Plain tuples and sort records shared by the algorithms.
#pragma once

namespace vel {

template <class A>
struct Set1 {
    A a;
};

template <class A, class B>
struct Set2 {
    A a;
    B b;
};

template <class A, class B, class C>
struct Set3 {
    A a;
    B b;
    C c;
};

template <class A, class B, class C, class D>
struct Set4 {
    A a;
    B b;
    C c;
    D d;
};

}  // namespace vel

// A sort key followed by its payload; ordered by the key alone.
template <class K, class V>
struct SortItem {
    K key;
    V value;
};
