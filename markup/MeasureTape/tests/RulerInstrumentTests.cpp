// The ruler on the real tab area: synthetic clicks over the active view
// place, hover, drag and remove vertices of its line, and the line is drawn
// into an overlay image.
#include "MarkupWiring.h"
#include "ToolsWiring.h"
#include "ViewInput.h"

#include <MeasureTape.h>
#include <RulerMeasure.h>

#include <ImageFactory.h>
#include <vk/client/ILoupeManager.h>

#include <QAction>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

using namespace toolstest;

namespace {

// The pass context of one view: screen pixels are canvas units times the
// scale.
class CViewContext : public vk::IContext1, public qvl::ObjectImpl {
public:
    CViewContext(qvl::IObject* view, float scale) : view(view), scale(scale) {}
    QVL_IMPLEMENT_OBJECT(CViewContext)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IContext1>(vk::IContext1::IID(), this),
                                    qvl::QueryPart<vk::IContext1>(vk::IContext::IID(), this),
                                    qvl::QueryPart<vk::IContext1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IContext1>(qvl::IObjectBase::IID(), this)});
    }
    int GetPassKind(int* out) override
    {
        *out = vk::PASS_MONO_LEFT;
        return 0;
    }
    int GetFrame(int* out) override
    {
        *out = vk::FRAME_MONO_LEFT;
        return 0;
    }
    int GetViewport(vk::RectF* out) override
    {
        *out = vk::RectF{0, 0, 1000, 800};
        return 0;
    }
    int GetVisibleCanvasRect(vk::RectF* out) override
    {
        *out = vk::RectF{0, 0, 1000 / scale, 800 / scale};
        return 0;
    }
    int GetScale(float* out) override
    {
        *out = scale;
        return 0;
    }
    int GetCanvasShift(float out[2]) override
    {
        out[0] = out[1] = 0;
        return 0;
    }
    int ScreenToCanvas(vk::PointF p, float out[2]) override
    {
        out[0] = p.x / scale;
        out[1] = p.y / scale;
        return 0;
    }
    int CanvasToScreen(vk::PointF p, float out[2]) override
    {
        out[0] = p.x * scale;
        out[1] = p.y * scale;
        return 0;
    }
    int GetDataView(vk::IDataView** out) override
    {
        // A magnifier's context hands the magnifier, which is no data view,
        // as the magnifier's own context does.
        if (qvl::Ref<vk::IMagnifierView> magnifier = qvl::QueryRef<vk::IMagnifierView>(view.Get())) {
            *out = reinterpret_cast<vk::IDataView*>(static_cast<qvl::IObject*>(magnifier.Detach()));
            return 0;
        }
        *out = qvl::QueryRef<vk::IDataView>(view.Get()).Detach();
        return 0;
    }
    qvl::Ref<qvl::IObject> view;
    float scale;
};

// The magnifier of one view: all the ruler asks of it is that view.
class CMagnifier : public vk::IMagnifierView, public qvl::ObjectImpl {
public:
    explicit CMagnifier(qvl::IObject* shown) : shown(shown) {}
    QVL_IMPLEMENT_OBJECT(CMagnifier)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IMagnifierView>(vk::IMagnifierView::IID(), this),
                                    qvl::QueryPart<vk::IMagnifierView>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IMagnifierView>(qvl::IObjectBase::IID(), this)});
    }
    int GetDataView(vk::IDataView** out) override
    {
        *out = qvl::QueryRef<vk::IDataView>(shown.Get()).Detach();
        return 0;
    }
    int SetVisible(bool) override { return 0; }
    int IsVisible(bool* out) override
    {
        *out = true;
        return 0;
    }
    void VisibilityChanged(qvl::INotifiable3*, uintptr_t, bool) override {}
    int SetMagnification(float) override { return 0; }
    int GetMagnification(float* out) override
    {
        *out = 2.0f;
        return 0;
    }
    void MagnificationChanged(qvl::INotifiable3*, uintptr_t, bool) override {}
    qvl::Ref<qvl::IObject> shown;
};

class RulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        markuptest::WireMarkup();
        CMeasureTape::GetInstance(&ruler);
        qvltest::SetImport(ruler.Get(), "Application", wiring.Application());
        qvltest::SetImport(ruler.Get(), "Contour2DDataFactory", static_cast<qvl::IQVLPlugin*>(markuptest::Factory()));
        qvltest::SetImport(ruler.Get(), "ImageFactory",
                           static_cast<qvl::IImageFactory*>(datatest::Instance<qvl::ImageFactory>().Get()));
        ASSERT_EQ(0, ruler->OnImportsLoaded());
        tab = wiring.AddTab(2);
        Pump();
        ruler->UpdatedEvent(events.Get(), 0, true);
        ruler->CursorChangedEvent(events.Get(), 0, true);
        ASSERT_EQ(0, ruler->Activate(nullptr));
        EXPECT_EQ(-7, ruler->Activate(nullptr)) << "already active";
    }
    void TearDown() override
    {
        ruler->Deactivate();
        ruler->ClearAll();
        ruler->UpdatedEvent(events.Get(), 0, false);
        ruler->CursorChangedEvent(events.Get(), 0, false);
        ruler->OnShutdown();
        ruler->ReleaseImports();
    }
    qvl::Ref<qvl::IObject> Active() { return qvl::Ref<qvl::IObject>(ruler->GetActiveDataView().Get()); }
    void Send(int kind, int buttons, int x, int y, float scale = 1.0f, qvl::IObject* view = nullptr)
    {
        qvl::Ref<qvl::IObject> target = view != nullptr ? qvl::Ref<qvl::IObject>(view) : Active();
        CViewInput input(target.Get(), kind, buttons, x, y);
        qvl::Ref<CViewContext> context(new CViewContext(target.Get(), scale));
        EXPECT_EQ(0, ruler->OnMouseEvent(&input, context.Get()));
    }
    std::vector<float> Line(qvl::IObject* view = nullptr)
    {
        return markuptest::PointsOf(ruler->GetRulerContour(view != nullptr ? view : Active().Get()).Get());
    }

    ToolsWiring wiring;
    qvl::Ref<CMeasureTape> ruler;
    qvl::Ref<vk::IViewTab7> tab;
    qvl::Ref<markuptest::CEventCounter> events{new markuptest::CEventCounter()};
};

TEST_F(RulerTest, ClicksMeasureALengthAndARightAngle)
{
    Send(8, vk::BUTTON_LEFT, 100, 100);
    Send(8, vk::BUTTON_LEFT, 500, 100);
    Send(8, vk::BUTTON_LEFT, 500, 400);
    Send(8, vk::BUTTON_LEFT, 503, 404);  // within 6 pixels of the last vertex: nothing
    const std::vector<float> line = Line();
    EXPECT_EQ((std::vector<float>{100, 100, 500, 100, 500, 400}), line);
    std::vector<double> lengths, angles;
    RulerMeasure::Measure(reinterpret_cast<const vk::PointF*>(line.data()), 3, 2.5, &lengths, &angles);
    EXPECT_EQ("1.000 mm", RulerMeasure::LengthLabel(lengths[0]).toStdString());
    EXPECT_EQ("90.00\u00b0", RulerMeasure::AngleLabel(angles[0]).toStdString());

    qvl::Ref<qvl::IConstImage> image;
    vk::RectF rect{};
    qvl::Ref<CViewContext> context(new CViewContext(Active().Get(), 1.0f));
    ASSERT_EQ(0, ruler->RenderToImage(context.Get(), image.OutParam(), &rect));
    ASSERT_TRUE(image);
    EXPECT_LT(rect.x, 100);
    EXPECT_GT(rect.x + rect.width, 500);
    EXPECT_EQ(static_cast<int>(rect.width), image->GetWidth());
}

