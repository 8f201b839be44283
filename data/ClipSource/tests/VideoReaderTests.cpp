#include "TestMovies.h"
#include "VideoReader.h"

#include <FileHeaders/MovieHeader.h>

#include <CheckLines.h>
#include <Collection.h>
#include <ImageFactory.h>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <cstring>
#include <random>
#include <unistd.h>
#include <vector>

using videoserializer::VideoReader;
using videoserializer::VideoResult;

namespace {

class VideoReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvl::ImageFactory::GetInstance(&m_images);
        qvl::CollectionFactory::GetInstance(&m_collections);
        m_movie = cliptest::IndexMovie("bframes.mp4", 160, 96, 60, 25);
        ASSERT_FALSE(m_movie.empty());
    }

    int ReadIndex(VideoReader& reader, uint32_t index)
    {
        qvl::Ref<qvl::IConstImage> image;
        if (reader.ReadFrame(index, m_images.Get(), image.OutParam()) < 0)
            return -2;
        return cliptest::DecodeIndex(image.Get());
    }

    qvl::Ref<qvl::ImageFactory> m_images;
    qvl::Ref<qvl::CollectionFactory> m_collections;
    std::string m_movie;
};

TEST_F(VideoReaderTest, OpensOnFrameZeroWithTheStreamFigures)
{
    VideoReader reader(m_images.Get(), m_collections.Get());
    ASSERT_EQ(0, reader.Open(m_movie.c_str(), false));
    EXPECT_EQ(60u, reader.GetFrameCount());
    EXPECT_DOUBLE_EQ(25.0, reader.GetFps());
    EXPECT_EQ(160, reader.GetWidth());
    EXPECT_EQ(96, reader.GetOutputHeight());
    EXPECT_EQ(512, reader.GetTicksPerFrame());  // time base 1/12800 at 25 fps
    EXPECT_EQ(2, reader.GetDelay());            // first decoding timestamp two frames before zero
    EXPECT_EQ(0, reader.GetCurrentIndex());

    qvl::Ref<qvl::IConstImage> image;
    ASSERT_EQ(0, reader.ReadFrame(0, m_images.Get(), image.OutParam()));
    EXPECT_EQ(qvl::IF_RGBA, image->GetFormat());
    EXPECT_EQ(qvl::IR_8U, image->GetRepres());
    EXPECT_EQ(qvl::IO_BOTTOMLEFT, image->GetOrientation());
    EXPECT_EQ(0, cliptest::DecodeIndex(image.Get()));
}

TEST_F(VideoReaderTest, EveryFrameExactForwardBackwardAndAtRandom)
{
    VideoReader reader(m_images.Get(), m_collections.Get());
    ASSERT_EQ(0, reader.Open(m_movie.c_str(), false));
    std::vector<uint32_t> forward(60);
    std::iota(forward.begin(), forward.end(), 0u);
    std::vector<uint32_t> backward(forward.rbegin(), forward.rend());
    std::vector<uint32_t> random;
    std::mt19937 rng(17);
    for (int i = 0; i < 150; ++i)
        random.push_back(rng() % 60);
    // Steps that stand still, step forward into the last frames, and jump.
    std::vector<uint32_t> mixed = {5, 5, 6, 57, 58, 59, 59, 0, 1, 30, 29, 12, 13, 14, 58};
    for (const auto* order : {&forward, &backward, &random, &mixed}) {
        for (uint32_t index : *order)
            ASSERT_EQ(static_cast<int>(index), ReadIndex(reader, index)) << "frame " << index;
    }
    // Past the last frame: the seek's check, then the read's forward.
    qvl::Ref<qvl::IConstImage> image;
    for (uint32_t past : {60u, 61u}) {
        EXPECT_EQ((std::vector<std::string>{"QVL_CHECK_PRECOND", "QVL_FORWARD_FAILURE"}), qvltest::CheckLinesOf([&] {
                      EXPECT_EQ(-7, reader.ReadFrame(past, m_images.Get(), image.OutParam()));
                  }))
            << past;
    }
}

