// The frame files and the two mergers with the real ReelOut library and
// ffmpeg: frames pass through their BMP files unchanged, the movie holds
// every frame as often as asked, and a run that cannot be written leaves
// no movie and no temporary files.
#include "MovieMergers.h"

#include <MovieChecks.h>
#include "MergeFixtures.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace {

using mergetest::LibraryFolder;

Frame NoiseFrame(int width, int height, unsigned seed)
{
    auto frame = std::make_shared<FrameImage>();
    EXPECT_TRUE(frame->Allocate(width, height));
    std::mt19937 random(seed);
    for (int i = 0; i < width * height * 3; ++i)
        frame->GetData()[i] = uint8_t(random());
    return frame;
}

Frame PlainFrame(int width, int height, unsigned char red, unsigned char green, unsigned char blue)
{
    auto frame = std::make_shared<FrameImage>();
    EXPECT_TRUE(frame->Allocate(width, height));
    frame->Fill(red, green, blue);
    return frame;
}

// A fast merger with `bufferFrames` frames of room, or a slow one; the path
// of its temporary folder in `folder` where given.
qvl::Ref<IMovieMerger> MakeMerger(bool fast, MergeSignals& signals, unsigned bufferFrames, unsigned repeats,
                                  const std::string& libraryFolder, std::string* folder = nullptr)
{
    if (fast) {
        qvl::Ref<FastMovieMerger> merger(new FastMovieMerger(signals, bufferFrames, repeats, libraryFolder));
        if (folder != nullptr)
            *folder = merger->Folder();
        return merger;
    }
    qvl::Ref<SlowMovieMerger> merger(new SlowMovieMerger(signals, repeats, libraryFolder));
    if (folder != nullptr)
        *folder = merger->Folder();
    return merger;
}

// The signals of one run with a stop request of their own.
struct RunSignals : MergeSignals {
    std::atomic<bool> halt{false};
    RunSignals() { stop = &halt; }
};

// The check lines that `action` prints, one per line.
template <class Action>
std::string CheckLines(Action action)
{
    testing::internal::CaptureStdout();
    action();
    std::istringstream lines(testing::internal::GetCapturedStdout());
    std::string checks;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("QVL_", 0) == 0)
            checks += line + "\n";
    return checks;
}

bool SameBytes(const FrameImage& a, const FrameImage& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetStep() == b.GetStep() &&
           std::equal(a.GetData(), a.GetData() + a.GetStep() * a.GetHeight(), b.GetData());
}

}  // namespace

TEST(FrameFiles, AFrameComesBackFromItsFileByteForByte)
{
    TempFolder folder;
    ASSERT_FALSE(folder.GetPath().empty());
    struct stat info {};
    ASSERT_EQ(0, ::stat(folder.GetPath().c_str(), &info));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a folder of the merge's own";
    EXPECT_EQ(FrameFilePath(folder.GetPath(), 10), folder.GetPath() + "/tmpimg10.bmp");
    // Odd widths give padded BMP rows.
    const std::vector<cv::Size> sizes = {{1, 1}, {5, 2}, {3, 7}, {64, 48}, {33, 17}};
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Frame frame = NoiseFrame(sizes[i].width, sizes[i].height, unsigned(i));
        const std::string path = FrameFilePath(folder.GetPath(), unsigned(i + 1));
        ASSERT_TRUE(WriteFrameFile(path, *frame)) << sizes[i];
        FrameImage back;
        ASSERT_TRUE(ReadFrameFile(path, back)) << sizes[i];
        EXPECT_TRUE(SameBytes(*frame, back)) << sizes[i];
    }
    const std::string kept = folder.GetPath();
    folder.Remove();
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(FrameFiles, WhatIsNotAFrameFileIsRefused)
{
    qvltest::ScratchFolder scratch("frames");
    std::ofstream(scratch / "text.bmp") << "not a picture";
    std::ofstream(scratch / "empty.bmp");
    FrameImage frame;
    for (const char* name : {"missing.bmp", "text.bmp", "empty.bmp"})
        EXPECT_FALSE(ReadFrameFile((scratch / name).string(), frame)) << name;
    EXPECT_FALSE(frame.IsValid());
    EXPECT_FALSE(WriteFrameFile((scratch / "no-folder" / "a.bmp").string(), *NoiseFrame(4, 4, 1)));
    EXPECT_FALSE(WriteFrameFile((scratch / "empty-frame.bmp").string(), FrameImage()));
}

