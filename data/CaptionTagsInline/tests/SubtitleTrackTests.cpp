// The subtitle track inside movies made by ffmpeg at test time: written
// through the plug-in, seen by ffprobe, read back through the plug-in.
#include <CaptionTagsInlineFactory.h>
#include <MetadataMovies.h>
#include <MetadataWiring.h>
#include <qvl/utils/ProgramRun.h>
#include <SubtitleTrack.h>
#include <vk/MetadataQueries.h>

#include <ScratchFolder.h>
#include <ServiceTestDoubles.h>
#include <ShellAndFiles.h>

#include <qvl/utils/BackgroundWorker.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

using CaptionTagsInline::CCaptionTagsInlineFactory;
using Map = std::map<std::string, std::string>;

namespace {

using testing_support::MapOf;

Map Entries(qvl::ISimpleMap* map) { return testing_support::EntriesOf(map); }

const Map kMovie = {{"CommonSettings/1.0\\StereoSplitType", "side-by-side"}, {"Stone/1.0\\Name", "L12"}};

// A Quobe provider whose movie metadata the test decides, or none.
class CDeviceReader : public vk::IMetadataReader1, public qvl::ObjectImpl {
public:
    explicit CDeviceReader(qvl::ISimpleMap* map) : m_map(map) {}
    QVL_IMPLEMENT_OBJECT(CDeviceReader)
    int QueryInterface(const char* id, void** out) override { return vk::QueryMetadataReader(this, id, out); }
    int Open() override { return 0; }
    int Reserved() override { return -11; }
    int GetFrameIndex(int* out) override { return *out = 0; }
    int SetFrameIndex(int) override { return 0; }
    int Close() override { return 0; }
    int GetMovieMetadata(qvl::ISimpleMap** out) override
    {
        *out = qvl::Ref<qvl::ISimpleMap>(m_map).Detach();
        return m_map ? 0 : -4;
    }
    int GetFrameMetadata(qvl::ISimpleMap** out) override { return GetMovieMetadata(out); }

private:
    qvl::Ref<qvl::ISimpleMap> m_map;
};

class CDeviceProvider : public vk::IMetadataFactory1, public qvl::ObjectImpl {
public:
    explicit CDeviceProvider(qvl::ISimpleMap* map) : m_map(map) {}
    QVL_IMPLEMENT_OBJECT(CDeviceProvider)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IMetadataFactory1>(vk::IMetadataFactory1::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory1>(vk::IMetadataFactory::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory1>(qvl::IObjectBase::IID(), this)});
    }
    int CreateReader(const char*, vk::IMetadataReader1** out) override
    {
        *out = qvl::Ref<vk::IMetadataReader1>(new CDeviceReader(m_map.Get())).Detach();
        return 0;
    }
    int CreateWriter(const char*, vk::IMetadataWriter3**) override { return -2; }
    int HasMetadata(const char*, bool* out) override
    {
        *out = true;
        return 0;
    }

private:
    qvl::Ref<qvl::ISimpleMap> m_map;
};
const std::vector<Map> kFrames = {{{"Angle", "0"}}, {{"Angle", "1.5"}, {"Light", "ring"}}, {{"Angle", "3"}}};

// The plug-in with the side-file plug-in and the maps it imports, and the
// given logger.
qvl::Ref<CCaptionTagsInlineFactory> WiredFactory(svctest::CRecordingLogger* logger)
{
    testing_support::WireCaptionTags();
    qvl::Ref<CCaptionTagsInlineFactory> factory;
    CCaptionTagsInlineFactory::GetInstance(&factory);
    factory->ReleaseImports();
    qvl::Ref<CaptionTags::CCaptionTagsFactory> sideFiles;
    CaptionTags::CCaptionTagsFactory::GetInstance(&sideFiles);
    factory->SetImport(
        "SRTMetadata",
        testing_support::ProxyOf(static_cast<vk::IMetadataFactoryDirectExternal*>(sideFiles.Get())).Get());
    factory->SetImport("Map", testing_support::ProxyOf(testing_support::SimpleMaps().Get()).Get());
    factory->SetImport("Logger", testing_support::ProxyOf(logger).Get());
    CaptionTagsInline::SetFfmpegProgram("");
    return factory;
}

// Where this program's child of the test below finds its movie.
constexpr const char* kChildMovie = "CAPTIONTAGSINLINE_TEST_CHILD_MOVIE";

