// The histogram calculation, the lamps, the plot and the panel widget, in
// process, over images made by the core types' image factory.
#include "Histogram.h"
#include "HistogramCalculator.h"
#include "HistogramWidget.h"
#include "IndicatorWidget.h"
#include "LevelsPanelPlugin.h"

#include "HostDouble.h"
#include "LayerSelection.h"
#include "ProxyDouble.h"
#include "ServiceTestDoubles.h"
#include "TestApplication.h"
#include "TestViews.h"

#include <ImageFactory.h>
#include <ServiceTestDoubles.h>

#include <qvl/ObjectImpl.h>
#include <vk/IData.h>
#include <vk/client/IDataViewLayer.h>

#include <QMouseEvent>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using qvl::Ref;

// An image of the given pixels, rows packed (the factory's own stride is used).
Ref<qvl::IConstImage> MakeImage(int width, int height, int format, int repres, const std::vector<uint8_t>& pixels)
{
    Ref<qvl::IImageFactory> factory(new qvl::ImageFactory());
    Ref<qvl::IImage> image;
    factory->CreateImage(width, height, format, repres, qvl::IO_TOPLEFT, image.OutParam());
    image->LockForWrite();
    const int row = width * image->GetPixelSize();
    auto* data = static_cast<uint8_t*>(image->GetData());
    for (int y = 0; y < height; ++y)
        if (!pixels.empty())
            std::memcpy(data + y * image->GetStride(), pixels.data() + y * row, row);
    image->Unlock();
    Ref<qvl::IConstImage> frozen;
    factory->ToConstImage(image.Get(), frozen.OutParam());
    return frozen;
}

// A grey 8-bit image whose every pixel has `level`, with `black` pixels at
// sampled positions (every fifth column of row 0) set to 0.
Ref<qvl::IConstImage> GreyImage(int width, int height, uint8_t level, int black = 0)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, level);
    for (int i = 0; i < black; ++i)
        pixels[static_cast<size_t>(i) * 5] = 0;
    return MakeImage(width, height, qvl::IF_GRAY, qvl::IR_8U, pixels);
}

std::vector<uint8_t> Bytes16(std::initializer_list<uint16_t> samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), std::data(samples), bytes.size());
    return bytes;
}

levels::LevelCounts Sample(std::initializer_list<Ref<qvl::IConstImage>> images)
{
    return levels::SampleLevels(std::vector<Ref<qvl::IConstImage>>(images));
}

struct LevelCase {
    const char* what;
    int format;
    std::vector<uint8_t> pixel;
    int level;
};

TEST(HistogramLevels, TheLevelIsReadFromThePixelsFirstBytesByItsFormat)
{
    const LevelCase cases[] = {
        {"grey byte", qvl::IF_GRAY, {77}, 77},
        {"rgb mean, remainder dropped", qvl::IF_RGB, {255, 255, 254}, 254},
        {"bgr mean", qvl::IF_BGR, {255, 255, 255}, 255},
        // Four-byte pixels count by their first byte alone, not by a mean.
        {"rgba first byte", qvl::IF_RGBA, {0, 90, 180, 255}, 0},
        {"rgba first byte white", qvl::IF_RGBA, {255, 0, 0, 0}, 255},
        {"unknown format", 9, {1, 2, 3, 4}, -1},
    };
    for (const LevelCase& c : cases)
        EXPECT_EQ(levels::PixelLevel(c.pixel.data(), c.format), c.level) << c.what;
}

// The sum of the bins: the number of samples.
int SampleCount(const QVector<int32_t>& bins) { return std::accumulate(bins.begin(), bins.end(), 0); }