TEST_F(VideoReaderTest, BlocksWrapAndKeepAscendingOrder)
{
    VideoReader reader(m_images.Get(), m_collections.Get());
    ASSERT_EQ(0, reader.Open(m_movie.c_str(), false));
    struct Case {
        uint64_t start, count;
        bool forward;
        std::vector<int> indices;
    } cases[] = {
        {2, 5, false, {57, 58, 59, 0, 1, 2}},
        {4, 5, false, {0, 1, 2, 3, 4}},
        {10, 5, false, {6, 7, 8, 9, 10}},
        {58, 4, true, {58, 59, 0, 1}},
        {60, 2, true, {0, 1}},  // the frame count stands for frame 0
        {3, 3, true, {3, 4, 5}},
    };
    cases[0].indices = {58, 59, 0, 1, 2};
    for (const Case& c : cases) {
        VideoResult result = reader.ReadBlock(c.start, c.count, c.forward, 60);
        ASSERT_EQ(0, result.code) << c.start;
        ASSERT_EQ(c.indices.size(), result.indices.size());
        ASSERT_EQ(static_cast<int>(c.indices.size()), result.images->GetCount());
        for (size_t j = 0; j < c.indices.size(); ++j) {
            EXPECT_EQ(c.indices[j], result.indices[j]) << c.start << " entry " << j;
            qvl::Ref<qvl::IObject> item;
            result.images->GetItem(static_cast<int>(j), item.OutParam());
            qvl::Ref<qvl::IConstImage> image = qvl::QueryRef<qvl::IConstImage>(item.Get());
            EXPECT_EQ(c.indices[j], cliptest::DecodeIndex(image.Get())) << c.start << " entry " << j;
        }
    }
}

TEST_F(VideoReaderTest, HalfHeightAndWidthsOffTheEightPixelGrid)
{
    const std::string odd = cliptest::IndexMovie("odd.mp4", 170, 90, 20, 25);
    ASSERT_FALSE(odd.empty());
    struct Case {
        std::string path;
        bool half;
        int width, height;
    } cases[] = {{m_movie, true, 160, 48}, {odd, false, 170, 90}, {odd, true, 170, 45}};
    for (const Case& c : cases) {
        VideoReader reader(m_images.Get(), m_collections.Get());
        ASSERT_EQ(0, reader.Open(c.path.c_str(), c.half));
        for (uint32_t index : {3u, 4u, 0u, 19u}) {
            qvl::Ref<qvl::IConstImage> image;
            ASSERT_EQ(0, reader.ReadFrame(index, m_images.Get(), image.OutParam()));
            EXPECT_EQ(c.width, image->GetWidth());
            EXPECT_EQ(c.height, image->GetHeight());
            if (!c.half) {
                EXPECT_EQ(static_cast<int>(index), cliptest::DecodeIndex(image.Get()));
            }
        }
    }
}

