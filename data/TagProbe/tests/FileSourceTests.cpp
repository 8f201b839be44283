// ParseFile on files made at test time by the tools that users' files come
// from: exiftool for JPEG user comments, ffmpeg -metadata for MP4 comments,
// linkicc for ICC profile descriptions; and camera settings in file names.
#include <TagProbeClient.h>
#include <FileNameTags.h>
#include <ItemText.h>

#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using Table = std::map<std::string, std::string>;

// The text that most of the file tests embed. kItems is the table it must give, so the two have to
// change together.
const char* const kDocument =
    "<?xml version=\"1.0\" ?>\n<MovieMetaData version=\"1\">\n    <FramesCount>400</FramesCount>\n"
    "    <StageHardwareType>VerticalPins</StageHardwareType>\n    <TrajectoryName>Full rotation</TrajectoryName>\n"
    "</MovieMetaData>\n";
const Table kItems = {
    {"FramesCount", "400"}, {"StageHardwareType", "VerticalPins"}, {"TrajectoryName", "Full rotation"}};

// Single quotes keep the shell from touching blanks, line ends, double quotes and asterisks. The
// text itself must hold no single quote, which would end the quoting.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A failed assertion leaves only this function: the test is marked as failed but its next lines
// still run.
void RunTool(const std::string& command)
{
    // Error output is merged into the normal output so that the failure message shows what the
    // tool complained about.
    const qvltest::CommandResult result = qvltest::RunCommand(command + " 2>&1");
    ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.output;
}

// Each test gets its own folder and its own client, so neither files nor parser state carry over
// from one test to the next.
class TagProbeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_client.Init(), 0);
        // Checked apart from the result of Init, which is 0 for a missing library too.
        ASSERT_NE(m_client.Parser(), nullptr);
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    void MakeJpeg(const std::string& path, const std::string& comment)
    {
        // One small grey frame is picture enough. The -y flag lets a test make the same path
        // again, as the version test does in its loop.
        RunTool("ffmpeg -v error -y -f lavfi -i color=c=gray:s=32x24 -frames:v 1 " + Quoted(path));
        if (!comment.empty())
            RunTool("exiftool -q -overwrite_original " + Quoted("-UserComment=" + comment) + " " + Quoted(path));
    }
    void MakeMovie(const std::string& path, const std::string& comment)
    {
        // An empty comment leaves the -metadata option out altogether, so the movie has no comment
        // tag of its own instead of an empty one.
        RunTool("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -c:v mpeg4 " +
                (comment.empty() ? std::string() : "-metadata " + Quoted("comment=" + comment) + " ") + Quoted(path));
    }
    // A comment too long for a command line goes in through a metadata file.
    void MakeMovieWithMetadataFile(const std::string& path, const std::string& comment)
    {
        const std::string metadata = Path("metadata.txt");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before ffmpeg opens it.
        std::ofstream(metadata, std::ios::binary) << ";FFMETADATA1\ncomment=" << comment << "\n";
        // The inputs count from 0: the test pattern is input 0 and the metadata file input 1,
        // which is the one that -map_metadata names.
        RunTool("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=5 -i " + Quoted(metadata) +
                " -map_metadata 1 -t 1 -c:v mpeg4 " + Quoted(path));
    }
    // Ascending keys, each with its value, as the callers read the table.
    Table Listing()
    {
        TagProbe::ITagProbe2* parser = m_client.Parser();
        Table table;
        int count = 0;
        parser->GetCount(&count);
        for (unsigned i = 0; i < static_cast<unsigned>(count); ++i)
            table[parser->GetKey(i)] = parser->GetValue(parser->GetKey(i));
        return table;
    }

    qvltest::ScratchFolder m_folder{"tagprobe"};
    TagProbe::CTagProbeClient m_client{qvltest::Env("QVL_BIN_DIR")};
};

}  // namespace

TEST_F(TagProbeFiles, JpegUserCommentPlainOrBase64GivesTheWrittenItems)
{
    // The two names also cover both spellings of the JPEG extension.
    const std::string plain = Path("plain.jpg"), encoded = Path("encoded.jpeg");
    MakeJpeg(plain, kDocument);
    MakeJpeg(encoded, Base64Encode(kDocument));
    for (const std::string& path : {plain, encoded}) {
        ASSERT_TRUE(m_client.Parser()->ParseFile(path.c_str())) << path;
        EXPECT_EQ(Listing(), kItems) << path;
    }
    auto probe = qvl::QueryRef<TagProbe::ITagProbe2_1>(m_client.Parser());
    // The last file read was the encoded one, so this shows that the parser keeps the decoded text
    // and not the base64 form.
    EXPECT_STREQ(probe->GetMetadataText(), kDocument);
}