TEST(HistogramLevels, EveryFifthPixelOfEveryFifthRowIsSampledIntoHalfLevelBins)
{
    // 12 x 11: columns 0, 5, 10 of rows 0, 5, 10.
    const levels::LevelCounts grid = Sample({GreyImage(12, 11, 3)});
    EXPECT_EQ(SampleCount(grid.bins), 9);
    EXPECT_EQ(grid.pixels, 132u);
    EXPECT_EQ(grid.bins.size(), 128);
    EXPECT_EQ(grid.bins[1], 9);

    // The data type is not looked at: every image is walked one byte per
    // channel. A 16-bit RGBA pixel counts by its first byte; a 16-bit grey
    // row is read byte by byte from its start (0x01 of the sample 0xFF01).
    const levels::LevelCounts wide = Sample({MakeImage(1, 1, qvl::IF_RGBA, qvl::IR_16U, Bytes16({0, 0, 0, 0xFFFF})),
                                             MakeImage(2, 1, qvl::IF_GRAY, qvl::IR_16U, Bytes16({0xFF01, 0xFF01}))});
    EXPECT_EQ(wide.black, 1u);
    EXPECT_EQ(wide.white, 0u);
    EXPECT_EQ(SampleCount(wide.bins), 2);
    EXPECT_EQ(wide.pixels, 3u);
    EXPECT_EQ(wide.bins[0], 2);
    EXPECT_EQ(wide.lowest, 0u);
    EXPECT_EQ(wide.highest, 1u);

    // Levels 0 and 1 share bin 0, 254 and 255 bin 127; only 255 is white.
    const levels::LevelCounts ends = Sample(
        {MakeImage(4, 1, qvl::IF_RGB, qvl::IR_8U, {255, 255, 254, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         MakeImage(1, 1, qvl::IF_RGB, qvl::IR_8U, {255, 255, 255}), MakeImage(1, 1, qvl::IF_GRAY, qvl::IR_8U, {1})});
    EXPECT_EQ(ends.bins[127], 2);
    EXPECT_EQ(ends.bins[0], 1);
    EXPECT_EQ(ends.white, 1u);
    EXPECT_EQ(ends.black, 0u);
}

// Keeps every thread of the global pool busy until released, so that
// calculations started meanwhile stay queued.
class BusyPool {
public:
    BusyPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            QtConcurrent::run(pool, [this] {
                while (!m_release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    }
    ~BusyPool() { Release(); }
    bool Occupied() const
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        return ProcessUntil([pool] { return pool->activeThreadCount() >= pool->maxThreadCount(); });
    }
    void Release()
    {
        m_release = true;
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    std::atomic<bool> m_release{false};
};

class Calculation : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }

    // Starts a request and waits for it, counting the signals.
    void Run(std::initializer_list<qvl::IConstImage*> images)
    {
        std::vector<qvl::IConstImage*> list(images);
        calculator.StartCalculation(list.data(), static_cast<int>(list.size()));
        calculator.WaitForCalculation();
    }
    uint32_t Counter(void (CHistogramCalculator::*get)(uint32_t*))
    {
        uint32_t value = 12345;
        (calculator.*get)(&value);
        return value;
    }

    CHistogramCalculator calculator;
};

TEST_F(Calculation, StartsEmptyAndARequestOverNoImagesGivesZeroBins)
{
    QVector<int32_t> bins;
    calculator.GetHistogram(bins);
    EXPECT_TRUE(bins.isEmpty());
    for (auto get :
         {&CHistogramCalculator::GetBlackCount, &CHistogramCalculator::GetWhiteCount,
          &CHistogramCalculator::GetMinLevel, &CHistogramCalculator::GetMaxLevel, &CHistogramCalculator::GetPixelCount})
        EXPECT_EQ(Counter(get), 0u);

    calculator.StartCalculation(nullptr, 3);
    calculator.WaitForCalculation();
    calculator.GetHistogram(bins);
    EXPECT_TRUE(bins.isEmpty());

    qvl::IConstImage* none[] = {nullptr};
    calculator.StartCalculation(none, 0);
    calculator.WaitForCalculation();
    calculator.GetHistogram(bins);
    ASSERT_EQ(bins.size(), 128);
    EXPECT_EQ(std::count(bins.begin(), bins.end(), 0), 128);
    EXPECT_EQ(Counter(&CHistogramCalculator::GetMinLevel), 255u);
    EXPECT_EQ(Counter(&CHistogramCalculator::GetMaxLevel), 0u);
    EXPECT_EQ(Counter(&CHistogramCalculator::GetPixelCount), 0u);
}

TEST_F(Calculation, BothEyesAddUpAndARequestWhilePendingIsDropped)
{
    Ref<qvl::IConstImage> left = GreyImage(10, 10, 0);
    Ref<qvl::IConstImage> right = GreyImage(10, 5, 255);
    // Every pool thread busy: the first request stays queued, so the second
    // certainly meets it pending.
    BusyPool busy;
    ASSERT_TRUE(busy.Occupied());
    qvl::IConstImage* both[] = {left.Get(), right.Get()};
    calculator.StartCalculation(both, 2);
    qvl::IConstImage* other[] = {right.Get()};
    calculator.StartCalculation(other, 1);
    busy.Release();
    calculator.WaitForCalculation();
    EXPECT_EQ(Counter(&CHistogramCalculator::GetPixelCount), 150u);
    EXPECT_EQ(Counter(&CHistogramCalculator::GetBlackCount), 4u);
    EXPECT_EQ(Counter(&CHistogramCalculator::GetWhiteCount), 2u);
    QVector<int32_t> bins;
    calculator.GetHistogram(bins);
    EXPECT_EQ(SampleCount(bins), 6);
}

// A request over no images keeps nothing pending, so the next request is
// taken even while that calculation still waits for its pool thread.
TEST_F(Calculation, ARequestOverNoImagesKeepsNoLaterRequestOut)
{
    Ref<qvl::IConstImage> image = GreyImage(10, 10, 0);
    BusyPool busy;
    ASSERT_TRUE(busy.Occupied());
    qvl::IConstImage* none[] = {nullptr};
    calculator.StartCalculation(none, 0);
    const int held = image->GetRefCount();
    qvl::IConstImage* one[] = {image.Get()};
    calculator.StartCalculation(one, 1);
    // The request holds its image until its calculation is done with it.
    EXPECT_EQ(image->GetRefCount(), held + 1);
    busy.Release();
    calculator.WaitForCalculation();
    EXPECT_EQ(image->GetRefCount(), held);
}

TEST_F(Calculation, WaitingReturnsOnlyAfterTheResultWasAnnounced)
{
    Ref<qvl::IConstImage> image = GreyImage(20, 20, 128);
    std::atomic<int> announced{0};
    QObject::connect(
        &calculator, &CHistogramCalculator::HistogramReady, &calculator,
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ++announced;
        },
        Qt::DirectConnection);
    for (int i = 1; i <= 5; ++i) {
        Run({image.Get()});
        EXPECT_EQ(announced.load(), i);
    }
    // A calculator destroyed right after its request does not leave its task
    // behind (the sanitizer builds see a use after free otherwise).
    for (int i = 0; i < 20; ++i) {
        auto* shortLived = new CHistogramCalculator;
        qvl::IConstImage* one[] = {image.Get()};
        shortLived->StartCalculation(one, 1);
        delete shortLived;
    }
}

TEST_F(Calculation, EachCalculationIsTimedByAnInformationLineOfThePerformanceChannel)
{
    // The panel asks for at most five calculations a second; their timing
    // goes through the plug-in's logger at the information level.
    Ref<CLevelsPanelPlugin> plugin;
    ASSERT_EQ(CLevelsPanelPlugin::GetInstance(&plugin), 0);
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    ASSERT_EQ(qvltest::SetImport(plugin.Get(), "Logger", static_cast<qvl::ILogger*>(logger.Get())), 0);
    Ref<qvl::IConstImage> image = GreyImage(20, 20, 128);
    Run({image.Get()});
    qvl::IConstImage* none[] = {nullptr};
    Run({none[0]});
    plugin->ReleaseImports();
    ASSERT_EQ(logger->entries.size(), 2u);
    for (const svctest::LogEntry& entry : logger->entries) {
        EXPECT_EQ(entry.channel, "Performance");
        EXPECT_EQ(entry.level, qvl::LOG_INFO);
        EXPECT_EQ(entry.source, "com.velquor.vk.CLevelsPanelPlugin/1.0");
        EXPECT_EQ(entry.message.rfind("Executed [CHistogramCalculator::CalculateHistogram] in [", 0), 0u)
            << entry.message;
        EXPECT_EQ(entry.message.substr(entry.message.size() - 4), " ms]") << entry.message;
    }
}

struct ClippingCase {
    uint32_t count, pixels;
    int state;
};

// Every calculation, over images or none, writes its time once at INFO on
// the "Performance" channel, through the levels panel plug-in's logger.
TEST_F(Calculation, EachCalculationLogsItsTimeAtInfoOnThePerformanceChannel)
{
    Ref<CLevelsPanelPlugin> plugin;
    ASSERT_EQ(CLevelsPanelPlugin::GetInstance(&plugin), 0);
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    plugin->SetImport("Logger", qvltest::ProxyOf(static_cast<qvl::ILogger*>(logger.Get())).Get());
    Ref<qvl::IConstImage> image = GreyImage(20, 20, 128);
    Run({image.Get()});
    // A request over no images is a calculation too.
    qvl::IConstImage* none[] = {nullptr};
    calculator.StartCalculation(none, 0);
    calculator.WaitForCalculation();
    plugin->SetImport("Logger", nullptr);
    std::vector<svctest::LogEntry> timings;
    for (const auto& entry : logger->entries)
        if (entry.message.find("Executed [CHistogramCalculator::CalculateHistogram] in [") == 0)
            timings.push_back(entry);
    ASSERT_EQ(timings.size(), 2u) << "one per calculation";
    for (const auto& entry : timings) {
        EXPECT_EQ(entry.channel, "Performance");
        EXPECT_EQ(entry.level, qvl::LOG_INFO);
        EXPECT_EQ(entry.source, "com.velquor.vk.CLevelsPanelPlugin/1.0");
        EXPECT_EQ(entry.function, "qvl::internal::HPFTimer<class CLevelsPanelPlugin>::~HPFTimer");
        EXPECT_EQ(entry.message.substr(entry.message.size() - 4), " ms]");
    }
}

TEST(HistogramLamps, ClippedSamplesAreComparedWithAllPixels)
{
    const ClippingCase clipping[] = {
        {2, 100000, 0}, {50, 100000, 1}, {100, 100000, 2}, {9, 100000, 0}, {10, 100000, 1}, {0, 0, -1}, {0, 1, 0},
    };
    for (const ClippingCase& c : clipping)
        EXPECT_EQ(levels::ClippingState(c.count, c.pixels), c.state) << c.count << "/" << c.pixels;

    const struct {
        uint32_t lowest, highest, spread;
        int state;
    } contrast[] = {{10, 200, 74, 1}, {0, 255, 100, 0}, {50, 140, 35, 2}, {0, 102, 40, 1},
                    {0, 191, 74, 1},  {0, 192, 75, 0},  {255, 0, 0, 2}};
    for (const auto& c : contrast) {
        EXPECT_EQ(levels::Spread(c.lowest, c.highest), c.spread) << c.lowest << "-" << c.highest;
        EXPECT_EQ(levels::ContrastState(c.spread), c.state) << c.spread;
    }
}

// A picture item holding one image.
class CPicture : public vk::IPictureData, public qvl::ObjectImpl {
public:
    explicit CPicture(qvl::IConstImage* image) : m_image(image) {}
    QVL_IMPLEMENT_OBJECT(CPicture)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IPictureData>(vk::IPictureData::IID(), this),
                                    qvl::QueryPart<vk::IPictureData>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IPictureData>(qvl::IObjectBase::IID(), this)});
    }
    int GetImage(qvl::IConstImage** out) override
    {
        *out = Ref<qvl::IConstImage>(m_image).Detach();
        return 0;
    }
    int Update() override { return 0; }
    QVL_IMPLEMENT_EVENT(vk::IPictureData, UpdatedEvent, "Updated")

