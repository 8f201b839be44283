/*
 * Tests the fit of a rotation and shift to point pairs at two levels: through the loaded library,
 * which takes whole-pixel coordinates, and by direct calls of FitRotationAndShift with
 * floating-point ones. Scatter draws the first points, Turn or a mirror produces the second ones
 * from a known motion, and the fit must give that motion back. Shifts are reported as turned first
 * point minus second point, so they have the opposite sign of the motion applied. Random engines
 * have fixed seeds, which makes a failing case repeatable.
 */
#include "FitRotationAndShift.h"
#include "LoadedEpipolarFit.h"

#include <opencv2/calib3d.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using EpipolarFitTesting::CLoadedEpipolarFit;

namespace {

// Preset for the outputs, a value that no case here expects as a result.
const float kNotWritten = -12345.0f;

struct SFitOutputs {
    float angle = kNotWritten, shiftX = kNotWritten, shiftY = kNotWritten;
    float centredShiftX = kNotWritten, centredShiftY = kNotWritten, meanError = kNotWritten;

    // True only while all six outputs still hold the preset, so a single write by a failing call
    // is noticed.
    bool Untouched() const
    {
        for (float v : {angle, shiftX, shiftY, centredShiftX, centredShiftY, meanError})
            if (v != kNotWritten)
                return false;
        return true;
    }
};

using Points = std::vector<cv::Point2d>;

// Gives the interleaved x, y layout that CalibrateFromPointPairs reads. Rounding is to the nearest
// whole number with halves away from zero: 12.5 becomes 13 and -12.5 becomes -13.
std::vector<int32_t> Flatten(const Points& points)
{
    std::vector<int32_t> flat;
    for (const cv::Point2d& p : points) {
        flat.push_back(static_cast<int32_t>(std::lround(p.x)));
        flat.push_back(static_cast<int32_t>(std::lround(p.y)));
    }
    return flat;
}

// Each test gets its own fixture object and therefore its own loader and calibrator; the two
// Calibrate overloads differ in taking point lists or raw arrays.
class PointPairFit : public ::testing::Test {
protected:
    bool Calibrate(const Points& first, const Points& second, int32_t mirrorX, int32_t mirrorY, int32_t width,
                   int32_t height, SFitOutputs& out)
    {
        const std::vector<int32_t> a = Flatten(first), b = Flatten(second);
        return Calibrate(a.data(), b.data(), static_cast<int32_t>(first.size()), mirrorX, mirrorY, width, height, out);
    }
    // Passes pointers and count on unchecked, so that tests can hand in null pointers and counts
    // that do not fit.
    bool Calibrate(const int32_t* a, const int32_t* b, int32_t count, int32_t mirrorX, int32_t mirrorY, int32_t width,
                   int32_t height, SFitOutputs& out)
    {
        EpipolarFit::IStereoGeometryCalibrator* calibrator = m_library.Calibrator();
        // An ASSERT macro returns without a value and cannot be used in a function that returns
        // bool. The failure is recorded here and the call then ends with false.
        EXPECT_NE(calibrator, nullptr) << m_library.Error();
        if (!calibrator)
            return false;
        return calibrator->CalibrateFromPointPairs(a, b, count, mirrorX, mirrorY, width, height, &out.angle,
                                                   &out.shiftX, &out.shiftY, &out.centredShiftX, &out.centredShiftY,
                                                   &out.meanError);
    }

    CLoadedEpipolarFit m_library;
};

// A scattered, asymmetric set of points on whole pixels.
Points Scatter(int count, unsigned seed, double width, double height, double margin)
{
    std::mt19937 random(seed);
    // The margin keeps points away from the borders: with width 640 and margin 20, x lies between
    // 20 and 620.
    std::uniform_real_distribution<double> x(margin, width - margin), y(margin, height - margin);
    Points points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(std::round(x(random)), std::round(y(random)));
    return points;
}

// The list must not be empty, as the sum is divided by its size.
cv::Point2d Centroid(const Points& points)
{
    cv::Point2d sum(0, 0);
    for (const auto& p : points)
        sum += p;
    return sum / static_cast<double>(points.size());
}

// p' = R (p - centre) + centre + shift, R with rows (c, s) and (-s, c).
Points Turn(const Points& points, double angle, cv::Point2d centre, cv::Point2d shift, double scale = 1.0)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Points turned;
    for (const auto& p : points) {
        // Turning by pi/2 takes an offset of (100, 0) to (0, -100), which is up on the image. The
        // scale applies to the offset alone, so the centre moves only by the shift.
        const cv::Point2d d = p - centre;
        turned.emplace_back(scale * (c * d.x + s * d.y) + centre.x + shift.x,
                            scale * (c * d.y - s * d.x) + centre.y + shift.y);
    }
    return turned;
}

}  // namespace

