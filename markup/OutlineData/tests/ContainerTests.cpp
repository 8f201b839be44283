// Contour containers: the list operations, one container event per contour
// change, moving all contours, and the bounding rectangle.
#include "MarkupWiring.h"

#include <gtest/gtest.h>

using namespace markuptest;

namespace {

// Each test gets a new container and a new counter, with the counter subscribed to all four
// container events.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WireMarkup();
        container = NewContainer();
        container->ContourInsertedEvent(events.Get(), 0, true);
        container->ContourRemovedEvent(events.Get(), 0, true);
        container->ContourUpdatedEvent(events.Get(), 0, true);
        // "Moved" belongs to the newer interface, hence the query.
        QueryRef<vk::I2dContourContainer1>(container.Get())->MovedEvent(events.Get(), 0, true);
    }
    // Undoes the four subscriptions while both objects are alive; afterwards the counter, declared
    // last, is the first to be released.
    void TearDown() override
    {
        container->ContourInsertedEvent(events.Get(), 0, false);
        container->ContourRemovedEvent(events.Get(), 0, false);
        container->ContourUpdatedEvent(events.Get(), 0, false);
        QueryRef<vk::I2dContourContainer1>(container.Get())->MovedEvent(events.Get(), 0, false);
    }
    Ref<vk::I2dContourContainer> container;
    Ref<CEventCounter> events{new CEventCounter()};
};

TEST_F(ContainerTest, InsertRemoveAndRefuseNonContours)
{
    Ref<vk::I2dContour> a = NewContour({0, 0}), b = NewContour({1, 1}), c = NewContour({2, 2});
    // A container is an object but not a contour, so it is refused and the list stays empty.
    EXPECT_EQ(-4, container->Add(NewContainer().Get()));
    EXPECT_EQ(0, container->GetCount());
    EXPECT_EQ(0, container->Add(a.Get()));
    EXPECT_EQ(0, container->Add(b.Get()));
    EXPECT_EQ(0, container->InsertAt(0, c.Get()));
    EXPECT_TRUE(SameObject(container->GetContour(0).Get(), c.Get()));
    // The list goes from c, a, b to c, a, b, c. The same contour may be stored more than once.
    EXPECT_EQ(0, container->InsertAt(-1, c.Get())) << "a bad index appends";
    EXPECT_EQ(4, container->GetCount());
    EXPECT_EQ(4, events->Count("ContourInserted"));
    events->Reset();
    // Index 4 is one past the last entry: the call succeeds but removes nothing and fires nothing.
    EXPECT_EQ(0, container->RemoveAt(4));
    EXPECT_EQ(0, events->Count("ContourRemoved"));
    // Another face of a stored contour is not the contour that was stored.
    Ref<IUserDataContainer> otherFace = QueryRef<IUserDataContainer>(c.Get());
    // Guards the premise: if both faces had the same address, the next call would rightly remove
    // the contour.
    ASSERT_NE(static_cast<IObject*>(otherFace.Get()), static_cast<IObject*>(c.Get()));
    EXPECT_EQ(0, container->Remove(otherFace.Get()));
    EXPECT_EQ(4, container->GetCount());
    EXPECT_EQ(0, events->Count("ContourRemoved"));
    EXPECT_EQ(0, container->Remove(c.Get())) << "only the first entry goes";
    EXPECT_EQ(3, container->GetCount());
    // Of c, a, b, c the entry at 0 went, which leaves a, b, c with c at index 2.
    EXPECT_TRUE(SameObject(container->GetContour(2).Get(), c.Get()));
    ASSERT_EQ(1, events->Count("ContourRemoved"));
    EXPECT_TRUE(SameObject(events->arguments[0].Get(), c.Get()));
}

TEST_F(ContainerTest, ContourChangesAreReportedUntilTheContourLeaves)
{
    Ref<vk::I2dContour> a = NewContour({0, 0});
    container->Add(a.Get());
    container->Add(a.Get());
    events->Reset();
    const vk::PointF p{5, 5};
    a->Append(&p);
    // Two notifications times two entries make 4, so each entry listens for itself.
    EXPECT_EQ(4, events->Count("ContourUpdated")) << "two notifications per edit, for each of the two entries";
    container->RemoveLast();
    container->RemoveLast();
    events->Reset();
    a->Append(&p);
    // The contour is still alive and has just changed, so the silence shows that both entries
    // stopped listening.
    EXPECT_EQ(0, events->Count("ContourUpdated"));
    EXPECT_EQ(0, container->RemoveLast()) << "empty";
}

TEST_F(ContainerTest, OffsetMovesAllWithOneEvent)
{
    const vk::PointF delta{1, 2};
    // Moving an empty container succeeds without an event.
    EXPECT_EQ(0, QueryRef<vk::I2dContourContainer1>(container.Get())->Offset(&delta));
    EXPECT_TRUE(events->names.empty());
    for (float x : {0.0f, 10.0f, 20.0f})
        container->Add(NewContour({x, 0}).Get());
    events->Reset();
    EXPECT_EQ(0, QueryRef<vk::I2dContourContainer1>(container.Get())->Offset(&delta));
    // Compares the whole list of names, so a "ContourUpdated" from one of the three contours would
    // fail the test.
    EXPECT_EQ(std::vector<std::string>{"Moved"}, events->names);
    // The third contour starts at (20, 0), and the offset of (1, 2) takes it to (21, 2).
    EXPECT_EQ((std::vector<float>{21, 2}), PointsOf(container->GetContour(2).Get()));
}

TEST_F(ContainerTest, BoundingRectIsTheUnionOfTheContours)
{
    vk::RectF r{};
    EXPECT_EQ(-1, container->GetBoundingRect(&r));
    container->Add(NewContour({}).Get());
    // A contour without points has no rectangle, so the result is the same as for an empty
    // container.
    EXPECT_EQ(-1, container->GetBoundingRect(&r));
    container->Add(NewContour({0, 0, 10, 5}).Get());
    container->Add(NewContour({20, -5, 30, 0}).Get());
    ASSERT_EQ(0, container->GetBoundingRect(&r));
    // The contours span x from 0 to 10 and 20 to 30, and y from 0 to 5 and -5 to 0. The union
    // starts at (0, -5), is 30 wide and 10 high, and includes the gap between them.
    EXPECT_EQ((std::vector<float>{0, -5, 30, 10}), (std::vector<float>{r.x, r.y, r.width, r.height}));
}

}  // namespace
