// The colour scale with its histogram: data, colours, layout and limit drags,
// drawn through a recording 2D renderer.
#include "DifferenceInstrument.h"
#include "DistanceScaleOverlay.h"
#include "TestApplication.h"
#include "ViewInput.h"
#include "VisualScale.h"

#include <qvl/helpers/Ref.h>
#include <vk/client/IContext.h>
#include <vk/stereo/IStereoOut.h>

#include <QApplication>
#include <QCursor>

#include <CommaLocale.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace meshdiff;

namespace {

class CRecordingRenderer : public vk::IBasic2DRenderer {
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int QueryInterfaceAlias(const char*, void**) override { return -3; }
    int QueryInterface(const char*, void**) override { return -3; }
    bool IsUnique() override { return false; }
    int32_t GetRefCount() override { return 1; }
    int SetColor4f(float, float, float, float) override { return 0; }
    int SetColor3f(float, float, float) override { return 0; }
    int Reserved() override { return -2; }
    int FillRect(float, float, float, float) override
    {
        ++rects;
        return 0;
    }
    int DrawRect(float, float, float, float) override { return 0; }
    int DrawLines(const float*, unsigned) override { return 0; }
    int DrawText(float, float, const char* text) override
    {
        texts.emplace_back(text);
        return 0;
    }
    int DrawCircle(float, float, float) override { return 0; }
    int rects = 0;
    std::vector<std::string> texts;
};

class CViewContext : public vk::IContext, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CViewContext)
    virtual ~CViewContext() = default;
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<vk::IContext>(vk::IContext::IID(), this)});
    }
    int GetPassKind(int* out) override { return *out = 0; }
    int GetFrame(int* out) override { return *out = 0; }
    int GetViewport(vk::RectF* out) override
    {
        *out = vk::RectF{0, 0, 1000, 800};
        return 0;
    }
    int GetVisibleCanvasRect(vk::RectF* out) override
    {
        *out = vk::RectF{0, 0, width, height};
        return 0;
    }
    int GetScale(float* out) override
    {
        *out = 1;
        return 0;
    }
    int GetCanvasShift(float out[2]) override
    {
        out[0] = out[1] = 0;
        return 0;
    }
    // The canvas is the view at zoom 1, without a shift.
    int ScreenToCanvas(vk::PointF point, float* out) override
    {
        out[0] = point.x;
        out[1] = point.y;
        return 0;
    }
    int CanvasToScreen(vk::PointF, float*) override { return -2; }
    float width = 1000, height = 800;
};

int Mouse(DistanceScaleOverlay& overlay, vk::IContext* context, int kind, int buttons, float x, float y,
          bool* handled = nullptr)
{
    toolstest::CViewInput input(nullptr, kind, buttons, static_cast<int>(x), static_cast<int>(y));
    const int result = overlay.OnMouseEvent(input.Mouse(), context);
    if (handled != nullptr)
        *handled = input.handled;
    return result;
}

int Key(DistanceScaleOverlay& overlay, int key, int modifiers, int kind = 1)
{
    toolstest::CViewInput input(nullptr, kind);
    input.key = key;
    input.modifiers = modifiers;
    return overlay.OnKeyEvent(input.Key(), nullptr);
}

qvl::Ref<CVisualScaleWithHistogram> NewScale()
{
    return qvl::Ref<CVisualScaleWithHistogram>(new CVisualScaleWithHistogram(0, 3, 0.001));
}

// The scale of the distances -0.0234 to 0.0512, drawn in a 1000 x 800 view.
struct DrawnScale {
    DrawnScale()
    {
        EXPECT_EQ(0, scale->SetData(kValues, 2, nullptr));
        EXPECT_EQ(0, scale->Draw(&renderer, context.Get()));
    }
    static constexpr double kValues[] = {-0.0234, 0.0512};
    qvl::Ref<CVisualScaleWithHistogram> scale = NewScale();
    CRecordingRenderer renderer;
    qvl::Ref<CViewContext> context{new CViewContext};
};

// The bar of the lower data limit as the last drawing laid it out.
LimitMarker LowerBar(const CVisualScale& scale)
{
    return *std::find_if(scale.Markers().begin(), scale.Markers().end(), [](const LimitMarker& m) { return m.isMin; });
}

}  // namespace