TEST_F(PointPairFit, ExactCasesGiveTheirKnownResults)
{
    const Points first = Scatter(12, 3, 640, 480, 20);
    const cv::Point2d centroid = Centroid(first);
    Points shifted;
    for (const auto& p : first)
        shifted.push_back(p + cv::Point2d(3, -2));
    Points mirrored;
    // A mirror about the vertical line x = 320, the middle of the 640-pixel image: 100 goes to
    // 540. The fit mirrors about the same line, so no centred shift remains.
    for (const auto& p : first)
        mirrored.emplace_back(640 - p.x, p.y);

    // NAN stands for a value that is not checked in that case.
    struct SCase {
        const char* name;
        Points second;
        int32_t mirrorX;
        double angle, shiftX, shiftY, centredX, centredY;
    };
    // In the turned case all second points share the same fraction, because whole coordinates are
    // turned by a right angle about one centroid. Rounding then moves them all alike, and angle
    // and mean error stay exact.
    const SCase cases[] = {
        {"identical", first, 1, 0, 0, 0, 0, 0},
        {"moved by (+3, -2)", shifted, 1, 0, -3, 2, -3, 2},
        {"turned by +pi/2 about the centroid", Turn(first, CV_PI / 2, centroid, {0, 0}), 1, CV_PI / 2, NAN, NAN, NAN,
         NAN},
        {"mirrored in x about the image centre", mirrored, -1, 0, NAN, NAN, 0, 0},
    };
    for (const SCase& c : cases) {
        SFitOutputs out;
        ASSERT_TRUE(Calibrate(first, c.second, c.mirrorX, 1, 640, 480, out)) << c.name;
        EXPECT_NEAR(out.angle, c.angle, 1e-5) << c.name;
        // A comparison with NAN would fail whatever the result, so such expectations have to be
        // left out. Looking at x is enough, since x and y are given or omitted together.
        if (!std::isnan(c.shiftX)) {
            EXPECT_NEAR(out.shiftX, c.shiftX, 1e-3) << c.name;
            EXPECT_NEAR(out.shiftY, c.shiftY, 1e-3) << c.name;
        }
        if (!std::isnan(c.centredX)) {
            EXPECT_NEAR(out.centredShiftX, c.centredX, 1e-3) << c.name;
            EXPECT_NEAR(out.centredShiftY, c.centredY, 1e-3) << c.name;
        }
        EXPECT_NEAR(out.meanError, 0.0, 1e-3) << c.name;
    }
}

TEST_F(PointPairFit, PlusHalfPiTurnsTheXAxisUpwardsOnTheImage)
{
    // (1, 0) goes to (0, -1): counter-clockwise as seen with y pointing down.
    const Points first = {{100, 100}, {200, 100}, {100, 160}};
    // Seen from (100, 100), the offset (100, 0) becomes (0, -100) and (0, 60) becomes (60, 0).
    const Points second = {{100, 100}, {100, 0}, {160, 100}};
    SFitOutputs out;
    ASSERT_TRUE(Calibrate(first, second, 1, 1, 640, 480, out));
    EXPECT_NEAR(out.angle, CV_PI / 2, 1e-5);
}

