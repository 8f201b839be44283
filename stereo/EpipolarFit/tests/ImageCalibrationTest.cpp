#include "ImageCalibration.h"
#include "LoadedEpipolarFit.h"
#include "SyntheticStereoPair.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using EpipolarFitTesting::CLoadedEpipolarFit;
using EpipolarFitTesting::MakeStereoPair;
using EpipolarFitTesting::MaxMappingError;
using EpipolarFitTesting::SPairSpec;
using EpipolarFitTesting::SStereoPair;

namespace {

// Calibration from images must place every target centre within this many
// pixels of where the known warp puts it. Blob positions are whole pixels
// (plus one half), so the pairs carry up to half a pixel of error each, and a
// homography fitted to some fifteen such pairs is good to a pixel or two.
const double kImageMappingTolerance = 2.5;

// Calibration from images shows its blobs on the display and waits for a key at
// each view. The tests of what it computes run without a display, which is put
// aside before anything runs (in the environment, for the processes of the death
// tests too) and handed back to the tests of the views.
const std::string kDisplay = [] {
    const char* aside = std::getenv("EPIPOLARFIT_TEST_DISPLAY");
    const char* display = aside ? aside : std::getenv("DISPLAY");
    const std::string name = display ? display : "";
    setenv("EPIPOLARFIT_TEST_DISPLAY", name.c_str(), 1);
    unsetenv("DISPLAY");
    return name;
}();

cv::KeyPoint Key(float x, float y, float size = 10.0f)
{
    return cv::KeyPoint(cv::Point2f(x, y), size, -1.0f, 50.0f, 0, -1);
}

std::vector<cv::KeyPoint> GeneralKeys()
{
    return {Key(120, 80), Key(400, 95), Key(230, 300), Key(510, 370), Key(90, 410), Key(330, 190)};
}

}  // namespace

TEST(CalibrationFromImages, RecoversKnownWarpsOfSyntheticPairs)
{
    CLoadedEpipolarFit library;
    EpipolarFit::IStereoGeometryCalibrator* calibrator = library.Calibrator();
    ASSERT_NE(calibrator, nullptr) << library.Error();

    struct SCase {
        const char* name;
        double degrees;
        cv::Point2d shift;
        bool mirror;
        uint64_t seed;
    };
    const SCase cases[] = {
        {"noise only", 0.0, {0, 0}, false, 11},
        {"turned +4.5 deg, moved (12, -7)", 4.5, {12, -7}, false, 12},
        {"turned -3 deg, moved (-19, 16)", -3.0, {-19, 16}, false, 13},
        {"mirrored, turned +2 deg, moved (5, 3)", 2.0, {5, 3}, true, 14},
        {"mirrored, turned -5 deg, moved (-20, -20)", -5.0, {-20, -20}, true, 15},
    };
    for (const SCase& c : cases) {
        SPairSpec spec;
        spec.angle = c.degrees * CV_PI / 180.0;
        spec.shift = c.shift;
        spec.mirrorX = c.mirror;
        spec.seed = c.seed;
        const SStereoPair pair = MakeStereoPair(spec);

        double h[9] = {0};
        float matchError = -1.0f;
        ASSERT_TRUE(calibrator->CalibrateFromImages(pair.first.data, pair.second.data, pair.first.cols, pair.first.rows,
                                                    static_cast<int32_t>(pair.first.step), h, &matchError))
            << c.name;
        EXPECT_LT(matchError, 2.0f) << c.name;
        EXPECT_LT(MaxMappingError(pair.truth, cv::Matx33d(h), pair.targetCentres), kImageMappingTolerance) << c.name;
    }
}

TEST(CalibrationFromImages, IdenticalImagesGiveTheIdentity)
{
    CLoadedEpipolarFit library;
    EpipolarFit::IStereoGeometryCalibrator* calibrator = library.Calibrator();
    ASSERT_NE(calibrator, nullptr) << library.Error();

    SPairSpec spec;
    spec.seed = 21;
    const SStereoPair pair = MakeStereoPair(spec);
    // Rows with padding: the stride is larger than the width.
    cv::Mat1b padded(pair.first.rows, pair.first.cols + 13, uchar(0));
    pair.first.copyTo(padded(cv::Rect(0, 0, pair.first.cols, pair.first.rows)));

    double h[9];
    float matchError = -1.0f;
    ASSERT_TRUE(calibrator->CalibrateFromImages(padded.data, padded.data, pair.first.cols, pair.first.rows,
                                                static_cast<int32_t>(padded.step), h, &matchError));
    EXPECT_EQ(matchError, 0.0f);
    const cv::Matx33d identity = cv::Matx33d::eye();
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(h[i] / h[8], identity.val[i], 1e-6) << i;
}