TEST_F(VideoReaderTest, FindsTheVideoBehindOtherStreamsAndRefusesWhatIsNoMovie)
{
    const std::string dir = cliptest::WorkDir();
    const std::string audioFirst = dir + "/audio_first.mp4";
    const std::string audioOnly = dir + "/audio_only.m4a";
    const std::string text = dir + "/not_a_movie.mp4";
    ASSERT_EQ(0, cliptest::Run("ffmpeg -v error -y -f lavfi -i anullsrc=r=8000:cl=mono -i '" + m_movie +
                               "' -map 0:a -map 1:v -c:v copy -c:a aac -shortest '" + audioFirst + "'"));
    ASSERT_EQ(
        0, cliptest::Run("ffmpeg -v error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 1 -c:a aac '" + audioOnly + "'"));
    ASSERT_EQ(0, cliptest::Run("echo 'plain text' > '" + text + "'"));

    // A cover picture is a video stream of one picture: the movie is the
    // stream behind it.
    const std::string coverFirst = dir + "/cover_first.mp4";
    ASSERT_EQ(0, cliptest::RunMovieScript("--cover-first '" + m_movie + "' '" + coverFirst + "'"));

    VideoReader reader(m_images.Get(), m_collections.Get());
    ASSERT_EQ(0, reader.Open(audioFirst.c_str(), false));
    EXPECT_EQ(17, ReadIndex(reader, 17));
    ASSERT_EQ(0, reader.Open(coverFirst.c_str(), false));
    EXPECT_EQ(60u, reader.GetFrameCount());
    EXPECT_EQ(160, reader.GetWidth());
    EXPECT_EQ(23, ReadIndex(reader, 23));
    EXPECT_EQ(-1, reader.Open(audioOnly.c_str(), false));
    EXPECT_EQ(-1, reader.Open(text.c_str(), false));
    EXPECT_EQ(-1, reader.Open((dir + "/missing.mp4").c_str(), false));
    EXPECT_EQ(-4, reader.Open(nullptr, false));
    // A reader is opened again over what an earlier movie left.
    ASSERT_EQ(0, reader.Open(m_movie.c_str(), false));
    EXPECT_EQ(33, ReadIndex(reader, 33));
}

TEST_F(VideoReaderTest, DumpedFramesEqualWhatFfmpegSelects)
{
    const std::string dir = cliptest::WorkDir() + "/dump";
    ASSERT_EQ(0, cliptest::Run("mkdir -p '" + dir + "'"));
    const char* tool = std::getenv("CLIPSOURCE_DUMP");
    ASSERT_NE(nullptr, tool);
    ASSERT_EQ(0, cliptest::Run(std::string(tool) + " '" + m_movie + "' '" + dir + "' 0 13 37 59 21"));
    for (int index : {0, 13, 37, 59, 21}) {
        const std::string reference = dir + "/ffmpeg_" + std::to_string(index) + ".png";
        ASSERT_EQ(0,
                  cliptest::Run("ffmpeg -v error -y -i '" + m_movie + "' -vf \"select=eq(n\\," + std::to_string(index) +
                                ")\" -vsync 0 -frames:v 1 -pix_fmt rgba -sws_flags bicubic '" + reference + "'"));
        cv::Mat ours = cv::imread(dir + "/frame_" + std::to_string(index) + ".png", cv::IMREAD_COLOR);
        cv::Mat theirs = cv::imread(reference, cv::IMREAD_COLOR);
        ASSERT_FALSE(ours.empty());
        ASSERT_FALSE(theirs.empty());
        ASSERT_EQ(ours.size(), theirs.size());
        cv::Mat diff;
        cv::absdiff(ours, theirs, diff);
        double worst = 0;
        cv::minMaxLoc(diff.reshape(1), nullptr, &worst);
        EXPECT_EQ(0.0, worst) << "frame " << index;
    }
}

}  // namespace

namespace {

// AVI with B-frames: the packets carry decoding times only, and such a movie
// does not open.
TEST_F(VideoReaderTest, PacketsWithoutPresentationTimesFailTheOpen)
{
    const std::string avi = cliptest::IndexMovie("no_pts.avi", 160, 96, 60, 25, "-c:v mpeg4 -qscale:v 1 -bf 2 -g 12");
    ASSERT_FALSE(avi.empty());
    VideoReader reader(m_images.Get(), m_collections.Get());
    EXPECT_EQ(-1, reader.Open(avi.c_str(), false));
    // The same pictures without B-frames carry both times and open.
    const std::string plain = cliptest::IndexMovie("plain.avi", 160, 96, 60, 25, "-c:v mpeg4 -qscale:v 1 -bf 0");
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(0, reader.Open(plain.c_str(), false));
    ASSERT_EQ(60u, reader.GetFrameCount());
    // The last frame is still in the decoder's threads when the file ends:
    // it comes out only when the decoder is drained at the end of the input.
    for (uint32_t index : {0u, 1u, 59u, 30u, 31u, 2u})
        ASSERT_EQ(static_cast<int>(index), ReadIndex(reader, index)) << "frame " << index;
}

}  // namespace