namespace {

// The angle is in radians. The seed draws the first points and also identifies the case in failure
// messages.
struct STurnCase {
    double angle;
    cv::Point2d shift;
    unsigned seed;
};

std::vector<STurnCase> TurnCases()
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> angle(-5.0, 5.0), shift(-20.0, 20.0);
    std::vector<STurnCase> cases;
    // Braced initialisers are evaluated from left to right, so each case draws its angle, then
    // shift x, then shift y.
    for (unsigned trial = 0; trial < 12; ++trial)
        cases.push_back({angle(random) * CV_PI / 180.0, {shift(random), shift(random)}, 100 + trial});
    // Two fixed cases follow the twelve random ones: no motion at all, and a corner of the range
    // with the largest turn and shifts.
    cases.push_back({0.0, {0.0, 0.0}, 200});
    cases.push_back({5.0 * CV_PI / 180.0, {-20.0, 20.0}, 201});
    return cases;
}

// Turned about the image centre c and moved by t: the centred shift is -t and
// the plain shift R c - c - t.
void ExpectTurn(const STurnCase& truth, cv::Point2d centre, double angle, double shiftX, double shiftY, double centredX,
                double centredY, double shiftTolerance)
{
    const double c = std::cos(truth.angle), s = std::sin(truth.angle);
    EXPECT_NEAR(angle, truth.angle, 1e-3) << truth.seed;
    EXPECT_NEAR(centredX, -truth.shift.x, 0.1) << truth.seed;
    EXPECT_NEAR(centredY, -truth.shift.y, 0.1) << truth.seed;
    // For 5 degrees, centre (500, 300) and shift (-20, 20), the plain shift is about (44.24,
    // -64.72), although the centred one is just (20, -20). The turn about the image origin adds
    // the difference.
    EXPECT_NEAR(shiftX, c * centre.x + s * centre.y - centre.x - truth.shift.x, shiftTolerance) << truth.seed;
    EXPECT_NEAR(shiftY, c * centre.y - s * centre.x - centre.y - truth.shift.y, shiftTolerance) << truth.seed;
}

}  // namespace

TEST(PointPairFitDirect, RecoversKnownTurnsAndShiftsAboutTheImageCentre)
{
    const int width = 1000, height = 600;
    const cv::Point2d centre(width * 0.5, height * 0.5);
    for (const STurnCase& truth : TurnCases()) {
        const Points first = Scatter(60, truth.seed, width, height, 60);
        const Points second = Turn(first, truth.angle, centre, truth.shift);
        std::vector<cv::Point2f> a, b;
        for (size_t i = 0; i < first.size(); ++i) {
            // The second points keep their fractions apart from the conversion to float, which is
            // why the limits on mean error and scale can be so tight here.
            a.emplace_back(first[i]);
            b.emplace_back(second[i]);
        }
        EpipolarFit::SRotationShiftFit fit;
        ASSERT_TRUE(EpipolarFit::FitRotationAndShift(a, b, 1, 1, width, height, fit)) << truth.seed;
        ExpectTurn(truth, centre, fit.angle, fit.shiftX, fit.shiftY, fit.centredShiftX, fit.centredShiftY, 0.1);
        EXPECT_NEAR(fit.meanError, 0.0, 0.01) << truth.seed;
        EXPECT_NEAR(fit.scale, 1.0, 1e-4) << truth.seed;
    }
}

TEST_F(PointPairFit, RecoversKnownTurnsAndShiftsFromWholePixelPairs)
{
    const int width = 1000, height = 600;
    const cv::Point2d centre(width * 0.5, height * 0.5);
    for (const STurnCase& truth : TurnCases()) {
        // The library takes whole pixels, so the second points are rounded.
        // That error is not random for small turns, and the plain shift
        // carries it over the lever of the distance from the image origin.
        const Points first = Scatter(400, truth.seed, width, height, 60);
        const Points second = Turn(first, truth.angle, centre, truth.shift);
        SFitOutputs out;
        ASSERT_TRUE(Calibrate(first, second, 1, 1, width, height, out)) << truth.seed;
        // The centre lies about 583 pixels from the origin, so an angle error of only 0.0005
        // already changes the plain shift by some 0.29 pixels. The centred shift has no such lever
        // and keeps its limit of 0.1.
        ExpectTurn(truth, centre, out.angle, out.shiftX, out.shiftY, out.centredShiftX, out.centredShiftY, 0.3);
        // Rounding moves a point by at most 0.71 pixels and by about 0.38 on average, so a mean
        // above 0.6 cannot come from rounding alone.
        EXPECT_LT(out.meanError, 0.6) << truth.seed;
    }
}

