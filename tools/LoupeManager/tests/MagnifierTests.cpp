// The magnifier itself: its drawing context, the passes of a frame, the
// widget's placement in its parent, the magnifier view's settings and the
// magnified drawing of a real data view.
#include "LoupeRig.h"

#include "MagnifierView.h"
#include "MagnifierViewContext.h"
#include "MagnifierViewWidget.h"

#include <qvl/Delivery.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IVariant.h>

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <thread>

using loupetest::CRecorder;
using loupetest::LoupeImports;

namespace {

// The magnifier does not keep its view alive. The caller holds a reference of its own for as long
// as the magnifier is to draw.
qvl::Ref<CMagnifierView> NewMagnifier(vk::IDataView8* view)
{
    return qvl::Ref<CMagnifierView>(new CMagnifierView(view));
}

// Casts in two steps, so that the IDataView8 handed on is the one reached through the view's
// IInternalDataView part.
vk::IDataView8* AsView8(CDataView* view)
{
    return static_cast<vk::IDataView8*>(static_cast<vk::IInternalDataView*>(view));
}

}  // namespace

// Checks the conversions first at the canvas origin, where the expected pixel can be worked out by
// hand, then as a round trip with a shift and an offset viewport. The second half is about the
// link back to the magnifier, which has to survive neither as a reference nor as a dangling
// pointer.
TEST(MagnifierContext, ConvertsBetweenPixelsAndCanvasAndTellsItsMagnifier)
{
    // Declared first and therefore destroyed last: its destructor releases the imports after the
    // view, the magnifier and the context have gone.
    LoupeImports imports;
    qvl::Ref<CDataView> view = viewtest::NewView();
    qvl::Ref<CMagnifierView> magnifier = NewMagnifier(AsView8(view.Get()));
    qvl::Ref<CMagnifierViewContext> context(new CMagnifierViewContext(magnifier.Get()));
    const float noShift[2] = {0.0f, 0.0f};
    // The scale of a view at 1.5 seen at magnification 2. With no shift the canvas origin lands on
    // the same pixel at any scale, so the first checks are about the centre of the viewport alone.
    context->SetScale(1.5f * 2.0f);
    context->SetCanvasShift(noShift);
    context->SetViewport(vk::RectF{0, 0, 200, 100});
    float screen[2], canvas[2];
    ASSERT_EQ(context->CanvasToScreen(vk::PointF{0, 0}, screen), 0);
    // Half the width, 200 / 2 = 100, but one less than half the height, 100 / 2 - 1 = 49. The way
    // back has to take off the same one pixel to reach 0 again.
    EXPECT_FLOAT_EQ(screen[0], 100.0f);
    EXPECT_FLOAT_EQ(screen[1], 49.0f);
    ASSERT_EQ(context->ScreenToCanvas(vk::PointF{100, 49}, canvas), 0);
    EXPECT_FLOAT_EQ(canvas[0], 0.0f);
    EXPECT_FLOAT_EQ(canvas[1], 0.0f);
    // A shifted canvas: the conversions stay each other's inverse.
    const float shift[2] = {4.0f, -7.5f};
    context->SetCanvasShift(shift);
    // The viewport now starts at (10, 20), so an offset used in one direction and forgotten in the
    // other would show in the round trip.
    context->SetViewport(vk::RectF{10, 20, 200, 100});
    ASSERT_EQ(context->CanvasToScreen(vk::PointF{12.0f, -3.0f}, screen), 0);
    ASSERT_EQ(context->ScreenToCanvas(vk::PointF{screen[0], screen[1]}, canvas), 0);
    // A tolerance instead of equality, because the values pass through float arithmetic twice.
    EXPECT_NEAR(canvas[0], 12.0f, 1e-4);
    EXPECT_NEAR(canvas[1], -3.0f, 1e-4);

    context->SetScale(2.0f);
    context->SetViewport(vk::RectF{0, 0, 200, 100});
    vk::RectF visible{};
    ASSERT_EQ(context->GetVisibleCanvasRect(&visible), 0);
    // 200 pixels at scale 2 show 100 canvas units, and 100 pixels show 50.
    EXPECT_FLOAT_EQ(visible.width, 100.0f);
    EXPECT_FLOAT_EQ(visible.height, 50.0f);

    // A null out pointer is refused with a different code by each of these two methods, and
    // callers may compare the exact number.
    EXPECT_EQ(context->ScreenToCanvas(vk::PointF{0, 0}, nullptr), -7);
    EXPECT_EQ(context->GetScale(nullptr), -4);

    // The context names the magnifier, which is no data view.
    qvl::Ref<vk::IDataView> shown;
    ASSERT_EQ(context->GetDataView(shown.OutParam()), 0);
    EXPECT_TRUE(qvl::QueryRef<vk::IMagnifierView>(shown.Get()));
    EXPECT_FALSE(qvl::QueryRef<vk::IDataView2>(shown.Get()));
    // Compared as objects and not as addresses, since two interfaces of one object may have
    // different pointers.
    EXPECT_TRUE(qvl::SameObject(shown.Get(), static_cast<vk::IMagnifierView*>(magnifier.Get())));
    // Used as the data view it is typed as, it has nothing to give.
    int sentinel = 0;
    // The out pointers start at a made-up address that is not null, so the checks below prove that
    // the failing calls clear them. The address itself is not read.
    vk::IData* data = reinterpret_cast<vk::IData*>(&sentinel);
    QWidget* widget = reinterpret_cast<QWidget*>(&sentinel);
    EXPECT_EQ(shown->GetData(&data), qvl::STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(shown->GetWidget(&widget), qvl::STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(widget, nullptr);
    EXPECT_EQ(shown->Activate(), qvl::STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(shown->Deactivate(), qvl::STATUS_NOT_IMPLEMENTED);
    // This reference has to go first, or the magnifier would outlive the next line. Afterwards the
    // context still answers with success, but hands out null, so it holds no reference of its own
    // to the magnifier.
    shown.Reset();
    magnifier.Reset();
    ASSERT_EQ(context->GetDataView(shown.OutParam()), 0);
    EXPECT_FALSE(shown);
}

TEST(MagnifierPasses, FollowTheViewsDisplayState)
{
    const vk::RectF frame{1, 1, 200, 100};
    // The frames are listed in the order in which they are drawn. Inverting swaps the two passes
    // of a double frame, {1, 2} becoming {2, 1}, and exchanges 4 and 5 in a single one. The list
    // kind does not depend on inverting. A mono value outside the known ones, here 7, gives no
    // pass and list kind 0.
    struct Case {
        bool stereo;
        int mono;
        bool invert;
        std::vector<int> frames;
        int listKind;
    } cases[] = {
        {true, 0, false, {1, 2}, 4},  {true, 0, true, {2, 1}, 4},  {false, 0, false, {4}, 1},
        {false, 0, true, {5}, 1},     {false, 1, false, {5}, 2},   {false, 1, true, {4}, 2},
        {false, 2, false, {4, 5}, 3}, {false, 2, true, {5, 4}, 3}, {false, 7, false, {}, 0},
    };
    for (const Case& c : cases) {
        const auto passes = CMagnifierViewWidget::PassesOf(c.stereo, c.mono, c.invert, frame);
        std::vector<int> frames;
        for (const auto& pass : passes)
            frames.push_back(pass.frame);
        EXPECT_EQ(frames, c.frames) << c.stereo << " " << c.mono << " " << c.invert;
        EXPECT_EQ(CMagnifierViewWidget::ImageListKindOf(c.stereo, c.mono), c.listKind);
    }
    // Two passes without stereo stand side by side: the frame is 200 wide from x = 1, so each half
    // is 100 wide and the second starts at 1 + 100 = 101.
    const auto both = CMagnifierViewWidget::PassesOf(false, 2, false, frame);
    EXPECT_FLOAT_EQ(both[0].rect.width, 100.0f);
    EXPECT_FLOAT_EQ(both[1].rect.x, 101.0f);
}

// Runs one widget through a chain of placements, in which each step relies on the geometry, the
// parent and the connection count that the steps before it left behind. Inserting a step changes
// the numbers further down.
TEST(MagnifierPlacement, SizesAndAlignsInItsParentAndFollowsItsResizes)
{
    LoupeImports imports;
    QWidget parent;
    parent.resize(800, 600);
    // Qt delivers the resize event of a visible widget at once, but holds back that of a hidden
    // one until it is shown. The checks after each resize below depend on this.
    parent.show();
    CMagnifierViewWidget widget(nullptr, nullptr, nullptr);
    // Without a view nothing attaches the widget, and nothing listens to
    // resizes until it is put into a parent.
    EXPECT_EQ(widget.ResizeListeners(), 0);
    widget.SetParentWidget(&parent);
    EXPECT_EQ(widget.ResizeListeners(), 1);
    // Mode 0 takes the size in pixels and mode 1 as a fraction of the parent. Corners keep a
    // margin of 5: at the top right x = 800 - 320 - 5 = 475, at the bottom left y = 600 - 240 - 5
    // = 355. The centre has no margin, (800 - 320) / 2 = 240, and alignment 0 means the origin.
    // Sizes are rounded before they are aligned, so 100.5 gives 101 and x = 694. A widget wider
    // than its parent sticks out on the left, 800 - 900 - 5 = -105.
    struct Case {
        int mode;
        int alignment;
        QSizeF size;
        QRect expected;
    } cases[] = {
        {0, 10, {320, 240}, {475, 5, 320, 240}},    {0, 17, {320, 240}, {5, 355, 320, 240}},
        {0, 36, {320, 240}, {240, 180, 320, 240}},  {0, 0, {320, 240}, {0, 0, 320, 240}},
        {0, 10, {100.5, 99.4}, {694, 5, 101, 99}},  {0, 10, {900, 100}, {-105, 5, 900, 100}},
        {1, 36, {0.75, 0.75}, {100, 75, 600, 450}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(widget.SetGeometry(c.mode, c.alignment, c.size), 0);
        EXPECT_EQ(widget.geometry(), c.expected) << c.mode << " " << c.alignment;
    }
    // A refused call leaves the last accepted geometry in place, which the resizes below build on:
    // mode 1, centred, three quarters of the parent.
    EXPECT_EQ(widget.SetGeometry(2, 9, QSizeF(10, 10)), -7);
    EXPECT_EQ(widget.geometry(), QRect(100, 75, 600, 450));

    // Halves round up: 600.75 x 450.75.
    parent.resize(801, 601);
    // The parent's resize alone places the widget anew, from the mode, alignment and size it has
    // kept.
    EXPECT_EQ(widget.size(), QSize(601, 451));

    // Moving between parents keeps the shown state and watches only the new
    // parent; every attachment connects the resize signal once more.
    QWidget other;
    other.resize(400, 300);
    other.show();
    // Qt hides a widget when its parent changes, so the shown state has to be put back after every
    // move. That is what this and the later setVisible(false) test, one for each state.
    widget.setVisible(true);
    for (int i = 0; i < 3; ++i) {
        widget.SetParentWidget(&other);
        widget.SetParentWidget(&parent);
    }
    widget.SetParentWidget(&other);
    EXPECT_TRUE(widget.isVisibleTo(&other));
    // One connection from the first attachment, two from each of the three rounds and one from the
    // last move: 1 + 6 + 1 = 8.
    EXPECT_EQ(widget.ResizeListeners(), 8);
    // Three quarters of 400 x 300 is 300 x 225, and the centre lies at (400 - 300) / 2 = 50 and 75
    // / 2 = 37.5, rounded to 38.
    EXPECT_EQ(widget.geometry(), QRect(50, 38, 300, 225));
    // A resize of the parent left behind must have no effect, while the next one, of the current
    // parent, must.
    parent.resize(200, 200);
    EXPECT_EQ(widget.geometry(), QRect(50, 38, 300, 225));
    other.resize(800, 600);
    EXPECT_EQ(widget.geometry(), QRect(100, 75, 600, 450));
    widget.setVisible(false);
    widget.SetParentWidget(&parent);
    EXPECT_FALSE(widget.isVisibleTo(&parent));
}

TEST(MagnifierPlacement, PassesTheMouseOnToItsParentAndHidesTheCursorInItsOwnView)
{
    LoupeImports imports;
    qvl::Ref<CDataView> view = viewtest::NewView();
    CDataViewWidget* viewWidget = viewtest::ShowWidget(view.Get(), 800, 600);
    // A machine without an OpenGL window skips the test instead of failing it.
    if (viewWidget == nullptr)
        GTEST_SKIP() << "no OpenGL window";
    qvl::Ref<CMagnifierView> magnifier = NewMagnifier(AsView8(view.Get()));
    CMagnifierViewWidget* widget = magnifier->Widget();
    EXPECT_EQ(widget->parentWidget(), viewWidget);
    EXPECT_EQ(widget->cursor().shape(), Qt::BlankCursor);
    // The placement a magnifier starts with, before any SetGeometry: 320 x 240 at the top right
    // with the margin of 5.
    EXPECT_EQ(widget->geometry(), QRect(475, 5, 320, 240));

    // Notes where a press arrives and returns false, so that the event still goes on to the view's
    // widget.
    struct Catcher : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                at = static_cast<QMouseEvent*>(event)->pos();
            return false;
        }
        QPoint at{-1, -1};
    } catcher;
    viewWidget->installEventFilter(&catcher);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The position is translated into the parent's coordinates: (10, 20) in the magnifier, which
    // sits at (475, 5), becomes (485, 25).
    EXPECT_EQ(catcher.at, QPoint(485, 25));
    viewWidget->removeEventFilter(&catcher);

    QWidget elsewhere;
    elsewhere.setCursor(Qt::CrossCursor);
    magnifier->SetParentWidget(&elsewhere);
    // The blank cursor belongs to the magnifier's own view. In another parent the widget shows the
    // cursor of that parent.
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
    // Moved back because elsewhere is destroyed first at the end of the test, and Qt would delete
    // the magnifier's widget along with it.
    magnifier->SetParentWidget(viewWidget);
}

// Counts the recorded events from step to step, so the order of the calls is part of the test. The
// last part deletes the widget under the magnifier to show which calls can do without it.
TEST(MagnifierView, AnnouncesEachSettingAndStoresAnyMagnification)
{
    LoupeImports imports;
    qvl::Ref<CDataView> view = viewtest::NewView();
    qvl::Ref<CMagnifierView> magnifier = NewMagnifier(AsView8(view.Get()));
    qvl::Ref<CRecorder> recorder(new CRecorder);
    // True as the last argument registers the recorder for the event; the same calls with false at
    // the end take it off again.
    magnifier->MagnificationChanged(recorder.Get(), 0, true);
    magnifier->MagnifierShiftChanged(recorder.Get(), 0, true);
    magnifier->ParentWidgetChanged(recorder.Get(), 0, true);
    magnifier->VisibilityChanged(recorder.Get(), 0, true);

    // The variables start at values that differ from the expected defaults, so a getter that
    // writes nothing would be noticed.
    float magnification = 0.0f;
    float shift[2] = {-1.0f, -1.0f};
    bool visible = true;
    magnifier->GetMagnification(&magnification);
    magnifier->GetMagnifierShift(shift);
    magnifier->IsVisible(&visible);
    EXPECT_EQ(magnification, 2.0f);
    EXPECT_EQ(shift[0], 0.0f);
    EXPECT_FALSE(visible);

    // The factor is 2 already, yet setting it again is announced: the setter does not compare with
    // the old value.
    ASSERT_EQ(magnifier->SetMagnification(2.0f), 0);
    ASSERT_EQ(recorder->events.size(), 1u);
    float fired = 0.0f;
    qvl::QueryRef<qvl::IVariant>(recorder->arguments[0].Get())->GetFloat(&fired);
    EXPECT_EQ(fired, 2.0f);
    // Any factor is stored and reported back without a test: zero, negative
    // ones, even NaN.
    for (float accepted : {0.0f, -1.5f}) {
        EXPECT_EQ(magnifier->SetMagnification(accepted), 0) << accepted;
        magnifier->GetMagnification(&magnification);
        EXPECT_EQ(magnification, accepted);
    }
    // One event from the repeated 2 and one for each of the two factors in the loop. NaN and the
    // return to 2 then make it five.
    EXPECT_EQ(recorder->events.size(), 3u);
    EXPECT_EQ(magnifier->SetMagnification(std::numeric_limits<float>::quiet_NaN()), 0);
    magnifier->GetMagnification(&magnification);
    EXPECT_TRUE(std::isnan(magnification));
    ASSERT_EQ(magnifier->SetMagnification(2.0f), 0);
    EXPECT_EQ(recorder->events.size(), 5u);

    const float moved[2] = {3.5f, -2.0f};
    ASSERT_EQ(magnifier->SetMagnifierShift(moved), 0);
    ASSERT_EQ(recorder->events.back(), "MagnifierShiftChanged");
    // The shift travels as a map with the doubles x and y. Both numbers can be held exactly in a
    // float, so they may be compared for equality.
    qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(recorder->arguments.back().Get());
    ASSERT_TRUE(map);
    double x = 0.0, y = 0.0;
    map->GetDouble("x", &x);
    map->GetDouble("y", &y);
    EXPECT_EQ(x, 3.5);
    EXPECT_EQ(y, -2.0);
    EXPECT_EQ(magnifier->SetMagnifierShift(nullptr), -4);

    // Three calls that change nothing: the parent it has already, a null parent and an unknown
    // size mode. The first succeeds and the other two fail, but none of them is announced.
    const size_t before = recorder->events.size();
    EXPECT_EQ(magnifier->SetParentWidget(magnifier->Widget()->parentWidget()), 0);
    EXPECT_EQ(magnifier->SetParentWidget(nullptr), -4);
    const float size[2] = {10, 10};
    EXPECT_EQ(magnifier->SetGeometry(5, 10, size), -7);
    EXPECT_EQ(recorder->events.size(), before);

    // Qt deletes the widget with its parent: the settings live on.
    // The setters that still work say that there is nothing to repaint, and
    // a null out pointer of GetDataView is refused without a line.
    delete magnifier->Widget();
    // Visibility belongs to the widget, so this setter fails without one and announces nothing,
    // unlike the two that follow.
    EXPECT_EQ(magnifier->SetVisible(true), -7);
    EXPECT_EQ(recorder->events.size(), before);
    testing::internal::CaptureStdout();
    EXPECT_EQ(magnifier->SetMagnification(3.0f), 0);
    EXPECT_EQ(magnifier->SetMagnifierShift(moved), 0);
    EXPECT_EQ(magnifier->GetDataView(nullptr), -4);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Both settings are announced although there is no widget left to repaint.
    EXPECT_EQ(recorder->events.size(), before + 2);
    magnifier->GetMagnification(&magnification);
    EXPECT_EQ(magnification, 3.0f);
    std::istringstream lines(printed);
    std::vector<std::string> macros;
    // Cuts each printed line at its first colon, which leaves the macro's name and makes the test
    // independent of the rest of the message.
    for (std::string line; std::getline(lines, line);)
        macros.push_back(line.substr(0, line.find(':')));
    // One line from each of the two setters; the refused null pointer adds none.
    EXPECT_EQ(macros, (std::vector<std::string>{"QVL_CHECK_PRECOND", "QVL_CHECK_PRECOND"})) << printed;
    qvl::Ref<vk::IDataView> shown;
    // The view still exists, but without the widget the magnifier can no longer name it. The code
    // differs from the -4 given for a null pointer or for a view that is gone.
    EXPECT_EQ(magnifier->GetDataView(shown.OutParam()), -7);

    qvl::Ref<qvl::IUserDataContainer> userData = qvl::QueryRef<qvl::IUserDataContainer>(magnifier.Get());
    EXPECT_TRUE(userData);
    magnifier->MagnificationChanged(recorder.Get(), 0, false);
    magnifier->MagnifierShiftChanged(recorder.Get(), 0, false);
    magnifier->ParentWidgetChanged(recorder.Get(), 0, false);
    magnifier->VisibilityChanged(recorder.Get(), 0, false);
}

// A view at scale 1.5 and shift (10, 20) with one layer, seen through a magnifier at its default
// magnification 2 and shift (4, 5). The expected scales and shifts in the tests are worked out
// from these numbers.
class MagnifiedDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = viewtest::NewView();
        viewWidget = viewtest::ShowWidget(view.Get(), 800, 600);
        // A skip in SetUp keeps the test's body from running, so the bodies can use the members
        // without testing them for null.
        if (viewWidget == nullptr)
            GTEST_SKIP() << "no OpenGL window";
        layer = viewtest::MakeLayer("stone", vk::RectF{-50, -50, 100, 100});
        view->AddLayer(layer.Get());
        view->SetScale(1.5f);
        const float shift[2] = {10.0f, 20.0f};
        view->SetCanvasShift(shift);
        magnifier = NewMagnifier(AsView8(view.Get()));
        // A new magnifier is hidden and has to be shown before it can paint.
        magnifier->SetVisible(true);
        const float centre[2] = {4.0f, 5.0f};
        magnifier->SetMagnifierShift(centre);
        Paint();
    }
    // The condition is never true, so events are processed for the whole time limit and queued
    // repaints and notifications arrive first. updateGL then paints at once instead of scheduling
    // a repaint.
    void Paint()
    {
        ProcessUntil([] { return false; }, 100);
        magnifier->Widget()->updateGL();
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // magnifier goes before its view and the imports are released at the very end.
    LoupeImports imports;
    qvl::Ref<CDataView> view;
    CDataViewWidget* viewWidget = nullptr;
    qvl::Ref<viewtest::CTestLayer> layer;
    qvl::Ref<CMagnifierView> magnifier;
};

TEST_F(MagnifiedDrawing, DrawsTheViewEnlargedAroundTheMagnifierShiftAndReusesWhatHolds)
{
    CMagnifierViewWidget* widget = magnifier->Widget();
    ASSERT_NE(widget->StereoOut(), nullptr);
    // The view's scale times the magnification, 1.5 * 2 = 3. The shift is the view's less the
    // magnifier's: 10 - 4 = 6 and 20 - 5 = 15.
    EXPECT_FLOAT_EQ(widget->LastScale(), 3.0f);
    EXPECT_FLOAT_EQ(widget->LastShift()[0], 6.0f);
    EXPECT_FLOAT_EQ(widget->LastShift()[1], 15.0f);
    EXPECT_GT(layer->framesHandedBack, 0);

    // Nothing changed: the cache serves the layer.
    const int renders = layer->renders;
    Paint();
    EXPECT_EQ(layer->renders, renders);

    // A layer that announces a change from another thread: only the cache
    // entry goes there; the repaint reaches the widget on its own thread.
    std::thread([this] {
        view->Events().Fire(vk::IDataView2::IID(), "LayerUpdated", static_cast<vk::IInternalDataView*>(view.Get()),
                            static_cast<vk::IDataViewLayer*>(layer.Get()));
    }).join();
    // The thread has been joined, so the event has been fired by now, and Paint gives the repaint
    // time to reach the widget's own thread.
    Paint();
    // Asks for more renders and not for an exact number, since a frame can consist of more than
    // one pass.
    EXPECT_GT(layer->renders, renders);

    // A new magnification draws anew with the new scale.
    const int before = layer->renders;
    magnifier->SetMagnification(4.0f);
    Paint();
    // 1.5 * 4 = 6.
    EXPECT_FLOAT_EQ(widget->LastScale(), 6.0f);
    EXPECT_GT(layer->renders, before);
}

TEST_F(MagnifiedDrawing, FollowsTheViewsStereoModeAndSwitchesItsOverlayListOn)
{
    stereoout::IStereoOut1* out = magnifier->Widget()->StereoOut();
    ASSERT_NE(out, nullptr);
    qvl::Ref<qvl::ICollection> overlays;
    ASSERT_EQ(view->GetOverlays(overlays.OutParam()), 0);
    bool notifying = false;
    qvl::QueryRef<qvl::ICollection2>(overlays.Get())->GetNotificationsEnabled(&notifying);
    EXPECT_TRUE(notifying);

    // Fires the view's event directly, with an argument of the test's choice, so that an
    // unsuitable argument can be sent as well.
    auto fire = [this](qvl::IObject* argument) {
        view->Events().Fire(vk::IDataView2::IID(), "StereoModeChanged", static_cast<vk::IInternalDataView*>(view.Get()),
                            argument);
    };
    int mode = -1;
    out->GetStereoMode(&mode);
    // If mode 1 were set already, the wait at the end would succeed without anything having
    // happened.
    ASSERT_NE(mode, 1);
    // An argument that is no variant changes nothing; a variant of 1 sets
    // mode 1 once its notification has been handled.
    const int before = mode;
    fire(static_cast<vk::IDataViewLayer*>(layer.Get()));
    // Delivers the queued notification first. Without this an unchanged mode could simply mean
    // that the event had not arrived yet.
    qvl::PumpNotificationMessages();
    out->GetStereoMode(&mode);
    EXPECT_EQ(mode, before);
    qvl::Ref<qvl::IVariant> one;
    viewtest::TheServices().variants->CreateInt(1, one.OutParam());
    fire(one.Get());
    // Notifications are pumped on every turn, because the mode changes after the event has been
    // handled and not inside fire. A mode that stays as it was ends in a failed expectation when
    // the time runs out.
    EXPECT_TRUE(ProcessUntil([&] {
        qvl::PumpNotificationMessages();
        out->GetStereoMode(&mode);
        return mode == 1;
    }));
}

// A picture longer than the GL's textures: the magnifier shows the mark at
// each end of it, magnified, as the view shows it whole.
TEST_F(MagnifiedDrawing, ShowsBothEndsOfAPictureLongerThanTheTextureLimit)
{
    GLint limit = 0;
    // glGetIntegerv asks the current context, so the widget's own has to be made current first.
    magnifier->Widget()->makeCurrent();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // Longer than the limit whatever the limit is: 16384 gives 20480, while 8192 would give 10240
    // and so the minimum of 20000 is used.
    const int length = std::max(20000, limit + limit / 4);
    // Red over its first hundred columns, blue over its last hundred, grey
    // between, on the canvas one unit a pixel.
    qvl::Ref<viewtest::CTestLayer> longLayer =
        viewtest::MakeLayer("long", vk::RectF{-length / 2.0f, -4, float(length), 8}, {128, 128, 128, 255});
    // The pixels are written between lock and unlock, and before the layer is added, so no frame
    // can show a half-painted picture.
    longLayer->leftPicture->LockForWrite();
    auto* pixels = static_cast<uint8_t*>(longLayer->leftPicture->GetData());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 100; ++x) {
            // Four bytes a pixel and length pixels a row. For x = 0 in row 1 the start is pixel
            // length and the end is pixel 2 * length - 1, so the two marks grow inwards from both
            // ends. Alpha is left at the 255 of the fill.
            uint8_t* start = pixels + (static_cast<size_t>(y) * length + x) * 4;
            uint8_t* end = pixels + (static_cast<size_t>(y) * length + length - 1 - x) * 4;
            start[0] = 255, start[1] = start[2] = 0;
            end[2] = 255, end[0] = end[1] = 0;
        }
    longLayer->leftPicture->Unlock();
    view->RemoveLayer(layer.Get());
    view->AddLayer(longLayer.Get());
    const float noShift[2] = {0.0f, 0.0f};
    // With no shift and scale 1 a canvas unit is one pixel of the view and two of the magnifier,
    // so the expected places follow from the length alone.
    view->SetCanvasShift(noShift);
    view->SetScale(1.0f);
    struct Case {
        float x;
        QRgb colour;
    };
    // Aims at the middle of each mark, 50 columns in from the end: for a length of 20480 that is x
    // = -10190 and 10190. Enlarged twice, a mark of 100 columns covers 200 pixels around the
    // centre, so rounding cannot miss it.
    for (const Case& c : {Case{-length / 2.0f + 50, qRgb(255, 0, 0)}, Case{0, qRgb(128, 128, 128)},
                          Case{length / 2.0f - 50, qRgb(0, 0, 255)}}) {
        const float centre[2] = {c.x, 0.0f};
        magnifier->SetMagnifierShift(centre);
        CMagnifierViewWidget* widget = magnifier->Widget();
        widget->updateGL();
        const QImage shot = widget->grabFrameBuffer();
        // The canvas point given as the magnifier shift appears at the centre of the shot. The
        // mask leaves the alpha byte out of the comparison.
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF, c.colour & 0xFFFFFF) << c.x;
    }
}

