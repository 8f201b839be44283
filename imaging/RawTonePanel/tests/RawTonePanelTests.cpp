// The RAW conversion panel's form and curve over the real converters, in
// process, and the panel plug-in following a converter's custom processor.
#include "GammaRAWConverterGUIPlugin.h"
#include "LutWidget.h"
#include "RawConversionForm.h"

#include "PanelHost.h"
#include "PipelineDouble.h"
#include "ProcessorStandIn.h"
#include "RawToneWiring.h"
#include "StandaloneConverters.h"
#include "TestApplication.h"

#include <qvl/Delivery.h>
#include <qvl/platform/Platform.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using qvl::Ref;

Ref<vk::IGammaRawConverterAlgorithm> Gamma(const char* kind)
{
    rawtone::WireStandalone();
    return qvl::QueryRef<vk::IGammaRawConverterAlgorithm>(rawtone::MakeConverter(kind).Get());
}

// The rows of a form: name label text (or "curve") -> control and value label.
struct Row {
    QWidget* control = nullptr;
    QLabel* value = nullptr;
};

std::vector<std::pair<std::string, Row>> Rows(QWidget* form)
{
    std::vector<std::pair<std::string, Row>> rows;
    auto* grid = form->findChild<QGridLayout*>();
    for (int r = 0; grid != nullptr && r < grid->rowCount(); ++r) {
        QLayoutItem* name = grid->itemAtPosition(r, 0);
        if (name == nullptr || name->widget() == nullptr)
            continue;
        auto* label = qobject_cast<QLabel*>(name->widget());
        Row row;
        if (QLayoutItem* control = grid->itemAtPosition(r, 1); control != nullptr && label != nullptr)
            row.control = control->widget();
        if (QLayoutItem* value = grid->itemAtPosition(r, 2); value != nullptr && label != nullptr)
            row.value = qobject_cast<QLabel*>(value->widget());
        rows.emplace_back(label != nullptr ? label->text().toStdString() : "curve", row);
    }
    return rows;
}

std::string Names(QWidget* form)
{
    std::string names;
    for (const auto& row : Rows(form))
        names += (names.empty() ? "" : "|") + row.first;
    return names;
}

Row Find(QWidget* form, const std::string& name)
{
    for (const auto& row : Rows(form))
        if (row.first == name)
            return row.second;
    return Row();
}

