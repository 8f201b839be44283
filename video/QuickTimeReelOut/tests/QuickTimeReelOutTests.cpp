// The QuickTime engine library as the exporter uses it: loaded by path,
// driven through its interface, and judged by what ffprobe and ffmpeg read
// back from the movies it writes.
#include <reelout/IQuickTimeReelOut.h>

#include <MovieChecks.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>
#include <qvl/utils/StringUtils.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

using namespace reelout;

namespace {

// Both sides are multiples of 16, so codecs that work in 16 by 16 blocks need no padding.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kRate = 12;

// Blue, green, red: the order the engine takes.
std::vector<uint8_t> BgrFrame(int width, int height, int index)
{
    // The test frames come as red, green, blue, and swapping the outer two bytes of each pixel
    // gives the engine's order. MakeFrame's own order stays the reference for the decoded picture.
    std::vector<uint8_t> pixels = reelouttest::MakeFrame(width, height, index);
    for (size_t i = 0; i < pixels.size(); i += 3)
        std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

}  // namespace

class QuickTimeEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs, which is why it
        // checks both pointers for null.
        const std::string path = qvltest::Env("QVL_BIN_DIR") + "/" + kQuickTimeReelOutLibraryName;
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        m_create = reinterpret_cast<CreateQuickTimeReelOutFn>(dlsym(m_handle, kCreateQuickTimeReelOutName));
        ASSERT_NE(m_create, nullptr);
    }
    void TearDown() override
    {
        // The engine goes before the library: its code, the destructor included, lives in the
        // mapping that dlclose may remove.
        if (m_engine != nullptr)
            m_engine->Release();
        if (m_handle != nullptr)
            dlclose(m_handle);
    }

    // Makes the engine on first use and hands out the same one afterwards, so settings carry over
    // from one movie to the next within a test. A test that wants an untouched engine calls
    // m_create itself.
    IQuickTimeReelOut& Engine()
    {
        if (m_engine == nullptr) {
            m_engine = m_create(kQuickTimeReelOutVersion);
            // The object starts with a count of 0, so this AddRef takes the reference that
            // TearDown gives back.
            m_engine->AddRef();
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
            // function must return a reference.
            EXPECT_GE(m_engine->Initialize(), 0);
        }
        return *m_engine;
    }

    static int Begin(IQuickTimeReelOut& engine, const std::string& path, int width = kWidth, int height = kHeight)
    {
        // The widened string is a temporary that lives until the end of this statement, so its
        // pointer holds for the length of the call only.
        return engine.Begin(width, height, kRate, ToWideString(path).c_str());
    }

    // Begin, the frames, End; the first negative answer, else 0.
    static int Write(IQuickTimeReelOut& engine, const std::string& path, int frames)
    {
        if (Begin(engine, path) < 0)
            return -1;
        for (int i = 0; i < frames; ++i) {
            if (engine.AddFrame(BgrFrame(kWidth, kHeight, i).data()) < 0) {
                // The movie is still open after a refused frame, and the next Begin would be
                // refused. End closes it; its answer is dropped because the write has failed
                // already.
                engine.End();
                return -1;
            }
        }
        return engine.End();
    }

    void* m_handle = nullptr;
    CreateQuickTimeReelOutFn m_create = nullptr;
    // Set by Engine() on first use; a test that releases the engine itself must put null back
    // here.
    IQuickTimeReelOut* m_engine = nullptr;
    qvltest::ScratchFolder scratch{"quicktime"};
};

TEST_F(QuickTimeEngine, EntryWantsItsVersionAndLeavesTheFirstReferenceToTheCaller)
{
    // The entry compares for equality, so an older and a newer number are both turned away with
    // null.
    EXPECT_EQ(m_create(4), nullptr);
    EXPECT_EQ(m_create(6), nullptr);
    IQuickTimeReelOut* engine = m_create(kQuickTimeReelOutVersion);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->AddRef(), 1);
    // Nothing is written before the engine is initialised.
    EXPECT_LT(Begin(*engine, (scratch / "early.mov").string()), 0);
    EXPECT_EQ(engine->Initialize(), 0);
    // This engine never reaches m_engine, so the test gives back its own reference. The count
    // falls from 1 to 0.
    EXPECT_EQ(engine->Release(), 0);
    EXPECT_FALSE(qvltest::Exists((scratch / "early.mov").string()));
}

