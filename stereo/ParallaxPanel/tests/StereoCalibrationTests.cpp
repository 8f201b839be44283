// The calibration step: its arithmetic, the bounds a measured correction must
// keep, and a closed loop in which the real disparity measurer looks at a
// simulated microscope whose right camera is misaligned.
#include "DepthPair.h"
#include "DisparityMeasurer.h"
#include "StereoCalibration.h"

#include <ProxyDouble.h>
#include <String.h>
#include <VariantFactory.h>
#include <vk/server/IFramePile.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace parallax;

namespace {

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

TEST(StereoCalibration, ImplausibleCorrectionsAreRefusedWithTheReason)
{
    struct SCase {
        float angle, centreShiftX, centreShiftY, meanError;
        int width, height;
        const char* reason;  // empty when accepted
    };
    const float nan = std::nanf("");
    const SCase cases[] = {
        {0.02f, 4.0f, -2.0f, 0.5f, 1280, 720, ""},
        {-0.08f, -120.0f, 70.0f, 2.9f, 1280, 720, ""},
        {0.1f, 0.0f, 0.0f, 0.5f, 1280, 720, "rotation of 5.73 degrees exceeds 5 degrees"},
        {0.0f, -130.0f, 0.0f, 0.5f, 1280, 720, "horizontal shift of -130.0 px exceeds 128 px"},
        {0.0f, 0.0f, 73.0f, 0.5f, 1280, 720, "vertical shift of 73.0 px exceeds 72 px"},
        {0.0f, 0.0f, 101.0f, 0.5f, 0, 0, "vertical shift of 101.0 px exceeds 100 px"},
        {0.0f, 0.0f, 0.0f, 3.5f, 1280, 720, "mean error of the fit, 3.50 px, exceeds 3 px"},
        {nan, 0.0f, 0.0f, 0.5f, 1280, 720, "not a number"},
    };
    for (const SCase& c : cases) {
        SCalibrationParameters measured;
        measured.angle = c.angle;
        measured.centreShiftX = c.centreShiftX;
        measured.centreShiftY = c.centreShiftY;
        measured.meanError = c.meanError;
        QString why = "stale";
        EXPECT_EQ(*c.reason == 0, IsPlausibleCorrection(measured, c.width, c.height, &why)) << c.reason;
        if (*c.reason == 0)
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        else
            EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
    }
}

// A grey picture over its own pixels.
class CGreyImage : public qvl::IConstImage, public qvl::ObjectImpl {
public:
    explicit CGreyImage(cv::Mat1b pixels) : m_pixels(pixels.clone()) {}
    QVL_IMPLEMENT_OBJECT(CGreyImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IImageBase::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObject::IID(), this)});
    }
    int GetWidth() override { return m_pixels.cols; }
    int GetHeight() override { return m_pixels.rows; }
    int GetFormat() override { return qvl::IF_GRAY; }
    int GetRepres() override { return qvl::IR_8U; }
    int GetOrientation() override { return qvl::IO_TOPLEFT; }
    int GetPixelSize() override { return 1; }
    int GetStride() override { return static_cast<int>(m_pixels.step[0]); }
    const void* GetData() override { return m_pixels.data; }

private:
    cv::Mat1b m_pixels;
};

// The two pictures of a simulated stereo microscope: the right camera's view
// is turned and moved by a fixed misalignment, which the stored correction
// adds to (a correction of minus the misalignment cancels it).
class CSimulatedStereoFrame : public vk::server::IFramePileBase, public qvl::ObjectImpl {
public:
    CSimulatedStereoFrame(const cv::Mat1b& scene, const SStereoCorrection& misalignment,
                          const SStereoCorrection& correction)
    {
        const double degrees = misalignment.rotationDegrees + correction.rotationDegrees;
        cv::Mat affine = cv::getRotationMatrix2D(cv::Point2f(scene.cols / 2.0f, scene.rows / 2.0f), degrees, 1.0);
        affine.at<double>(0, 2) += misalignment.shiftX + correction.shiftX;
        affine.at<double>(1, 2) += misalignment.shiftY + correction.shiftY;
        cv::Mat1b right;
        cv::warpAffine(scene, right, affine, scene.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
        m_images[0] = qvl::Ref<CGreyImage>(new CGreyImage(scene));
        m_images[1] = qvl::Ref<CGreyImage>(new CGreyImage(right));
    }
    QVL_IMPLEMENT_OBJECT(CSimulatedStereoFrame)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::server::IFramePileBase>(vk::server::IFramePileBase::IID(), this),
                                    qvl::QueryPart<vk::server::IFramePileBase>(qvl::IObject::IID(), this)});
    }
    int GetCount() override { return 2; }
    int GetImageBase(int index, qvl::IImageBase** out) override
    {
        if (index < 0 || index > 1)
            return -1;
        *out = qvl::Ref<qvl::IImageBase>(m_images[index].Get()).Detach();
        return 0;
    }
    int GetRecordedHardwareAttributes(vk::server::RecordedHardwareAttributes*) override { return -1; }

private:
    qvl::Ref<CGreyImage> m_images[2];
};

double Residual(const SStereoCorrection& misalignment, const SStereoCorrection& correction)
{
    return std::fabs(misalignment.rotationDegrees + correction.rotationDegrees) * 10.0 +
           std::hypot(misalignment.shiftX + correction.shiftX, misalignment.shiftY + correction.shiftY);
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
    for (const SStereoCorrection& misalignment :
         {SStereoCorrection{0.8, 6.0, -4.0}, SStereoCorrection{-0.5, -3.0, 5.0}}) {
        SStereoCorrection correction;
        double residual = Residual(misalignment, correction);
        for (int iteration = 1; iteration <= 3; ++iteration) {
            qvl::Ref<CSimulatedStereoFrame> frame(new CSimulatedStereoFrame(scene, misalignment, correction));
            ASSERT_EQ(0, measurer->SetImages(frame.Get()));
            SCalibrationParameters p;
            ASSERT_EQ(0, measurer->GetCalibrationParameters(&p.angle, &p.shiftX, &p.shiftY, &p.centreShiftX,
                                                            &p.centreShiftY, &p.meanError));
            QString why;
            ASSERT_TRUE(IsPlausibleCorrection(p, scene.cols, scene.rows, &why)) << why.toStdString();
            correction = NextCorrection(correction, p);
            const double next = Residual(misalignment, correction);
            EXPECT_LT(next, residual * 0.75) << "iteration " << iteration << " of " << misalignment.rotationDegrees;
            residual = next;
        }
    }
    measurer->OnShutdown();
}

}  // namespace