TEST_F(TagProbeFiles, ANameThatIsAllExtensionIsReadByThatExtension)
{
    // ".jpg" is a JPEG file with nothing before its extension: its comment
    // is read like any other JPEG file's.
    const std::string made = Path("made.jpg"), dotted = Path(".jpg");
    // The picture is made under an ordinary name and renamed afterwards, so the tools never have
    // to deal with a name that is only an extension.
    MakeJpeg(made, Base64Encode(kDocument));
    std::filesystem::rename(made, dotted);
    ASSERT_TRUE(m_client.Parser()->ParseFile(dotted.c_str()));
    EXPECT_EQ(Listing(), kItems);
    // Without an extension the whole name is the name that is parsed.
    const std::string bare = Path("Plain_AV4+_TV1-30+_ISO100");
    // The content does not matter: without an extension no reader is chosen, and the settings come
    // from the name.
    std::ofstream(bare, std::ios::binary) << "x";
    ASSERT_TRUE(m_client.Parser()->ParseFile(bare.c_str()));
    EXPECT_STREQ(m_client.Parser()->GetValue("Av"), "4");
}

TEST_F(TagProbeFiles, Mp4CommentGivesTheWrittenItems)
{
    const std::string movie = Path("stone.mp4");
    MakeMovie(movie, Base64Encode(kDocument));
    ASSERT_TRUE(m_client.Parser()->ParseFile(movie.c_str()));
    EXPECT_EQ(Listing(), kItems);
}

TEST_F(TagProbeFiles, Mp4CommentNestedTooDeepIsRefusedWithoutACrash)
{
    // Each level adds 19 characters to open and 7 to close, so the comment grows to about 5.2
    // million characters. That is why it goes in through a file.
    constexpr int kLevels = 200000;
    std::string comment = "<MovieMetaData><Stage type=\"array\">";
    for (int i = 0; i < kLevels; ++i)
        comment += "<Item type=\"array\">";
    comment += "<Item>x</Item>";
    for (int i = 0; i < kLevels; ++i)
        comment += "</Item>";
    comment += "</Stage></MovieMetaData>";
    const std::string movie = Path("deep.mp4");
    MakeMovieWithMetadataFile(movie, comment);
    EXPECT_FALSE(m_client.Parser()->ParseFile(movie.c_str()));
    // The refusal leaves no part of the document behind in the table.
    EXPECT_EQ(m_client.Parser()->GetValue("Stage"), nullptr);
    // The parser reads the next file as ever.
    const std::string plain = Path("plain.mp4");
    MakeMovie(plain, kDocument);
    ASSERT_TRUE(m_client.Parser()->ParseFile(plain.c_str()));
    EXPECT_EQ(Listing(), kItems);
}

TEST_F(TagProbeFiles, IccDescriptionGivesTheWrittenItemsAndAnOrdinaryOneNothing)
{
    const std::string profile = Path("stone.icm"), ordinary = Path("ordinary.icm");
    // The command changes into the folder first, so the output name can stay relative. The
    // asterisks mark built-in profiles of linkicc and are quoted to keep the shell from expanding
    // them.
    RunTool("cd " + Quoted(m_folder.String()) + " && linkicc -o stone.icm " + Quoted("-d" + Base64Encode(kDocument)) +
            " '*sRGB' '*Lab' >/dev/null");
    RunTool("cd " + Quoted(m_folder.String()) +
            " && linkicc -o ordinary.icm '-dsRGB to Lab' '*sRGB' '*Lab' >/dev/null");
    ASSERT_TRUE(m_client.Parser()->ParseFile(profile.c_str()));
    EXPECT_EQ(Listing(), kItems);
    // Neither the description "sRGB to Lab" nor the name "ordinary" holds any items, so both ways
    // to a table fail.
    EXPECT_FALSE(m_client.Parser()->ParseFile(ordinary.c_str()));
}

TEST_F(TagProbeFiles, VersionItemDecidesTheResultButKeepsTheItems)
{
    // Versions up to 2 pass. "-1" is refused because the comparison is unsigned, and the null
    // entry stands for a document without a version item, which passes.
    const struct {
        const char* version;
        bool accepted;
    } cases[] = {{"0", true}, {"2", true}, {"3", false}, {"-1", false}, {nullptr, true}};
    for (const auto& c : cases) {
        const std::string path = Path("versioned.jpg");
        const std::string version =
            c.version != nullptr ? std::string("<MetadataVersion>") + c.version + "</MetadataVersion>" : "";
        MakeJpeg(path, Base64Encode("<M><Stage>Pins</Stage>" + version + "</M>"));
        EXPECT_EQ(m_client.Parser()->ParseFile(path.c_str()), c.accepted) << (c.version ? c.version : "none");
        // Checked for the refused versions as well: the version is judged only after the table has
        // been filled.
        EXPECT_STREQ(m_client.Parser()->GetValue("Stage"), "Pins");
    }
}