TEST_F(QuickTimeEngine, EveryCodecThatCanBeEncodedWritesItsMovie)
{
    struct Case {
        int code;
        const char* probed;  // null: refused
        // The lossy codecs need only come close to the source; PNG keeps every pixel, so its bound
        // is far higher.
        double minimumPsnr;
    } cases[] = {
        {kQuickTimeCodecMotionJpeg, "mjpeg", 30.0},
        {1, nullptr, 0.0},
        {kQuickTimeCodecPng, "png", 99.0},
        {kQuickTimeCodecH264, "h264", 30.0},
        {kQuickTimeCodecMotionJpeg2000, "jpeg2000", 30.0},
        {kQuickTimeCodecSorenson3, nullptr, 0.0},  // libavcodec has no encoder for it
        {kQuickTimeCodecMpeg4, "mpeg4", 30.0},
        {7, nullptr, 0.0},
        {-1, nullptr, 0.0},
    };
    const int frames = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.probed == nullptr) {
            EXPECT_LT(Engine().SetCodec(c.code), 0);
            continue;
        }
        // One engine writes all the movies, so each turn also shows that a new codec is accepted
        // once the last movie has ended.
        ASSERT_EQ(Engine().SetCodec(c.code), 0);
        const std::string movie = (scratch / (std::string(c.probed) + ".mov")).string();
        ASSERT_EQ(Write(Engine(), movie, frames), 0);
        EXPECT_EQ(reelouttest::ProbeValue(movie, "format=format_name"), "mov,mp4,m4a,3gp,3g2,mj2");
        // The option -count_frames makes ffprobe decode the stream and count, rather than trust
        // the header. For PNG the expected text is png, 64, 48, 12/1 and 7, each on its own line.
        EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_name,width,height,r_frame_rate,nb_read_frames",
                                          "-select_streams v -count_frames"),
                  std::string(c.probed) + "\n" + std::to_string(kWidth) + "\n" + std::to_string(kHeight) + "\n" +
                      std::to_string(kRate) + "/1\n" + std::to_string(frames));
        // Blue, green, red in means the same colours out: a swap or a flip
        // fails here.
        const auto decoded = reelouttest::DecodeFrames(movie, (scratch / "frames.rgb").string(), kWidth, kHeight);
        // Fatal, because the loop below indexes the decoded frames up to this count.
        ASSERT_EQ(decoded.size(), static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            EXPECT_GT(reelouttest::Psnr(decoded[i], reelouttest::MakeFrame(kWidth, kHeight, i)), c.minimumPsnr)
                << "frame " << i;
    }
}

TEST_F(QuickTimeEngine, QualityKeyFramesAspectAndFastStartReachTheMovie)
{
    ASSERT_EQ(Engine().SetCodec(kQuickTimeCodecMpeg4), 0);
    // The catalogue's QuickTimeQuality hands out 3 to 5, so these are the nearest values on either
    // side.
    for (int quality : {2, 6})
        EXPECT_LT(Engine().SetQuality(quality), 0) << quality;
    std::vector<size_t> sizes;
    // Low comes first, so sizes[0] is the low movie and sizes[1] the high one. Codec and frames
    // are the same, which leaves quality as the only cause of a difference.
    for (int quality : {kQuickTimeQualityLow, kQuickTimeQualityHigh}) {
        ASSERT_EQ(Engine().SetQuality(quality), 0);
        const std::string movie = (scratch / ("q" + std::to_string(quality) + ".mov")).string();
        ASSERT_EQ(Write(Engine(), movie, 6), 0);
        sizes.push_back(qvltest::ReadFile(movie).size());
    }
    EXPECT_GT(sizes[1], sizes[0]);

    // A negative interval, an aspect with a zero side, an unknown selector and an unknown flag are
    // each refused.
    EXPECT_LT(Engine().SetParameter(kQuickTimeKeyFrameInterval, -1, 0), 0);
    EXPECT_LT(Engine().SetParameter(kQuickTimePixelAspect, 2, 0), 0);
    EXPECT_LT(Engine().SetParameter(2, 1, 1), 0);
    EXPECT_LT(Engine().SetFlag(2), 0);
    // Both parameters are set once, before the loop, and must hold for both movies written in it.
    ASSERT_EQ(Engine().SetParameter(kQuickTimeKeyFrameInterval, 4, 0), 0);
    ASSERT_EQ(Engine().SetParameter(kQuickTimePixelAspect, 2, 1), 0);
    for (int flag : {0, kQuickTimeFlagFastStart}) {
        SCOPED_TRACE(flag);
        ASSERT_EQ(Engine().SetFlag(flag), 0);
        const std::string movie = (scratch / ("flag" + std::to_string(flag) + ".mov")).string();
        ASSERT_EQ(Write(Engine(), movie, 10), 0);
        EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=sample_aspect_ratio", "-select_streams v"), "2:1");
        // Key frames at 0, 4 and 8.
        EXPECT_EQ(reelouttest::ProbeValue(movie, "frame=key_frame", "-select_streams v"),
                  "1\n0\n0\n0\n1\n0\n0\n0\n1\n0");
        const std::string bytes = qvltest::ReadFile(movie);
        // In a QuickTime file "moov" names the index and "mdat" the frame data. Without the flag
        // the index must follow the data; with fast start it must come first, so that a player can
        // begin before it has the whole file.
        const size_t index = bytes.find("moov");
        const size_t frames = bytes.find("mdat");
        ASSERT_NE(index, std::string::npos);
        ASSERT_NE(frames, std::string::npos);
        EXPECT_EQ(index < frames, flag == kQuickTimeFlagFastStart);
    }
}

