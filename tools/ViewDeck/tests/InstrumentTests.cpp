// The pan and zoom instruments on a real data view, fed the view's own
// mouse events and pass contexts as the instruments server hands them on.
#include "ViewDeckRig.h"

#include "ViewPanInstrument.h"
#include "ViewZoomInstrument.h"
#include "views/DataViewContext.h"
#include "views/MouseEvent.h"

#include <gtest/gtest.h>

using namespace viewdecktest;

namespace {

// Drives the pan and zoom instruments with hand-built mouse events and reads the outcome back from
// the view through Scale() and Shift(). Send() wraps one event and one pass context, hands both to
// the instrument and returns the event's handled flag. A gesture takes several calls in order:
// kind 5 begins a drag, 6 moves it and 7 ends it, while kind 1 is a plain click. The instrument
// carries the drag from one call to the next, so a gesture has to go to the same object
// throughout.
class InstrumentTest : public ShownView {
protected:
    // One mouse event of the view; true when the instrument handled it.
    template <class Instrument>
    bool Send(Instrument& instrument, int kind, int x, int y, int buttons = vk::BUTTON_LEFT, int modifiers = 0)
    {
        // The event gets the addresses of Send's own parameters, which stay valid until Send
        // returns.
        qvl::Ref<CMouseEvent> event(
            new CMouseEvent(static_cast<vk::IInternalDataView*>(view.Get()), &x, &y, &buttons, &modifiers, kind));
        int viewport[4] = {0, 0, 0, 0};
        View()->GetViewport(nullptr, viewport);
        qvl::Ref<CDataViewContext> context(new CDataViewContext(
            View(), vk::PASS_NONE, 0,
            vk::RectF{float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3])}));
        instrument.OnMouseEvent(event.Get(), context.Get());
        // The flag starts anew with each event, so the result speaks for this call alone and not
        // for the whole gesture.
        return event->IsHandled();
    }
    int ViewportWidth()
    {
        int viewport[4] = {0, 0, 0, 0};
        View()->GetViewport(nullptr, viewport);
        // Element 2 of the viewport is its width and element 3 its height; expected scales are
        // worked out from these because the window's real size is not fixed here.
        return viewport[2];
    }
    int ViewportHeight()
    {
        int viewport[4] = {0, 0, 0, 0};
        View()->GetViewport(nullptr, viewport);
        return viewport[3];
    }

    // The test framework builds a new fixture for each test, so no drag left open in one test
    // reaches the next.
    qvl::Ref<CViewPanInstrument> pan{new CViewPanInstrument};
    qvl::Ref<CViewZoomInstrument> zoom{new CViewZoomInstrument};
};

TEST_F(InstrumentTest, PanDragMovesTheCanvasWithTheMouse)
{
    View()->SetScale(2.0f);
    const QCursor* cursor = nullptr;
    EXPECT_TRUE(Send(*pan, 5, 100, 100));
    pan->GetCurrentCursor(&cursor);
    EXPECT_EQ(cursor->shape(), Qt::ClosedHandCursor);
    // Mouse pixels are divided by the scale: 50 pixels to the right at scale 2 shift the canvas by
    // 25 units.
    EXPECT_TRUE(Send(*pan, 6, 150, 100));
    EXPECT_FLOAT_EQ(Shift().first, 25.0f);
    // Only y changes here, so x must stay at 25 and not grow by another 25. Downward movement
    // counts negative: 50 pixels give -25.
    EXPECT_TRUE(Send(*pan, 6, 150, 150));
    EXPECT_FLOAT_EQ(Shift().first, 25.0f);
    EXPECT_FLOAT_EQ(Shift().second, -25.0f);
    EXPECT_TRUE(Send(*pan, 7, 150, 150));
    pan->GetCurrentCursor(&cursor);
    EXPECT_EQ(cursor->shape(), Qt::OpenHandCursor);
}

