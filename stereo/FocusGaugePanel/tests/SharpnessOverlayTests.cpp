// The sharpness overlay and the panel's measuring controls over the real tab
// area, the Correlator plug-in's own point list and a simulated microscope:
// which points are marked where and in what colour, the sharp blocks, and
// what the method choices, edge options and developer sliders store, show
// and hand to the measure object.
#include "SharpnessPanelRig.h"

#include <Collection.h>
#include <EventLog.h>
#include <ProxyDouble.h>
#include <ServiceTestDoubles.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

// Records every call the overlay makes, colour changes included, in order.
class CCallRenderer : public stereoout::IBasic2DRenderer {
public:
    struct Call {
        std::string what;
        std::vector<float> args;
        std::string text;
    };
    TOOLSTEST_LENT_OBJECT()
    int SetColor4f(float r, float g, float b, float a) override { return Add("colour4", {r, g, b, a}); }
    // Logged under another name than the four-value colour, so a test can read the marks' colours
    // without the fill colour of the sharp blocks among them.
    int SetColor3f(float r, float g, float b) override { return Add("colour", {r, g, b}); }
    int Reserved() override { return -2; }
    int FillRect(float x, float y, float w, float h) override { return Add("fill", {x, y, w, h}); }
    int DrawRect(float x, float y, float w, float h) override { return Add("rect", {x, y, w, h}); }
    // The coordinates are dropped: the log shows that lines were drawn, not where.
    int DrawLines(const float*, unsigned) override { return Add("lines", {}); }
    int DrawText(float x, float y, const char* text) override
    {
        // Add() leaves the text empty, so this call is logged directly. The text is copied into a
        // string, so the log stays valid when the caller's buffer is gone, but a null text is not
        // allowed.
        calls.push_back({"text", {x, y}, text});
        return 0;
    }
    int DrawCircle(float x, float y, float r) override { return Add("circle", {x, y, r}); }
    int Add(const char* what, std::vector<float> args)
    {
        calls.push_back({what, std::move(args), std::string()});
        // The drawing calls that are logged report success, so the overlay never sees one of them
        // fail in these tests.
        return 0;
    }
    // Returns copies in the order of the calls, so tests may index from the front or the back to
    // tell the marks apart.
    std::vector<Call> Of(const std::string& what) const
    {
        std::vector<Call> out;
        for (const Call& call : calls)
            if (call.what == what)
                out.push_back(call);
        return out;
    }
    std::vector<Call> calls;
};

class SharpnessOverlay : public focustest::CSharpnessPanelRig {
protected:
    // Has to equal the picture height that the rig passes to ShowMicroscope, because the expected
    // rows and block heights are computed from it.
    static constexpr int kHeight = 360;

    void SetUp() override
    {
        // The base has to run first, since it creates the plug-in and shows the microscope. The
        // two checks after it stop a test before it uses a missing point list or panel.
        CSharpnessPanelRig::SetUp();
        ASSERT_NE(plugin->Points(), nullptr);
        ASSERT_NE(plugin->Panel(), nullptr);
    }
    // A result arrives with the given points in the list.
    void Result(const std::function<void(SharpnessMeasure::IPoints*)>& fill)
    {
        // Cleared first, so that a test calling this in a loop sees just the points of its latest
        // call. The arrival is then reported by a direct call, with no run of the worker.
        plugin->Points()->Clear();
        fill(plugin->Points());
        plugin->OnSharpnessAreaFound();
    }
    // Runs one draw pass over the view of the fixture with a fresh renderer, so the returned log
    // holds that pass alone. The frame number selects the image: in these tests 1 and 4 are left
    // passes, 2 and 5 right ones, and 0 and 3 have no image.
    std::unique_ptr<CCallRenderer> Pass(int frame)
    {
        std::unique_ptr<CCallRenderer> renderer(new CCallRenderer);
        qvl::Ref<layertest::CContext> context(new layertest::CContext(frame));
        context->view = qvl::QueryRef<vk::IDataView>(view->View());
        EXPECT_EQ(0, plugin->Draw(renderer.get(), context.Get()));
        return renderer;
    }
    // Where the followed layer maps an image point in a pass of `frame`.
    vk::PointF Canvas(float x, float y, int frame = 1)
    {
        // Builds the same context as Pass(), so expected positions go through the layer's own
        // mapping and no zoom or offset is written into the tests.
        qvl::Ref<layertest::CContext> context(new layertest::CContext(frame));
        context->view = qvl::QueryRef<vk::IDataView>(view->View());
        auto image = qvl::QueryRef<vk::ISingleImageViewLayer>(layer->AsLayer());
        vk::PointF out{0.0f, 0.0f};
        image->ImageToCanvas(context.Get(), {x, y}, &out);
        return out;
    }
};

