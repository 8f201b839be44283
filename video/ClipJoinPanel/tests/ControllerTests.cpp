// The dialog controller's grid, names and runs, with the real merge job.
#include "StereoMergeGuiController.h"

#include <ClipSourceWiring.h>
#include <MovieChecks.h>
#include <MovieIntake.h>
#include "MergeFixtures.h"

#include <ScratchFolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using mergetest::LibraryFolder;

}  // namespace

// Feeds one grid with every kind of cell and compares the whole list, so the order and the empty
// places are checked along with the paths.
TEST(MergeController, CellsTakeLocalFilePathsAndEmptyCellsStayEmpty)
{
    qvl::Ref<cliptest::MovieIntake> hub(new cliptest::MovieIntake);
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    struct Case {
        const char* url;
        const char* path;
    };
    const std::vector<Case> cases = {
        // An absolute path stays absolute; escapes are decoded.
        {"file:///home/op/movie%20one.mp4", "/home/op/movie one.mp4"},
        {"file:///-starts-with-dash.mov", "/-starts-with-dash.mov"},
        {"qrc:Resources/Icons/MovieIcon.png", ""},
        {"", ""},
        // No local file: the cell keeps its movie, which no run takes.
        {"http://example.org/movie.mp4", "http://example.org/movie.mp4"},
    };
    for (const Case& c : cases)
        controller.AddMovie("cell", c.url);
    QStringList expected;
    for (const Case& c : cases)
        expected << c.path;
    EXPECT_EQ(controller.Movies(), expected);
    MergeParameters p;
    p.outputPath = "/nonexistent/out.mov";
    // The one cell with a web address is enough to refuse the run for the entire grid. The job's
    // status shows that it was refused before any task began.
    EXPECT_FALSE(controller.Start(p));
    EXPECT_EQ(controller.Job().GetStatus(), MS_IDLE);
    controller.ClearMovieList();
    EXPECT_TRUE(controller.Movies().isEmpty());
}

TEST(MergeController, TheNextOutputNameIsTheFirstFreeOne)
{
    qvltest::ScratchFolder scratch("names");
    const QString folder = QString::fromStdString(scratch.String());
    EXPECT_EQ(StereoMergeGuiController::NextOutputName(folder, "MergedVideo", ".mov"), folder + "/MergedVideo.mov");
    std::ofstream(scratch / "MergedVideo.mov") << "x";
    // The first name is taken by a file and the second by a folder. Both count, which leaves
    // "MergedVideo2.mov".
    std::filesystem::create_directory(scratch / "MergedVideo1.mov");
    EXPECT_EQ(StereoMergeGuiController::NextOutputName(folder, "MergedVideo", ".mov"), folder + "/MergedVideo2.mov");
}

TEST(MergeController, BrowsingStartsInTheFolderOfTheFileNameOrAtHome)
{
    qvltest::ScratchFolder scratch("browse");
    qvl::Ref<cliptest::MovieIntake> hub(new cliptest::MovieIntake);
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    const QString folder = QString::fromStdString(scratch.String());
    const QString home = QUrl::fromLocalFile(QDir::homePath()).toString();
    const struct {
        QString field;
        // The field may hold a plain path or a file URL, and both lead to the same folder. The
        // files themselves do not exist; the folder alone decides.
        QString start;
    } cases[] = {
        {folder + "/MergedVideo.mov", QUrl::fromLocalFile(folder).toString()},
        {QUrl::fromLocalFile(folder + "/two.mov").toString(), QUrl::fromLocalFile(folder).toString()},
        // A folder not made yet, or no name at all: never the start folder.
        {folder + "/Videos/MergedVideo.mov", home},
        {"", home},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controller.BrowseFolder(c.field), c.start) << c.field.toStdString();
}

