// The "Merge Videos" dialog with its real Qt Quick panel and controller,
// the real merge job, video loader, ReelOut library and ffmpeg: merges
// started as the panel starts them, what the panel shows during and after
// a run, and the values kept by "Close".
#include "StereoMergeDialog.h"
#include "VideoMergePlugin.h"

#include <ClipSourceWiring.h>
#include <MovieChecks.h>
#include <MovieIntake.h>
#include "MergeFixtures.h"

#include <HostDouble.h>
#include <ScratchFolder.h>
#include <TestApplication.h>
#include <TypedKeys.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QUrl>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using mergetest::LibraryFolder;

// Each test gets a fresh fixture object, so its own scratch folder and hub, but the settings file
// is common to all tests. SetUp therefore rewrites it before a test builds a dialog. Tests that
// need other saved values write them after SetUp and before they construct the controller.
class MergeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because widgets and Qt Quick items need an application object. The two plain
        // tests at the end, which do not use this fixture, make the same call themselves.
        TestApplication();
        cliptest::Wire();
        // Every dialog starts from the same saved values: mono movies at
        // their own size, written into the scratch folder.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "FacetDesk", "FacetDesk");
        // Drops the whole group, so that a FrameHeight or DialogLeftPos saved by an earlier test
        // cannot reach this one. It has to run before beginGroup, since keys are relative to the
        // open group.
        settings.remove("MovieMerger");
        settings.beginGroup("MovieMerger");
        settings.setValue("InputVideoType", 0);
        settings.setValue("NaturalSize", 1);
        // The dialog proposes its output name in this folder, which is why tests can expect
        // scratch / "MergedVideo.mov" as the first free name.
        settings.setValue("OutputPath", QString::fromStdString(scratch.String()));
    }

    // The fixed size matters to the expectations: four of these 64 x 48 movies in a 2 x 2 grid
    // give a 128 x 96 picture at natural size.
    std::string Movie(const std::string& name, int frames)
    {
        return mergetest::TestMovie(scratch / name, 64, 48, frames);
    }
    static QString Url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toString(); }
    static QString Text(StereoMergeDialog& dialog, const char* item)
    {
        QQuickItem* found = dialog.Item(item);
        return found != nullptr ? found->property("text").toString() : "<none>";
    }
    // Qt Quick reports an item as visible only if its parents are visible too. A missing item
    // counts as not visible, so a false result does not tell whether the item exists.
    static bool Visible(StereoMergeDialog& dialog, const char* item)
    {
        QQuickItem* found = dialog.Item(item);
        return found != nullptr && found->property("visible").toBool();
    }
    // Starts a merge as the panel's "Merge" button does, with a 2 x 2 grid.
    static void Merge(StereoMergeGuiController& controller, const QString& height, int repeats, const QString& file)
    {
        // The fifth argument is the natural-size flag. It is true here, so the height passed along
        // does not decide the size of the result. The two flags before the file are play and
        // preview, both off.
        controller.OnBtnClickedMerge(2, 2, 0, false, true, height, repeats, false, false, file);
    }
    // Waits while the controller still polls its job. It gives false if the limit passes first, so
    // callers assert on it before they read any result. It says nothing about success: a refused
    // or failed run ends the polling as well.
    static bool RunEnded(StereoMergeGuiController& controller)
    {
        return ProcessUntil([&] { return !controller.Polling(); }, 120000);
    }

    // Members are destroyed in reverse order, so the hub reference is dropped while the scratch
    // folder object still exists.
    qvltest::ScratchFolder scratch{"dialog"};
    // Controllers get the plain pointer from Get(). They are locals of the test bodies and so are
    // gone before this reference is.
    qvl::Ref<cliptest::MovieIntake> hub{new cliptest::MovieIntake};
};

}  // namespace

