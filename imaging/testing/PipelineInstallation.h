// The real program with every plug-in the build made and the pipeline driver,
// in a folder of its own, with the pictures of make_pipeline_fixtures.py.
#pragma once

#include "Installation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace pipelinetest {

// The text after "REPORT <key> " in the program's output.
inline std::string Report(const std::string& output, const std::string& key)
{
    std::istringstream lines(output);
    const std::string head = "REPORT " + key + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(head, 0) == 0)
            return line.substr(head.size());
    return "<missing>";
}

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
        return qvltest::RunCommand("cd '" + root + "' && env XDG_CONFIG_HOME='" + root + "/config' TMPDIR='" + root +
                                   "/tmp' PIPELINE_SCENARIO=" + scenario + " timeout -k 5 60 ./FacetDesk '" + root +
                                   "/" + file + "' 2>&1");
    }
};

}  // namespace pipelinetest
