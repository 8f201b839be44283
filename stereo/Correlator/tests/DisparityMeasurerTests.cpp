// The disparity measurer as the vertical disparity panel drives it: wired
// with the real value types, fed synthetic stereo pairs of known disparity,
// rotation and shift, measured on its worker thread and calibrated through
// the real calibration library.
#include "DepthPair.h"
#include "DisparityMeasurer.h"

#include <ProxyDouble.h>
#include <ScratchFolder.h>
#include <ServiceTestDoubles.h>
#include <String.h>
#include <VariantFactory.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

using Correlator::CDisparityMeasurer;

namespace {

// An image over the test's own buffer, rows `stride` bytes apart.
class CBufferImage : public qvl::IConstImage, public qvl::ObjectImpl {
public:
    // The stride includes the padding: 640 grey pixels with 13 extra bytes give 653. The buffer
    // starts as 0xEE, so a reader that ignores the stride takes padding bytes for pixels and its
    // result goes wrong.
    CBufferImage(const cv::Mat& pixels, int padding, int repres = qvl::IR_8U)
        : m_width(pixels.cols),
          m_height(pixels.rows),
          m_pixelSize(static_cast<int>(pixels.elemSize())),
          m_stride(pixels.cols * m_pixelSize + padding),
          m_repres(repres),
          m_buffer(static_cast<size_t>(m_stride) * pixels.rows, 0xEE)
    {
        // Copied by row, because the source matrix may have a stride of its own; with no rows
        // nothing is copied.
        for (int y = 0; y < pixels.rows; ++y)
            std::memcpy(m_buffer.data() + static_cast<size_t>(y) * m_stride, pixels.ptr(y),
                        static_cast<size_t>(pixels.cols) * m_pixelSize);
    }
    QVL_IMPLEMENT_OBJECT(CBufferImage)
    int QueryInterface(const char* id, void** out) override
    {
        // Every identifier leads to the same IConstImage part, so the object has one address
        // whichever way it is asked for.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IImageBase::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObjectBase::IID(), this)});
    }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    // Decided by pixel size alone: one byte is grey, anything larger reports BGR, including the
    // 16-bit images of the format test.
    int GetFormat() override { return m_pixelSize == 1 ? qvl::IF_GRAY : qvl::IF_BGR; }
    int GetRepres() override { return m_repres; }
    int GetOrientation() override { return qvl::IO_TOPLEFT; }
    int GetPixelSize() override { return m_pixelSize; }
    int GetStride() override { return m_stride; }
    const void* GetData() override { return m_buffer.data(); }
    // Wipes pixels and padding but keeps the buffer, so a measurer still reading from it would see
    // black instead of crashing.
    void Scribble() { std::fill(m_buffer.begin(), m_buffer.end(), 0); }

private:
    int m_width, m_height, m_pixelSize, m_stride, m_repres;
    std::vector<uint8_t> m_buffer;
};

// A pile of any number of images, so that the tests can also offer one or three where a pair is
// wanted.
class CPile : public vk::server::IFramePileBase, public qvl::ObjectImpl {
public:
    explicit CPile(std::vector<qvl::Ref<CBufferImage>> images) : m_images(std::move(images)) {}
    QVL_IMPLEMENT_OBJECT(CPile)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::server::IFramePileBase>(vk::server::IFramePileBase::IID(), this),
                                    qvl::QueryPart<vk::server::IFramePileBase>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::server::IFramePileBase>(qvl::IObjectBase::IID(), this)});
    }
    int GetCount() override { return static_cast<int>(m_images.size()); }
    int GetImageBase(int index, qvl::IImageBase** out) override
    {
        // An index out of range leaves out untouched. Otherwise the new reference is detached into
        // out and the caller must release it.
        if (index < 0 || index >= GetCount())
            return -1;
        *out = qvl::Ref<qvl::IImageBase>(m_images[static_cast<size_t>(index)].Get()).Detach();
        return 0;
    }
    int GetRecordedHardwareAttributes(vk::server::RecordedHardwareAttributes*) override { return -1; }

private:
    std::vector<qvl::Ref<CBufferImage>> m_images;
};