TEST_F(InstrumentTest, PanLeavesOtherButtonsAndModifiedDragsAlone)
{
    const std::pair<int, int> ignored[] = {{vk::BUTTON_LEFT, vk::MODIFIER_SHIFT},
                                           {vk::BUTTON_LEFT, vk::MODIFIER_CTRL},
                                           {vk::BUTTON_LEFT, vk::MODIFIER_ALT},
                                           {vk::BUTTON_RIGHT, 0},
                                           {vk::BUTTON_MIDDLE, 0}};
    for (const auto& [buttons, modifiers] : ignored) {
        EXPECT_FALSE(Send(*pan, 5, 10, 10, buttons, modifiers));
        // The move follows the refused start, so a drag begun by mistake would show up as a shift
        // below.
        EXPECT_FALSE(Send(*pan, 6, 60, 60, buttons, modifiers));
    }
    EXPECT_EQ(Shift(), std::make_pair(0.0f, 0.0f));
    // Starts as true so that the false checked below can only come from the call.
    bool exclusive = true;
    EXPECT_EQ(pan->IsExclusiveFor(nullptr, &exclusive), 0);
    EXPECT_FALSE(exclusive);
    int order = 0;
    pan->GetOrder(&order);
    EXPECT_EQ(order, -100);
}

TEST_F(InstrumentTest, PanAndZoomAnswerTheirInstrumentVersionsNamesAndCursors)
{
    // Each case lists the interface ids the instrument must answer. Pan also answers versions 1
    // and 2 of the instrument interface, zoom the base one only, and neither answers 3 or 5.
    const struct {
        qvl::IObjectBase* instrument;
        std::vector<const char*> answered;
        const char* name;
        Qt::CursorShape cursor;
        int order;
    } cases[] = {
        {static_cast<vk::IGUIInstrument*>(pan.Get()),
         {vk::IGUIInstrument::IID(), vk::IGUIInstrument1::IID(), vk::IGUIInstrument2::IID(), qvl::IObject::IID(),
          qvl::IObjectBase::IID()},
         "Pan",
         Qt::OpenHandCursor,
         -100},
        {static_cast<vk::IGUIInstrument*>(zoom.Get()),
         {vk::IGUIInstrument::IID(), qvl::IObject::IID(), qvl::IObjectBase::IID()},
         "Zoom",
         Qt::CrossCursor,
         -100},
    };
    const char* every[] = {vk::IGUIInstrument::IID(),  vk::IGUIInstrument1::IID(), vk::IGUIInstrument2::IID(),
                           vk::IGUIInstrument3::IID(), vk::IGUIInstrument5::IID(), qvl::IObject::IID(),
                           qvl::IObjectBase::IID()};
    for (const auto& c : cases) {
        for (const char* id : every) {
            // Ids are compared as text, since equal ids need not share one address.
            const bool expected = std::find_if(c.answered.begin(), c.answered.end(),
                                               [&](const char* a) { return !strcmp(a, id); }) != c.answered.end();
            void* out = nullptr;
            const int result = c.instrument->QueryInterface(id, &out);
            EXPECT_EQ(expected ? 0 : -3, result) << c.name << " " << id;
            if (result == 0) {
                // All answered interfaces must share the address of the instrument interface,
                // because the test compares raw pointers.
                EXPECT_EQ(static_cast<void*>(c.instrument), out);
                // A successful query hands out a reference of its own, which is given back here to
                // keep the count level.
                c.instrument->Release();
            }
        }
        qvl::Ref<vk::IGUIInstrument> instrument = qvl::QueryRef<vk::IGUIInstrument>(c.instrument);
        ASSERT_TRUE(instrument);
        const QString* name = nullptr;
        const QCursor* cursor = nullptr;
        const QIcon* icon = nullptr;
        int order = 0;
        // These calls are asserted, not just expected, because the pointers they fill are
        // dereferenced below.
        ASSERT_EQ(0, instrument->GetName(&name));
        ASSERT_EQ(0, instrument->GetCursor(&cursor));
        ASSERT_EQ(0, instrument->GetIcon(&icon));
        ASSERT_EQ(0, instrument->GetOrder(&order));
        EXPECT_EQ(QString(c.name), *name);
        EXPECT_EQ(c.cursor, cursor->shape()) << c.name;
        EXPECT_FALSE(icon->isNull()) << c.name;
        EXPECT_EQ(c.order, order) << c.name;
        EXPECT_EQ(-7, instrument->GetName(nullptr));
    }
}

