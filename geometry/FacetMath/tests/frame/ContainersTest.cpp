// The counted array, the internal containers, the key sort and the intrusive lists.
#include "FacetMath/CmbArray.h"
#include "FacetMath/CmbSuite.h"
#include "FacetMath/DynArray.h"
#include "FacetMath/Edge.h"
#include "FacetMath/KelpList.h"
#include "FacetMath/KeySort.h"
#include "FacetMath/Plane3.h"
#include "FacetMath/Suite.h"
#include "FacetMath/VelArray.h"
#include "FacetMath/Vector2.h"
#include "frame/CellFacetKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace vel;

// Pins what code that reads the containers' public fields can rely on: exact capacities after
// growth, the values in fresh slots, when a small container leaves its inline buffer, and which
// list operations destroy items. The steps inside a test build on each other, so a capacity
// checked late depends on the calls before it. Sorting is compared with the standard library over
// several sizes and key patterns. The list tests watch destruction through Tracked, which writes
// to a vector that has to outlive the items.
TEST(VelArray, GrowthDoublesFromEight)
{
    VelArray<unsigned> a;
    a.append(1);
    EXPECT_EQ(a.capacity, 8u);
    // The ninth value is the first that does not fit into 8, so the buffer doubles once.
    for (unsigned i = 2; i <= 9; ++i)
        a.append(i);
    EXPECT_EQ(a.capacity, 16u);
    EXPECT_EQ(a.count, 9u);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i + 1);
    // Doubling 16 would give only 32.
    a.resize(100);  // beyond doubling: takes n itself
    EXPECT_EQ(a.capacity, 100u);
    a.resize(3);  // never shrinks the buffer
    EXPECT_EQ(a.capacity, 100u);
    EXPECT_EQ(a[2], 3u);
    a.reserve(3, true);  // shrink to fit when n equals the count
    // Count and capacity are now both 3, so the self-append below has to reallocate while its
    // argument still refers into the old buffer.
    EXPECT_EQ(a.capacity, 3u);
    EXPECT_EQ(a[0], 1u);
    // Appending an element of the array itself survives the reallocation.
    a.append(a[0]);
    EXPECT_EQ(a[3], 1u);
}

TEST(VelArray, NewPlanesAreUnset)
{
    VelArray<Plane3> p;
    p.resize(3);
    for (const Plane3& pl : p)
        EXPECT_EQ(pl.dist, 1e300);
}

TEST(VelArray, BufferCanBeTakenOverAndFreedWithTheLibrary)
{
    VelArray<double> a(5);
    double* taken = a.items;
    // Clearing the fields makes the caller the only owner; otherwise the array's destructor would
    // free the same buffer again.
    a.items = nullptr;
    a.count = a.capacity = 0;
    velDeallocate(taken);
}

TEST(Suite, ReserveAndAppendRules)
{
    Suite<unsigned> s;
    s.reserve(0);
    EXPECT_EQ(s.capacity, 8u);

    Suite<unsigned> t;
    t.push(1);
    EXPECT_EQ(t.capacity, 8u);

    std::vector<unsigned> twenty(20, 7);
    Suite<unsigned> empty;
    // An empty suite takes the exact size of the block, 20, with no rounding to a doubling of 8.
    empty.append(CArrRef<unsigned>(twenty.data(), 20));
    EXPECT_EQ(empty.capacity, 20u);

    Suite<unsigned> full;
    for (unsigned i = 0; i < 8; ++i)
        full.push(i);
    full.append(CArrRef<unsigned>(twenty.data(), 20));
    // 28 items are needed. One doubling of 8 gives 16, which is too small, so the capacity goes on
    // to 32 rather than to 28 as VelArray's resize would.
    EXPECT_EQ(full.capacity, 32u);
    EXPECT_EQ(full.count, 28u);
    EXPECT_EQ(full[7], 7u);
    EXPECT_EQ(full[27], 7u);
}

TEST(Suite, SpareVectorsAreUnsetAndSuitesOfSuitesKeepTheirElements)
{
    Suite<Vector3> s;
    s.reserve(4);
    // Nothing has been pushed, so the slots are read through items directly: reserve has to
    // construct the spare ones as well.
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(s.items[i].x, 1e300);

    // Twenty inner suites outgrow the first outer buffer, so earlier ones are moved while they own
    // vectors. The reference from inc() is fetched anew in each round because the next growth may
    // move what it refers to.
    Suite<Suite<Vector2>> nested;
    for (unsigned i = 0; i < 20; ++i) {
        Suite<Vector2>& inner = nested.inc();
        for (unsigned j = 0; j <= i; ++j)
            inner.push(Vector2(i, j));
    }
    ASSERT_EQ(nested.count, 20u);
    for (unsigned i = 0; i < 20; ++i) {
        ASSERT_EQ(nested[i].count, i + 1);
        EXPECT_EQ(nested[i][i], Vector2(i, i));
    }
}