class SubtitleTracks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plug-in's temporary files go below this test's own folder.
        ::setenv("TMPDIR", m_temp.String().c_str(), 1);
        m_factory = WiredFactory(m_logger.Get());
    }
    void TearDown() override
    {
        CaptionTagsInline::SetFfmpegProgram("");
        CaptionTagsInline::SetExtractLimits(0, std::chrono::milliseconds(0));
        CaptionTagsInline::SetPackLimit(std::chrono::milliseconds(0));
        m_factory->ReleaseImports();
    }

    std::string MakeMovie(const std::string& name, const std::string& extra = "")
    {
        return testing_support::MakeMetadataMovie((m_folder / name).string(), extra);
    }
    void Write(const std::string& movie, const Map& metadata, const std::vector<Map>& frames, int rate = 0)
    {
        qvl::Ref<vk::IMetadataWriter3> writer;
        ASSERT_EQ(m_factory->CreateWriter(movie.c_str(), writer.OutParam()), 0);
        EXPECT_EQ(writer->AddMetadata("", MapOf(metadata).Get()), 0);
        if (rate > 0) {
            EXPECT_EQ(writer->SetFrameRate(rate), 0);
        }
        EXPECT_EQ(writer->Open(), 0);
        for (const Map& frame : frames)
            EXPECT_EQ(writer->AddFrameMetadata(MapOf(frame).Get()), 0);
        EXPECT_EQ(writer->Close(), 0);
    }
    std::pair<Map, std::vector<Map>> Read(const std::string& movie)
    {
        qvl::Ref<vk::IMetadataReader1> reader;
        EXPECT_EQ(m_factory->CreateReader(movie.c_str(), reader.OutParam()), 0);
        if (reader->Open() < 0)
            return {};
        qvl::Ref<qvl::ISimpleMap> map;
        EXPECT_EQ(reader->GetMovieMetadata(map.OutParam()), 0);
        const Map metadata = Entries(map.Get());
        std::vector<Map> frames;
        for (int i = 0; reader->SetFrameIndex(i) == 0 && reader->GetFrameMetadata(map.OutParam()) == 1; ++i)
            frames.push_back(Entries(map.Get()));
        return {metadata, frames};
    }
    static std::string Probe(const std::string& movie, const std::string& entries)
    {
        return testing_support::ProbeMovie(movie, entries);
    }
    bool Logged(const std::string& text) const
    {
        for (const auto& entry : m_logger->entries) {
            if (entry.message.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    bool LoggedExactly(const std::string& text) const
    {
        for (const auto& entry : m_logger->entries) {
            if (entry.message == text)
                return true;
        }
        return false;
    }
    size_t TemporaryEntries() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_temp.Path()), {}));
    }
    // The log's line on a cut track of the movie, "" when there is none.
    std::string CutLine(const std::string& movie) const
    {
        for (const auto& entry : m_logger->entries) {
            if (entry.message.rfind("The subtitle track of \"" + movie + "\" is cut at ", 0) == 0)
                return entry.message;
        }
        return std::string();
    }

    qvltest::ScratchFolder m_folder{"movies"};
    qvltest::ScratchFolder m_temp{"temporary"};
    qvl::Ref<svctest::CRecordingLogger> m_logger{new svctest::CRecordingLogger()};
    qvl::Ref<CCaptionTagsInlineFactory> m_factory;
};

}  // namespace