TEST_F(SharpnessOverlay, PassesWithoutAnImageDrawNothing)
{
    Result([](SharpnessMeasure::IPoints* p) { p->AddFullPoint(100, 100, 2, 800, 3, 0.5f); });
    // The whole log must be empty, so not even a colour may be set in these passes.
    for (int frame : {0, 3})
        EXPECT_TRUE(Pass(frame)->calls.empty()) << "frame " << frame;
    // The same point is drawn in a left pass, which shows that the empty passes are due to the
    // frame number and not to a missing result.
    EXPECT_FALSE(Pass(1)->Of("circle").empty());
}

TEST_F(SharpnessOverlay, EdgeBasedOptionsFilterThePointsStrictly)
{
    // Defaults: maximum disparity 50, maximum edge width 20, minimum
    // contrast per pixel of width 240.
    const struct {
        // A value equal to its limit is filtered out. Disparities of 50 and -50 fail while 49 and
        // -49 pass, and width 20 fails while 19 passes. Contrast is divided by width: 480 / 2 =
        // 240 fails, 481 / 2 = 240.5 passes.
        int disparity;
        float width, contrast;
        bool marked;
    } cases[] = {{-50, 2, 800, false}, {-49, 2, 800, true}, {49, 2, 800, true}, {0, 20, 8000, false},
                 {0, 19, 8000, true},  {0, 2, 480, false},  {0, 2, 481, true},  {50, 2, 800, false}};
    for (const auto& c : cases) {
        Result([&](SharpnessMeasure::IPoints* p) { p->AddFullPoint(100, 100, c.width, c.contrast, c.disparity, 1); });
        EXPECT_EQ(Pass(1)->Of("circle").size(), c.marked ? 1u : 0u)
            << "disparity " << c.disparity << " width " << c.width << " contrast " << c.contrast;
    }
    // With the Fourier method nothing is filtered.
    Find<QRadioButton>("RadioButtonMono1")->click();
    EXPECT_FALSE(plugin->EdgeBasedMono());
    // The same points again, including those dropped before, so the only difference is the chosen
    // method.
    for (const auto& c : cases) {
        Result([&](SharpnessMeasure::IPoints* p) { p->AddFullPoint(100, 100, c.width, c.contrast, c.disparity, 1); });
        EXPECT_EQ(Pass(1)->Of("circle").size(), 1u) << "disparity " << c.disparity;
    }
}

