// The real program with every plug-in the build made and the pipeline driver,
// in a folder of its own, with the pictures of make_pipeline_fixtures.py.
#pragma once

#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace pipelinetest {

using qvltest::Report;

class PipelineInstallation : public qvltest::Installation {
public:
    explicit PipelineInstallation(const std::string& name)
        : qvltest::Installation(std::filesystem::path(::testing::TempDir()) / ("pipeline-" + name))
    {
        std::filesystem::create_directories(Root() / "config");
        std::filesystem::create_directories(Root() / "tmp");
        AddAllPlugins();
        AddFixture(PIPELINE_FIXTURE_DIR, "PipelineDriver");
        AddLibrary("FacetDesk.qvlconfig.xml");
        const std::string make = "python3 '" PIPELINE_FIXTURE_SCRIPT "' '" + Root().string() + "'";
        EXPECT_EQ(std::system(make.c_str()), 0) << make;
    }

    qvltest::CommandResult Run(const std::string& scenario, const std::string& file) const
    {
        const std::string root = Root().string();
        // A loaded machine starts the whole program slowly.
        return RunInside("PIPELINE_SCENARIO=" + scenario, "'" + root + "/" + file + "'", 180);
    }
};

}  // namespace pipelinetest
