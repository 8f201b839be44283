/*
 * Drives a linked list of keyed items through its public calls and compares the key order with
 * vectors written out by hand. Fill builds a list from keys and Keys walks the links from the
 * first item, so a lost or misplaced link shows up as a wrong vector. The list's own consistency
 * check runs beside these comparisons and is itself tested by falsifying the stored count.
 */
#include "KelpListModified.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Frame : KelpItem {
    explicit Frame(int key) { m_nKey = key; }
};

void Fill(KelpListModified& list, std::vector<int> keys)
{
    // Each new item has to go in behind the one before it, so the list must make an inserted item
    // current; the last key is current afterwards.
    for (int key : keys)
        list.insertAfter(new Frame(key));
}

std::vector<int> Keys(const KelpListModified& list)
{
    std::vector<int> keys;
    for (KelpItem* item = list.getFirst(); item != nullptr; item = item->m_pNext)
        keys.push_back(item->m_nKey);
    return keys;
}

TEST(KelpList, HalfRangeCountsAndWalksToTheMiddle)
{
    KelpListModified list;
    Fill(list, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(nullptr, list.checkConsistency());
    // With ten items the middle is key 5. Half range includes it, so 0 to 5 give a count of 6, key
    // 7 is out of reach, and cyclic steps wrap between 5 and 0.
    list.computeMiddle();
    EXPECT_EQ(5, list.getMiddle()->m_nKey);
    EXPECT_EQ(10, list.getCount());
    EXPECT_FALSE(list.goToKey(10));
    list.setHalf(true);
    EXPECT_EQ(6, list.getCount());
    EXPECT_TRUE(list.goToKey(3));
    EXPECT_EQ(3, list.getCurrent()->m_nKey);
    EXPECT_FALSE(list.goToKey(7));
    ASSERT_TRUE(list.goToKey(5));
    EXPECT_EQ(nullptr, list.goNext());
    list.goNextCyclic();
    EXPECT_EQ(0, list.getCurrent()->m_nKey);
    list.goPrevCyclic();
    EXPECT_EQ(5, list.getCurrent()->m_nKey);

    KelpListModified one;
    Fill(one, {7});
    one.computeMiddle();
    EXPECT_EQ(one.getFirst(), one.getMiddle());
    EXPECT_EQ(1, one.getCount());
    one.setHalf(true);
    EXPECT_EQ(1, one.getCount());
    EXPECT_EQ(nullptr, one.checkConsistency());
}

TEST(KelpList, RemovingMovingSortingKeepTheChainWhole)
{
    KelpListModified list;
    Fill(list, {4, 1, 3, 0, 2});
    delete list.removeCurrent();  // the last: its predecessor becomes current and last
    EXPECT_EQ(0, list.getCurrent()->m_nKey);
    EXPECT_EQ(list.getCurrent(), list.getLast());
    list.sortAscending();
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), Keys(list));
    list.sortDescending();
    EXPECT_EQ((std::vector<int>{4, 3, 1, 0}), Keys(list));
    list.reverse();
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), Keys(list));
    ASSERT_TRUE(list.goToKey(3));
    // The chain is turned, not one item moved: 0 1 3 4 with 3 current becomes 3 4 0 1.
    list.rotateCurrentToFirst();
    EXPECT_EQ((std::vector<int>{3, 4, 0, 1}), Keys(list));
    list.rotateCurrentToLast();
    EXPECT_EQ((std::vector<int>{4, 0, 1, 3}), Keys(list));
    list.swapFirstWithLast();
    EXPECT_EQ((std::vector<int>{3, 0, 1, 4}), Keys(list));
    EXPECT_EQ(nullptr, list.checkConsistency());

    KelpListModified other;
    // Items change lists in their old order: 3 0 leave and 1 4 stay.
    list.moveFirstNToFront(2, other);
    EXPECT_EQ((std::vector<int>{1, 4}), Keys(list));
    EXPECT_EQ((std::vector<int>{3, 0}), Keys(other));
    other.moveAllToEnd(list);
    EXPECT_EQ((std::vector<int>{1, 4, 3, 0}), Keys(list));
    EXPECT_EQ(0, other.getCount());
    list.moveLastNToEnd(3, other);
    EXPECT_EQ((std::vector<int>{4, 3, 0}), Keys(other));
    for (const KelpListModified* l : {&list, &other})
        EXPECT_EQ(nullptr, l->checkConsistency());
    list.swapWith(other);
    EXPECT_EQ((std::vector<int>{4, 3, 0}), Keys(list));
    list.deleteAll();
    EXPECT_EQ(0, list.getCount());
    EXPECT_EQ(nullptr, list.checkConsistency());
}

TEST(KelpList, ConsistencyCheckNamesTheBrokenInvariant)
{
    KelpListModified empty;
    EXPECT_EQ(nullptr, empty.checkConsistency());

    KelpListModified two;
    Fill(two, {0, 1});
    two.m_nListSize = 3;  // claims three, links two
    EXPECT_STREQ("pItem == m_pLast && i < m_nListSize", two.checkConsistency());
    // The true count is put back before the list goes out of scope.
    two.m_nListSize = 2;

    KelpListModified three;
    Fill(three, {0, 1, 2});
    three.m_nListSize = 2;  // claims two, links three
    EXPECT_STREQ("m_nListSize == 2 && m_pFirst->m_pNext != m_pLast", three.checkConsistency());
    three.m_nListSize = 3;
}

}  // namespace
