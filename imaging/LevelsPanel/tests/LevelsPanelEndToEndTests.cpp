// The histogram panel in the real program: a stereo picture made at test
// time, and the pipeline driver reading the panel's values and lamps.
#include "PipelineInstallation.h"

#include <gtest/gtest.h>

using pipelinetest::Report;

TEST(LevelsPanelEndToEnd, AStereoPictureShowsTheHistogramOfBothEyesAndOfOne)
{
    pipelinetest::PipelineInstallation install("stereo");
    const qvltest::CommandResult r = install.Run("stereo", "stereo.pns");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // Left: a ramp from 0 to 255 across 200 columns, sampled at columns 0, 5,
    // ... 195 of 20 rows: 20 black samples, none white (column 195 is 249).
    // Right: flat 128. Both eyes: 20 black samples weighed against all
    // 40 000 pixels, 0.05 %: yellow (against the 1600 samples it would be
    // red); levels 0 to 249 span 97 %.
    EXPECT_EQ(Report(r.output, "both"), "Z=20:yellow S=0:green C=97%:green") << r.output;
    // The right eye alone: nothing clipped, no spread.
    EXPECT_EQ(Report(r.output, "right"), "Z=0:green S=0:green C=0%:red") << r.output;
}