TEST_F(RulerTest, HoverDragRemoveAndClear)
{
    Send(8, vk::BUTTON_LEFT, 100, 100);
    Send(8, vk::BUTTON_LEFT, 200, 100);
    events->Reset();
    Send(4, 0, 300, 300);
    EXPECT_EQ(0, events->Count("CursorChanged")) << "nothing hovered, nothing to tell";
    // Moves over another view are ignored without a word; a move over the
    // active view whose line is empty tells that there is nothing to hit.
    qvl::Ref<vk::IDataView10> other = ToolsWiring::View(tab.Get(), 1);
    ::testing::internal::CaptureStdout();
    Send(4, 0, 50, 50, 1.0f, other.Get());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    ruler->ClearAll();
    ::testing::internal::CaptureStdout();
    Send(4, 0, 50, 50);
    const std::string told = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, told.find("QVL_RETURN_FAIL_IF: [")) << told;
    EXPECT_NE(std::string::npos, told.find("[CMeasureTape:")) << told;
    EXPECT_EQ(1, std::count(told.begin(), told.end(), '\n')) << told;
    Send(8, vk::BUTTON_LEFT, 100, 100);
    Send(8, vk::BUTTON_LEFT, 200, 100);
    Send(4, 0, 202, 101);
    const QCursor* cursor = nullptr;
    ruler->GetCurrentCursor(&cursor);
    EXPECT_EQ(Qt::SizeAllCursor, cursor->shape());
    Send(6, vk::BUTTON_LEFT, 250, 150);
    EXPECT_EQ((std::vector<float>{100, 100, 250, 150}), Line());
    Send(4, 0, 400, 400);
    ruler->GetCurrentCursor(&cursor);
    EXPECT_EQ(Qt::CrossCursor, cursor->shape());
    // At zoom 2 the reach is 3 canvas units.
    Send(8, vk::BUTTON_RIGHT, 2 * 104, 2 * 100, 2.0f);
    EXPECT_EQ(4u, Line().size());
    Send(8, vk::BUTTON_RIGHT, 2 * 102, 2 * 100, 2.0f);
    EXPECT_EQ((std::vector<float>{250, 150}), Line());
    Send(8, vk::BUTTON_MIDDLE, 10, 10);
    EXPECT_EQ(2u, Line().size());
    events->Reset();
    Send(3, vk::BUTTON_LEFT, 10, 10);
    EXPECT_TRUE(Line().empty());
    EXPECT_EQ(2, events->Count("Updated"));
}

TEST_F(RulerTest, OnlyTheActiveViewIsEdited)
{
    qvl::Ref<vk::IDataView10> other = ToolsWiring::View(tab.Get(), 1);
    ASSERT_TRUE(other);
    ASSERT_FALSE(qvl::SameObject(other.Get(), Active().Get()));
    Send(8, vk::BUTTON_LEFT, 10, 10, 1.0f, other.Get());
    EXPECT_TRUE(Line(other.Get()).empty());
    ruler->Deactivate();
    Send(8, vk::BUTTON_LEFT, 10, 10);
    EXPECT_TRUE(Line().empty()) << "inactive";
    ASSERT_EQ(0, ruler->Activate(nullptr));
}

// A view for which no line can be made: a double click still clears (what
// there is) and tells it twice, a click appends nothing, and the hit tests
// of the click and the move tell that there is no line.
TEST_F(RulerTest, AViewThatCannotHaveALineHearsADoubleClickAndTellsItsHitTests)
{
    // A new tab's view has no line yet; without the markup factory none is made.
    qvl::Ref<vk::IViewTab7> fresh = wiring.AddTab(1);
    Pump();
    ASSERT_TRUE(qvl::SameObject(wiring.ActiveTab().Get(), fresh.Get()));
    ruler->SetImport("Contour2DDataFactory", nullptr);
    events->Reset();
    ::testing::internal::CaptureStdout();
    Send(3, vk::BUTTON_LEFT, 10, 10);
    Send(8, vk::BUTTON_LEFT, 10, 10);
    Send(4, 0, 20, 20);
    const std::string told = ::testing::internal::GetCapturedStdout();
    const bool made = static_cast<bool>(ruler->GetRulerContour(Active().Get()));
    qvltest::SetImport(ruler.Get(), "Contour2DDataFactory", static_cast<qvl::IQVLPlugin*>(markuptest::Factory()));
    EXPECT_FALSE(made);
    EXPECT_EQ(2, events->Count("Updated"));
    EXPECT_EQ(0, events->Count("CursorChanged"));
    size_t lines = 0;
    for (size_t at = told.find("QVL_CHECK_PRECOND: [CMeasureTape:"); at != std::string::npos;
         at = told.find("QVL_CHECK_PRECOND: [CMeasureTape:", at + 1))
        ++lines;
    EXPECT_EQ(2u, lines) << told;
}