TEST(RawConversionForm, EachConverterKindShowsItsOwnRows)
{
    TestApplication();
    const struct {
        const char* kind;
        const char* rows;
    } cases[] = {
        {"Gamma", "Gamma|Target color space|Black level|White level|Bits|Auto Contrast|curve"},
        {"Gamma+Contrast", "Gamma|Target color space|Black level|Bits|Contrast|curve"},
        {"Gamma+Curves", "Gamma|Target color space|Black level|Bits|Highlights|Midtones|Shadows|curve"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> form(rawpanel::BuildRawConversionForm(Gamma(c.kind).Get()));
        EXPECT_EQ(form->objectName(), "RawConversion");
        EXPECT_EQ(Names(form.get()), c.rows) << c.kind;
    }
    EXPECT_FALSE(Gamma("Linear"));
    EXPECT_FALSE(Gamma("sRGB"));
}

TEST(RawConversionForm, SlidersStartAtTheConvertersValuesAndWriteThemBack)
{
    TestApplication();
    Ref<vk::IGammaRawConverterAlgorithm> gamma = Gamma("Gamma");
    Ref<vk::IGammaRawConverterAlgorithm1> levels = qvl::QueryRef<vk::IGammaRawConverterAlgorithm1>(gamma.Get());
    gamma->SetGamma(1.0);
    levels->SetWhitePoint(1.0);
    qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(gamma.Get())->SetTargetColorSpace(vk::RAW_COLORSPACE_HSV);
    std::unique_ptr<QWidget> form(rawpanel::BuildRawConversionForm(gamma.Get()));

    // Gamma 1.0 is the slider's minimum: the label stays empty until it moves.
    Row gammaRow = Find(form.get(), "Gamma");
    auto* gammaSlider = qobject_cast<QSlider*>(gammaRow.control);
    ASSERT_NE(gammaSlider, nullptr);
    EXPECT_EQ(gammaSlider->value(), 100);
    EXPECT_EQ(gammaRow.value->text(), "");
    gammaSlider->setValue(250);
    EXPECT_EQ(gammaRow.value->text(), "2.5");
    double value = 0.0;
    gamma->GetGamma(&value);
    EXPECT_DOUBLE_EQ(value, 2.5);

    Row white = Find(form.get(), "White level");
    EXPECT_EQ(qobject_cast<QSlider*>(white.control)->value(), 10000);
    EXPECT_EQ(white.value->text(), "100");
    qobject_cast<QSlider*>(white.control)->setValue(9999);
    EXPECT_EQ(white.value->text(), "100.0");

    auto* black = qobject_cast<QSlider*>(Find(form.get(), "Black level").control);
    black->setValue(525);
    int percent = -1;
    gamma->GetBlackPoint(&percent);
    EXPECT_EQ(percent, 5);

    auto* spaces = qobject_cast<QComboBox*>(Find(form.get(), "Target color space").control);
    EXPECT_EQ(spaces->currentText(), "HSV");
    spaces->setCurrentIndex(spaces->findText("Luv"));
    int space = -1;
    qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(gamma.Get())->GetTargetColorSpace(&space);
    EXPECT_EQ(space, vk::RAW_COLORSPACE_LUV);

    // A converter gone meanwhile: the controls change nothing and nothing breaks.
    gamma.Reset();
    levels.Reset();
    gammaSlider->setValue(300);
    qobject_cast<QCheckBox*>(Find(form.get(), "Auto Contrast").control)->setChecked(true);
}

TEST(ConverterCurve, SegmentsFollowTheTableAndItsScale)
{
    using rawpanel::CurveSegments;
    // One entry draws no line.
    EXPECT_TRUE(CurveSegments({{0}, {0}}, 8, -1, 100, 100).isEmpty());
    // Without a colour plane the values go up to 255; the full scale lands one
    // row above the widget, and the line from there is not drawn.
    const QVector<QLine> flatTop = CurveSegments({{0, 100, 255}, {0, 255, 255}}, 8, -1, 255, 100);
    ASSERT_EQ(flatTop.size(), 1);
    EXPECT_EQ(flatTop[0], QLine(0, 99, 100, -1));
    // With a plane in RGB the values go up to 2^bits - 1.
    const QVector<QLine> rgb = CurveSegments({{0, 65535}, {0, 32768}}, 16, vk::RAW_COLORSPACE_RGB, 100, 100);
    ASSERT_EQ(rgb.size(), 1);
    EXPECT_EQ(rgb[0], QLine(0, 99, 100, 49));
    // Luv: the lightness scale across and up.
    const QVector<QLine> luv = CurveSegments({{0, 65535}, {0, 65535}}, 16, vk::RAW_COLORSPACE_LUV, 100, 100);
    ASSERT_EQ(luv.size(), 1);
    EXPECT_EQ(luv[0].p2(), QPoint(100, -1));
    // Any depth is scaled by 2^bits - 1, also one beyond 31 bits; a depth of
    // 0, which a failed GetBits reads as, has no scale and draws no curve.
    const QVector<QLine> deep = CurveSegments({{0, 65535}, {0, 255}}, 40, -1, 100, 100);
    ASSERT_EQ(deep.size(), 1);
    EXPECT_EQ(deep[0], QLine(0, 99, 0, -1));
    EXPECT_TRUE(CurveSegments({{0, 1}, {0, 255}}, 0, -1, 100, 100).isEmpty());
    // A negative depth scales by its (negative) largest input like any other.
    const QVector<QLine> negative = CurveSegments({{0, 0}, {0, 255}}, -1, -1, 100, 100);
    ASSERT_EQ(negative.size(), 1);
    EXPECT_EQ(negative[0], QLine(0, 99, 0, -1));
}

TEST(ConverterCurve, TheCurveReadsOneWholeTableWhileConversionsSwapTables)
{
    Ref<vk::IGammaRawConverterAlgorithm> gamma = Gamma("Gamma");
    Ref<vk::ILutConverterAlgorithm> lut = qvl::QueryRef<vk::ILutConverterAlgorithm>(gamma.Get());
    Ref<vk::IRawConverterAlgorithm2> converter = qvl::QueryRef<vk::IRawConverterAlgorithm2>(gamma.Get());
    ASSERT_TRUE(lut && converter);
    // With automatic contrast every conversion finds its own points and swaps
    // a new table in.
    qvl::QueryRef<vk::IAutoContrastConverterAlgorithm>(gamma.Get())->SetAutoContrast(true);
    Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    std::vector<Ref<qvl::IConstImage>> frames;
    for (size_t top : {4000u, 30000u, 65535u}) {
        std::vector<uint16_t> samples(64 * 8);
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = static_cast<uint16_t>(k * top / samples.size());
        frames.push_back(rawtonetest::Image16(64, 8, qvl::IF_GRAY, samples));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> conversions{0};
    std::thread converting([&] {
        for (size_t i = 0; !stop; ++i) {
            Ref<qvl::IConstImage> out;
            converter->ConvertEx(images.Get(), frames[i % frames.size()].Get(), out.OutParam());
            ++conversions;
        }
    });
    // The GUI thread: the panel's size changes and its curve.
    int mixed = 0;
    for (int i = 0; i < 2000 || conversions < 200; ++i) {
        const size_t size = (i / 100) % 2 == 0 ? 8 : 4096;
        if (i % 100 == 0)
            lut->SetLutSize(static_cast<int>(size));
        const rawpanel::LutCopy copy = rawpanel::CopyTable(lut.Get());
        // Entry i of n starts at trunc(M (i / (n - 1))^2): the last is M, and
        // entry 1 tells the table's size.
        const size_t n = copy.levels.size();
        const bool whole = n == size && copy.values.size() == n && copy.levels.back() == 65535 &&
                           copy.levels[1] == static_cast<int32_t>(65535.0 / ((n - 1.0) * (n - 1.0))) &&
                           copy.values.back() == 65535;
        mixed += whole ? 0 : 1;
    }
    stop = true;
    converting.join();
    EXPECT_EQ(mixed, 0);

    // The widget paints from the table, also at odd sizes.
    TestApplication();
    CLutWidget widget(lut.Get());
    widget.resize(1, 1);
    widget.grab();
    widget.resize(300, 100);
    widget.grab();
}

// The widget holds its converter weakly: once the converter is gone it draws
// nothing at all, not even its frame, and a resize moves the frame with the
// widget's new size.
TEST(ConverterCurve, TheFrameFollowsTheSizeAndGoesWithTheConverter)
{
    TestApplication();
    Ref<vk::IGammaRawConverterAlgorithm> gamma = Gamma("Gamma");
    Ref<vk::ILutConverterAlgorithm> lut = qvl::QueryRef<vk::ILutConverterAlgorithm>(gamma.Get());
    ASSERT_TRUE(lut);
    CLutWidget widget(lut.Get());
    // The frame's right edge runs along column w - 2, the last column stays
    // the background.
    auto framed = [&widget](int w, int h) {
        widget.resize(w, h);
        const QImage picture = widget.grab().toImage();
        return picture.pixel(w - 2, h / 2) != picture.pixel(w - 1, h / 2);
    };
    EXPECT_TRUE(framed(200, 100));
    EXPECT_TRUE(framed(300, 120));
    lut.Reset();
    gamma.Reset();
    EXPECT_FALSE(framed(300, 120));
}

TEST(RawConversionForm, ACustomProcessorDecidesWhichRowsShowAndWhichWork)
{
    TestApplication();
    using rawtonetest::CProcessorStandIn;
    const std::string levels = "Gamma|Target color space|Black level|White level|Bits|curve";
    const struct {
        const char* name;
        bool attached;
        bool converts;
        int space;
        const char* rows;
        bool restrictedEnabled;
    } cases[] = {
        {"none, HSV", false, false, vk::RAW_COLORSPACE_HSV,
         "Gamma|Target color space|Black level|White level|Bits|Auto Contrast|curve", true},
        {"not converting", true, false, vk::RAW_COLORSPACE_RGB, "Gamma|Target color space|curve", true},
        {"converting, RGB", true, true, vk::RAW_COLORSPACE_RGB, levels.c_str(), true},
        {"converting, HSV", true, true, vk::RAW_COLORSPACE_HSV, levels.c_str(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<vk::IGammaRawConverterAlgorithm> gamma = Gamma("Gamma");
        qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(gamma.Get())->SetTargetColorSpace(c.space);
        Ref<CProcessorStandIn> processor(c.attached ? new CProcessorStandIn(c.converts) : nullptr);
        auto restricted = std::make_shared<rawpanel::RestrictedControls>();
        std::unique_ptr<QWidget> form(rawpanel::BuildRawConversionForm(
            gamma.Get(), static_cast<rawprocessors::IRaw16Processor1*>(processor.Get()), restricted));
        EXPECT_EQ(Names(form.get()), c.rows);
        for (const char* row : {"Black level", "White level", "Bits"}) {
            Row found = Find(form.get(), row);
            if (found.control == nullptr)
                continue;
            EXPECT_EQ(found.control->isEnabled(), c.restrictedEnabled) << row;
            EXPECT_EQ(found.value->isEnabled(), c.restrictedEnabled) << row;
            EXPECT_EQ(found.control->toolTip(), c.restrictedEnabled ? "" : rawpanel::kGpuNote) << row;
        }
        // Gamma and the colour space are never restricted.
        EXPECT_TRUE(Find(form.get(), "Gamma").control->isEnabled());
    }

    // Choosing RGB under a converting processor enables the rows and clears
    // the note; another space disables them again.
    Ref<vk::IGammaRawConverterAlgorithm> gamma = Gamma("Gamma+Curves");
    qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(gamma.Get())->SetTargetColorSpace(vk::RAW_COLORSPACE_LUV);
    Ref<CProcessorStandIn> processor(new CProcessorStandIn(true));
    std::unique_ptr<QWidget> form(
        rawpanel::BuildRawConversionForm(gamma.Get(), static_cast<rawprocessors::IRaw16Processor1*>(processor.Get())));
    auto* spaces = qobject_cast<QComboBox*>(Find(form.get(), "Target color space").control);
    auto* shadows = qobject_cast<QSlider*>(Find(form.get(), "Shadows").control);
    ASSERT_NE(shadows, nullptr);
    EXPECT_FALSE(shadows->isEnabled());
    spaces->setCurrentIndex(spaces->findText("RGB"));
    EXPECT_TRUE(shadows->isEnabled());
    EXPECT_EQ(shadows->toolTip(), "");
    spaces->setCurrentIndex(spaces->findText("HSL"));
    EXPECT_FALSE(shadows->isEnabled());
    EXPECT_EQ(shadows->toolTip(), rawpanel::kGpuNote);
}

// A gamma-family converter that also equalises: none ships with the program,
// so the panel's limit and size rows are seen over this one.
class CEqualisingConverter : public vk::IGammaRawConverterAlgorithm,
                             public vk::ICLAHEConverterAlgorithm,
                             public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEqualisingConverter)
    int QueryInterface(const char* id, void** out) override
    {
        using G = vk::IGammaRawConverterAlgorithm;
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<G>(G::IID(), this),
             qvl::QueryPart<vk::ICLAHEConverterAlgorithm>(vk::ICLAHEConverterAlgorithm::IID(), this),
             qvl::QueryPart<G>(qvl::IObject::IID(), this), qvl::QueryPart<G>(qvl::IObjectBase::IID(), this)});
    }
    int SetGamma(double value) override { return gamma = value, 0; }
    int GetGamma(double* out) override { return *out = gamma, 0; }
    int SetBlackPoint(int value) override { return black = value, 0; }
    int GetBlackPoint(int* out) override { return *out = black, 0; }
    int SetLimit(int value) override { return limit = value, 0; }
    int GetLimit(int* out) override { return *out = limit, 0; }
    int SetSize(int value) override { return size = value, 0; }
    int GetSize(int* out) override { return *out = size, 0; }

    double gamma = 2.2;
    int black = 0, limit = 0, size = 0;
};

