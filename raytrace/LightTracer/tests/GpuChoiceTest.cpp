// The GPU of a standalone context: every device is logged, and the last one whose
// name lacks "Quadro" is chosen.
#include "GlContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Device names in index order with the index expected back, or -1 when no device qualifies.
struct GpuCase {
    std::vector<std::string> names;
    int chosen;
};

class GpuChoiceTest : public ::testing::TestWithParam<GpuCase> {};

TEST_P(GpuChoiceTest, LastDeviceWithoutQuadroWins)
{
    EXPECT_EQ(gem::ChoosePreferredGpu(GetParam().names), GetParam().chosen);
}

// An empty list and a list of only Quadro devices both give -1. With two acceptable devices the
// higher index wins, so the search does not stop at the first match.
INSTANTIATE_TEST_SUITE_P(Names, GpuChoiceTest,
                         ::testing::Values(GpuCase{{}, -1}, GpuCase{{"NVIDIA Quadro K5000"}, -1},
                                           GpuCase{{"NVIDIA GeForce GTX 680", "NVIDIA Quadro K5000"}, 0},
                                           GpuCase{{"NVIDIA GeForce GTX 680", "NVIDIA GeForce GTX 1080"}, 1},
                                           GpuCase{{"NVIDIA Quadro K5000", "nvidia quadro k2000"},
                                                   1},  // the word is case-sensitive
                                           GpuCase{{"Quadro", "Quadro", "Quadro"}, -1}));

// The returned index is ignored here. The log must also name the rejected device, one line each,
// with indices from 0.
TEST(GpuChoiceLogTest, EveryDeviceIsLoggedByIndexAndName)
{
    testing::internal::CaptureStdout();
    gem::ChoosePreferredGpu({"NVIDIA Quadro K5000", "NVIDIA GeForce GTX 680"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "GPU 0: NVIDIA Quadro K5000 offline\nGPU 1: NVIDIA GeForce GTX 680 offline\n");
}

TEST(GpuChoiceLogTest, AStandaloneContextNamesTheDevicesItChoseFrom)
{
    testing::internal::CaptureStdout();
    std::string error;
    auto context = gem::CreateSurfacelessContext(error);
    // Ends the capture before any assertion can leave the test, and keeps the log for the failure
    // message.
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(context) << error;
    EXPECT_NE(log.find("GPU 0: "), std::string::npos) << log;
    // Declared after context, so it is destroyed first, while the context it refers to still
    // exists.
    gem::ScopedContext scope(context.get());
    EXPECT_TRUE(scope.Ok());
}

}  // namespace