TEST_F(RulerTest, ClearAllEmptiesTheLinesOfTheActiveTabOnlyAndKeysChangeNothing)
{
    const vk::PointF p{7, 7};
    for (int i = 0; i < 2; ++i)
        ruler->GetRulerContour(ToolsWiring::View(tab.Get(), i).Get())->Append(&p);
    qvl::Ref<vk::IViewTab7> four = wiring.AddTab(4);
    Pump();
    ASSERT_EQ(4, four->GetViewsCount());
    ASSERT_TRUE(qvl::SameObject(wiring.ActiveTab().Get(), four.Get()));
    for (int i = 0; i < 4; ++i)
        ruler->GetRulerContour(ToolsWiring::View(four.Get(), i).Get())->Append(&p);

    // Keys and the wheel leave every line as it is.
    qvl::Ref<CViewContext> context(new CViewContext(Active().Get(), 1.0f));
    EXPECT_EQ(-7, ruler->OnKeyEvent(nullptr, context.Get()));
    EXPECT_EQ(0, ruler->OnMouseWheelEvent(nullptr, context.Get()));
    EXPECT_EQ(2u, Line().size());

    events->Reset();
    ruler->ClearAll();
    EXPECT_EQ(1, events->Count("Updated"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Line(ToolsWiring::View(four.Get(), i).Get()).empty()) << i;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(2u, Line(ToolsWiring::View(tab.Get(), i).Get()).size()) << "another tab's view " << i;
}

TEST_F(RulerTest, TheLabelSwitchesOutliveDeactivation)
{
    QToolBar* bar = qobject_cast<QToolBar*>(ruler->ColourButton()->parentWidget());
    ASSERT_NE(nullptr, bar);
    auto action = [](QToolBar* toolbar, const char* text) -> QAction* {
        for (QAction* candidate : toolbar->actions())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    };
    ASSERT_NE(nullptr, action(bar, "Lengths"));
    events->Reset();
    action(bar, "Lengths")->trigger();
    EXPECT_EQ(1, events->Count("Updated"));
    ruler->Deactivate();
    ASSERT_EQ(0, ruler->Activate(nullptr));
    bar = qobject_cast<QToolBar*>(ruler->ColourButton()->parentWidget());
    ASSERT_NE(nullptr, bar);
    EXPECT_FALSE(action(bar, "Lengths")->isChecked());
    EXPECT_TRUE(action(bar, "Angles")->isChecked());
    action(bar, "Lengths")->trigger();
}

TEST_F(RulerTest, ColourButtonCyclesThePalette)
{
    ASSERT_NE(nullptr, ruler->ColourButton());
    events->Reset();
    ruler->StepColour();
    ruler->StepColour();
    EXPECT_EQ(QColor(Qt::red), ruler->CurrentColour());
    EXPECT_EQ("background-color: #ff0000", ruler->ColourButton()->styleSheet().toStdString());
    for (int i = 0; i < 4; ++i)
        ruler->StepColour();
    EXPECT_EQ(QColor(Qt::white), ruler->CurrentColour());
    EXPECT_EQ(6, events->Count("Updated"));
}

// What the ruler drew for the active view at the scale: the result, the
// image and its canvas rectangle, and its pixels counted by kind: the red
// line and circles at alpha 150, and the labels in the label colour.
struct SDrawn {
    int result = 0;
    qvl::Ref<qvl::IConstImage> image;
    vk::RectF rect{-1, -1, -1, -1};
    int lineAt150 = 0;
    int labels = 0;
};

// A line drawn in red: its labels are blue, opaque.
TEST_F(RulerTest, TheDrawingShowsTheLineItsCirclesAndTheLabelsItsSwitchesAllow)
{
    ruler->StepColour();
    ruler->StepColour();
    ASSERT_EQ(QColor(Qt::red), ruler->CurrentColour());
    auto draw = [&](std::vector<vk::PointF> points, float scale = 1.0f) {
        ruler->ClearAll();
        for (const vk::PointF& p : points)
            ruler->GetRulerContour(Active().Get())->Append(&p);
        SDrawn drawn;
        qvl::Ref<CViewContext> context(new CViewContext(Active().Get(), scale));
        drawn.result = ruler->RenderToImage(context.Get(), drawn.image.OutParam(), &drawn.rect);
        if (!drawn.image)
            return drawn;
        const auto* bytes = static_cast<const uint8_t*>(drawn.image->GetData());
        for (int y = 0; y < drawn.image->GetHeight(); ++y) {
            for (int x = 0; x < drawn.image->GetWidth(); ++x) {
                const uint8_t* p = bytes + y * drawn.image->GetStride() + 4 * x;
                drawn.lineAt150 += p[0] >= 250 && p[1] <= 5 && p[2] <= 5 && std::abs(p[3] - 150) <= 2;
                drawn.labels += p[0] <= 60 && p[1] <= 60 && p[2] >= 200 && p[3] >= 250;
            }
        }
        return drawn;
    };
    const std::vector<vk::PointF> corner = {{100, 100}, {300, 100}, {300, 250}};

    SDrawn one = draw({{200, 200}});
    ASSERT_TRUE(one.image);
    EXPECT_GT(one.lineAt150, 0) << "its circle";
    EXPECT_EQ(0, one.labels);
    // No layer of these views knows its microns per pixel: no length label.
    SDrawn two = draw({{100, 100}, {300, 100}});
    EXPECT_GT(two.lineAt150, one.lineAt150);
    EXPECT_EQ(0, two.labels);
    SDrawn three = draw(corner);
    EXPECT_GT(three.labels, 0) << "the angle at the middle vertex";
    ruler->ShowLengths(false);
    ruler->ShowAngles(false);
    SDrawn unlabelled = draw(corner);
    EXPECT_EQ(0, unlabelled.labels);
    EXPECT_EQ(three.lineAt150, unlabelled.lineAt150);
    ruler->ShowLengths(true);
    ruler->ShowAngles(true);

    // The returned rectangle, mapped to the screen, is the image's.
    SDrawn zoomed = draw(corner, 2.0f);
    ASSERT_TRUE(zoomed.image);
    EXPECT_EQ(zoomed.image->GetWidth(), static_cast<int>(zoomed.rect.width * 2));
    EXPECT_EQ(zoomed.image->GetHeight(), static_cast<int>(zoomed.rect.height * 2));
    EXPECT_EQ(zoomed.rect.x * 2, std::floor(zoomed.rect.x * 2));
    // Partly outside the viewport (1000 by 800) the image ends at its edge;
    // wholly outside there is none, and the rectangle is left alone.
    SDrawn clipped = draw({{900, 100}, {1300, 100}});
    ASSERT_TRUE(clipped.image);
    EXPECT_EQ(1000.0f, clipped.rect.x + clipped.rect.width);
    SDrawn outside = draw({{2000, 2000}, {2100, 2000}});
    EXPECT_EQ(0, outside.result);
    EXPECT_FALSE(outside.image);
    EXPECT_EQ(-1.0f, outside.rect.x);
    SDrawn empty = draw({});
    EXPECT_EQ(0, empty.result);
    EXPECT_FALSE(empty.image);

    for (int i = 0; i < 4; ++i)
        ruler->StepColour();
}

// Nothing to draw is no failure, not even without a context; a picture that
// cannot be handed out is, with the line of the step that failed and that of
// the drawing.
TEST_F(RulerTest, WithoutAContextNothingIsDrawnAndAFailedHandOverIsTold)
{
    qvl::Ref<qvl::IConstImage> image;
    vk::RectF rect{-1, -1, -1, -1};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, ruler->RenderToImage(nullptr, image.OutParam(), &rect));
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(image);
    EXPECT_EQ(-1.0f, rect.x);

    Send(8, vk::BUTTON_LEFT, 100, 100);
    ruler->SetImport("ImageFactory", nullptr);
    qvl::Ref<CViewContext> context(new CViewContext(Active().Get(), 1.0f));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-4, ruler->RenderToImage(context.Get(), image.OutParam(), &rect));
    const std::string told = ::testing::internal::GetCapturedStdout();
    qvltest::SetImport(ruler.Get(), "ImageFactory",
                       static_cast<qvl::IImageFactory*>(datatest::Instance<qvl::ImageFactory>().Get()));
    EXPECT_FALSE(image);
    const size_t missing = told.find("QVL_RETURN_EPOINTER_IF_NULL: [CMeasureTape:");
    ASSERT_NE(std::string::npos, missing) << told;
    EXPECT_NE(std::string::npos, told.find("QVL_FORWARD_FAILURE: [CMeasureTape:", missing)) << told;
}

