// Point arrays and contours: access brackets, edits and their notifications,
// the nearest-edge insertion, and copies that share nothing.
#include "MarkupWiring.h"

#include <2dPointFArray.h>

#include <qvl/utils/QVLSerializerUtils.h>

#include <gtest/gtest.h>

using namespace markuptest;
using vk::PointF;

namespace {

// Wires the factories for each test. Arrays come from the factory with the given number of points,
// and a failed creation is recorded and gives an empty reference.
class PointArrayTest : public ::testing::Test {
protected:
    void SetUp() override { WireMarkup(); }
    Ref<vk::I2dPointFArray> NewArray(int count = 0)
    {
        Ref<vk::I2dPointFArray> array;
        EXPECT_EQ(0, Factory()->CreatePointArray(count, array.OutParam()));
        return array;
    }
};

TEST_F(PointArrayTest, BracketsAreFlagsThatRefuseNesting)
{
    Ref<vk::I2dPointFArray> array = NewArray(2);
    Ref<CEventCounter> events(new CEventCounter());
    array->UpdatedEvent(events.Get(), 0, true);
    const PointF* read = nullptr;
    PointF* write = nullptr;

    // Without an open bracket there is nothing to close, and this is refused with -7, like the
    // nested and mismatched calls below.
    EXPECT_EQ(-7, array->EndAccess());
    ASSERT_EQ(0, array->BeginRead());
    EXPECT_EQ(-7, array->BeginRead());
    EXPECT_EQ(-7, array->BeginWrite());
    EXPECT_EQ(-7, array->GetWritePointer(&write));
    EXPECT_EQ(0, array->GetReadPointer(&read));
    PointF p{};
    // For the same reason GetAt works only between brackets, as it does further down once the
    // write bracket is closed.
    EXPECT_EQ(-7, array->GetAt(0, &p)) << "GetAt opens its own bracket";
    EXPECT_EQ(0, array->EndAccess());
    EXPECT_EQ(0, events->Count("Updated")) << "closing a read bracket reports nothing";

    // A write bracket allows both pointers, a read bracket only the reading one. Closing it
    // reports Updated once, however many points were written, so the listeners hear of the change
    // only when the points are complete.
    ASSERT_EQ(0, array->BeginWrite());
    ASSERT_EQ(0, array->GetWritePointer(&write));
    write[0] = PointF{1, 2};
    write[1] = PointF{3, 4};
    EXPECT_EQ(0, array->GetReadPointer(&read));
    EXPECT_EQ(0, array->EndAccess());
    EXPECT_EQ(1, events->Count("Updated"));
    ASSERT_EQ(0, array->GetAt(1, &p));
    EXPECT_EQ(3.0f, p.x);
    array->UpdatedEvent(events.Get(), 0, false);
}

TEST_F(PointArrayTest, NegativeCountIsRefusedInsteadOfAllocated)
{
    Ref<vk::I2dPointFArray> array;
    EXPECT_EQ(-7, Factory()->CreatePointArray(-1, array.OutParam()));
    EXPECT_FALSE(array);
    int count = -1;
    // The count starts at -1, so a call that fails to answer cannot pass for a valid one.
    NewArray(3)->GetCount(&count);
    EXPECT_EQ(3, count);
}

TEST_F(PointArrayTest, EditsReportTwiceOffsetOnceAndBadIndicesFail)
{
    // An empty contour, so that the first Offset has nothing to move: it succeeds and stays
    // silent.
    Ref<vk::I2dContour> contour = NewContour({});
    Ref<CEventCounter> events(new CEventCounter());
    contour->UpdatedEvent(events.Get(), 0, true);
    const PointF a{1, 1}, delta{10, 0};
    EXPECT_EQ(0, QueryRef<vk::I2dContour1>(contour.Get())->Offset(&delta));
    EXPECT_EQ(0, events->Count("Updated")) << "nothing to move";
    EXPECT_EQ(0, contour->Append(&a));
    // Both reports come by way of the point array: an append made directly on the array of a
    // contour also counts two, as the test of replaced arrays shows.
    EXPECT_EQ(2, events->Count("Updated"));
    events->Reset();
    EXPECT_EQ(0, QueryRef<vk::I2dContour1>(contour.Get())->Offset(&delta));
    EXPECT_EQ(1, events->Count("Updated"));
    EXPECT_EQ((std::vector<float>{11, 1}), PointsOf(contour.Get()));
    // The contour holds one point, so 1 is the first index past the end and -1 lies before the
    // start.
    for (int index : {1, -1}) {
        EXPECT_EQ(-7, contour->SetAt(index, &a)) << index;
        EXPECT_EQ(-7, contour->RemoveAt(index)) << index;
    }
    contour->UpdatedEvent(events.Get(), 0, false);
}

// An array of the first version only: it has no Offset.
class CFirstVersionArray : public C2dPointFArray {
public:
    // Refuses just the newer interface and leaves the rest to the base class. The null check comes
    // first because a std::string must not be built from a null pointer; a null id goes on to the
    // base.
    int QueryInterface(const char* id, void** out) override
    {
        if (id != nullptr && std::string(id) == vk::I2dPointFArray1::IID())
            return STATUS_NO_INTERFACE;
        return C2dPointFArray::QueryInterface(id, out);
    }
};

TEST_F(PointArrayTest, OffsetOfAContourOverAFirstVersionArrayDoesNothing)
{
    Ref<vk::I2dPointFArray> old(new CFirstVersionArray());
    const PointF a{1, 2}, delta{10, 10};
    old->Append(&a);
    Ref<vk::I2dContour> contour = NewContour({});
    // Set before the counter is attached, so the report of the exchange itself is not counted
    // below.
    ASSERT_EQ(0, contour->SetPoints(old.Get()));
    Ref<CEventCounter> events(new CEventCounter());
    contour->UpdatedEvent(events.Get(), 0, true);
    // Offset looks for the newer interface on the array. Without it the call still succeeds, but
    // the point stays at (1,2) and nothing is reported.
    EXPECT_EQ(0, QueryRef<vk::I2dContour1>(contour.Get())->Offset(&delta));
    EXPECT_EQ((std::vector<float>{1, 2}), PointsOf(contour.Get()));
    EXPECT_EQ(0, events->Count("Updated"));
    contour->UpdatedEvent(events.Get(), 0, false);
}

TEST_F(PointArrayTest, InsertNearestEdgeAndNearestPoint)
{
    struct Case {
        PointF p;
        std::vector<float> expected;
    };
    // Distances are taken to the edge between its end points, not to its endless line. The point
    // (13,1) is 1 from the line of edge 0 but about 3.16 from its nearest end, and 3 from edge 1,
    // so it goes in after the second corner.
    const Case cases[] = {
        {{5, -1}, {0, 0, 5, -1, 10, 0, 10, 10, 0, 10}},
        {{-1, 5}, {0, 0, 10, 0, 10, 10, 0, 10, -1, 5}},  // the closing edge: at the end
        {{13, 1}, {0, 0, 10, 0, 13, 1, 10, 10, 0, 10}},  // on the line of edge 0 but past its end
    };
    for (const Case& c : cases) {
        // A new square for each case, since the insertion changes it.
        Ref<vk::I2dContour> square = NewContour({0, 0, 10, 0, 10, 10, 0, 10});
        EXPECT_EQ(0, square->InsertNearestEdge(&c.p));
        EXPECT_EQ(c.expected, PointsOf(square.Get())) << c.p.x << "," << c.p.y;
    }
    Ref<vk::I2dContour> two = NewContour({0, 0, 10, 0});
    const PointF mid{5, 0};
    // The point lies 5 from both ends, so only the rule for equal distances decides. An empty
    // contour has no nearest point and fails.
    int index = -1;
    EXPECT_EQ(0, two->FindNearestPoint(&mid, &index));
    EXPECT_EQ(0, index) << "equal distances keep the lower index";
    EXPECT_EQ(-7, NewContour({})->FindNearestPoint(&mid, &index));
}

TEST_F(PointArrayTest, ReplacedArrayNoLongerReachesTheContour)
{
    Ref<vk::I2dContour> contour = NewContour({1, 2});
    Ref<vk::I2dPointFArray> old;
    contour->GetPoints(old.OutParam());
    // A null array is refused, and this is tried before the counter is attached.
    EXPECT_EQ(-7, contour->SetPoints(nullptr));
    Ref<CEventCounter> events(new CEventCounter());
    contour->UpdatedEvent(events.Get(), 0, true);
    EXPECT_EQ(0, contour->SetPoints(NewArray().Get()));
    EXPECT_EQ(1, events->Count("Updated"));
    const PointF p{7, 7};
    // The contour has let go of its former array, so the count stays at 1 although the array
    // itself lives on through this reference.
    old->Append(&p);
    EXPECT_EQ(1, events->Count("Updated"));

    // Its own array handed back: still followed once, so an edit reports twice.
    Ref<vk::I2dPointFArray> current;
    contour->GetPoints(current.OutParam());
    // The exchange reports once more, making 2, and the append adds two, making 4. If the contour
    // followed the array twice, the count would reach 6.
    EXPECT_EQ(0, contour->SetPoints(current.Get()));
    EXPECT_EQ(2, events->Count("Updated"));
    current->Append(&p);
    EXPECT_EQ(4, events->Count("Updated"));
    contour->UpdatedEvent(events.Get(), 0, false);
}

TEST_F(PointArrayTest, CloneCopiesPointsButNotUserData)
{
    Ref<vk::I2dContour> contour = NewContour({1.5f, 2, 3, 4});
    QueryRef<IUserDataContainer>(contour.Get())->SetUserData("tag", contour.Get());
    Ref<IObject> copyObject;
    ASSERT_EQ(0, QueryRef<ICloneable>(contour.Get())->Clone(copyObject.OutParam()));
    // The contour was its own value, so the entry is removed to leave it without a reference to
    // itself. This must come after Clone, or the missing tag in the copy would prove nothing.
    QueryRef<IUserDataContainer>(contour.Get())->SetUserData("tag", nullptr);
    Ref<vk::I2dContour> copy = QueryRef<vk::I2dContour>(copyObject.Get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(PointsOf(contour.Get()), PointsOf(copy.Get()));
    const PointF p{9, 9};
    copy->Append(&p);
    // Two points of two numbers each: the append to the copy has not reached the original.
    EXPECT_EQ(4u, PointsOf(contour.Get()).size());
    Ref<IObject> tag;
    EXPECT_EQ(101, QueryRef<IUserDataContainer>(copy.Get())->GetUserData("tag", tag.OutParam()));
}

TEST_F(PointArrayTest, BoundingRect)
{
    vk::RectF r{};
    // No points, no rectangle: the call fails, whereas a single point gives a rectangle of zero
    // size.
    EXPECT_EQ(-1, NewContour({})->GetBoundingRect(&r));
    ASSERT_EQ(0, NewContour({3, 4})->GetBoundingRect(&r));
    EXPECT_EQ((std::vector<float>{3, 4, 0, 0}), (std::vector<float>{r.x, r.y, r.width, r.height}));
    // The points are (3,4), (-1,8) and (2,0): x runs from -1 to 3 and y from 0 to 8, hence a width
    // of 4 and a height of 8.
    ASSERT_EQ(0, NewContour({3, 4, -1, 8, 2, 0})->GetBoundingRect(&r));
    EXPECT_EQ((std::vector<float>{-1, 0, 4, 8}), (std::vector<float>{r.x, r.y, r.width, r.height}));
}

TEST_F(PointArrayTest, ReadsNumbersByPairsAndFailsOnOneThatIsNoNumber)
{
    struct Case {
        const char* points;
        bool read;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"[1,2,3,4,5]", true, {1, 2, 3, 4}},  // the odd last number stays unread
        {"[]", true, {}},
        {R"([1,"x"])", false, {}},
        {R"("none")", false, {}},
    };
    for (const Case& c : cases) {
        // The object sits under "obj", where this form of the call, given no member name, finds
        // it.
        const std::string json =
            std::string(R"({"obj":{"serid":"com.velquor.C2dPointFArrayFormat/1.0","points":)") + c.points + "}}";
        Ref<IObject> object;
        const int result =
            QVLSerializerUtils::DeserializeFromString(svctest::Strings()->CreateString(json.c_str()).Get(),
                                                      Instance<CJSONSerializerFactory>().Get(), object.OutParam());
        Ref<vk::I2dPointFArray> array = QueryRef<vk::I2dPointFArray>(object.Get());
        EXPECT_EQ(c.read, result >= 0 && array) << c.points;
        if (!c.read || !array)
            continue;
        // PointsOf takes a contour, so the array that was read is put into one to compare its
        // points.
        Ref<vk::I2dContour> contour;
        Factory()->CreateContour(contour.OutParam());
        contour->SetPoints(array.Get());
        EXPECT_EQ(c.expected, PointsOf(contour.Get())) << c.points;
    }
}

}  // namespace