private:
    Ref<qvl::IConstImage> m_image;
};

TEST(HistogramPanel, APictureShowsItsLeftEyeWithLampsOverAllPixels)
{
    TestApplication();
    // 100 x 100 pixels give 400 samples; one black sample is weighed against
    // all 10000 pixels: exactly 0.01 %, yellow (it would be 0.25 % of the
    // samples, red).
    Ref<CPicture> picture(new CPicture(GreyImage(100, 100, 200, 1).Get()));
    HistogramWidget widget;
    ASSERT_EQ(widget.SetData(picture.Get()), 0);
    EXPECT_EQ(widget.EyeMode(), HistogramWidget::EyeLeft);
    ASSERT_TRUE(ProcessUntil([&] { return widget.BlackIndicator()->State() >= 0; }));
    EXPECT_EQ(widget.BlackIndicator()->Text(), "1");
    EXPECT_EQ(widget.BlackIndicator()->State(), 1);
    EXPECT_EQ(widget.WhiteIndicator()->Text(), "0");
    EXPECT_EQ(widget.WhiteIndicator()->State(), 0);
    EXPECT_EQ(widget.ContrastIndicator()->Text(), "78%");
    EXPECT_EQ(widget.ContrastIndicator()->State(), 0);

    EXPECT_EQ(widget.SetData(nullptr), -1);
    EXPECT_EQ(widget.SetVideoStream(nullptr), -1);
}

