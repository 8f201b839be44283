// A stored window rectangle fitted to the screen's free area, case by case:
// the main window's geometry and the merge dialog's place share this rule.
#include <qvl/utils/QtUtils.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(WindowFit, StoredGeometryIsShrunkAndMovedOntoTheFreeArea)
{
    const QRect free(0, 30, 1600, 970);
    struct Case {
        const char* label;
        qint64 x, y, width, height;
        QRect fitted;
    } cases[] = {
        {"fits already", 140, 90, 1150, 720, QRect(140, 90, 1150, 720)},
        {"huge", 50, 40, 100000, 100000, QRect(0, 30, 1600, 970)},
        {"too wide only", 100, 100, 5000, 500, QRect(0, 100, 1600, 500)},
        {"hangs over the right edge", 1500, 100, 400, 300, QRect(1200, 100, 400, 300)},
        {"left of and above the screen", -900, -900, 800, 600, QRect(0, 30, 800, 600)},
        {"far below", 10, 90000, 800, 600, QRect(10, 400, 800, 600)},
        {"no size", 10, 40, 0, 0, QRect(10, 40, 1, 1)},
        // Corners as a settings file may hold them: the size of the right
        // and bottom edges at the lowest int, counted without overflow.
        {"negative size", 1000, 900, qint64(INT_MIN) - 1000 + 1, qint64(INT_MIN) - 900 + 1, QRect(1000, 900, 1, 1)},
        {"largest place and size", INT_MAX, INT_MAX, INT_MAX, INT_MAX, QRect(0, 30, 1600, 970)},
        {"lowest place", INT_MIN, INT_MIN, 800, 600, QRect(0, 30, 800, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtUtils::FitToScreen(c.x, c.y, c.width, c.height, free), c.fitted) << c.label;
    EXPECT_EQ(QtUtils::FitToScreen(5, 5, 9, 9, QRect()), QRect(5, 5, 9, 9)) << "no screen area";
    const QRect unbounded = QtUtils::FitToScreen(INT_MAX, INT_MIN, INT_MAX, -5, QRect());
    EXPECT_TRUE(unbounded.isValid()) << "no screen area, values far out of range";
    EXPECT_EQ(unbounded.height(), 1);
    EXPECT_LT(qint64(unbounded.right()), qint64(INT_MAX));
}

}  // namespace