// Every case merges the same four movies with a new controller and dialog. Only the memory budget
// and the repeat count differ, and the budget decides which merger the job picks.
TEST_F(MergeDialog, FourMoviesMergeIntoOneWithEitherMerger)
{
    std::vector<std::string> movies;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
        movies.push_back(Movie(name, 5));
    struct Case {
        const char* name;
        // 36864 is 128 * 96 * 3, that is, three bytes for each pixel of the merged picture.
        uint64_t budget;  // bytes; a frame of 128 x 96 takes 36864
        MovieMergerAgent::MergerKind merger;
        int repeats;
    };
    // The switch lies between six and seven whole frames. 6 * 36864 + 100 = 221284 bytes still
    // hold only six and give Slow, while exactly 7 * 36864 = 258048 bytes already give Fast.
    const std::vector<Case> cases = {
        {"room for one frame", 40000, MovieMergerAgent::MergerKind::Slow, 1},
        {"room for six frames", 6 * 36864 + 100, MovieMergerAgent::MergerKind::Slow, 2},
        {"room for seven frames", 7 * 36864, MovieMergerAgent::MergerKind::Fast, 1},
        {"room for many frames", 1ull << 30, MovieMergerAgent::MergerKind::Fast, 3},
    };
    for (const Case& c : cases) {
        StereoMergeGuiController controller(hub.Get(), LibraryFolder());
        StereoMergeDialog dialog(&controller, nullptr);
        // Read before the run, because the dialog moves on to another name once this file has been
        // written.
        const QString proposed = Text(dialog, "idTxtFile");
        EXPECT_EQ(proposed, QString::fromStdString((scratch / "MergedVideo.mov").string())) << c.name;
        // Set before the merge starts, since the choice of merger is made for that run.
        controller.Job().SetMemoryBudget(c.budget);
        for (const std::string& movie : movies)
            controller.AddMovie("cell", Url(movie));
        Merge(controller, "720", c.repeats, proposed);
        ASSERT_TRUE(RunEnded(controller)) << c.name;
        EXPECT_FALSE(Visible(dialog, "idErrorLabel")) << c.name << ": " << Text(dialog, "idErrorLabel").toStdString();
        EXPECT_FALSE(Visible(dialog, "idProgressBar")) << c.name;
        EXPECT_EQ(Text(dialog, "btnMerge"), "Merge") << c.name;
        EXPECT_EQ(controller.Job().LastMerger(), c.merger) << c.name;
        // MergedVideo.mov now exists, so the proposal has to skip it. A second merge from the same
        // dialog would otherwise overwrite the first.
        EXPECT_EQ(Text(dialog, "idTxtFile"), QString::fromStdString((scratch / "MergedVideo1.mov").string()))
            << c.name << ": the next free name";
        // The probe prints one value per line, so three repeats must read "h264", "128", "96" and
        // "15". The movies play side by side and not one after another: the count is 5 * repeats
        // and not 20 * repeats.
        EXPECT_EQ(reelouttest::ProbeValue(proposed.toStdString(), "stream=codec_name,width,height,nb_read_frames",
                                          "-count_frames -select_streams v:0"),
                  "h264\n128\n96\n" + std::to_string(5 * c.repeats))
            << c.name;
        // Frees the name again. Without this the next case's dialog would propose MergedVideo1.mov
        // and fail its first expectation.
        std::filesystem::remove(proposed.toStdString());
    }
}

// The output file exists beforehand with known text, so a run that opens or truncates it before
// its input is checked shows up as changed content.
TEST_F(MergeDialog, RunsThatCannotStartShowWhyAndLeaveTheChosenFile)
{
    const std::string a = Movie("a.mp4", 3);
    const std::string chosen = (scratch / "chosen.mov").string();
    struct Case {
        const char* name;
        std::vector<QString> cells;
        QString height;
        // False in the two height cases, so that the height text is really used. The other cases
        // pass true and a valid "720", which leaves the cells as the only cause of failure.
        bool natural;
        QString error;
    };
    // An empty cell is not an empty string: it carries the URL of the placeholder icon, the same
    // value by which Cells() below recognises one.
    const QString empty = "qrc:Resources/Icons/MovieIcon.png";
    const std::vector<Case> cases = {
        {"every cell empty",
         {empty, empty},
         "720",
         true,
         "Nothing to merge. Please drag&drop files to the dialog at first"},
        {"a height that is no number", {Url(a)}, "tall", false, "Invalid parameter"},
        {"a height of 0", {Url(a)}, "0", false, "Invalid parameter"},
        {"a file that is no movie", {Url(a), Url((scratch / "none.mp4").string())}, "720", true, "Can't load movie"},
        // Dropped from a web page: no local file, so nothing the merge can load.
        {"a cell that names no local file", {Url(a), "http://example.org/movie.mov"}, "720", true, "Can't load movie"},
    };
    for (const Case& c : cases) {
        // Written anew for each case. The temporary stream closes at the end of the statement, so
        // the text is on disk before the merge is asked for.
        std::ofstream(chosen) << "the user's movie";
        StereoMergeGuiController controller(hub.Get(), LibraryFolder());
        StereoMergeDialog dialog(&controller, nullptr);
        for (const QString& cell : c.cells)
            controller.AddMovie("cell", cell);
        controller.OnBtnClickedMerge(2, 1, 0, false, c.natural, c.height, 1, false, false,
                                     QString::fromStdString(chosen));
        // Holds whether the run was refused at once or failed later in the job, because either way
        // the controller is no longer polling.
        ASSERT_TRUE(RunEnded(controller)) << c.name;
        EXPECT_TRUE(Visible(dialog, "idErrorLabel")) << c.name;
        EXPECT_EQ(Text(dialog, "idErrorLabel"), c.error) << c.name;
        std::ifstream in(chosen);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's movie") << c.name;
    }
}

// One call serves both button states: made while idle it starts a merge, made while a merge runs
// it stops that merge.
TEST_F(MergeDialog, TheMergeButtonStopsARunningMergeWithoutAnError)
{
    const std::string a = Movie("a.mp4", 40);
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    StereoMergeDialog dialog(&controller, nullptr);
    controller.AddMovie("cell", Url(a));
    const QString file = Text(dialog, "idTxtFile");
    // 40 frames repeated 1000 times make 40000 frames, long enough for the run to be still going
    // when the second press comes.
    Merge(controller, "720", 1000, file);
    // The label changes to "Stop" once the run is under way. Waiting for it makes sure that the
    // next call meets a running merge.
    ASSERT_TRUE(ProcessUntil([&] { return Text(dialog, "btnMerge") == "Stop"; }, 60000));
    EXPECT_TRUE(Visible(dialog, "idProgressBar"));
    EXPECT_FALSE(dialog.Item("btnPreview")->isEnabled());
    // The button row stays usable while the groups above it are not.
    EXPECT_TRUE(dialog.Item("btnClose")->isEnabled());
    // Same arguments as at the start, as from a second click on the button. Here they do not begin
    // another run.
    Merge(controller, "720", 1000, file);
    ASSERT_TRUE(RunEnded(controller));
    EXPECT_FALSE(Visible(dialog, "idErrorLabel")) << Text(dialog, "idErrorLabel").toStdString();
    EXPECT_EQ(Text(dialog, "btnMerge"), "Merge");
    EXPECT_TRUE(dialog.Item("btnPreview")->isEnabled());
    // A stopped merge leaves no partial movie under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(file.toStdString()));
}

