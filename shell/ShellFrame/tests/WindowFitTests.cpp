// The stored window rectangle fitted to the screen's free area, case by case.
#include "MainFrame.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, StoredGeometryIsShrunkAndMovedOntoTheFreeArea)
{
    const QRect free(0, 30, 1600, 970);
    struct Case {
        const char* label;
        QRect stored;
        QRect fitted;
    } cases[] = {
        {"fits already", QRect(140, 90, 1150, 720), QRect(140, 90, 1150, 720)},
        {"huge", QRect(50, 40, 100000, 100000), QRect(0, 30, 1600, 970)},
        {"too wide only", QRect(100, 100, 5000, 500), QRect(0, 100, 1600, 500)},
        {"hangs over the right edge", QRect(1500, 100, 400, 300), QRect(1200, 100, 400, 300)},
        {"left of and above the screen", QRect(-900, -900, 800, 600), QRect(0, 30, 800, 600)},
        {"far below", QRect(10, 90000, 800, 600), QRect(10, 400, 800, 600)},
        {"no size", QRect(10, 40, 0, 0), QRect(10, 40, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VKServerMainFrame::FitToScreen(c.stored, free), c.fitted) << c.label;
    EXPECT_EQ(VKServerMainFrame::FitToScreen(QRect(5, 5, 9, 9), QRect()), QRect(5, 5, 9, 9)) << "no screen area";
}

}  // namespace
