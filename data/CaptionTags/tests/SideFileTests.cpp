// The subtitle side file: its name, its entries and times as written, and
// the reader's answers on files as they come back from other tools.
#include <MetadataWiring.h>
#include <SideFile.h>

#include <BoundedChild.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include <unistd.h>

using Map = std::map<std::string, std::string>;

namespace {

using testing_support::MapOf;

Map Entries(qvl::ISimpleMap* map) { return testing_support::EntriesOf(map); }

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const Map kMovie = {{"CommonSettings/1.0\\StereoSplitType", "side-by-side"}, {"Quobe/1.0\\IsStereo", "1"}};
const std::vector<Map> kFrames = {{{"Frame", "0"}, {"Angle", "0.5"}}, {}, {{"Frame", "2"}}};

class SideFiles : public ::testing::Test {
protected:
    void SetUp() override { m_factory = testing_support::WireCaptionTags(); }

    // Writes the movie entry and frames through the plug-in's own writer.
    std::string Write(const std::string& name, int rate = 0)
    {
        const std::string path = (m_folder / name).string();
        qvl::Ref<vk::IMetadataWriter3> writer;
        EXPECT_EQ(m_factory->CreateWriterForFile(path.c_str(), writer.OutParam()), 0);
        EXPECT_EQ(writer->SetMovieMetadata(MapOf(kMovie).Get()), 0);
        if (rate > 0) {
            EXPECT_EQ(writer->SetFrameRate(rate), 0);
        }
        EXPECT_EQ(writer->Open(), 0);
        for (const Map& frame : kFrames)
            EXPECT_EQ(writer->AddFrameMetadata(MapOf(frame).Get()), 0);
        EXPECT_EQ(writer->Close(), 0);
        return path;
    }
    qvl::Ref<vk::IMetadataReader1> Reader(const std::string& path)
    {
        qvl::Ref<vk::IMetadataReader1> reader;
        EXPECT_EQ(m_factory->CreateReaderForFile(path.c_str(), reader.OutParam()), 0);
        return reader;
    }
    // Movie metadata and every frame, read in order to the end.
    std::pair<Map, std::vector<Map>> ReadAll(const std::string& path)
    {
        qvl::Ref<vk::IMetadataReader1> reader = Reader(path);
        EXPECT_EQ(reader->Open(), 0);
        qvl::Ref<qvl::ISimpleMap> movie;
        EXPECT_EQ(reader->GetMovieMetadata(movie.OutParam()), 0);
        std::vector<Map> frames;
        qvl::Ref<qvl::ISimpleMap> frame;
        while (reader->GetFrameMetadata(frame.OutParam()) == 1)
            frames.push_back(Entries(frame.Get()));
        return {Entries(movie.Get()), frames};
    }

    qvltest::ScratchFolder m_folder{"sidefile"};
    qvl::Ref<CaptionTags::CCaptionTagsFactory> m_factory;
};

}  // namespace

TEST(SideFileName, StandsBesideTheMovie)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/stones/L12 side.mp4", "/stones/L12 side_metadata.srt"},
        {"clip.take.mov", "clip.take_metadata.srt"},
        {"a.b.c.mp4", "a.b.c_metadata.srt"},
        {"/clip.avi", "/clip_metadata.srt"},
        // Only "/" separates folders: a backslash or a colon is part of a name.
        {"/F/a\\b.mp4", "/F/a\\b_metadata.srt"},
        {"C:\\clip.avi", "C:\\clip_metadata.srt"},
        {"C:clip.avi", "C:clip_metadata.srt"},
        {"D:\\Stones\\L12.MP4", "D:\\Stones\\L12_metadata.srt"},
        {"/F/.hidden.mp4", "/F/.hidden_metadata.srt"},
        {"/movies/noext", "/movies/noext_metadata.srt"},
        {"/movies/..", "/movies/.._metadata.srt"},
    };
    for (const auto& [movie, side] : cases)
        EXPECT_EQ(CaptionTags::SideFilePathOf(movie), side) << movie;
}