TEST(Mergers, EveryFrameReachesTheMovieAsOftenAsAsked)
{
    qvltest::ScratchFolder scratch("mergers");
    struct Case {
        const char* name;
        bool fast;
        unsigned bufferFrames;
        unsigned frames;
        unsigned repeats;
    };
    const std::vector<Case> cases = {
        {"fast, smallest buffers", true, 3, 7, 1},
        {"fast, repeated", true, 10, 5, 3},
        {"fast, no frame", true, 3, 0, 2},
        {"slow", false, 0, 6, 1},
        {"slow, repeated", false, 0, 3, 2},
        {"slow, no frame", false, 0, 0, 1},
        {"fast, more frames than room", true, 4, 12, 1},
        // No repeat count is no repetition: the sequence goes in once, not
        // once and then 0 - 1 more times.
        {"fast, repeat count 0", true, 3, 2, 0},
        {"slow, repeat count 0", false, 0, 2, 0},
    };
    for (const Case& c : cases) {
        const std::string movie = (scratch / (std::string(c.name) + ".mov")).string();
        RunSignals signals;
        std::vector<unsigned> counts;
        signals.framesWritten = [&](unsigned n) { counts.push_back(n); };
        std::string folder;
        {
            qvl::Ref<IMovieMerger> merger =
                MakeMerger(c.fast, signals, c.bufferFrames, c.repeats, LibraryFolder(), &folder);
            EXPECT_EQ(merger->PushFrame(NoiseFrame(32, 16, 0)), -7) << c.name << ": before Start";
            ASSERT_EQ(merger->Start(32, 16, 10, movie), 0) << c.name;
            for (unsigned k = 0; k < c.frames; ++k)
                ASSERT_EQ(merger->PushFrame(NoiseFrame(32, 16, k)), 0) << c.name;
            EXPECT_EQ(merger->Finish(), 0) << c.name;
            EXPECT_EQ(merger->Finish(), 0) << c.name << ": a second Finish";
        }
        EXPECT_FALSE(std::filesystem::exists(folder)) << c.name;
        const unsigned times = std::max(1u, c.repeats);
        std::vector<unsigned> expected;
        for (unsigned n = 1; n <= c.frames * times; ++n)
            expected.push_back(n);
        // The closed movie ends the count with 0, also a movie of no frame.
        expected.push_back(0);
        EXPECT_EQ(counts, expected) << c.name;
        if (c.frames == 0) {
            EXPECT_FALSE(std::filesystem::exists(movie)) << c.name << ": no frame, no movie";
            continue;
        }
        EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_name,width,height,nb_read_frames",
                                          "-count_frames -select_streams v:0"),
                  "h264\n32\n16\n" + std::to_string(c.frames * times))
            << c.name;
    }
}

TEST(Mergers, TheRepeatsKeepTheOrderAndColoursOfTheFrames)
{
    qvltest::ScratchFolder scratch("merger-order");
    // Flat frames told apart by their red level; green runs the other way
    // and blue stays dark, so that swapped channels show.
    const std::vector<int> levels = {40, 120, 200};
    for (bool fast : {true, false}) {
        const std::string what = fast ? "fast" : "slow";
        const std::string movie = (scratch / (what + ".mov")).string();
        RunSignals signals;
        {
            qvl::Ref<IMovieMerger> merger = MakeMerger(fast, signals, 3, 2, LibraryFolder());
            ASSERT_EQ(merger->Start(32, 16, 10, movie), 0) << what;
            for (int level : levels)
                ASSERT_EQ(merger->PushFrame(PlainFrame(32, 16, level, 255 - level, 16)), 0) << what;
            ASSERT_EQ(merger->Finish(), 0) << what;
        }
        const auto frames = reelouttest::DecodeFrames(movie, (scratch / (what + ".rgb")).string(), 32, 16);
        ASSERT_EQ(frames.size(), 2 * levels.size()) << what;
        for (size_t i = 0; i < frames.size(); ++i) {
            const int level = levels[i % levels.size()];
            const uint8_t* centre = frames[i].data() + (8 * 32 + 16) * 3;
            EXPECT_NEAR(centre[0], level, 8) << what << " frame " << i;
            EXPECT_NEAR(centre[1], 255 - level, 8) << what << " frame " << i;
            EXPECT_NEAR(centre[2], 16, 8) << what << " frame " << i;
        }
    }
}

TEST(Mergers, AStartWhileRunningCompletesTheRunAndIsRefused)
{
    qvltest::ScratchFolder scratch("merger-restart");
    for (bool fast : {true, false}) {
        const std::string what = fast ? "fast" : "slow";
        const std::string movie = (scratch / (what + ".mov")).string();
        RunSignals signals;
        qvl::Ref<IMovieMerger> merger = MakeMerger(fast, signals, 3, 1, LibraryFolder());
        // A counted object that answers no query; its holder has the one
        // reference.
        EXPECT_EQ(merger->GetRefCount(), 1) << what;
        void* face = nullptr;
        for (const char* id : {"com.velquor.general.qvl.IObject/1.0", "com.velquor.general.qvl.IObjectBase/1.0"})
            EXPECT_EQ(merger->QueryInterface(id, &face), -3) << what << " " << id;
        EXPECT_EQ(face, nullptr);
        ASSERT_EQ(merger->Start(32, 16, 10, movie), 0) << what;
        for (unsigned k = 0; k < 2; ++k)
            ASSERT_EQ(merger->PushFrame(NoiseFrame(32, 16, k)), 0) << what;
        // The run in progress is finished first; its stages start only once,
        // so a merger serves one run.
        EXPECT_EQ(CheckLines([&] {
                      EXPECT_EQ(merger->Start(32, 16, 10, (scratch / (what + "-again.mov")).string()), -1) << what;
                  }),
                  fast ? "QVL_RETURN_FAIL_IF_FALSE: [src/FastMovieMerger:55]\n"
                       : "QVL_RETURN_FAIL_IF_FALSE: [src/SlowMovieMerger:41]\n");
        EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-count_frames -select_streams v:0"), "2")
            << what;
        EXPECT_EQ(
            CheckLines([&] { EXPECT_EQ(merger->PushFrame(NoiseFrame(32, 16, 2)), -7) << what; }),
            fast ? "QVL_CHECK_PRECOND: [src/FastMovieMerger:67]\n" : "QVL_CHECK_PRECOND: [src/SlowMovieMerger:50]\n");
        EXPECT_EQ(merger->Finish(), 0) << what;
    }
}