// Three runs cover the two flags that matter: a preview is played even with play off, and a full
// merge is played only with play on.
TEST_F(MergeDialog, APreviewIsPlayedAndAMergeOnlyWhenAsked)
{
    const std::string a = Movie("a.mp4", 4);
    // A player that notes what it was started with.
    const std::string player = (scratch / "player.sh").string();
    // The script writes its arguments one per line to a temporary name and then renames it. The
    // test waits for the file to exist, so the file must appear complete, or a half-written list
    // could be read.
    std::ofstream(player) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
    // The script is started as a program, which needs the execute permission that a newly written
    // file lacks.
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    // Must match "$0.args" in the script, where $0 is the path it was started by.
    const std::string played = player + ".args";
    struct Case {
        const char* name;
        bool preview;
        bool play;
        bool expectPlayed;
    };
    const std::vector<Case> cases = {
        {"preview, play off", true, false, true},
        {"merge, play on", false, true, true},
        {"merge, play off", false, false, false},
    };
    for (const Case& c : cases) {
        // Removes the record of the case before, so that a file found later was written by this
        // one.
        std::filesystem::remove(played);
        StereoMergeGuiController controller(hub.Get(), LibraryFolder());
        StereoMergeDialog dialog(&controller, nullptr);
        // Set before the merge, because the player is started as part of the run's end.
        controller.SetPlayerProgram(QString::fromStdString(player));
        // Layout 1 is what makes the player's second argument "-split=s" in the check below.
        controller.setSplitType(1);
        controller.AddMovie("cell", Url(a));
        const QString file = Text(dialog, "idTxtFile");
        // With two repeats of a movie of 4 frames, a full merge has 4 * 2 = 8 frames and a preview
        // has 1 * 2 = 2.
        controller.OnBtnClickedMerge(1, 1, 0, false, true, "720", 2, c.play, c.preview, file);
        ASSERT_TRUE(RunEnded(controller)) << c.name;
        EXPECT_FALSE(Visible(dialog, "idErrorLabel")) << c.name << ": " << Text(dialog, "idErrorLabel").toStdString();
        // A preview goes to a file of the controller's own, so the name proposed in the dialog
        // stays unused.
        const std::string movie = c.preview ? controller.PreviewFile().toStdString() : file.toStdString();
        EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-count_frames -select_streams v:0"),
                  c.preview ? "2" : "8")
            << c.name << ": a preview is the first frame, as often as asked";
        if (c.preview) {
            EXPECT_EQ(std::filesystem::path(movie).filename(), "preview.mov");
        }
        if (c.expectPlayed) {
            // The player is a separate process and may still be writing when polling has ended,
            // hence a wait of its own.
            ASSERT_TRUE(ProcessUntil([&] { return std::filesystem::exists(played); }, 30000)) << c.name;
            std::ifstream in(played);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), movie + "\n-split=s\n") << c.name;
        }
        // Lets the next dialog propose the same name again. After a preview there is nothing to
        // remove, which this call accepts without an exception.
        std::filesystem::remove(file.toStdString());
    }
    // Nothing was played where it was not asked for.
    EXPECT_FALSE(std::filesystem::exists(played));
}

// The first dialog and controller live in an inner scope and are destroyed before the second pair
// is made. Values can pass from one to the other only through the settings file.
TEST_F(MergeDialog, CloseKeepsTheValuesForTheNextDialog)
{
    {
        StereoMergeGuiController controller(hub.Get(), LibraryFolder());
        StereoMergeDialog dialog(&controller, nullptr);
        dialog.move(40, 30);
        dialog.resize(620, 730);
        // The order is columns, rows, layout, shift, 16by9, natural size, height, repeat, repeat
        // count, load to player, file. Columns come before rows: 3 and 4 must come back as Cols 3
        // and Rows 4, and the unequal numbers reveal a swap.
        controller.OnBtnClickedClose(3, 4, 2, 7, true, false, "480", true, 5, false, "ignored.mov");
    }
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    StereoMergeDialog dialog(&controller, nullptr);
    EXPECT_EQ(controller.SplitType(), 2);
    EXPECT_EQ(dialog.Item("txtRowCount")->property("value").toInt(), 4);
    EXPECT_EQ(dialog.Item("txtColCount")->property("value").toInt(), 3);
    EXPECT_EQ(dialog.Item("cbMonoHeight")->property("editText").toString(), "480");
    EXPECT_EQ(dialog.size(), QSize(620, 730));
    EXPECT_EQ(Text(dialog, "idTxtFile"), QString::fromStdString((scratch / "MergedVideo.mov").string()))
        << "a file chosen by name is not kept";
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "FacetDesk", "FacetDesk");
    settings.beginGroup("MovieMerger");
    struct Key {
        const char* key;
        int value;
    };
    // Checks the stored keys directly, since a key misspelt alike in saving and loading would
    // still pass the comparison through the second dialog.
    for (const Key& k : {Key{"Rows", 4}, Key{"Cols", 3}, Key{"16by9", 1}, Key{"FrameHeight", 480},
                         Key{"NaturalSize", 0}, Key{"InputVideoType", 2}, Key{"InputiStereoShift", 7}, Key{"Repeat", 1},
                         Key{"RepeatCount", 5}, Key{"LoadToPlayer", 0}})
        EXPECT_EQ(settings.value(k.key).toInt(), k.value) << k.key;
}

