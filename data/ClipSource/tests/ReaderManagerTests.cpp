#include "TestMovies.h"
#include "VideoReaderManager.h"

#include <Collection.h>
#include <ImageFactory.h>
#include <PlantedFiles.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <QMetaObject>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

using videoserializer::VideoReaderManager;

namespace {

class ReaderManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvl::ImageFactory::GetInstance(&m_images);
        qvl::CollectionFactory::GetInstance(&m_collections);
        m_movie = cliptest::IndexMovie("long.mp4", 160, 96, 200, 25);
        ASSERT_FALSE(m_movie.empty());
    }

    static std::string LogDir()
    {
        const std::string dir = cliptest::WorkDir() + "/logs";
        cliptest::Run("mkdir -p '" + dir + "'");
        return dir;
    }

    qvl::Ref<VideoReaderManager> Open(bool profiling = false)
    {
        qvl::Ref<VideoReaderManager> manager(new VideoReaderManager(m_images.Get(), m_collections.Get(), profiling));
        manager->SetProfileFolder(LogDir());
        EXPECT_EQ(0, manager->Open(m_movie, false));
        return manager;
    }

    static int Read(VideoReaderManager& manager, bool forward, uint32_t index)
    {
        qvl::Ref<qvl::IConstImage> image;
        const int r = manager.ReadFrame(forward, index, image.OutParam());
        if (r < 0 || !image)
            return -2;
        return cliptest::DecodeIndex(image.Get());
    }

    qvl::Ref<qvl::ImageFactory> m_images;
    qvl::Ref<qvl::CollectionFactory> m_collections;
    std::string m_movie;
};

