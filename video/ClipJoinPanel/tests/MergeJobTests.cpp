// The merge job end to end in process: movies made by ffmpeg at test time,
// opened by the real video loader, composed and written through the real
// ReelOut library and ffmpeg, and what ffprobe finds in the result.
#include "FrameComposer.h"
#include "MovieMergerAgent.h"

#include <ClipSourceWiring.h>
#include <MovieChecks.h>
#include <MovieIntake.h>
#include "MergeFixtures.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <sstream>

#include <vk/IVideoDataController.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using mergetest::LibraryFolder;

class MergeJob : public ::testing::Test {
protected:
    void SetUp() override { cliptest::Wire(); }

    // A testsrc movie of `frames` frames at 10 per second.
    std::string Movie(const std::string& name, int width, int height, int frames)
    {
        return mergetest::TestMovie(scratch / name, width, height, frames);
    }
    MergeParameters Grid(std::vector<std::string> movies, unsigned columns, unsigned rows)
    {
        MergeParameters p;
        p.movies = std::move(movies);
        p.columns = columns;
        p.rows = rows;
        p.naturalSize = true;
        p.outputPath = (scratch / "merged.mov").string();
        return p;
    }

    qvltest::ScratchFolder scratch{"merge"};
    qvl::Ref<cliptest::MovieIntake> hub{new cliptest::MovieIntake};
};

}  // namespace

TEST_F(MergeJob, FourMoviesInATwoByTwoGridBecomeOneH264Movie)
{
    const std::string a = Movie("a.mp4", 64, 48, 5);
    MergeParameters p =
        Grid({a, Movie("b.mp4", 64, 48, 5), Movie("c.mp4", 64, 48, 5), Movie("d.mp4", 64, 48, 5)}, 2, 2);
    MovieMergerAgent job(hub.Get(), LibraryFolder());
    ASSERT_TRUE(job.Merge(p)) << GetMergerErrorText(job.GetError());
    EXPECT_EQ(job.GetStatus(), MS_FINISHED);
    EXPECT_EQ(job.GetProgress(), 1.0);
    EXPECT_EQ(reelouttest::ProbeValue(p.outputPath, "stream=codec_name,width,height", "-select_streams v:0"),
              "h264\n128\n96");
    EXPECT_EQ(reelouttest::ProbeValue(p.outputPath, "stream=nb_read_frames", "-count_frames -select_streams v:0"), "5");
    // Each quarter shows the source's first frame.
    const auto merged = reelouttest::DecodeFrames(p.outputPath, (scratch / "merged.rgb").string(), 128, 96);
    const auto source = reelouttest::DecodeFrames(a, (scratch / "a.rgb").string(), 64, 48);
    ASSERT_FALSE(merged.empty());
    ASSERT_FALSE(source.empty());
    std::vector<uint8_t> quarter;
    for (int y = 48; y < 96; ++y)
        quarter.insert(quarter.end(), merged[0].begin() + (y * 128 + 64) * 3, merged[0].begin() + (y * 128 + 128) * 3);
    EXPECT_GT(reelouttest::Psnr(quarter, source[0]), 25.0);
}

TEST_F(MergeJob, APreviewRepeatedWritesItsOneFrameEachTime)
{
    MergeParameters p = Grid({Movie("a.mp4", 64, 48, 4), ""}, 2, 1);
    p.preview = true;
    p.repeatCount = 3;
    p.naturalSize = false;
    p.monoFrameHeight = 48;
    MovieMergerAgent job(hub.Get(), LibraryFolder());
    ASSERT_TRUE(job.Merge(p)) << GetMergerErrorText(job.GetError());
    EXPECT_EQ(reelouttest::ProbeValue(p.outputPath, "stream=width,height,nb_read_frames",
                                      "-count_frames -select_streams v:0"),
              "128\n48\n3");
}