TEST_F(SharpnessOverlay, MarksSitAtTheLeftOrRightImagePointInTheirColours)
{
    // Width 16 and contrast 4080: green sqrt(1/8) * 255 / 255.
    Result([](SharpnessMeasure::IPoints* p) {
        // Position 100, 50, width 16, contrast 4080, disparity -7 and stereo value 0.75. Contrast
        // over width is 4080 / 16 = 255.
        p->AddFullPoint(100, 50, 16, 4080, -7, 0.75f);
        // Added second, so its circle and its colour come last in the log. The index arithmetic
        // further down relies on this order.
        p->AddMarkedPoint(200, 60, 2, 800, 5, 0.2f);
    });
    Find<QRadioButton>("RadioButtonMono1")->click();  // no filtering
    // Point rows count from the bottom and image rows from the top, so row 50 becomes 360 - 1 - 50
    // = 309.
    const float row = kHeight - 1 - 50.0f;
    // A right pass adds the disparity to the column, 100 - 7 = 93, and shows no green share for
    // the measured point. Left passes keep column 100.
    const struct {
        int frame;
        float x;
        float green;
    } passes[] = {{1, 100, 0.35355f}, {4, 100, 0.35355f}, {2, 93, 0.0f}, {5, 93, 0.0f}};
    for (const auto& pass : passes) {
        auto drawn = Pass(pass.frame);
        const auto circles = drawn->Of("circle");
        ASSERT_EQ(circles.size(), 2u) << "frame " << pass.frame;
        const vk::PointF at = Canvas(pass.x, row, pass.frame);
        const vk::PointF rowAt = Canvas(100, row, pass.frame);
        // The canvas position is cut to whole pixels before 1 is subtracted. Both sides use the
        // same conversion, so the floats can be compared exactly.
        EXPECT_EQ(circles[0].args, (std::vector<float>{static_cast<float>(static_cast<int>(at.x) - 1),
                                                       static_cast<float>(static_cast<int>(rowAt.y) - 1), 1.0f}))
            << "frame " << pass.frame;
        const auto colours = drawn->Of("colour");
        // Guards the index size() - 2 below, which would wrap around on a shorter list.
        ASSERT_GE(colours.size(), 2u);
        // Counted from the end, because other colours may be set before the marks: the last
        // belongs to the border point, the one before it to the measured point. Red is the point's
        // stereo value in left and right passes alike.
        EXPECT_FLOAT_EQ(colours[colours.size() - 2].args[0], 0.75f) << "frame " << pass.frame;
        EXPECT_NEAR(colours[colours.size() - 2].args[1], pass.green, 1e-4) << "frame " << pass.frame;
        EXPECT_EQ(colours.back().args, (std::vector<float>{0, 255, 0})) << "border points are green";
    }

    // Both metrics off: measured points in black; bound points off: no
    // colour of their own.
    Find<QCheckBox>("StereoMetrics")->setChecked(false);
    Find<QCheckBox>("MonoMetrics")->setChecked(false);
    auto drawn = Pass(1);
    auto colours = drawn->Of("colour");
    EXPECT_EQ(colours[colours.size() - 2].args, (std::vector<float>{0, 0, 0}));
}

TEST_F(SharpnessOverlay, NetStepDrawsNineCirclesAroundTheMark)
{
    Result([](SharpnessMeasure::IPoints* p) { p->AddFullPoint(100, 50, 2, 800, 3, 1); });
    // The sliders are reached through the label's parent, where the net step is the last one. The
    // check of its start value 1 would catch a changed order.
    auto* slider = Find<QLabel>("EdgeBasedMethod_NetStep")->parentWidget()->findChildren<QSlider*>().last();
    ASSERT_EQ(slider->value(), 1);
    slider->setValue(2);
    EXPECT_EQ(plugin->EdgeParameters().netStep, 2);
    EXPECT_EQ(Text("EdgeBasedMethod_NetStep"), "Step for edge processing: 2");
    const auto circles = Pass(1)->Of("circle");
    // Nine circles from x - 2, y - 2 to x, y fit a grid of offsets -2, -1 and 0 in both
    // directions. Only the two ends are compared, so the order between them is left open.
    ASSERT_EQ(circles.size(), 9u);
    const vk::PointF at = Canvas(100, kHeight - 1 - 50.0f);
    const float x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    EXPECT_EQ(circles.front().args, (std::vector<float>{x - 2, y - 2, 1}));
    EXPECT_EQ(circles.back().args, (std::vector<float>{x, y, 1}));
}

TEST_F(SharpnessOverlay, DisplaySwitchesAndTheResultFlagGateThePoints)
{
    // Sets one circle per point whatever the step was before. At step 2 a single point already
    // gives nine, and the count of two below would not hold.
    plugin->OnNetStepChanged(1);
    Result([](SharpnessMeasure::IPoints* p) {
        p->AddFullPoint(100, 50, 2, 800, 3, 1);
        p->AddMarkedPoint(200, 60, 2, 800, 5, 0.2f);
    });
    EXPECT_EQ(Pass(1)->Of("circle").size(), 2u);
    Find<QCheckBox>("showSharpnessStereoMatch")->setChecked(false);
    EXPECT_TRUE(Pass(1)->Of("circle").empty());
    // Switched on again before the layer is selected, so a switch left off can't explain the empty
    // pass that follows.
    Find<QCheckBox>("showSharpnessStereoMatch")->setChecked(true);
    // Selecting the layer again drops the result until the next one.
    Select(layer->AsLayer());
    EXPECT_TRUE(Pass(1)->Of("circle").empty());
}

