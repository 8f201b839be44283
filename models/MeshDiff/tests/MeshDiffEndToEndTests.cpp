// The model comparison in the real program: two STL cubes written at test
// time (10 mm and 10.2 mm), opened from the command line, put into one view
// and compared by a driver plug-in as a user would. The model added to the
// view comes first in its layer order and is the reference: the 10 mm cube.
#include "ComparisonModels.h"
#include "Installation.h"

#include <gtest/gtest.h>
#include <osgDB/WriteFile>

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Report(const std::string& output, const std::string& key)
{
    std::istringstream lines(output);
    const std::string head = "REPORT " + key + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(head, 0) == 0)
            return line.substr(head.size());
    return "<missing>";
}

TEST(MeshDiffEndToEnd, TwoStlModelsInOneViewAreComparedColouredAndProbed)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / "meshdiff-e2e");
    const fs::path root = install.Root();
    fs::create_directories(root / "config");
    fs::create_directories(root / "tmp");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(MESHDIFF_FIXTURE_DIR, "MeshDiffDriver");
    install.Write("FacetDesk.qvlconfig.xml", R"(<?xml version="1.0"?>
<qvlconfig version="1">
  <Link>
    <contract>com.velquor.general.qvl.ImageContract/1.0</contract>
    <id>com.velquor.general.qvl.GenericImageImplementation/1.0</id>
  </Link>
</qvlconfig>
)");
    fs::create_directories(MESHDIFF_ARTIFACT_DIR);
    const fs::path reference = root / "reference.stl";
    const fs::path compared = root / "compared.stl";
    ASSERT_TRUE(osgDB::writeNodeFile(*meshdiff::testing::Cube(10), reference.string()));
    ASSERT_TRUE(osgDB::writeNodeFile(*meshdiff::testing::Cube(10.2), compared.string()));

    const std::string r = root.string();
    const qvltest::CommandResult result = qvltest::RunCommand(
        "cd '" + r + "' && env XDG_CONFIG_HOME='" + r + "/config' TMPDIR='" + r + "/tmp' MESHDIFF_ARTIFACTS='" +
        MESHDIFF_ARTIFACT_DIR + "' timeout -k 5 110 ./FacetDesk '" + compared.string() + "' '" + reference.string() +
        "' 2>&1");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(Report(result.output, "layers"), "count=2") << result.output;
    EXPECT_EQ(Report(result.output, "panel"), "compare=1 reset=0") << result.output;
    EXPECT_EQ(Report(result.output, "compared"), "reset=1 painted=1 before=0 scale=1") << result.output;
    EXPECT_EQ(Report(result.output, "probe"), "markers=1 label=0.1000 mm") << result.output;
}

}  // namespace