TEST_F(InstrumentTest, ZoomRectangleFillsTheViewAndIsCentred)
{
    // Both corners belong to the rectangle, so it measures 109 - 10 + 1 = 100 by 69 - 20 + 1 = 50
    // units. The temporary arrays live until the call has returned.
    zoom->ZoomToRect(View(), std::array<float, 2>{10.0f, 20.0f}.data(), std::array<float, 2>{109.0f, 69.0f}.data());
    const float expected = std::min(ViewportWidth() / 100.0f, ViewportHeight() / 50.0f);
    EXPECT_FLOAT_EQ(Scale(), expected);
    // The shift is the negated centre of the rectangle: (10 + 109) / 2 = 59.5 and (20 + 69) / 2 =
    // 44.5.
    EXPECT_FLOAT_EQ(Shift().first, -59.5f);
    EXPECT_FLOAT_EQ(Shift().second, -44.5f);
}

TEST_F(InstrumentTest, ZoomDragThatDidNotMoveZoomsToTheSmallerViewportSide)
{
    // A scale other than the expected result shows that the drag end really set a new one.
    View()->SetScale(1.5f);
    EXPECT_TRUE(Send(*zoom, 5, 200, 150));
    EXPECT_TRUE(zoom->IsDragging());
    EXPECT_TRUE(Send(*zoom, 7, 200, 150));
    EXPECT_FALSE(zoom->IsDragging());
    // A rectangle of no size counts as one canvas unit each way.
    EXPECT_FLOAT_EQ(Scale(), float(std::min(ViewportWidth(), ViewportHeight())));
}

TEST_F(InstrumentTest, ZoomIgnoresClicksStraysAndModifiedDrags)
{
    View()->SetScale(1.5f);
    // A plain click is swallowed and changes nothing; a drag end without a
    // start, or a drag begun with a modifier, zooms nothing either.
    EXPECT_TRUE(Send(*zoom, 1, 20, 20));
    // With no drag open the end is not even marked as handled, unlike the click before it.
    EXPECT_FALSE(Send(*zoom, 7, 300, 300));
    EXPECT_FALSE(Send(*zoom, 5, 20, 20, vk::BUTTON_LEFT, vk::MODIFIER_SHIFT));
    // Had the Shift drag been recorded, this end would zoom to a rectangle about 280 / 1.5 + 1 =
    // 187.7 units wide. Whether the event counts as handled is left open.
    Send(*zoom, 7, 300, 300);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    EXPECT_EQ(Shift(), std::make_pair(0.0f, 0.0f));
}

TEST_F(InstrumentTest, ZoomDragSetsNoLimitOnTheScale)
{
    View()->SetScale(10.0f);
    // 6 pixels at scale 10 are 0.6 canvas units: the rectangle fills the view
    // however far that zooms.
    Send(*zoom, 5, 200, 150);
    Send(*zoom, 6, 206, 156);
    Send(*zoom, 7, 206, 156);
    // The inclusive corner adds one unit to the 0.6, hence 1.6. The rectangle is square, so the
    // smaller viewport side decides.
    EXPECT_NEAR(Scale(), std::min(ViewportWidth(), ViewportHeight()) / 1.6f, 0.01f);

    // The whole widget at a small scale zooms out no further than the rectangle.
    View()->SetScale(0.05f);
    Send(*zoom, 5, 0, 0);
    // A viewport 400 pixels wide, for example, spans 399 / 0.05 + 1 = 7981 units, which gives a
    // scale of about 0.0501, well under the limit checked below.
    Send(*zoom, 6, ViewportWidth() - 1, ViewportHeight() - 1);
    Send(*zoom, 7, ViewportWidth() - 1, ViewportHeight() - 1);
    EXPECT_LT(Scale(), 0.1f);
}

}  // namespace