// The inner block ends the controller's life, so that the folder can be looked for afterwards. No
// preview was played, which is the case in which the destructor removes it.
TEST(MergeController, APreviewGoesIntoAPrivateFolderThatGoesWithTheController)
{
    qvl::Ref<cliptest::MovieIntake> hub(new cliptest::MovieIntake);
    QString folder;
    {
        StereoMergeGuiController controller(hub.Get(), LibraryFolder());
        const QString preview = controller.PreviewFile();
        folder = QFileInfo(preview).path();
        EXPECT_EQ(QFileInfo(preview).fileName(), "preview.mov");
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
        // A second call must not make a second folder.
        EXPECT_EQ(controller.PreviewFile(), preview);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Drives Start, Wait and Stop directly, without a dialog or the poll timer, so the job's status
// stays as the run left it and can be checked.
TEST(MergeController, ARunGoesOnItsOwnTaskAndClosingStopsIt)
{
    cliptest::Wire();
    qvltest::ScratchFolder scratch("controller");
    const std::string movie = mergetest::TestMovie(scratch / "a.mp4", 64, 48, 30);
    qvl::Ref<cliptest::MovieIntake> hub(new cliptest::MovieIntake);
    MergeParameters p;
    p.naturalSize = true;
    p.outputPath = (scratch / "out.mov").string();

    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    EXPECT_FALSE(controller.Start(p)) << "nothing to merge";
    controller.AddMovie("a", QUrl::fromLocalFile(QString::fromStdString(movie)).toString());
    ASSERT_TRUE(controller.Start(p));
    controller.Wait();
    EXPECT_EQ(controller.Job().GetStatus(), MS_FINISHED) << GetMergerErrorText(controller.Job().GetError());
    // Counts the frames actually decoded: the source has 30 and is written once.
    EXPECT_EQ(reelouttest::ProbeValue(p.outputPath, "stream=nb_read_frames", "-count_frames -select_streams v:0"),
              "30");

    // A long run, stopped as closing the dialog stops it.
    controller.Job().ResetStatus();
    // A hundred passes over 30 frames make 3000, enough work for Stop to arrive while the merge is
    // still going on.
    p.repeatCount = 100;
    p.outputPath = (scratch / "long.mov").string();
    ASSERT_TRUE(controller.Start(p));
    controller.Stop();
    // A stopped run counts as failed, with an error of its own that tells it from a real failure,
    // and leaves no partial file behind.
    EXPECT_EQ(controller.Job().GetStatus(), MS_FAILED);
    EXPECT_EQ(controller.Job().GetError(), ME_USER_TERMINATED);
    EXPECT_FALSE(std::filesystem::exists(p.outputPath));
}

// Goes through the slot that the panel calls, since the clamping of the counts happens there and
// not in Start.
TEST(MergeController, CountsBelowOneFromThePanelAreNoGridAndNoRepetition)
{
    cliptest::Wire();
    qvltest::ScratchFolder scratch("controller-counts");
    const std::string movie = mergetest::TestMovie(scratch / "a.mp4", 64, 48, 2);
    qvl::Ref<cliptest::MovieIntake> hub(new cliptest::MovieIntake);
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    controller.AddMovie("a", QUrl::fromLocalFile(QString::fromStdString(movie)).toString());

    // A repeat count of -1 writes the movie once, not 4294967295 times.
    const QString once = QString::fromStdString((scratch / "once.mov").string());
    // The arguments are one column, one row, no shift, natural size and a repeat count of -1. No
    // event loop runs in this test, so the poll timer does not fire and onFinishedMerge cannot
    // reset the status before it is checked.
    controller.OnBtnClickedMerge(1, 1, 0, false, true, "720", -1, false, false, once);
    controller.Wait();
    EXPECT_EQ(controller.Job().GetStatus(), MS_FINISHED) << GetMergerErrorText(controller.Job().GetError());
    // The source has 2 frames, so a count of 2 means exactly one pass.
    EXPECT_EQ(reelouttest::ProbeValue(once.toStdString(), "stream=nb_read_frames", "-count_frames -select_streams v:0"),
              "2");

    // A grid of -1 columns is none at all.
    controller.Job().ResetStatus();
    // The -1 reaches the job as 0 columns. The slot itself accepts the call, and the job then
    // fails with ME_INVALID_PARAMETER.
    controller.OnBtnClickedMerge(-1, 1, 0, false, true, "720", 1, false, false,
                                 QString::fromStdString((scratch / "none.mov").string()));
    controller.Wait();
    EXPECT_EQ(controller.Job().GetStatus(), MS_FAILED);
    EXPECT_EQ(controller.Job().GetError(), ME_INVALID_PARAMETER);
}