TEST_F(PointPairFit, MeanErrorLeavesTheScaleOut)
{
    const Points first = Scatter(40, 9, 640, 480, 40);
    const cv::Point2d centroid = Centroid(first);
    // The mean distance of the points from their centroid, which is the error expected for the
    // doubled set.
    double spread = 0.0;
    for (const auto& p : first)
        spread += std::hypot(p.x - centroid.x, p.y - centroid.y);
    spread /= static_cast<double>(first.size());

    // Scaled by 2 about the centroid: no turn, and the error is the distance
    // between the unscaled and the doubled points, the mean distance of the
    // first points from their centroid.
    SFitOutputs scaled;
    // Doubling about the centroid gives 2p minus the centroid, which has the same fraction for all
    // points. Rounding shifts the whole set and leaves the offsets exactly doubled.
    ASSERT_TRUE(Calibrate(first, Turn(first, 0.0, centroid, {0, 0}, 2.0), 1, 1, 640, 480, scaled));
    EXPECT_NEAR(scaled.angle, 0.0, 1e-5);
    EXPECT_NEAR(scaled.meanError, spread, 1e-3 * spread);

    // With disturbed points the error matches the unscaled residual of the
    // rotation that OpenCV's own least-squares similarity fit finds.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> jitter(-3, 3);
    Points second = Turn(first, 0.03, centroid, {4, -7}, 1.02);
    // The jitter is drawn separately for both axes in whole pixels, so no rotation and shift can
    // fit the pairs exactly.
    for (auto& p : second)
        p += cv::Point2d(jitter(random), jitter(random));
    SFitOutputs out;
    ASSERT_TRUE(Calibrate(first, second, 1, 1, 640, 480, out));

    std::vector<cv::Point2f> a, b;
    for (size_t i = 0; i < first.size(); ++i) {
        a.emplace_back(static_cast<float>(first[i].x), static_cast<float>(first[i].y));
        // Rounded just as Flatten does it, so that OpenCV and the library work on the same pairs.
        b.emplace_back(static_cast<float>(std::lround(second[i].x)), static_cast<float>(std::lround(second[i].y)));
    }
    // LMEDS selects its model by the median residual and need not weigh all pairs as the library
    // does, which is one reason why the comparison at the end allows ten percent.
    const cv::Mat affine = cv::estimateAffinePartial2D(a, b, cv::noArray(), cv::LMEDS);
    ASSERT_FALSE(affine.empty());
    const cv::Mat_<double> m = affine;
    // The first column of a similarity matrix has the scale as its length. Dividing by it leaves
    // the pure rotation: scale 1.02 and angle 0.03 give entries of about 1.0195 and 0.0306, and
    // from them c = 0.9996 and s = 0.0300.
    const double k = std::hypot(m(0, 0), m(1, 0));
    const double c = m(0, 0) / k, s = m(0, 1) / k;
    cv::Point2d ma(0, 0), mb(0, 0);
    for (size_t i = 0; i < a.size(); ++i) {
        ma += cv::Point2d(a[i]);
        mb += cv::Point2d(b[i]);
    }
    ma /= static_cast<double>(a.size());
    mb /= static_cast<double>(b.size());
    double residual = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Offsets from the two centroids are compared, so the translation found by OpenCV is not
        // needed.
        const cv::Point2d d = cv::Point2d(a[i]) - ma;
        residual += std::hypot(c * d.x + s * d.y - (b[i].x - mb.x), c * d.y - s * d.x - (b[i].y - mb.y));
    }
    residual /= static_cast<double>(a.size());
    EXPECT_NEAR(out.meanError, residual, 0.1 * residual);
}