// Collects the bool arguments of the measurer's events.
class CReceiver : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CReceiver)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    // May run on the measurer's worker thread while the test reads the list, hence the lock. The
    // text joins name and value, as in "MeasurementsFinished:true".
    int Notify(qvl::IObject*, const char*, const char* eventName, qvl::IObject* argument, uintptr_t) override
    {
        // Stays false when the argument is no variant, so such an event is recorded as ":false".
        bool value = false;
        qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(argument);
        if (variant)
            variant->GetBool(&value);
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(std::string(eventName) + (value ? ":true" : ":false"));
        changed.notify_all();
        return 0;
    }
    // The count is the total since the receiver was made, not the number of new events. After 60
    // seconds the wait gives up and returns false, so a hanging measurement fails the test instead
    // of blocking it.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(60), [&] { return events.size() >= count; });
    }
    // Returns a copy made under the lock, so the caller can look through it while further events
    // arrive.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;
};

// The pile holds its own references to both images, so the temporary ones may end here.
qvl::Ref<CPile> PileOf(const cv::Mat& left, const cv::Mat& right, int padding = 0)
{
    return qvl::Ref<CPile>(new CPile({qvl::Ref<CBufferImage>(new CBufferImage(left, padding)),
                                      qvl::Ref<CBufferImage>(new CBufferImage(right, padding))}));
}

class DisparityMeasurer : public ::testing::Test {
protected:
    // The imports and the library folder have to be set before OnImportsLoaded, which makes use of
    // them. The subscription comes last, so the receiver starts with an empty list.
    void SetUp() override
    {
        CDisparityMeasurer::GetInstance(&m);
        qvl::Ref<qvl::VariantFactory> variants;
        qvl::VariantFactory::GetInstance(&variants);
        qvl::Ref<qvl::StringFactory> strings;
        qvl::StringFactory::GetInstance(&strings);
        qvltest::SetImport(m.Get(), "VariantFactory", static_cast<qvl::IVariantFactory*>(variants.Get()));
        qvltest::SetImport(m.Get(), "StringFactory", static_cast<qvl::IStringFactory*>(strings.Get()));
        const char* bin = std::getenv("QVL_BIN_DIR");
        m->SetCalibrationLibraryFolder(bin ? bin : "");
        ASSERT_EQ(0, m->OnImportsLoaded());
        // Batch mode would silence the finished event that Measure waits for.
        m->SetBatchMode(false);
        m->SubscribeMeasurementsFinished(&receiver, 0, true);
    }
    void TearDown() override
    {
        // The measurement is stopped before the receiver is unsubscribed and the measurer shut
        // down, so that no task is left to report to a fixture that is going away.
        m->StopMeasurement();
        m->SubscribeMeasurementsFinished(&receiver, 0, false);
        m->OnShutdown();
    }

    std::string LastError()
    {
        qvl::Ref<qvl::IString> text;
        m->GetLastError(text.OutParam());
        return text ? text->GetString() : "";
    }
    std::string StateText(int direction)
    {
        qvl::Ref<qvl::IString> text;
        m->GetStateText(direction, text.OutParam());
        return text ? text->GetString() : "";
    }
    // The reference is empty when the key gives no value; callers that are unsure must test it
    // before use.
    qvl::Ref<qvl::IVariant> Parameter(const char* key)
    {
        qvl::Ref<qvl::IVariant> value;
        m->GetParameter(key, value.OutParam());
        return value;
    }
    // Starts a measurement and waits for its end.
    void Measure()
    {
        // Counted before the start, so that the event of an earlier measurement cannot end the
        // wait. A failed assertion leaves this helper only; the calling test goes on.
        const size_t before = receiver.Events().size();
        ASSERT_EQ(0, m->StartMeasurement());
        ASSERT_TRUE(receiver.WaitFor(before + 1));
    }
    float Block(int direction, int column, int row)
    {
        const vk::SBlockPosition position{column, row};
        // A value no test expects, so a call that writes nothing cannot pass for a measured
        // disparity.
        float d = -1000.0f;
        EXPECT_EQ(0, m->GetBlockDisparity(direction, &position, &d));
        return d;
    }

    qvl::Ref<CDisparityMeasurer> m;
    qvl::Ref<CReceiver> receiverRef{new CReceiver()};
    // Must be declared after receiverRef, which owns the object: members are initialised in the
    // order of their declaration.
    CReceiver& receiver = *receiverRef;
};

}  // namespace