TEST(SideFileTimes, FollowTheFrameRate)
{
    EXPECT_EQ(CaptionTags::TimeLine(0, 1), "00:00:00,000 --> 00:00:01,000");
    EXPECT_EQ(CaptionTags::TimeLine(1, 1), "00:00:01,000 --> 00:00:02,000");
    EXPECT_EQ(CaptionTags::TimeLine(1, 30), "00:00:00,033 --> 00:00:00,066");
    EXPECT_EQ(CaptionTags::TimeLine(2, 25), "00:00:00,080 --> 00:00:00,120");
    EXPECT_EQ(CaptionTags::TimeLine(360000, 1), "100:00:00,000 --> 100:00:01,000");
    // A rate of 0 has no finite duration: one second, as before any rate.
    EXPECT_EQ(CaptionTags::TimeLine(3, 0), "00:00:03,000 --> 00:00:04,000");
    EXPECT_EQ(CaptionTags::FormatTime(3723004), "01:02:03,004");
}

TEST_F(SideFiles, WrittenEntriesAreNumberedTimedAndReadBack)
{
    const std::string path = Write("movie.srt", 25);
    const std::string text = qvltest::ReadFile(path);
    const std::regex layout(
        "1\r\n00:00:00,000 --> 00:00:00,040\r\n\\{[^\r\n]*\\}\r\n\r\n"
        "2\r\n00:00:00,040 --> 00:00:00,080\r\n\\{[^\r\n]*\\}\r\n\r\n"
        "3\r\n00:00:00,080 --> 00:00:00,120\r\n\\{[^\r\n]*\\}\r\n\r\n");
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
    EXPECT_NE(text.find("\"Compressed\""), std::string::npos);
    const auto [movie, frames] = ReadAll(path);
    EXPECT_EQ(movie, kMovie);
    EXPECT_EQ(frames, kFrames);
}

TEST_F(SideFiles, LineEndsNumbersTimesAndSplitDocumentsDoNotMatter)
{
    const std::string original = qvltest::ReadFile(Write("original.srt"));
    std::string lf = std::regex_replace(original, std::regex("\r\n"), "\n");
    // As a subtitle track gives it back: renumbered, retimed, LF only.
    std::string renumbered = std::regex_replace(lf, std::regex("(^|\n\n)[0-9]+\n[^\n]*\n"), "$1 7\nanything\n");
    // Each document cut in two lines, with text around it.
    std::string split = std::regex_replace(lf, std::regex("\n\\{([^\n]{5})"), "\n<font>{$1\n");
    split = std::regex_replace(split, std::regex("\\}\n\n"), "}</font>\n\n");
    ASSERT_NE(split, lf);
    const auto expected = ReadAll((m_folder / "original.srt").string());
    for (const auto& [name, text] : {std::make_pair("lf.srt", lf), std::make_pair("renumbered.srt", renumbered),
                                     std::make_pair("split.srt", split)}) {
        WriteFile((m_folder / name).string(), text);
        EXPECT_EQ(ReadAll((m_folder / name).string()), expected) << name << "\n" << text;
    }
}

// Blank lines that other tools put between entries: one makes the next
// entry's number line empty and its time line the number, and its text
// still holds the document; three make one read fail, and the next read
// starts at the real number line.
TEST_F(SideFiles, ExtraBlankLinesBetweenEntries)
{
    const std::string lines = qvltest::ReadFile(Write("blank.srt"));
    const size_t second = lines.find("\r\n\r\n2\r\n") + 4;
    ASSERT_NE(second, std::string::npos + 4);
    const auto expected = ReadAll((m_folder / "blank.srt").string());
    WriteFile((m_folder / "one.srt").string(), lines.substr(0, second) + "\r\n" + lines.substr(second));
    EXPECT_EQ(ReadAll((m_folder / "one.srt").string()), expected);

    WriteFile((m_folder / "three.srt").string(), lines.substr(0, second) + "\r\n\r\n\r\n" + lines.substr(second));
    qvl::Ref<vk::IMetadataReader1> reader = Reader((m_folder / "three.srt").string());
    ASSERT_EQ(reader->Open(), 0);
    qvl::Ref<qvl::ISimpleMap> map;
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_EQ(Entries(map.Get()), kFrames[0]);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), -1);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_EQ(Entries(map.Get()), kFrames[1]);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_EQ(Entries(map.Get()), kFrames[2]);
}

