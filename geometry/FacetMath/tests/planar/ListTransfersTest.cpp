/*
 * Checks how items move between linked lists, singly or in runs, and how lists are sorted. Each
 * item carries an id, and after a move the tests compare the ids in order as well as the current
 * item of both lists, since a transfer has to leave each with a sensible position. The steps
 * within a test build on one another: the lists left by one move are the input of the next.
 */
#include "FacetMath/KelpList.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace SL;

namespace {

using DItem = Item<double>;

// Builds a list of items tagged with the given ids.
void fill(List<DItem>& l, std::vector<int> ids)
{
    for (int id : ids) {
        DItem* it = new DItem(id);
        it->id = id;
        l.append(it);
    }
}

std::vector<int> ids(const KelpList& l)
{
    std::vector<int> r;
    for (KelpItem* it = l.first; it; it = it->next)
        r.push_back(int(it->id));
    // Walk back too: the links must agree in both directions.
    std::vector<int> back;
    // Inserting at the front turns the backward walk into forward order, so both vectors must be
    // equal.
    for (KelpItem* it = l.last; it; it = it->prev)
        back.insert(back.begin(), int(it->id));
    EXPECT_EQ(r, back);
    EXPECT_EQ(int(r.size()), l.count);
    return r;
}

// Gives -1 for a list without a current item, which is distinct from the ids used here as they
// start at 0.
int currentId(const KelpList& l) { return l.current ? int(l.current->id) : -1; }

}  // namespace

TEST(ListTransfers, MovingTheCurrentItem)
{
    List<DItem> a, b;
    fill(a, {0, 1, 2});
    a.toLast();
    // Item 2 was the last, so the current of a falls back to 1. In the target the moved item
    // becomes current.
    a.moveCurrentToEnd(b);
    EXPECT_EQ(ids(a), (std::vector<int>{0, 1}));
    EXPECT_EQ(currentId(a), 1);
    EXPECT_EQ(ids(b), (std::vector<int>{2}));
    EXPECT_EQ(currentId(b), 2);

    a.toFirst();
    // Places item 0 before the current item 2 of b. The current of a steps on to the next item, 1.
    a.moveCurrentBefore(b);
    EXPECT_EQ(ids(b), (std::vector<int>{0, 2}));
    EXPECT_EQ(currentId(b), 0);
    EXPECT_EQ(currentId(a), 1);
    a.moveCurrentAfter(b);
    EXPECT_EQ(ids(b), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(currentId(b), 1);
    EXPECT_EQ(a.current, nullptr);
    EXPECT_EQ(a.count, 0);
    a.moveCurrentToEnd(b);  // empty source: nothing
    EXPECT_EQ(ids(b), (std::vector<int>{0, 1, 2}));
}

TEST(ListTransfers, MovingWithinOneQueue)
{
    List<DItem> q;
    fill(q, {0, 1, 2});
    q.toFirst();
    // Within one list the current steps to the next item and does not follow the moved one: 0 goes
    // to the end and 1 becomes current.
    q.moveCurrentToEnd(q);
    EXPECT_EQ(ids(q), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(currentId(q), 1);
    q.toLast();
    // The last item is already at the end, so both the order and the current item stay.
    q.moveCurrentToEnd(q);
    EXPECT_EQ(ids(q), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(currentId(q), 2);
    List<DItem> one;
    fill(one, {5});
    one.toFirst();
    one.moveCurrentToEnd(one);
    EXPECT_EQ(ids(one), (std::vector<int>{5}));
    EXPECT_EQ(currentId(one), 5);
}

TEST(ListTransfers, MovingRuns)
{
    List<DItem> a, b;
    fill(a, {0, 1, 2});
    a.moveLastNTo(1, b);
    EXPECT_EQ(ids(a), (std::vector<int>{0, 1}));
    EXPECT_EQ(currentId(a), 1);
    EXPECT_EQ(ids(b), (std::vector<int>{2}));
    EXPECT_EQ(currentId(b), 2);

    fill(a, {3, 4});
    a.toFirst();
    // The run 0, 1 goes in front of b's items in its own order. Item 0 was current in a, so the
    // first item left, 3, takes over, while b keeps its current item 2.
    a.moveFirstNTo(2, b);
    EXPECT_EQ(ids(a), (std::vector<int>{3, 4}));
    EXPECT_EQ(currentId(a), 3);
    EXPECT_EQ(ids(b), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(currentId(b), 2);

    // Asking for 5 items when a has 2 moves both and leaves a empty.
    a.moveFirstNTo(5, b);
    EXPECT_EQ(ids(a), (std::vector<int>{}));
    EXPECT_EQ(a.current, nullptr);
    EXPECT_EQ(ids(b), (std::vector<int>{3, 4, 0, 1, 2}));

    b.moveAllToEnd(b);  // same list: nothing
    b.moveFirstNTo(0, a);
    EXPECT_EQ(ids(b), (std::vector<int>{3, 4, 0, 1, 2}));
    b.toFirst();
    b.toNext();
    // The target is empty, so it takes over the current item 4 of the source. In the later move to
    // b, which has item 9, the current item stays 9.
    b.moveAllToEnd(a);
    EXPECT_EQ(ids(a), (std::vector<int>{3, 4, 0, 1, 2}));
    EXPECT_EQ(currentId(a), 4);
    EXPECT_EQ(b.count, 0);
    fill(b, {9});
    a.moveAllToFront(b);
    EXPECT_EQ(ids(b), (std::vector<int>{3, 4, 0, 1, 2, 9}));
    EXPECT_EQ(currentId(b), 9);
}

TEST(ListTransfers, SortingIsStable)
{
    const double values[] = {2.0, 1.0, 2.0};
    List<DItem> l;
    fill(l, {0, 1, 2});
    // The values are looked up by item id. Items 0 and 2 tie at 2.0 and must keep their order in
    // both directions; reversing the ascending result would give 2, 0, 1 instead of 0, 2, 1.
    l.sort(Double123Sorter(values));
    EXPECT_EQ(ids(l), (std::vector<int>{1, 0, 2}));
    l.sort(Double321Sorter(values));
    EXPECT_EQ(ids(l), (std::vector<int>{0, 2, 1}));

    std::mt19937 rng(3);
    std::uniform_int_distribution<int> key(0, 9);
    // Ten possible keys force ties in the longer lists: of 256 items at least 26 share one key.
    // The lengths also take in the empty list and a single item.
    for (int n : {0, 1, 2, 3, 17, 256}) {
        std::vector<double> v(n);
        for (double& x : v)
            x = key(rng);
        List<DItem> m;
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        fill(m, order);
        m.sort(Double123Sorter(v.data()));
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return v[x] < v[y]; });
        EXPECT_EQ(ids(m), order) << n;
    }
}