TEST(CalibrationFromImages, FeaturelessImagesFailWithTheMatchErrorWritten)
{
    CLoadedEpipolarFit library;
    EpipolarFit::IStereoGeometryCalibrator* calibrator = library.Calibrator();
    ASSERT_NE(calibrator, nullptr) << library.Error();

    const cv::Mat1b flat(240, 320, uchar(90));
    double h[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
    float matchError = -1.0f;
    EXPECT_FALSE(calibrator->CalibrateFromImages(flat.data, flat.data, flat.cols, flat.rows,
                                                 static_cast<int32_t>(flat.step), h, &matchError));
    EXPECT_EQ(matchError, EpipolarFit::kNoMatchError);
    for (double v : h)
        EXPECT_EQ(v, 5.0);
}

TEST(TriangleMatching, FindsTheMirrorOfAMirroredSet)
{
    const int width = 640, height = 480;
    const std::vector<cv::KeyPoint> first = GeneralKeys();
    std::vector<cv::KeyPoint> second;
    // Mirrored about x = W/2 and listed in another order.
    for (auto it = first.rbegin(); it != first.rend(); ++it)
        second.push_back(Key(width - it->pt.x, it->pt.y));

    const EpipolarFit::SBestMatch match = EpipolarFit::MatchTriangles(first, second, width, height);
    EXPECT_EQ(match.mirrorX, -1);
    EXPECT_EQ(match.mirrorY, 1);
    EXPECT_NEAR(match.angle, 0.0f, 1e-4f);
    EXPECT_NEAR(match.meanError, 0.0f, 1e-3f);
    EXPECT_NEAR(match.centredShiftX, 0.0f, 1e-3f);
    EXPECT_NEAR(match.centredShiftY, 0.0f, 1e-3f);
}

TEST(TriangleMatching, TooFewBlobsTooLargeTurnsOrTooPoorFitsLeaveNoMatch)
{
    const int width = 640, height = 480;
    const std::vector<cv::KeyPoint> keys = GeneralKeys();
    const std::vector<cv::KeyPoint> two(keys.begin(), keys.begin() + 2);
    const EpipolarFit::SBestMatch none = EpipolarFit::MatchTriangles(two, keys, width, height);
    EXPECT_EQ(none.meanError, EpipolarFit::kNoMatchError);
    EXPECT_EQ(none.angle, 0.0f);
    EXPECT_EQ(none.mirrorX, 1);
    EXPECT_EQ(none.mirrorY, 1);

    // One scalene triangle turned by 60 degrees: the exact fit is out of range.
    const std::vector<cv::KeyPoint> triangle = {Key(100, 100), Key(300, 130), Key(160, 260)};
    std::vector<cv::KeyPoint> turned;
    const float c = std::cos(CV_PI / 3), s = std::sin(CV_PI / 3);
    for (const auto& k : triangle)
        turned.push_back(Key(c * k.pt.x + s * k.pt.y + 100, c * k.pt.y - s * k.pt.x + 300));
    const EpipolarFit::SBestMatch match = EpipolarFit::MatchTriangles(triangle, turned, width, height);
    EXPECT_LE(std::fabs(match.angle), CV_PI / 4);
    EXPECT_GT(match.meanError, 1.0f);

    // The same triangle twenty times as large: every fit is off by more than
    // the 1000 pixels a match starts from, and none counts.
    std::vector<cv::KeyPoint> grown;
    for (const auto& k : triangle)
        grown.push_back(Key(20 * k.pt.x, 20 * k.pt.y));
    const EpipolarFit::SBestMatch poor = EpipolarFit::MatchTriangles(triangle, grown, 20 * width, 20 * height);
    EXPECT_EQ(poor.meanError, EpipolarFit::kNoMatchError);
    EXPECT_EQ(poor.angle, 0.0f);
    EXPECT_EQ(poor.mirrorX, 1);
    EXPECT_EQ(poor.mirrorY, 1);
    EXPECT_EQ(poor.shiftX, 0.0f);
    EXPECT_EQ(poor.shiftY, 0.0f);
}

TEST(TriangleMatching, DegenerateTriangles)
{
    EXPECT_TRUE(EpipolarFit::IsDegenerateTriangle({10, 10}, {20, 20}, {40, 40}));
    EXPECT_TRUE(EpipolarFit::IsDegenerateTriangle({0, 0}, {0, 0}, {0, 0}));
    EXPECT_TRUE(EpipolarFit::IsDegenerateTriangle({5, 5}, {5, 5}, {60, 9}));
    EXPECT_FALSE(EpipolarFit::IsDegenerateTriangle({100, 100}, {300, 130}, {160, 260}));
}

TEST(Homography, DegeneratePairListsFailWithoutWriting)
{
    const std::vector<cv::Point2f> square = {{10, 10}, {200, 12}, {190, 220}, {15, 180}, {100, 90}};
    std::vector<cv::Point2f> moved;
    for (const auto& p : square)
        moved.push_back(p + cv::Point2f(4, -3));
    struct SCase {
        const char* name;
        std::vector<cv::Point2f> first, second;
    };
    const SCase cases[] = {
        {"no pairs", {}, {}},
        {"three pairs", {square.begin(), square.begin() + 3}, {moved.begin(), moved.begin() + 3}},
        {"coincident points", std::vector<cv::Point2f>(6, {50, 50}), std::vector<cv::Point2f>(6, {60, 40})},
        {"collinear points",
         {{0, 0}, {10, 10}, {20, 20}, {30, 30}, {40, 40}},
         {{5, 0}, {15, 10}, {25, 20}, {35, 30}, {45, 40}}},
    };
    for (const SCase& c : cases) {
        double h[9] = {3, 3, 3, 3, 3, 3, 3, 3, 3};
        EXPECT_FALSE(EpipolarFit::EstimateHomography(c.first, c.second, h)) << c.name;
        for (double v : h)
            EXPECT_EQ(v, 3.0) << c.name;
    }

    double h[9];
    ASSERT_TRUE(EpipolarFit::EstimateHomography(square, moved, h));
    EXPECT_NEAR(h[2] / h[8], 4.0, 1e-6);
    EXPECT_NEAR(h[5] / h[8], -3.0, 1e-6);
}

TEST(BlobSorting, KeepsOnlySmallBlobsInsideLargerOnes)
{
    auto record = [](float x, float y, float scale, float response) {
        EpipolarFit::SBlobRecord r;
        r.x = x;
        r.y = y;
        r.scale = scale;
        r.response = response;
        r.anisotropy = 1.1f;
        return r;
    };
    // Bright large blobs, dark small ones: one at a bright centre, one beside
    // it, one alone; plus records that fail the anisotropy or response limits.
    const std::vector<EpipolarFit::SBlobRecord> bright = {record(100, 100, 12, 60), record(300, 100, 12, 55)};
    std::vector<EpipolarFit::SBlobRecord> dark = {record(101, 99, 3, 40), record(300, 112, 3, 38),
                                                  record(500, 300, 3, 35), record(300, 101, 3, 5)};
    dark.push_back(record(301, 100, 3, 30));
    dark.back().anisotropy = 2.5f;

    const EpipolarFit::SBlobLists lists = EpipolarFit::SortBlobs(dark, bright);
    ASSERT_EQ(lists.large.size(), 2u);
    EXPECT_NEAR(lists.large[0].size, 2.0f * std::sqrt(2.0f) * 12.0f, 1e-4f);
    ASSERT_EQ(lists.small.size(), 1u);
    EXPECT_EQ(lists.small[0].pt, cv::Point2f(101, 99));
}

namespace {

// Calibrates a pair of equal images; exits 0 when it succeeded with the identity.
[[noreturn]] void CalibrateEqualImagesAndExit()
{
    SPairSpec spec;
    spec.seed = 21;
    const SStereoPair pair = MakeStereoPair(spec);
    double h[9];
    float matchError = -1.0f;
    const bool done =
        EpipolarFit::CalibrateImagePair(pair.first.data, pair.first.data, pair.first.cols, pair.first.rows,
                                        static_cast<int32_t>(pair.first.step), h, &matchError);
    std::fprintf(stderr, "calibrated %d, match error %g\n", done, matchError);
    std::exit(done && matchError == 0.0f && std::fabs(h[0] / h[8] - 1.0) < 1e-6 ? 0 : 1);
}

// With a display, and a person pressing a key whenever the view is up: every view
// waits for its key, and the calibration ends once both images' views had theirs.
[[noreturn]] void PressKeysUntilCalibrated()
{
    setenv("DISPLAY", kDisplay.c_str(), 1);
    int argc = 1;
    char name[] = "EpipolarFitTest";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    SPairSpec spec;
    spec.seed = 21;
    const SStereoPair pair = MakeStereoPair(spec);
    double h[9];
    float matchError = -1.0f;
    std::atomic<bool> calibrated{false};
    bool done = false;
    std::thread calibration([&] {
        done = EpipolarFit::CalibrateImagePair(pair.first.data, pair.first.data, pair.first.cols, pair.first.rows,
                                               static_cast<int32_t>(pair.first.step), h, &matchError);
        calibrated = true;
    });
    // The stimulus of a person at the keyboard: a key on every view up, again and
    // again, until the calibration is over (a key pressed before a view waits is
    // lost, as it would be for a person).
    int keys = 0;
    bool shownWhileRunning = false;
    QTimer presses;
    presses.setInterval(20);
    QObject::connect(&presses, &QTimer::timeout, [&] {
        if (calibrated) {
            application.quit();
            return;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowTitle() != "Image View")
                continue;
            shownWhileRunning = true;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
            QApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
            QApplication::sendEvent(window, &release);
            ++keys;
        }
    });
    presses.start();
    application.exec();
    calibration.join();
    std::fprintf(stderr, "calibrated %d, shown %d, keys %d\n", done, shownWhileRunning, keys);
    // Two views of each image, the images side by side: at least two keys.
    std::exit(done && matchError == 0.0f && shownWhileRunning && keys >= 2 ? 0 : 1);
}

}  // namespace

// Without a display to open the views are not shown, and the calibration runs
// through; OpenCV's window would end the process there.
TEST(KeyPointDisplay, WithoutADisplayNothingIsShown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CalibrateEqualImagesAndExit(), testing::ExitedWithCode(0), "calibrated 1");
}

TEST(KeyPointDisplay, EachViewWaitsForAKey)
{
    if (kDisplay.empty())
        GTEST_SKIP() << "no display";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PressKeysUntilCalibrated(), testing::ExitedWithCode(0), "calibrated 1, shown 1");
}
