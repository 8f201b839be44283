// A movie and its markup in one view of the real program under Xvfb: the
// contour layer is linked to the movie's layer and draws the contours of
// the frame the movie shows. And markup files at the edges of what a point
// holds, opened and saved by the program's own loaders and savers.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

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
        return RunWith("", args);
    }
    qvltest::CommandResult RunWith(const std::string& env, const std::string& args) const
    {
        return RunInside("XDG_CACHE_HOME='" + Root().string() + "/cache' " + env, args, 300);
    }
};

// A markup of one contour, in frame 0 and view 0, through the numbers given
// as they stand in the file.
std::string MarkupOf(const std::string& numbers)
{
    return R"({"FormatVer":"1.0","Data":{"data":{"serid":"com.velquor.vk.COutlineDataFormat/1.1","frames":[0,0,)"
           R"({"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":"com.velquor.general.qvl.)"
           R"(GenericCollectionImplementationFormat/1.0","Values":[{"serid":"com.velquor.C2dContourFormat/1.0",)"
           R"("points":{"serid":"com.velquor.C2dPointFArrayFormat/1.0","points":[)" +
           numbers +
           R"(]}}]}}],"userdata":[],"metadata":{"serid":"com.velquor.general.qvl.GenericSimpleMapImplementation)"
           R"(Format/1.1","Values":[]}}}})";
}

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

// A markup named on the command line whose point lies beyond what a float
// holds is refused, and its one box says which number it was; one with points at
// the edges of a float opens, saves and opens again with the same points;
// moved past the largest float, it is not saved, and the box says which
// point it was.
TEST(MarkupEndToEnd, AMarkupBeyondAFloatIsRefusedWithItsReasonAndOneAtTheEdgesSavesAndOpensAgain)
{
    qvltest::ScratchFolder scratch{"markup-edges"};
    MarkupInstallation install{scratch / "install"};
    const fs::path beyond = scratch / "beyond.qvlmkp";
    const fs::path edges = scratch / "edges.qvlmkp";
    const fs::path saved = scratch / "saved.qvlmkp";
    std::ofstream(beyond) << MarkupOf("10,20,1.7976931348623157e308,40");
    std::ofstream(edges) << MarkupOf("3.4028234663852886e+38,-3.4028235e38,1.401298464324817e-45,1e-46,-0,7");
    const qvltest::CommandResult run = install.RunWith("MARKUP_SCENARIO=files MARKUP_LOAD='" + edges.string() +
                                                           "' MARKUP_SAVE='" + saved.string() + "' MARKUP_BOXES=2",
                                                       "'" + beyond.string() + "'");
    auto reports = qvltest::LastReports(run.output);
    ASSERT_EQ(1u, reports.count("done")) << run.output;
    const std::string points = "3.40282347e+38,-3.40282347e+38 1.40129846e-45,0 0,7";
    EXPECT_EQ("result=0 points=" + points, reports["loaded"]) << run.output;
    EXPECT_EQ("result=0", reports["saved"]) << run.output;
    EXPECT_EQ("result=0 points=" + points, reports["reloaded"]) << run.output;
    EXPECT_EQ("result=-1", reports["moved"]) << run.output;
    EXPECT_EQ(0u, reports.count("boxes missing")) << run.output;
    const std::vector<std::string> boxes = qvltest::Reports(run.output, "box");
    auto told = [&boxes](const std::string& text) {
        return std::find(boxes.begin(), boxes.end(), text) != boxes.end();
    };
    EXPECT_TRUE(told("Cannot load file \"" + beyond.string() + "\".||The file \"" + beyond.string() +
                     "\" is no markup file: a point of it lies at 1.7976931348623157e308, beyond the coordinates "
                     "that a point holds (up to about 3.40282e+38 either way)."))
        << run.output;
    EXPECT_TRUE(told("Cannot write the markup file \"" + saved.string() +
                     "\": the point 0 of contour 0 in frame 0, view 0 lies at (inf, -3.40282e+38), where no file "
                     "holds a point."))
        << run.output;
    // The file saved before the move is the one on disk.
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[3.4028234663852886e+38,-3.4028234663852886e+38,1.401298464324817e-45,0,0,7]"),
              std::string::npos)
        << text.str();
}

}  // namespace