TEST(HistogramPlot, TheScaleFollowsAPeakThatMovedMoreThanFivePercent)
{
    EXPECT_EQ(Histogram::FollowPeak(1, 5000), 5000);
    EXPECT_EQ(Histogram::FollowPeak(5000, 5200), 5000);
    EXPECT_EQ(Histogram::FollowPeak(5000, 5250), 5000);
    EXPECT_EQ(Histogram::FollowPeak(5000, 5300), 5300);
    EXPECT_EQ(Histogram::FollowPeak(1000, 0), 1);
    EXPECT_EQ(Histogram::GridLines(400), QVector<int>({50, 100, 150, 200, 250, 300, 350}));
    EXPECT_EQ(Histogram::GridLines(140), QVector<int>({70}));
    EXPECT_TRUE(Histogram::GridLines(79).isEmpty());

    TestApplication();
    Histogram plot;
    plot.resize(400, 140);
    plot.SetData(QVector<int32_t>(128, 7));
    plot.grab();
    EXPECT_EQ(plot.Scale(), 7);
    // A click switches it off and empties it; data is then ignored.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &press);
    EXPECT_FALSE(plot.IsOn());
    plot.SetData(QVector<int32_t>(128, 70));
    plot.grab();
    EXPECT_EQ(plot.Scale(), 7);
    // One bin, or a plot one pixel wide, draws without reading past the bins.
    QApplication::sendEvent(&plot, &press);
    plot.SetData(QVector<int32_t>(1, 3));
    plot.grab();
    plot.resize(1, 140);
    plot.SetData(QVector<int32_t>(128, 3));
    plot.grab();
}

}  // namespace