// A jump forward reads every entry up to the frame in one call and keeps
// them: a jump back then needs no file, also after Close.
TEST_F(SideFiles, AJumpForwardCachesTheFramesItPasses)
{
    const std::string path = (m_folder / "seven.srt").string();
    std::vector<Map> frames;
    {
        qvl::Ref<vk::IMetadataWriter3> writer;
        ASSERT_EQ(m_factory->CreateWriterForFile(path.c_str(), writer.OutParam()), 0);
        ASSERT_EQ(writer->Open(), 0);
        for (int i = 0; i < 7; ++i) {
            frames.push_back({{"Frame", std::to_string(i)}});
            ASSERT_EQ(writer->AddFrameMetadata(MapOf(frames.back()).Get()), 0);
        }
    }
    qvl::Ref<vk::IMetadataReader1> reader = Reader(path);
    ASSERT_EQ(reader->Open(), 0);
    qvl::Ref<qvl::ISimpleMap> map;
    EXPECT_EQ(reader->SetFrameIndex(5), 0);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_EQ(Entries(map.Get()), frames[5]);
    int index = 0;
    EXPECT_EQ(reader->GetFrameIndex(&index), 0);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(reader->Close(), 0);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    for (int frame : {2, 1, 3, 4, 5, 0}) {
        EXPECT_EQ(reader->SetFrameIndex(frame), 0);
        EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1) << frame;
        EXPECT_EQ(Entries(map.Get()), frames[static_cast<size_t>(frame)]) << frame;
    }
    EXPECT_EQ(reader->SetFrameIndex(6), 0);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), -1);
}

// The movie metadata comes from the first entry only: when that entry has
// no "MovieMetadata", a later entry that has one does not supply it.
TEST_F(SideFiles, OnlyTheFirstEntryCarriesTheMovieMetadata)
{
    const std::string lines = qvltest::ReadFile(Write("movie.srt"));
    const size_t second = lines.find("\r\n\r\n2\r\n") + 4;
    const size_t third = lines.find("\r\n\r\n3\r\n") + 4;
    ASSERT_LT(second, third);
    const std::string path = (m_folder / "later.srt").string();
    WriteFile(path, lines.substr(second, third - second) + lines);
    qvl::Ref<vk::IMetadataReader1> reader = Reader(path);
    ASSERT_EQ(reader->Open(), 0);
    std::vector<Map> frames;
    qvl::Ref<qvl::ISimpleMap> map;
    while (reader->GetFrameMetadata(map.OutParam()) == 1)
        frames.push_back(Entries(map.Get()));
    EXPECT_EQ(frames, (std::vector<Map>{kFrames[1], kFrames[0], kFrames[1], kFrames[2]}));
    map = MapOf({{"stale", "1"}});
    EXPECT_EQ(reader->GetMovieMetadata(map.OutParam()), 0);
    EXPECT_FALSE(map);
}

TEST_F(SideFiles, ReaderFramesAreCachedAndIndexedFromZero)
{
    const std::string path = Write("movie.srt");
    qvl::Ref<vk::IMetadataReader1> reader = Reader(path);
    ASSERT_EQ(reader->Open(), 0);
    int index = -5;
    EXPECT_EQ(reader->GetFrameIndex(&index), 0);
    EXPECT_EQ(index, 0);
    qvl::Ref<qvl::ISimpleMap> frame;
    EXPECT_EQ(reader->SetFrameIndex(2), 0);
    EXPECT_EQ(reader->GetFrameMetadata(frame.OutParam()), 1);
    EXPECT_EQ(Entries(frame.Get()), kFrames[2]);
    EXPECT_EQ(reader->GetFrameIndex(&index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(reader->GetFrameMetadata(frame.OutParam()), -1);
    // Closed: cached frames and the movie stay, uncached ones fail.
    EXPECT_EQ(reader->Close(), 0);
    EXPECT_EQ(reader->SetFrameIndex(0), 0);
    EXPECT_EQ(reader->GetFrameMetadata(frame.OutParam()), 1);
    EXPECT_EQ(Entries(frame.Get()), kFrames[0]);
    EXPECT_EQ(reader->SetFrameIndex(-1), 0);
    EXPECT_EQ(reader->GetFrameMetadata(frame.OutParam()), -1);
    EXPECT_EQ(reader->GetFrameIndex(&index), -1);
    EXPECT_EQ(reader->GetFrameIndex(nullptr), -4);
    EXPECT_EQ(reader->Reserved(), -11);
    qvl::Ref<qvl::ISimpleMap> movie;
    EXPECT_EQ(reader->GetMovieMetadata(movie.OutParam()), 0);
    EXPECT_EQ(Entries(movie.Get()), kMovie);
}

TEST_F(SideFiles, MissingEmptyAndMalformedFiles)
{
    EXPECT_EQ(Reader((m_folder / "missing.srt").string())->Open(), -1);
    const std::string empty = (m_folder / "empty.srt").string();
    WriteFile(empty, "");
    qvl::Ref<vk::IMetadataReader1> reader = Reader(empty);
    EXPECT_EQ(reader->Open(), 0);
    qvl::Ref<qvl::ISimpleMap> map;
    EXPECT_EQ(reader->GetMovieMetadata(map.OutParam()), 0);
    EXPECT_FALSE(map);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), -1);
    // A FIFO is refused rather than waited on.
    const std::string fifo = (m_folder / "fifo.srt").string();
    ASSERT_EQ(qvltest::RunCommand("mkfifo '" + fifo + "'").exitCode, 0);
    EXPECT_EQ(Reader(fifo)->Open(), -1);
    // A malformed entry fails its read and is consumed; a document naming
    // another format than the simple map's gives its frame no map: a frame
    // without metadata.
    const std::string lines = qvltest::ReadFile(Write("good.srt"));
    const size_t second = lines.find("2\r\n");
    const std::string foreign = "{\"Data\":{\"FrameMetadata\":{\"serid\":\"com.velquor.Other/1.0\"}}}";
    const std::string mixed = lines.substr(0, second) + "9\r\nx\r\nno document\r\n\r\n8\r\nx\r\n" + foreign +
                              "\r\n\r\n" + lines.substr(second);
    WriteFile((m_folder / "mixed.srt").string(), mixed);
    reader = Reader((m_folder / "mixed.srt").string());
    ASSERT_EQ(reader->Open(), 0);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_EQ(Entries(map.Get()), kFrames[0]);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), -1);
    map.Reset();
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_FALSE(map);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_EQ(Entries(map.Get()), kFrames[1]);
}