// The frame shift and the rows typed with the keys, under a locale that
// writes a decimal comma and under one that writes a point, take no
// separator: the value that the panel hands to its controller is the digits
// before it, which a box of Qt Quick brings up to its least (a group
// separator would make 2 of "0.002" or "0,002"). The box shows it again once
// Return is pressed.
TEST_F(MergeDialog, TypedCountsTakeTheDigitsBeforeAnySeparator)
{
    // taken[k] is the value expected for kTypedNumbers[k]. The rows differ only in the first two
    // entries: the digit before the separator is 0, which the shift box keeps and the row box
    // raises to 1. Each "before" value occurs nowhere in its own list, so ignored typing cannot
    // pass.
    const struct {
        const char* box;
        int before;
        int taken[qvltest::kTypedNumberCount];
    } boxes[] = {{"txtShift", 10, {0, 0, 2, 1, 1, 12}}, {"txtRowCount", 3, {1, 1, 2, 1, 1, 12}}};
    for (const char* locale : {"de_DE", "C"}) {
        SCOPED_TRACE(locale);
        // Made before the controller and dialog, so the panel is built under this locale, and kept
        // until the pass ends.
        const qvltest::QtUserLocale user(locale);
        StereoMergeGuiController controller(hub.Get(), LibraryFolder());
        StereoMergeDialog dialog(&controller, nullptr);
        dialog.show();
        // windowHandle() is null until the native window exists, so it is tested before
        // isExposed(). The keys are typed only after the window is up.
        ASSERT_TRUE(
            ProcessUntil([&] { return dialog.windowHandle() != nullptr && dialog.windowHandle()->isExposed(); }));
        dialog.Item("rbFrameShift")->setProperty("checked", true);
        for (const auto& b : boxes) {
            QQuickItem* box = dialog.Item(b.box);
            ASSERT_NE(box, nullptr) << b.box;
            // The box's text input, which the window hands the keys to.
            QQuickItem* input = nullptr;
            // The input is recognised by its "validator" property and not by a type name. If
            // several descendants had one, the last would be used.
            for (QQuickItem* item : box->findChildren<QQuickItem*>())
                input = item->metaObject()->indexOfProperty("validator") >= 0 ? item : input;
            ASSERT_NE(input, nullptr) << b.box;
            for (int k = 0; k < qvltest::kTypedNumberCount; ++k) {
                SCOPED_TRACE(std::string(b.box) + " " + qvltest::kTypedNumbers[k]);
                // Restores a value unlike any expected one, so a result left by the text typed
                // before cannot satisfy the check.
                box->setProperty("value", b.before);
                qvltest::TypeNumberInto(input, qvltest::kTypedNumbers[k]);
                // Value and shown text are compared separately: the box could take the right
                // number and still display what was typed.
                EXPECT_EQ(box->property("value").toInt(), b.taken[k]);
                EXPECT_EQ(box->property("__text").toString(), QString::number(b.taken[k]));
            }
        }
    }
}

// A saved place is whatever the settings file holds: one larger than any
// screen, edges below the top-left corner, or a place far off the screen
// open the dialog on the screen, no larger than its free area.
TEST_F(MergeDialog, ASavedPlaceThatIsNotSaneOpensTheDialogOnTheScreen)
{
    // The edges are inclusive, as in QRect: left 40 and right 659 give a width of 659 - 40 + 1 =
    // 620, and top 30 and bottom 759 a height of 730. In the INT_MIN case, right minus left does
    // not even fit an int.
    struct Case {
        const char* label;
        int left, top, right, bottom;
    } cases[] = {
        {"larger than any screen", 0, 0, 100000, 100000},
        {"edges at the lowest int", 1000, 1000, INT_MIN, INT_MIN},
        {"far off the screen", 90000, 90000, 90619, 90729},
        {"sane", 40, 30, 659, 759},
    };
    for (const Case& c : cases) {
        {
            // The inner scope ends the settings object, and so writes its values out, before the
            // controller below reads them.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, "FacetDesk", "FacetDesk");
            settings.beginGroup("MovieMerger");
            settings.setValue("DialogLeftPos", c.left);
            settings.setValue("DialogTopPos", c.top);
            settings.setValue("DialogRightPos", c.right);
            settings.setValue("DialogBottomPos", c.bottom);
        }
        StereoMergeGuiController controller(hub.Get(), LibraryFolder());
        StereoMergeDialog dialog(&controller, nullptr);
        dialog.show();
        ASSERT_TRUE(ProcessUntil([&] {
            return dialog.windowHandle() != nullptr && dialog.windowHandle()->isExposed();
        })) << c.label;
        // The free area leaves out parts of the screen reserved for panels or docks. Together with
        // the least size below, the test needs a screen with at least 580 x 700 free, and the sane
        // case needs it to reach 659, 759.
        const QRect free = dialog.screen()->availableGeometry();
        EXPECT_TRUE(free.contains(QRect(dialog.pos(), dialog.size()))) << c.label;
        EXPECT_GE(dialog.width(), 580) << c.label;
        EXPECT_GE(dialog.height(), 700) << c.label;
        // Only a usable place must be restored exactly. For the others any spot inside the free
        // area will do.
        if (std::string(c.label) == "sane") {
            EXPECT_EQ(QRect(dialog.pos(), dialog.size()), QRect(40, 30, 620, 730));
        }
        dialog.hide();
    }
}