TEST_F(MergeJob, ARepeatCountOfZeroWritesTheSequenceOnce)
{
    MergeParameters p = Grid({Movie("a.mp4", 64, 48, 2)}, 1, 1);
    p.repeatCount = 0;
    MovieMergerAgent job(hub.Get(), LibraryFolder());
    ASSERT_TRUE(job.Merge(p)) << GetMergerErrorText(job.GetError());
    EXPECT_EQ(job.GetProgress(), 1.0);
    EXPECT_EQ(reelouttest::ProbeValue(p.outputPath, "stream=nb_read_frames", "-count_frames -select_streams v:0"), "2");
}

TEST_F(MergeJob, RunsThatCannotBeMadeEndWithTheirReasonAndLeaveTheChosenFile)
{
    const std::string a = Movie("a.mp4", 64, 48, 5);
    const std::string longer = Movie("long.mp4", 64, 48, 6);
    struct Case {
        const char* name;
        MergeParameters p;
        MERGER_ERROR error;
        bool refusedAtOnce = false;  // before the run begins: progress stays
    };
    MergeParameters noColumns = Grid({a}, 0, 1);
    MergeParameters splitThree = Grid({a}, 1, 1);
    splitThree.splitType = 3;
    MergeParameters zeroHeight = Grid({a}, 1, 1);
    zeroHeight.naturalSize = false;
    zeroHeight.monoFrameHeight = 0;
    const std::vector<Case> cases = {
        {"no columns", noColumns, ME_INVALID_PARAMETER, true},
        {"split type 3", splitThree, ME_INVALID_PARAMETER, true},
        {"height 0", zeroHeight, ME_INVALID_PARAMETER},
        {"all cells empty", Grid({"", ""}, 2, 1), ME_DIFFERENT_FRAME_COUNTS},
        {"different lengths", Grid({a, longer}, 2, 1), ME_DIFFERENT_FRAME_COUNTS},
        {"missing file", Grid({a, (scratch / "none.mp4").string()}, 2, 1), ME_CANT_LOAD_MOVIE},
    };
    for (const Case& c : cases) {
        std::ofstream(c.p.outputPath) << "the user's movie";
        MovieMergerAgent job(hub.Get(), LibraryFolder());
        job.SetProgress(0.5);
        EXPECT_FALSE(job.Merge(c.p)) << c.name;
        EXPECT_EQ(job.GetStatus(), MS_FAILED) << c.name;
        EXPECT_EQ(job.GetError(), c.error) << c.name;
        EXPECT_EQ(job.GetProgress(), c.refusedAtOnce ? 0.5 : 0.0) << c.name;
        std::ifstream in(c.p.outputPath);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's movie") << c.name;
    }
}

TEST_F(MergeJob, ACellWithoutItsFrameKeepsItsPictureAndIsNotStepped)
{
    // Two movies side by side; the second one's controller is an object that
    // is none, so its cell has no frame to draw.
    auto open = [&](const std::string& name) {
        qvl::Ref<vk::IData> data;
        EXPECT_GE(hub->LoadData(Movie(name, 64, 48, 5).c_str(), data.OutParam()), 0);
        return qvl::QueryRef<vk::IVideoData>(data.Get());
    };
    qvl::Ref<vk::IVideoData> video = open("a.mp4");
    qvl::Ref<vk::IVideoData> other = open("b.mp4");
    ASSERT_TRUE(video && other);
    qvl::Ref<qvl::IObject> controllerObject;
    video->GetController(controllerObject.OutParam());
    qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(controllerObject.Get());
    ASSERT_TRUE(controller);
    ASSERT_FALSE(qvl::QueryRef<vk::IVideoDataController>(other.Get()));
    other->SetController(other.Get());
    const int first = controller->GetFrameIndex();

    // What the canvas held before this frame.
    const cv::Scalar before(1, 2, 3);
    cv::Mat canvas(48, 128, CV_8UC3, before);
    testing::internal::CaptureStdout();
    ComposeFrame({video.Get(), other.Get()}, ComposeGrid{2, 1, 0, 1.0}, canvas);
    std::string out;
    {
        // A movie without a metadata reader answers each frame's metadata with
        // its own failed check; the steps' lines are the others.
        std::istringstream lines(testing::internal::GetCapturedStdout());
        for (std::string line; std::getline(lines, line);)
            if (line.find("ClipSource/VideoDataMovie.cpp:") == std::string::npos)
                out += line + "\n";
    }

    // The movie's cell is drawn and its movie stepped; the other keeps what
    // it held, and its failed step is named on one line.
    EXPECT_GT(cv::norm(canvas(cv::Rect(0, 0, 64, 48)), cv::Mat(48, 64, CV_8UC3, before)), 0.0);
    EXPECT_EQ(cv::norm(canvas(cv::Rect(64, 0, 64, 48)), cv::Mat(48, 64, CV_8UC3, before)), 0.0);
    EXPECT_NE(controller->GetFrameIndex(), first);
    EXPECT_EQ(out, "QVL_ASSERT_AND_RETURN_IF_NULL: [src/MovieMergerAgent:489]\n");
}