// The overlay stays in every view it was added to; over a view that does not
// show the followed layer it draws nothing of that layer's result.
TEST_F(SharpnessOverlay, TheOverlayStaysInEveryViewAndDrawsOnlyInTheFollowedOne)
{
    // A second layer over the same microscope and data, shown in a view of its own, so the two
    // views differ only in which layer is followed.
    qvl::Ref<paralleltest::CMicroscopeLayer> second(new paralleltest::CMicroscopeLayer(microscope.Get(), data.Get()));
    wiring.AddTab(1);
    toolstest::CTestView* secondView = wiring.firstViews.back().Get();
    secondView->AddLayer(second->AsLayer());
    qvl::Ref<qvl::ICollection> list(new qvl::Collection);
    list->Add(second->AsLayer());
    secondView->SelectLayers(list.Get(), true);
    // Delivers the queued events of the selection, so that the plug-in follows the second layer
    // before the result arrives.
    toolstest::Pump();
    const auto overlay = static_cast<vk::IOverlay*>(plugin.Get());
    EXPECT_TRUE(view->HoldsOverlay(overlay)) << "the view followed before keeps the overlay";
    EXPECT_TRUE(secondView->HoldsOverlay(overlay));

    Result([](SharpnessMeasure::IPoints* p) { p->AddFullPoint(100, 100, 2, 800, 3, 1); });
    EXPECT_TRUE(Pass(1)->calls.empty()) << "nothing of the followed layer is drawn over another view";
    // Pass() is tied to the first view, so the second view needs its own renderer and context
    // here.
    CCallRenderer renderer;
    qvl::Ref<layertest::CContext> context(new layertest::CContext(1));
    context->view = qvl::QueryRef<vk::IDataView>(secondView->View());
    EXPECT_EQ(0, plugin->Draw(&renderer, context.Get()));
    // The result is there and drawn in this view, so the empty pass above comes from the view
    // alone.
    EXPECT_EQ(renderer.Of("circle").size(), 1u);

    // TearDown shuts the plug-in down once more, so a second shutdown in a row has to work.
    plugin->OnShutdown();
    EXPECT_TRUE(view->HoldsOverlay(overlay) && secondView->HoldsOverlay(overlay)) << "the views keep the overlay";
}

TEST_F(SharpnessOverlay, TheNumberNeedsBothSharpnessValues)
{
    // A result arrives with an empty point list, so the absence of a number isn't a matter of no
    // result at all.
    Result([](SharpnessMeasure::IPoints*) {});
    // Neither the gradient nor the tracker has a value yet.
    EXPECT_TRUE(Pass(1)->Of("text").empty());
}

TEST_F(SharpnessOverlay, MethodChoicesAndLabelsFollowTheControls)
{
    // A fresh panel: edge-based, adaptive windows, gradient image checked.
    for (const char* name : {"RadioButtonMono2", "RadioButtonStereo2", "RadioButtonSrcImage2"})
        EXPECT_TRUE(Find<QRadioButton>(name)->isChecked()) << name;
    EXPECT_EQ(Text("EdgeBasedMethod_MaximumDisparity"), "Maximum disparity: 1 pixel, 50 pixels");
    EXPECT_EQ(Text("EdgeBasedMethod_MaximumEdgeWidth"), "Maximum edge width: 1 pixel, 20 pixels");
    EXPECT_EQ(Text("EdgeBasedMethod_MinimumEdgeBrightness"), "Minimum edge brightness: 240");
    EXPECT_EQ(Text("EdgeBasedMethod_CannyThreshold1"), "Canny threshold low: 20");
    EXPECT_EQ(Text("EdgeBasedMethod_CannyThreshold2"), "Canny threshold high: 35");
    // Find() answers null for a widget the panel doesn't have, which is how a control that was
    // never built shows up here.
    EXPECT_EQ(Find<QLabel>("disparityRange"), nullptr) << "no developer sliders without showControls";
    EXPECT_EQ(Find<QCheckBox>("showMonoAreas"), nullptr);

    Find<QRadioButton>("RadioButtonMono1")->click();
    EXPECT_FALSE(plugin->EdgeBasedMono());
    // A rebuilt panel comes up on edge-based again, and so does the overlay.
    Select(layer->AsLayer());
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonMono2")->isChecked());
    // Button and overlay are checked separately. If the panel came up on edge-based while the
    // overlay stayed on Fourier, the edge limits on show would filter nothing.
    EXPECT_TRUE(plugin->EdgeBasedMono());
}

