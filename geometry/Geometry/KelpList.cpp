/*
 * Links, unlinks, splices and merge-sorts intrusive lists, rewriting the pointers inside the items
 * and allocating no nodes. Insertions and removals keep first, last, cursor and count in step, so
 * an item must be on no list when it is inserted and on this very list when it is unlinked.
 * Sorting works on the next links alone and then rebuilds the rest from them.
 */
#include "KelpList.h"

namespace {

using Precedes = std::function<bool(const KelpItem*, const KelpItem*)>;

// Sorts the chain of count items starting at head (linked by next, the last next
// ignored) and returns its new head; the last item's next is null.
KelpItem* SortChain(KelpItem* head, int count, const Precedes& mayPrecede)
{
    if (count < 2) {
        if (head != nullptr)
            head->next = nullptr;
        return head;
    }
    // For two items, a false answer from mayPrecede swaps them, so the predicate must return true
    // on ties for equal items to keep their order.
    if (count == 2) {
        KelpItem* second = head->next;
        if (mayPrecede(head, second)) {
            second->next = nullptr;
            return head;
        }
        second->next = head;
        head->next = nullptr;
        return second;
    }
    const int half = count / 2;
    // The right half's head is found before either half is sorted, since sorting rewrites next.
    // With count 5, half is 2 and middle is the third item, leaving three for the right.
    KelpItem* middle = head;
    for (int i = 0; i < half; ++i)
        middle = middle->next;
    KelpItem* left = SortChain(head, half, mayPrecede);
    KelpItem* right = SortChain(middle, count - half, mayPrecede);
    // A stack item stands before the merged chain, so the first append needs no special case.
    KelpItem start;
    KelpItem* tail = &start;
    while (left != nullptr && right != nullptr) {
        // Ties keep the left half first, so the sort is stable.
        if (mayPrecede(left, right)) {
            tail->next = left;
            left = left->next;
        } else {
            tail->next = right;
            right = right->next;
        }
        tail = tail->next;
    }
    tail->next = left != nullptr ? left : right;
    return start.next;
}

}  // namespace

void KelpList::PushBack(KelpItem* item)
{
    item->prev = last;
    item->next = nullptr;
    if (last != nullptr)
        last->next = item;
    else
        first = cursor = item;
    last = item;
    ++count;
}

void KelpList::InsertAfter(KelpItem* item)
{
    if (cursor == nullptr || cursor == last) {
        PushBack(item);
        // PushBack moves the cursor only when the list was empty.
        cursor = item;
        return;
    }
    item->prev = cursor;
    item->next = cursor->next;
    cursor->next->prev = item;
    cursor->next = item;
    cursor = item;
    ++count;
}

void KelpList::InsertBefore(KelpItem* item)
{
    if (cursor == nullptr) {
        PushBack(item);
        return;
    }
    item->next = cursor;
    item->prev = cursor->prev;
    if (cursor->prev != nullptr)
        cursor->prev->next = item;
    else
        first = item;
    cursor->prev = item;
    cursor = item;
    ++count;
}

void KelpList::Unlink(KelpItem* item)
{
    // The cursor moves first, while the item's links still lead to its neighbours.
    if (item == cursor)
        cursor = item->next != nullptr ? item->next : item->prev;
    if (item->prev != nullptr)
        item->prev->next = item->next;
    else
        first = item->next;
    if (item->next != nullptr)
        item->next->prev = item->prev;
    else
        last = item->prev;
    item->prev = item->next = nullptr;
    --count;
}

KelpItem* KelpList::TakeCurrent()
{
    KelpItem* item = cursor;
    if (item != nullptr)
        Unlink(item);
    return item;
}

void KelpList::MoveCurrentTo(KelpList& to)
{
    if (KelpItem* item = TakeCurrent())
        to.PushBack(item);
}

void KelpList::SpliceTo(KelpList& to)
{
    if (first == nullptr)
        return;
    // The target's cursor stays put unless the target was empty.
    first->prev = to.last;
    if (to.last != nullptr)
        to.last->next = first;
    else
        to.first = to.cursor = first;
    to.last = last;
    to.count += count;
    first = last = cursor = nullptr;
    count = 0;
}

void KelpList::Sort()
{
    SortBy([](const KelpItem* a, const KelpItem* b) { return a->key <= b->key; });
}

void KelpList::SortBy(const std::function<bool(const KelpItem*, const KelpItem*)>& mayPrecede)
{
    first = SortChain(first, count, mayPrecede);
    // SortChain leaves prev stale, so one pass restores it and finds the new last item.
    KelpItem* previous = nullptr;
    for (KelpItem* item = first; item != nullptr; item = item->next) {
        item->prev = previous;
        previous = item;
    }
    last = previous;
    cursor = first;
}

void KelpList::DeleteAll()
{
    while (KelpItem* item = first) {
        // Unlinking before deletion keeps first and cursor off freed memory.
        Unlink(item);
        delete item;
    }
    cursor = nullptr;
}

void KelpList::UnlinkAll()
{
    while (first != nullptr)
        Unlink(first);
    cursor = nullptr;
}
