// The RAW conversion mode menu and panel in the real program: a 16-bit image
// set made at test time, and the pipeline driver working the menu and sliders.
#include "PipelineInstallation.h"

#include <gtest/gtest.h>

using pipelinetest::Report;

TEST(RawTonePanelEndToEnd, ASixteenBitImageSetShowsTheMenuAndPanelAndKeepsEachConvertersParameters)
{
    pipelinetest::PipelineInstallation install("raw");
    const qvltest::CommandResult r = install.Run("raw", "raw/stone_0001.png");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const std::string menu = Report(r.output, "menu");
    EXPECT_EQ(menu.substr(0, menu.find(" bar=")), "Linear|sRGB|Gamma|Gamma+Contrast|Gamma+Curves checked=Gamma")
        << r.output;
    // "Processing" sits just before the Help menu.
    EXPECT_NE(menu.find("menuPipeline|menuHelp"), std::string::npos) << r.output;
    EXPECT_EQ(Report(r.output, "panel"), "Gamma|Target color space|Black level|White level|Bits|Auto Contrast|curve")
        << r.output;
    const std::string gamma = "id=com.velquor.vk.GammaRawConverterAlgorithm/1.0 gamma=2.5 black=7";
    EXPECT_EQ(Report(r.output, "edited"), gamma) << r.output;
    EXPECT_EQ(Report(r.output, "linear"), "panel=0 id=com.velquor.vk.LinearRawConverterAlgorithm/1.0") << r.output;
    EXPECT_EQ(Report(r.output, "restored"), gamma + " sliders=250,700") << r.output;
}