namespace {

// A frame 3.34 ticks long (time base 1/100 at 29.97 frames a second): frame
// i is found at its own time, where a whole number of ticks per frame would
// drift onto the frame before within a few frames.
TEST_F(VideoReaderTest, FramesOfNoWholeNumberOfTicksAreFoundAtTheirOwnTimes)
{
    const std::string movie = cliptest::WorkDir() + "/ticks100.mov";
    ASSERT_EQ(0, cliptest::RunMovieScript("'" + movie +
                                          "' 160 96 60 30000/1001 -c:v libx264 -qp 1 -preset veryfast -x264-params "
                                          "bframes=0:keyint=12 -video_track_timescale 100"));
    VideoReader reader(m_images.Get(), m_collections.Get());
    ASSERT_EQ(0, reader.Open(movie.c_str(), false));
    ASSERT_GE(reader.GetFrameCount(), 50u);
    for (uint32_t index : {0u, 1u, 2u, 10u, 11u, 12u, 40u, 25u, 49u, 48u, 3u})
        ASSERT_EQ(static_cast<int>(index), ReadIndex(reader, index)) << "frame " << index;
}

// A stream may change its picture size on the way (two recordings joined
// without re-encoding); every picture is scaled from its own size, where a
// scaler made for the first size would read past the smaller pictures.
TEST_F(VideoReaderTest, PicturesOfAnotherSizeThanTheStreamsAreScaledFromTheirOwn)
{
    const std::string dir = cliptest::WorkDir();
    const std::string joined = dir + "/joined_sizes.mp4";
    ASSERT_EQ(0,
              cliptest::Run("cd '" + dir +
                            "' && ffmpeg -v error -y -f lavfi -i testsrc=size=160x96:rate=25 -t 1 -pix_fmt yuv420p "
                            "-c:v libx264 -bf 0 -f h264 big.h264 && ffmpeg -v error -y -f lavfi -i "
                            "testsrc=size=64x48:rate=25 -t 1 -pix_fmt yuv420p -c:v libx264 -bf 0 -f h264 small.h264 && "
                            "cat big.h264 small.h264 > joined.h264 && ffmpeg -v error -y -r 25 -i joined.h264 -c "
                            "copy '" +
                            joined + "'"));
    VideoReader reader(m_images.Get(), m_collections.Get());
    ASSERT_EQ(0, reader.Open(joined.c_str(), false));
    ASSERT_GT(reader.GetFrameCount(), 40u);
    for (uint32_t index = 0; index < reader.GetFrameCount(); ++index) {
        qvl::Ref<qvl::IConstImage> image;
        ASSERT_EQ(0, reader.ReadFrame(index, m_images.Get(), image.OutParam())) << index;
        EXPECT_EQ(160, image->GetWidth()) << index;
        EXPECT_EQ(96, image->GetHeight()) << index;
    }
}

// A movie with frame 30 cut out (its neighbours keep their times): asking for
// it must fail rather than hand out a neighbour as frame 30.
TEST_F(VideoReaderTest, AMissingFrameFailsInsteadOfShowingItsNeighbour)
{
    const std::string gap = cliptest::WorkDir() + "/gap.mp4";
    ASSERT_EQ(
        0, cliptest::Run("ffmpeg -v error -y -i '" + m_movie +
                         "' -vf \"select=not(eq(n\\,30))\" -vsync passthrough -c:v libx264 -qp 1 -bf 3 '" + gap + "'"));
    VideoReader reader(m_images.Get(), m_collections.Get());
    ASSERT_EQ(0, reader.Open(gap.c_str(), false));
    for (uint32_t index : {28u, 29u, 30u, 31u, 30u, 45u, 30u, 12u}) {
        if (index == 30) {
            // The decode that cannot reach it is told by the read's forward.
            qvl::Ref<qvl::IConstImage> image;
            EXPECT_EQ(std::vector<std::string>{"QVL_FORWARD_FAILURE"}, qvltest::CheckLinesOf([&] {
                          EXPECT_EQ(-1, reader.ReadFrame(index, m_images.Get(), image.OutParam()));
                      }));
            EXPECT_FALSE(image);
        } else {
            EXPECT_EQ(static_cast<int>(index), ReadIndex(reader, index));
        }
    }
}

}  // namespace

