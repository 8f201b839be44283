// The wiring file's option read from the command line: in parts, exactly as
// Boost.Program_options reads the whole line at once, whatever the line; and
// in a time that grows with the line, not with its square.
#include <libmanager/WiringFileOption.h>

#include <boost/program_options.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

using libmanager::FindWiringFileOption;
using libmanager::WiringFileOption;

// The line read by Program_options at once, as the launcher read it before.
WiringFileOption ReadWhole(int argc, char** argv)
{
    namespace po = boost::program_options;
    WiringFileOption found;
    po::options_description general("General options");
    general.add_options()("qvlconfig,c", po::value<std::string>(), "QVL config file");
    po::parsed_options parsed(&general);
    try {
        parsed = po::command_line_parser(argc, argv).options(general).allow_unregistered().run();
    } catch (const std::exception&) {
        return found;
    }
    int next = 1;
    for (const po::option& option : parsed.options) {
        const bool wiring = option.string_key == "qvlconfig" && !option.unregistered;
        for (const std::string& token : option.original_tokens) {
            while (next < argc && token != argv[next])
                ++next;
            if (next >= argc)
                break;
            if (wiring)
                found.arguments.push_back(next);
            ++next;
        }
        if (wiring && !option.value.empty())
            found.values.push_back(option.value.front());
    }
    found.parsed = true;
    return found;
}

// The program's name and the arguments, as main gets them.
struct Line {
    explicit Line(const std::vector<std::string>& arguments) : texts(arguments)
    {
        texts.insert(texts.begin(), "FacetDesk");
        for (std::string& text : texts)
            pointers.push_back(&text[0]);
    }
    int Count() const { return int(pointers.size()); }
    char** Arguments() { return pointers.data(); }

    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

std::string Shown(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += "'" + argument + "' ";
    return text;
}

void ExpectAlike(const std::vector<std::string>& arguments, size_t chunk)
{
    Line line(arguments);
    const WiringFileOption whole = ReadWhole(line.Count(), line.Arguments());
    const WiringFileOption parts = FindWiringFileOption(line.Count(), line.Arguments(), chunk);
    ASSERT_EQ(parts.parsed, whole.parsed) << Shown(arguments) << "in parts of " << chunk;
    ASSERT_EQ(parts.values, whole.values) << Shown(arguments) << "in parts of " << chunk;
    ASSERT_EQ(parts.arguments, whole.arguments) << Shown(arguments) << "in parts of " << chunk;
}

// Arguments of every kind that the option's reading tells apart: its long
// name, abbreviated, with a value after "=", empty or not; its letter, with
// a value attached; options of other names, "--" and names of files, some
// of them looking like options.
const std::vector<std::string> kArguments = {
    "-c",
    "--qvlconfig",
    "--qvlcon",
    "--q",
    "--qvlconfigx",
    "--qvlconfig=w.xml",
    "--qvlconfig=",
    "-cw.xml",
    "-c=w",
    "--",
    "-",
    "-x",
    "--play",
    "--=x",
    "a.mp4",
    "",
};

TEST(WiringFileOption, ReadInPartsItIsReadAsProgramOptionsReadsTheWholeLine)
{
    // Every line of up to four of those arguments, cut after each one.
    std::vector<std::vector<std::string>> lines = {{}};
    for (size_t length = 1; length <= 4; ++length) {
        std::vector<size_t> at(length, 0);
        for (;;) {
            std::vector<std::string> arguments;
            for (size_t i : at)
                arguments.push_back(kArguments[i]);
            lines.push_back(arguments);
            size_t k = 0;
            while (k < length && ++at[k] == kArguments.size())
                at[k++] = 0;
            if (k == length)
                break;
        }
    }
    for (const auto& arguments : lines)
        for (size_t chunk : {1, 2})
            ExpectAlike(arguments, chunk);
    // And long lines, mostly names and options that do not fail, cut
    // anywhere.
    std::mt19937 random(107);
    const std::vector<std::string> mild = {"a.mp4", "b.png",  "-c",      "w.xml", "--qvlcon", "--q",
                                           "-x",    "--play", "-cw.xml", "--",    "c.tif",    "--qvlconfig=w.xml"};
    std::uniform_int_distribution<size_t> pick(0, mild.size() - 1);
    for (int round = 0; round < 1000; ++round) {
        std::vector<std::string> arguments(std::uniform_int_distribution<size_t>(5, 60)(random));
        for (std::string& argument : arguments) {
            argument = mild[pick(random)];
            // "--" seldom, so that most lines go on being read as options.
            if (argument == "--" && random() % 8 != 0)
                argument = "d.mp4";
        }
        ExpectAlike(arguments, std::uniform_int_distribution<size_t>(1, 7)(random));
    }
}

TEST(WiringFileOption, AMissingArgumentIsNoLineToRead)
{
    std::string name = "a.mp4";
    char* arguments[] = {&name[0], &name[0], nullptr, &name[0]};
    EXPECT_FALSE(FindWiringFileOption(4, arguments).parsed);
    EXPECT_FALSE(FindWiringFileOption(0, arguments).parsed);
    EXPECT_FALSE(FindWiringFileOption(2, nullptr).parsed);
    EXPECT_TRUE(FindWiringFileOption(2, arguments).parsed);
}

// The thread's own time, which the other programs of a loaded machine take
// no share of, in ms.
double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// The least of three readings of the line, in ms of the thread's time.
double ReadingMs(const std::vector<std::string>& arguments)
{
    Line line(arguments);
    double least = 1e300;
    for (int round = 0; round < 3; ++round) {
        const double start = ThreadMs();
        const WiringFileOption found = FindWiringFileOption(line.Count(), line.Arguments());
        least = std::min(least, ThreadMs() - start);
        EXPECT_TRUE(found.parsed);
        EXPECT_EQ(found.values, std::vector<std::string>{"w.xml"});
    }
    return least;
}

// 100,000 names, or as many options, take about ten times what 10,000 take,
// where a reading of the whole line at once took a hundred times as long
// (half a minute): the ratio of the two in one run, however loaded the
// machine.
TEST(WiringFileOption, ItsTimeGrowsWithTheLine)
{
    for (const char* kind : {"p%05d.png", "--x%05d"}) {
        const auto line = [kind](int count) {
            std::vector<std::string> arguments = {"-c", "w.xml"};
            for (int i = 0; i < count; ++i) {
                char text[32];
                std::snprintf(text, sizeof text, kind, i);
                arguments.push_back(text);
            }
            return arguments;
        };
        const double small = ReadingMs(line(10000));
        const double large = ReadingMs(line(100000));
        RecordProperty(std::string("ms-") + kind, std::to_string(small) + " " + std::to_string(large));
        EXPECT_LT(large, 30 * std::max(small, 1.0)) << kind << ": " << small << " ms, then " << large << " ms";
    }
}

}  // namespace