TEST_F(SharpnessOverlay, AutodetectionDisablesMeasuringByHand)
{
    auto* autodetection = Find<QCheckBox>("sharpnessAutodetection");
    auto* measure = Find<QPushButton>("MeasureSharpnessButton");
    auto* tracking = Find<QCheckBox>("SharpnessTracking");
    autodetection->setChecked(true);
    EXPECT_FALSE(measure->isEnabled());
    EXPECT_FALSE(tracking->isEnabled());
    // Lets a run that the check box may have started come to its end before the mode is switched
    // off, so the checks below don't race with the worker.
    plugin->Worker()->wait();
    autodetection->setChecked(false);
    EXPECT_TRUE(measure->isEnabled());
    EXPECT_TRUE(tracking->isEnabled());
    // Whatever was measured in the meantime must not count as a result once autodetection is off.
    EXPECT_FALSE(plugin->ResultsValid());
}

TEST_F(SharpnessOverlay, DeveloperSlidersRoundAndShowTheirValues)
{
    RestartWithControls();
    ASSERT_NE(Find<QLabel>("netSize"), nullptr);
    EXPECT_EQ(Text("disparityRange"), "Max disparity:    1 pixel,   80 pixels");
    EXPECT_EQ(Text("netSize"), "Net size:    1 pixel,  200 pixels");
    EXPECT_EQ(Text("fourierThreshold"), "Fourier sharpness metrics threshold: 0.006");
    auto slider = [&](const char* label) {
        // The sliders are found by position, in the order of the names in this string: netSize has
        // index 1 and so gets the second slider. A new developer slider has to be added here in
        // its panel order.
        return Find<QLabel>(label)->parentWidget()->findChildren<QSlider*>().at(
            QString("disparityRange netSize fourierThreshold").split(' ').indexOf(label));
    };
    EXPECT_EQ(slider("fourierThreshold")->value(), 60);
    const struct {
        int position, netSize;
    } nets[] = {{199, 192}, {17, 16}, {200, 200}, {64, 64}};
    for (const auto& n : nets) {
        slider("netSize")->setValue(n.position);
        EXPECT_EQ(plugin->NetSize(), n.netSize) << n.position;
        // The label has to show the rounded size and not the slider position, padded to four
        // characters so that its length stays the same.
        EXPECT_TRUE(Text("netSize").endsWith(QString(" pixel, %1 pixels").arg(n.netSize, 4))) << n.position;
    }
    slider("fourierThreshold")->setValue(5);
    EXPECT_FLOAT_EQ(plugin->FourierThreshold(), 0.05f);
    slider("disparityRange")->setValue(40);
    EXPECT_EQ(plugin->DisparityRange(), 40);
    ASSERT_NE(Find<QCheckBox>("showMonoAreas"), nullptr);
}