TEST_F(TagProbeFiles, FilesWithoutTextAreReadByTheirNames)
{
    const std::string upper = Path("Stone_AV8+_TV1-60+_ISO200_HQHDR_LV_CC.JPG");
    MakeJpeg(upper, Base64Encode(kDocument));  // capitals: no EXIF look-up
    ASSERT_TRUE(m_client.Parser()->ParseFile(upper.c_str()));
    // The number after AV is taken as it stands, while the dash in TV1-60 becomes the slash of a
    // fraction. The three words at the end of the name give the two modes and the colour
    // correction.
    const Table named = {{"Av", "8"},          {"Tv", "1/60"},     {"ISO", "200"},
                         {"HDRMode", "HQHDR"}, {"ShotMode", "LV"}, {"ColorCorrection", "True"}};
    EXPECT_EQ(Listing(), named);
    const std::string movie = Path("Stone_AV8+_TV1-60+_ISO200.mp4");
    // Here the extension does choose a reader, but the movie has no comment to give, so the name
    // is used after all.
    MakeMovie(movie, "");
    ASSERT_TRUE(m_client.Parser()->ParseFile(movie.c_str()));
    EXPECT_EQ(Listing().at("Tv"), "1/60");
    // A FIFO of a known type is not opened (it would block): its name is read.
    const std::string fifo = Path("Fifo_AV2+_TV1+_ISO100.jpg");
    RunTool("mkfifo " + Quoted(fifo));
    EXPECT_TRUE(m_client.Parser()->ParseFile(fifo.c_str()));
    // The name has no ISO marker, so the parse fails but keeps the Av and Tv it found. The null
    // ISO shows that the 100 of the file before is gone.
    EXPECT_FALSE(m_client.Parser()->ParseFile(Path("missing_AV8+_TV1-60+.jpg").c_str()));
    EXPECT_STREQ(m_client.Parser()->GetValue("Tv"), "1/60");
    EXPECT_EQ(m_client.Parser()->GetValue("ISO"), nullptr);
    EXPECT_FALSE(m_client.Parser()->ParseFile(nullptr));
}

TEST(FileNameTags, MarkersAndModes)
{
    struct Case {
        const char* name;
        bool parsed;
        Table table;
    };
    // The markers may come in any order and need no separator between them. "5..6" is passed on
    // unchecked, and the point in TV2.5 turns into a double quote. Without ISO the parse fails but
    // keeps Av and Tv and adds no ColorCorrection; lower-case "av" is not recognised, and nothing
    // is stored.
    const Case cases[] = {
        {"TV1-125+AV5.6+ISO400", true, {{"Av", "5.6"}, {"Tv", "1/125"}, {"ISO", "400"}, {"ColorCorrection", "False"}}},
        {"AV5..6+_TV2.5+_ISO50", true, {{"Av", "5..6"}, {"Tv", "2\"5"}, {"ISO", "50"}, {"ColorCorrection", "False"}}},
        {"AV8+TV30+", false, {{"Av", "8"}, {"Tv", "30"}}},
        {"av8+TV30+ISO1", false, {}},
    };
    for (const Case& c : cases) {
        TagProbe::ItemTable table;
        EXPECT_EQ(TagProbe::ParseFileName(c.name, table), c.parsed) << c.name;
        EXPECT_EQ(table, c.table) << c.name;
    }
    // The first row shows the defaults. SILVER leads to LV, a written "Shot" wins over "LV", the
    // longer HighlightsSuppression is not cut down to Highlights, and an exposure step such as
    // "+2-3" becomes the HDR mode itself.
    const std::pair<const char*, std::pair<const char*, const char*>> modes[] = {
        {"plain", {"NoHDR", "Shot"}},
        {"SILVER_HighlightsSuppression", {"HighlightsSuppression", "LV"}},
        {"Highlights_Shot_LV", {"Highlights", "Shot"}},
        {"x+2-3", {"+2-3", "Shot"}},
    };
    for (const auto& [name, expected] : modes) {
        TagProbe::ItemTable table;
        EXPECT_TRUE(TagProbe::DetectHdrMode(name, table));
        EXPECT_TRUE(TagProbe::DetectShotMode(name, table));
        EXPECT_EQ(table.at("HDRMode"), expected.first) << name;
        EXPECT_EQ(table.at("ShotMode"), expected.second) << name;
    }
}

// The patterns used to be compiled by whichever parse came first, unguarded:
// first parses on several threads at once must all see whole patterns. Run
// alone (its own CTest entry), this test makes the process's first parses.
TEST(FileNameTags, FirstParsesOnManyThreadsAgree)
{
    const std::string name = "Stone_AV5.6+_TV1-125+_ISO400_CC";
    // The vector has its full size before any thread starts, so the references that the threads
    // hold stay valid. Each thread writes only its own table, and the name is only read.
    std::vector<TagProbe::ItemTable> tables(8);
    std::vector<std::thread> threads;
    for (auto& table : tables)
        threads.emplace_back([&table, &name] { TagProbe::ParseFileName(name, table); });
    // All threads must have ended before the tables are compared, or the comparison would race
    // with their writes.
    for (auto& thread : threads)
        thread.join();
    const TagProbe::ItemTable expected = {{"Av", "5.6"}, {"Tv", "1/125"}, {"ISO", "400"}, {"ColorCorrection", "True"}};
    for (const auto& table : tables)
        EXPECT_EQ(table, expected);
}