TEST_F(PointPairFit, DegenerateInputsFailWithoutWriting)
{
    const int32_t three[] = {10, 20, 300, 40, 120, 400};
    // Three equal points have no extent and fix no direction, whichever image they belong to.
    const int32_t same[] = {50, 50, 50, 50, 50, 50};
    const int32_t single[] = {70, 80};
    struct SCase {
        const char* name;
        const int32_t* first;
        const int32_t* second;
        int32_t count;
    };
    const SCase cases[] = {
        {"zero pairs", three, three, 0},
        {"negative pair count", three, three, -3},
        {"one pair", single, single, 1},
        {"coincident first points", same, three, 3},
        {"coincident second points", three, same, 3},
        {"null first points", nullptr, three, 3},
        {"null second points", three, nullptr, 3},
    };
    // Both the return value and the outputs are checked, since a caller may keep earlier results
    // after a failure.
    for (const SCase& c : cases) {
        SFitOutputs out;
        EXPECT_FALSE(Calibrate(c.first, c.second, c.count, 1, 1, 640, 480, out)) << c.name;
        EXPECT_TRUE(out.Untouched()) << c.name;
    }
    // A missing output is refused before anything is written through the others.
    const int32_t moved[] = {13, 22, 303, 42, 123, 402};
    for (int missing = 0; missing < 6; ++missing) {
        SFitOutputs out;
        // The pointers stand in the order of the parameters, and each pass replaces a different
        // one by null.
        float* outputs[] = {&out.angle,         &out.shiftX,        &out.shiftY,
                            &out.centredShiftX, &out.centredShiftY, &out.meanError};
        outputs[missing] = nullptr;
        EXPECT_FALSE(m_library.Calibrator()->CalibrateFromPointPairs(
            three, moved, 3, 1, 1, 640, 480, outputs[0], outputs[1], outputs[2], outputs[3], outputs[4], outputs[5]))
            << missing;
        // The output left out of the call still holds its preset and does not disturb this check.
        EXPECT_TRUE(out.Untouched()) << missing;
    }
}

TEST(PointPairFitDirect, ListsOfDifferentLengthFail)
{
    // Three points against two: the third has no partner.
    const std::vector<cv::Point2f> a = {{0, 0}, {10, 0}, {0, 10}};
    const std::vector<cv::Point2f> b = {{0, 0}, {10, 0}};
    EpipolarFit::SRotationShiftFit fit;
    EXPECT_FALSE(EpipolarFit::FitRotationAndShift(a, b, 1, 1, 100, 100, fit));
}

TEST(PointPairFitDirect, ReflectedPairsAreNotTakenForATurn)
{
    // A mirror image cannot be turned into its original: without the mirror
    // factor the fit must not pass.
    const std::vector<cv::Point2f> a = {{10, 10}, {90, 20}, {30, 70}, {60, 55}, {20, 40}};
    // Mirrored about x = 50, the middle of the 100-pixel width, so a mirror factor of -1 in x
    // undoes it exactly and leaves no turn.
    std::vector<cv::Point2f> b;
    for (const auto& p : a)
        b.emplace_back(100 - p.x, p.y);
    EpipolarFit::SRotationShiftFit fit;
    EXPECT_FALSE(EpipolarFit::FitRotationAndShift(a, b, 1, 1, 100, 100, fit));
    ASSERT_TRUE(EpipolarFit::FitRotationAndShift(a, b, -1, 1, 100, 100, fit));
    EXPECT_NEAR(fit.angle, 0.0f, 1e-5f);
}