// Checks the types and defaults of parameters and that a refused change leaves the old value
// standing.
TEST_F(DisparityMeasurer, ParametersKeepTheirTypes)
{
    int amount = 0;
    ASSERT_TRUE(Parameter("KeypointRequiredAmount"));
    EXPECT_EQ(0, Parameter("KeypointRequiredAmount")->GetInt(&amount));
    EXPECT_EQ(10, amount);
    float ok = 0.0f;
    EXPECT_EQ(0, Parameter("VerticalValueForBlockOK")->GetFloat(&ok));
    EXPECT_EQ(0.5f, ok);
    EXPECT_EQ("No error", LastError());

    qvl::Ref<qvl::VariantFactory> variants;
    qvl::VariantFactory::GetInstance(&variants);
    qvl::Ref<qvl::IVariant> four;
    variants->CreateFloat(4.0f, four.OutParam());
    // A float is refused for an integer parameter even though 4.0 is a whole number; the
    // resolution read back below is still 5.
    EXPECT_EQ(-7, m->SetParameter("HorizontalCellResolution", four.Get()));
    int cells = 0;
    Parameter("HorizontalCellResolution")->GetInt(&cells);
    EXPECT_EQ(5, cells);
    EXPECT_EQ(-1, m->SetParameter("NoSuchKey", four.Get()));
    EXPECT_EQ("Unsupported input parameter", LastError());
    // Three refusals have three codes: -7 for the wrong type, -1 for an unknown key and -4 for a
    // missing value.
    EXPECT_EQ(-4, m->SetParameter("HorizontalCellResolution", nullptr));
}

TEST_F(DisparityMeasurer, ImagesAreCheckedAndCopiedRowByRow)
{
    const cv::Mat1b texture = correlatortest::MakeTexture(cv::Size(1000, 600));
    auto image = [&] { return qvl::Ref<CBufferImage>(new CBufferImage(texture, 0)); };
    // A pile must hold exactly two images; one and three are both refused.
    EXPECT_EQ(-7, m->SetImages(qvl::Ref<CPile>(new CPile({image()})).Get()));
    EXPECT_EQ(-7, m->SetImages(qvl::Ref<CPile>(new CPile({image(), image(), image()})).Get()));
    // 16-bit pixels are refused by their representation, with a code different from that for a
    // wrong count.
    cv::Mat1w deep(600, 1000, ushort(0));
    qvl::Ref<CPile> deepPile(new CPile({qvl::Ref<CBufferImage>(new CBufferImage(deep, 0, qvl::IR_16U)),
                                        qvl::Ref<CBufferImage>(new CBufferImage(deep, 0, qvl::IR_16U))}));
    EXPECT_EQ(-1, m->SetImages(deepPile.Get()));
    EXPECT_EQ("Unsupported format of input images", LastError());

    // Images without pixels are taken, and leave nothing to divide.
    vk::SGridSize cells{}, block{};
    // Four columns but no rows: the width alone must not make the image count as filled.
    ASSERT_EQ(0, m->SetImages(PileOf(cv::Mat1b(0, 4), cv::Mat1b(0, 4)).Get()));
    EXPECT_EQ("No error", LastError());
    EXPECT_EQ(-7, m->GetGrid(&cells, &block));
    EXPECT_EQ("Base images are empty", LastError());
    // The start itself succeeds; the failure arrives later as a false event together with the
    // error text.
    Measure();
    EXPECT_EQ("MeasurementsFinished:false", receiver.Events().back());
    EXPECT_EQ("Base images are empty", LastError());

    // Both sizes give the same grid: 1003 / 5 is 200 and 601 / 5 is 120 in whole numbers, so three
    // columns and one row on the edge belong to no block.
    for (cv::Size size : {cv::Size(1000, 600), cv::Size(1003, 601)}) {
        const cv::Mat1b left = texture(cv::Rect(0, 0, 1000, 600)).clone();
        cv::Mat1b sized;
        cv::resize(left, sized, size);
        ASSERT_EQ(0, m->SetImages(PileOf(sized, sized).Get()));
        ASSERT_EQ(0, m->GetGrid(&cells, &block));
        EXPECT_EQ(5, cells.width);
        EXPECT_EQ(5, cells.height);
        EXPECT_EQ(200, block.width);
        EXPECT_EQ(120, block.height);
    }

    // Rows padded to a wider stride, and the caller's pixels wiped (and then
    // freed) before the measurement runs: the result is that of the pair.
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(640, 480));
    // No regions, so the whole picture has one disparity of 5.
    const cv::Mat1b right = correlatortest::MakeRightImage(left, 5.0f, {});
    {
        qvl::Ref<CBufferImage> a(new CBufferImage(left, 13)), b(new CBufferImage(right, 13));
        ASSERT_EQ(0, m->SetImages(qvl::Ref<CPile>(new CPile({a, b})).Get()));
        a->Scribble();
        b->Scribble();
    }
    Measure();
    EXPECT_EQ("MeasurementsFinished:true", receiver.Events().back());
    // The centre block shows the 5 pixels horizontally, and 0 vertically as no vertical shift was
    // made. Wiped or misread rows could not give this.
    EXPECT_EQ(5.0f, Block(0, 2, 2));
    EXPECT_EQ(0.0f, Block(1, 2, 2));
}