namespace {

// The panel's cells in model order, as "name" or "name=file" for a cell
// that holds a movie.
QStringList Cells(StereoMergeDialog& dialog)
{
    // The cast gives null if the property holds no item model. The list is then empty, and the
    // caller's comparison fails instead of crashing.
    auto* model = qvariant_cast<QAbstractItemModel*>(dialog.Item("gridView")->property("model"));
    QStringList cells;
    if (model == nullptr)
        return cells;
    // Role numbers are looked up by name because the model assigns them itself, so fixed numbers
    // could go out of step with the panel.
    const int name = model->roleNames().key("name");
    const int file = model->roleNames().key("fileName");
    for (int i = 0; i < model->rowCount(); ++i) {
        const QString path = model->data(model->index(i, 0), file).toString();
        const QString text = model->data(model->index(i, 0), name).toString();
        cells << (path == "qrc:Resources/Icons/MovieIcon.png" ? text : text + "=" + path);
    }
    return cells;
}

}  // namespace

TEST_F(MergeDialog, TheGridFollowsRowsAndColumnsAndTakesMoviesIntoEmptyCells)
{
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    StereoMergeDialog dialog(&controller, nullptr);
    // SetUp saved no Rows or Cols, so this is the panel's default grid of 2 x 2. Labels read
    // row:column, and the model runs row by row.
    ASSERT_EQ(Cells(dialog), QStringList({"Movie 1:1", "Movie 1:2", "Movie 2:1", "Movie 2:2"}));
    struct Step {
        const char* spinBox;
        int value;
        QStringList cells;
    };
    // The steps build on each other: 2 x 2 grows to 3 rows, then to 3 x 3, shrinks to 2 x 3 and 2
    // x 1, and ends at 2 x 2 again. The part after the loop counts on that final size, so a new
    // step must end there too.
    const std::vector<Step> steps = {
        {"txtRowCount", 3, {"Movie 1:1", "Movie 1:2", "Movie 2:1", "Movie 2:2", "Movie 3:1", "Movie 3:2"}},
        {"txtColCount",
         3,
         {"Movie 1:1", "Movie 1:2", "Movie 1:3", "Movie 2:1", "Movie 2:2", "Movie 2:3", "Movie 3:1", "Movie 3:2",
          "Movie 3:3"}},
        {"txtRowCount", 2, {"Movie 1:1", "Movie 1:2", "Movie 1:3", "Movie 2:1", "Movie 2:2", "Movie 2:3"}},
        {"txtColCount", 1, {"Movie 1:1", "Movie 2:1"}},
        {"txtColCount", 2, {"Movie 1:1", "Movie 1:2", "Movie 2:1", "Movie 2:2"}},
    };
    for (const Step& step : steps) {
        dialog.Item(step.spinBox)->setProperty("value", step.value);
        EXPECT_EQ(Cells(dialog), step.cells) << step.spinBox << " " << step.value;
    }

    QQuickItem* panel = dialog.RootObject();
    // Functions written in QML take their parameters as QVariant, so each argument is wrapped.
    // Index 0 is the first cell in model order.
    QMetaObject::invokeMethod(panel, "setMovie", Q_ARG(QVariant, 0), Q_ARG(QVariant, QUrl("file:///m/first.mov")));
    QVariantList urls;
    for (const char* name : {"a", "b", "c", "d", "e"})
        urls << QUrl(QString("file:///m/%1.mov").arg(name));
    // The whole list travels as a single QVariant argument. One of the four cells is taken, so a,
    // b and c fill the other three, and d and e are appended as a fifth and sixth cell.
    QMetaObject::invokeMethod(panel, "addMovies", Q_ARG(QVariant, QVariant(urls)));
    // The empty cells take the first three, the rest go after the grid.
    EXPECT_EQ(Cells(dialog),
              QStringList({"first.mov=file:///m/first.mov", "a.mov=file:///m/a.mov", "b.mov=file:///m/b.mov",
                           "c.mov=file:///m/c.mov", "d.mov=file:///m/d.mov", "e.mov=file:///m/e.mov"}));
    // The counts stay at 2 although there are now six cells, so the number of cells may exceed
    // rows times columns.
    EXPECT_EQ(dialog.Item("txtRowCount")->property("value").toInt(), 2);
    EXPECT_EQ(dialog.Item("txtColCount")->property("value").toInt(), 2);
    // A cleared cell gets its label back from its position, and its neighbours keep their movies.
    QMetaObject::invokeMethod(panel, "clear", Q_ARG(QVariant, 0));
    EXPECT_EQ(Cells(dialog).value(0), "Movie 1:1");
}