TEST_F(SharpnessOverlay, SharpBlocksAreFilledInLeftPassesOnly)
{
    RestartWithControls();
    Find<QRadioButton>("RadioButtonMono1")->click();
    Find<QCheckBox>("showMonoAreas")->setChecked(true);
    Find<QPushButton>("MeasureSharpnessButton")->click();
    // Valid results alone aren't enough: the block states are read from the worker on this thread,
    // so its run must be over too.
    ASSERT_TRUE(WaitFor([&] { return plugin->ResultsValid() && !plugin->Worker()->isRunning(); }));
    toolstest::Pump();

    const int columns = plugin->Worker()->GetBlockColumnCount();
    const int rows = plugin->Worker()->GetBlockRowCount();
    // Both counts are divisors below, so a zero has to stop the test here.
    ASSERT_GT(columns, 0);
    ASSERT_GT(rows, 0);
    // Whole-number division: pixels left over at the right and bottom edges belong to no expected
    // block. Seven columns, for example, would be 68 pixels wide and leave 4.
    const int cw = 480 / columns, ch = kHeight / rows;
    std::vector<std::vector<float>> expected;
    // Columns outside, rows inside: the lists are compared in order, so the overlay has to fill
    // its blocks in this same order.
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            bool sharp = false;
            // A negative answer means there is no state for the block, and such a block must not
            // be filled.
            if (plugin->Worker()->GetBlockState(i, j, &sharp) >= 0 && sharp) {
                // Both corners are mapped and the size is their difference, so the view's scaling
                // is part of the expected rectangle.
                const vk::PointF a = Canvas(i * cw, j * ch), b = Canvas((i + 1) * cw, (j + 1) * ch);
                expected.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
            }
        }
    // Without this check two empty lists would be equal and the comparison below would prove
    // nothing.
    EXPECT_FALSE(expected.empty()) << "the textured microscope picture has sharp blocks";
    for (int frame : {1, 4}) {
        auto drawn = Pass(frame);
        std::vector<std::vector<float>> filled;
        for (const auto& call : drawn->Of("fill"))
            filled.push_back(call.args);
        EXPECT_EQ(filled, expected) << "frame " << frame;
        EXPECT_EQ(drawn->Of("colour4").front().args, (std::vector<float>{0.0f, 1.0f, 0.5f, 0.15f}));
    }
    for (int frame : {2, 5})
        EXPECT_TRUE(Pass(frame)->Of("fill").empty()) << "frame " << frame;
    Find<QCheckBox>("showMonoAreas")->setChecked(false);
    EXPECT_TRUE(Pass(1)->Of("fill").empty());
}

TEST_F(SharpnessOverlay, NewFramesAreTimedAtTheTimersLevel)
{
    qvl::Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    // Replaces the plug-in's logger before the frames arrive, so that their timings land in this
    // list.
    ASSERT_EQ(0, qvltest::SetImport(plugin.Get(), "Logger", static_cast<qvl::ILogger*>(logger.Get())));
    for (double zoom : {2.0, 2.5})
        layer->NextFrame(zoom);
    toolstest::Pump();
    std::vector<svctest::LogEntry> timings;
    // Other messages may be logged as well, so entries are picked by how they begin. The measured
    // time after the bracket varies and isn't compared.
    for (const auto& entry : logger->entries)
        if (entry.message.rfind("Executed [CSharpnessMeasurePlugin::OnNewFrame] in [", 0) == 0)
            timings.push_back(entry);
    // With no entry the loop below would pass without checking anything.
    ASSERT_FALSE(timings.empty());
    for (const auto& entry : timings) {
        EXPECT_EQ(entry.level, qvl::LOG_INFO);
        EXPECT_EQ(entry.channel, "Performance");
        EXPECT_EQ(entry.source, "com.velquor.vk.CSharpnessMeasurePlugin/1.0");
    }
}

TEST_F(SharpnessOverlay, AFrameWithOneImageIsNotMeasured)
{
    // A mono frame: the microscope's left picture only.
    qvl::Ref<qvl::ICollection> images(new qvl::Collection);
    images->Add(qvl::Ref<qvl::IObject>(new paralleltest::CGreyImage(microscope->scene)).Get());
    layertest::CItemBase state("frame", "Mono");
    qvl::Ref<vk::server::CConstFramePile> pile(new vk::server::CConstFramePile(nullptr));
    pile->Init(images.Get(), state.metadata.Get());
    // The frame is put into the layer directly and no change is announced, so the calls below have
    // to find it by asking the layer.
    layer->frame = qvl::Ref<vk::server::IConstFramePile>(static_cast<vk::server::IConstFramePile1*>(pile.Get()));

    EXPECT_EQ(plugin->GetFrameImageCount(), 1);
    for (bool left : {true, false}) {
        qvl::Ref<qvl::IConstImage> image;
        // The left side is refused too, although the one picture is there, and the reference stays
        // empty.
        EXPECT_EQ(plugin->GetFrameImage(left, image.OutParam()), -1) << left;
        EXPECT_FALSE(image) << left;
    }
    Find<QPushButton>("MeasureSharpnessButton")->click();
    EXPECT_FALSE(plugin->Worker()->isRunning());

    // The overlay cannot learn the frame size from it: the pass fails, and
    // the next one tries again.
    CCallRenderer renderer;
    qvl::Ref<layertest::CContext> context(new layertest::CContext(1));
    context->view = qvl::QueryRef<vk::IDataView>(view->View());
    EXPECT_EQ(plugin->Draw(&renderer, context.Get()), -1);
    layer->frame = microscope->Render();
    // Same renderer and context as in the failed pass: only the frame is now a pair again, so the
    // failure was not remembered.
    EXPECT_EQ(plugin->Draw(&renderer, context.Get()), 0);
    // Asked while a good pair is in place, so -4 can only come from the null output pointer and
    // differs from the -1 for a missing pair.
    EXPECT_EQ(plugin->GetFrameImage(true, nullptr), -4);
}

