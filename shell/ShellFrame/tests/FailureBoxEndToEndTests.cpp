// One failure, one box, on every road by which a user opens files, in the
// real FacetDesk: the box of a file that does not open holds the reason its
// loader gives under the message of the road, and no second box comes;
// two names of the command line that both fail are two failures.
#include "EndToEnd.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The texts of the boxes of one road, in the order they were answered.
std::vector<std::string> BoxesOf(const std::string& output, const std::string& road)
{
    std::vector<std::string> texts;
    for (const std::string& box : Reports(output, "box " + road))
        texts.push_back(box);
    return texts;
}

TEST(FailureBoxesEndToEnd, EachRoadTellsAFailureInOneBoxThatHoldsItsReason)
{
    Installation install("failure-boxes");
    // This driver alone works the program.
    fs::remove(install.Root() / "plugins" / "ShellTestDriver.qvllib");
    install.AddFixture("FailureBoxDriver");
    const fs::path files = install.Root() / "files";
    fs::create_directories(files);
    const auto write = [&files](const char* name, const std::string& text) {
        std::ofstream(files / name, std::ios::binary) << text;
        return files / name;
    };
    const fs::path first = write("c1.qvlmkp", "not a markup");
    const fs::path second = write("c2.qvlmkp", "not a markup");
    const fs::path markup = write("m.qvlmkp", "not a markup");
    const fs::path left = write("left.mp4", "");
    const fs::path right = write("right.mp4", "");
    const fs::path model = write("stone.stl",
                                 "solid facet\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                 "vertex 0 1 0\nendloop\nendfacet\nendsolid facet\n");
    std::string cut(80, ' ');
    cut += std::string("\xE8\x03\0\0", 4) + std::string(50, '\0');
    const fs::path cutModel = write("cut.stl", cut);
    // A project of one picture, which is then no picture any more.
    const std::string make = "python3 '" + std::string(std::getenv("QVL_SOURCE_DIR")) +
                             "/shell/ShellFrame/tests/make_picture_project.py' '" + files.string() + "' 1 1 8 8";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    write("p000.png", "no picture");
    const fs::path picture = files / "p001.png";
    ASSERT_EQ(
        std::system(
            ("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 '" + picture.string() + "'").c_str()),
        0);

    const CommandResult r = install.RunInside(
        "FAILBOX_TABS=1 FAILBOX_START=2 FAILBOX_MARKUP='" + markup.string() + "' FAILBOX_MOVIES='\"" + left.string() +
            "\" \"" + right.string() + "\"' FAILBOX_PROJECT='" + (files / "many.qvlprj").string() +
            "' FAILBOX_MODEL='" + model.string() + "' FAILBOX_CUT='" + cutModel.string() + "'",
        "'" + first.string() + "' '" + second.string() + "' '" + picture.string() + "'", 300);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "done"), "") << r.output;
    const auto refused = [](const fs::path& path) {
        return "The file \"" + path.string() + "\" is no markup file: it is no JSON document.";
    };

    // Two names that fail are two failures, each with its own reason.
    std::vector<std::string> start = BoxesOf(r.output, "start");
    std::sort(start.begin(), start.end());
    EXPECT_EQ(start, (std::vector<std::string>{"Cannot load file \"" + first.string() + "\".||" + refused(first),
                                               "Cannot load file \"" + second.string() + "\".||" + refused(second)}))
        << r.output;
    const struct {
        const char* road;
        std::string told;
    } exact[] = {
        {"open-one", "Cannot load data file \"" + markup.string() + "\".||" + refused(markup)},
        {"open-several", "Cannot load data files \"" + left.string() + "\" and 1 other file.||Cannot load \"" +
                             left.string() +
                             "\" and 1 other file together as one image set: only jpg, bmp, png, jps and pns pictures "
                             "make one; a file of the extension \"mp4\" opens on its own."},
        {"open-to-layer", "Cannot load data file \"" + markup.string() + "\".||" + refused(markup)},
        {"drop", "Cannot load file \"" + markup.string() + "\".||" + refused(markup)},
    };
    for (const auto& c : exact)
        EXPECT_EQ(BoxesOf(r.output, c.road), std::vector<std::string>{c.told}) << c.road << "\n" << r.output;

    // The project's and the model's loaders give reasons of their own; the
    // one box is the road's, and holds the loader's reason under it.
    const std::vector<std::string> project = BoxesOf(r.output, "project");
    ASSERT_EQ(project.size(), 1u) << r.output;
    EXPECT_EQ(project[0].rfind("Error loading project from " + (files / "many.qvlprj").string(), 0), 0u) << project[0];
    const std::vector<std::string> recent = BoxesOf(r.output, "recent");
    ASSERT_EQ(recent.size(), 1u) << r.output;
    EXPECT_EQ(recent[0].rfind("Cannot load file or files \"", 0), 0u) << recent[0];
    EXPECT_NE(recent[0].find("\".||Cannot load file: " + model.string() + ", it is cut short"), std::string::npos)
        << recent[0];
    for (const char* road : {"start", "open-one", "open-several", "open-to-layer", "project", "drop", "recent"})
        EXPECT_EQ(Report(r.output, std::string("road ") + road),
                  std::string("boxes=") + (road == std::string("start") ? "2" : "1"))
            << r.output;
}

}  // namespace