TEST_F(MergeJob, ASmallerMovieIsDrawnAtTheSameScaleCentredInItsCell)
{
    // A tenth of 1920 x 1080 beside a tenth of 1280 x 720: cells of the
    // larger size, the smaller movie 32 and 18 pixels in from its cell's
    // edges with black around it.
    auto open = [&](const std::string& name, int width, int height) {
        qvl::Ref<vk::IData> data;
        EXPECT_GE(hub->LoadData(Movie(name, width, height, 2).c_str(), data.OutParam()), 0);
        return qvl::QueryRef<vk::IVideoData>(data.Get());
    };
    qvl::Ref<vk::IVideoData> large = open("large.mp4", 192, 108);
    qvl::Ref<vk::IVideoData> small = open("small.mp4", 128, 72);
    ASSERT_TRUE(large && small);
    cv::Mat canvas(108, 384, CV_8UC3, cv::Scalar(0, 0, 0));
    testing::internal::CaptureStdout();
    ComposeFrame({large.Get(), small.Get()}, ComposeGrid{2, 1, 0, 1.0}, canvas);
    testing::internal::GetCapturedStdout();
    const cv::Mat cell = canvas(cv::Rect(192, 0, 192, 108));
    for (const cv::Rect band :
         {cv::Rect(0, 0, 192, 18), cv::Rect(0, 90, 192, 18), cv::Rect(0, 0, 32, 108), cv::Rect(160, 0, 32, 108)})
        EXPECT_EQ(cv::countNonZero(cell(band).reshape(1)), 0) << band;
    EXPECT_GT(cv::countNonZero(cell(cv::Rect(32, 18, 128, 72)).reshape(1)), 128 * 72 / 2);
    EXPECT_GT(cv::countNonZero(canvas(cv::Rect(0, 0, 192, 108)).reshape(1)), 192 * 108 / 2);

    // A movie beyond the grid is neither drawn nor stepped.
    const auto frameIndex = [](vk::IVideoData* video) {
        qvl::Ref<qvl::IObject> object;
        video->GetController(object.OutParam());
        qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(object.Get());
        return controller ? controller->GetFrameIndex() : -2;
    };
    const int largeAt = frameIndex(large.Get());
    const int smallAt = frameIndex(small.Get());
    cv::Mat single(108, 192, CV_8UC3, cv::Scalar(0, 0, 0));
    testing::internal::CaptureStdout();
    ComposeFrame({large.Get(), small.Get()}, ComposeGrid{1, 1, 0, 1.0}, single);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(frameIndex(large.Get()), largeAt);
    EXPECT_EQ(frameIndex(small.Get()), smallAt);
}