// Two bytes a pixel: a picture the worker takes no copy of.
class CWideGreyImage : public paralleltest::CGreyImage {
public:
    using CGreyImage::CGreyImage;
    // Half the width at two bytes a pixel keeps the bytes per row: 480 * 1 = 240 * 2. The picture
    // therefore still fits the grey buffer beneath it.
    int GetWidth() override { return CGreyImage::GetWidth() / 2; }
    int GetRepres() override { return qvl::IR_16U; }
    int GetPixelSize() override { return 2; }
};

// A pair that the worker refuses starts no measurement, by the button or by
// tracking: a run over the pair handed over before would show that pair's
// points as this picture's.
TEST_F(SharpnessOverlay, APairTheWorkerRefusesStartsNoMeasurement)
{
    plugin->SetAutodetection(false);
    Find<QPushButton>("MeasureSharpnessButton")->click();
    // A complete run over a good pair comes first, so the worker holds an older pair whose points
    // a wrong run could bring back.
    ASSERT_TRUE(WaitFor([&] { return plugin->ResultsValid() && !plugin->Worker()->isRunning(); }));
    toolstest::Pump();
    // Drops the result of that run, as the next check confirms, so a valid result at the end could
    // only come from the refused pair.
    plugin->SetAutodetection(false);
    ASSERT_FALSE(plugin->ResultsValid());

    // Atomic because the counter is connected without a receiver object: Qt then calls it directly
    // in the thread that emits the signal, which may be the worker's.
    std::atomic<int> runs{0};
    auto counter = [&runs] { ++runs; };
    const QMetaObject::Connection area =
        QObject::connect(plugin->Worker(), &CParallelWorkingSharpnessMeasureAlg::SharpnessAreaFound, counter);
    const QMetaObject::Connection tracker =
        QObject::connect(plugin->Worker(), &CParallelWorkingSharpnessMeasureAlg::MessageFromTracker, counter);
    qvl::Ref<qvl::ICollection> images(new qvl::Collection);
    // Two pictures, so the pair passes the count of images and it is the pixel format that gets
    // refused.
    for (int i = 0; i < 2; ++i)
        images->Add(qvl::Ref<qvl::IObject>(new CWideGreyImage(microscope->scene)).Get());
    layertest::CItemBase state("frame", "Wide");
    qvl::Ref<vk::server::CConstFramePile> pile(new vk::server::CConstFramePile(nullptr));
    pile->Init(images.Get(), state.metadata.Get());
    layer->frame = qvl::Ref<vk::server::IConstFramePile>(static_cast<vk::server::IConstFramePile1*>(pile.Get()));

    Find<QPushButton>("MeasureSharpnessButton")->click();
    plugin->Worker()->wait();
    // Tracking: a frame without metadata counts as a change of state.
    Find<QCheckBox>("SharpnessTracking")->setChecked(true);
    layer->FireFrameChanged();
    toolstest::Pump();

    plugin->Worker()->wait();
    // After the worker has stopped, events still queued are delivered, so a late result would show
    // in the checks below.
    toolstest::Pump();
    EXPECT_EQ(0, runs);
    EXPECT_FALSE(plugin->ResultsValid());
    // The counter refers to a local variable while the worker lives on after this test body, so
    // both connections must end here.
    QObject::disconnect(area);
    QObject::disconnect(tracker);
    Find<QCheckBox>("SharpnessTracking")->setChecked(false);
}