TEST(RawConversionForm, AnEqualisingConverterGetsLimitAndSizeRowsThatAGpuNoteNeverRestricts)
{
    TestApplication();
    Ref<CEqualisingConverter> converter(new CEqualisingConverter);
    converter->limit = 40;
    converter->size = 8;
    Ref<rawtonetest::CProcessorStandIn> processor(new rawtonetest::CProcessorStandIn(true));
    const struct {
        const char* name;
        qvl::IObject* processor;
    } cases[] = {{"no processor", nullptr},
                 {"converting processor", static_cast<rawprocessors::IRaw16Processor1*>(processor.Get())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto restricted = std::make_shared<rawpanel::RestrictedControls>();
        std::unique_ptr<QWidget> form(rawpanel::BuildRawConversionForm(
            static_cast<vk::IGammaRawConverterAlgorithm*>(converter.Get()), c.processor, restricted));
        EXPECT_EQ(Names(form.get()), "Gamma|Black level|Bits|Limit|Size");
        const struct {
            const char* row;
            int lowest, highest, initial, moved;
            int CEqualisingConverter::*field;
        } rows[] = {{"Limit", 2, 100, 40, 75, &CEqualisingConverter::limit},
                    {"Size", 4, 40, 8, 33, &CEqualisingConverter::size}};
        for (const auto& r : rows) {
            Row found = Find(form.get(), r.row);
            auto* slider = qobject_cast<QSlider*>(found.control);
            ASSERT_NE(slider, nullptr) << r.row;
            EXPECT_EQ(slider->minimum(), r.lowest) << r.row;
            EXPECT_EQ(slider->maximum(), r.highest) << r.row;
            EXPECT_EQ(slider->value(), r.initial) << r.row;
            EXPECT_EQ(found.value->text(), QString::number(r.initial)) << r.row;
            slider->setValue(r.moved);
            EXPECT_EQ(found.value->text(), QString::number(r.moved)) << r.row;
            EXPECT_EQ((*converter).*r.field, r.moved) << r.row;
            (*converter).*r.field = r.initial;
            // Only the levels, bits, contrast and tone curves are restricted.
            rawpanel::SetRestrictedControlsEnabled(*restricted, false);
            EXPECT_TRUE(slider->isEnabled()) << r.row;
            EXPECT_EQ(slider->toolTip(), "") << r.row;
        }
    }
}

// The panel plug-in over a host whose processing tab holds the shell's real
// accordion.
class RawConversionPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handlers run from this thread's queue.
        qvl::platform::CreateThreadMessageQueue();
        GammaRAWConverterGUIPlugin::GetInstance(&plugin);
        plugin->SetImport("Application", host->Import().Get());
        plugin->Initialize();
    }
    void TearDown() override
    {
        plugin->Uninitialize();
        // The panel goes with the next selection; the plug-in outlives the host.
        Select(nullptr);
        plugin->ReleaseImports();
        Pump();
    }
    static void Pump()
    {
        for (int round = 0; round < 3; ++round) {
            qvl::PumpNotificationMessages();
            QCoreApplication::processEvents();
        }
    }
    void Select(qvl::IObject* item)
    {
        qvl::NotifyData note{nullptr, vk::IStorageHosts::IID(), "NewDataSelected", item, 0};
        plugin->OnNewDataSelected(note);
    }
    std::string Shown() const { return plugin->Form() != nullptr ? Names(plugin->Form()) : "none"; }

    Ref<metatest::CPanelHost> host{new metatest::CPanelHost};
    Ref<GammaRAWConverterGUIPlugin> plugin;
};