TEST_F(DisparityMeasurer, PiecewiseDepthGivesEachBlockItsDisparity)
{
    // 640x480 in 5x5 blocks of 128x96: a near object over the top-right four
    // blocks, a slanted-up patch in the bottom-left block.
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(640, 480), 11);
    // The first area covers block columns 3 and 4 in rows 0 and 1, as 384 is 3 * 128 and 192 is 2
    // * 96. The second is exactly block (0, 4). Region edges on block edges keep two depths out of
    // one block.
    const cv::Mat1b right = correlatortest::MakeRightImage(
        left, 4.0f, {{cv::Rect(384, 0, 256, 192), 14.0f}, {cv::Rect(0, 384, 128, 96), -3.0f, 2.0f}});
    ASSERT_EQ(0, m->SetImages(PileOf(left, right).Get()));
    // Starts at a value that is no state, so the -1 below must have been written by the call,
    // which succeeds even before a measurement.
    int state = 99;
    EXPECT_EQ(0, m->GetState(0, &state));
    EXPECT_EQ(-1, state);
    EXPECT_EQ("No measuring yet", StateText(0));
    float d = 0.0f;
    const vk::SBlockPosition origin{0, 0};
    // Block values, unlike the state, are refused until results are ready.
    EXPECT_EQ(-7, m->GetBlockDisparity(0, &origin, &d));
    EXPECT_EQ("Data not ready yet", LastError());

    Measure();
    EXPECT_EQ("No error", LastError());
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            const bool near = column >= 3 && row <= 1;
            const bool patch = column == 0 && row == 4;
            // Exact comparison of floats is meant: the block disparities are expected to come out
            // as whole pixels.
            EXPECT_EQ(near ? 14.0f : patch ? -3.0f : 4.0f, Block(0, column, row)) << column << "," << row;
            EXPECT_EQ(patch ? 2.0f : 0.0f, Block(1, column, row)) << column << "," << row;
            bool reliable = false;
            const vk::SBlockPosition position{column, row};
            EXPECT_EQ(0, m->IsBlockReliable(0, &position, &reliable));
            EXPECT_TRUE(reliable) << column << "," << row;
        }
    }
    float largest = 0.0f;
    // The near object decides the horizontal maximum and the slanted patch, with its 2 pixels, the
    // vertical one.
    EXPECT_EQ(0, m->GetMaxDisparity(0, &largest));
    EXPECT_EQ(14.0f, largest);
    EXPECT_EQ(0, m->GetMaxDisparity(1, &largest));
    EXPECT_EQ(2.0f, largest);

    // 21 of 25 blocks within 10 pixels: reasonable; vertically all within 3.
    EXPECT_EQ("Reasonable horizontal disparity", StateText(0));
    EXPECT_EQ("Reasonable vertical disparity", StateText(1));
    // Directions are 0 for horizontal and 1 for vertical. For any other the state call fails,
    // while the text falls back to that of an unmeasured state.
    EXPECT_EQ(-7, m->GetState(2, &state));
    EXPECT_EQ("No measuring yet", StateText(2));
    // Columns run from 0 to 4, so 5 is the first one outside.
    const vk::SBlockPosition outside{5, 0};
    EXPECT_EQ(-1, m->GetBlockDisparity(0, &outside, &d));
    EXPECT_EQ("Incorrect block position", LastError());

    // Discarding ready results tells the subscribers.
    const size_t before = receiver.Events().size();
    EXPECT_EQ(0, m->ResetResults());
    // Checked without waiting, because the event must have been sent before ResetResults returns.
    ASSERT_EQ(before + 1, receiver.Events().size());
    EXPECT_EQ("MeasurementsFinished:false", receiver.Events().back());
    // Nothing is left to discard the second time, so the call succeeds but sends no event.
    EXPECT_EQ(0, m->ResetResults());
    EXPECT_EQ(before + 1, receiver.Events().size());
}

