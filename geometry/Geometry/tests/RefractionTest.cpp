// The refraction road: Snell's law at one plane, the photo's camera frame, the layers
// of a modeling context, the passes through them and the exported refracter, checked
// on a synthetic stone in an immersion cell against rays that the test traces itself
// (convex clipping of each body, Snell's law from angles).
#include "BasicModelingContext.h"
#include "Contour3d.h"
#include "MultiRefractInfo.h"
#include "PhotoBasis.h"
#include "RefractBase.h"
#include "Refracter3d.h"
#include "Reprojection.h"
#include "TestSolids.h"
#include "impl/ImmersionRefracter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using geometrytest::Cube;
using geometrytest::Placed;
using geometrytest::RoundStone;

// Used to turn degrees into radians. It is cut off after 14 decimals, so an angle built from it
// can be off by a few 1e-15, far inside the tolerances of 1e-12 used with it but not exact; the
// sixty-degree test below therefore writes its cosine as a literal.
const double kPi = 3.14159265358979;

// Compares the length of the difference, so the tolerance is a distance in space and not a bound
// for each coordinate. A tolerance of 0 demands equal vectors. A mismatch is recorded without
// ending the test, and the text in what tells which case or point it was.
void ExpectNear(const VECTOR& a, const VECTOR& b, double tolerance, const std::string& what = "")
{
    EXPECT_NEAR((a - b).abs(), 0, tolerance)
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Snell's law from angles: the refracted ray lies in the plane of incidence, on the
// far side of the plane, at the angle whose sine is sin(incidence) / n.
bool SnellByAngles(const VECTOR& d, VECTOR normal, double n, VECTOR& out)
{
    // Both d and normal must have unit length, since their dot product is taken as a cosine. After
    // this turn cosIn is zero or positive whichever way the caller's normal pointed.
    if ((normal | d) > 0)
        normal = -normal;  // facing the incoming ray
    const double cosIn = -(normal | d);
    const VECTOR tangent = d + normal * cosIn;
    // The max guards against 1 - cosIn * cosIn falling just below zero through rounding at
    // straight incidence, where the square root would give NaN. The index n is that behind the
    // plane divided by that in front: 30 degrees into 1.5 gives 0.5 / 1.5 = 0.333.
    const double sinOut = std::sqrt(std::max(0.0, 1 - cosIn * cosIn)) / n;
    // Total reflection: no refracted ray exists and out keeps its old value. At 24.5 degrees and n
    // = 1 / 2.42 the sine is 0.4147 * 2.42 = 1.0036, so this returns false, while 20 degrees gives
    // 0.828 and passes.
    if (sinOut >= 1)
        return false;
    // At straight incidence the tangent vanishes and dividing by its length would give NaN. The
    // zero vector instead leaves out equal to -normal, the ray going straight on.
    const VECTOR along = tangent.abs() > 1e-15 ? tangent / tangent.abs() : VECTOR(0, 0, 0);
    out = along * sinOut - normal * std::sqrt(1 - sinOut * sinOut);
    return true;
}

// Where a line enters a convex body: the facet and the point.
bool EnterConvex(const POLYHEDRON& body, const VECTOR& origin, const VECTOR& direction, int& facet, VECTOR& point)
{
    // The line is clipped against each facet's plane: enter keeps the largest parameter at which
    // it passes to the inner side, leave the smallest at which it passes out. It crosses the body
    // when enter stays below leave.
    double enter = -HUGE_VAL, leave = HUGE_VAL;
    facet = -1;
    for (int f = 0; f < body.faceCount; ++f) {
        const PLANE plane = body.GetFacePlane(f);
        const double along = plane.normal | direction;
        // Normals point outwards, so a negative dot product with the direction means going in. For
        // a cube from 0 to 1, the origin (0.5, 0.5, 2) and the direction (0, 0, -1), the top gives
        // s = 1 and becomes enter, the bottom gives s = 2 and becomes leave. A plane parallel to
        // the line divides by zero, but such an s is used by neither branch.
        const double s = -((plane.normal | origin) + plane.d) / along;
        if (along < 0 && s > enter) {
            enter = s;
            facet = f;
        } else if (along > 0 && s < leave) {
            leave = s;
        }
    }
    // The parameter may be negative, as a whole line is clipped and not a ray from origin. Where
    // no facet faces the line, enter is still minus infinity, so callers must check the result
    // before they use the point.
    point = origin + direction * enter;
    return facet >= 0 && enter < leave;
}

// The smallest concrete refracter: a fixed plane and index, always ready. It lets the refraction
// code of the base class be tested without a body or a facet choice.
class Plane1 final : public CBasicRefracter {
public:
    Plane1(const PLANE& plane, double n) : m_plane(plane), m_n(n) {}
    PLANE& GetPlane(PLANE& out) const override { return out = m_plane; }
    double GetRefractiveIndex() const override { return m_n; }
    bool IsReady() const override { return true; }

private:
    PLANE m_plane;
    double m_n;
};

// One incidence angle and relative index, with the expected outcome: refracts is false where
// sin(degrees) / n reaches 1.
struct SnellCase {
    double degrees;
    double n;
    bool refracts;
};

TEST(BasicRefracter, DirectionsFollowSnellsLawFromEitherSideOfThePlane)
{
    // The cases cover straight incidence, entry into a denser medium, near-grazing entry, and the
    // way out on both sides of the critical angle. For 2.42 that angle is about 24.4 degrees, so
    // 24.5 lies just past it. An index of 1 must leave the direction as it is.
    const SnellCase cases[] = {{0, 1.5, true},       {30, 1.5, true},         {60, 2.42, true},     {85, 1.33, true},
                               {20, 1 / 2.42, true}, {24.5, 1 / 2.42, false}, {70, 1 / 1.5, false}, {45, 1.0, true}};
    for (const SnellCase& c : cases)
        for (double side : {1.0, -1.0}) {
            const double a = c.degrees * kPi / 180;
            // The horizontal part (0.6, 0.8) has length 1, so d is a unit vector at the angle a
            // from the downward z axis, in a plane of incidence that is not aligned with x or y.
            const VECTOR d(std::sin(a) * 0.6, std::sin(a) * 0.8, -std::cos(a));
            // The normal is given with length 2 and in both senses, so the refracter has to
            // normalise it and turn it towards the ray itself. The plane's offset must have no
            // influence on a direction.
            Plane1 refracter(PLANE(VECTOR(0, 0, 2 * side), 0.5), c.n);
            VECTOR found, expected;
            // Stdout is captured because errors are printed there. Total reflection is an ordinary
            // answer here: it returns false and sets the flag, but must print nothing.
            testing::internal::CaptureStdout();
            const bool done = refracter.RefractDirection(d, found);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            const std::string what = std::to_string(c.degrees) + " deg, n " + std::to_string(c.n);
            ASSERT_EQ(done, c.refracts) << what;
            EXPECT_EQ(refracter.GetRefractionFailed(), !c.refracts) << what;
            if (!done)
                continue;
            ASSERT_TRUE(SnellByAngles(d, VECTOR(0, 0, 1), c.n, expected));
            ExpectNear(found, expected, 1e-12, what);
        }
}

TEST(BasicRefracter, AnApparentDepthBehindThePlaneBecomesNTimesDeeper)
{
    // Seen straight on through z = 0 into n = 2: a point that appears 1 behind lies 2
    // behind; one drawn in front of the plane lands in front by n times as much.
    Plane1 refracter(PLANE(VECTOR(0, 0, 1), 0), 2);
    const std::vector<VECTOR> contour{{0, 0, -1}, {1, 0, -1}, {0, 1, 0.5}};
    RefractedContour out;
    // The third argument holds one value per contour point, taken off that point's depth before
    // the scaling by n. Depth counts positive behind the plane: the first point gives (1 - 0) * 2
    // = 2, which puts it at z = -2. The projected points are the contour dropped onto the plane
    // along the direction.
    ASSERT_TRUE(refracter.RefractContour(contour, VECTOR(0, 0, -1), {0, 0, 0.25}, out));
    ExpectNear(out.refractedDirection, VECTOR(0, 0, -1), 1e-15);
    ExpectNear(out.projected[1], VECTOR(1, 0, 0), 1e-15);
    ExpectNear(out.refracted[0], VECTOR(0, 0, -2), 1e-15);
    ExpectNear(out.refracted[1], VECTOR(1, 0, -2), 1e-15);
    ExpectNear(out.refracted[2], VECTOR(0, 1, 1.5), 1e-15);  // (-0.5 - 0.25) * 2 in front
}

TEST(Refracter3d, IsReadyOnlyForAFacetOfABodyWithAPositiveIndex)
{
    const POLYHEDRON cube = Cube();
    // Each row breaks one condition: an index of zero, a negative index, no body, a negative
    // facet, and facet 6, which is one past the last face of a cube.
    struct Case {
        const POLYHEDRON* body;
        double n;
        int facet;
    } cases[] = {{&cube, 0, 1}, {&cube, -1.5, 1}, {nullptr, 1.5, 1}, {&cube, 1.5, -1}, {&cube, 1.5, 6}};
    for (const Case& c : cases) {
        CRefracter3d refracter;
        refracter.SetPolyhedron(c.body, c.n);
        refracter.SetFacet(c.facet);
        RefractedContour out;
        VECTOR direction;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(refracter.RefractContour({VECTOR(0.5, 0.5, 2)}, VECTOR(0, 0, -1), {0}, out));
        EXPECT_FALSE(refracter.RefractDirection(VECTOR(0, 0, -1), direction));
        // The expected text is compared whole and names the source position of the reporting
        // statement. Moving code in Refracter3d.cpp or BasicRefracter.cpp therefore means updating
        // it here, and the same goes for the other log checks in these tests.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: FILE - Refracter3d.cpp, LINE - 41\nERROR: FILE - BasicRefracter.cpp, LINE - 113\n");
    }
    CRefracter3d refracter;
    refracter.SetPolyhedron(&cube, 1.5);
    refracter.SetFacet(5);
    EXPECT_TRUE(refracter.IsReady());
}

TEST(PhotoBasis, ImagePointsLieInTheCameraPlaneAndComeBack)
{
    // With the identity pose and scale 1 the camera plane is x = 0, 256 pixels make one unit, and
    // image y runs against space z. So (256, -512) becomes (0, 256 / 256, 512 / 256) = (0, 1, 2).
    const PhotoBasis basis(CONFORM(getIdentitySpin(), VECTOR(0, 0, 0), 1), 1);
    VECTOR space;
    ASSERT_TRUE(basis.ImagePointToSpace(VECTOR2(256, -512), space));
    ExpectNear(space, VECTOR(0, 1, 2), 1e-15);
    VECTOR2 image;
    // The point lies 5 in front of the camera plane, yet maps to the same pixel: the projection is
    // parallel to the view axis x, so the distance along it drops out.
    ASSERT_TRUE(basis.SpacePointToImage(VECTOR(5, 1, 2), image));
    EXPECT_NEAR(image.x, 256, 1e-12);
    EXPECT_NEAR(image.y, -512, 1e-12);
    VECTOR view;
    ASSERT_TRUE(basis.GetViewDirection(view));
    ExpectNear(view, VECTOR(-1, 0, 0), 1e-15);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(PhotoBasis().IsValid());
    EXPECT_FALSE(PhotoBasis(CONFORM(getIdentitySpin(), VECTOR(0, 0, 0), 1), 0).ImagePointToSpace(VECTOR2(1, 1), space));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - PhotoBasis.cpp, LINE - 105\nERROR: FILE - PhotoBasis.cpp, LINE - 136\n");

    CContour2d contour(std::vector<VECTOR2>{VECTOR2(0, 0)});
    // True moves the origin by plus half the image size and false by minus the same. The odd sizes
    // must give the whole offsets 500 and 400 and not 500.5 and 400.5. Two shifts back then take
    // the point from 500 through 0 to -500.
    ShiftImageOrigin(contour, 1001, 801, true);
    EXPECT_EQ(contour.GetPoint(0)->x, 500);
    EXPECT_EQ(contour.GetPoint(0)->y, 400);
    ShiftImageOrigin(contour, 1001, 801, false);
    ShiftImageOrigin(contour, 1001, 801, false);
    EXPECT_EQ(contour.GetPoint(0)->x, -500);
    EXPECT_EQ(contour.GetPoint(0)->y, -400);
}

TEST(Contour3d, CentreAndAreaTakeTheContoursOwnPlane)
{
    VECTOR centre;
    const std::vector<VECTOR> square{{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
    ASSERT_TRUE(GetContourCenter(square, centre));
    ExpectNear(centre, VECTOR(1, 1, 1), 1e-15);
    // Contours too small to span an area still have a centre: the midpoint for two points and the
    // point itself for one.
    ASSERT_TRUE(GetContourCenter({VECTOR(0, 0, 0), VECTOR(2, 4, 6)}, centre));
    ExpectNear(centre, VECTOR(1, 2, 3), 0);
    ASSERT_TRUE(GetContourCenter(FromPoint(VECTOR(3, 4, 5)), centre));
    ExpectNear(centre, VECTOR(3, 4, 5), 0);

    // A unit square tilted about x by 30 degrees, then moved.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // The sides have length 1 because c * c + s * s = 1, so the area in the contour's own plane is
    // 1. Measured in the xy projection it would be c = 0.866, which the check on GetArea would
    // catch.
    std::vector<VECTOR> tilted{{0, 0, 0}, {1, 0, 0}, {1, c, s}, {0, c, s}};
    Translate(tilted, VECTOR(5, -2, 7));
    ExpectNear(tilted[2], VECTOR(6, c - 2, s + 7), 1e-15);
    EXPECT_NEAR(Contour3d(tilted).GetArea(), 1, 1e-12);

    testing::internal::CaptureStdout();
    EXPECT_EQ(Contour3d({VECTOR(0, 0, 0), VECTOR(1, 0, 0)}).GetArea(), 0);
    // The fourth corner is lifted 0.01 out of the plane of the other three, enough for the contour
    // to be refused as not flat. An empty contour has no centre either. Of the three calls in this
    // capture just one prints a line.
    EXPECT_FALSE(GetContourCenter({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.01}}, centre));
    EXPECT_FALSE(GetContourCenter({}, centre));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FILE - Contour3d.cpp, LINE - 68\n");
}

TEST(Contour3d, ProjectionAlongADirectionNormalisesThePlane)
{
    std::vector<VECTOR> contour{{0, 0, 0}, {1, 0, 0}};
    // The plane is 2z - 10 = 0, that is z = 5. ProjectOntoPlane also rewrites the plane it is
    // given to unit normal, which makes d equal to -10 / 2 = -5.
    PLANE plane(VECTOR(0, 0, 2), -10);
    ASSERT_TRUE(ProjectOntoPlane(contour, plane, VECTOR(0, 0, 1)));
    ExpectNear(contour[1], VECTOR(1, 0, 5), 1e-15);
    EXPECT_EQ(plane.d, -5);
    testing::internal::CaptureStdout();
    // A direction parallel to the plane never meets it, so the call must fail. The check after the
    // log shows that the contour still holds the points of the earlier projection.
    EXPECT_FALSE(ProjectOntoPlane(contour, plane, VECTOR(1, 0, 0)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - Contour3d.cpp, LINE - 125\nERROR: FILE - Contour3d.cpp, LINE - 85\n");
    ExpectNear(contour[0], VECTOR(0, 0, 5), 1e-15);
}

TEST(MultiRefractInfo, StepsAnswerOutOfRangeWithNeutralValues)
{
    MultiRefractInfo info;
    EXPECT_EQ(info.GetFacetIndex(0), -1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(info.SetStepValues({1, 2}));
    EXPECT_TRUE(info.SetStepValues({}));
    std::vector<RefractionStep> steps;
    for (int i = 0; i < 3; ++i)
        steps.push_back({VECTOR(i, 0, 0), {VECTOR(i, 1, 0), VECTOR(i, 3, 0)}, PLANE(VECTOR(0, 0, 1), i), 10 + i});
    info.Assign(VECTOR(9, 9, 9), steps, {VECTOR(1, 1, 1)});
    ExpectNear(info.GetOutgoingDirection(-1), VECTOR(0, 0, 0), 0);
    // A step's outgoing direction is the incoming direction of the next one, here (1, 0, 0) from
    // step 1. The last step has no successor and answers with the final direction given to Assign,
    // and an index below zero with the zero vector.
    ExpectNear(info.GetOutgoingDirection(0), VECTOR(1, 0, 0), 0);
    ExpectNear(info.GetOutgoingDirection(2), VECTOR(9, 9, 9), 0);
    VECTOR centroid;
    ASSERT_TRUE(info.GetStepCentroid(1, centroid));
    ExpectNear(centroid, VECTOR(1, 2, 0), 1e-15);
    EXPECT_FALSE(info.GetStepCentroid(5, centroid));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - MultiRefractInfo.cpp, LINE - 36\nERROR: FILE - MultiRefractInfo.cpp, LINE - 120\n");
    info.SetStepValues({-1});
    // Clear drops the steps, but one step value and one end point are still there afterwards.
    info.Clear();
    EXPECT_EQ(info.GetStepCount(), 0);
    EXPECT_EQ(info.GetStepValues().size(), 1u);
    std::vector<VECTOR> ends;
    info.GetEndPoints(ends);
    EXPECT_EQ(ends.size(), 1u);
}

TEST(BasicModelingContext, LayersAreInsertedOutsideAndCopiedDeeply)
{
    // The context is reference counted: AddRef takes this test's hold on it and the Release at the
    // end gives it up, so it must not be deleted directly.
    auto* context = new CBasicModelingContext();
    context->AddRef();
    testing::internal::CaptureStdout();
    EXPECT_EQ(context->GetRayTracer(0), nullptr);
    const POLYHEDRON stone = RoundStone(5, 12);
    ASSERT_TRUE(context->InsertOuterLayer(stone, 2.42));
    // Each insertion puts its body at index 0 and moves the earlier layers inwards, so the stone,
    // inserted first, is now layer 1. Layers are thus built from the inside out.
    ASSERT_TRUE(context->InsertOuterLayer(Placed(Cube(), 4, VECTOR(-2, -2, -2)), 1.5));
    EXPECT_EQ(context->GetRefractiveIndex(0), 1.5);
    EXPECT_EQ(context->GetRefractiveIndex(1), 2.42);
    EXPECT_EQ(context->GetPolyhedron(1)->GetFaceCount(), stone.GetFaceCount());
    // The body used for tracing is split into triangles: six square faces become twelve. An index
    // past the last layer is answered with a refractive index of -1.
    EXPECT_EQ(context->GetTracedPolyhedron(0)->GetFaceCount(), 12);
    EXPECT_EQ(context->GetRefractiveIndex(2), -1.0);

    IRayTracer* tracer = context->GetRayTracer(1);
    // A null body means that the layer keeps its shape. The tracer depends on the shape alone, so
    // it must be the same object as before and not a rebuilt one.
    ASSERT_TRUE(context->SetLayer(1, nullptr, 2.0));
    EXPECT_EQ(context->GetRayTracer(1), tracer);  // only the index changed

    CBasicModelingContext* clone = context->Clone();
    clone->AddRef();
    // The layer is removed from the original after cloning. The clone must still have both layers,
    // the index 2.0 set above, and a tracer that works, which it could not if it shared the
    // original's layer list.
    ASSERT_TRUE(context->RemoveLayer(0));
    EXPECT_EQ(clone->GetLayersCount(), 2);
    EXPECT_EQ(clone->GetRefractiveIndex(1), 2.0);
    VECTOR point;
    int facet = -1;
    // The ray comes down the z axis onto the stone. The facet reported is numbered as in the body
    // that was inserted, not by the triangles of its traced copy.
    ASSERT_TRUE(clone->GetRayTracer(1)->FindNearestHit(MakeRay(VECTOR(0, 0, 5), VECTOR(0, 0, -1)), &point, &facet));
    EXPECT_EQ(facet, stone.GetFaceCount() - 1);  // the top cap
    clone->Release();

    EXPECT_FALSE(context->InsertOuterLayer(POLYHEDRON(), 1.5));
    EXPECT_EQ(context->GetLayersCount(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - BasicModelingContext.cpp, LINE - 54\n"
              "ERROR: FILE - BasicModelingContext.cpp, LINE - 30\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 41\n"
              "ERROR: FILE - BasicModelingContext.cpp, LINE - 149\n"
              "ERROR: FILE - BasicModelingContext.cpp, LINE - 86\n");
    context->Release();
}

// The face patches are those of the cube layer: the outer one of one or two layers,
// the second of three; with more layers there is none, and no patch.
TEST(BasicModelingContext, FacePatchesComeFromTheCubeLayerByCount)
{
    auto* context = new CBasicModelingContext();
    context->AddRef();
    const POLYHEDRON stone = RoundStone(5, 12);
    const POLYHEDRON cube = Placed(Cube(), 4, VECTOR(-2, -2, -2));
    // The rows build on each other, as every step inserts one more layer into the same context.
    // After the third, the cube sits at index 1 below the second stone and still supplies the
    // patches; after the fourth there is no cube layer by count, and a line is printed.
    struct Step {
        const POLYHEDRON* outer;
        size_t patches;
        const char* log;
    } steps[] = {{&stone, static_cast<size_t>(stone.GetFaceCount()), ""},
                 {&cube, 6, ""},
                 {&stone, 6, ""},
                 {&cube, 0, "ERROR: FILE - BasicModelingContext.cpp, LINE - 38\n"}};
    for (const Step& step : steps) {
        ASSERT_TRUE(context->InsertOuterLayer(*step.outer, 1.5));
        testing::internal::CaptureStdout();
        // The pointer is dereferenced for the four-layer case too, so an empty list is expected
        // there and not null.
        EXPECT_EQ(context->GetFacePatches()->size(), step.patches) << context->GetLayersCount() << " layers";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), step.log);
    }
    context->Release();
}

TEST(BasicModelingContext, TheAreaMaskMarksFacetsAboveTheFirstQuartile)
{
    auto* context = new CBasicModelingContext();
    context->AddRef();
    FacetMask mask;
    // A stone of r rings with s sides has (r - 1) * s + 2 facets: 5 * 83 + 2 = 417 here and 6 * 83
    // + 2 = 500 below. With 417 facets the mask stays empty, which its bit count of 0 expresses.
    ASSERT_TRUE(context->InsertOuterLayer(RoundStone(6, 83), 1.5));  // 417 facets
    context->GetFacetAreaMask(mask);
    EXPECT_EQ(mask.bitCount, 0);
    // 7 rings of 83: 500 facets, the two caps and the rings near the equator larger.
    const POLYHEDRON stone = RoundStone(7, 83);
    ASSERT_TRUE(context->SetLayer(0, &stone, 1.5));
    context->GetFacetAreaMask(mask);
    ASSERT_EQ(mask.bitCount, 500);
    int set = 0;
    for (int i = 0; i < 500; ++i)
        set += mask.Test(i) ? 1 : 0;
    // The exact number of marked facets is left open; the mask merely has to separate some facets
    // from others.
    EXPECT_GT(set, 0);
    EXPECT_LT(set, 500);
    EXPECT_TRUE(mask.Test(0));
    context->Release();
}

// ---------------------------------------------------------------------------------
// The synthetic stone in its cell: a round stone of index 2.42 inside a cube of
// index 1.5, seen by a tilted camera.

class Camera final : public IPhotoCamera {
public:
    Camera(const CONFORM& pose, double scale) : m_pose(pose), m_scale(scale) {}
    std::int32_t GetWidth() override { return 1000; }
    std::int32_t GetHeight() override { return 800; }
    // The pose is written into the caller's structure and the same pointer is returned, so nothing
    // is allocated.
    CONFORM* GetPose(CONFORM* pose) override { return &(*pose = m_pose); }
    double GetScale() override { return m_scale; }
    IPhotoDistortion* GetDistortion() override { return nullptr; }

private:
    CONFORM m_pose;
    double m_scale;
};

// Holds its points by value. Release does nothing, so an Outline can live on the stack without the
// code that receives it freeing it. The pointers from GetPoint stay valid as long as the Outline
// does, and the index is not checked.
class Outline final : public IPolygon2d {
public:
    explicit Outline(std::vector<VECTOR2> points) : m_points(std::move(points)) {}
    int GetCount() const override { return static_cast<int>(m_points.size()); }
    const VECTOR2* GetPoint(int i) const override { return &m_points[i]; }
    VECTOR2* GetPoint(int i) override { return &m_points[i]; }
    void Release() override {}

private:
    std::vector<VECTOR2> m_points;
};

class StoneInCell : public ::testing::Test {
protected:
    StoneInCell()
        : m_cell(Placed(Cube(), 6, VECTOR(-3, -3, -3))),
          m_stone(Placed(RoundStone(9, 24), 1.5, VECTOR(0, 0, 0))),
          m_rotation(SPIN(VECTOR(0, 0, 1), 0.35) * SPIN(VECTOR(0, 1, 0), -0.25))
    {
        // The view and the pose are set in the body because both are derived from m_rotation.
        // Rotating a unit vector keeps m_view at length 1, which SnellByAngles needs. The photo's
        // plane lies 12 in front of the point (0.1, 0.2, 0.3), and the ray from the image centre
        // passes through that point.
        m_view = m_rotation(VECTOR(-1, 0, 0));
        m_pose = CONFORM(m_rotation, VECTOR(0.1, 0.2, 0.3) - m_view * 12, 1);
    }

    // The image outline (pixels from the image centre) as the camera puts it in space:
    // the local point (0, u / 256, -v / 256) carried by the pose.
    std::vector<VECTOR> InSpace(const std::vector<VECTOR2>& image) const
    {
        // The corner (-20, -20) becomes the local point (0, -0.078, 0.078) before the rotation.
        // This holds for a pose and a camera of scale 1, as the tests of this fixture use.
        std::vector<VECTOR> out;
        for (const VECTOR2& p : image)
            out.push_back(m_rotation(VECTOR(0, p.x / 256, -p.y / 256)) + m_pose.shift);
        return out;
    }

    // The expected path. Both facets are chosen by the ray of the contour's centre alone, and
    // every point is then carried to those same two planes, even where its own ray might first
    // meet a neighbouring facet.
    struct Path {
        int cellFacet, stoneFacet;
        VECTOR inCell, inStone;
        std::vector<VECTOR> onStone;  // where each point's ray meets the stone facet's plane
    };
    // The test's own tracing: each ray enters the cell, bends, enters the stone (on
    // the facet that the centre's ray picks), bends.
    Path Trace(const std::vector<VECTOR>& points, const VECTOR& centre) const
    {
        Path path;
        VECTOR entry, stoneEntry;
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns one. After a failed check the path is still returned, and its
        // content then means nothing.
        EXPECT_TRUE(EnterConvex(m_cell, centre, m_view, path.cellFacet, entry));
        EXPECT_TRUE(SnellByAngles(m_view, m_cell.GetFacePlane(path.cellFacet).normal, 1.5, path.inCell));
        EXPECT_TRUE(EnterConvex(m_stone, entry, path.inCell, path.stoneFacet, stoneEntry));
        const PLANE cellPlane = m_cell.GetFacePlane(path.cellFacet);
        const PLANE stonePlane = m_stone.GetFacePlane(path.stoneFacet);
        // Snell's law needs the ratio of the two indices at this crossing: from the cell at 1.5
        // into the stone at 2.42 it is about 1.613. At the cell's own facet the ray comes from
        // index 1, so 1.5 is passed as it is.
        EXPECT_TRUE(SnellByAngles(path.inCell, stonePlane.normal, 2.42 / 1.5, path.inStone));
        for (VECTOR p : points) {
            // Slides p along the direction until the plane equation gives zero: the signed
            // distance to the plane divided by the speed at which the direction changes it. The
            // next line does the same with the bent direction, so the order of the two matters.
            p = p + m_view * (-((cellPlane.normal | p) + cellPlane.d) / (cellPlane.normal | m_view));
            p = p + path.inCell * (-((stonePlane.normal | p) + stonePlane.d) / (stonePlane.normal | path.inCell));
            path.onStone.push_back(p);
        }
        return path;
    }

    // The stone goes in first, then the cell around it, so layer 0 is the cell and layer 1 the
    // stone. No reference is taken here, unlike in the tests that call AddRef and Release
    // themselves.
    CBasicModelingContext* NewContext() const
    {
        auto* context = new CBasicModelingContext();
        EXPECT_TRUE(context->InsertOuterLayer(m_stone, 2.42));
        EXPECT_TRUE(context->InsertOuterLayer(m_cell, 1.5));
        return context;
    }

    const std::vector<VECTOR2> m_square{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
    POLYHEDRON m_cell, m_stone;
    SPIN m_rotation;
    VECTOR m_view;
    CONFORM m_pose;
};

TEST_F(StoneInCell, TheForwardPassBendsTheOutlineAsTracedRaysDo)
{
    const std::vector<VECTOR> start = InSpace(m_square);
    VECTOR centre;
    ASSERT_TRUE(GetContourCenter(start, centre));
    const Path expected = Trace(start, centre);

    CRefract3DCont pass;
    pass.SetContext(NewContext());
    pass.SetStart(start, m_view);
    ASSERT_TRUE(pass.Refract());
    ASSERT_EQ(pass.GetStatus(), CRefractBase::kCrossed);
    MultiRefractInfo path;
    ASSERT_TRUE(pass.GetResult(path));
    ASSERT_EQ(path.GetStepCount(), 2);
    // Steps are numbered in the order of the light: 0 is the crossing into the cell and 1 the one
    // into the stone. The incoming direction of step 1 is therefore the one inside the cell.
    EXPECT_EQ(path.GetFacetIndex(0), expected.cellFacet);
    EXPECT_EQ(path.GetFacetIndex(1), expected.stoneFacet);
    ExpectNear(path.GetIncomingDirection(1), expected.inCell, 1e-12, "in the cell");
    ExpectNear(path.GetFinalDirection(), expected.inStone, 1e-12, "in the stone");
    std::vector<VECTOR> onStone;
    ASSERT_TRUE(path.GetStepPoints(1, onStone));
    ASSERT_EQ(onStone.size(), 4u);
    for (size_t i = 0; i < onStone.size(); ++i)
        ExpectNear(onStone[i], expected.onStone[i], 1e-10, "point " + std::to_string(i));
    ASSERT_EQ(path.GetStepValues().size(), 1u);
    EXPECT_LT(path.GetStepValues()[0], 0);

    // The same crossings forced by a facet sequence; one entry short fails.
    CRefract3DCont forced;
    forced.SetContext(NewContext());
    forced.SetStart(start, m_view);
    forced.SetFacetSequence({expected.cellFacet, expected.stoneFacet});
    ASSERT_TRUE(forced.Refract());
    MultiRefractInfo forcedPath;
    ASSERT_TRUE(forced.GetResult(forcedPath));
    ExpectNear(forcedPath.GetFinalDirection(), expected.inStone, 1e-12);
    // Two layers need two facets. The earlier run of this object succeeded, yet GetResult must
    // fail after this one: a failed pass does not leave the previous path to be mistaken for its
    // own.
    forced.SetFacetSequence({expected.cellFacet});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(forced.Refract());
    EXPECT_FALSE(forced.GetResult(forcedPath));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - RefractBase.cpp, LINE - 101\nERROR: FILE - RefractBase.cpp, LINE - 537\n");
}

// Light runs both ways: the outline traced back out of the stone crosses the same
// facets in the same directions as the one refracted in.
TEST_F(StoneInCell, TheOutwardPassRetracesTheForwardPath)
{
    CBasicModelingContext* context = NewContext();
    CRefract3DCont in;
    in.SetContext(context);
    in.SetStart(InSpace(m_square), m_view);
    ASSERT_TRUE(in.Refract());
    MultiRefractInfo inward;
    ASSERT_TRUE(in.GetResult(inward));
    std::vector<VECTOR> inside;
    ASSERT_TRUE(inward.GetStepPoints(1, inside));
    // Moves the contour from the stone's facet 0.2 further along the refracted ray, so that the
    // outward pass starts inside the stone and has to find the facet itself.
    for (VECTOR& p : inside)
        p = p + inward.GetFinalDirection() * 0.2;

    CRefract3DCont out;
    out.SetContext(context);
    out.SetStart(inside, -inward.GetFinalDirection());
    ASSERT_TRUE(out.RefractOutward());
    ASSERT_EQ(out.GetStatus(), CRefractBase::kCrossed);
    MultiRefractInfo outward;
    ASSERT_TRUE(out.GetResult(outward));
    ASSERT_EQ(outward.GetStepCount(), 2);
    for (int k = 0; k < 2; ++k) {
        // The outward pass crosses the stone first and the cell last, but its result is stored the
        // inward way: step 0 is the cell, and the directions point inwards. The two paths can
        // therefore be compared index by index without turning any sign.
        EXPECT_EQ(outward.GetFacetIndex(k), inward.GetFacetIndex(k));
        ExpectNear(outward.GetIncomingDirection(k), inward.GetIncomingDirection(k), 1e-12);
    }
}

TEST_F(StoneInCell, PathsThatMissEndEarlyWithoutFailing)
{
    // Past the cell altogether: no step. Through the cell past the stone: the cell's.
    for (const auto& [offset, steps] : {std::pair<double, int>{40.0, 0}, std::pair<double, int>{2.5, 1}}) {
        CRefract3DCont pass;
        pass.SetContext(NewContext());
        const VECTOR aside = m_rotation(VECTOR(0, 0, offset));
        std::vector<VECTOR> start = InSpace(m_square);
        for (VECTOR& p : start)
            p = p + aside;
        pass.SetStart(start, m_view);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(pass.Refract());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(pass.GetStatus(), CRefractBase::kMissed);
        MultiRefractInfo path;
        ASSERT_TRUE(pass.GetResult(path));
        EXPECT_EQ(path.GetStepCount(), steps) << offset;
    }
}

// A layer of index 0 has no refracter ready for it: the pass fails at its first
// crossing, the refracter's line first, and leaves no path behind.
TEST_F(StoneInCell, AnOuterLayerOfIndexZeroFailsAtItsFirstCrossing)
{
    auto* context = new CBasicModelingContext();
    ASSERT_TRUE(context->InsertOuterLayer(m_stone, 2.42));
    ASSERT_TRUE(context->InsertOuterLayer(m_cell, 0));
    CRefract3DCont pass;
    pass.SetContext(context);
    pass.SetStart(InSpace(m_square), m_view);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pass.Refract());
    MultiRefractInfo path;
    EXPECT_FALSE(pass.GetResult(path));
    // A failed pass returns to the status of one that has not run, which separates it from
    // kMissed, where the pass succeeds. The last of the expected log lines comes from GetResult
    // and not from the pass.
    EXPECT_EQ(pass.GetStatus(), CRefractBase::kNotRun);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - Refracter3d.cpp, LINE - 41\nERROR: FILE - RefractBase.cpp, LINE - 133\n"
              "ERROR: FILE - RefractBase.cpp, LINE - 537\n");
}

TEST_F(StoneInCell, TheRefracterReportsTheLastCrossing)
{
    auto* refracter = new CImmersionRefracter();
    refracter->AddRef();
    Camera camera(m_pose, 1);
    const Outline outline(m_square);
    std::int32_t status = -1;

    testing::internal::CaptureStdout();
    // No layers have been inserted yet, so this fails although outline and camera are usable. The
    // status starts at -1 to show that the call writes it on failure too.
    EXPECT_EQ(refracter->RefractContour(&outline, &camera, &status), nullptr);
    EXPECT_EQ(status, Geometry::kRefractionFailed);
    const POLYHEDRON empty;
    EXPECT_FALSE(refracter->InsertOuterLayer(&empty, 1.5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - impl/BasicCPURefracter.cpp, LINE - 112\n"
              "ERROR: FILE - impl/BasicCPURefracter.cpp, LINE - 72\n");

    ASSERT_TRUE(refracter->InsertOuterLayer(&m_stone, 2.42));
    ASSERT_TRUE(refracter->InsertOuterLayer(&m_cell, 1.5));
    const std::vector<VECTOR> start = InSpace(m_square);
    VECTOR centre;
    ASSERT_TRUE(GetContourCenter(start, centre));
    const Path expected = Trace(start, centre);

    Geometry::IRefractionInfo* info = refracter->RefractContour(&outline, &camera, &status);
    ASSERT_NE(info, nullptr);
    info->AddRef();
    EXPECT_EQ(status, Geometry::kRefractionDone);
    // Of the two crossings the info describes the last: the stone's facet, the direction in the
    // cell as incoming and the direction in the stone as outgoing.
    EXPECT_EQ(info->GetFacetIndex(), expected.stoneFacet);
    ExpectNear(*info->GetFacetNormal(), m_stone.GetFacePlane(expected.stoneFacet).normal, 1e-15);
    ExpectNear(*info->GetIncomingDirection(), expected.inCell, 1e-12);
    ExpectNear(*info->GetOutgoingDirection(), expected.inStone, 1e-12);
    ASSERT_EQ(info->GetEndPointCount(), 4);
    for (int i = 0; i < 4; ++i)
        ExpectNear(*info->GetFacetPoint(i), expected.onStone[i], 1e-10);
    info->Release();

    // Aimed past the cell: no path, no error line.
    Camera aside(CONFORM(m_rotation, m_pose.shift + VECTOR(0, 0, 40), 1), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(refracter->RefractContour(&outline, &aside, &status), nullptr);
    // Null is returned for a miss as for an error, so callers need the status to tell them apart:
    // kRefractionNoPath here, kRefractionFailed for input that cannot be used.
    EXPECT_EQ(status, Geometry::kRefractionNoPath);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // No outline, no photo, no list or no sink fail with their lines, where using them
    // would crash.
    testing::internal::CaptureStdout();
    EXPECT_EQ(refracter->RefractContour(nullptr, &camera, &status), nullptr);
    EXPECT_EQ(status, Geometry::kRefractionFailed);
    EXPECT_EQ(refracter->RefractContour(&outline, nullptr, &status), nullptr);
    EXPECT_EQ(refracter->ReprojectPolyhedra(&camera, nullptr, 0, nullptr), Geometry::kReprojectionFailed);
    EXPECT_EQ(refracter->ReprojectPolyhedronOneRI(&camera, &m_stone, nullptr), Geometry::kReprojectionFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - impl/BasicCPURefracter.cpp, LINE - 115\n"
              "ERROR: FILE - impl/BasicCPURefracter.cpp, LINE - 120\n"
              "ERROR: FILE - impl/BasicCPURefracter.cpp, LINE - 178\n"
              "ERROR: FILE - impl/BasicCPURefracter.cpp, LINE - 220\n");
    refracter->Release();
}

// A layer given with a loop that never closes is refused like an empty one, through
// either layer operation, without reading past the loop (which ends in front of a page
// that cannot be read).
TEST(ImmersionRefracter, ALayerWhoseLoopNeverClosesIsRefused)
{
    // The tetrahedron is built on this loop's entries. Being declared first, the loop is destroyed
    // last, so the entries stay readable as long as the tetrahedron exists.
    const geometrytest::GuardedLoop loop({0, 2, 1, 0xFFFF});
    const geometrytest::TetrahedronWithLoop tetra(loop.Entries());
    auto* refracter = new CImmersionRefracter();
    refracter->AddRef();
    const POLYHEDRON cube = Cube();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(refracter->InsertOuterLayer(tetra.Get(), 1.5));
    ASSERT_TRUE(refracter->InsertOuterLayer(&cube, 1.5));
    EXPECT_FALSE(refracter->SetLayer(0, tetra.Get(), 1.5));
    // The two refusals come from different depths. The insertion is stopped by the refracter, with
    // the same line as for an empty body; SetLayer gets as far as building the ray tracer, whose
    // failure is reported again by the context above it. The cube layer must survive, hence the
    // count of 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - impl/BasicCPURefracter.cpp, LINE - 72\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 41\n"
              "ERROR: FILE - BasicModelingContext.cpp, LINE - 149\n"
              "ERROR: FILE - BasicModelingContext.cpp, LINE - 120\n");
    EXPECT_EQ(refracter->GetLayersCount(), 1);
    refracter->Release();
}

// Keeps bare pointers without owning them, so the bodies must outlive the list. The index is not
// checked.
class Solids final : public IPolyhedronList {
public:
    explicit Solids(std::vector<const POLYHEDRON*> solids) : m_solids(std::move(solids)) {}
    std::int32_t GetCount() override { return static_cast<std::int32_t>(m_solids.size()); }
    const POLYHEDRON* GetPolyhedron(std::int32_t i) override { return m_solids[i]; }

private:
    std::vector<const POLYHEDRON*> m_solids;
};

class Sink final : public IReprojectionSink {
public:
    bool IsReady() override { return ready; }
    bool PutPolygons(std::int32_t index, IPolygon2dArray* polygons) override
    {
        // Indexes pile up over all calls, while the outlines are replaced by each one and so
        // belong to the last solid delivered. The points are copied, so nothing has to be kept of
        // the polygons. Recording comes before the answer, so a refused delivery is recorded too.
        indexes.push_back(index);
        outlines.clear();
        for (int i = 0; i < polygons->GetCount(); ++i) {
            IPolygon2d* polygon = polygons->GetPolygon(i);
            std::vector<VECTOR2> points;
            for (int k = 0; k < polygon->GetCount(); ++k)
                points.push_back(*polygon->GetPoint(k));
            outlines.push_back(std::move(points));
        }
        return accept;
    }

    bool ready = true, accept = true;
    std::vector<int> indexes;
    std::vector<std::vector<VECTOR2>> outlines;
};

// An inclusion reprojected out into the photo, and the middle of its image refracted
// back in: the ray passes through the inclusion, in both modes of the refracter.
TEST_F(StoneInCell, AnInclusionReprojectedOutIsFoundAgainByRefraction)
{
    const POLYHEDRON inclusion = Placed(Cube(), 0.2, VECTOR(0.1, -0.2, 0.15));
    // The middle of the inclusion: its corner (0.1, -0.2, 0.15) plus half its edge of 0.2 in each
    // direction.
    const VECTOR centre(0.2, -0.1, 0.25);
    for (bool singlePlane : {false, true}) {
        auto* refracter = new CImmersionRefracter();
        refracter->AddRef();
        refracter->SetSinglePlaneMode(singlePlane);
        ASSERT_TRUE(refracter->InsertOuterLayer(&m_stone, 2.42));
        ASSERT_TRUE(refracter->InsertOuterLayer(&m_cell, 1.5));
        Camera camera(m_pose, 1);
        const POLYHEDRON empty;
        Solids solids({&empty, &inclusion});
        Sink sink;
        testing::internal::CaptureStdout();
        ASSERT_EQ(refracter->ReprojectPolyhedra(&camera, &solids, 0, &sink), Geometry::kReprojectionDone)
            << testing::internal::GetCapturedStdout();
        // Ends the capture when the run succeeded. The call in the message above is evaluated just
        // when the assertion fails, and gtest allows one stdout capture at a time, so without this
        // the next CaptureStdout would abort.
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(sink.indexes, std::vector<int>{1});  // the empty solid shows nothing
        ASSERT_FALSE(sink.outlines.empty());

        // The mean of the image outlines, back in centred pixels.
        VECTOR2 mean(0, 0);
        int count = 0;
        for (const auto& outline : sink.outlines)
            for (const VECTOR2& p : outline) {
                mean += p;
                ++count;
            }
        mean /= count;
        // The sink receives pixels counted from the image corner, while RefractContour takes them
        // from the image centre. Half of the camera's 1000 by 800 is taken off to get from one to
        // the other.
        mean += VECTOR2(-500, -400);
        // A triangle of one pixel stands in for a point. Its centroid is a third of a pixel away
        // from the mean in x and y, about 0.0013 in space, which is small against the bound of 0.1
        // below.
        const Outline dot({mean, mean + VECTOR2(1, 0), mean + VECTOR2(0, 1)});
        std::int32_t status = 0;
        Geometry::IRefractionInfo* info = refracter->RefractContour(&dot, &camera, &status);
        ASSERT_NE(info, nullptr) << "single plane " << singlePlane;
        info->AddRef();
        const VECTOR origin = *info->GetFacetCentroid();
        const VECTOR along = *info->GetOutgoingDirection();
        const VECTOR offset = centre - origin;
        // The distance of the inclusion's centre from the refracted line: the part of offset along
        // the unit direction is removed and the length of the rest remains. The bound 0.1 is half
        // the cube's edge, so a line that keeps within it is certain to pass through the cube.
        const double miss = (offset - along * (offset | along)).abs();
        EXPECT_LT(miss, 0.1) << "single plane " << singlePlane;
        info->Release();

        // The photo's plane lies 12 in front of the stone, far from where the
        // inclusion appears: with a depth tolerance it is out of focus and not shown.
        Sink focused;
        ASSERT_EQ(refracter->ReprojectPolyhedra(&camera, &solids, 0.01, &focused), Geometry::kReprojectionDone);
        EXPECT_TRUE(focused.indexes.empty());

        // The sink's answers end the run.
        sink.ready = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(refracter->ReprojectPolyhedra(&camera, &solids, 0, &sink), Geometry::kReprojectionSinkNotReady);
        testing::internal::GetCapturedStdout();
        sink.ready = true;
        sink.accept = false;
        // The sink is ready again but rejects the polygons, which ends the run with a status of
        // its own, different from that of a sink that was not ready.
        EXPECT_EQ(refracter->ReprojectPolyhedra(&camera, &solids, 0, &sink), Geometry::kReprojectionSinkRefused);
        refracter->Release();
    }
}

// A model of four layers has no cube layer, and so no face patches: reprojecting
// through its outer body fails, whatever its innermost index, instead of reading
// past the patches or taking those of another body.
TEST_F(StoneInCell, FourLayersHaveNoFacePatchesToReprojectThrough)
{
    const POLYHEDRON inclusion = Placed(Cube(), 0.2, VECTOR(0.1, -0.2, 0.15));
    // One index below the stone's 2.42 and one above it, so the failure cannot hang on how the
    // innermost layer compares with its surroundings.
    for (double innermost : {1.2, 3.0}) {
        auto* refracter = new CImmersionRefracter();
        refracter->AddRef();
        const POLYHEDRON core = Placed(Cube(), 0.1, VECTOR(0, 0, 0));
        ASSERT_TRUE(refracter->InsertOuterLayer(&core, innermost));
        ASSERT_TRUE(refracter->InsertOuterLayer(&m_stone, 2.42));
        ASSERT_TRUE(refracter->InsertOuterLayer(&m_cell, 1.5));
        const POLYHEDRON outer = Placed(Cube(), 10, VECTOR(-5, -5, -5));
        ASSERT_TRUE(refracter->InsertOuterLayer(&outer, 1.33));
        Camera camera(m_pose, 1);
        Solids solids({&inclusion});
        Sink sink;
        testing::internal::CaptureStdout();
        EXPECT_EQ(refracter->ReprojectPolyhedra(&camera, &solids, 0, &sink), Geometry::kReprojectionFailed);
        const std::string log = testing::internal::GetCapturedStdout();
        // The three lines are searched for as one block, since the log may hold other output
        // around them. They must stand together and in this order, from the innermost report
        // outwards.
        EXPECT_NE(log.find("ERROR: FILE - Reprojection.cpp, LINE - 141\nERROR: FILE - Reprojection.cpp, LINE - 81\n"
                           "ERROR: FILE - ImmersionReprojection.cpp, LINE - 72\n"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(sink.outlines.empty());
        refracter->Release();
    }
}

// The facet-area mask belongs to the outer layer; with three layers the body seen
// through is the next one, which may have more faces than the mask has bits. Those
// faces are left out, where reading the mask past its end would decide by chance.
TEST_F(StoneInCell, FacesBeyondTheFacetMaskAreLeftOut)
{
    const POLYHEDRON inclusion = Placed(Cube(), 0.2, VECTOR(0.1, -0.2, 0.15));
    std::vector<FacePatch> patches;
    buildFacePatches(patches, m_cell);
    Camera camera(m_pose, 1);
    CReprojection all;
    all.SetPolyhedron(&m_cell, 1.5);
    all.SetFacePatches(&patches);
    std::vector<FacetReprojection> seen;
    // The run without a mask finds which facets show the inclusion; the mask is then cut to fit
    // the first of them.
    ASSERT_TRUE(all.Run(inclusion, &camera, seen));
    ASSERT_FALSE(seen.empty());
    const int first = seen[0].facet;
    // The mask has bits just up to the first visible facet. That facet is switched off by its
    // clear bit, the facets before it are allowed but showed nothing in the first run, and those
    // after it have no bit at all. An empty result proves that a missing bit counts as off.
    std::vector<bool> mask(first + 1, true);
    mask[first] = false;
    CReprojection masked;
    masked.SetPolyhedron(&m_cell, 1.5);
    masked.SetFacePatches(&patches);
    masked.SetFacetMask(mask);
    ASSERT_TRUE(masked.Run(inclusion, &camera, seen));
    EXPECT_TRUE(seen.empty());
}

// A facet is used only while its outward normal lies less than 60 degrees from the
// way back to the camera: at exactly 60 degrees the arc cosine of 0.5 is above the
// bound, at 59.99 degrees the facet shows the inclusion behind it.
TEST(Reprojection, AFacetAtSixtyDegreesFromTheCameraIsLeftOut)
{
    const POLYHEDRON inclusion = Placed(Cube(), 0.2, VECTOR(-1.1, -0.1, -0.1));
    for (const double degrees : {60.0, 59.99}) {
        const double angle = degrees * kPi / 180;
        // For 60 degrees the cosine is written as 0.5, because cos(angle) computed from the
        // shortened kPi need not come out as exactly that, and the case rests on the bound itself.
        const VECTOR normal =
            degrees == 60.0 ? VECTOR(0.5, std::sqrt(0.75), 0) : VECTOR(std::cos(angle), std::sin(angle), 0);
        const VECTOR along(-normal.y, normal.x, 0), up(0, 0, 1);
        // A square of side 2 through the origin, its corners running counter-clockwise seen from
        // the normal's side. The plane is then set explicitly, so that the angle comes from the
        // normal above and not from one recomputed from rounded corners.
        POLYHEDRON facet = geometrytest::MakeSolid({-along - up, along - up, along + up, -along + up}, {{0, 1, 2, 3}});
        facet.SetFacePlane(0, PLANE(normal, 0));
        std::vector<FacePatch> patches;
        buildFacePatches(patches, facet);
        CReprojection reprojection;
        // With index 1 the light goes straight on, so the inclusion around (-1, 0, 0) lies
        // directly behind the facet for the camera at x = 10, and the angle alone decides whether
        // it is shown.
        reprojection.SetPolyhedron(&facet, 1.0);
        reprojection.SetFacePatches(&patches);
        Camera photo(CONFORM(getIdentitySpin(), VECTOR(10, 0, 0), 1), 1);
        std::vector<FacetReprojection> seen;
        ASSERT_TRUE(reprojection.Run(inclusion, &photo, seen)) << degrees;
        EXPECT_EQ(seen.size(), degrees == 60.0 ? 0u : 1u) << degrees;
    }
}

// Light leaving a dense stone at a grazing angle reflects totally: the outward pass
// says so and keeps no path; within the critical angle it leaves.
TEST(RefractBase, TheOutwardPassReportsTotalInternalReflection)
{
    auto* context = new CBasicModelingContext();
    context->AddRef();
    ASSERT_TRUE(context->InsertOuterLayer(Cube(), 2.42));
    struct Case {
        VECTOR direction;
        // From the middle of the cube both rays reach x = 1 first. The sine of incidence there is
        // the z part: 0.6 * 2.42 = 1.45 exceeds 1 and reflects, while 0.312 * 2.42 = 0.755 lets
        // the ray out.
        int status;
    } cases[] = {{VECTOR(0.8, 0, 0.6), CRefractBase::kReflected}, {VECTOR(0.95, 0, 0.312), CRefractBase::kCrossed}};
    for (const Case& c : cases) {
        CRefract3DCont pass;
        pass.SetContext(context);
        pass.SetStart({VECTOR(0.5, 0.5, 0.5)}, c.direction / c.direction.abs());
        testing::internal::CaptureStdout();
        // Total reflection is a result and not an error: the pass returns true, prints nothing,
        // and GetResult succeeds with a path of no steps. Callers have to look at the status to
        // know that the light stayed inside.
        ASSERT_TRUE(pass.RefractOutward());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(pass.GetStatus(), c.status);
        MultiRefractInfo path;
        ASSERT_TRUE(pass.GetResult(path));
        EXPECT_EQ(path.GetStepCount(), c.status == CRefractBase::kCrossed ? 1 : 0);
        if (c.status == CRefractBase::kCrossed) {
            EXPECT_EQ(path.GetFacetIndex(0), 3);  // x = 1
        }
    }
    // A pass without a start contour is not ready, either way.
    CRefract3DCont empty;
    empty.SetContext(context);
    // The direction is usable and the context has a layer, so the empty contour alone is the
    // reason for the refusal.
    empty.SetStart({}, VECTOR(1, 0, 0));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(empty.Refract());
    EXPECT_FALSE(empty.RefractOutward());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - RefractBase.cpp, LINE - 57\nERROR: FILE - RefractBase.cpp, LINE - 322\n");
    context->Release();
}

TEST(ImmersionRefracter, OneLayerLeavesNothingToReprojectWithoutIt)
{
    auto* refracter = new CImmersionRefracter();
    refracter->AddRef();
    Camera camera(CONFORM(getIdentitySpin(), VECTOR(5, 0, 0), 1), 1);
    const POLYHEDRON cube = Cube();
    Sink sink;
    // Without layers there is nothing to reproject through, once the innermost is hidden.
    testing::internal::CaptureStdout();
    EXPECT_EQ(refracter->ReprojectPolyhedronOneRI(&camera, &cube, &sink), Geometry::kReprojectionFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - ImmersionReprojection.cpp, LINE - 55\n"
              "ERROR: FILE - impl/BasicCPURefracter.cpp, LINE - 225\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(refracter->InsertOuterLayer(&cube, 1.5));
    // With a single layer, leaving out the innermost leaves none to refract through. This has its
    // own status, distinct from the plain failure given above when there are no layers at all.
    EXPECT_EQ(refracter->ReprojectPolyhedronOneRI(&camera, &cube, &sink), Geometry::kReprojectionOneLayer);
    Solids none({});
    // An empty list is complete as soon as it starts: the run reports success and the sink
    // receives nothing.
    EXPECT_EQ(refracter->ReprojectPolyhedra(&camera, &none, 0, &sink), Geometry::kReprojectionDone);
    EXPECT_TRUE(sink.indexes.empty());
    // Ends the capture without comparing the text, as the statuses are what counts here.
    testing::internal::GetCapturedStdout();
    refracter->Release();
}

}  // namespace