TEST(Suite, EdgesStartMissing)
{
    Suite<Edge> e;
    e.reserve(2);
    // An edge that started with 0 here would seem to have a real first face.
    EXPECT_EQ(e.items[1].face1, cNoIndex);
}

TEST(CmbArray, InlineBufferUpToN)
{
    CmbArray<Vector2, 5> a;
    a.resize(5);
    EXPECT_TRUE(a.isInline());
    a[0] = Vector2(1, 2);
    // The requested size alone decides the buffer: 6 goes to the heap, and 5 comes back inline.
    a.resize(6);
    EXPECT_FALSE(a.isInline());
    EXPECT_EQ(a[5].x, 1e300);
    a.resize(5);
    EXPECT_TRUE(a.isInline());
    EXPECT_EQ(a[0], Vector2(1, 2));  // the inline buffer holds what it last held
    CmbArray<Vector2, 5> b;
    b.resize(8);
    // The heap buffer of 8 could hold three items, yet a size within 5 still returns to the inline
    // one.
    b.resize(3);
    EXPECT_TRUE(b.isInline());
}

TEST(CmbSuite, FiveAppendsInlineThenTenOnTheHeap)
{
    CmbSuite<unsigned, 5> s;
    for (unsigned i = 0; i < 5; ++i)
        s.push(i);
    EXPECT_TRUE(s.isInline());
    s.push(5);
    EXPECT_FALSE(s.isInline());
    EXPECT_EQ(s.capacity, 10u);
    // The sixth push changes buffers, so the five inline items have to be carried over.
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(s[i], i);
    CmbSuite<unsigned, 5> copy(s);
    EXPECT_EQ(copy.count, 6u);
    EXPECT_EQ(copy[5], 5u);
}

// A reserve below what a suite holds keeps its items, and a reserve of
// nothing leaves room for the next append: a buffer of none could never grow
// again, and one smaller than the count would be written past.
TEST(CmbSuite, AReserveBelowTheCountOrOfNothingKeepsRoomForTheItems)
{
    CmbSuite<unsigned, 5> empty;
    empty.reserve(0);
    // Only a lower bound is checked, which leaves the suite free to keep its inline capacity.
    EXPECT_GE(empty.capacity, 1u);
    empty.push(7);
    empty.push(8);
    ASSERT_EQ(empty.count, 2u);
    EXPECT_EQ(empty[0], 7u);
    EXPECT_EQ(empty[1], 8u);

    CmbSuite<unsigned, 5> three;
    for (unsigned i = 0; i < 3; ++i)
        three.push(i);
    three.reserve(2);
    EXPECT_GE(three.capacity, 3u);
    ASSERT_EQ(three.count, 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(three[i], i);
}

TEST(DynArray, ResizeDiscardsAndZeroGivesNoBuffer)
{
    DynArray<double> a(4);
    EXPECT_NE(a.items, nullptr);
    a.resize(0);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.count, 0u);
    a.resize(3);
    // Frees the buffer but leaves the count at 3, so a count above zero does not prove that there
    // are items to read.
    a.freeItems();
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.count, 3u);  // the count is the caller's
}

TEST(KeySort, SortsByKeyLikeTheStandardLibrary)
{
    SortItem<double, int> three[] = {{3, 0}, {1, 1}, {2, 2}};
    sortByKey(three, 3);
    EXPECT_EQ(three[0].key, 1);
    EXPECT_EQ(three[1].key, 2);
    EXPECT_EQ(three[2].key, 3);

    std::vector<SortItem<double, int>> equal(30, SortItem<double, int>{4.5, 0});
    sortByKey(equal.data(), 30);
    for (const auto& e : equal)
        EXPECT_EQ(e.key, 4.5);

    std::mt19937 rng(5);
    // Sizes 0 and 1 have nothing to order; the larger ones run through the same four patterns.
    for (unsigned n : {0u, 1u, 2u, 24u, 25u, 100u, 5000u}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            std::vector<SortItem<double, unsigned>> v(n);
            for (unsigned i = 0; i < n; ++i) {
                // Random keys with repeats, ascending, descending from n to 1, and only three
                // distinct keys.
                double k = pattern == 0   ? double(rng() % 1000)
                           : pattern == 1 ? double(i)
                           : pattern == 2 ? double(n - i)
                                          : double(rng() % 3);
                v[i] = {k, i};
            }
            std::vector<double> ref;
            for (const auto& e : v)
                ref.push_back(e.key);
            std::sort(ref.begin(), ref.end());
            sortByKey(v.data(), n);
            // Only the keys are compared, so the order of items with equal keys is left open.
            for (unsigned i = 0; i < n; ++i)
                ASSERT_EQ(v[i].key, ref[i]) << "n=" << n << " pattern=" << pattern;
        }
    }
}

