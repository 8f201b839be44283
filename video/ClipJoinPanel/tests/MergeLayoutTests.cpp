// The merged movie's sizes over the grids and sources the dialog offers,
// and the inputs that can make no picture.
#include "MergeLayout.h"
#include "MergerState.h"

#include <gtest/gtest.h>

#include <unistd.h>

// Checks ComputeMergeLayout against tables of worked cases: inputs that give a picture are
// compared by content size, output size and cell scale, and the rest must be refused. The
// remaining tests cover what surrounds a merge, the process's memory reading and the error texts.
// The tests share no state, and each table row carries a name that is printed when it fails.
TEST(MergeLayout, SizesFollowTheGridTheSplitTypeAndTheRequestedHeight)
{
    // The input lists split type, source width and height, columns, rows and requested height,
    // then the 16:9 squeeze and natural size flags.
    struct Case {
        const char* name;
        MergeLayoutInput in;
        int w, h, outW, outH;
        double scale;
    };
    // In the first row, half of 1920 is 960 per eye, two columns make 1920, and both eyes make
    // 3840. In the 3x1 row each eye has 1280 for three cells, so a cell is 426 whole pixels wide
    // and the scale 426 / 960.
    const std::vector<Case> cases = {
        {"side by side 2x1 natural", {1, 1920, 1080, 2, 1, 0, false, true}, 3840, 1080, 3840, 1080, 1.0},
        // 853 made even.
        {"mono 1280x720 at 480", {0, 1280, 720, 1, 1, 480, false, false}, 854, 480, 854, 480, 480.0 / 720},
        {"side by side 16:9 natural", {1, 1920, 1080, 1, 1, 0, true, true}, 1920, 1080, 1920, 1080, 1.0},
        {"side by side 16:9 at 720", {1, 1920, 1080, 1, 1, 720, true, false}, 1280, 720, 1280, 720, 640.0 / 960},
        // Refitted to 16:9 at 720 rows, letter-boxed.
        {"side by side 3x1 16:9 at 720", {1, 1920, 1080, 3, 1, 720, true, false}, 2560, 480, 1280, 720, 426.0 / 960},
        // Mono ignores the squeeze.
        {"mono 16:9 ignored", {0, 320, 240, 2, 2, 240, true, false}, 320, 240, 320, 240, 0.5},
        {"frame shift 2x2 natural", {2, 320, 240, 2, 2, 0, false, true}, 1280, 480, 1280, 480, 1.0},
    };
    for (const Case& c : cases) {
        MergeLayout layout;
        // A refusal ends the whole test here, since the layout would hold nothing worth comparing.
        ASSERT_TRUE(ComputeMergeLayout(c.in, &layout)) << c.name;
        EXPECT_EQ(layout.contentWidth, c.w) << c.name;
        EXPECT_EQ(layout.contentHeight, c.h) << c.name;
        EXPECT_EQ(layout.outputWidth, c.outW) << c.name;
        EXPECT_EQ(layout.outputHeight, c.outH) << c.name;
        EXPECT_NEAR(layout.cellScale, c.scale, 1e-9) << c.name;
    }
}

TEST(MergeLayout, InputsThatMakeNoPictureAreRefused)
{
    struct Case {
        const char* name;
        MergeLayoutInput in;
    };
    // Height 0 is refused here because the natural size flag is off; the table above accepts it
    // with the flag on. A side by side source one pixel wide has no whole pixel for each eye.
    const std::vector<Case> cases = {
        {"no columns", {0, 320, 240, 0, 1, 240, false, false}},
        {"no rows", {0, 320, 240, 1, 0, 240, false, false}},
        {"split type 3", {3, 320, 240, 1, 1, 240, false, false}},
        {"height 0", {0, 320, 240, 1, 1, 0, false, false}},
        {"height 0 squeezed", {1, 640, 240, 1, 1, 0, true, false}},
        {"no source", {0, 0, 0, 1, 1, 240, false, false}},
        {"side by side one pixel wide", {1, 1, 240, 1, 1, 240, false, false}},
    };
    for (const Case& c : cases) {
        MergeLayout layout;
        EXPECT_FALSE(ComputeMergeLayout(c.in, &layout)) << c.name;
    }
}

TEST(MergeLayout, TheWorkingSetIsTheProcesssResidentMemory)
{
    // The budget is what 1 GiB leaves beside it; a process that is not there
    // holds nothing.
    EXPECT_GT(GetProcessWorkingSet(::getpid()), 0u);
    // This holds only while the test process itself stays below the limit.
    EXPECT_LT(GetProcessWorkingSet(::getpid()), kMergeMemoryLimit);
    EXPECT_EQ(GetProcessWorkingSet(-1), 0u);
}

TEST(MergerErrors, EachReasonHasItsTextAndUnknownValuesOneForAll)
{
    EXPECT_EQ(GetMergerErrorText(ME_DIFFERENT_FRAME_COUNTS), "Movies have different frames number");
    EXPECT_EQ(GetMergerErrorText(ME_USER_TERMINATED), "User terminated execution");
    EXPECT_EQ(GetMergerErrorText(11), "Unknown internal error. Please contact the developers");
    EXPECT_EQ(GetMergerErrorText(-1), "Unknown internal error. Please contact the developers");
}