// The fit's own steps, carried out in single precision with a singular value
// decomposition of the work matrix: the library gives these very numbers.
TEST(PointPairFitDirect, ResultsAreThoseOfTheSinglePrecisionDecomposition)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(0.0f, 1000.0f), noise(-2.0f, 2.0f);
    // Three pairs give a 6 x 3 work matrix and forty an 80 x 3 one, so small and larger systems
    // are both covered.
    for (int count : {3, 4, 9, 40}) {
        std::vector<cv::Point2f> a(count), b(count);
        for (int i = 0; i < count; ++i) {
            a[i] = cv::Point2f(position(random), position(random));
            // The second image sees the first mirrored left to right, turned and moved.
            const float x = 1000.0f - a[i].x, y = a[i].y;
            b[i] =
                cv::Point2f(0.99f * x + 0.05f * y + 7.0f + noise(random), 0.99f * y - 0.05f * x - 4.0f + noise(random));
        }
        // Steps 1 to 12 with mirror factors (-1, +1) on a 1000 x 800 image.
        const int width = 1000, height = 800;
        const float cx = width * 0.5f, cy = height * 0.5f;
        std::vector<cv::Point2f> ca(count), cb(count);
        cv::Point2f mA(0.0f, 0.0f), mB(0.0f, 0.0f);
        for (int i = 0; i < count; ++i) {
            // The mirror acts about the image centre: x = 100 becomes (100 - 500) * -1 + 500 =
            // 900, while the factor +1 leaves y in place.
            ca[i] = cv::Point2f((a[i].x - cx) * -1.0f + cx, (a[i].y - cy) * 1.0f + cy);
            mA.x += ca[i].x, mA.y += ca[i].y, mB.x += b[i].x, mB.y += b[i].y;
        }
        mA.x /= count, mA.y /= count, mB.x /= count, mB.y /= count;
        // The largest absolute coordinate of each centred set. Dividing by it brings the entries
        // of the work matrix into the range from -1 to 1.
        float sa = 0.0f, sb = 0.0f;
        for (int i = 0; i < count; ++i) {
            ca[i] -= mA, cb[i] = b[i] - mB;
            sa = std::max({sa, std::fabs(ca[i].x), std::fabs(ca[i].y)});
            sb = std::max({sb, std::fabs(cb[i].x), std::fabs(cb[i].y)});
        }
        cv::Mat1f m(2 * count, 3);
        for (int i = 0; i < count; ++i) {
            const float ax = ca[i].x / sa, ay = ca[i].y / sa, bx = cb[i].x / sb, by = cb[i].y / sb;
            // Each pair gives two equations in p and q: ax p + ay q = bx and ay p - ax q = by. The
            // third column holds the right-hand sides negated, so the solution is a vector that
            // the matrix takes nearly to zero.
            m(2 * i, 0) = ax, m(2 * i, 1) = ay, m(2 * i, 2) = -bx;
            m(2 * i + 1, 0) = ay, m(2 * i + 1, 1) = -ax, m(2 * i + 1, 2) = -by;
        }
        cv::Mat1f w, u, vt;
        cv::SVD::compute(m, w, u, vt);
        // The row of vt for the smallest singular value is that vector; on a tie the earlier row
        // stays.
        int k = 0;
        for (int i = 1; i < w.rows; ++i)
            if (w(i) < w(k))
                k = i;
        // A singular vector is determined only up to its sign and has unit length. Dividing by the
        // third component makes that component 1 and removes both ambiguities.
        const float p = vt(k, 0) / vt(k, 2), q = vt(k, 1) / vt(k, 2);
        // Normalising to unit length drops the common factor in p and q, which contains the scale
        // between the images and the ratio of sa to sb.
        const float c = p / std::sqrt(p * p + q * q), s = q / std::sqrt(p * p + q * q);
        float error = 0.0f;
        for (int i = 0; i < count; ++i) {
            // The residual uses the centred points before their division by sa and sb, so it is in
            // pixels and a difference in scale counts as error.
            const float dx = c * ca[i].x + s * ca[i].y - cb[i].x, dy = c * ca[i].y - s * ca[i].x - cb[i].y;
            error += std::sqrt(dx * dx + dy * dy);
        }

        EpipolarFit::SRotationShiftFit fit;
        ASSERT_TRUE(EpipolarFit::FitRotationAndShift(a, b, -1, 1, width, height, fit)) << count;
        // These comparisons are exact, without a tolerance. Summing in another order, using double
        // for an intermediate value or regrouping a product, here or in the fit, can change the
        // last bit and fail the test.
        EXPECT_EQ(fit.angle, std::atan2(s, c)) << count;
        EXPECT_EQ(fit.shiftX, c * mA.x + s * mA.y - mB.x) << count;
        EXPECT_EQ(fit.shiftY, c * mA.y - s * mA.x - mB.y) << count;
        // The same rotation applied to centroids measured from the image centre, which gives the
        // shift left over after turning about that centre.
        EXPECT_EQ(fit.centredShiftX, c * (mA.x - cx) + s * (mA.y - cy) - (mB.x - cx)) << count;
        EXPECT_EQ(fit.centredShiftY, c * (mA.y - cy) - s * (mA.x - cx) - (mB.y - cy)) << count;
        EXPECT_EQ(fit.meanError, error / count) << count;
    }
}