TEST(ReaderManagerBlockSize, FollowsFrameRateLengthAndFreeMemory)
{
    struct Case {
        int fps;
        uint64_t frames;
        double freeGiB;
        int64_t size;
    } cases[] = {{25, 1000, 4.0, 75}, {25, 1000, 1.6, 25}, {25, 40, 4.0, 40},
                 {25, 1000, 2.5, 50}, {25, 1000, 3.0, 50}, {0, 1000, 4.0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.size, VideoReaderManager::ComputeReadBlockSize(c.fps, c.frames, c.freeGiB)) << c.freeGiB;
}

TEST(ReaderManagerBlockSize, OnlyFramesTooBigForMemoryShortenTheBlocks)
{
    const uint64_t budget = 2ull << 30;  // half of 4 GiB available
    struct Case {
        int64_t size;
        uint64_t frameBytes;
        int64_t fitted;
    } cases[] = {{90, 640u * 480u * 4u, 90},   {30, 1920u * 1080u * 4u, 30}, {75, 1920u * 1080u * 4u, 64},
                 {90, 3840u * 2160u * 4u, 16}, {90, 8000u * 8000u * 4u, 2},  {1, 8000u * 8000u * 4u, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.fitted, VideoReaderManager::FitBlockSize(c.size, c.frameBytes, budget)) << c.frameBytes;
}

TEST_F(ReaderManagerTest, AnOrdinaryMovieReadsBlocksOfItsFrameRateAndFreeMemory)
{
    const std::string movie = cliptest::IndexMovie("vga.mp4", 640, 480, 100, 30);
    ASSERT_FALSE(movie.empty());
    qvl::Ref<VideoReaderManager> manager(new VideoReaderManager(m_images.Get(), m_collections.Get(), false));
    ASSERT_EQ(0, manager->Open(movie, false));
    if (VideoReaderManager::FreeMemoryGiB() < 1.0)
        GTEST_SKIP() << "less than 1 GiB available";
    EXPECT_EQ(VideoReaderManager::ComputeReadBlockSize(30, 100, VideoReaderManager::FreeMemoryGiB()),
              manager->GetBlockSize());
}

TEST_F(ReaderManagerTest, PlayingEveryFrameExactInBothDirectionsAndAfterJumps)
{
    qvl::Ref<VideoReaderManager> manager = Open();
    ASSERT_EQ(200u, manager->GetFrameCount());
    manager->SetPlayState(true, false, 0);
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(static_cast<int>(i), Read(*manager, true, i)) << i;
    for (uint32_t i = 200; i-- > 0;)
        ASSERT_EQ(static_cast<int>(i), Read(*manager, false, i)) << i;
    std::mt19937 rng(5);
    for (int n = 0; n < 20; ++n) {
        const uint32_t from = rng() % 200;
        const bool forward = (rng() & 1) != 0;
        for (uint32_t k = 0; k < 15; ++k) {
            const uint32_t index = forward ? (from + k) % 200 : (from + 200 - k) % 200;
            ASSERT_EQ(static_cast<int>(index), Read(*manager, forward, index)) << from << " " << k;
        }
    }
    EXPECT_EQ(0, manager->ClearBlocks());
    EXPECT_EQ(0, manager->GetBuffer()->GetState());
}

// A view may set a rate of 0: a block of no frames would hold no frame, and
// a playing movie would show nothing.
TEST_F(ReaderManagerTest, PlayingAtARateOfZeroStillShowsEveryFrame)
{
    qvl::Ref<VideoReaderManager> manager = Open();
    manager->SetFps(0);
    manager->SetPlayState(true, false, 0);
    for (uint32_t i = 0; i < 12; ++i)
        ASSERT_EQ(static_cast<int>(i), Read(*manager, true, i)) << i;
    EXPECT_EQ(1, manager->GetBlockSize());
}

TEST_F(ReaderManagerTest, ByteLimitShortensBlocksOfBigFrames)
{
    qvl::Ref<VideoReaderManager> manager(new VideoReaderManager(m_images.Get(), m_collections.Get(), false));
    const uint64_t frameBytes = 160u * 96u * 4u;
    // Two blocks, a read-ahead and the next one's frames, five frames each.
    manager->SetBlockByteLimit(4 * 5 * frameBytes);
    ASSERT_EQ(0, manager->Open(m_movie, false));
    EXPECT_EQ(5, manager->GetBlockSize());
    manager->SetPlayState(true, false, 0);
    for (uint32_t i = 0; i < 200; ++i) {
        ASSERT_EQ(static_cast<int>(i), Read(*manager, true, i)) << i;
        for (int direction : {FrameBlockBuffer::ModeForward, FrameBlockBuffer::ModeBackward})
            ASSERT_LE(manager->GetBuffer()->Indices(direction).size(), 5u) << i;
    }
    for (uint32_t i = 200; i-- > 150;)
        ASSERT_EQ(static_cast<int>(i), Read(*manager, false, i)) << i;
    // Too small a limit still leaves blocks of two frames; none leaves the
    // block size to the frame rate and the free memory.
    manager->SetBlockByteLimit(frameBytes);
    EXPECT_EQ(2, manager->GetBlockSize());
    manager->SetBlockByteLimit(0);
    EXPECT_LT(5, manager->GetBlockSize());
}

TEST_F(ReaderManagerTest, PlayingFromTheFirstFrameFillsTheBlockBehindItFromTheEnd)
{
    qvl::Ref<VideoReaderManager> manager = Open(true);
    manager->SetPlayState(true, false, 0);
    ASSERT_EQ(0, Read(*manager, true, 0));
    const auto& records = manager->GetProfileRecords();
    ASSERT_EQ(2u, records.size());
    const uint64_t size = static_cast<uint64_t>(manager->GetBlockSize());
    // The backward block ends at the last frame, the forward one starts at 0.
    EXPECT_EQ(199u, records[0].start);
    EXPECT_EQ(size, records[0].count);
    EXPECT_TRUE(records[0].init);
    ASSERT_FALSE(records[0].indices.empty());
    EXPECT_EQ(199, records[0].indices.back());
    EXPECT_EQ(0u, records[1].start);
    EXPECT_EQ(199, Read(*manager, false, 199));
}

// The first playing read in the middle fills the block behind the frame and
// the block from it, and hands the frame out from the buffer.
TEST_F(ReaderManagerTest, TheFirstPlayingReadFillsBothBlocksAroundTheFrame)
{
    qvl::Ref<VideoReaderManager> manager = Open(true);
    manager->SetPlayState(true, false, 0);
    qvl::Ref<qvl::IConstImage> image;
    ASSERT_EQ(1, manager->ReadFrame(true, 100, image.OutParam()));
    EXPECT_EQ(100, cliptest::DecodeIndex(image.Get()));
    const int64_t size = manager->GetBlockSize();
    std::vector<int64_t> behind, ahead;
    for (int64_t i = 0; i < size; ++i) {
        behind.push_back(99 - i);
        ahead.push_back(100 + i);
    }
    EXPECT_EQ(behind, manager->GetBuffer()->Indices(FrameBlockBuffer::ModeBackward));
    EXPECT_EQ(ahead, manager->GetBuffer()->Indices(FrameBlockBuffer::ModeForward));
    ASSERT_EQ(2u, manager->GetProfileRecords().size());
    EXPECT_EQ(99u, manager->GetProfileRecords()[0].start);
    EXPECT_EQ(100u, manager->GetProfileRecords()[1].start);
}

// One read-ahead at a time: while its watcher stands, until the finished
// signal reaches the manager's thread (this test runs no event loop, so
// never), no other read-ahead starts, and the frames come from block reads.
TEST_F(ReaderManagerTest, NoReadAheadStartsWhileTheLastOnesWatcherStands)
{
    qvl::Ref<VideoReaderManager> manager = Open(true);
    manager->SetPlayState(true, false, 0);
    for (uint32_t i = 100; i < 200; ++i)
        ASSERT_EQ(static_cast<int>(i), Read(*manager, true, i));
    size_t readAhead = 0;
    for (const auto& record : manager->GetProfileRecords())
        readAhead += record.sync ? 0 : 1;
    EXPECT_EQ(1u, readAhead);
}

// A read-ahead for forward play that is taken after the play turned round
// is dropped: nothing of it is stored or recorded, and the frames behind come
// from a block read of their own.
TEST_F(ReaderManagerTest, AReadAheadOfTheOtherDirectionIsDropped)
{
    qvl::Ref<VideoReaderManager> manager = Open(true);
    manager->SetPlayState(true, false, 0);
    ASSERT_EQ(100, Read(*manager, true, 100));
    ASSERT_EQ(101, Read(*manager, true, 101));  // starts the read-ahead after the forward block
    const size_t before = manager->GetProfileRecords().size();
    const uint32_t behind = 100 - static_cast<uint32_t>(manager->GetBlockSize()) - 5;
    ASSERT_EQ(static_cast<int>(behind), Read(*manager, false, behind));
    const auto& records = manager->GetProfileRecords();
    ASSERT_EQ(before + 1, records.size());
    EXPECT_TRUE(records.back().sync);
    EXPECT_FALSE(records.back().forward);
}

TEST_F(ReaderManagerTest, PausedReadsSingleFramesWithoutKeepingThem)
{
    qvl::Ref<VideoReaderManager> manager = Open(true);
    for (uint32_t index : {10u, 150u, 10u, 3u})
        EXPECT_EQ(static_cast<int>(index), Read(*manager, true, index));
    EXPECT_EQ(0, manager->GetBuffer()->GetState());
    ASSERT_EQ(4u, manager->GetProfileRecords().size());
    for (const auto& record : manager->GetProfileRecords()) {
        EXPECT_EQ(1u, record.count);
        EXPECT_TRUE(record.sync);
    }
    // Past the end: the frame under the cursor, none here, as nothing is kept.
    qvl::Ref<qvl::IConstImage> image;
    EXPECT_EQ(0, manager->ReadFrame(true, 200, image.OutParam()));
    EXPECT_FALSE(image);
    EXPECT_EQ(-1, manager->ReadFrame(true, 200, nullptr));
}

// An index at or past the frame count hands out the frame last found.
// The manager is a Qt object whose one slot takes the finished read-ahead,
// and its meta-object knows it as its framework object too.
TEST_F(ReaderManagerTest, ItsMetaObjectHasTheReadAheadSlotAndCastsToItsObject)
{
    qvl::Ref<VideoReaderManager> manager = Open();
    const QMetaObject* meta = manager->metaObject();
    EXPECT_STREQ("videoserializer::VideoReaderManager", meta->className());
    EXPECT_EQ(1, meta->methodCount() - meta->methodOffset());
    EXPECT_GE(meta->indexOfSlot("OnFinishReading()"), meta->methodOffset());
    EXPECT_EQ(static_cast<void*>(static_cast<qvl::IObject*>(manager.Get())), manager->qt_metacast("qvl::IObject"));
    EXPECT_TRUE(manager->inherits("videoserializer::VideoReaderManager"));
}

TEST_F(ReaderManagerTest, PastTheEndTheFrameUnderTheCursorIsHandedOut)
{
    qvl::Ref<VideoReaderManager> manager = Open();
    manager->SetPlayState(true, false, 0);
    ASSERT_EQ(100, Read(*manager, true, 100));
    EXPECT_EQ(100, Read(*manager, true, 200));
    ASSERT_EQ(101, Read(*manager, true, 101));
    EXPECT_EQ(101, Read(*manager, true, 4000));
}

TEST_F(ReaderManagerTest, ProfileGoesToTheLogFolder)
{
    std::string path;
    {
        qvl::Ref<VideoReaderManager> manager = Open(true);
        manager->SetPlayState(true, false, 0);
        for (uint32_t i = 100; i < 110; ++i)
            ASSERT_EQ(static_cast<int>(i), Read(*manager, true, i));
        path = manager->ProfilePath();
    }
    EXPECT_EQ(LogDir() + "/long.mp4_profile.txt", path);
    std::ifstream file(path);
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("---- session: "));
    EXPECT_NE(std::string::npos, text.str().find("block reading info (ms):"));
    EXPECT_NE(std::string::npos, text.str().find("block: 0 \t render: 100 \t index: 99 \t"));
    EXPECT_NE(std::string::npos, text.str().find("direction forward \t init \t{"));
    EXPECT_NE(std::string::npos, text.str().find("block: 1 \t render: 100 \t index: 100 \t"));
    std::ifstream besideMovie(m_movie + "_profile.txt");
    EXPECT_FALSE(besideMovie.good());
}

// The profile has its header also when nothing was read, and a single
// record's line ends without frame indices.
TEST_F(ReaderManagerTest, AProfileOfNoRecordOrOneHasNoFrameIndices)
{
    const auto profileOf = [&](int reads) {
        std::string path;
        {
            qvl::Ref<VideoReaderManager> manager = Open(true);
            path = manager->ProfilePath();
            std::remove(path.c_str());  // the profile is appended to
            for (int i = 0; i < reads; ++i)
                EXPECT_EQ(10, Read(*manager, true, 10));
        }
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        std::remove(path.c_str());
        return text.str();
    };
    const std::string none = profileOf(0);
    EXPECT_EQ(0u, none.find("\n---- session: ")) << none;
    EXPECT_NE(std::string::npos, none.find("\n\nblock reading info (ms):\n")) << none;
    EXPECT_EQ(std::string::npos, none.find("block: ")) << none;
    const std::string one = profileOf(1);
    const size_t line = one.find("block: 0 \t render: 10 \t index: 10 \t count: 1 \t time: ");
    ASSERT_NE(std::string::npos, line) << one;
    const std::string rest = one.substr(line, one.find('\n', line) - line);
    EXPECT_NE(std::string::npos, rest.find(" \t direction forward \t sync \t")) << rest;
    EXPECT_EQ(rest.size(), rest.find(" \t sync \t") + std::string(" \t sync \t").size()) << rest;
    EXPECT_EQ(std::string::npos, one.find('{')) << one;
}

// A FIFO or a link planted under the profile's name in the log folder: the
// movie's close neither waits for a reader nor appends to the file a link
// points at.
TEST_F(ReaderManagerTest, PlantedProfileFilesAreNeitherFollowedNorWaitedOn)
{
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        qvltest::ScratchFolder scratch("planted-profile");
        const std::string folder = (scratch / "logs").string();
        const std::string planted = folder + "/long.mp4_profile.txt";
        const std::string linked = (scratch / "elsewhere" / "notes.txt").string();
        ASSERT_TRUE(fifo ? qvltest::PlantFifo(planted) : qvltest::PlantLink(planted, linked));
        testing::internal::CaptureStdout();
        const bool returned = qvltest::ReturnsWithoutAReader(planted, [&] {
            qvl::Ref<VideoReaderManager> manager(new VideoReaderManager(m_images.Get(), m_collections.Get(), true));
            manager->SetProfileFolder(folder);
            EXPECT_EQ(0, manager->Open(m_movie, false));
            EXPECT_EQ(5, Read(*manager, true, 5));
        });
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(returned) << "a write waited for the FIFO's reader";
        if (!fifo) {
            EXPECT_TRUE(qvltest::LinkKeptItsFile(planted, linked));
        }
    }
}

}  // namespace