// An accordion that takes no panel: the panel built for it is not left
// behind as a widget that nothing shows or deletes.
TEST_F(SharpnessOverlay, APanelTheAccordionRefusesIsNotLeftBehind)
{
    EXPECT_EQ(0, PanelsLeftWhenTheDockRefuses(wiring.host.Get(), "SharpnessMeasure"));
    // The plug-in keeps no pointer to the refused panel, so later look-ups answer null and don't
    // reach into a deleted widget.
    EXPECT_EQ(plugin->Panel(), nullptr);
}

TEST_F(SharpnessOverlay, ChoicesThatChangeTheMarksRepaintTheView)
{
    qvl::Ref<shelltest::CEventLog> log(new shelltest::CEventLog);
    // Registers the log for repaint notices. The matching call with false further down takes it
    // off again before the controls are reset.
    plugin->Updated(log.Get(), 0, true);
    auto slider = [&](int index) {
        // Position in the edge-based group: 0 disparity, 1 edge width, 2 edge brightness, 3 and 4
        // the Canny thresholds, 5 net step.
        return Find<QLabel>("EdgeBasedMethod_NetStep")->parentWidget()->findChildren<QSlider*>().at(index);
    };
    const struct {
        const char* what;
        std::function<void()> act;
        bool repaints;
    } cases[] = {
        {"Fourier-based", [&] { Find<QRadioButton>("RadioButtonMono1")->click(); }, true},
        {"Edge-based", [&] { Find<QRadioButton>("RadioButtonMono2")->click(); }, true},
        {"Simple correlation", [&] { Find<QRadioButton>("RadioButtonStereo1")->click(); }, true},
        {"Multiple adaptive windows", [&] { Find<QRadioButton>("RadioButtonStereo2")->click(); }, true},
        {"Source image", [&] { Find<QRadioButton>("RadioButtonSrcImage1")->click(); }, true},
        {"Source image again", [&] { Find<QRadioButton>("RadioButtonSrcImage1")->click(); }, true},
        {"Gradient image", [&] { Find<QRadioButton>("RadioButtonSrcImage2")->click(); }, true},
        {"stereo metrics", [&] { Find<QCheckBox>("StereoMetrics")->toggle(); }, true},
        {"mono metrics", [&] { Find<QCheckBox>("MonoMetrics")->toggle(); }, true},
        {"maximum disparity", [&] { slider(0)->setValue(30); }, true},
        {"maximum edge width", [&] { slider(1)->setValue(10); }, true},
        {"minimum edge brightness", [&] { slider(2)->setValue(100); }, true},
        {"Canny threshold low", [&] { slider(3)->setValue(10); }, false},
        {"Canny threshold high", [&] { slider(4)->setValue(40); }, false},
        {"net step", [&] { slider(5)->setValue(3); }, false},
        {"integral sharpness", [&] { Find<QCheckBox>("showIntegralSharpnessMetrics")->toggle(); }, false},
    };
    for (const auto& c : cases) {
        const int before = log->Count("Updated");
        c.act();
        // Compares with the count just before the action, so earlier repaints don't matter and one
        // action may cause several.
        EXPECT_EQ(log->Count("Updated") > before, c.repaints) << c.what;
    }
    // The values are stored whether or not the choice repaints: 30 comes from a slider that does,
    // 40 from one that doesn't.
    EXPECT_EQ(plugin->EdgeParameters().maxDisparity, 30.0f);
    EXPECT_EQ(plugin->EdgeParameters().cannyThreshold2, 40.0f);
    EXPECT_EQ(Text("EdgeBasedMethod_MinimumEdgeBrightness"), "Minimum edge brightness: 100");
    plugin->Updated(log.Get(), 0, false);
    // The next start begins from the defaults again.
    const struct {
        // Slider index and default value, the same numbers that a fresh panel shows in its labels.
        int index, value;
    } defaults[] = {{0, 50}, {1, 20}, {2, 240}, {3, 20}, {4, 35}, {5, 1}};
    for (const auto& d : defaults)
        slider(d.index)->setValue(d.value);
    // Set to checked and not toggled, so the end state doesn't depend on how often the cases above
    // switched them.
    Find<QCheckBox>("showIntegralSharpnessMetrics")->setChecked(true);
    Find<QCheckBox>("StereoMetrics")->setChecked(true);
    Find<QCheckBox>("MonoMetrics")->setChecked(true);
}

}  // namespace
