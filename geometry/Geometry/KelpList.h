// Kelp lists: intrusive doubly linked lists whose items carry their own links and an
// integer key. The solid clipper keeps its vertices, edges and faces on them, so that
// moving an edge from one face loop to another costs no allocation.
#pragma once

#include <functional>

class KelpItem {
public:
    static constexpr int kUnsetKey = -123456789;

    virtual ~KelpItem() = default;

    KelpItem* prev = nullptr;
    KelpItem* next = nullptr;
    int key = kUnsetKey;  // the sort key, or any integer the owner keeps in it
};

// A list owns the items it holds, unless a derived list says otherwise (a face's edge
// places belong to their edges).
class KelpList : public KelpItem {
public:
    KelpList() = default;
    KelpList(const KelpList&) = delete;
    KelpList& operator=(const KelpList&) = delete;
    ~KelpList() override { DeleteAll(); }

    // Appends at the end; on an empty list the item also becomes the cursor.
    void PushBack(KelpItem* item);
    // After the cursor (at the end when the cursor is last), and becomes the cursor.
    void InsertAfter(KelpItem* item);
    // Before the cursor, and becomes the cursor.
    void InsertBefore(KelpItem* item);
    // Unlinks the cursor item without deleting it; the cursor moves to the next item,
    // or to the previous one when there is none. Null on an empty list.
    KelpItem* TakeCurrent();
    // Unlinks any item of this list; the cursor moves as TakeCurrent moves it when it
    // was on that item.
    void Unlink(KelpItem* item);
    // Unlinks the cursor item and appends it to the other list.
    void MoveCurrentTo(KelpList& to);
    // Moves every item to the end of the other list.
    void SpliceTo(KelpList& to);
    // Stable merge sort by key, ascending; the cursor goes to the first item.
    void Sort();
    // Stable merge sort; mayPrecede(a, b) says whether a may come before b.
    void SortBy(const std::function<bool(const KelpItem*, const KelpItem*)>& mayPrecede);
    // Unlinks every item and deletes it through its own destructor.
    void DeleteAll();
    // Unlinks every item without deleting any.
    void UnlinkAll();

    KelpItem* cursor = nullptr;
    KelpItem* first = nullptr;
    KelpItem* last = nullptr;
    int count = 0;
};

namespace Kelp {

template <class T>
class List : public KelpList {
public:
    T* First() const { return static_cast<T*>(first); }
    T* Last() const { return static_cast<T*>(last); }
    T* Current() const { return static_cast<T*>(cursor); }
    static T* Next(const T* item) { return static_cast<T*>(item->next); }
    T* Take() { return static_cast<T*>(TakeCurrent()); }
};

template <class V>
class Item : public KelpItem {
public:
    V value{};
};

}  // namespace Kelp

using List4i = Kelp::List<Kelp::Item<int[4]>>;