TEST_F(SubtitleTracks, WrittenMetadataIsAMovTextTrackThatReadsBack)
{
    const std::string movie = MakeMovie("stone.mp4", "-metadata comment=device-items");
    Write(movie, kMovie, kFrames);
    EXPECT_EQ(Probe(movie, "stream=codec_type,codec_name"), "mpeg4,video\nmov_text,subtitle\n");
    // The movie's own metadata and pictures stay.
    EXPECT_EQ(Probe(movie, "format_tags=comment"), "device-items\n");
    EXPECT_EQ(Probe(movie, "stream=nb_frames -select_streams v"), "10\n");
    const auto [metadata, frames] = Read(movie);
    EXPECT_EQ(metadata, kMovie);
    EXPECT_EQ(frames, kFrames);
    EXPECT_TRUE(Logged("Finished with metadata writing operations"));
    EXPECT_EQ(TemporaryEntries(), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
}

// The writer used to time every entry one second long, and the movie then
// lasted as long as its track: a second per frame, whatever its pictures.
// Without a rate from its caller (the stereo video writer gives none) it
// takes the movie's, and the movie keeps its length.
TEST_F(SubtitleTracks, EntriesAreTimedByTheMoviesFrameRate)
{
    const std::string movie = MakeMovie("timed.mp4");
    const std::string length = Probe(movie, "format=duration");
    Write(movie, kMovie, kFrames);
    const std::string times = Probe(movie, "packet=pts_time,duration_time -select_streams s");
    EXPECT_EQ(times, "0.000000,0.100000\n0.100000,0.100000\n0.200000,0.100000\n") << times;
    EXPECT_EQ(Probe(movie, "format=duration"), length);
    const std::string other = MakeMovie("given.mp4");
    Write(other, kMovie, kFrames, 25);
    EXPECT_EQ(Probe(other, "packet=pts_time -select_streams s"), "0.000000\n0.040000\n0.080000\n");
}

TEST_F(SubtitleTracks, WriterReleasedWithoutCloseStillPacksTheTrack)
{
    const std::string movie = MakeMovie("released.mov");
    {
        qvl::Ref<vk::IMetadataWriter3> writer;
        ASSERT_EQ(m_factory->CreateWriter(movie.c_str(), writer.OutParam()), 0);
        EXPECT_EQ(writer->SetMovieMetadata(MapOf(kMovie).Get()), 0);
        EXPECT_EQ(writer->Open(), 0);
        EXPECT_EQ(writer->AddFrameMetadata(MapOf(kFrames[0]).Get()), 0);
    }
    EXPECT_EQ(Probe(movie, "stream=codec_name"), "mpeg4\nmov_text\n");
    EXPECT_EQ(Read(movie).first, kMovie);
}

// Rewriting used to keep the movie's old track beside the new one, and with
// ffmpeg's own choice of streams the old track alone is taken: the new
// metadata was lost. The streams are named. The new track is shorter than
// the old, so the rewritten movie is smaller than the movie it replaces: it
// is judged by ffmpeg's result and its streams, where a rule that the copy be
// no smaller than the movie lost the new metadata.
TEST_F(SubtitleTracks, RewritingReplacesTheTrack)
{
    const std::string movie = MakeMovie("twice.mp4");
    Write(movie, kMovie, kFrames);
    const auto before = std::filesystem::file_size(movie);
    const Map second = {{"Stone/1.0\\Name", "L13"}};
    Write(movie, second, {{{"Angle", "9"}}});
    EXPECT_LT(std::filesystem::file_size(movie), before);
    EXPECT_EQ(Probe(movie, "stream=codec_type"), "video\nsubtitle\n");
    const auto [metadata, frames] = Read(movie);
    EXPECT_EQ(metadata, second);
    EXPECT_EQ(frames, (std::vector<Map>{{{"Angle", "9"}}}));
}

// Paths used to be pasted into a command line between quotes.
TEST_F(SubtitleTracks, NamesReachFfmpegAsTheyAre)
{
    const std::string movie = MakeMovie("-y $(touch pwned) \"d\" x;y.mp4");
    Write(movie, kMovie, kFrames);
    EXPECT_EQ(Read(movie).second, kFrames);
    EXPECT_FALSE(qvltest::Exists((m_folder / "pwned").string()));
    EXPECT_FALSE(qvltest::Exists("pwned"));
}

TEST_F(SubtitleTracks, HasMetadataLeavesNothingBehind)
{
    const std::string plain = MakeMovie("plain.mp4");
    bool found = true;
    EXPECT_EQ(m_factory->HasMetadata(plain.c_str(), &found), 0);
    EXPECT_FALSE(found);
    const std::string tagged = MakeMovie("tagged.mp4");
    Write(tagged, kMovie, kFrames);
    EXPECT_EQ(m_factory->HasMetadata(tagged.c_str(), &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(m_factory->HasMetadata((m_folder / "missing.mp4").string().c_str(), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(m_factory->HasMetadata(tagged.c_str(), nullptr), -7);
    // A FIFO named like a movie is not handed to ffmpeg, which would wait on it.
    const std::string fifo = (m_folder / "fifo.mp4").string();
    ASSERT_EQ(qvltest::RunCommand("mkfifo " + testing_support::ShellQuoted(fifo)).exitCode, 0);
    EXPECT_EQ(m_factory->HasMetadata(fifo.c_str(), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(TemporaryEntries(), 0u);
    EXPECT_TRUE(Logged("Extract subtitles with command line: /usr/bin/ffmpeg"));
}

TEST_F(SubtitleTracks, EveryExtractionIsLoggedAsTheReadersStep)
{
    const std::string movie = MakeMovie("logged.mp4");
    Write(movie, kMovie, kFrames);
    m_logger->entries.clear();
    bool found = false;
    EXPECT_EQ(m_factory->HasMetadata(movie.c_str(), &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(Read(movie).second, kFrames);
    std::vector<svctest::LogEntry> extractions;
    for (const auto& entry : m_logger->entries) {
        if (entry.message.rfind("Extract subtitles with command line: ", 0) == 0)
            extractions.push_back(entry);
    }
    ASSERT_EQ(extractions.size(), 2u);
    for (const auto& entry : extractions) {
        EXPECT_EQ(entry.function, "CMetadataSRTBuiltInReader::ExtractInternalMetadata");
        EXPECT_EQ(entry.level, qvl::LOG_DEBUG);
        EXPECT_EQ(entry.channel, "Main");
        EXPECT_EQ(entry.source, "com.velquor.vk.SRTBuiltInMetadataPlugin/1.0");
    }
}

TEST_F(SubtitleTracks, DeviceSettingsLieUnderTheTracksOwn)
{
    const std::string movie = MakeMovie("device.mp4");
    Write(movie, kMovie, kFrames);
    const Map device = {{"CommonSettings/1.0\\StereoSplitType", "frames-shift"}, {"Quobe/1.0\\Operator", "Ann"}};
    qvl::Ref<CDeviceProvider> quobe(new CDeviceProvider(MapOf(device).Get()));
    m_factory->SetImport("QuobeMetadata",
                         testing_support::ProxyOf(static_cast<vk::IMetadataFactory1*>(quobe.Get())).Get());
    Map merged = device;
    for (const auto& entry : kMovie)
        merged[entry.first] = entry.second;
    EXPECT_EQ(Read(movie).first, merged);

    // A device reader without a map adds nothing; the merged map says so
    // with its check line and still holds the track's own entries.
    quobe = new CDeviceProvider(nullptr);
    m_factory->SetImport("QuobeMetadata",
                         testing_support::ProxyOf(static_cast<vk::IMetadataFactory1*>(quobe.Get())).Get());
    testing::internal::CaptureStdout();
    const Map alone = Read(movie).first;
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(alone, kMovie);
    EXPECT_NE(lines.find("QVL_RETURN_FAIL_IF_NULL: [Src/SimpleMap:229]"), std::string::npos) << lines;
}

TEST_F(SubtitleTracks, ReaderWithoutTrackAnswersAsClosed)
{
    const std::string plain = MakeMovie("plain.mp4");
    qvl::Ref<vk::IMetadataReader1> reader;
    ASSERT_EQ(m_factory->CreateReader(plain.c_str(), reader.OutParam()), 0);
    EXPECT_EQ(m_factory->CreateReader(plain.c_str(), nullptr), -4);
    for (int pass = 0; pass < 2; ++pass) {
        int index = 0;
        qvl::Ref<qvl::ISimpleMap> map;
        EXPECT_EQ(reader->GetFrameIndex(&index), -1);
        EXPECT_EQ(reader->SetFrameIndex(0), -1);
        EXPECT_EQ(reader->Close(), 0);
        EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), -7);
        EXPECT_EQ(reader->GetMovieMetadata(map.OutParam()), 0);
        EXPECT_FALSE(map);
        EXPECT_EQ(reader->Reserved(), -11);
        EXPECT_EQ(reader->Open(), -1);
    }
    EXPECT_EQ(TemporaryEntries(), 0u);
}

// Closed, a reader keeps what it read: the movie metadata and the frames
// read so far.
TEST_F(SubtitleTracks, AClosedReaderKeepsWhatItRead)
{
    const std::string movie = MakeMovie("closed.mp4");
    Write(movie, kMovie, kFrames);
    qvl::Ref<vk::IMetadataReader1> reader;
    ASSERT_EQ(m_factory->CreateReader(movie.c_str(), reader.OutParam()), 0);
    ASSERT_EQ(reader->Open(), 0);
    EXPECT_EQ(reader->Close(), 0);
    qvl::Ref<qvl::ISimpleMap> map;
    EXPECT_EQ(reader->GetMovieMetadata(map.OutParam()), 0);
    EXPECT_EQ(Entries(map.Get()), kMovie);
    EXPECT_EQ(reader->SetFrameIndex(0), 0);
    EXPECT_EQ(reader->GetFrameMetadata(map.OutParam()), 1);
    EXPECT_EQ(Entries(map.Get()), kFrames[0]);
}

TEST_F(SubtitleTracks, FailedPackingLeavesTheMovieAndKeepsTheMetadata)
{
    const std::string movie = MakeMovie("kept.mp4");
    const std::string before = qvltest::ReadFile(movie);
    CaptionTagsInline::SetFfmpegProgram("/bin/false");
    Write(movie, kMovie, kFrames);
    EXPECT_EQ(qvltest::ReadFile(movie), before);
    EXPECT_TRUE(LoggedExactly("Can't embed metadata, error creating temp video file (disk is full?)"));
    EXPECT_FALSE(Logged("Finished with metadata writing operations"));
    // Only the movie in its folder; the side file waits in the temporary one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
    EXPECT_EQ(TemporaryEntries(), 1u);
    // A writer that was never given a frame leaves the movie alone.
    CaptionTagsInline::SetFfmpegProgram("");
    Write(movie, kMovie, {});
    EXPECT_TRUE(Logged("No metadata is written"));
    EXPECT_EQ(qvltest::ReadFile(movie), before);
    // A movie whose name has no extension gives a copy without one, which
    // ffmpeg cannot name a format for.
    const std::string bare = (m_folder / "bare").string();
    ASSERT_EQ(::rename(movie.c_str(), bare.c_str()), 0);
    m_logger->entries.clear();
    Write(bare, kMovie, kFrames);
    EXPECT_EQ(qvltest::ReadFile(bare), before);
    EXPECT_TRUE(LoggedExactly("Can't embed metadata, error creating temp video file (disk is full?)"));
}

// An ffmpeg that never ends used to hold the writer's Close for ever: it is
// ended at the packing's limit, and the movie stays as it was.
TEST_F(SubtitleTracks, AStalledPackingEndsAtItsLimitAndLeavesTheMovie)
{
    const std::string movie = MakeMovie("stalled.mp4");
    const std::string before = qvltest::ReadFile(movie);
    const std::string program = (m_folder / "stalling-ffmpeg").string();
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nexec sleep 600\n";
    }
    ASSERT_EQ(0, ::chmod(program.c_str(), 0700));
    CaptionTagsInline::SetFfmpegProgram(program);
    CaptionTagsInline::SetPackLimit(std::chrono::milliseconds(300));
    Write(movie, kMovie, kFrames);
    EXPECT_EQ(qvltest::ReadFile(movie), before);
    EXPECT_TRUE(LoggedExactly("Can't embed metadata, error creating temp video file (disk is full?)"));
}

TEST_F(SubtitleTracks, WriterWithoutSideFileProviderIsInert)
{
    m_factory->ReleaseImports();
    const std::string movie = MakeMovie("inert.mp4");
    qvl::Ref<vk::IMetadataWriter3> writer;
    ASSERT_EQ(m_factory->CreateWriter(movie.c_str(), writer.OutParam()), 0);
    EXPECT_EQ(writer->Open(), 0);
    EXPECT_EQ(writer->AddFrameMetadata(MapOf({}).Get()), -7);
    EXPECT_EQ(writer->SetFrameRate(10), -7);
    EXPECT_EQ(writer->Reserved(), -11);
    EXPECT_EQ(writer->Close(), 0);
    void* part = nullptr;
    EXPECT_EQ(writer->QueryInterface("com.velquor.vk.IMetadataWriter/1.0", &part), -3);
    EXPECT_EQ(m_factory->QueryInterface("com.velquor.vk.IMetadataFactoryDirectExternal/1.0", &part), -3);
}

namespace {

// A logger that notes, with each line, whether a file stood at a path when
// the line came.
class CFileWatchingLogger : public qvl::ILogger, public qvl::ObjectImpl {
public:
    explicit CFileWatchingLogger(std::string watched) : m_watched(std::move(watched)) {}
    QVL_IMPLEMENT_OBJECT(CFileWatchingLogger)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ILogger>(qvl::ILogger::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObjectBase::IID(), this)});
    }
    int Log(const char*, int, const char*, const char*, const char*, int, const char* message) override
    {
        lines.emplace_back(message, qvltest::Exists(m_watched));
        return 0;
    }
    int SetMinLevel(const char*, int) override { return 0; }
    int GetMinLevel(const char*, int* out) override
    {
        *out = 0;
        return 0;
    }
    void SubscribeMessageLogged(qvl::INotifiable3*, uintptr_t, bool) override {}

    std::vector<std::pair<std::string, bool>> lines;

private:
    std::string m_watched;
};

}  // namespace

// Each command line is in the log before ffmpeg starts with it, and a
// second Close after a packed movie does nothing and logs nothing.
TEST_F(SubtitleTracks, CommandLinesAreLoggedBeforeFfmpegRunsAndASecondCloseIsQuiet)
{
    const std::string movie = MakeMovie("order.mp4");
    const std::string started = (m_folder / "ffmpeg-started").string();
    const std::string program = (m_folder / "marking-ffmpeg").string();
    {
        std::ofstream script(program);
        script << "#!/bin/sh\ntouch " << testing_support::ShellQuoted(started) << "\nexec /usr/bin/ffmpeg \"$@\"\n";
    }
    ASSERT_EQ(0, ::chmod(program.c_str(), 0700));
    CaptionTagsInline::SetFfmpegProgram(program);
    qvl::Ref<CFileWatchingLogger> watching(new CFileWatchingLogger(started));
    m_factory->SetImport("Logger", testing_support::ProxyOf(watching.Get()).Get());
    qvl::Ref<vk::IMetadataWriter3> writer;
    ASSERT_EQ(m_factory->CreateWriter(movie.c_str(), writer.OutParam()), 0);
    EXPECT_EQ(writer->SetMovieMetadata(MapOf(kMovie).Get()), 0);
    EXPECT_EQ(writer->Open(), 0);
    EXPECT_EQ(writer->AddFrameMetadata(MapOf(kFrames[0]).Get()), 0);
    EXPECT_EQ(writer->Close(), 0);
    ASSERT_TRUE(qvltest::Exists(started));
    std::vector<std::pair<std::string, bool>> packing;
    for (const auto& line : watching->lines) {
        if (line.first.rfind("Pack subtitles with command line: ", 0) == 0)
            packing.push_back(line);
    }
    ASSERT_EQ(packing.size(), 1u);
    EXPECT_FALSE(packing[0].second) << "logged after ffmpeg had started";
    EXPECT_EQ(watching->lines.back().first, "Finished with metadata writing operations");
    EXPECT_EQ(Probe(movie, "stream=codec_name"), "mpeg4\nmov_text\n");
    watching->lines.clear();
    EXPECT_EQ(writer->Close(), 0);
    EXPECT_TRUE(watching->lines.empty());

    // The extraction, asked whether there is a track and read.
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(::unlink(started.c_str()), 0);
        watching->lines.clear();
        if (read == 0) {
            bool found = false;
            EXPECT_EQ(m_factory->HasMetadata(movie.c_str(), &found), 0);
            EXPECT_TRUE(found);
        } else {
            EXPECT_EQ(Read(movie).first, kMovie);
        }
        EXPECT_TRUE(qvltest::Exists(started)) << read;
        ASSERT_FALSE(watching->lines.empty()) << read;
        EXPECT_EQ(watching->lines.front().first.rfind("Extract subtitles with command line: ", 0), 0u) << read;
        EXPECT_FALSE(watching->lines.front().second) << read;
    }
}

// A copy written over the movie that fails half-way (the disk fills, here
// the file-size limit of this process) used to leave half a movie: the copy
// is made beside the movie and renamed over it, so the movie is the old
// file or the new one, whole.
TEST_F(SubtitleTracks, AWriteThatFailsHalfWayLeavesNoHalfMovie)
{
    const std::string movie = MakeMovie("whole.mp4", "-g 1 -q:v 1");
    constexpr rlim_t kLimit = 8192;
    ASSERT_GT(std::filesystem::file_size(movie), kLimit);
    // ffmpeg itself may write as much as it needs.
    const std::string program = (m_folder / "unlimited-ffmpeg").string();
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nulimit -f unlimited\nexec /usr/bin/ffmpeg \"$@\"\n";
    }
    ASSERT_EQ(0, ::chmod(program.c_str(), 0700));
    CaptionTagsInline::SetFfmpegProgram(program);
    qvl::Ref<vk::IMetadataWriter3> writer;
    ASSERT_EQ(m_factory->CreateWriter(movie.c_str(), writer.OutParam()), 0);
    EXPECT_EQ(writer->SetMovieMetadata(MapOf(kMovie).Get()), 0);
    EXPECT_EQ(writer->Open(), 0);
    for (const Map& frame : kFrames)
        EXPECT_EQ(writer->AddFrameMetadata(MapOf(frame).Get()), 0);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit limited{kLimit, before.rlim_max};
    auto* const previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int closed = writer->Close();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Probe(movie, "stream=codec_name"), "mpeg4\nmov_text\n");
    EXPECT_EQ(Probe(movie, "stream=nb_frames -select_streams v"), "10\n");
    EXPECT_EQ(Read(movie).second, kFrames);
}