TEST(CellFacetKey, DropsOnePositionAndSumsTheLastFour)
{
    const unsigned cell[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    detail::CellFacetKey k;
    // Leaving out position 0 keeps 11 to 17 in order, and the last four add up to 62.
    k.set(0, cell);
    EXPECT_EQ(k.index[0], 11u);
    EXPECT_EQ(k.check, 14u + 15 + 16 + 17);
    k.set(7, cell);
    EXPECT_EQ(k.index[6], 16u);
    EXPECT_EQ(k.check, 13u + 14 + 15 + 16);
    k.index[6] = 100;
    // Position 8 is past the cell's eight entries, so none is dropped: the planted 100 stays, and
    // the check is summed again from the stored indices, giving 142.
    k.set(8, cell);
    EXPECT_EQ(k.index[6], 100u);
    EXPECT_EQ(k.check, 13u + 14 + 15 + 100);
}

namespace {

// Records the order in which items are destroyed.
struct Tracked : SL::KelpItem {
    // The log is borrowed, not owned. The id belongs to the base class, so it is set in the body
    // and not in the initializer list.
    explicit Tracked(std::vector<int>* log, int n) : log(log) { id = n; }
    // The base destructor is virtual, so this runs even when the list deletes through a KelpItem
    // pointer.
    ~Tracked() override { log->push_back(int(id)); }
    std::vector<int>* log;
};

}  // namespace

TEST(KelpList, DeleteAllDestroysInOrder)
{
    std::vector<int> log;
    SL::KelpList empty;
    empty.deleteAll();
    EXPECT_EQ(empty.current, nullptr);
    {
        SL::KelpList l;
        for (int i = 0; i < 3; ++i)
            l.append(new Tracked(&log, i));
        EXPECT_EQ(l.count, 3);
        EXPECT_EQ(static_cast<Tracked*>(l.current)->id, 0);  // current only when it was empty
        l.deleteAll();
        EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(l.first, nullptr);
        EXPECT_EQ(l.current, nullptr);
        l.init();
    }
    // The list itself has gone out of scope by now; a count still at 3 shows that no item was
    // destroyed twice.
    EXPECT_EQ(log.size(), 3u);
    SL::KelpItem fresh;
    EXPECT_EQ(fresh.id, -123456789);
}

TEST(KelpList, RemovingAndMovingKeepTheCursorRules)
{
    // Declared before the lists and so destroyed after them, which keeps the log valid for items
    // that die with their list.
    std::vector<int> log;
    SL::List<Tracked> src, dst;
    for (int i = 0; i < 3; ++i)
        src.append(new Tracked(&log, i));
    src.toLast();
    src.deleteCurrent();  // the last one: current moves back
    EXPECT_EQ(src.cur()->id, 1);
    EXPECT_EQ(src.count, 2);
    src.toFirst();
    // Takes item 1 from the end of src, although the cursor of src stands on item 0.
    src.moveLastToCurrent(dst);  // into an empty list: its only item
    EXPECT_EQ(dst.cur()->id, 1);
    EXPECT_EQ(dst.count, 1);
    EXPECT_EQ(src.count, 1);
    // Item 0 goes in behind the current item 1 and becomes current itself, so dst reads 1, 0.
    src.moveFirstToCurrent(dst);
    EXPECT_EQ(src.count, 0);
    EXPECT_EQ(src.first, nullptr);
    EXPECT_EQ(src.last, nullptr);
    EXPECT_EQ(src.current, nullptr);
    EXPECT_EQ(dst.cur()->id, 0);
    EXPECT_EQ(dst.top()->id, 1);
    EXPECT_EQ(dst.bottom()->id, 0);
    src.moveLastToCurrent(dst);  // nothing without a current item
    EXPECT_EQ(dst.count, 2);
    // Moving hands items over without destroying them; only the deleted item 2 is in the log.
    EXPECT_EQ(log, (std::vector<int>{2}));
}

TEST(KelpList, ListItemsOfListsLeaveTheirItemsAlone)
{
    std::vector<int> log;
    SL::List<Tracked> owner;
    owner.append(new Tracked(&log, 5));
    {
        SL::ListItem<SL::List<Tracked>> view;
        // The view borrows the owner's item by pointer. If its end deleted that item, the owner
        // would be left pointing at freed memory.
        view.first = view.last = view.current = owner.first;
        view.count = 1;
    }
    EXPECT_TRUE(log.empty());
    // The members of the wrapped type are reached directly on the list item, beside the id that it
    // has from the list side.
    SL::ListItem<Set2<unsigned, unsigned>> pair;
    pair.a = 3;
    pair.b = 4;
    EXPECT_EQ(pair.id, -123456789);
}