TEST(FrameComposition, AStereoFrameIsSqueezedIntoA16By9FrameThatHoldsIt)
{
    // Both views of 3840 x 1080 at half width; a target two rows higher on
    // each side keeps black bands, and one too narrow is refused untouched.
    cv::Mat stereo(1080, 3840, CV_8UC3, cv::Scalar(10, 20, 30));
    stereo(cv::Rect(1920, 0, 1920, 1080)).setTo(cv::Scalar(200, 100, 50));
    const auto all = [](const cv::Mat& area, const cv::Scalar& colour) {
        cv::Mat differs;
        cv::compare(area.reshape(1), cv::Mat(area.size(), area.type(), colour).reshape(1), differs, cv::CMP_NE);
        return cv::countNonZero(differs) == 0;
    };
    struct Case {
        int width;
        int height;
        bool fits;
        int band;
    };
    for (const Case c : {Case{1920, 1080, true, 0}, Case{1920, 1088, true, 4}, Case{1919, 1080, false, 0}}) {
        cv::Mat target(c.height, c.width, CV_8UC3, cv::Scalar(0, 0, 0));
        EXPECT_EQ(SqueezeToHalfWidth(stereo, target), c.fits) << c.width << "x" << c.height;
        if (!c.fits) {
            EXPECT_EQ(cv::countNonZero(target.reshape(1)), 0) << "the refused target is untouched";
            continue;
        }
        EXPECT_TRUE(all(target(cv::Rect(0, c.band, 960, 1080)), cv::Scalar(10, 20, 30))) << c.height;
        EXPECT_TRUE(all(target(cv::Rect(960, c.band, 960, 1080)), cv::Scalar(200, 100, 50))) << c.height;
        if (c.band > 0) {
            EXPECT_EQ(cv::countNonZero(target(cv::Rect(0, 0, c.width, c.band)).reshape(1)), 0);
            EXPECT_EQ(cv::countNonZero(target(cv::Rect(0, c.height - c.band, c.width, c.band)).reshape(1)), 0);
        }
    }
}