namespace {

// A data item that shows a picture: it answers the picture interface through
// the picture it holds.
class CPictureItem : public vk::IData, public qvl::ObjectImpl {
public:
    explicit CPictureItem(qvl::IConstImage* image) : m_picture(new CPicture(image)) {}
    QVL_IMPLEMENT_OBJECT(CPictureItem)
    int QueryInterface(const char* id, void** out) override
    {
        if (id && std::strcmp(id, vk::IPictureData::IID()) == 0)
            return m_picture->QueryInterface(id, out);
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::IData>(vk::IData::IID(), this), qvl::QueryPart<vk::IData>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::IData>(qvl::IObjectBase::IID(), this)});
    }
    int GetName(qvl::IString**) override { return -2; }
    int SetName(const char*) override { return -2; }
    int GetType(qvl::IString**) override { return -2; }
    int GetController(qvl::IObject**) override { return -2; }

private:
    Ref<CPicture> m_picture;
};

// A layer that cannot say what it shows, as the live camera layer does.
class CUnreadLayer : public tabstest::CTestLayer {
public:
    CUnreadLayer() : CTestLayer("camera") {}
    int GetData(vk::IData** out) override
    {
        *out = nullptr;
        return -1;
    }
};

}  // namespace

// The checks of the plug-in and of the panel's bindings print the lines their
// readers know: the plug-in's and the widget's own names and line numbers.
TEST(HistogramPanel, ChecksPrintTheSourceAndLineTheirReadersKnow)
{
    TestApplication();
    Ref<CLevelsPanelPlugin> plugin;
    ASSERT_EQ(CLevelsPanelPlugin::GetInstance(&plugin), 0);
    // A host without a tab area, and without accordions.
    Ref<shelltest::CHostDouble> host(new shelltest::CHostDouble);
    ASSERT_EQ(qvltest::SetImport(plugin.Get(), "Application", static_cast<vk::IApplication8*>(host.Get())), 0);
    const auto printed = [](const std::function<void()>& action) {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin->Initialize(), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [CLevelsPanelPlugin:31]\n");

    const auto select = [&](vk::IDataViewLayer* layer) {
        Ref<shelltest::CLayerSelection> message(new shelltest::CLayerSelection(layer, layer));
        qvl::NotifyData note{nullptr, vk::IViewTabsArea2::IID(), "ViewLayerSelected",
                             static_cast<vk::IDataViewLayerMessage*>(message.Get()), 0};
        return printed([&] { plugin->OnViewLayerSelected(note); });
    };
    Ref<CUnreadLayer> unread(new CUnreadLayer);
    EXPECT_EQ(select(unread.Get()), "QVL_ASSERT_AND_RETURN_IF_FAILED: [CLevelsPanelPlugin:70]\n");
    Ref<tabstest::CTestLayer> empty(new tabstest::CTestLayer("empty"));
    EXPECT_EQ(select(empty.Get()), "QVL_ASSERT_AND_RETURN_IF_NULL: [CLevelsPanelPlugin:71]\n");
    Ref<CPictureItem> item(new CPictureItem(GreyImage(8, 8, 100).Get()));
    Ref<tabstest::CTestLayer> picture(new tabstest::CTestLayer("picture", item.Get()));
    EXPECT_EQ(select(picture.Get()), "QVL_ASSERT_AND_RETURN_IF_NULL: [CLevelsPanelPlugin:84]\n");
    EXPECT_EQ(plugin->Uninitialize(), 0);
    plugin->ReleaseImports();

    HistogramWidget widget;
    EXPECT_EQ(printed([&] { EXPECT_EQ(widget.SetData(nullptr), -1); }), "QVL_RETURN_FAIL_IF: [HistogramWidget:193]\n");
    EXPECT_EQ(printed([&] { EXPECT_EQ(widget.SetVideoStream(nullptr), -1); }),
              "QVL_RETURN_FAIL_IF_NULL: [HistogramWidget:168]\n");
}

// The Qt cast by name answers the plug-in's parts by their readers' names, and
// nothing else beyond what QObject answers.
TEST(HistogramPanel, ThePlugInAnswersTheQtCastByThePartsNames)
{
    Ref<CLevelsPanelPlugin> plugin;
    ASSERT_EQ(CLevelsPanelPlugin::GetInstance(&plugin), 0);
    CLevelsPanelPlugin* p = plugin.Get();
    EXPECT_STREQ(p->metaObject()->className(), "CLevelsPanelPlugin");
    EXPECT_EQ(p->qt_metacast("CLevelsPanelPlugin"), static_cast<void*>(p));
    EXPECT_EQ(p->qt_metacast("IGUIPlugin"), static_cast<void*>(static_cast<vk::client::IGUIPlugin*>(p)));
    EXPECT_EQ(p->qt_metacast("qvl::IImportsContainer"), static_cast<void*>(static_cast<qvl::IImportsContainer*>(p)));
    EXPECT_EQ(p->qt_metacast("qvl::Singleton<CLevelsPanelPlugin,IGUIPlugin>"),
              static_cast<void*>(static_cast<qvl::Singleton<CLevelsPanelPlugin, vk::client::IGUIPlugin>*>(p)));
    EXPECT_EQ(p->qt_metacast("qvl::ImportsContainerImpl<CLevelsPanelPlugin>"),
              static_cast<void*>(static_cast<qvl::ImportsContainerImpl<CLevelsPanelPlugin>*>(p)));
    EXPECT_EQ(p->qt_metacast("QObject"), static_cast<void*>(static_cast<QObject*>(p)));
    for (const char* other : {"vk::client::IGUIPlugin", "qvl::ObjectImpl", "IImportsContainer"})
        EXPECT_EQ(p->qt_metacast(other), nullptr) << other;
}