// A side file is read within its caps: a file without line ends (sparse,
// 3 GB) gives no frame, and entries that inflate to more than a side file
// may hold end the reading where they pass it, the frames before it kept.
TEST_F(SideFiles, HugeLinesAndInflatingEntriesStayWithinTheCaps)
{
    const std::string sparse = (m_folder / "sparse_metadata.srt").string();
    ASSERT_EQ(qvltest::RunCommand("truncate -s 3G '" + sparse + "'").exitCode, 0);
    // One frame of a megabyte of text, deflated to about a kilobyte, and
    // its entry repeated: entries are read by their order alone.
    const std::string one = (m_folder / "one.srt").string();
    {
        qvl::Ref<vk::IMetadataWriter3> writer;
        ASSERT_EQ(m_factory->CreateWriterForFile(one.c_str(), writer.OutParam()), 0);
        ASSERT_EQ(writer->Open(), 0);
        ASSERT_EQ(writer->AddFrameMetadata(MapOf({{"Text", std::string(1 << 20, 'a')}}).Get()), 0);
        ASSERT_EQ(writer->Close(), 0);
    }
    const std::string entry = qvltest::ReadFile(one);
    ASSERT_LT(entry.size(), 8192u);
    std::string many;
    for (int i = 0; i < 1600; ++i)
        many += entry;
    const std::string inflating = (m_folder / "inflating.srt").string();
    WriteFile(inflating, many);

    struct Case {
        const char* what;
        std::string path;
        int frames;
    };
    const Case cases[] = {
        {"no line ends", sparse, 0},
        {"entries inflating past the cap", inflating, int(CaptionTags::kMaxSideFileBytes >> 20) - 1},
    };
    for (const Case& c : cases) {
        const qvltest::ChildOutcome outcome = qvltest::RunBounded([&] {
            qvl::Ref<vk::IMetadataReader1> reader = Reader(c.path);
            if (reader->Open() != 0)
                return 1;
            int frames = 0;
            qvl::Ref<qvl::ISimpleMap> frame;
            while (reader->GetFrameMetadata(frame.OutParam()) == 1)
                ++frames;
            // Nothing more is read once the cap is passed.
            if (reader->GetFrameMetadata(frame.OutParam()) != -1)
                return 2;
            return frames == c.frames ? 0 : 3;
        });
        ASSERT_TRUE(outcome.exited) << c.what << ": " << outcome.What();
        EXPECT_EQ(outcome.code, 0) << c.what;
        if (qvltest::kMemoryIsMeasurable) {
            EXPECT_LT(outcome.peakKiB, 256 << 10) << c.what << ": " << outcome.What();
        }
    }
}