TEST_F(MergeJob, AJobWithoutItsIntakeHubSaysSoAndLoadsNoMovie)
{
    const std::string a = Movie("a.mp4", 64, 48, 2);
    testing::internal::CaptureStdout();
    MovieMergerAgent orphan(nullptr, LibraryFolder());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_ASSERT_AND_RETURN_IF_NULL: [src/MovieMergerAgent:71]\n");

    // A hub that has gone by the time the run loads its movies.
    qvl::Ref<cliptest::MovieIntake> gone(new cliptest::MovieIntake);
    MovieMergerAgent job(gone.Get(), LibraryFolder());
    gone.Reset();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(job.Merge(Grid({a}, 1, 1)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_ASSERT_AND_RETURN_IF_NULL: [src/MovieMergerAgent:317]\n");
    EXPECT_EQ(job.GetError(), ME_CANT_LOAD_MOVIE);
}

TEST_F(MergeJob, AStopRequestEndsTheRunAsAUserStop)
{
    MergeParameters p = Grid({Movie("a.mp4", 64, 48, 40)}, 1, 1);
    p.repeatCount = 50;
    MovieMergerAgent job(hub.Get(), LibraryFolder());
    std::thread stopper([&] {
        while (job.GetProgress() == 0.0 && job.GetStatus() != MS_FAILED && job.GetStatus() != MS_FINISHED)
            std::this_thread::yield();
        job.RequestStop();
    });
    EXPECT_FALSE(job.Merge(p));
    stopper.join();
    EXPECT_EQ(job.GetError(), ME_USER_TERMINATED);
    EXPECT_EQ(job.GetStatus(), MS_FAILED);
    EXPECT_FALSE(std::filesystem::exists(p.outputPath));
    // The served stop is cleared: the next run goes through.
    p.repeatCount = 1;
    EXPECT_TRUE(job.Merge(p)) << GetMergerErrorText(job.GetError());
}

// The operator's progress bar follows the job's progress from the first
// frame written until the movie is closed, also as the movie closes and in
// a run stopped halfway: it only ever grows, and a stopped run keeps what
// it had reached.
TEST_F(MergeJob, TheProgressOnlyGrowsUntilTheMovieIsClosed)
{
    const std::string a = Movie("a.mp4", 64, 48, 30);
    struct Case {
        const char* name;
        bool slow;     // a budget of one byte: each frame goes to its file at once
        bool stopped;  // stopped once some frames are written
    };
    for (const Case c : {Case{"fast", false, false}, Case{"slow", true, false}, Case{"fast, stopped", false, true},
                         Case{"slow, stopped", true, true}}) {
        MergeParameters p = Grid({a}, 1, 1);
        p.repeatCount = c.stopped ? 40 : 2;
        MovieMergerAgent job(hub.Get(), LibraryFolder());
        if (c.slow)
            job.SetMemoryBudget(1);
        std::atomic<bool> over{false};
        std::vector<double> seen;
        std::thread watcher([&] {
            double last = 0.0;
            for (bool end = false; !end;) {
                end = over;
                const double now = job.GetProgress();
                if (now != last)
                    seen.push_back(now);
                last = now;
                if (c.stopped && now > 0.1)
                    job.RequestStop();
            }
        });
        const bool written = job.Merge(p);
        over = true;
        watcher.join();
        EXPECT_EQ(written, !c.stopped) << c.name << ": " << GetMergerErrorText(job.GetError());
        EXPECT_EQ(job.LastMerger(), c.slow ? MovieMergerAgent::MergerKind::Slow : MovieMergerAgent::MergerKind::Fast)
            << c.name;
        const auto fell = std::is_sorted_until(seen.begin(), seen.end());
        if (fell != seen.end())
            ADD_FAILURE() << c.name << ": the progress fell from " << fell[-1] << " to " << *fell;
        if (c.stopped) {
            EXPECT_EQ(job.GetError(), ME_USER_TERMINATED) << c.name;
            EXPECT_GT(job.GetProgress(), 0.1) << c.name << ": the run keeps the progress it reached";
            EXPECT_LT(job.GetProgress(), 1.0) << c.name;
        } else {
            EXPECT_EQ(job.GetProgress(), 1.0) << c.name;
        }
        if (!seen.empty()) {
            EXPECT_EQ(job.GetProgress(), seen.back()) << c.name;
        }
    }
}

TEST_F(MergeJob, AStopThatAFailedRunNeverServedDoesNotStopTheNextRun)
{
    // The operator stops a run while its movies load, and the run fails
    // before its first frame anyway.
    const std::string a = Movie("a.mp4", 64, 48, 3);
    MovieMergerAgent job(hub.Get(), LibraryFolder());
    job.RequestStop();
    EXPECT_FALSE(job.Merge(Grid({a, (scratch / "none.mp4").string()}, 2, 1)));
    EXPECT_EQ(job.GetError(), ME_CANT_LOAD_MOVIE);
    job.ResetStatus();
    job.ResetError();
    // The next merge is one nobody stopped.
    EXPECT_TRUE(job.Merge(Grid({a}, 1, 1))) << GetMergerErrorText(job.GetError());
    EXPECT_EQ(job.GetStatus(), MS_FINISHED);
}

TEST_F(MergeJob, AnExporterThatRefusesTheFramesEndsTheRunAsAnExportErrorNotAStop)
{
    // Ten columns 1200 pixels high make frames 16000 pixels wide, more than
    // the exporter takes.
    std::vector<std::string> cells(10);
    cells[0] = Movie("a.mp4", 64, 48, 3);
    MergeParameters p = Grid(cells, 10, 1);
    p.naturalSize = false;
    p.monoFrameHeight = 1200;
    std::ofstream(p.outputPath) << "the user's movie";
    MovieMergerAgent job(hub.Get(), LibraryFolder());
    EXPECT_FALSE(job.Merge(p));
    EXPECT_EQ(job.GetStatus(), MS_FAILED);
    EXPECT_EQ(job.GetError(), ME_EXPORT) << GetMergerErrorText(job.GetError());
    std::ifstream in(p.outputPath);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's movie");
}

TEST_F(MergeJob, WithoutTheExporterLibraryTheRunFailsWithAnUnknownError)
{
    // A merger that cannot start is an unknown error to the job; the
    // exporter's own error code is never sent by it.
    MergeParameters p = Grid({Movie("a.mp4", 64, 48, 2)}, 1, 1);
    MovieMergerAgent job(hub.Get(), scratch.String());
    EXPECT_FALSE(job.Merge(p));
    EXPECT_EQ(job.GetStatus(), MS_FAILED);
    EXPECT_EQ(job.GetError(), ME_UNKNOWN);
}
