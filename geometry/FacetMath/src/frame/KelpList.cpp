// The core operations of the intrusive lists; transfers between lists, sorting and
// the sort predicates live with the planar code (src/planar/ListTransfers.cpp).
#include "FacetMath/KelpList.h"

#include "FacetMath/Library.h"

namespace SL {

KelpItem::~KelpItem() = default;

// Items come from the library's heap, so operator delete below must return them to the same one.
void* KelpItem::operator new(std::size_t size) { return vel::velAllocate(1, size); }

void KelpItem::operator delete(void* p) { vel::velDeallocate(p); }

// The list owns its linked items; one that is to outlive the list must be removed first.
KelpList::~KelpList() { deleteAll(); }

void KelpList::deleteAll()
{
    while (first) {
        current = first;
        first = first->next;
        delete current;
    }
    current = nullptr;
}

// The current item changes only when the list was empty; otherwise it stays where it was.
void KelpList::append(KelpItem* item)
{
    item->prev = last;
    item->next = nullptr;
    if (last)
        last->next = item;
    else
        first = current = item;
    last = item;
    ++count;
}

void KelpList::insertAfterCurrent(KelpItem* item)
{
    if (!current) {
        // Only an empty list lacks a current item here; the item becomes its only one.
        item->prev = item->next = nullptr;
        first = last = current = item;
        count = 1;
        return;
    }
    item->prev = current;
    item->next = current->next;
    if (current->next)
        current->next->prev = item;
    else
        last = item;
    current->next = item;
    // The new item becomes current, so inserting B and then C after A gives A, B, C.
    current = item;
    ++count;
}

void KelpList::insertBeforeCurrent(KelpItem* item)
{
    if (!current) {
        item->prev = item->next = nullptr;
        first = last = current = item;
        count = 1;
        return;
    }
    item->next = current;
    item->prev = current->prev;
    if (current->prev)
        current->prev->next = item;
    else
        first = item;
    current->prev = item;
    // Inserting B and then C before A gives C, B, A, as each new item becomes current.
    current = item;
    ++count;
}

// Does not touch current, so a caller taking out the current item must move current first.
void KelpList::unlink(KelpItem* item)
{
    if (item->prev)
        item->prev->next = item->next;
    else
        first = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        last = item->prev;
    item->prev = item->next = nullptr;
    --count;
}

KelpItem* KelpList::removeCurrent()
{
    KelpItem* item = current;
    if (!item)
        return nullptr;
    // Chosen before unlink, which clears the item's links. Removing B from A, B, C makes C
    // current, removing C then makes A current, and removing the only item leaves null.
    current = item->next ? item->next : item->prev;
    unlink(item);
    return item;
}

void KelpList::deleteCurrent() { delete removeCurrent(); }

void KelpList::moveLastToCurrent(KelpList& target)
{
    if (!current)
        return;
    // The tail is moved whichever item is current; current only steps back if it was the tail
    // itself. The item becomes current in target.
    KelpItem* item = last;
    if (current == item)
        current = item->prev;
    unlink(item);
    target.insertAfterCurrent(item);
}

void KelpList::moveFirstToCurrent(KelpList& target)
{
    if (!current)
        return;
    KelpItem* item = first;
    // Must precede unlink, which would set next to null.
    if (current == item)
        current = item->next;
    unlink(item);
    target.insertAfterCurrent(item);
}

}  // namespace SL