TEST_F(RawConversionPanel, ARawProcessorAttachedOrDetachedRebuildsThePanel)
{
    Ref<rawpaneltest::CPipeline> pipeline(new rawpaneltest::CPipeline(false, true));
    Ref<vk::IRawConverterAlgorithm> gamma = qvl::QueryRef<vk::IRawConverterAlgorithm>(Gamma("Gamma").Get());
    pipeline->SetRawConverter(gamma.Get());
    Select(static_cast<vk::server::IImagePipeline*>(pipeline.Get()));
    const std::string full = "Gamma|Target color space|Black level|White level|Bits|Auto Contrast|curve";
    EXPECT_EQ(Shown(), full);

    auto client = qvl::QueryRef<rawprocessors::ICustomRawProcessorClient1>(gamma.Get());
    Ref<rawtonetest::CProcessorStandIn> processor(new rawtonetest::CProcessorStandIn(false));
    client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(processor.Get()));
    Pump();
    EXPECT_EQ(Shown(), "Gamma|Target color space|curve");

    client->SetCustomRawProcessor(nullptr);
    Pump();
    EXPECT_EQ(Shown(), full);

    // A converter outside the gamma family removes the panel; its earlier
    // converter, still followed, rebuilds it when its processor changes.
    pipeline->SetRawConverter(qvl::QueryRef<vk::IRawConverterAlgorithm>(rawtone::MakeConverter("Linear").Get()).Get());
    Pump();
    EXPECT_EQ(Shown(), "none");
    Ref<rawtonetest::CProcessorStandIn> converting(new rawtonetest::CProcessorStandIn(true));
    client->SetCustomRawProcessor(static_cast<rawprocessors::IRaw16Processor1*>(converting.Get()));
    Pump();
    EXPECT_EQ(Shown(), "Gamma|Target color space|Black level|White level|Bits|curve");
}

}  // namespace