// Every instrument event has its raise operation, keyed by the version that
// brought the event and sent by the instrument.
TEST(RulerEvents, EachInstrumentEventHasItsRaiseOperation)
{
    class CRaising : public CMeasureTape {
    public:
        void RaiseAll()
        {
            FireUpdated();
            FireActiveStateChanged();
            FireStarted();
            FireFinished();
            FireFinishRequested();
            FireCursorChanged();
        }
    };
    qvl::Ref<markuptest::CEventCounter> events(new markuptest::CEventCounter());
    qvl::Ref<CRaising> ruler(new CRaising);
    ruler->UpdatedEvent(events.Get(), 0, true);
    ruler->ActiveStateChangedEvent(events.Get(), 0, true);
    ruler->StartedEvent(events.Get(), 0, true);
    ruler->FinishedEvent(events.Get(), 0, true);
    ruler->FinishRequestedEvent(events.Get(), 0, true);
    ruler->CursorChangedEvent(events.Get(), 0, true);
    ruler->RaiseAll();
    EXPECT_EQ((std::vector<std::string>{"Updated", "ActiveStateChanged", "Started", "Finished", "FinishRequested",
                                        "CursorChanged"}),
              events->names);
}

// Input and drawing in a magnifier act on the line of the view that it
// enlarges: a click over the active view's magnifier adds to the active
// view's line, and the magnifier's picture shows that line.
TEST_F(RulerTest, TheMagnifierOfTheActiveViewShowsAndEditsItsLine)
{
    qvl::Ref<CMagnifier> magnifier(new CMagnifier(Active().Get()));
    Send(8, vk::BUTTON_LEFT, 100, 100, 1.0f, magnifier.Get());
    Send(8, vk::BUTTON_LEFT, 300, 100, 1.0f, magnifier.Get());
    EXPECT_EQ((std::vector<float>{100, 100, 300, 100}), Line());

    qvl::Ref<CViewContext> twice(new CViewContext(magnifier.Get(), 2.0f));
    qvl::Ref<qvl::IConstImage> image;
    vk::RectF rect{};
    ASSERT_EQ(0, ruler->RenderToImage(twice.Get(), image.OutParam(), &rect));
    ASSERT_TRUE(image) << "the magnifier shows the active view's line";
    EXPECT_LT(rect.x, 100);
    EXPECT_GT(rect.x + rect.width, 300);
    EXPECT_EQ(static_cast<int>(rect.width * 2.0f), image->GetWidth());

    // The magnifier of another view neither edits nor shows the active line.
    qvl::Ref<CMagnifier> otherMagnifier(new CMagnifier(ToolsWiring::View(tab.Get(), 1).Get()));
    Send(8, vk::BUTTON_LEFT, 500, 500, 1.0f, otherMagnifier.Get());
    EXPECT_EQ(4u, Line().size());
    qvl::Ref<CViewContext> elsewhere(new CViewContext(otherMagnifier.Get(), 1.0f));
    qvl::Ref<qvl::IConstImage> none;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, ruler->RenderToImage(elsewhere.Get(), none.OutParam(), &rect));
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(none);
}

}  // namespace