// Data that the scale cannot take empties it; the colours handed out stay
// those of the values of the last successful call.
TEST(VisualScale, EmptyOrRefusedDataEmptiesTheScaleAndKeepsTheLastValues)
{
    auto scale = NewScale();
    const double three[] = {-0.02, 0.01, 0.05};
    ASSERT_EQ(0, scale->SetData(three, 3, nullptr));
    EXPECT_EQ(3u, scale->GetValueCount());
    std::vector<RGBA> colours(3);
    EXPECT_EQ(0, scale->GetColors(colours.data()));
    EXPECT_NE(colours[0].b, colours[2].b);

    EXPECT_EQ(0, scale->SetData(nullptr, 0, nullptr));
    EXPECT_TRUE(scale->Measure().IsEmpty());
    EXPECT_EQ(3u, scale->GetValueCount());
    CRecordingRenderer renderer;
    qvl::Ref<CViewContext> context(new CViewContext);
    EXPECT_EQ(0, scale->Draw(&renderer, context.Get()));
    EXPECT_EQ(0, renderer.rects);
    // A histogram mode chosen on the empty scale gives it an empty histogram:
    // there is still nothing to draw.
    EXPECT_EQ(0, scale->SetMode(2));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-7, scale->Draw(&renderer, context.Get()));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, renderer.rects);
    EXPECT_EQ(0, scale->SetMode(1));

    const double two[] = {-0.02, 0.01};
    ASSERT_EQ(0, scale->SetData(two, 2, nullptr));
    const double beyond[] = {0.0, 150.0};
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(scale->SetData(beyond, 2, nullptr), std::runtime_error);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(scale->Measure().IsEmpty());
    EXPECT_EQ(2u, scale->GetValueCount());

    qvl::Ref<CColorVScale> plain(new CColorVScale(0, 3, 0.001));
    ASSERT_EQ(0, plain->SetData(three, 3, nullptr));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-1, plain->SetData(nullptr, 0, nullptr));
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(plain->Measure().IsEmpty());
    EXPECT_EQ(3u, plain->GetValueCount());
}

TEST(VisualScale, LaysOutOnTheLeftEdgeAndThinsTicks)
{
    DrawnScale drawn;
    auto& [scale, renderer, context] = drawn;
    EXPECT_FALSE(scale->IsDirty());
    const auto& ticks = scale->Ticks();
    // 100 intervals up and 100 down, each with its end, the tick at zero twice.
    ASSERT_EQ(202u, ticks.size());
    const auto zero = std::find_if(ticks.begin(), ticks.end(),
                                   [](const ScaleTick& t) { return t.label == "0.0000" || t.label == "-0.0000"; });
    ASSERT_NE(ticks.end(), zero);
    EXPECT_FLOAT_EQ(55 - 2.5f, zero->x);
    EXPECT_FLOAT_EQ(400 - 2.5f, zero->y);
    // 3.32 units a step: every major label stays, every other square goes.
    const auto labelled =
        std::count_if(ticks.begin(), ticks.end(), [](const ScaleTick& t) { return !t.label.empty(); });
    EXPECT_EQ(21, labelled);
    const auto shown = std::count_if(ticks.begin(), ticks.end(), [](const ScaleTick& t) { return t.visible; });
    EXPECT_EQ(101, shown);
    EXPECT_EQ(2u, scale->Markers().size());
    EXPECT_EQ(200u, scale->Bars().size());
    EXPECT_EQ("mm", renderer.texts.back());
}

// The scale's figures and the probe's distance label keep a decimal point
// where the user's locale writes a decimal comma.
TEST(VisualScale, FiguresKeepTheDecimalPointUnderAUsersLocale)
{
    qvltest::CommaLocale comma;
    ASSERT_TRUE(comma.Active());
    DrawnScale drawn;
    const auto& ticks = drawn.scale->Ticks();
    EXPECT_NE(ticks.end(), std::find_if(ticks.begin(), ticks.end(), [](const ScaleTick& t) {
                  return t.label == "0.0000" || t.label == "-0.0000";
              }));
    for (const std::string& text : drawn.renderer.texts)
        EXPECT_EQ(std::string::npos, text.find(',')) << text;
    EXPECT_EQ("0.1250 mm", DistanceLabel(0.125));
    EXPECT_EQ("-0.0234 mm", DistanceLabel(-0.0234));
}