// The text item that shows a cell's name, or null.
QQuickItem* NameText(QQuickItem* item, const QString& name)
{
    // Searches depth first and returns the first match. It walks the visual children, hidden ones
    // included, which lets a test find a text before it is shown. The class is named by string
    // because QQuickText is not part of Qt's public headers.
    if (item->inherits("QQuickText") && item->property("text").toString() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = NameText(child, name))
            return found;
    return nullptr;
}

// The picture fills the cell, and a line of text is taller than the gap
// between two rows: the name stands at the foot of its own cell, so that it
// neither hangs into the row below nor is cut off under the last row.
// The longest reason the dialog gives, in the dialog at its own size: all of
// it shows, left of the buttons.
TEST_F(MergeDialog, AReasonShowsWholeLeftOfTheButtons)
{
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    StereoMergeDialog dialog(&controller, nullptr);
    dialog.show();
    QQuickItem* label = nullptr;
    QQuickItem* preview = nullptr;
    // Items have no width until the layout has run, so the Preview button's width tells when
    // positions can be compared.
    ASSERT_TRUE(ProcessUntil(
        [&] {
            label = dialog.Item("idErrorLabel");
            preview = dialog.Item("btnPreview");
            return label != nullptr && preview != nullptr && preview->width() > 0;
        },
        30000));
    // Called on the dialog directly, so the text appears without a merge being started.
    dialog.ShowError(true, "Nothing to merge. Please drag&drop files to the dialog at first");
    // Both edges are mapped to the scene, since the x of items under different parents cannot be
    // compared. The text must also fit its label in width and height and not be elided, as an
    // elided text would fit as well.
    const auto fits = [&] {
        return label->mapToScene(QPointF(label->width(), 0)).x() <= preview->mapToScene(QPointF(0, 0)).x() &&
               label->property("contentWidth").toReal() <= label->width() &&
               label->property("contentHeight").toReal() <= label->height() && !label->property("truncated").toBool();
    };
    // The layout may settle only after the new text is set, so the condition is polled. On failure
    // the message gives the measured edges and sizes.
    EXPECT_TRUE(ProcessUntil(fits, 10000))
        << "label right " << label->mapToScene(QPointF(label->width(), 0)).x() << ", buttons from "
        << preview->mapToScene(QPointF(0, 0)).x() << ", text " << label->property("contentWidth").toReal() << "x"
        << label->property("contentHeight").toReal() << " in " << label->width() << "x" << label->height();
}

TEST_F(MergeDialog, ACellsNameStaysInsideItsCell)
{
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    StereoMergeDialog dialog(&controller, nullptr);
    dialog.show();
    // The first and the last cell of the default grid: one has a row below it, the other has none.
    for (const char* name : {"Movie 1:1", "Movie 2:2"}) {
        QQuickItem* text = nullptr;
        ASSERT_TRUE(ProcessUntil([&] { return (text = NameText(dialog.RootObject(), name)) != nullptr; }, 30000))
            << name;
        // The text's parent is the cell itself, so the text's y is measured from the top of the
        // cell.
        const qreal cell = text->parentItem()->height();
        EXPECT_EQ(cell, 200) << name;
        // 210 minus the cell height of 200 leaves a gap of 10, and the line is taller than that. A
        // name placed in the gap would run into the next row.
        EXPECT_GT(text->height(), 210 - cell) << name << ": the line would not fit the gap";
        // The lower edge of the text must meet the foot of the cell exactly, at 200.
        EXPECT_EQ(text->y() + text->height(), cell) << name;
    }
}

// A file the video element cannot play, and that is no picture either: the
// cell shows "Preview is not available" instead of its picture. The cell is
// told as its player tells it (this machine's Qt has no media service that
// would try the file).
TEST_F(MergeDialog, AMovieThatCannotPlayShowsItsReasonInPlaceOfThePicture)
{
    constexpr int kInvalidMedia = 8;  // MediaPlayer.InvalidMedia
    const std::filesystem::path broken = scratch / "broken.mov";
    std::ofstream(broken) << "not a movie";
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    StereoMergeDialog dialog(&controller, nullptr);
    dialog.show();
    QMetaObject::invokeMethod(dialog.RootObject(), "setMovie", Q_ARG(QVariant, 0),
                              Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(broken.string()))));
    QQuickItem* cell = nullptr;
    // The cell is found through its name, which appears only after the view has created the item
    // for the new movie.
    ASSERT_TRUE(ProcessUntil([&] {
        QQuickItem* name = NameText(dialog.RootObject(), "broken.mov");
        cell = name != nullptr ? name->parentItem() : nullptr;
        return cell != nullptr;
    }));
    QQuickItem* picture = nullptr;
    QQuickItem* video = nullptr;
    // The picture is known by its class. The video element is known by its showStatus method,
    // which is also what the test calls on it.
    for (QQuickItem* child : cell->childItems()) {
        if (child->inherits("QQuickImage"))
            picture = child;
        else if (child->metaObject()->indexOfMethod("showStatus(QVariant)") >= 0)
            video = child;
    }
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(video, nullptr);
    QQuickItem* reason = NameText(cell, "Preview is not available");
    ASSERT_NE(reason, nullptr);
    // Checked before the status is sent, so that the change seen afterwards comes from that call.
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(reason->isVisible());
    QMetaObject::invokeMethod(video, "showStatus", Q_ARG(QVariant, kInvalidMedia));
    EXPECT_TRUE(reason->isVisible());
    EXPECT_FALSE(picture->isVisible()) << "the picture still shows under the reason";
}

