// Moves of items and runs of items between intrusive lists, and their stable merge
// sort. Nothing here allocates or copies: items are only relinked.
#include "FacetMath/KelpList.h"

namespace SL {

namespace {

// Links item between before and after (either may be null) of list l.
void linkBetween(KelpList& l, KelpItem* item, KelpItem* before, KelpItem* after)
{
    // before and after have to be direct neighbours in l, or null at an end, else the items
    // between them drop out of the chain. current is left to the caller.
    item->prev = before;
    item->next = after;
    if (before)
        before->next = item;
    else
        l.first = item;
    if (after)
        after->prev = item;
    else
        l.last = item;
    ++l.count;
}

// Unlinks the current item of l; current moves to its successor, or its predecessor
// when it was the last.
KelpItem* takeCurrent(KelpList& l)
{
    // Needs a current item. With a single item both neighbours are null, so first, last and
    // current all become null.
    KelpItem* item = l.current;
    KelpItem* follow = item->next ? item->next : item->prev;
    if (item->prev)
        item->prev->next = item->next;
    else
        l.first = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        l.last = item->prev;
    --l.count;
    item->prev = item->next = nullptr;
    l.current = follow;
    return item;
}

// Splices the chain first..last (count items) in between before and after of l.
void spliceBetween(KelpList& l, KelpItem* first, KelpItem* last, int count, KelpItem* before, KelpItem* after)
{
    // The chain's outer links are overwritten here, so the list it came from has to be mended or
    // emptied by the caller.
    first->prev = before;
    last->next = after;
    if (before)
        before->next = first;
    else
        l.first = first;
    if (after)
        after->prev = last;
    else
        l.last = last;
    l.count += count;
}

}  // namespace

void KelpList::moveCurrentBefore(KelpList& target)
{
    if (!current)
        return;
    // Taken out before target.current is read: when target is this same list, current has already
    // moved on, so the item is not linked to itself. With A B C and current C, C is linked before
    // B, giving A C B.
    KelpItem* item = takeCurrent(*this);
    if (target.current)
        linkBetween(target, item, target.current->prev, target.current);
    else
        linkBetween(target, item, nullptr, target.first);
    target.current = item;
}

void KelpList::moveCurrentAfter(KelpList& target)
{
    if (!current)
        return;
    KelpItem* item = takeCurrent(*this);
    // Without a current item in target the item goes to the end, whereas moveCurrentBefore puts it
    // at the front.
    if (target.current)
        linkBetween(target, item, target.current, target.current->next);
    else
        linkBetween(target, item, target.last, nullptr);
    target.current = item;
}

void KelpList::moveCurrentToEnd(KelpList& target)
{
    if (!current)
        return;
    KelpItem* item = takeCurrent(*this);
    linkBetween(target, item, target.last, nullptr);
    // An existing current of target stays; the moved item becomes current only if there was none.
    if (!target.current)
        target.current = item;
}

void KelpList::moveAllToFront(KelpList& target)
{
    // Splicing a list into itself would close its chain into a ring.
    if (!first || &target == this)
        return;
    spliceBetween(target, first, last, count, nullptr, target.first);
    if (!target.current)
        target.current = current;
    // Cleared only after the splice, which still reads these fields.
    current = first = last = nullptr;
    count = 0;
}

void KelpList::moveAllToEnd(KelpList& target)
{
    if (!first || &target == this)
        return;
    spliceBetween(target, first, last, count, target.last, nullptr);
    if (!target.current)
        target.current = current;
    current = first = last = nullptr;
    count = 0;
}

// Moves the first n items, in their order, to the front of target. When fewer than all move, this
// list's current is reset to its new first item, even if the old one stayed behind.
void KelpList::moveFirstNTo(unsigned n, KelpList& target)
{
    if (n == 0 || !first || &target == this)
        return;
    if (n >= unsigned(count)) {
        moveAllToFront(target);
        return;
    }
    KelpItem* runFirst = first;
    KelpItem* runLast = first;
    for (unsigned i = 1; i < n; ++i)
        runLast = runLast->next;
    first = runLast->next;
    // n is below count here, so an item remains and first is not null. For A B C D and n = 2, the
    // run ends at B and first becomes C.
    first->prev = nullptr;
    count -= int(n);
    current = first;
    spliceBetween(target, runFirst, runLast, int(n), nullptr, target.first);
    if (!target.current)
        target.current = runFirst;
}

void KelpList::moveLastNTo(unsigned n, KelpList& target)
{
    if (n == 0 || !first || &target == this)
        return;
    if (n >= unsigned(count)) {
        moveAllToEnd(target);
        return;
    }
    KelpItem* runLast = last;
    KelpItem* runFirst = last;
    for (unsigned i = 1; i < n; ++i)
        runFirst = runFirst->prev;
    last = runFirst->prev;
    last->next = nullptr;
    count -= int(n);
    // The mirror of moveFirstNTo: the new last item becomes current.
    current = last;
    spliceBetween(target, runFirst, runLast, int(n), target.last, nullptr);
    if (!target.current)
        target.current = runFirst;
}

// p(a, b) tells whether a may stay before b. It has to be true for equal items, or they would
// change places and the sort would not be stable.
void KelpList::sort(const Predicate2& p)
{
    if (count < 2)
        return;
    if (count == 2) {
        if (!p(first, last)) {
            KelpItem* a = first;
            KelpItem* b = last;
            b->prev = nullptr;
            b->next = a;
            a->prev = b;
            a->next = nullptr;
            first = b;
            last = a;
        }
        current = first;
        return;
    }
    KelpList other;
    // The later half goes to other, so on ties the merge takes from this list first. Five items
    // split into 3 and 2.
    moveLastNTo(unsigned(count / 2), other);
    sort(p);
    other.sort(p);

    KelpItem* x = first;
    KelpItem* y = other.first;
    KelpItem* head = nullptr;
    KelpItem* tail = nullptr;
    auto take = [&](KelpItem* item) {
        item->prev = tail;
        if (tail)
            tail->next = item;
        else
            head = item;
        tail = item;
    };
    while (x && y) {
        if (p(x, y)) {
            KelpItem* nx = x->next;
            take(x);
            x = nx;
        } else {
            KelpItem* ny = y->next;
            take(y);
            y = ny;
        }
    }
    // The loop ends when one half runs out, so the other still has items. They are already linked
    // among themselves; only the joint and the last item need setting. tail is not null, since
    // both halves began with items.
    KelpItem* rest = x ? x : y;
    KelpItem* restLast = x ? last : other.last;
    if (rest) {
        rest->prev = tail;
        tail->next = rest;
        tail = restLast;
    }
    tail->next = nullptr;
    first = head;
    last = tail;
    count += other.count;
    current = first;
    other.init();
}

Predicate2::~Predicate2() = default;

// The comparison includes equality, as the stable sort needs. Each id has to be a valid index into
// values.
bool Double123Sorter::operator()(const KelpItem* a, const KelpItem* b) const { return values[a->id] <= values[b->id]; }

bool Double321Sorter::operator()(const KelpItem* a, const KelpItem* b) const { return values[a->id] >= values[b->id]; }

}  // namespace SL
