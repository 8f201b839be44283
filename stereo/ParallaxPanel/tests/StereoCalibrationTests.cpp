// The calibration step: its arithmetic, the bounds a measured correction must
// keep, and a closed loop in which the real disparity measurer looks at a
// simulated microscope whose right camera is misaligned.
// The measurer comes first: its threading headers name a function as Qt
// names a macro.
#include "DisparityMeasurer.h"
#include "MicroscopeSimulator.h"
#include "StereoCalibration.h"

#include <ProxyDouble.h>
#include <String.h>
#include <VariantFactory.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace parallax;

namespace {

// The shifts move by half of the centre shifts: 10 + 4/2 = 12 and 20 - 2/2 = 19. The measured
// angle is in radians and is subtracted: 0.02 rad is 1.146 degrees, half of it 0.573, which leaves
// 0.427.
TEST(StereoCalibration, EachStepAppliesHalfOfTheMeasuredCorrection)
{
    SCalibrationParameters measured;
    measured.angle = 0.02f;
    measured.centreShiftX = 4.0f;
    measured.centreShiftY = -2.0f;
    const SStereoCorrection next = NextCorrection({1.0, 10.0, 20.0}, measured);
    EXPECT_DOUBLE_EQ(12.0, next.shiftX);
    EXPECT_DOUBLE_EQ(19.0, next.shiftY);
    EXPECT_NEAR(1.0 - 0.573, next.rotationDegrees, 0.001);
}

// Folds rotation and shift into one number, a degree weighing as much as ten units of shift. For
// 0.8 degrees and a shift of (6, -4) it gives 8 + 7.21 = 15.21.
double Residual(const paralleltest::SGeometry& shown)
{
    return std::fabs(shown.rotationDegrees) * 10.0 + std::hypot(shown.shiftX, shown.shiftY);
}

TEST(StereoCalibration, ClosedLoopShrinksTheMisalignmentAtEachIteration)
{
    qvl::Ref<Correlator::CDisparityMeasurer> measurer;
    Correlator::CDisparityMeasurer::GetInstance(&measurer);
    qvl::Ref<qvl::VariantFactory> variants;
    qvl::VariantFactory::GetInstance(&variants);
    qvl::Ref<qvl::StringFactory> strings;
    qvl::StringFactory::GetInstance(&strings);
    qvltest::SetImport(measurer.Get(), "VariantFactory", static_cast<qvl::IVariantFactory*>(variants.Get()));
    qvltest::SetImport(measurer.Get(), "StringFactory", static_cast<qvl::IStringFactory*>(strings.Get()));
    const char* bin = std::getenv("QVL_BIN_DIR");
    measurer->SetCalibrationLibraryFolder(bin ? bin : "");
    ASSERT_EQ(0, measurer->OnImportsLoaded());
    measurer->SetBatchMode(true);
    bool available = false;
    ASSERT_EQ(0, measurer->IsCalibrationAvailable(&available));
    ASSERT_TRUE(available) << "the calibration library is not in " << (bin ? bin : "");

    const cv::Mat1b scene = correlatortest::MakeTexture(cv::Size(960, 720), 11);
    for (const paralleltest::SGeometry& misalignment :
         {paralleltest::SGeometry{0.8, 6.0, -4.0}, paralleltest::SGeometry{-0.5, -3.0, 5.0}}) {
        // A new simulator for each misalignment starts from its own correction, while the measurer
        // is carried over from one to the next.
        qvl::Ref<paralleltest::CMicroscopeSimulator> microscope(
            new paralleltest::CMicroscopeSimulator(scene, misalignment));
        double residual = Residual(microscope->Shown());
        for (int iteration = 1; iteration <= 3; ++iteration) {
            // The picture is rendered anew in each pass, so it shows the correction stored at the
            // end of the pass before; that is what closes the loop.
            ASSERT_EQ(0, measurer->SetImages(microscope->Render().Get()));
            SCalibrationParameters p;
            ASSERT_EQ(0, measurer->GetCalibrationParameters(&p.angle, &p.shiftX, &p.shiftY, &p.centreShiftX,
                                                            &p.centreShiftY, &p.meanError));
            const SStereoCorrection next = NextCorrection(
                {microscope->correction.rotationDegrees, microscope->correction.shiftX, microscope->correction.shiftY},
                p);
            microscope->correction = {next.rotationDegrees, next.shiftX, next.shiftY};
            const double now = Residual(microscope->Shown());
            // An exact measurement would leave about half of the residual, since each step applies
            // half of the correction. The factor 0.75 leaves room for measuring error: from 15.21
            // the first pass must get below 11.41, and three passes together below 0.42 of the
            // start.
            EXPECT_LT(now, residual * 0.75) << "iteration " << iteration << " of " << misalignment.rotationDegrees;
            // Each pass is held against the one before it, so a single early gain cannot hide a
            // later standstill.
            residual = now;
        }
    }
    // The measurer is shared by the tests that follow, as by the panel.
    measurer->SetBatchMode(false);
    measurer->OnShutdown();
}

}  // namespace
