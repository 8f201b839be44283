// The polygon cache of a contour layer: lookups, replacement, pruning against
// a container, and the references each level holds.
#include "MarkupWiring.h"

#include <ContoursDataCache.h>

#include <gtest/gtest.h>

using namespace markuptest;

namespace {

// A triangle whose first point is (x, 0), so that a test can tell by x which polygon it got back.
Ref<CContourCachedData> Polygon(qreal x)
{
    return Ref<CContourCachedData>(
        new CContourCachedData(QPolygonF({QPointF(x, 0), QPointF(x, 1), QPointF(x + 1, 1)})));
}

class ContourCacheTest : public ::testing::Test {
protected:
    void SetUp() override { WireMarkup(); }
    // The test framework builds a new fixture for each test, so every test starts with an empty
    // cache.
    Ref<CContoursDataCache> cache{new CContoursDataCache()};
};

TEST_F(ContourCacheTest, LookupsMissWhereNothingIsStored)
{
    Ref<vk::I2dContour> stored = NewContour({0, 0, 1, 1});
    // Same points as the stored contour but another object: entries are found by the contour's
    // identity, not by its shape.
    Ref<vk::I2dContour> other = NewContour({0, 0, 1, 1});
    EXPECT_FALSE(cache->GetContourData(0, 0, stored.Get())) << "empty cache";
    EXPECT_FALSE(cache->GetContainerData(0, 0));
    ASSERT_EQ(0, cache->SetContourData(3, 1, stored.Get(), Polygon(5).Get()));
    // A hit needs frame, view and contour to match together. Each miss below changes just one of
    // the three from the stored key (3, 1, stored), and a null contour is a plain miss.
    const struct {
        int frame, view;
        vk::I2dContour* contour;
        bool hit;
    } cases[] = {{3, 1, stored.Get(), true},  {4, 1, stored.Get(), false}, {-3, 1, stored.Get(), false},
                 {3, 0, stored.Get(), false}, {3, 1, other.Get(), false},  {3, 1, nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, bool(cache->GetContourData(c.frame, c.view, c.contour)))
            << c.frame << "/" << c.view << "/" << c.contour;
    Ref<CContourContainerCachedData> container = cache->GetContainerData(3, 1);
    ASSERT_TRUE(container);
    ASSERT_EQ(1u, container->size());
    EXPECT_EQ(stored.Get(), container->begin()->first);
    // Polygon(5) starts at (5, 0), which shows that the entry holds the polygon that was stored.
    EXPECT_EQ(QPointF(5, 0), container->begin()->second.data->GetPolygon().first());
}

TEST_F(ContourCacheTest, AnswersOnlyTheObjectBase)
{
    Ref<CContourContainerCachedData> container(new CContourContainerCachedData());
    Ref<CContourCachedData> polygon = Polygon(0);
    IObjectBase* objects[] = {cache.Get(), container.Get(), polygon.Get()};
    for (IObjectBase* object : objects) {
        void* out = nullptr;
        EXPECT_EQ(0, object->QueryInterface(IObjectBase::IID(), &out));
        EXPECT_EQ(static_cast<void*>(object), out);
        // A successful query hands out a reference of its own, which has to be given back.
        if (out)
            object->Release();
        // Even IObject is refused with -3, the status for an interface that is not there: these
        // classes answer to IObjectBase alone.
        for (const char* id : {IObject::IID(), vk::I2dContour::IID(), "nonsense"}) {
            out = nullptr;
            EXPECT_EQ(-3, object->QueryInterface(id, &out)) << id;
        }
    }
}

TEST_F(ContourCacheTest, ReplacingAnEntryOrAContainerReleasesTheEarlierOne)
{
    Ref<vk::I2dContour> contour = NewContour({0, 0, 1, 1});
    Ref<CContourCachedData> first = Polygon(1), second = Polygon(2);
    ASSERT_EQ(0, cache->SetContourData(0, 0, contour.Get(), first.Get()));
    // One reference is the test's own, the other the cache's.
    EXPECT_EQ(2, first->GetRefCount());
    ASSERT_EQ(0, cache->SetContourData(0, 0, contour.Get(), second.Get()));
    EXPECT_EQ(1, first->GetRefCount()) << "the replaced entry is released";
    EXPECT_EQ(second.Get(), cache->GetContourData(0, 0, contour.Get()).Get());
    EXPECT_EQ(1u, cache->GetContainerData(0, 0)->size());

    // Holding the old container keeps it alive past its replacement, so its count can be read: 1
    // means that the cache has let go and only the test still holds it.
    Ref<CContourContainerCachedData> old = cache->GetContainerData(0, 0);
    Ref<CContourContainerCachedData> fresh(new CContourContainerCachedData());
    ASSERT_EQ(0, cache->SetContainerData(0, 0, fresh.Get()));
    EXPECT_EQ(1, old->GetRefCount());
    EXPECT_EQ(fresh.Get(), cache->GetContainerData(0, 0).Get());
    // The contour was stored under this key before, but in the old container; the fresh one is
    // empty.
    EXPECT_FALSE(cache->GetContourData(0, 0, contour.Get()));
    old.Reset();
    // Until the reset, the polygon was held by the test and by the old container. The count of 1
    // shows that the container's end gave up its share.
    EXPECT_EQ(1, second->GetRefCount()) << "a released container cache releases its entries";
}

TEST_F(ContourCacheTest, NullArgumentsAreRefusedAndStoreNothing)
{
    Ref<vk::I2dContour> contour = NewContour({0, 0, 1, 1});
    EXPECT_EQ(-7, cache->SetContourData(2, 0, nullptr, Polygon(1).Get()));
    Ref<CContourContainerCachedData> created = cache->GetContainerData(2, 0);
    ASSERT_TRUE(created) << "the container cache is made before the check";
    EXPECT_EQ(0u, created->size());
    // The same container object is looked at again after the second refusal, so an entry left by
    // either call would show in its size.
    EXPECT_EQ(-7, cache->SetContourData(2, 0, contour.Get(), nullptr));
    EXPECT_EQ(0u, created->size());

    // One entry is put in first, so that a refused call which emptied the cache would be noticed.
    // The null container gives -4, unlike the -7 of the null arguments above.
    ASSERT_EQ(0, created->SetContourData(contour.Get(), Polygon(1).Get()));
    EXPECT_EQ(-4, created->RetainContours(nullptr));
    EXPECT_EQ(1u, created->size());
}

TEST_F(ContourCacheTest, RetainingKeepsOnlyTheContainersContours)
{
    Ref<vk::I2dContour> a = NewContour({0, 0, 1, 1}), b = NewContour({1, 1, 2, 2}), c = NewContour({2, 2, 3, 3});
    const struct {
        const char* name;
        std::vector<vk::I2dContour*> items;
        std::vector<vk::I2dContour*> kept;
    } cases[] = {
        {"all of them", {c.Get(), a.Get(), b.Get()}, {a.Get(), b.Get(), c.Get()}},
        {"some of them", {c.Get(), a.Get()}, {a.Get(), c.Get()}},
        {"none", {}, {}},
    };
    for (const auto& test : cases) {
        Ref<CContourContainerCachedData> cached(new CContourContainerCachedData());
        // Plain pointers, since after each pass of the loop the cache alone owns the polygon. They
        // are only compared, and only for entries that were kept, whose polygons are still alive.
        std::map<vk::I2dContour*, CContourCachedData*> data;
        for (vk::I2dContour* contour : {a.Get(), b.Get(), c.Get()}) {
            Ref<CContourCachedData> polygon = Polygon(0);
            data[contour] = polygon.Get();
            ASSERT_EQ(0, cached->SetContourData(contour, polygon.Get()));
        }
        Ref<vk::I2dContourContainer> container = NewContainer();
        for (vk::I2dContour* item : test.items)
            container->Add(item);
        // Read after the container has taken its own references, so that across the call only the
        // cache's reference to the contour can change.
        const int before = a->GetRefCount();
        ASSERT_EQ(0, cached->RetainContours(container.Get())) << test.name;
        std::vector<vk::I2dContour*> kept;
        for (const auto& entry : *cached) {
            kept.push_back(entry.first);
            EXPECT_EQ(data[entry.first], entry.second.data.Get()) << test.name << ": kept entries keep their polygon";
        }
        // Both lists are sorted by address, as the order of the cache and of the expected items
        // does not matter here.
        std::sort(kept.begin(), kept.end());
        std::vector<vk::I2dContour*> expected = test.kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, kept) << test.name;
        const bool aKept = std::count(kept.begin(), kept.end(), a.Get()) > 0;
        // With "none", the contour a is dropped and its count falls by 1; in the other two cases
        // it is kept and the count stays the same.
        EXPECT_EQ(before - (aKept ? 0 : 1), a->GetRefCount()) << test.name << ": a dropped entry releases its contour";
    }
}

}  // namespace