namespace {

// The component manager takes the exported object and queries it for its
// imports container to hand it its imports; both faces name one object.
TEST(RawConversionPanelPlugin, TheExportedFaceHandsOutTheImportsContainerOfOneObject)
{
    Ref<GammaRAWConverterGUIPlugin> plugin;
    ASSERT_EQ(GammaRAWConverterGUIPlugin::GetInstance(&plugin), 0);
    qvl::IObject* exported = static_cast<vk::client::IGUIPlugin*>(plugin.Get());
    Ref<qvl::IImportsContainer> importer = qvl::QueryRef<qvl::IImportsContainer>(exported);
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer.Get(), static_cast<qvl::IImportsContainer*>(plugin.Get()));
    EXPECT_EQ(qvl::QueryRef<qvl::IObject>(importer.Get()).Get(), exported);
    EXPECT_EQ(qvl::QueryRef<qvl::IObjectBase>(importer.Get()).Get(), static_cast<qvl::IObjectBase*>(exported));
    EXPECT_TRUE(qvl::QueryRef<vk::client::IGUIPlugin>(importer.Get()));
    void* other = nullptr;
    EXPECT_EQ(exported->QueryInterface("com.velquor.vk.client.IGUIPlugin/2.0", &other), -3);
    EXPECT_EQ(other, nullptr);
}

}  // namespace