TEST_F(MergeDialog, ASliderPressedTwiceADroppedMovieAndAnUnlistedHeight)
{
    {
        // 500 must stay absent from the entries of the height list, or the check for an empty
        // selection loses its meaning.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "FacetDesk", "FacetDesk");
        settings.beginGroup("MovieMerger");
        settings.setValue("FrameHeight", 500);
    }
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    StereoMergeDialog dialog(&controller, nullptr);
    // A saved height that is none of the list's entries leaves no selection
    // and no text.
    EXPECT_EQ(dialog.Item("cbMonoHeight")->property("currentIndex").toInt(), -1);
    EXPECT_EQ(dialog.Item("cbMonoHeight")->property("editText").toString(), "");

    dialog.show();
    ASSERT_TRUE(ProcessUntil([&] { return dialog.windowHandle() != nullptr && dialog.windowHandle()->isExposed(); }));
    QQuickWindow* window = dialog.RootObject()->window();
    // Gives the middle of an item in scene coordinates, where the mouse and drag events sent to
    // the window expect their position.
    const auto centre = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    // Two presses on a slider within half a second set its count back to 1.
    for (const auto& names : {std::pair<const char*, const char*>{"txtRowCount", "sldRowCount"},
                              std::pair<const char*, const char*>{"txtColCount", "sldColCount"}}) {
        // Any value but 1 will do here; otherwise the reset could not be seen.
        dialog.Item(names.first)->setProperty("value", 3);
        QQuickItem* slider = dialog.Item(names.second);
        ASSERT_NE(slider, nullptr) << names.second;
        // An item without a size has its centre on its corner, and the press could miss the
        // slider.
        ASSERT_TRUE(ProcessUntil([&] { return slider->width() > 0 && slider->height() > 0; }));
        const QPoint at = centre(slider);
        // sendEvent delivers each event before it returns, and nothing waits in between, so the
        // second press falls well within the half second.
        for (int press = 0; press < 2; ++press) {
            QMouseEvent down(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &down);
            QMouseEvent up(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &up);
        }
        EXPECT_TRUE(ProcessUntil([&] { return dialog.Item(names.first)->property("value").toInt() == 1; }, 10000))
            << names.first << " reads " << dialog.Item(names.first)->property("value").toInt();
    }
    // Both counts are now 1, which leaves a single cell as the target for the drops below.
    ASSERT_EQ(Cells(dialog), QStringList({"Movie 1:1"}));

    // A movie named in capitals is taken like ".mov"; a text file is not.
    QQuickItem* cell = nullptr;
    ASSERT_TRUE(ProcessUntil([&] {
        QQuickItem* name = NameText(dialog.RootObject(), "Movie 1:1");
        cell = name != nullptr ? name->parentItem() : nullptr;
        return cell != nullptr && cell->width() > 0;
    }));
    const QPoint at = centre(cell);
    struct Drop {
        const char* file;
        bool taken;
    };
    // The refused file comes first, so the cell is still empty when the movie arrives.
    for (const Drop& d : {Drop{"/m/notes.txt", false}, Drop{"/m/CLIP.MOV", true}}) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(d.file)});
        // Enter, move and drop are sent in the order of a real drag, because Qt Quick gives the
        // drop to an item that took the drag before. The mime data lives on the stack and outlasts
        // all three calls.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        EXPECT_EQ(drop.isAccepted(), d.taken) << d.file;
        const QString url = QUrl::fromLocalFile(d.file).toString();
        EXPECT_EQ(Cells(dialog).value(0) == QFileInfo(d.file).fileName() + "=" + url, d.taken)
            << d.file << ": " << Cells(dialog).value(0).toStdString();
    }
}

namespace {

// A panel that notes the progress it is shown.
class NotedPanel : public MergePanel {
public:
    // Calls other than SetProgress are ignored, so the controller can run without a window.
    void ShowError(bool, const QString&) override {}
    void ShowProgress(bool) override {}
    // Records each call, repeated values included, so the list shows how often the bar was set and
    // not just where it ended.
    void SetProgress(int percent) override { shown.push_back(percent); }
    void EnablePanel(bool) override {}
    void SetMergeRunning(bool) override {}
    void SetOutputFileName(const QString&) override {}
    void LoadValues(const Values&) override {}
    // A fixed place whose edges can be worked out by hand and found again among the saved values.
    QRect Placement() const override { return QRect(10, 20, 600, 700); }
    void Place(qint64, qint64, qint64, qint64) override {}
    void Accept() override {}

    std::vector<int> shown;
};

}  // namespace

