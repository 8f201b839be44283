// The 2D layer: polygon measures, point and segment tests, rays against contours,
// the contour with its saved form and exported face, and the constrained
// triangulation with its mesh.
#include "Contour.h"
#include "Geometry2d.h"
#include "Triangulator2d.h"
#include "impl/Contour2dImpl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

namespace {

const std::vector<VECTOR2> kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::vector<VECTOR2> Reversed(std::vector<VECTOR2> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

void ExpectPoint(const VECTOR2& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
}

TEST(PolygonMeasures, AreaCentroidAndConvexity)
{
    EXPECT_EQ(PolygonSignedArea(kUnitSquare), 1);
    EXPECT_EQ(PolygonSignedArea(Reversed(kUnitSquare)), -1);
    EXPECT_EQ(PolygonSignedArea(std::vector<VECTOR2>{{0, 0}, {1, 1}}), 0);
    const VECTOR2 none = PolygonCentroid(std::vector<VECTOR2>{});
    EXPECT_EQ(none.x, std::numeric_limits<double>::max());
    ExpectPoint(PolygonCentroid(std::vector<VECTOR2>{{1, 1}, {2, 2}, {3, 3}}), 1, 1);
    ExpectPoint(PolygonCentroid(std::vector<VECTOR2>{{0, 0}, {4, 0}, {4, 2}, {0, 2}}), 2, 1);

    EXPECT_TRUE(CContour2d(std::vector<VECTOR2>{{0, 0}, {1, 1}, {2, 2}}).IsConvex());
    EXPECT_FALSE(CContour2d(std::vector<VECTOR2>{{0, 0}, {1, 1}}).IsConvex());
    EXPECT_TRUE(CContour2d(kUnitSquare).IsConvex());
    EXPECT_FALSE(CContour2d(std::vector<VECTOR2>{{0, 0}, {2, 0}, {1, 0.5}, {2, 2}, {0, 2}}).IsConvex());
    const double px = 0.5, py = 0, qx = 3, qy = 2, ax = 0, ay = 0, bx = 1, by = 0;
    EXPECT_TRUE(SameSideOfLine(px, py, qx, qy, ax, ay, bx, by));
}

TEST(PolygonMeasures, PointsInPolygonCountsStrictInsiders)
{
    std::vector<int> inside;
    EXPECT_EQ(PointsInPolygon(kUnitSquare, {{0.5, 0.5}, {2, 2}, {0.5, 1.5}}, inside), 1);
    EXPECT_THAT(inside, ::testing::ElementsAre(0));
    std::vector<VECTOR2> closed = kUnitSquare;
    closed.push_back(closed.front());
    EXPECT_EQ(PointsInPolygon(closed, {{0.5, 0.5}, {2, 2}, {0.5, 1.5}}, inside), 1);
    inside = {7};
    EXPECT_EQ(PointsInPolygon({{0, 0}, {0, 0}}, {{0.5, 0.5}}, inside), 0);
    EXPECT_THAT(inside, ::testing::ElementsAre(7));  // untouched
}

TEST(SegmentTests, IntersectSegmentsKinds)
{
    struct Case {
        Segment2d a, b;
        int kind;
        VECTOR2 point;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}}, {{10, 0}, {15, 0}}, 3, {10, 0}},    // end to end
        {{{0, 0}, {10, 0}}, {{2, 0}, {5, 0}}, 1, {2, 0}},       // overlap
        {{{0, 0}, {10, 0}}, {{12, 0}, {15, 0}}, 2, {0, 0}},     // apart on one line
        {{{0, 0}, {1, 1}}, {{1, 0}, {0, 1}}, 3, {0.5, 0.5}},    // crossing diagonals
        {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, 2, {0, 0}},        // parallel
        {{{0, 0}, {1, 0}}, {{0.5, 0}, {0.5, 0}}, 3, {0.5, 0}},  // a point on a segment
    };
    for (const Case& c : cases) {
        VECTOR2 p(9, 9);
        EXPECT_EQ(IntersectSegments(c.a, c.b, &p), c.kind) << c.b.start.x;
        ExpectPoint(p, c.point.x, c.point.y);
    }
}

