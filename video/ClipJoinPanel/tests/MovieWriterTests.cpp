// The merge's movie writer over the real ReelOut library and the real
// ffmpeg program: what ffprobe finds in the movie, and what a failed run
// leaves of a file it was to replace.
#include "MovieWriter.h"

#include <MovieChecks.h>
#include "MergeFixtures.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using mergetest::LibraryFolder;

// Runs MovieWriter through its order of calls, SetUp, then AddFrame for each picture, then Finish,
// whose argument says whether the movie is to be kept. Every test works in a scratch folder of its
// own, so a listing of that folder or the bytes of a file in it show what a run left behind.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(MovieWriter, FramesBecomeAnH264QuickTimeMovieUnderANameThatLooksLikeAnOption)
{
    qvltest::ScratchFolder scratch("writer");
    // A name that would be an option on a command line.
    const std::string movie = (scratch / "-merged.mov").string();
    MovieWriter writer(LibraryFolder());
    ASSERT_TRUE(writer.SetUp(64, 48, 10, movie));
    for (int i = 0; i < 7; ++i) {
        const std::vector<uint8_t> frame = reelouttest::MakeFrame(64, 48, i);
        ASSERT_TRUE(writer.AddFrame(frame.data(), 64, 48)) << i;
    }
    // Read before Finish, so the count covers frames added, not a closed movie.
    EXPECT_EQ(writer.FramesWritten(), 7u);
    ASSERT_TRUE(writer.Finish(true));
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_name,width,height", "-select_streams v:0"), "h264\n64\n48");
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-count_frames -select_streams v:0"), "7");
    // The writer is still alive here, so Finish itself has to clear up; leaving that to the
    // destructor would fail the test.
    EXPECT_EQ(reelouttest::FolderEntries(scratch.String()), std::vector<std::string>{"-merged.mov"})
        << "no temporary file is left";
}

TEST(MovieWriter, AFailedOrStoppedRunLeavesTheFileItWasToReplace)
{
    qvltest::ScratchFolder scratch("writer");
    const std::filesystem::path movie = scratch / "kept.mov";
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // writer starts.
    std::ofstream(movie) << "the user's movie";
    struct Case {
        const char* name;
        int frames;
    };
    // Both cases use the same file, so the second also relies on the first having left it whole.
    for (const Case& c : {Case{"stopped before the first frame", 0}, Case{"stopped after two frames", 2}}) {
        MovieWriter writer(LibraryFolder());
        ASSERT_TRUE(writer.SetUp(32, 32, 10, movie.string())) << c.name;
        for (int i = 0; i < c.frames; ++i) {
            const std::vector<uint8_t> frame = reelouttest::MakeFrame(32, 32, i);
            ASSERT_TRUE(writer.AddFrame(frame.data(), 32, 32)) << c.name;
        }
        // Finish(false) returns false although every frame was accepted: the result tells whether
        // a movie was made.
        EXPECT_FALSE(writer.Finish(false)) << c.name;
        EXPECT_EQ(ReadAll(movie), "the user's movie") << c.name;
        EXPECT_EQ(reelouttest::FolderEntries(scratch.String()), std::vector<std::string>{"kept.mov"}) << c.name;
    }
}

TEST(MovieWriter, ALibraryThatIsNotThereIsRefused)
{
    qvltest::ScratchFolder scratch("writer");
    // The scratch folder is empty, so no library can be found in it.
    MovieWriter writer(scratch.String());
    EXPECT_FALSE(writer.SetUp(32, 32, 10, (scratch / "out.mov").string()));
    const std::vector<uint8_t> frame(32 * 32 * 3);
    // After a refused SetUp, AddFrame must fail too, even with a full picture of 32 * 32 * 3 =
    // 3072 bytes.
    EXPECT_FALSE(writer.AddFrame(frame.data(), 32, 32));
}