// A writer without an open file used to answer 0 and drop the entry, the
// movie entry included; so did one whose file refuses the bytes.
TEST_F(SideFiles, WriterWithoutOpenFileSaysSo)
{
    // An entry given before Open is refused and takes no number: the movie
    // entry is the first one the file receives.
    const std::string early = (m_folder / "early.srt").string();
    {
        qvl::Ref<vk::IMetadataWriter3> writer;
        ASSERT_EQ(m_factory->CreateWriterForFile(early.c_str(), writer.OutParam()), 0);
        EXPECT_EQ(writer->SetMovieMetadata(MapOf(kMovie).Get()), 0);
        EXPECT_EQ(writer->AddFrameMetadata(MapOf(kFrames[0]).Get()), -1);
        EXPECT_EQ(writer->Open(), 0);
        EXPECT_EQ(writer->AddFrameMetadata(MapOf(kFrames[0]).Get()), 0);
    }
    EXPECT_EQ(ReadAll(early), (std::pair<Map, std::vector<Map>>{kMovie, {kFrames[0]}}));
    EXPECT_EQ(qvltest::ReadFile(early).rfind("1\r\n00:00:00,000 --> 00:00:01,000\r\n", 0), 0u);
    {
        qvl::Ref<vk::IMetadataWriter3> full;
        ASSERT_EQ(m_factory->CreateWriterForFile("/dev/full", full.OutParam()), 0);
        ASSERT_EQ(full->Open(), 0);
        EXPECT_EQ(full->AddFrameMetadata(MapOf({{"a", "1"}}).Get()), -1);
        EXPECT_EQ(full->Close(), 0);
    }
    qvl::Ref<vk::IMetadataWriter3> writer;
    ASSERT_EQ(m_factory->CreateWriterForFile((m_folder / "no/such/folder.srt").string().c_str(), writer.OutParam()), 0);
    EXPECT_EQ(writer->Open(), -1);
    EXPECT_EQ(writer->AddFrameMetadata(MapOf({{"a", "1"}}).Get()), -1);
    EXPECT_EQ(writer->AddFrameMetadata(nullptr), -1);
    EXPECT_EQ(writer->SetFrameRate(0), 0);
    EXPECT_EQ(writer->Reserved(), -11);
    EXPECT_EQ(writer->Close(), 0);
    // Never given a frame: an empty file.
    const std::string empty = (m_folder / "never.srt").string();
    ASSERT_EQ(m_factory->CreateWriterForFile(empty.c_str(), writer.OutParam()), 0);
    EXPECT_EQ(writer->Open(), 0);
    EXPECT_EQ(writer->Close(), 0);
    EXPECT_EQ(qvltest::ReadFile(empty), "");
}

TEST_F(SideFiles, MovieMetadataIsGatheredUnderPrefixes)
{
    const std::string path = (m_folder / "gathered.srt").string();
    qvl::Ref<vk::IMetadataWriter3> writer;
    ASSERT_EQ(m_factory->CreateWriterForFile(path.c_str(), writer.OutParam()), 0);
    EXPECT_EQ(writer->AddMetadata("Device", MapOf({{"Model", "Q1"}}).Get()), 0);
    EXPECT_EQ(writer->AddMetadata("", MapOf({{"Model", "bare"}}).Get()), 0);
    EXPECT_EQ(writer->SetInt("Count", 4), 0);
    EXPECT_EQ(writer->AddMetadata(nullptr, MapOf({}).Get()), -1);
    EXPECT_EQ(writer->SetMovieMetadata(nullptr), -4);
    EXPECT_EQ(writer->Open(), 0);
    EXPECT_EQ(writer->AddFrameMetadata(MapOf({}).Get()), 0);
    EXPECT_EQ(writer->SetString("Late", "never stored"), 0);
    EXPECT_EQ(writer->AddFrameMetadata(MapOf({}).Get()), 0);
    writer.Reset();  // released while open: closes its file
    EXPECT_EQ(ReadAll(path).first, (Map{{"Count", "4"}, {"Device\\Model", "Q1"}, {"Model", "bare"}}));
}