TEST_F(DisparityMeasurer, StopEndsOnlyTheMeasurementItWasSentTo)
{
    // Larger than the other pairs, so that the measurement is still running when the second start
    // and the stop arrive.
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(1280, 960), 3);
    ASSERT_EQ(0, m->SetImages(PileOf(left, correlatortest::MakeRightImage(left, 6.0f, {})).Get()));
    const size_t before = receiver.Events().size();
    ASSERT_EQ(0, m->StartMeasurement());
    // A start during a running measurement is refused and must not disturb it.
    EXPECT_EQ(-7, m->StartMeasurement());
    EXPECT_EQ(0, m->StopMeasurement());
    ASSERT_TRUE(receiver.WaitFor(before + 1));
    // A stopped measurement still reports its end, as false, so whoever waits for it is released.
    EXPECT_EQ("MeasurementsFinished:false", receiver.Events().back());
    int state = 99;
    m->GetState(0, &state);
    // The stopped measurement leaves no partial results: the state is again that of nothing
    // measured.
    EXPECT_EQ(-1, state);

    // The next measurement runs to its end.
    Measure();
    EXPECT_EQ("MeasurementsFinished:true", receiver.Events().back());
    EXPECT_EQ(6.0f, Block(0, 1, 1));

    // Batch mode silences the end of a measurement, not the mode change.
    m->ResetResults();
    m->SetBatchMode(true);
    m->SetBatchMode(true);
    // Taken after the mode changes, so their events are already counted and anything further would
    // be a leak from a silent measurement.
    const size_t quiet = receiver.Events().size();
    ASSERT_EQ(0, m->StartMeasurement());
    m->StopMeasurement();
    m->StartMeasurement();
    float angle, sx, sy, cx, cy, error;
    // The outputs are not looked at. The call is here because it needs results, and getting them
    // must stay silent in batch mode too.
    m->GetCalibrationParameters(&angle, &sx, &sy, &cx, &cy, &error);
    EXPECT_EQ(quiet, receiver.Events().size());
    bool ready = false;
    m->GetBatchMode(&ready);
    EXPECT_TRUE(ready);
}

TEST_F(DisparityMeasurer, ParametersReplacedWhileMeasurementsStart)
{
    // The panel replaces a parameter right after starting: the task, reading
    // its parameters on the worker thread, must never see a released one.
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(640, 480), 12);
    ASSERT_EQ(0, m->SetImages(PileOf(left, correlatortest::MakeRightImage(left, 3.0f, {})).Get()));
    qvl::Ref<qvl::VariantFactory> variants;
    qvl::VariantFactory::GetInstance(&variants);
    // Repeated 40 times, since a clash between two threads shows up only now and then.
    for (int i = 0; i < 40; ++i) {
        qvl::Ref<qvl::IVariant> amount, low;
        // Cycles through 8, 9 and 10, so each round really replaces the value of the one before.
        variants->CreateInt(8 + i % 3, amount.OutParam());
        variants->CreateFloat(10.0f + i, low.OutParam());
        // Has to succeed in every round although a start during a measurement is refused, so
        // replacing a parameter is expected to end the one under way.
        ASSERT_EQ(0, m->StartMeasurement());
        ASSERT_EQ(0, m->SetParameter("KeypointRequiredAmount", amount.Get()));
        ASSERT_EQ(0, m->SetParameter("HorizontalDisparityLowThreshold", low.Get()));
    }
    // After the disturbed rounds one measurement is left alone, to show that the measurer still
    // gives correct results.
    Measure();
    EXPECT_EQ("MeasurementsFinished:true", receiver.Events().back());
    EXPECT_EQ(3.0f, Block(0, 2, 2));
}

