// A movie and its markup in one view of the real program under Xvfb: the
// contour layer is linked to the movie's layer and draws the contours of
// the frame the movie shows.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class MarkupInstallation : public qvltest::Installation {
public:
    explicit MarkupInstallation(const fs::path& root) : qvltest::Installation(root)
    {
        fs::create_directories(Root() / "config");
        fs::create_directories(Root() / "tmp");
        AddAllPlugins();
        AddFixture(QVL_FIXTURE_DIR, "MarkupDriver");
        // The wiring file FacetDesk ships, which names one implementation
        // where several plug-ins offer one.
        AddLibrary("FacetDesk.qvlconfig.xml");
    }
    qvltest::CommandResult Run(const std::string& args) const
    {
        // A busy machine may take minutes to start the program; the scenario
        // ends it as soon as it is done.
        return RunInside("XDG_CACHE_HOME='" + Root().string() + "/cache'", args, 300);
    }
};

TEST(MarkupEndToEnd, ContoursFollowTheFrameOfTheMovieBeneath)
{
    qvltest::ScratchFolder scratch{"markup-e2e"};
    MarkupInstallation install{scratch / "install"};
    const char* source = std::getenv("QVL_SOURCE_DIR");
    const std::string movie = (scratch / "index.mp4").string();
    ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + std::string(source != nullptr ? source : ".") +
                              "/data/ClipSource/tests/make_index_movie.py' '" + movie + "' 320 96 10 10")
                                 .c_str()));
    const qvltest::CommandResult run = install.Run("'" + movie + "'");
    auto reports = qvltest::LastReports(run.output);
    ASSERT_EQ(1u, reports.count("done")) << run.output;
    EXPECT_EQ("result=0 contour-layer=1 linked=1", reports["opened"]) << run.output;
    EXPECT_EQ("video=0 layer=0 drawn=1000", reports["frame0"]) << run.output;
    EXPECT_EQ("video=1 layer=1 drawn=0100", reports["frame1"]) << run.output;
    EXPECT_EQ("video=2 layer=2 drawn=0010", reports["frame2"]) << run.output;
}

}  // namespace