TEST_F(MergeDialog, TheBarMovesInStepsOfTwoAndAHeightThatIsNoNumberIsSavedAsZero)
{
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    NotedPanel panel;
    controller.SetDialog(&panel);
    // A poll of a running job shows even percentages only.
    controller.Job().SetStatus(MS_RUNNING);
    for (double progress : {0.375, 0.38}) {
        controller.Job().SetProgress(progress);
        // Calls the poll by name instead of waiting for the timer, so there are exactly two polls.
        QMetaObject::invokeMethod(&controller, "onTimer");
    }
    // Two polls at 37.5 and 38 percent leave a single entry: neither 37 nor a second 38 reaches
    // the panel.
    EXPECT_EQ(panel.shown, std::vector<int>({38}));
    // No real job stands behind the running status, so it is taken back before the panel is
    // closed.
    controller.Job().SetStatus(MS_IDLE);

    controller.OnBtnClickedClose(2, 2, 1, 10, false, false, "tall", false, 1, false, "");
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "FacetDesk", "FacetDesk");
    settings.beginGroup("MovieMerger");
    EXPECT_EQ(settings.value("FrameHeight").toString(), "0");
    // QRect counts its edges as inclusive: 10 + 600 - 1 = 609, and 20 + 700 - 1 = 719 for the
    // bottom.
    EXPECT_EQ(settings.value("DialogRightPos").toInt(), 609);
    EXPECT_EQ(settings.value("DialogBottomPos").toInt(), 719);
}

TEST(MergeController, APlayedMovieIsNamedByItsAbsolutePathWithItsLayout)
{
    TestApplication();
    qvl::Ref<cliptest::MovieIntake> hub(new cliptest::MovieIntake);
    StereoMergeGuiController controller(hub.Get(), LibraryFolder());
    struct Case {
        int splitType;
        QString file;
        QStringList arguments;
    };
    const QString here = QDir::currentPath();
    // Layout 0 gives "-split=m", and both 1 and 2 give "-split=s". The relative name in the last
    // case is joined to the current folder, so the argument begins with the folder and not with
    // "-".
    const std::vector<Case> cases = {
        {0, "/movies/a.mov", {"/movies/a.mov", "-split=m"}},
        {1, "/movies/a.mov", {"/movies/a.mov", "-split=s"}},
        {2, "/movies/a.mov", {"/movies/a.mov", "-split=s"}},
        // A name that starts with "-" is never read as an option.
        {1, "-x.mov", {here + "/-x.mov", "-split=s"}},
    };
    for (const Case& c : cases) {
        // PlayArguments takes only the file. The layout comes from the controller's state, which
        // has to be set first.
        controller.setSplitType(c.splitType);
        EXPECT_EQ(controller.PlayArguments(c.file), c.arguments) << c.file.toStdString();
    }
}

// One window is completed step by step and Initialize is called again after each step, so the
// order of the blocks matters. Each block starts from the menu left by the one before.
TEST(MergePlugin, TheMenuItemStandsBeforeExitOrItsCheckLineTellsWhatIsMissing)
{
    TestApplication();
    qvl::Ref<shelltest::CMainWindowHost> host(new shelltest::CMainWindowHost);
    qvl::Ref<CVideoMergePlugin> plugin;
    CVideoMergePlugin::GetInstance(&plugin);
    // The plug-in reaches the main window through this import, so it is set before the first
    // Initialize.
    plugin->SetImport("Application",
                      qvl::Ref<qvl::IObject>(new shelltest::CProxy(static_cast<vk::IApplication8*>(host.Get()))).Get());
    QMainWindow window;
    host->window = &window;
    // Initialize returns 0 even when something is missing, so the captured output is the only sign
    // of it. The check inside is an EXPECT because a fatal assertion cannot stand in a function
    // that returns a value.
    const auto initialize = [&] {
        testing::internal::CaptureStdout();
        EXPECT_EQ(plugin->Initialize(), 0);
        return testing::internal::GetCapturedStdout();
    };

    // The window has no File menu yet. The whole text is compared, including the number in it, so
    // a change to that number in the plug-in's output fails here.
    EXPECT_EQ(initialize(), "QVL_ASSERT_AND_RETURN_IF_NULL: [src/VideoMergePlugin:52]\n");
    QMenu* file = window.menuBar()->addMenu("&File");
    file->setObjectName("menuFile");
    // The menu now exists but has no Exit entry, so the second check speaks. Nothing may have been
    // added to the menu at this point.
    EXPECT_EQ(initialize(), "QVL_ASSERT_AND_RETURN_IF_NULL: [src/VideoMergePlugin:55]\n");
    EXPECT_EQ(plugin->MergeAction(), nullptr);
    EXPECT_TRUE(file->actions().isEmpty());

    QAction* exit = file->addAction("E&xit");
    exit->setObjectName("action_Exit");
    EXPECT_EQ(initialize(), "");
    const QList<QAction*> actions = file->actions();
    // The merge action and a separator now stand ahead of Exit. An empty output alone would not
    // show where they were put.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0], plugin->MergeAction());
    EXPECT_EQ(actions[0]->text(), "&Merge movies...");
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence("Ctrl+Alt+M"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2], exit);

    EXPECT_EQ(plugin->Uninitialize(), 0);
    EXPECT_EQ(plugin->MergeAction(), nullptr);
    // Three entries less the merge action leave two.
    EXPECT_EQ(file->actions().size(), 2);

    // The item dies with a File menu destroyed before the plug-in's end.
    EXPECT_EQ(initialize(), "");
    ASSERT_NE(plugin->MergeAction(), nullptr);
    // Deleting the menu also ends the use of the pointers "file" and "exit". The plug-in must then
    // report null instead of a destroyed action, and Uninitialize must still succeed with no item
    // left to remove.
    delete file;
    EXPECT_EQ(plugin->MergeAction(), nullptr);
    EXPECT_EQ(plugin->Uninitialize(), 0);
    plugin->ReleaseImports();
}