// Having nothing to show counts as success: the widget answers with 0 and a null view instead of
// an error.
TEST(MagnifierWidget, WithoutAViewItHasNoParentAndDrawsNothing)
{
    LoupeImports imports;
    // Created with new because the widget counts its references and deletes itself with the last
    // one.
    CMagnifierViewWidget* widget = new CMagnifierViewWidget(nullptr, nullptr);
    EXPECT_EQ(widget->parentWidget(), nullptr);
    qvl::Ref<vk::IDataView8> shown;
    EXPECT_EQ(widget->GetDataView(shown.OutParam()), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(widget->RenderMagnified(vk::RectF{1, 1, 318, 238}), 0);
    EXPECT_EQ(widget->GetRefCount(), 1);
    // The release of the last reference deletes the widget.
    QPointer<CMagnifierViewWidget> watched(widget);
    EXPECT_EQ(widget->Release(), 0);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(MagnifiedDrawing, DrawsNothingOnceTheViewIsGone)
{
    CMagnifierViewWidget* widget = magnifier->Widget();
    widget->setParent(nullptr);  // keep it when the view's widget goes
    widget->show();
    // The last reference to the view. Neither the magnifier nor its widget holds one, so the view
    // really goes here.
    view.Reset();
    const int renders = layer->renders;
    // Still a success, as for a widget that had no view from the start; the unchanged render count
    // shows that the layer was left alone.
    EXPECT_EQ(widget->RenderMagnified(vk::RectF{1, 1, 318, 238}), 0);
    EXPECT_EQ(layer->renders, renders);
    qvl::Ref<vk::IDataView> shown;
    // The widget is still there and the view is not, which gives -4 and not the -7 of a missing
    // widget.
    EXPECT_EQ(magnifier->GetDataView(shown.OutParam()), -4);
}