TEST_F(DisparityMeasurer, CalibrationRecoversRotationAndShift)
{
    bool available = false;
    ASSERT_EQ(0, m->IsCalibrationAvailable(&available));
    ASSERT_TRUE(available) << "the calibration library is not in " << std::getenv("QVL_BIN_DIR");

    struct SCase {
        double degrees;
        cv::Point2d shift;  // where the right image's content moved
    };
    // One case is a pure shift, the other adds a rotation of 0.8 degrees, about 0.014 radians. The
    // tolerance of 0.004 used below is well under that, so a fit that ignores rotation fails.
    for (const SCase& c : {SCase{0.0, {-6.0, -3.0}}, SCase{0.8, {5.0, -2.0}}}) {
        const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(960, 720), 5);
        // The centre is half of 960x720, so the rotation adds no shift there and the centred shift
        // can be compared with the case directly.
        cv::Mat affine = cv::getRotationMatrix2D(cv::Point2f(480.0f, 360.0f), c.degrees, 1.0);
        // The last column of the matrix is the translation; adding to it moves the content after
        // the rotation.
        affine.at<double>(0, 2) += c.shift.x;
        affine.at<double>(1, 2) += c.shift.y;
        cv::Mat1b right;
        // Without the inverse flag the matrix maps left positions to right ones, so the content
        // itself moves by the shift.
        cv::warpAffine(left, right, affine, left.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
        ASSERT_EQ(0, m->SetImages(PileOf(left, right).Get()));

        // Without results the call measures first, on this thread.
        const size_t before = receiver.Events().size();
        float angle = 0, shiftX = 0, shiftY = 0, centredX = 0, centredY = 0, error = 0;
        ASSERT_EQ(0, m->GetCalibrationParameters(&angle, &shiftX, &shiftY, &centredX, &centredY, &error))
            << LastError();
        // The first event after the call began must be the end of the measurement made inside it;
        // at() throws if there was none.
        EXPECT_EQ("MeasurementsFinished:true", receiver.Events().at(before));
        // The second points are the block centres moved by the disparity
        // (left minus right), the mirror of where the right image's content
        // went: the fit gives the correction, the motion turned back, and the
        // centred shift equals the motion.
        EXPECT_NEAR(-c.degrees * CV_PI / 180.0, angle, 0.004) << c.degrees;
        EXPECT_NEAR(c.shift.x, centredX, 1.0) << c.degrees;
        EXPECT_NEAR(c.shift.y, centredY, 1.0) << c.degrees;
        EXPECT_LT(error, 1.5f);
    }
    float out = 0.0f;
    // One missing output is enough for a refusal, even though results are ready.
    EXPECT_EQ(-4, m->GetCalibrationParameters(&out, &out, nullptr, &out, &out, &out));
    EXPECT_EQ("Incorrect input parameters", LastError());

    // No block with matches: nothing to calibrate from.
    const cv::Mat1b flat(480, 640, uchar(70));
    ASSERT_EQ(0, m->SetImages(PileOf(flat, flat).Get()));
    EXPECT_EQ(-1, m->GetCalibrationParameters(&out, &out, &out, &out, &out, &out));
    EXPECT_EQ("It is difficult to determine the parameters", LastError());
}

TEST_F(DisparityMeasurer, WithoutTheCalibrationLibraryAllButCalibrationWorks)
{
    qvltest::ScratchFolder empty("no-library");
    qvl::Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    qvltest::SetImport(m.Get(), "Logger", logger.Get());
    m->SetCalibrationLibraryFolder(empty.String());
    // Run a second time, after the one in SetUp, so that the new folder takes effect. The missing
    // library is logged but does not make the call fail.
    ASSERT_EQ(0, m->OnImportsLoaded());
    ASSERT_EQ(1u, logger->entries.size());
    EXPECT_EQ(5, logger->entries[0].level);
    EXPECT_EQ("Main", logger->entries[0].channel);
    EXPECT_EQ(Correlator::kDisparityMeasurerId, logger->entries[0].source);
    // Starts as true, so the call must really write false.
    bool available = true;
    EXPECT_EQ(0, m->IsCalibrationAvailable(&available));
    EXPECT_FALSE(available);
    float out = 0.0f;
    EXPECT_EQ(-7, m->GetCalibrationParameters(&out, &out, &out, &out, &out, &out));
    EXPECT_EQ("Calibration is not available", LastError());

    // Disparities need no calibration library, so a normal measurement must give its usual result.
    const cv::Mat1b left = correlatortest::MakeTexture(cv::Size(640, 480), 2);
    ASSERT_EQ(0, m->SetImages(PileOf(left, correlatortest::MakeRightImage(left, 2.0f, {})).Get()));
    Measure();
    EXPECT_EQ(2.0f, Block(0, 1, 3));
    // Takes the recording logger out again before the fixture shuts the measurer down.
    qvltest::SetImport(m.Get(), "Logger", nullptr);
}