TEST(Mergers, ARunThatCannotBeWrittenLeavesNoMovie)
{
    qvltest::ScratchFolder scratch("merger-failures");
    for (bool fast : {true, false}) {
        const std::string what = fast ? "fast" : "slow";
        // No exporter library where the merger looks for it.
        {
            const std::string movie = (scratch / (what + "-nolib.mov")).string();
            MergeSignals signals;
            qvl::Ref<IMovieMerger> merger = MakeMerger(fast, signals, 3, 1, scratch.String());
            EXPECT_EQ(CheckLines([&] { EXPECT_LT(merger->Start(32, 16, 10, movie), 0) << what; }),
                      fast ? "QVL_RETURN_FAIL_IF_FALSE: [src/FastMovieMerger:53]\n"
                           : "QVL_RETURN_FAIL_IF_FALSE: [src/SlowMovieMerger:39]\n");
            EXPECT_EQ(merger->PushFrame(NoiseFrame(32, 16, 0)), -7) << what;
            EXPECT_FALSE(std::filesystem::exists(movie)) << what;
        }
        // A stop mid-run: the movie is not kept, and Finish says so.
        {
            const std::string movie = (scratch / (what + "-stopped.mov")).string();
            RunSignals signals;
            std::vector<unsigned> counts;
            signals.framesWritten = [&](unsigned n) { counts.push_back(n); };
            qvl::Ref<IMovieMerger> merger = MakeMerger(fast, signals, 3, 1, LibraryFolder());
            ASSERT_EQ(merger->Start(32, 16, 10, movie), 0) << what;
            ASSERT_EQ(merger->PushFrame(NoiseFrame(32, 16, 0)), 0) << what;
            signals.halt = true;
            // Frames still pushed are taken and dropped; nothing waits.
            for (unsigned k = 0; k < 8; ++k)
                merger->PushFrame(NoiseFrame(32, 16, k));
            EXPECT_LT(merger->Finish(), 0) << what;
            EXPECT_FALSE(std::filesystem::exists(movie)) << what;
            // The movie closed early ends the count with 0 as well.
            ASSERT_FALSE(counts.empty()) << what;
            EXPECT_EQ(counts.back(), 0u) << what;
        }
        // Frame files that cannot be written fail the run, however many
        // frames reached the movie before.
        {
            const std::string movie = (scratch / (what + "-nofiles.mov")).string();
            RunSignals signals;
            std::string folder;
            qvl::Ref<IMovieMerger> merger = MakeMerger(fast, signals, 3, 1, LibraryFolder(), &folder);
            ASSERT_EQ(merger->Start(32, 16, 10, movie), 0) << what;
            std::filesystem::remove_all(folder);
            int pushed = 0;
            EXPECT_EQ(CheckLines([&] { pushed = merger->PushFrame(NoiseFrame(32, 16, 0)); }),
                      fast ? "" : "QVL_RETURN_FAIL_IF_FALSE: [src/SlowMovieMerger:55]\n");
            EXPECT_EQ(pushed, fast ? 0 : -1) << what << ": only the slow merger writes on the caller's thread";
            EXPECT_LT(merger->Finish(), 0) << what;
            EXPECT_TRUE(signals.failed) << what;
            EXPECT_FALSE(std::filesystem::exists(movie)) << what;
        }
        // A frame whose size the exporter was not set up for fails the run.
        {
            const std::string movie = (scratch / (what + "-badframe.mov")).string();
            std::ofstream(movie) << "the user's movie";
            RunSignals signals;
            qvl::Ref<IMovieMerger> merger = MakeMerger(fast, signals, 3, 1, LibraryFolder());
            ASSERT_EQ(merger->Start(20000, 20000, 10, movie), 0) << what;
            merger->PushFrame(NoiseFrame(32, 16, 0));
            EXPECT_LT(merger->Finish(), 0) << what;
            EXPECT_TRUE(signals.failed) << what;
            std::ifstream in(movie);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's movie") << what;
        }
    }
}
