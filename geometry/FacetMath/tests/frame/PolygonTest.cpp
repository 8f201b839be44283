// Owning polygons and polygon arrays.
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygon3.h"
#include "FacetMath/VelPolygonArray.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

TEST(VelPolygon, ConstructionAndCopyFrom)
{
    // A polygon made from a count alone has its points set to the unset value 1e300, and a count
    // of zero allocates nothing.
    VelPolygon p(3);
    ASSERT_EQ(p.count, 3u);
    for (const Vector2& v : p)
        EXPECT_EQ(v, Vector2(1e300, 1e300));
    VelPolygon none(0);
    EXPECT_EQ(none.points, nullptr);

    const Vector2 src[] = {{0, 0}, {1, 0}, {1, 1}};
    VelPolygon q(src, 3);
    EXPECT_EQ(q[2], Vector2(1, 1));
    // A null source with a count still gives that many points, all unset. copyFrom below treats
    // null differently and empties the polygon.
    VelPolygon unset(nullptr, 2);
    EXPECT_EQ(unset[1].x, 1e300);

    q.copyFrom(nullptr, 5);
    EXPECT_EQ(q.count, 0u);
    EXPECT_EQ(q.points, nullptr);
    q.copyFrom(src, 3);
    // A count of zero empties the polygon even though the source is valid.
    q.copyFrom(src, 0);
    EXPECT_EQ(q.count, 0u);
}

TEST(VelPolygon, ResizeAndAssignmentKeepBuffersWhereTheyCan)
{
    const Vector2 src[] = {{0, 0}, {1, 0}, {1, 1}};
    VelPolygon p(src, 3);
    const Vector2* before = p.points;
    // Resizing to the present count must leave the buffer in place, so pointers to the points stay
    // good.
    p.resize(3, true);
    EXPECT_EQ(p.points, before);
    // Growing with true keeps the three old points and leaves the two new ones unset.
    p.resize(5, true);
    EXPECT_EQ(p[2], Vector2(1, 1));
    EXPECT_EQ(p[4].x, 1e300);

    VelPolygon same(3);
    const Vector2* dst = same.points;
    // Equal counts let the assignment write into the existing buffer instead of allocating a new
    // one.
    same = VelPolygon(src, 3);
    EXPECT_EQ(same.points, dst);
    EXPECT_EQ(same[1], Vector2(1, 0));
    same = same;
    EXPECT_EQ(same.points, dst);

    // A view into the polygon's own points assigned back to it.
    VelPolygon own(src, 3);
    // The source overlaps the destination and has another count, so its points must be copied
    // before the old buffer goes.
    own = PolygonRef(own.points + 1, 2);
    ASSERT_EQ(own.count, 2u);
    EXPECT_EQ(own[0], Vector2(1, 0));
    EXPECT_EQ(own[1], Vector2(1, 1));
}

TEST(VelPolygon, AreaAndPerimeter)
{
    const Vector2 ccw[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The same square walked the other way round, which turns the sign of the area.
    const Vector2 cw[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(PolygonRef(ccw, 4).area(), 1);
    const std::vector<cv::Point> cvCcw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(cv::contourArea(cvCcw, true), 1);  // the same orientation convention
    EXPECT_EQ(PolygonRef(cw, 4).area(), -1);
    EXPECT_EQ(PolygonRef(ccw, 2).area(), 0);
    const Vector2 two[] = {{0, 0}, {3, 4}};
    // The outline is closed, so two points count there and back: 5 + 5 = 10. A single point has no
    // length.
    EXPECT_EQ(PolygonRef(two, 2).perimeter(), 10);
    EXPECT_EQ(PolygonRef(two, 1).perimeter(), 0);
    const Vector3 tri[] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    // The closing side is included: 3 + 4 + 5 = 12.
    EXPECT_EQ(Polygon3Ref(tri, 3).perimeter(), 12);
}

TEST(VelPolygon, SignedAreaAgreesWithOpenCV)
{
    std::mt19937 rng(17);
    // Integer corners: OpenCV takes 32-bit points, and both sides are then exact.
    std::uniform_int_distribution<int> u(-1000, 1000);
    // Random corners mostly give self-crossing outlines, so the signed sum is compared and not the
    // area of a simple shape.
    for (int n : {3, 5, 17, 200}) {
        for (int t = 0; t < 20; ++t) {
            std::vector<Vector2> pts(n);
            std::vector<cv::Point> cvPts(n);
            for (int i = 0; i < n; ++i) {
                cvPts[i] = cv::Point(u(rng), u(rng));
                pts[i] = Vector2(cvPts[i].x, cvPts[i].y);
            }
            PolygonRef poly(pts.data(), n);
            double ref = cv::contourArea(cvPts, true);
            EXPECT_EQ(poly.area(), ref);
            // OpenCV sums the edge lengths in single precision.
            double len = cv::arcLength(cvPts, true);
            EXPECT_NEAR(poly.perimeter(), len, 1e-6 * len);
        }
    }
}

TEST(VelPolygonArray, GrowthAndShrinking)
{
    VelPolygonArray none(0, 0);
    EXPECT_EQ(none.items, nullptr);
    // The first element added to an empty array reserves room for 8.
    none.inc().resize(4, false);
    EXPECT_EQ(none.capacity, 8u);
    EXPECT_EQ(none.count, 1u);

    VelPolygonArray a(5);
    for (unsigned i = 0; i < 5; ++i)
        a[i].resize(i + 1, false);
    const Vector2* kept = a[1].points;
    // Shrinking keeps the five slots but releases the points of the dropped ones. Slots past count
    // are therefore empty polygons that can still be read through items.
    a.resize(2, true);
    EXPECT_EQ(a.count, 2u);
    EXPECT_EQ(a.capacity, 5u);
    EXPECT_EQ(a.items[2].points, nullptr);
    EXPECT_EQ(a.items[4].count, 0u);
    // Growing moves the buffers over instead of copying points.
    for (int i = 0; i < 10; ++i)
        a.inc();
    EXPECT_EQ(a[1].points, kept);
    EXPECT_EQ(a.count, 12u);

    // The second argument is the capacity, kept apart from the count of 1.
    VelPolygon3Array b(1, 4);
    EXPECT_EQ(b.capacity, 4u);
    b[0].resize(3, false);
    b.resize(20, true);
    EXPECT_EQ(b[0].count, 3u);
}
