// Intrusive doubly linked lists of the library's work structures. Items carry their
// own links and a virtual destructor, so they move between lists without copying or
// allocating, and a list can itself be an item of another list.
//
// Invariants: the current item is null exactly when the list is empty (or a walk has
// run past the last item); a list owns its items and deletes them on destruction.
#pragma once

#include "FacetMath/Export.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace SL {

class FACETMATH_API KelpItem {
public:
    // Value of id while the item has no number yet.
    static constexpr std::int64_t cNoId = -123456789;

    KelpItem() = default;
    // A copy carries the payload and the number, never the links.
    KelpItem(const KelpItem& o) : id(o.id) {}
    KelpItem& operator=(const KelpItem& o)
    {
        id = o.id;
        return *this;
    }
    virtual ~KelpItem();

    // Items live on the library heap; deleting one through its virtual destructor
    // gives the memory back there.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    KelpItem* prev = nullptr;
    KelpItem* next = nullptr;
    // A vertex, face or point number, a key index or a counter; written as a whole
    // 64-bit value so that readers of the low 32 bits see the same number.
    std::int64_t id = cNoId;
};

class Predicate2;

class FACETMATH_API KelpList : public KelpItem {
public:
    KelpList() = default;
    KelpList(const KelpList&) = delete;
    KelpList& operator=(const KelpList&) = delete;
    ~KelpList() override;

    // Forgets all items without deleting them (for a list whose items belong elsewhere).
    void init()
    {
        current = first = last = nullptr;
        count = 0;
    }
    bool empty() const { return first == nullptr; }

    // Deletes every item from the first through its virtual destructor; afterwards
    // current and first are null, last and count are left for the caller to reset.
    void deleteAll();
    // deleteAll followed by init: the list is empty and ready for reuse.
    void clear()
    {
        deleteAll();
        init();
    }

    // Puts item after the last one; it becomes current only when the list was empty.
    void append(KelpItem* item);
    // Links item directly after current and makes it current; into an empty list it goes
    // in as the only item.
    void insertAfterCurrent(KelpItem* item);
    // Links item directly before current and makes it current.
    void insertBeforeCurrent(KelpItem* item);
    // Unlinks the current item and returns it; current moves to the following item, or
    // to the preceding one when it was the last. Null for an empty list.
    KelpItem* removeCurrent();
    // Unlinks and deletes the current item; nothing when current is null.
    void deleteCurrent();
    // Takes this list's last (first) item and inserts it into target after target's
    // current item, where it becomes current. Nothing when this list has no current item.
    void moveLastToCurrent(KelpList& target);
    void moveFirstToCurrent(KelpList& target);

    // Transfers between lists and the stable merge sort: they only relink items.
    // Defined with the planar code (src/planar), which owns their behaviour.
    void moveCurrentBefore(KelpList& target);
    void moveCurrentAfter(KelpList& target);
    void moveCurrentToEnd(KelpList& target);
    void moveFirstNTo(unsigned n, KelpList& target);
    void moveLastNTo(unsigned n, KelpList& target);
    void moveAllToFront(KelpList& target);
    void moveAllToEnd(KelpList& target);
    void sort(const Predicate2& p);

    // Cursor walk.
    KelpItem* toFirst() { return current = first; }
    KelpItem* toLast() { return current = last; }
    KelpItem* toNext() { return current = current ? current->next : nullptr; }
    KelpItem* toPrev() { return current = current ? current->prev : nullptr; }

    KelpItem* current = nullptr;
    KelpItem* first = nullptr;
    KelpItem* last = nullptr;
    std::int32_t count = 0;

protected:
    // Unlinks item (an item of this list) and fixes first, last and count; current is
    // not touched.
    void unlink(KelpItem* item);
};

// Typed view of a list whose items are all of type T.
template <class T>
class List : public KelpList {
public:
    T* cur() const { return static_cast<T*>(current); }
    T* top() const { return static_cast<T*>(first); }
    T* bottom() const { return static_cast<T*>(last); }
    static T* nextOf(const T* item) { return static_cast<T*>(item->next); }
    static T* prevOf(const T* item) { return static_cast<T*>(item->prev); }
};

// An item with a value; Item<double> keeps a point index in id and the key in value.
template <class T>
class Item : public KelpItem {
public:
    Item() = default;
    explicit Item(const T& v) : value(v) {}
    T value{};
};

namespace detail {
template <class T>
struct ValueHolder {
    T value{};
};
template <class T, bool isList = std::is_base_of_v<KelpList, T>, bool isClass = std::is_class_v<T>>
struct ListItemBase;
// An item that is also a list: its items belong to other owners.
template <class T, bool isClass>
struct ListItemBase<T, true, isClass> : T {
    ~ListItemBase() { this->init(); }
};
// An item whose record (an index pair, a single index) follows the header.
template <class T>
struct ListItemBase<T, false, true> : KelpItem, T {
};
template <class T>
struct ListItemBase<T, false, false> : KelpItem, ValueHolder<T> {
};
}  // namespace detail

template <class T>
class ListItem : public detail::ListItemBase<T> {
public:
    ListItem() = default;
};

// Ordering of two list items: may a stand before b.
class FACETMATH_API Predicate2 {
public:
    virtual ~Predicate2();
    virtual bool operator()(const KelpItem* a, const KelpItem* b) const = 0;
};

// Ascending by an outside table of doubles indexed by the items' id.
class FACETMATH_API Double123Sorter : public Predicate2 {
public:
    explicit Double123Sorter(const double* v) : values(v) {}
    bool operator()(const KelpItem* a, const KelpItem* b) const override;
    const double* values;
};

// Descending by an outside table of doubles indexed by the items' id.
class FACETMATH_API Double321Sorter : public Predicate2 {
public:
    explicit Double321Sorter(const double* v) : values(v) {}
    bool operator()(const KelpItem* a, const KelpItem* b) const override;
    const double* values;
};

}  // namespace SL