TEST(VisualScale, DraggingTheLowerLimitAcrossZeroStopsOnItsSide)
{
    DrawnScale drawn;
    auto& [scale, renderer, context] = drawn;
    const LimitMarker lower = LowerBar(*scale);
    const float press[2] = {lower.x + 10, lower.y};
    ASSERT_EQ(0, scale->HitTestLimit(press));
    ASSERT_EQ(0, scale->BeginLimitDrag(press));
    const float above[2] = {lower.x + 10, 700};
    EXPECT_EQ(0, scale->DragLimit(press, above));
    double min = 0;
    scale->GetMin(&min);
    EXPECT_NEAR(-0.002, min, 1e-12);

    // Emptied, the scale draws nothing; a drag on the bar it showed before
    // changes nothing, and Reset brings back the scale of the last data.
    ASSERT_EQ(0, scale->SetData(nullptr, 0, nullptr));
    EXPECT_EQ(0, scale->Draw(&renderer, context.Get()));
    scale->BeginLimitDrag(press);
    EXPECT_EQ(-7, scale->DragLimit(press, above));
    EXPECT_TRUE(scale->Measure().IsEmpty());
    EXPECT_EQ(0, scale->Reset());
    scale->GetMin(&min);
    EXPECT_EQ(-0.0234, min);

    auto positive = NewScale();
    const double up[] = {0.01, 0.05};
    ASSERT_EQ(0, positive->SetData(up, 2, nullptr));
    ASSERT_EQ(0, positive->Draw(&renderer, context.Get()));
    const LimitMarker low = LowerBar(*positive);
    const float at[2] = {low.x, low.y};
    ASSERT_EQ(0, positive->BeginLimitDrag(at));
    EXPECT_EQ(-7, positive->DragLimit(at, above));
    positive->GetMin(&min);
    EXPECT_EQ(0.01, min);
}

// What a caller hands in wrong is refused with a code, never followed: no
// place for an answer, no point, or a scale drawn where it has no length.
TEST(VisualScale, NullPointersAndAScaleOfNoLengthAreRefused)
{
    DrawnScale drawn;
    auto& [scale, renderer, context] = drawn;
    ::testing::internal::CaptureStdout();
    EXPECT_GT(0, scale->GetAlignment(nullptr));
    EXPECT_GT(0, scale->GetMin(nullptr));
    EXPECT_GT(0, scale->GetMax(nullptr));
    EXPECT_GT(0, scale->GetSensitivity(nullptr));
    EXPECT_GT(0, scale->GetColor(0.01, nullptr));
    EXPECT_GT(0, scale->GetColors(nullptr));
    EXPECT_GT(0, scale->GetLabelColor(nullptr));
    EXPECT_EQ(-7, scale->HitTestLimit(nullptr));
    EXPECT_EQ(-7, scale->BeginLimitDrag(nullptr));
    const float press[2] = {0, 0};
    EXPECT_EQ(-7, scale->DragLimit(press, nullptr));
    ::testing::internal::GetCapturedStdout();

    // A first drawing in a view that has no size yet gives no zoom scale: the
    // ticks are laid out at scale 1, never with negative or endless sizes.
    auto hidden = NewScale();
    ASSERT_EQ(0, hidden->SetData(DrawnScale::kValues, 2, nullptr));
    qvl::Ref<CViewContext> empty(new CViewContext);
    empty->width = empty->height = 0;
    ASSERT_EQ(0, hidden->Draw(&renderer, empty.Get()));
    ASSERT_FALSE(hidden->Ticks().empty());
    for (const ScaleTick& tick : hidden->Ticks())
        ASSERT_TRUE(tick.size > 0 && std::isfinite(tick.size)) << tick.size;

    // A view of no height puts every tick of a vertical scale in one place:
    // a drag there has no distance to measure along, and the limit stays.
    context->height = 0;
    ASSERT_EQ(0, scale->Draw(&renderer, context.Get()));
    const LimitMarker lower = LowerBar(*scale);
    const float at[2] = {lower.x + 10, lower.y};
    ASSERT_EQ(0, scale->BeginLimitDrag(at));
    EXPECT_EQ(-7, scale->DragLimit(at, at));
    double min = 0;
    scale->GetMin(&min);
    EXPECT_EQ(-0.0234, min);
}

// The overlay's keys move the scale and switch its histogram; only a press
// with Ctrl alone counts.
TEST(DistanceScaleOverlay, CtrlKeysMoveTheScaleAndSwitchItsHistogram)
{
    auto scale = NewScale();
    qvl::Ref<DistanceScaleOverlay> overlay(new DistanceScaleOverlay(scale.Get(), nullptr, qvl::DELIVERY_DIRECT));
    int alignment = -1;
    for (const auto& [key, expected] :
         std::vector<std::pair<int, int>>{{Qt::Key_B, 3}, {Qt::Key_L, 0}, {Qt::Key_R, 1}, {Qt::Key_T, 2}}) {
        EXPECT_EQ(0, Key(*overlay, key, vk::MODIFIER_CTRL));
        scale->GetAlignment(&alignment);
        EXPECT_EQ(expected, alignment) << key;
    }
    EXPECT_EQ(0, Key(*overlay, Qt::Key_B, 0));
    EXPECT_EQ(0, Key(*overlay, Qt::Key_B, vk::MODIFIER_CTRL | vk::MODIFIER_SHIFT));
    EXPECT_EQ(0, Key(*overlay, Qt::Key_B, vk::MODIFIER_CTRL, 2));
    scale->GetAlignment(&alignment);
    EXPECT_EQ(2, alignment);

    int mode = 0;
    for (int expected : {2, 1, 2}) {
        EXPECT_EQ(0, Key(*overlay, Qt::Key_Q, vk::MODIFIER_CTRL));
        scale->GetMode(&mode);
        EXPECT_EQ(expected, mode);
    }
    scale->SetMode(7);
    EXPECT_EQ(0, Key(*overlay, Qt::Key_Q, vk::MODIFIER_CTRL));
    scale->GetMode(&mode);
    EXPECT_EQ(2, mode);

    // No event to read is refused, not followed.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-7, overlay->OnKeyEvent(nullptr, nullptr));
    EXPECT_EQ(-7, overlay->OnMouseEvent(nullptr, nullptr));
    ::testing::internal::GetCapturedStdout();
}