TEST(ProgramRun, WaitsAreLimitedAndNoShellIsUsed)
{
    const auto start = std::chrono::steady_clock::now();
    const qvl::ProgramResult slow = qvl::RunProgram({"/bin/sleep", "30"}, std::chrono::milliseconds(300));
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(qvl::RunProgram({"/bin/true"}, std::chrono::seconds(10)).Succeeded());
    EXPECT_EQ(qvl::RunProgram({"/bin/sh", "-c", "exit 3"}, std::chrono::seconds(10)).exitCode, 3);
    // Programs are named by absolute path only.
    EXPECT_FALSE(qvl::RunProgram({"true"}, std::chrono::seconds(10)).started);
    EXPECT_FALSE(qvl::RunProgram({"/no/such/program"}, std::chrono::seconds(10)).started);
}

namespace {

// The state letter and the parent of a process, from /proc; false when the
// process is gone.
bool ProcessState(pid_t pid, char* state, pid_t* parent, std::string* name)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size())
        return false;
    if (name != nullptr)
        *name = line.substr(open + 1, close - open - 1);
    *state = line[close + 2];
    *parent = static_cast<pid_t>(std::atol(line.c_str() + close + 4));
    return true;
}

// A child of `parent` named `name`, as soon as there is one; -1 when none
// comes within the limit.
pid_t WaitForChildNamed(pid_t parent, const std::string& name, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string id = entry.path().filename().string();
            if (id.find_first_not_of("0123456789") != std::string::npos)
                continue;
            char state = 0;
            pid_t of = 0;
            std::string called;
            if (ProcessState(static_cast<pid_t>(std::atol(id.c_str())), &state, &of, &called) && of == parent &&
                called == name)
                return static_cast<pid_t>(std::atol(id.c_str()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// True once the process has ended (gone, or a zombie that no one reaps),
// false when it still runs at the limit.
bool WaitUntilEnded(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        char state = 0;
        pid_t parent = 0;
        if (!ProcessState(pid, &state, &parent, nullptr) || state == 'Z' || state == 'X')
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

// A track that lists one sample of 60 KB a million times, which ffmpeg writes
// out as 60 GB of text: its first bytes tell that there is a track, and its
// extraction ends at its limit of bytes or of time, keeps the whole entries
// before it, says that the track was cut, and leaves nothing behind.
TEST_F(SubtitleTracks, ATrackOfOneSampleListedAMillionTimesIsCutAndSaidSo)
{
    const std::string movie = testing_support::MakeRepeatedSampleMovie((m_folder / "repeated.mp4").string(), 1000000);
    bool found = false;
    EXPECT_EQ(m_factory->HasMetadata(movie.c_str(), &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(CutLine(movie), "");
    const struct {
        const char* what;
        uint64_t bytes;
        std::chrono::milliseconds time;
        const char* reason;
    } cases[] = {
        {"at its size", 1u << 20, std::chrono::milliseconds(0), "as it holds more than 1048576 bytes"},
        {"at its time", 0, std::chrono::milliseconds(2500), "as its extraction took longer than 2.5 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_logger->entries.clear();
        CaptionTagsInline::SetExtractLimits(c.bytes, c.time);
        qvl::Ref<vk::IMetadataReader1> reader;
        ASSERT_EQ(m_factory->CreateReader(movie.c_str(), reader.OutParam()), 0);
        const int opened = reader->Open();
        const std::string line = CutLine(movie);
        EXPECT_NE(line.find(std::string(c.reason) + "; the entries before the cut are read"), std::string::npos)
            << line;
        const std::string prefix = "The subtitle track of \"" + movie + "\" is cut at ";
        const unsigned long long kept = line.empty() ? 0 : std::stoull(line.substr(prefix.size()));
        if (c.bytes > 0) {
            // A whole entry fits; a loaded machine may keep none within a time.
            EXPECT_EQ(opened, 0);
            EXPECT_GT(kept, 0u);
            EXPECT_LE(kept, c.bytes);
            EXPECT_EQ(reader->SetFrameIndex(0), 0);
        }
        EXPECT_EQ(TemporaryEntries(), 0u);
    }
}

// Extracting such a track takes long: the GUI thread goes on with its events
// meanwhile, and the progress dialog that comes up names the movie, shows
// the time spent and cancels the extraction, which then says that the track
// was cut. Timers wait: what one starts would run halfway through the open.
// Asking only whether there is a track shows no dialog and runs no event.
TEST_F(SubtitleTracks, TheWindowAnswersWhileATrackIsExtractedAndItsDialogCancelsIt)
{
    const std::string movie = testing_support::MakeRepeatedSampleMovie((m_folder / "repeated.mp4").string(), 1000000);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's runtime folder goes elsewhere than the temporary folder watched.
    static qvltest::ScratchFolder runtime{"runtime"};
    std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.String().c_str(), 1);
    static int argc = 1;
    static char name[] = "CaptionTagsInlineTests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;

    // Asking whether the movie has a track is an answer like any other: the
    // window's events wait for it, also when ffmpeg is slow to come.
    const std::string slow = (m_folder / "slow-ffmpeg").string();
    {
        std::ofstream script(slow);
        script << "#!/bin/sh\nsleep 1\nexec /usr/bin/ffmpeg \"$@\"\n";
    }
    std::filesystem::permissions(slow, std::filesystem::perms::owner_all);
    CaptionTagsInline::SetFfmpegProgram(slow);
    int early = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++early; }, Qt::QueuedConnection);
    bool has = false;
    EXPECT_EQ(m_factory->HasMetadata(movie.c_str(), &has), 0);
    CaptionTagsInline::SetFfmpegProgram("");
    EXPECT_TRUE(has);
    EXPECT_EQ(early, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(early, 1);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    // An event posted to the window's thread, as a click or a repaint is:
    // it comes round until the dialog is there, and then cancels it.
    int rounds = 0;
    std::string shown;
    int bar = -1;
    std::function<void()> answer = [&] {
        ++rounds;
        auto* dialog = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), answer, Qt::QueuedConnection);
            return;
        }
        if (auto* label = dialog->findChild<QLabel*>())
            shown = label->text().toStdString();
        if (auto* progress = dialog->findChild<QProgressBar*>())
            bar = progress->maximum();
        dialog->reject();
    };
    QMetaObject::invokeMethod(QCoreApplication::instance(), answer, Qt::QueuedConnection);
    qvl::Ref<vk::IMetadataReader1> reader;
    ASSERT_EQ(m_factory->CreateReader(movie.c_str(), reader.OutParam()), 0);
    reader->Open();
    const int ticksDuringOpen = ticks;
    timer.stop();
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(ticksDuringOpen, 0);
    EXPECT_EQ(shown, "Reading the metadata in the subtitle track of \"repeated.mp4\"...");
    EXPECT_EQ(bar, static_cast<int>(std::chrono::milliseconds(CaptionTagsInline::ExtractTimeLimit()).count() / 100));
    EXPECT_NE(CutLine(movie).find("as its extraction was cancelled"), std::string::npos) << CutLine(movie);
    EXPECT_EQ(TemporaryEntries(), 0u);
}

// This program started again to run only this: it opens the track of the
// movie named in its environment until it is ended from outside.
TEST(SubtitleTrackChild, DISABLED_OpensTheTrackOfTheMovieNamed)
{
    const char* movie = std::getenv(kChildMovie);
    if (movie == nullptr)
        GTEST_SKIP();
    qvl::Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    qvl::Ref<CCaptionTagsInlineFactory> factory = WiredFactory(logger.Get());
    qvl::Ref<vk::IMetadataReader1> reader;
    ASSERT_EQ(factory->CreateReader(movie, reader.OutParam()), 0);
    reader->Open();
}

// The program ended by SIGTERM or SIGKILL while ffmpeg extracts a long track:
// ffmpeg ends with it, and the temporary folder holds nothing of it.
TEST_F(SubtitleTracks, AProgramEndedWhileItExtractsLeavesNoFfmpegAndNoFileBehind)
{
    const std::string movie = testing_support::MakeRepeatedSampleMovie((m_folder / "repeated.mp4").string(), 1000000);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        ::setenv(kChildMovie, movie.c_str(), 1);
        qvl::PipedProgram child;
        const bool started = qvl::StartReadingProgram(
            {self, "--gtest_also_run_disabled_tests", "--gtest_filter=SubtitleTrackChild.*"}, child);
        ::unsetenv(kChildMovie);
        ASSERT_TRUE(started);
        const pid_t ffmpeg = WaitForChildNamed(child.pid, "ffmpeg", std::chrono::seconds(120));
        ASSERT_GT(ffmpeg, 0);
        ::kill(child.pid, signal);
        qvl::WaitProgram(child.pid, std::chrono::seconds(60));
        ::close(child.outputFd);
        const bool ended = WaitUntilEnded(ffmpeg, std::chrono::seconds(60));
        EXPECT_TRUE(ended);
        if (!ended)
            ::kill(ffmpeg, SIGKILL);
        EXPECT_EQ(TemporaryEntries(), 0u);
    }
}

// A program started here ends with the thread that started it.
TEST(ProgramRun, AProgramEndsWithTheThreadThatStartedIt)
{
    qvl::PipedProgram program;
    std::thread starter([&] { ASSERT_TRUE(qvl::StartReadingProgram({"/bin/sleep", "60"}, program)); });
    starter.join();
    ASSERT_GT(program.pid, 0);
    const qvl::ProgramResult result = qvl::WaitProgram(program.pid, std::chrono::seconds(30));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, -1);
    ::close(program.outputFd);
}