TEST_F(SideFiles, FactoryAnswersByMovieNameAndInterface)
{
    const std::string movie = (m_folder / "stone.mp4").string();
    bool found = true;
    EXPECT_EQ(m_factory->HasMetadata(movie.c_str(), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(m_factory->HasMetadata(movie.c_str(), nullptr), -7);
    ASSERT_EQ(qvltest::RunCommand("mkdir '" + (m_folder / "stone_metadata.srt").string() + "'").exitCode, 0);
    EXPECT_EQ(m_factory->HasMetadata(movie.c_str(), &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(m_factory->CreateReader(movie.c_str(), nullptr), -4);
    qvl::Ref<vk::IMetadataWriter3> writer;
    ASSERT_EQ(m_factory->CreateWriter((m_folder / "other.mov").string().c_str(), writer.OutParam()), 0);
    EXPECT_EQ(writer->Open(), 0);
    EXPECT_EQ(writer->AddFrameMetadata(MapOf({{"k", "v"}}).Get()), 0);
    EXPECT_EQ(writer->Close(), 0);
    EXPECT_TRUE(qvltest::Exists((m_folder / "other_metadata.srt").string()));
    void* part = nullptr;
    for (const char* id : {"com.velquor.vk.IMetadataWriter/1.1", "com.velquor.vk.IMetadataWriter/1.2",
                           "com.velquor.vk.IMetadataWriter/1.3"}) {
        ASSERT_EQ(writer->QueryInterface(id, &part), 0) << id;
        EXPECT_EQ(static_cast<vk::IMetadataWriter3*>(part), writer.Get());
        writer->Release();
    }
    EXPECT_EQ(writer->QueryInterface("com.velquor.vk.IMetadataWriter/1.0", &part), -3);
    for (const char* id : {"com.velquor.vk.IMetadataFactory/1.0", "com.velquor.vk.IMetadataFactory/1.1",
                           "com.velquor.vk.IMetadataFactoryDirectExternal/1.0"}) {
        ASSERT_EQ(m_factory->QueryInterface(id, &part), 0) << id;
        static_cast<qvl::IObjectBase*>(part)->Release();
    }
    EXPECT_EQ(m_factory->QueryInterface("com.velquor.vk.IMetadataFactory/1.2", &part), -3);
}

// A side file made by hand, its cues in the forms users try: text that is no
// JSON gives no frame (the next cue takes its place); JSON without the
// frame's map, with a map of another form, or that does not load, is a frame
// without metadata, read as any frame. The well-formed cue is read.
TEST_F(SideFiles, CuesThatGiveTheirFrameNoMapAreFramesWithoutMetadata)
{
    const std::string path = (m_folder / "own.srt").string();
    WriteFile(path,
              "1\n00:00:00,000 --> 00:00:01,000\nStage X=12.5\nNote=scratch\n\n"
              "2\n00:00:01,000 --> 00:00:02,000\n{\"Stage X\": 12.5}\n\n"
              "3\n00:00:02,000 --> 00:00:03,000\n{\"FrameMetadata\": {\"Stage X\": \"12.5\"}}\n\n"
              "4\n00:00:03,000 --> 00:00:04,000\n{\"FrameMetadata\": {\"serid\": "
              "\"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1\", \"Values\": [\"Stage X\", "
              "\"12.5\"]}}\n\n"
              "5\n00:00:04,000 --> 00:00:05,000\n{\"FrameMetadata\": {\"Stage X\": }\n\n");
    qvl::Ref<vk::IMetadataReader1> reader = Reader(path);
    ASSERT_EQ(reader->Open(), 0);
    qvl::Ref<qvl::ISimpleMap> map;
    int index = -1;
    // Opening consumed the first cue, which gives no frame; the members of
    // the second are read as any member: the reader prints its line for the
    // one that is missing.
    EXPECT_EQ(reader->SetFrameIndex(0), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_RETURN_FAIL_IF: [Src/RapidJSONDeserializer:"), std::string::npos) << printed;
    EXPECT_FALSE(map);
    EXPECT_EQ(reader->GetFrameIndex(&index), 0);
    EXPECT_EQ(index, 1);
    // A map of the user's own form gives none either.
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_FALSE(map);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_EQ(Entries(map.Get()), (Map{{"Stage X", "12.5"}}));
    // A document that does not load.
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_FALSE(map);
    EXPECT_EQ(reader->GetFrameIndex(&index), 0);
    EXPECT_EQ(index, 4);
    // Read again from the cache, a frame without a map is still a frame, and
    // an earlier map is not handed out in its place.
    EXPECT_EQ(reader->SetFrameIndex(2), 0);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_TRUE(map);
    qvl::ISimpleMap* handed = map.Get();
    EXPECT_EQ(reader->SetFrameIndex(0), 0);
    EXPECT_EQ(reader->GetFrameMetadata(&handed), 1);
    EXPECT_EQ(handed, nullptr);
    // Past the last cue there is no frame.
    EXPECT_EQ(reader->SetFrameIndex(62), 0);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), -1);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), -1);
}
