// The video mouse navigation over a layer that counts the states applied to
// it: a drag that starts on a paused movie leaves its state alone, a playing
// one is paused, and a turn of the wheel is taken once the frame is stepped,
// whatever the layer answers.
#include "TestApplication.h"
#include "VideoDoubles.h"
#include "VideoMouseNavigationInstrument.h"
#include "ViewInput.h"

#include <gtest/gtest.h>

namespace {

using namespace cliptest;

TEST(MouseNavigation, AppliesAStateOnlyWhereItChangesOne)
{
    TestApplication();
    Ref<CVideoMouseNavigationInstrument> instrument;
    CVideoMouseNavigationInstrument::GetInstance(&instrument);
    enum { WHEEL = 0, DRAG_START = 5 };
    const struct {
        const char* name;
        bool playing;
        bool refuse;
        int kind;
        int modifiers;
        int applied;  // states applied to the layer
        bool handled;
        int frame;  // the movie's frame afterwards, from frame 5
        bool playingAfter;
    } cases[] = {
        {"drag start on a paused movie", false, false, DRAG_START, 0, 0, true, 5, false},
        {"drag start on a playing movie", true, false, DRAG_START, 0, 1, true, 5, false},
        {"wheel on a layer that refuses the state", false, true, WHEEL, 0, 1, true, 5, false},
        {"wheel on a layer that takes the state", false, false, WHEEL, 0, 1, true, 6, false},
        {"wheel with Ctrl held", false, false, WHEEL, vk::MODIFIER_CTRL, 0, false, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CController> movie = Movie(100, 5, c.playing);
        Ref<CLayer> layer(new CLayer(movie.Get()));
        layer->refuse = c.refuse;
        instrument->SetVideoLayer(layer.Get());
        toolstest::CViewInput input(nullptr, c.kind, c.kind == WHEEL ? 0 : vk::BUTTON_LEFT);
        input.modifiers = c.modifiers;
        if (c.kind == WHEEL)
            EXPECT_EQ(instrument->OnMouseWheelEvent(input.Wheel(), nullptr), 0);
        else
            EXPECT_EQ(instrument->OnMouseEvent(input.Mouse(), nullptr), 0);
        EXPECT_EQ(layer->applied, c.applied);
        EXPECT_EQ(input.handled, c.handled);
        EXPECT_EQ(movie->GetFrameIndex(), c.frame);
        EXPECT_EQ(movie->state->GetPlay(), c.playingAfter);
        // A drag ends as it started, for the next case.
        toolstest::CViewInput end(nullptr, 7, 0);
        instrument->OnMouseEvent(end.Mouse(), nullptr);
    }
    instrument->SetVideoLayer(nullptr);

    // Without a layer the mouse is refused, the check naming the instrument.
    testing::internal::CaptureStdout();
    toolstest::CViewInput move(nullptr, 6, vk::BUTTON_LEFT);
    EXPECT_EQ(instrument->OnMouseEvent(move.Mouse(), nullptr), -4);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find(
                  "QVL_RETURN_EPOINTER_IF_NULL: [src/CVideoMouseNavigationInstrument:"),
              0u);
}

}  // namespace