namespace {

// What a stream says of its timing before any frame is counted: a rate or
// time base of no frames per tick has no frame period, whatever its
// denominator, and is refused like a missing one.
TEST(VideoReaderTiming, AStreamWithoutFramePeriodsIsRefused)
{
    const int64_t noTime = std::numeric_limits<int64_t>::min();
    struct Case {
        int tbNum, tbDen, rateNum, rateDen;
        int64_t duration;
        bool usable;
    } cases[] = {
        {1, 12800, 25, 1, 30720, true}, {1, 100, 30000, 1001, 200, true}, {1, 12800, 25, 1, noTime, false},
        {1, 0, 25, 1, 30720, false},    {1, 12800, 25, 0, 30720, false},  {0, 12800, 25, 1, 30720, false},
        {1, 12800, 0, 1, 30720, false}, {1, 12800, -25, 1, 30720, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.usable, fileheaders::MovieTimingIsUsable(c.tbNum, c.tbDen, c.rateNum, c.rateDen, c.duration))
            << c.tbNum << "/" << c.tbDen << " at " << c.rateNum << "/" << c.rateDen;
}

// A movie whose video comes after seconds of sound: its size lies beyond the
// first bytes. Where the header read stops at what it may read, the size may
// still come and the movie's charge is not known; where the file itself ends
// there, the reader finds no size and refuses the movie.
TEST(VideoReaderTiming, AMovieWhoseSizeLiesBeyondWhatIsReadIsNotKnownToHaveNone)
{
    const std::string late = cliptest::WorkDir() + "/late.ts";
    const std::string cut = cliptest::WorkDir() + "/cut.ts";
    constexpr uint64_t kRead = 200000;
    ASSERT_EQ(0, cliptest::Run("ffmpeg -v error -y -f lavfi -i sine=r=48000:d=6 -itsoffset 5 -f lavfi -i "
                               "testsrc=size=64x48:rate=25:d=1 -map 0 -map 1 -c:a mp2 -b:a 384k -c:v mpeg4 '" +
                               late + "' && head -c " + std::to_string(kRead) + " '" + late + "' > '" + cut + "'"));
    const struct {
        const std::string& path;
        uint64_t maxRead;
        fileheaders::HeaderRead read;
    } cases[] = {
        {late, fileheaders::FileSource::kMaxHeaderBytes, fileheaders::HeaderRead::Sized},
        {late, kRead, fileheaders::HeaderRead::Unknown},
        {cut, fileheaders::FileSource::kMaxHeaderBytes, fileheaders::HeaderRead::NoSize},
    };
    for (const auto& c : cases) {
        const int fd = ::open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << c.path;
        fileheaders::FileSource source(fd, c.maxRead);
        fileheaders::MovieShape shape;
        EXPECT_EQ(c.read, fileheaders::ReadMovie(source, "mp4", &shape)) << c.path << " read to " << c.maxRead;
        if (c.read == fileheaders::HeaderRead::Sized) {
            EXPECT_EQ(64u, shape.width);
            EXPECT_EQ(48u, shape.height);
        }
        ::close(fd);
    }
}

}  // namespace