TEST(SegmentTests, PointOnSegmentAndDistance)
{
    const Segment2d s({0, 0}, {1, 0});
    int kind = -1;
    EXPECT_TRUE(PointOnSegment(s, VECTOR2(1e-12, 0), &kind, 0));
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(PointOnSegment(s, VECTOR2(0.5, 0), &kind, 0));
    EXPECT_EQ(kind, 2);
    EXPECT_FALSE(PointOnSegment(s, VECTOR2(0.5, 1e-6), &kind, 0));
    EXPECT_NEAR(DistancePointSegment(s, VECTOR2(2, 1)), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(DistancePointSegment(s, VECTOR2(0.5, -3)), 3, 1e-15);

    EXPECT_TRUE(AreParallel(Ray2d({0, 0}, {1, 0}), Ray2d({0, 0}, {std::cos(1e-11), std::sin(1e-11)})));
    EXPECT_TRUE(AreParallel(Ray2d({0, 0}, {1, 0}), Ray2d({5, 5}, {-1, 0})));
    EXPECT_FALSE(AreParallel(Ray2d({0, 0}, {1, 0}), Ray2d({0, 0}, {1, 1})));
}

TEST(RayTests, RayAgainstContourReducesOverlapsToOneHit)
{
    const CContour2d square(kUnitSquare);
    std::vector<ContourHit2d> hits;
    ASSERT_TRUE(IntersectRayContour(Ray2d({-1, 0}, {1, 0}), square, hits));
    ASSERT_EQ(hits.size(), 1u);
    ExpectPoint(hits[0].point, 0.5, 0);
    EXPECT_EQ(hits[0].edge, 0);

    ASSERT_TRUE(IntersectRayContour(Ray2d({-1, 0.5}, {1, 0}), square, hits));
    ASSERT_EQ(hits.size(), 2u);
    ExpectPoint(hits[0].point, 1, 0.5);
    EXPECT_EQ(hits[0].edge, 1);
    ExpectPoint(hits[1].point, 0, 0.5);
    EXPECT_EQ(hits[1].edge, 3);

    ASSERT_TRUE(IntersectRayContour(Ray2d({-1, 0}, {1, 0}), CContour2d(std::vector<VECTOR2>{{0, 0}, {1, 0}}), hits));
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(IntersectRayContour(Ray2d({0, 0}, {0, 0}), square, hits));

    std::vector<VECTOR2> points;
    ASSERT_TRUE(IntersectSegmentContour(Segment2d({-1, 0.5}, {0.5, 0.5}), square, points));
    ASSERT_EQ(points.size(), 1u);
    ExpectPoint(points[0], 0, 0.5);
}

TEST(Contour, MeasuresOrientationAndNearness)
{
    EXPECT_EQ(CContour2d(std::vector<VECTOR2>{{0, 0}, {1, 0}}).GetArea(), 0);
    EXPECT_EQ(CContour2d(kUnitSquare).GetArea(), 1);
    EXPECT_EQ(CContour2d(Reversed(kUnitSquare)).GetArea(), 1);
    ExpectPoint(CContour2d().GetCenter(false), 0, 0);
    EXPECT_EQ(CContour2d().GetRadius(), 0);
    EXPECT_NEAR(CContour2d(kUnitSquare).GetRadius(), std::sqrt(0.5), 1e-15);

    EXPECT_EQ(CContour2d(kUnitSquare).GetOrientation(), 0);
    EXPECT_EQ(CContour2d(Reversed(kUnitSquare)).GetOrientation(), 1);
    EXPECT_EQ(CContour2d(std::vector<VECTOR2>(4, VECTOR2(2, 2))).GetOrientation(), 2);

    const CContour2d square(kUnitSquare);
    EXPECT_TRUE(square.ContainsOrNear(VECTOR2(0.5, -0.5), 0.6));
    EXPECT_FALSE(square.ContainsOrNear(VECTOR2(0.5, -0.5), 0.4));
    EXPECT_TRUE(square.Contains(VECTOR2(0.5, 0.5)));
}

// A value stream over a queue of numbers; it fails once the queue is empty.
class QueueStream : public IValueStream {
public:
    bool TransferInt(std::int32_t* value) override { return Transfer(value); }
    bool TransferOther(void*) override { return false; }
    bool TransferDouble(double* value) override { return Transfer(value); }

    bool writing = false;
    std::deque<double> values;

private:
    template <class T>
    bool Transfer(T* value)
    {
        if (writing) {
            values.push_back(*value);
            return true;
        }
        if (values.empty())
            return false;
        *value = static_cast<T>(values.front());
        values.pop_front();
        return true;
    }
};

TEST(Contour, SavedFormRoundTripsAndBadStreamsFail)
{
    QueueStream stream;
    stream.writing = true;
    CContour2d square(kUnitSquare);
    ASSERT_TRUE(square.Save(stream));
    EXPECT_EQ(stream.values.size(), 9u);
    stream.writing = false;
    CContour2d loaded;
    ASSERT_TRUE(loaded.Load(stream, MakeClassVersion(0, 7)));
    EXPECT_EQ(loaded.Points().size(), 4u);
    EXPECT_EQ(loaded.GetArea(), 1);
    EXPECT_EQ(loaded.GetVersion(), 1u);

    struct Case {
        std::deque<double> values;
        int version;
        const char* lines;
    };
    const Case cases[] = {
        {{-1}, -1, "ERROR: FILE - Contour.cpp, LINE - 262\n"},
        {{2, 0, 0}, MakeClassVersion(1, 0), "ERROR: FILE - Contour.cpp, LINE - 247\n"},
        {{3, 0, 0, 1, 1, 2}, 1, "ERROR: FILE - Contour.cpp, LINE - 271\nERROR: FILE - Contour.cpp, LINE - 249\n"},
        {{3, 0, 0, 1, 1, 2}, -1, "ERROR: FILE - Contour.cpp, LINE - 271\n"},
        // A stream may claim any count; the contour refuses to size itself by it.
        {{2147483647.0, 1, 2}, -1, "ERROR: FILE - Contour.cpp, LINE - 263\n"},
        {{CContour2d::kMaxLoadedPoints + 1.0}, -1, "ERROR: FILE - Contour.cpp, LINE - 263\n"},
    };
    for (const Case& c : cases) {
        CContour2d contour(kUnitSquare);
        stream.values = c.values;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(contour.Load(stream, c.version));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.lines);
        EXPECT_LE(contour.GetCount(), 4);
    }

    stream.values = {0};
    ASSERT_TRUE(loaded.Load(stream, -1));
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST(ContourInterface, EditsCopiesAndClones)
{
    auto* contour = new CContour2dImpl();
    contour->AddRef();
    EXPECT_TRUE(contour->IsEmpty());
    EXPECT_FALSE(contour->Contains(VECTOR2(0, 0)));
    contour->SetPoints(kUnitSquare.data(), 4);
    // Appending its own first point while the array is full must copy it first.
    for (int i = 0; i < 200; ++i)
        contour->AddPoint(*contour->GetPoint(0));
    EXPECT_EQ(contour->GetCount(), 204);
    ExpectPoint(*contour->GetPoint(203), 0, 0);
    contour->Resize(5);
    contour->RemovePoint(4);
    EXPECT_EQ(contour->GetCount(), 4);
    ExpectPoint(*contour->GetPoint(3), 0, 1);
    EXPECT_TRUE(contour->Contains(VECTOR2(0.5, 0.5)));

    Geometry::IContour2d* clone = contour->Clone();
    clone->AddRef();
    *clone->GetPoint(0) = VECTOR2(5, 5);
    ExpectPoint(*contour->GetPoint(0), 0, 0);

    IPolygon2d* polygon = clone->GetPolygon();
    contour->SetPolygon(polygon);
    polygon->Release();
    ExpectPoint(*contour->GetPoint(0), 5, 5);
    clone->Release();
    // No polygon at all leaves no points, where reading it would crash.
    contour->SetPolygon(nullptr);
    EXPECT_TRUE(contour->IsEmpty());

    contour->SetPoints(nullptr, 0);
    EXPECT_TRUE(contour->IsEmpty());
    IPolygon2d* empty = contour->GetPolygon();
    EXPECT_EQ(empty->GetCount(), 0);
    empty->Release();
    contour->Release();
}

TEST(PolygonArray, PolygonsLiveUntilTheArrayIsReleased)
{
    auto* array = new CPolygonArray();
    array->Resize(3);
    for (int i = 0; i < 3; ++i)
        (*array)[i].SetPoints(std::vector<VECTOR2>(i + 1, VECTOR2(i, i)));
    IPolygon2d* second = array->GetPolygon(1);
    EXPECT_EQ(second->GetCount(), 2);
    ExpectPoint(*second->GetPoint(1), 1, 1);
    array->Release();
}

TEST(Triangulator2d, TriangulatesValidInputAndRefusesBadInput)
{
    Triangulator2d three;
    three.SetPoints({{0, 0}, {1, 0}, {0, 1}});
    Mesh2d mesh;
    ASSERT_TRUE(three.Triangulate(mesh));
    ASSERT_EQ(mesh.GetFaceCount(), 1);
    ASSERT_EQ(mesh.GetEdges().size(), 3u);
    for (const MeshEdge2d& e : mesh.GetEdges())
        EXPECT_EQ(e.faceB, -1);

    Triangulator2d square;
    square.SetPoints(kUnitSquare);
    square.AddSegment({0, 2});
    square.AddSegment({1, 3});
    EXPECT_FALSE(square.IsValid());  // crossing diagonals
    EXPECT_FALSE(square.Triangulate(mesh));
    EXPECT_EQ(mesh.GetPointCount(), 0);

    Triangulator2d pairs;
    pairs.AddSegment({1, 2});
    pairs.AddSegment({1, 2});
    pairs.AddSegment({2, 1});
    EXPECT_EQ(pairs.GetSegmentCount(), 2);
    EXPECT_EQ(pairs.GetSegment(5).first, -1);

    Triangulator2d diagonal;
    diagonal.SetPoints(kUnitSquare);
    diagonal.AddSegment({1, 3});
    ASSERT_TRUE(diagonal.Triangulate(mesh));
    EXPECT_EQ(mesh.GetFaceCount(), 2);
    ASSERT_EQ(mesh.GetEdges().size(), 5u);
    int shared = 0;
    for (const MeshEdge2d& e : mesh.GetEdges())
        if (e.faceB >= 0) {
            ++shared;
            EXPECT_EQ(std::min(e.vertexA, e.vertexB), 1);
            EXPECT_EQ(std::max(e.vertexA, e.vertexB), 3);
        }
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(mesh.GetFace(9).GetCount(), 0);
    EXPECT_EQ(mesh.GetFace(0).GetIndex(3), -1);

    Triangulator2d close;
    close.SetPoints({{0, 0}, {1, 0}, {0, 1}, {1e-11, 0}});
    EXPECT_FALSE(close.Triangulate(mesh));
    EXPECT_EQ(mesh.GetFaceCount(), 0);

    Triangulator2d badIndex;
    badIndex.SetPoints({{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}});
    badIndex.AddSegment({0, 7});
    EXPECT_FALSE(badIndex.Triangulate(mesh));

    // A point that is not a number would still be meshed into triangles that mean
    // nothing.
    for (double bad : {std::nan(""), HUGE_VAL}) {
        Triangulator2d notANumber;
        notANumber.SetPoints({{0, 0}, {1, 0}, {bad, 1}, {0, 1}, {0.5, 0.2}});
        EXPECT_FALSE(notANumber.Triangulate(mesh));
        EXPECT_EQ(mesh.GetFaceCount(), 0);
    }

    bool crossing = true;
    ASSERT_TRUE(SegmentsCross({Segment2d({0, 0}, {1, 0}), Segment2d({1, 0}, {1, 1})}, &crossing));
    EXPECT_FALSE(crossing);
    ASSERT_TRUE(SegmentsCross({Segment2d({0, 0}, {2, 0}), Segment2d({1, 0}, {3, 0})}, &crossing));
    EXPECT_TRUE(crossing);
}

// Triangles of the constrained triangulation keep every outline edge, whatever the
// Delaunay criterion would prefer.
TEST(Triangulator2d, KeepsTheOutlineOfAConcaveFace)
{
    // A comb: deep notches that a plain Delaunay triangulation would cut across.
    std::vector<VECTOR2> comb;
    for (int k = 0; k < 5; ++k) {
        comb.emplace_back(2 * k, 0);
        comb.emplace_back(2 * k + 1, 0);
        comb.emplace_back(2 * k + 1, 0.1);
        comb.emplace_back(2 * k + 2, 0.1);
    }
    comb.emplace_back(10, 1);
    comb.emplace_back(0, 1);
    Triangulator2d t;
    t.SetPoints(comb);
    const int n = static_cast<int>(comb.size());
    for (int k = 0; k < n; ++k)
        t.AddSegment({k, (k + 1) % n});
    Mesh2d mesh;
    ASSERT_TRUE(t.Triangulate(mesh));
    const CContour2d outline(comb);
    double inside = 0;
    for (int f = 0; f < mesh.GetFaceCount(); ++f) {
        const MeshFace2d& face = mesh.GetFace(f);
        const VECTOR2 a = comb[face.indices[0]], b = comb[face.indices[1]], c = comb[face.indices[2]];
        EXPECT_GT((b - a) & (c - a), 0) << "counter-clockwise";
        if (outline.Contains((a + b + c) / 3.0))
            inside += ((b - a) & (c - a)) / 2;
    }
    EXPECT_NEAR(inside, outline.GetArea(), 1e-12);
}

}  // namespace