TEST_F(DisparityMeasurer, AGridFinerThanTheImageHasEmptyBlocksAndStillMeasures)
{
    // 4 by 3 pixels in 5 by 5 blocks: each block is 0 by 0 pixels wide.
    const cv::Mat1b tiny = correlatortest::MakeTexture(cv::Size(4, 3), 5);
    ASSERT_EQ(0, m->SetImages(PileOf(tiny, tiny).Get()));
    // The block starts at -1, so the zeros below are proven to have been written.
    vk::SGridSize cells{}, block{-1, -1};
    ASSERT_EQ(0, m->GetGrid(&cells, &block));
    EXPECT_EQ(5, cells.width);
    EXPECT_EQ(5, cells.height);
    EXPECT_EQ(0, block.width);
    EXPECT_EQ(0, block.height);
    Measure();
    // Having no block to judge is a finished measurement, not a failed one; the state text carries
    // the doubt.
    EXPECT_EQ("MeasurementsFinished:true", receiver.Events().back());
    EXPECT_EQ("Hard to answer for horizontal disparity", StateText(0));

    // Below one block there is no grid.
    qvl::Ref<qvl::VariantFactory> variants;
    qvl::VariantFactory::GetInstance(&variants);
    qvl::Ref<qvl::IVariant> none;
    variants->CreateInt(0, none.OutParam());
    // The parameter itself accepts 0, as its type is right; the grid call is what refuses it.
    ASSERT_EQ(0, m->SetParameter("VerticalCellResolution", none.Get()));
    EXPECT_EQ(-7, m->GetGrid(&cells, &block));
    EXPECT_EQ("Incorrect cell resolution", LastError());
}

// Only a library of version 1.x with x above 0 is taken; each refusal has
// its own check line.
TEST_F(DisparityMeasurer, TakesOnlyACalibrationLibraryOfVersionOneDotSomething)
{
    m->SetCalibrationLibraryFolder(VERSIONED_CALIBRATION_DIR);
    // Gathers the printed lines without duplicates, so versions refused by the same check leave
    // one entry.
    std::set<std::string> lines;
    // 2.1 and 0.5 fail on the major number, 1.0 and 1.-3 on the minor one, which makes two
    // different lines from four versions.
    for (const char* version : {"2.1", "1.0", "1.-3", "0.5"}) {
        ::setenv("FAKE_EPIPOLAR_VERSION", version, 1);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(0, m->OnImportsLoaded()) << version;
        const std::string printed = ::testing::internal::GetCapturedStdout();
        bool available = true;
        EXPECT_EQ(0, m->IsCalibrationAvailable(&available));
        EXPECT_FALSE(available) << version;
        // A position of 0 means the output begins with this text; if it were absent, find would
        // return a huge number.
        EXPECT_EQ(0u, printed.find("QVL_RETURN_FAIL_IF: [")) << version << ": " << printed;
        lines.insert(printed);
    }
    EXPECT_EQ(2u, lines.size()) << "one line for the major version, one for the minor";
    // Version 1.1 passes both checks and then finds no manager in this library.
    ::setenv("FAKE_EPIPOLAR_VERSION", "1.1", 1);
    ::testing::internal::CaptureStdout();
    // A different macro name opens the line, which shows that the version was accepted and a later
    // step found a null.
    EXPECT_EQ(0, m->OnImportsLoaded());
    EXPECT_EQ(0u, ::testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF_NULL: ["));
    ::unsetenv("FAKE_EPIPOLAR_VERSION");
}