// Hovering a limit bar shows the resize cursor and leaving it gives it back;
// a drag from the bar moves the limit, is the overlay's alone, and ends with
// the scale fitted; an overlay that goes while it shows its cursor takes it
// back, or the whole program would keep it.
TEST(DistanceScaleOverlay, TheResizeCursorAndLimitDragsAreTheOverlaysAndGoWithIt)
{
    TestApplication();
    DrawnScale drawn;
    auto& [scale, renderer, context] = drawn;
    const LimitMarker lower = LowerBar(*scale);
    const float onX = lower.x + 10, onY = lower.y, away = 600;
    ASSERT_EQ(nullptr, QApplication::overrideCursor());

    qvl::Ref<DistanceScaleOverlay> overlay(new DistanceScaleOverlay(scale.Get(), nullptr, qvl::DELIVERY_DIRECT));
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(0, Mouse(*overlay, context.Get(), 4, 0, onX, onY));
        ASSERT_NE(nullptr, QApplication::overrideCursor());
        EXPECT_EQ(Qt::SizeVerCursor, QApplication::overrideCursor()->shape());
        EXPECT_EQ(0, Mouse(*overlay, context.Get(), 4, 0, onX, onY + 1));
        EXPECT_EQ(0, Mouse(*overlay, context.Get(), 4, 0, away, away));
        EXPECT_EQ(nullptr, QApplication::overrideCursor()) << pass;
    }

    // A press away from the bars starts nothing: the moves reach the layers.
    bool handled = true;
    EXPECT_EQ(0, Mouse(*overlay, context.Get(), 1, vk::BUTTON_LEFT, away, away));
    Mouse(*overlay, context.Get(), 6, vk::BUTTON_LEFT, away, away + 5, &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(nullptr, QApplication::overrideCursor());

    // A drag from the lower bar: consumed while it lasts, the cursor kept.
    EXPECT_EQ(0, Mouse(*overlay, context.Get(), 1, vk::BUTTON_LEFT, onX, onY));
    EXPECT_NE(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(0, Mouse(*overlay, context.Get(), 6, vk::BUTTON_LEFT, onX, onY - 20, &handled));
    EXPECT_TRUE(handled);
    double min = 0;
    scale->GetMin(&min);
    EXPECT_LT(min, -0.0234);
    EXPECT_NE(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(0, Mouse(*overlay, context.Get(), 7, vk::BUTTON_LEFT, onX, onY - 20, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(nullptr, QApplication::overrideCursor());

    // A right click during a drag ends it at once.
    ASSERT_EQ(0, scale->Draw(&renderer, context.Get()));
    const LimitMarker moved = LowerBar(*scale);
    EXPECT_EQ(0, Mouse(*overlay, context.Get(), 1, vk::BUTTON_LEFT, moved.x + 10, moved.y));
    ASSERT_NE(nullptr, QApplication::overrideCursor());
    scale->GetMin(&min);
    const double before = min;
    EXPECT_EQ(0, Mouse(*overlay, context.Get(), 8, vk::BUTTON_RIGHT, moved.x + 10, moved.y));
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    Mouse(*overlay, context.Get(), 6, vk::BUTTON_LEFT, moved.x + 10, moved.y - 40, &handled);
    EXPECT_FALSE(handled);
    scale->GetMin(&min);
    EXPECT_EQ(before, min);

    // Gone while hovering: the cursor goes with it.
    ASSERT_EQ(0, scale->Draw(&renderer, context.Get()));
    const LimitMarker now = LowerBar(*scale);
    EXPECT_EQ(0, Mouse(*overlay, context.Get(), 4, 0, now.x + 10, now.y));
    ASSERT_NE(nullptr, QApplication::overrideCursor());
    overlay.Reset();
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
}