TEST_F(QuickTimeEngine, RefusedOrSpoiltMoviesLeaveTheOldFileAlone)
{
    const std::string movie = (scratch / "kept.mov").string();
    {
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the engine is given its path.
        std::ofstream(movie) << "old movie";
    }
    IQuickTimeReelOut& engine = Engine();
    ASSERT_EQ(engine.SetCodec(kQuickTimeCodecMotionJpeg), 0);
    // With no movie open there is nothing to add to or to end.
    EXPECT_LT(engine.AddFrame(BgrFrame(kWidth, kHeight, 0).data()), 0);
    EXPECT_LT(engine.End(), 0);
    struct Refused {
        int width, height, rate;
        const char16_t* path;
    } refused[] = {
        {0, kHeight, kRate, u"x.mov"},  {kWidth, -1, kRate, u"x.mov"}, {10000, 10000, kRate, u"x.mov"},
        {kWidth, kHeight, 0, u"x.mov"}, {kWidth, kHeight, kRate, u""}, {kWidth, kHeight, kRate, nullptr},
    };
    // Each case spoils the size, the rate or the path and leaves the rest valid. None may leave a
    // movie open, since the Begin for kept.mov further down has to succeed.
    for (const Refused& r : refused)
        EXPECT_LT(engine.Begin(r.width, r.height, r.rate, r.path), 0) << r.width << "x" << r.height << "@" << r.rate;
    // The engine does not create a missing folder.
    EXPECT_LT(Begin(engine, (scratch / "missing" / "a.mov").string()), 0);

    // A movie without frames, and one whose frame could not be taken.
    ASSERT_EQ(Begin(engine, movie), 0);
    // While a movie is open, a second Begin and changes of codec or quality are refused.
    EXPECT_LT(Begin(engine, movie), 0);
    EXPECT_LT(engine.SetCodec(kQuickTimeCodecPng), 0);
    EXPECT_LT(engine.SetQuality(kQuickTimeQualityLow), 0);
    // End fails for want of frames but still closes the movie, which the next Begin depends on.
    EXPECT_LT(engine.End(), 0);
    ASSERT_EQ(Begin(engine, movie), 0);
    // A null frame is refused, and the End after it must fail too instead of putting an empty
    // movie in place of the old file.
    EXPECT_LT(engine.AddFrame(nullptr), 0);
    EXPECT_LT(engine.End(), 0);
    EXPECT_EQ(qvltest::ReadFile(movie), "old movie");

    // A movie abandoned by the engine's destruction leaves nothing either.
    ASSERT_EQ(Begin(engine, (scratch / "abandoned.mov").string()), 0);
    // One frame is taken first, so the engine is dropped in the middle of real encoding.
    ASSERT_EQ(engine.AddFrame(BgrFrame(kWidth, kHeight, 0).data()), 0);
    m_engine->Release();
    // Stops TearDown from releasing the destroyed engine a second time.
    m_engine = nullptr;
    // The whole folder is compared, so this also shows that the folder "missing" was not made by
    // the refused Begin.
    EXPECT_EQ(reelouttest::FolderEntries(scratch.String()), std::vector<std::string>{"kept.mov"});
}

TEST_F(QuickTimeEngine, EveryByteOfThePathSurvives)
{
    // A colon in the folder is no protocol, and the bytes of a UTF-8 name
    // come through the widening unchanged.
    const auto folder = scratch / "take:2";
    std::filesystem::create_directory(folder);
    // The name holds spaces, a two-byte and a three-byte UTF-8 character, so a path cut at a space
    // or converted byte by byte into something else would show.
    const std::string movie = (folder / "caf\xc3\xa9 \xe2\x80\x94 1.mov").string();
    ASSERT_EQ(Engine().SetCodec(kQuickTimeCodecPng), 0);
    ASSERT_EQ(Write(Engine(), movie, 2), 0);
    // Compares the name on disk byte for byte; a movie written under an altered name would fail
    // here even if it were playable.
    EXPECT_EQ(reelouttest::FolderEntries(folder.string()), std::vector<std::string>{"caf\xc3\xa9 \xe2\x80\x94 1.mov"});
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-count_frames"), "2");
}
