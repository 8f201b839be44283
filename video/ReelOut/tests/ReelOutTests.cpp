/*
 * Drives the exporter from its catalogue down to finished files: the lookups and settings are
 * checked on the object alone, the command lines as text, and the exports by probing, decoding and
 * listing what lands on disk. A run keeps one order: a program path where the ffmpeg engine is
 * used, a selection, an output name, rate and sizes, then Begin, AddFrame for each picture, and
 * End. The export tests share a fixture that prepares an exporter and owns a scratch folder, and
 * many compare the whole folder listing, so any stray file fails them. Failure matters as much as
 * success here: refused calls must leave earlier selections, older movies and the exporter itself
 * usable. The closing test reaches the same exporter through the plug-in factory and through the
 * library's C entry points.
 */
#include "MovieChecks.h"

#include <Catalogue.h>
#include <FFMpegCommandLine.h>
#include <FFMpegReelOut.h>
#include <ItemText.h>
#include <PictureSetWriter.h>
#include <ReelOutImpl.h>
#include <pvx/PvxFilters.h>

#include <ScratchFolder.h>
#include <ShellAndFiles.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>
#include <qvl/utils/StringUtils.h>
#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

#include <libexif/exif-data.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <numeric>

using namespace reelout;
using reelouttest::FfmpegProgram;

namespace {

// The folder of the built libraries, taken from the environment so that the tests run against
// whichever build they belong to. The exporter looks here for its JPEG serializer and its
// QuickTime engine, and the last test loads both shared libraries from it.
std::string BinDir() { return qvltest::Env("QVL_BIN_DIR"); }

// Each call makes an independent exporter with nothing selected and no program set, so a test
// starts from the default state. The Ref is null when CreateReelOut gives none, which is why some
// tests assert it first.
qvl::Ref<CReelOutImpl> NewExporter() { return qvl::Ref<CReelOutImpl>(CreateReelOut(BinDir())); }

// Replaces the whole file. Binary mode keeps the bytes as given, and the stream is closed on
// return, so a script written here can be run by the next statement.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

bool Contains(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

// --- catalogue and selection ----------------------------------------------

TEST(ReelOutCatalogue, LookupsFollowListOrderAndSubstrings)
{
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter);
    struct Case {
        // Null here means that the caller names no extension or engine, and the lookup then takes
        // the first record that the other name allows: "mov" alone gives 2, the ffmpeg record,
        // although the qt record 7 also matches.
        const char* extension;
        const char* engine;
        int format;
    } cases[] = {{"mov", "ffmpeg", 2}, {"mov", "qt", 7},      {"mov", nullptr, 2}, {"jpg", nullptr, 6},
                 {"mp", "ffmpeg", 8},  {nullptr, nullptr, 1}, {"", "", 1}};
    for (const Case& c : cases) {
        const FormatRecord* format = exporter->FindFormat(c.extension, c.engine);
        ASSERT_NE(format, nullptr) << (c.extension ? c.extension : "(null)");
        EXPECT_EQ(format->id, c.format) << (c.extension ? c.extension : "(null)");
    }
    // An extension that no record contains gives null, not the first record; a null name and an
    // unknown name are different things.
    EXPECT_EQ(exporter->FindFormat("mkv", nullptr), nullptr);

    const FormatRecord* mov = exporter->FindFormat("mov", "ffmpeg");
    EXPECT_EQ(exporter->FindCodec(mov, "h264")->id, 1);
    EXPECT_EQ(exporter->FindCodec(mov, nullptr)->id, 1);
    // The codec is sought in the list of the given format, so the same null name gives 9 for the
    // qt movie and 1 for the ffmpeg one. "264" finds h264 as a part of its name, while mp4 gives
    // null for vpx because its list holds no such codec.
    EXPECT_EQ(exporter->FindCodec(exporter->FindFormat("mov", "qt"), nullptr)->id, 9);
    EXPECT_EQ(exporter->FindCodec(exporter->FindFormat("mov", "qt"), "264")->id, 1);
    EXPECT_EQ(exporter->FindCodec(exporter->FindFormat("mp4", nullptr), "vpx"), nullptr);
    const CodecRecord* h264 = exporter->FindCodec(mov, "h264");
    // A null quality means the first in the codec's list. The list runs from low to high, so a
    // caller that names none gets the lowest, not the best.
    EXPECT_STREQ(exporter->FindQuality(h264, nullptr)->key, "low");
    EXPECT_STREQ(h264->qualities[h264->qualityCount - 1]->key, "high");
}

// Availability can be read in two ways that may differ: from the flag in the engine record and
// from IsEngineAvailable. The steps follow both through a missing, an accepted and a refused
// program path.
TEST(ReelOutCatalogue, FfmpegIsAvailableOnceItsProgramIsFound)
{
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter);
    const EngineRecord* engines = nullptr;
    int count = 0;
    ASSERT_TRUE(exporter->GetEngines(&engines, &count));
    ASSERT_EQ(count, 3);
    EXPECT_TRUE(engines[1].available);  // copies of the first build
    EXPECT_FALSE(exporter->IsEngineAvailable(kEngineFfmpeg));
    EXPECT_TRUE(exporter->IsEngineAvailable(kEngineQuickTime));  // its library lies beside
    EXPECT_TRUE(exporter->IsEngineAvailable(kEngineInternal));
    // No program is known yet, so the ffmpeg selection is refused. The same three numbers are
    // accepted further down, once a path has been set.
    EXPECT_FALSE(exporter->SelectFormat(8, 1, 2));

    // Asking for the formats brings the engine records up to date: the flag that GetEngines gave
    // as true before now reads false. IsEngineAvailable gave the right answer without this step.
    const FormatRecord* formats = nullptr;
    ASSERT_TRUE(exporter->GetFormats(&formats, &count));
    ASSERT_TRUE(exporter->GetEngines(&engines, &count));
    EXPECT_FALSE(engines[1].available);

    EXPECT_TRUE(exporter->SetEnginePath(FfmpegProgram()));
    EXPECT_TRUE(exporter->IsEngineAvailable(kEngineFfmpeg));
    // A folder is refused, but the program accepted before stays in force.
    EXPECT_FALSE(exporter->SetEnginePath("/usr/bin"));
    // After a refused path the record's flag is false although the earlier program is still in
    // use. Code that decides whether to export has to ask IsEngineAvailable, which agrees with
    // SelectFormat here.
    EXPECT_FALSE(exporter->FindFormat("mp4", nullptr)->engine->available);
    EXPECT_TRUE(exporter->IsEngineAvailable(kEngineFfmpeg));
    EXPECT_TRUE(exporter->SelectFormat(8, 1, 2));
    // Any existing file that is not a folder is taken as the program.
    EXPECT_TRUE(exporter->SetEnginePath("/dev/null"));
    EXPECT_EQ(exporter->Engine().Settings().program, "/dev/null");
    // A path with nothing behind it is refused like a folder, and the program in the settings
    // stays the one accepted last.
    EXPECT_FALSE(exporter->SetEnginePath((std::string(FfmpegProgram()) + ".missing").c_str()));
    EXPECT_EQ(exporter->Engine().Settings().program, "/dev/null");
}

// Selection by numbers: what decides is whether an engine takes the codec and quality, not whether
// the catalogue lists the pair under that format.
TEST(ReelOutCatalogue, SelectionsAcceptedAndRefused)
{
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter);
    ASSERT_TRUE(exporter->SetEnginePath(FfmpegProgram()));
    struct Case {
        int format, codec, quality;
        bool accepted;
        // What SelectedEngine must report afterwards; 0 stands for no engine, as every refused row
        // expects.
        int engine;
    } cases[] = {
        {8, 2, 5, true, 1},                         // gif codec with mp4: the format's own list is not consulted
        {8, 1, 4, false, 0},                        // lossless: no engine takes it
        {6, 4, 4, false, 0},  {7, 1, 4, false, 0},  // lossless again
        {7, 1, 1, true, 4},   {7, 9, 5, true, 4},   // QuickTime h264 low, mjpg default
        {7, 11, 2, false, 0},                       // Sorenson 3: the engine cannot encode it
        {7, 2, 5, false, 0},                        // gif is not in the QuickTime table
        {5, 99, 99, true, 2},                       // vkv checks neither codec nor quality
        {6, 4, 1, true, 3},   {42, 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        // A new exporter for each row, because a refused selection leaves the earlier one in
        // force; on a shared object the refused rows would report the engine of the row before
        // instead of 0.
        auto fresh = NewExporter();
        ASSERT_TRUE(fresh->SetEnginePath(FfmpegProgram()));
        EXPECT_EQ(fresh->SelectFormat(c.format, c.codec, c.quality), c.accepted) << c.format << "/" << c.codec;
        EXPECT_EQ(fresh->SelectedEngine(), c.engine) << c.format;
    }
    EXPECT_TRUE(exporter->SelectByNames("mp4", "ffmpeg", "h264", "high"));
    // Selection by names first looks the codec up in the format's own list, so vpx with mp4 fails
    // here, while the numbers above could pair mp4 with the gif codec.
    EXPECT_FALSE(exporter->SelectByNames("mp4", "ffmpeg", "vpx", nullptr));
}

// Limits and refusals of the setters on an exporter with nothing selected and nothing begun.
TEST(ReelOutSettings, RatesSizesAndEngineObject)
{
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter);
    // Rates from 0 to 100 are accepted, both ends included. Zero is a legal setting, though a
    // QuickTime movie later refuses to begin with it.
    EXPECT_TRUE(exporter->SetFrameRate(1));
    EXPECT_TRUE(exporter->SetFrameRate(100));
    EXPECT_TRUE(exporter->SetFrameRate(0));
    EXPECT_FALSE(exporter->SetFrameRate(101));
    EXPECT_FALSE(exporter->SetFrameRate(-1));
    // Either side being zero or negative refuses the pair; the upper limits are not applied here
    // but in Begin.
    EXPECT_FALSE(exporter->SetFrameSize(0, 10));
    EXPECT_FALSE(exporter->SetFrameSize(10, -1));
    // The engine is found by its exact name: other case and longer names give null, unlike the
    // substring lookups of the catalogue. The cast brings both sides to the same base type, so the
    // comparison is one of object identity.
    EXPECT_EQ(exporter->GetEngineObject("ffmpeg"), static_cast<qvl::IObject*>(&exporter->Engine()));
    EXPECT_EQ(exporter->GetEngineObject("FFMPEG"), nullptr);
    EXPECT_EQ(exporter->GetEngineObject("ffmpeg.exe"), nullptr);
    EXPECT_FALSE(exporter->SetEngineLogFile(stdout));
    // With nothing selected there is no engine to run, so each step of a run refuses by itself
    // instead of relying on the caller to stop after Begin.
    EXPECT_FALSE(exporter->Begin());
    EXPECT_FALSE(exporter->End());
    EXPECT_FALSE(exporter->AddFrame(2, "x", 1));
    EXPECT_FALSE(exporter->SetImageNamePattern(nullptr));
    // A pattern without a conversion would give every picture the same name.
    EXPECT_FALSE(exporter->SetImageNamePattern("d"));
    // A pattern is formatted with one number: any other conversion would
    // read what was never passed.
    EXPECT_FALSE(exporter->SetImageNamePattern("%s"));
    // The one permitted number conversion does not excuse a second: %n would have printf write
    // through a pointer that was never passed.
    EXPECT_FALSE(exporter->SetImageNamePattern("Photo%03d%n"));
    // A folder part before the name and a zero-padded width are both accepted, as long as the
    // single %d is there.
    EXPECT_TRUE(exporter->SetImageNamePattern("../Photo%d"));
    EXPECT_TRUE(exporter->SetImageNamePattern("Shot_%05d"));
    bool silent = false;
    // A null result pointer is answered with -4 and a filled one with 0.
    EXPECT_EQ(exporter->Engine().GetAddSilentAudio(nullptr), -4);
    EXPECT_EQ(exporter->Engine().GetAddSilentAudio(&silent), 0);
    // Silent audio is on unless switched off. Tests that expect a movie with a video stream alone
    // must therefore turn it off before Begin.
    EXPECT_TRUE(silent);
}

// The size limits belong to Begin: SetFrameSize takes all the sizes below, and only Begin judges
// them.
TEST(ReelOutSettings, BeginRefusesOversizedFrames)
{
    qvltest::ScratchFolder scratch("begin");
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter->SetEnginePath(FfmpegProgram()));
    ASSERT_TRUE(exporter->SelectByNames("mp4", "ffmpeg", "h264", "normal"));
    ASSERT_TRUE(exporter->SetOutputFile((scratch / "a.mp4").c_str()));
    EXPECT_FALSE(exporter->Begin());  // no frame size yet
    // Two limits are shown. 10001x10 has few pixels but too long a side; 5001x5000 makes
    // 25,005,000 pixels and is refused, while 5000x5000 makes exactly 25,000,000 and passes. The
    // accepted row has to come last, because the movie then stays begun and Begin would refuse any
    // row after it.
    struct Case {
        int w, h;
        bool accepted;
    } cases[] = {{10001, 10, false}, {5001, 5000, false}, {5000, 5000, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(exporter->SetFrameSize(c.w, c.h));
        EXPECT_EQ(exporter->Begin(), c.accepted) << c.w << "x" << c.h;
        if (c.accepted) {
            EXPECT_FALSE(exporter->End());  // nothing was written
        }
    }
    // Nothing stays behind a run without frames, and the movie stays begun
    // for a frame to start its program.
    EXPECT_EQ(reelouttest::FolderEntries(scratch.String()), std::vector<std::string>{});
    EXPECT_TRUE(exporter->Engine().IsBegun());
    // A second Begin is refused while the movie is begun, even though no frame was given and End
    // was already called.
    EXPECT_FALSE(exporter->Begin());
}

// --- the command lines and the program's output -----------------------------

TEST(FFMpegCommandLine, LinesPieceByPiece)
{
    // A run has two forms made from the same settings: line, the text of the command, and
    // arguments, the words the program is started with. They differ on purpose, so both are
    // checked.
    FFMpegSettings settings;
    settings.program = "/usr/bin/ffmpeg";
    settings.inputKind = kInputRaw;
    settings.sourceWidth = 640;
    settings.sourceHeight = 480;
    settings.frameRate = 25;
    // These numbers belong to the command line and are not the catalogue's: container 2 writes mp4
    // and codec 2 libx264, where the catalogue has format 8 for mp4 and codec 1 for h264.
    settings.container = 2;
    settings.codec = 2;
    settings.quality = 2;
    settings.outputWidth = 640;
    settings.outputHeight = 480;
    settings.addSilentAudio = false;
    // The codec part of the line is kept apart because a row of the table below needs it too,
    // through its %x264 mark.
    const std::string x264 = "-preset slow -profile:v main -tune film -pix_fmt yuvj420p -color_range 2 -threads 4";
    FFMpegRun run;
    ASSERT_TRUE(BuildFirstPass(settings, "out.mp4", run));
    // Raw input has to state its pixel format and size, since the bytes carry neither, and gets a
    // vflip because the rows arrive bottom first. The spacing is part of the expected text, down
    // to the missing space after the quoted program.
    EXPECT_EQ(run.line,
              "\"/usr/bin/ffmpeg\"-f rawvideo -c:v rawvideo -pix_fmt rgb24  -s 640x480 -r 25 -i - -vf "
              "\"vflip\" -f mp4 -c:v libx264  " +
                  x264 + "  -crf 17.0 -q:v 5  -s 640x480 -y \"out.mp4\"");
    // What runs: the same words, ffmpeg's lines tagged with their level, and
    // the movie as a file whatever its name.
    std::vector<std::string> expected = {
        "/usr/bin/ffmpeg", "-loglevel", "level+info", "-f",   "rawvideo", "-c:v", "rawvideo", "-pix_fmt",
        "rgb24",           "-s",        "640x480",    "-r",   "25",       "-i",   "-",        "-vf",
        "vflip",           "-f",        "mp4",        "-c:v", "libx264"};
    // The quotes of the line are gone in the word list: vflip and the path stand bare, because no
    // shell takes them apart again.
    for (const std::string& word : SplitArguments(x264))
        expected.push_back(word);
    // The file: prefix stops ffmpeg from reading a name with a colon in it, such as a:b.mp4, as a
    // protocol.
    for (const char* word : {"-crf", "17.0", "-q:v", "5", "-s", "640x480", "-y", "file:out.mp4"})
        expected.push_back(word);
    EXPECT_EQ(run.arguments, expected);

    struct Case {
        const char* name;
        int input, container, codec, quality;
        // Extra arguments take the place of the codec's preset and of the quality: the row with
        // -crf 15 has no -crf 17.0 and no -q:v left. The gif row ignores them altogether.
        const char* extra;
        const char* comment;
        // The stereo mark is written for webm only. When silent audio is asked for as well, the
        // first pass leaves the mark out and the second pass writes it.
        bool stereo, silent;
        const char* line;  // after the quoted program
    } cases[] = {
        {"jpeg frames", kInputJpeg, 2, 2, 2, "", "", false, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f mp4 -c:v libx264  %x264  -crf 17.0 -q:v 5  -s 640x480 -y \"o\""},
        {"extra arguments", kInputJpeg, 2, 2, 3, "-preset ultrafast -crf 15", "", false, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f mp4 -c:v libx264 -preset ultrafast -crf 15  -s 640x480 -y \"o\""},
        {"gif", kInputJpeg, 4, 7, 3, "-g 1", "", false, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f gif -pix_fmt rgb24 -s 640x480 -y \"o\""},
        {"flv, another codec", kInputJpeg, 5, 8, 1, "", "", false, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f flv -c:v  -s 640x480 -y \"o\""},
        {"webm, another codec", kInputJpeg, 6, 2, 1, "", "", false, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f webm -c:v  -s 640x480 -y \"o\""},
        {"huffyuv, no quality", kInputJpeg, 1, 5, 3, "", "", false, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f avi -c:v huffyuv  -s 640x480 -y \"o\""},
        {"webm stereo", kInputJpeg, 6, 8, 1, "", "", true, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f webm -c:v libvpx  -crf 20.0 -q:v 9  -s 640x480 -metadata "
         "\"stereo_mode=left_right\"  -y \"o\""},
        {"webm stereo with silent audio", kInputJpeg, 6, 8, 0, "", "", true, true,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f webm -c:v libvpx  -s 640x480 -y \"o\""},
        {"stereo other than webm", kInputJpeg, 3, 7, 0, "", "", true, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f mov -c:v mjpeg  -s 640x480 -y \"o\""},
        {"comment with a quote", kInputJpeg, 3, 6, 0, "", "a\"b", false, false,
         "-f image2pipe -c:v mjpeg  -r 25 -i -  -f mov -c:v png  -s 640x480 -metadata comment=\"a\\\"b\" -y \"o\""},
    };
    // Sizes and rate carry over from the raw case, and each row sets every field that varies. Row
    // order matters at the end: run keeps the result of the last row, and the check after the loop
    // looks for that row's quoted comment in it.
    for (const Case& c : cases) {
        settings.inputKind = c.input;
        settings.container = c.container;
        settings.codec = c.codec;
        settings.quality = c.quality;
        settings.extraArguments = c.extra;
        settings.comment = c.comment;
        settings.stereoSideBySide = c.stereo;
        settings.addSilentAudio = c.silent;
        ASSERT_TRUE(BuildFirstPass(settings, "o", run)) << c.name;
        std::string line = c.line;
        // A row holding the mark gets the shared x264 text in its place; the 5 is the length of
        // "%x264".
        const size_t mark = line.find("%x264");
        if (mark != std::string::npos)
            line.replace(mark, 5, x264);
        EXPECT_EQ(run.line, "\"/usr/bin/ffmpeg\"" + line) << c.name;
    }
    // The comment reaches ffmpeg as it is, in one argument.
    EXPECT_TRUE(Contains(run.arguments, "comment=a\"b"));

    // The second pass joins the finished first movie with a generated silent track. It copies the
    // video without encoding it again, and -shortest ends the otherwise endless silence where the
    // video ends.
    settings.container = 6;
    settings.codec = 8;
    settings.stereoSideBySide = true;
    settings.comment = "abc";
    BuildSilentAudioPass(settings, "/tmp/first.webm", "out.webm", run);
    EXPECT_EQ(run.line,
              " -f lavfi -i aevalsrc=0 -i \"/tmp/first.webm\" -shortest -c:v copy -c:a  libvorbis  -strict "
              "experimental  -metadata comment=\"abc\" -metadata stereo_mode=left_right  -y \"out.webm\"");
    // The line of this pass begins without the program, but the word list must still have it in
    // front, since that is what gets started.
    EXPECT_EQ(run.arguments.front(), "/usr/bin/ffmpeg");
    EXPECT_TRUE(Contains(run.arguments, "file:/tmp/first.webm"));
    EXPECT_EQ(run.arguments.back(), "file:out.webm");
    // With container 2 the audio codec becomes aac instead of libvorbis, and the stereo flag,
    // though still set, leaves no mark. An empty comment adds no metadata words.
    settings.container = 2;
    settings.stereoSideBySide = true;
    settings.comment.clear();
    BuildSilentAudioPass(settings, "/t/a.mp4", "b.mp4", run);
    EXPECT_EQ(run.line,
              " -f lavfi -i aevalsrc=0 -i \"/t/a.mp4\" -shortest -c:v copy -c:a  aac  -strict experimental  "
              "-y \"b.mp4\"");

    // Pairs and settings that no command line is made from.
    struct Refused {
        int container, codec, input, width, rate;
    } refused[] = {{2, 1, kInputRaw, 640, 25},  {1, 2, kInputRaw, 640, 25},    {7, 2, kInputRaw, 640, 25},
                   {2, 2, kInputNone, 640, 25}, {2, 2, kInputRaw, 100000, 25}, {2, 2, kInputRaw, 640, 10000}};
    // Every row departs from an accepted set (container 2, codec 2, raw input, width 640, rate 25)
    // in a single field, so a row that passes by mistake points at the check that went missing.
    for (const Refused& c : refused) {
        settings.container = c.container;
        settings.codec = c.codec;
        settings.inputKind = c.input;
        settings.sourceWidth = c.width;
        settings.frameRate = c.rate;
        EXPECT_FALSE(BuildFirstPass(settings, "out.mp4", run)) << c.container << "/" << c.codec << "/" << c.width;
    }
    // The finished line must stay shorter than 32767 characters.
    settings.container = 2;
    settings.codec = 2;
    settings.inputKind = kInputRaw;
    settings.sourceWidth = 640;
    settings.frameRate = 25;
    settings.comment.clear();
    ASSERT_TRUE(BuildFirstPass(settings, "out.mp4", run));
    // The room for a comment is what remains after the line without one and the fixed words around
    // it. The filler letter needs no escaping, so each q adds one character: filling the room
    // gives 32766, the longest line accepted, and one more letter makes 32767 and is refused.
    const size_t room = kMaxCommandLine - run.line.size() - std::string(" -metadata comment=\"\"").size();
    settings.comment.assign(room, 'q');
    ASSERT_TRUE(BuildFirstPass(settings, "out.mp4", run));
    EXPECT_EQ(run.line.size(), 32766u);
    settings.comment += 'q';
    EXPECT_FALSE(BuildFirstPass(settings, "out.mp4", run));
}

// Both functions read what ffmpeg prints while it runs: one finds progress, the other decides
// whether a line counts as a failure.
TEST(FFMpegOutput, FrameCountsAndErrorLines)
{
    struct Frame {
        const char* text;
        // The number found, or -1 when there is none yet. It is the first number after "frame=",
        // whatever stands between: in the fourth row that is the 3 of fps.
        int frame;
        // The offset just past the last digit. In the first row the digits 25 take offsets 16 and
        // 17, so the end is 18. A number needs a character after it to count as complete, which
        // the carriage return in the last row provides.
        size_t end;
    } frames[] = {
        {"[info] frame=   25 fps=0.0", 25, 18},
        {"frame=", -1, 0},
        {"frame=   25", -1, 0},  // may go on in the next chunk
        {"frame= fps=3 q", 3, 12},
        {"size=1 frame=7\r", 7, 14},
    };
    for (const Frame& c : frames) {
        size_t end = 0;
        EXPECT_EQ(FindFrameNumber(c.text, &end), c.frame) << c.text;
        // Without a number the end offset has no meaning, so it is compared only for the rows that
        // find one.
        if (c.frame >= 0) {
            EXPECT_EQ(end, c.end) << c.text;
        }
    }
    // The level tag decides, not the wording. It may stand first or after one bracketed component
    // tag; an [error] further along is just part of a file name, and "Error" in a warning or in an
    // untagged line does not count. This depends on the level+info setting that puts the tags
    // there.
    struct Line {
        const char* line;
        bool error;
    } lines[] = {
        {"[info] Output #0, mp4, to 'file:/tmp/Error [error] clip.mp4':", false},
        {"[error] /tmp/in.mp4: No such file or directory", true},
        {"[libx264 @ 0x55d0c0a1b2c0] [error] broken", true},
        {"[mp4 @ 0x1] [fatal] gone", true},
        {"[mp4 @ 0x1] [warning] Error in timestamps", false},
        {"Error while opening encoder", false},
    };
    for (const Line& c : lines)
        EXPECT_EQ(IsErrorLine(c.line), c.error) << c.line;
}

// --- metadata items --------------------------------------------------------

TEST(ReelOutMetadata, ValuesBecomeTextsAndTargetsFollowTheEngine)
{
    // Values of each type are stored as text at once, so the items are read back below in the form
    // in which they will be written.
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter);
    EXPECT_FALSE(exporter->SetMetadataTargets(1));  // nothing selected
    ASSERT_TRUE(exporter->SetMetadataInt("A", -12));
    // Doubles are kept to six significant digits: a third becomes 0.333333, and 1234567 turns into
    // 1.23457e+06, losing its last digit.
    ASSERT_TRUE(exporter->SetMetadataDouble("B", 1.0 / 3.0));
    ASSERT_TRUE(exporter->SetMetadataDouble("C", 1234567.0));
    ASSERT_TRUE(exporter->SetMetadataBool("D", true));
    // Bytes are written as unsigned numbers, so 200 must come out as "200" and not as a negative
    // value.
    const unsigned char bytes[] = {0, 200};
    ASSERT_TRUE(exporter->SetMetadataBytes("E", bytes, 2));
    ASSERT_TRUE(exporter->SetMetadataString("F", "a<b"));
    const bool matrix[] = {true, false, false, true};
    ASSERT_TRUE(exporter->SetMetadataBoolMatrix("G", matrix, 2, 2));
    // The name H is set twice, first as a number and then as an array. The later call replaces the
    // item together with its shape.
    ASSERT_TRUE(exporter->SetMetadataInt("H", 1));
    const int ints[] = {3, 4};
    ASSERT_TRUE(exporter->SetMetadataIntArray("H", ints, 2));
    // Refused calls store nothing: X is tried with a null string and with a zero count, and
    // neither leaves an item, which the failed removal and the count of 0 below confirm.
    EXPECT_FALSE(exporter->SetMetadataInt("", 1));
    EXPECT_FALSE(exporter->SetMetadataInt("not a name", 1));
    EXPECT_FALSE(exporter->SetMetadataString("X", nullptr));
    EXPECT_FALSE(exporter->SetMetadataIntArray("X", ints, 0));
    EXPECT_FALSE(exporter->RemoveMetadata("X"));

    // SetMetadataString stores encoding 1, as item F shows; this call names the encoding itself.
    ASSERT_TRUE(exporter->SetMetadataStringAs("I", "x", 2));
    const TagProbe::ItemStore& items = exporter->Metadata().Items();
    EXPECT_EQ(items.at("A").text, "-12");
    EXPECT_EQ(items.at("B").text, "0.333333");
    EXPECT_EQ(items.at("C").text, "1.23457e+06");
    EXPECT_EQ(items.at("D").text, "1");
    EXPECT_EQ(items.at("E").array, (std::vector<std::string>{"0", "200"}));
    EXPECT_EQ(items.at("F").encoding, 1);
    EXPECT_EQ(items.at("G").rows, (std::vector<std::vector<std::string>>{{"1", "0"}, {"0", "1"}}));
    EXPECT_EQ(items.at("H").shape, TagProbe::Item::Array);
    EXPECT_EQ(items.at("I").encoding, 2);
    EXPECT_EQ(items.count("X"), 0u);
    EXPECT_TRUE(exporter->RemoveMetadata("I"));

    EXPECT_TRUE(exporter->SelectFormat(5, 3, 5));  // raw movie: side file only
    // Targets are bits: 1 for the side file, 2 for embedding, 3 for both. The raw movie cannot
    // embed, and asking for both is refused as a whole instead of being reduced to the side file.
    EXPECT_TRUE(exporter->SetMetadataTargets(1));
    EXPECT_FALSE(exporter->SetMetadataTargets(2));
    EXPECT_FALSE(exporter->SetMetadataTargets(3));
    ASSERT_TRUE(exporter->SetEnginePath(FfmpegProgram()));
    ASSERT_TRUE(exporter->SelectFormat(8, 1, 2));
    // A bit outside those two refuses the whole value, so 5 fails although it contains the valid
    // 1.
    EXPECT_FALSE(exporter->SetMetadataTargets(4));
    EXPECT_FALSE(exporter->SetMetadataTargets(5));
    EXPECT_TRUE(exporter->SetMetadataTargets(3));
    EXPECT_TRUE(exporter->ClearMetadata());
    // Clearing an already empty store also succeeds, so callers need not check first.
    EXPECT_TRUE(exporter->ClearMetadata());
}

// Shows where the item document goes: next to a single movie, with only the last extension
// exchanged (a.b.mp4 gives a.b.metadata), or inside the folder of a picture set.
TEST(ReelOutMetadata, SideFilesStandBesideTheMovieOrInsideTheSet)
{
    struct Case {
        int format;  // 5 the raw movie, 6 the picture set
        const char* output;
        const char* sideFile;
    } cases[] = {
        {5, "/clips/a.b.mp4", "/clips/a.b.metadata"},
        {5, "clip.mp4", "clip.metadata"},
        {6, "/out/set1", "/out/set1/set1.metadata"},
        // The set's file is named as its folder without the folder's extension.
        {6, "/out/set.v1", "/out/set.v1/set.metadata"},
    };
    for (const Case& c : cases) {
        auto exporter = NewExporter();
        ASSERT_TRUE(exporter->SelectFormat(c.format, c.format == 5 ? 3 : 4, 5)) << c.output;
        // The path comes from the name alone. Nothing has begun, and the test makes none of the
        // folders named in the table.
        ASSERT_TRUE(exporter->SetOutputFile(c.output));
        EXPECT_EQ(exporter->SideFilePath(), c.sideFile) << c.output;
    }
}

// --- exports through the ffmpeg program ------------------------------------

namespace {

// Collects progress reports that may arrive on another thread. The mutex guards the list, the flag
// is atomic, and caller is the thread that built the object, so it has to be built on the thread
// that makes the export calls.
struct Progress {
    std::mutex lock;
    std::vector<int> frames;
    std::atomic<bool> onCallerThread{false};
    std::thread::id caller = std::this_thread::get_id();
};

void OnProgress(void* data, int frame)
{
    // One report on the caller's thread sets the flag for good, so a false flag proves that every
    // report came from elsewhere.
    auto* progress = static_cast<Progress*>(data);
    if (std::this_thread::get_id() == progress->caller)
        progress->onCallerThread = true;
    std::lock_guard<std::mutex> guard(progress->lock);
    progress->frames.push_back(frame);
}

// Gives the export tests one small picture size, a short frame count and a new scratch folder
// each, since gtest builds a fixture object per test. Tests can therefore compare the folder's
// full listing.
class ReelOutExport : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 96;
    static constexpr int kFrames = 12;
    static constexpr int kRate = 10;

    // Makes an ffmpeg exporter that is ready for Begin. It uses EXPECT throughout because gtest's
    // ASSERT macros cannot leave a function that returns a value; a failed step is reported and
    // the object is still returned.
    qvl::Ref<CReelOutImpl> Prepared(const std::string& program, const char* extension, const char* codec,
                                    const std::string& output)
    {
        auto exporter = NewExporter();
        EXPECT_TRUE(exporter->SetEnginePath(program.c_str()));
        // This has to follow SetEnginePath: without a program the ffmpeg engine is unavailable and
        // refuses the selection.
        EXPECT_TRUE(exporter->SelectByNames(extension, "ffmpeg", codec, "high"));
        EXPECT_TRUE(exporter->SetOutputFile(output.c_str()));
        EXPECT_TRUE(exporter->SetFrameRate(kRate));
        EXPECT_TRUE(exporter->SetFrameSize(kWidth, kHeight));
        // The size of the incoming pictures is set apart from the size of the movie. A raw frame
        // carries no size of its own, so these two tell how many bytes AddFrame may read.
        exporter->SetSourceWidth(kWidth);
        exporter->SetSourceHeight(kHeight);
        // The first limit is for a write that makes no headway, the second for the program to
        // finish. They keep a hanging program from hanging the test run.
        exporter->Engine().SetLimits(std::chrono::seconds(20), std::chrono::seconds(60));
        return exporter;
    }

    // Begin, every frame, End; false at the first refusal.
    static bool Export(CReelOutImpl& exporter, int frames = kFrames)
    {
        if (!exporter.Begin())
            return false;
        bool written = true;
        // The frame is a temporary that lives until the end of the statement, so AddFrame must be
        // done with the caller's memory when it returns. The byte count is 0 because a raw frame's
        // length follows from the source size.
        for (int i = 0; i < frames && written; ++i)
            written = exporter.AddFrame(kFrameRgb, MakeSource(i).data(), 0);
        // End stands first so that it runs even after a refused frame; the other way round, the &&
        // would skip it and leave the movie begun.
        return exporter.End() && written;
    }

    static std::vector<uint8_t> MakeSource(int i) { return reelouttest::MakeFrame(kWidth, kHeight, i); }

    qvltest::ScratchFolder scratch{"export"};
};

}  // namespace

// The full path of one movie: two ffmpeg passes, because silent audio is on by default, with the
// items both embedded and in a side file.
TEST_F(ReelOutExport, Mp4CarriesFramesSilentAudioAndTheItemDocument)
{
    const std::string movie = (scratch / "clip.mp4").string();
    auto exporter = Prepared(FfmpegProgram(), "mp4", "h264", movie);
    Progress progress;
    exporter->SetProgressCallback(OnProgress, &progress);
    // Large, but within what the command line holds.
    const std::string large(10000, 'q');
    // The embedded text is Base64, which grows by a third: 10000 letters become about 13,300
    // characters, still below the 32766 that a command line may have.
    ASSERT_TRUE(exporter->SetMetadataString("Notes", large.c_str()));
    ASSERT_TRUE(exporter->SetMetadataInt("Zoom", 4));
    ASSERT_TRUE(exporter->SetMetadataTargets(kMetadataSideFile | kMetadataEmbedded));
    // A JPEG frame of a negative byte count is refused, not read past its
    // start; the export goes on.
    ASSERT_TRUE(exporter->Begin());
    const std::vector<uint8_t> first = MakeSource(0);
    // The refused JPEG frame must not fix the kind of input either, as raw frames follow it and
    // are accepted. It is not counted: the movie below has exactly the frames of the loop.
    EXPECT_FALSE(exporter->AddFrame(kFrameJpeg, first.data(), -1));
    for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(exporter->AddFrame(kFrameRgb, MakeSource(i).data(), 0)) << i;
    ASSERT_TRUE(exporter->End());

    // ffprobe prints fields in its own order, so the codec name comes before the type although
    // they are asked for the other way round.
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_type,codec_name"), "h264\nvideo\naac\naudio");
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-select_streams v -count_frames"),
              std::to_string(kFrames));
    const double video =
        qvl::utils::ReadDoubleInCLocale(reelouttest::ProbeValue(movie, "stream=duration", "-select_streams v").c_str());
    const double audio =
        qvl::utils::ReadDoubleInCLocale(reelouttest::ProbeValue(movie, "stream=duration", "-select_streams a").c_str());
    // Twelve frames at 10 per second make 1.2 seconds. Both tracks may be off by one frame, 0.1
    // seconds; a larger gap in the audio would mean that the endless silence was not cut at the
    // video's end.
    EXPECT_NEAR(video, static_cast<double>(kFrames) / kRate, 1.0 / kRate);
    EXPECT_NEAR(audio, video, 1.0 / kRate);
    // The audio track is silent: its loudest sample is the encoder's floor.
    const std::string peak = qvltest::Shell(
        "ffmpeg -nostdin -v info -i " + testing_support::ShellQuoted("file:" + movie) +
        " -map 0:a -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \\([-a-z0-9.]*\\) dB.*/\\1/p'");
    EXPECT_TRUE(peak.find("-inf") == 0 || qvl::utils::ReadDoubleInCLocale(peak.c_str()) < -80.0) << peak;

    TagProbe::ItemTable items;
    // The movie's comment is the Base64 form of the item document, while the side file holds the
    // same document as plain text and is parsed without decoding.
    ASSERT_TRUE(TagProbe::ParseItemText(Base64Decode(reelouttest::ProbeValue(movie, "format_tags=comment")), items));
    EXPECT_EQ(items["Zoom"], "4");
    EXPECT_EQ(items["Notes"], large);
    const std::string sideFile = qvltest::ReadFile((scratch / "clip.metadata").string());
    ASSERT_TRUE(TagProbe::ParseItemText(sideFile, items));
    EXPECT_EQ(items["Zoom"], "4");

    // Decoding leaves its raw pictures in frames.rgb inside the scratch folder, which is why the
    // listing at the end of the test includes that name.
    const auto frames = reelouttest::DecodeFrames(movie, (scratch / "frames.rgb").string(), kWidth, kHeight);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    // The frames were given bottom row first and come out upright.
    for (int i = 0; i < kFrames; ++i)
        EXPECT_GT(reelouttest::Psnr(frames[i], reelouttest::FlipRows(MakeSource(i), kWidth, kHeight)), 35.0)
            << "frame " << i;

    std::lock_guard<std::mutex> guard(progress.lock);
    ASSERT_FALSE(progress.frames.empty());
    // The counts come from ffmpeg's occasional status lines, so some frames may go unreported.
    // Only the order, the final count and the foreign thread are fixed.
    EXPECT_TRUE(std::is_sorted(progress.frames.begin(), progress.frames.end()));
    EXPECT_EQ(progress.frames.back(), kFrames);
    EXPECT_FALSE(progress.onCallerThread);
    // Only the movie and its side file remain.
    EXPECT_EQ(reelouttest::FolderEntries(scratch.String()),
              (std::vector<std::string>{"clip.metadata", "clip.mp4", "frames.rgb"}));
}

TEST_F(ReelOutExport, WebmIsMarkedLeftRightStereo)
{
    // Both ways are needed because the stereo mark comes from different commands: without silent
    // audio the single pass writes it, with silent audio the second pass does.
    for (bool silent : {false, true}) {
        const std::string movie = (scratch / (silent ? "silent.webm" : "plain.webm")).string();
        auto exporter = Prepared(FfmpegProgram(), "webm", "vpx", movie);
        exporter->Engine().SetAddSilentAudio(silent);
        // A negative value clears the flag; 2 and more are refused.
        EXPECT_TRUE(exporter->SetStereoSideBySide(-1));
        EXPECT_FALSE(exporter->Engine().Settings().stereoSideBySide);
        ASSERT_TRUE(exporter->SetStereoSideBySide(1));
        EXPECT_FALSE(exporter->SetStereoSideBySide(2));
        ASSERT_TRUE(Export(*exporter, 3));
        EXPECT_EQ(reelouttest::ProbeValue(movie, "stream_tags=stereo_mode", "-select_streams v"), "left_right");
        EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_type"), silent ? "video\naudio" : "video");
    }
}

// ffmpeg repeats the output name in its own messages. With "[error]" in that name, a plain search
// for the tag would turn a good export into a failed one.
TEST_F(ReelOutExport, ErrorInTheFileNameIsNoFailure)
{
    const std::string movie = (scratch / "[error] Error clip.mp4").string();
    auto exporter = Prepared(FfmpegProgram(), "mp4", "h264", movie);
    exporter->Engine().SetAddSilentAudio(false);
    ASSERT_TRUE(Export(*exporter, 3));
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_type"), "video");
}

// Whatever goes wrong with the program, the older movie keeps its content, no partial file remains
// in either folder, and the same exporter can run again.
TEST_F(ReelOutExport, FailedRunsKeepTheOldFileAndLeaveTheEngineIdle)
{
    const std::string movie = (scratch / "keep.mp4").string();
    WriteText(movie, "an older movie");
    // A program that fails, one that ends without reading its input (the
    // writes then meet a closed pipe, which must not kill this process), and
    // the real program refusing an output it cannot write.
    const std::string failing = (scratch / "fails.sh").string();
    WriteText(failing, "#!/bin/sh\necho '[error] broken'\nexit 1\n");
    // Reports an error, then prints far more than a pipe holds before it
    // reads its input to the end: its output must still be drained.
    const std::string chatty = (scratch / "chatty.sh").string();
    // The script's last command succeeds, so its exit status is 0 and the failure shows only in
    // the [error] line at the start of its output.
    WriteText(chatty, "#!/bin/sh\necho '[error] broken'\nhead -c 300000 /dev/zero | tr '\\0' x\ncat >/dev/null\n");
    // Files written through a stream have no execute permission, and without it the scripts could
    // not be started, which is a different case with a test of its own.
    qvltest::Shell("chmod +x " + testing_support::ShellQuoted(failing) + " " + testing_support::ShellQuoted(chatty));
    // The first pass of the silent-audio movie is made in the temporary
    // folder: a failed one leaves nothing there, however much it wrote.
    const std::string temporary = (scratch / "tmp").string();
    ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
    const char* before = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer that getenv returned. After
    // that, before serves only to tell whether the variable existed.
    const std::string saved = before != nullptr ? before : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    // /bin/true ends with status 0 and prints nothing, so neither the exit status nor the messages
    // reveal that no movie was made.
    for (const std::string& program : {failing, chatty, std::string("/bin/true")}) {
        auto exporter = Prepared(program, "mp4", "h264", movie);
        EXPECT_FALSE(Export(*exporter)) << program;
        EXPECT_FALSE(exporter->Engine().IsBegun());
        EXPECT_EQ(qvltest::ReadFile(movie), "an older movie");
        EXPECT_EQ(reelouttest::FolderEntries(scratch.String()),
                  (std::vector<std::string>{"chatty.sh", "fails.sh", "keep.mp4", "tmp"}));
        EXPECT_EQ(reelouttest::FolderEntries(temporary), std::vector<std::string>{}) << program;
        // The same exporter runs again once the program works.
        ASSERT_TRUE(exporter->SetEnginePath(FfmpegProgram()));
        ASSERT_TRUE(Export(*exporter, 2)) << program;
        EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_type"), "video\naudio");
        // The good run has replaced the older movie, so the text is put back for the next program
        // in the list to be measured against.
        WriteText(movie, "an older movie");
    }
    if (before != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // Here the program itself is sound and the output folder does not exist. The engine must end
    // up idle in this case as well.
    auto missing = Prepared(FfmpegProgram(), "mp4", "h264", (scratch / "no/such/folder/a.mp4").string());
    EXPECT_FALSE(Export(*missing));
    EXPECT_FALSE(missing->Engine().IsBegun());
    auto none = NewExporter();
    EXPECT_FALSE(none->SetEnginePath((scratch / "ffmpeg").c_str()));
    EXPECT_FALSE(none->SelectByNames("mp4", "ffmpeg", "h264", nullptr));
}

// A program that cannot be started leaves the movie begun with no program
// running; the next frame tries again, and a movie ended without any program
// stays begun for a frame to start it.
TEST_F(ReelOutExport, AProgramThatCannotStartIsTriedAgainOnTheNextFrame)
{
    // The exec replaces the shell, so the started process becomes ffmpeg itself, and "$@" hands on
    // every argument unchanged, spaces included.
    const std::string wrapper = (scratch / "ffmpeg-wrapper.sh").string();
    WriteText(wrapper, std::string("#!/bin/sh\nexec ") + FfmpegProgram() + " \"$@\"\n");
    // Without the execute bit the file still exists, which is all that SetEnginePath asks for. The
    // trouble therefore surfaces only when the first frame tries to start it.
    ASSERT_EQ(::chmod(wrapper.c_str(), 0644), 0);
    const std::string movie = (scratch / "retried.mp4").string();
    auto exporter = Prepared(wrapper, "mp4", "h264", movie);
    exporter->Engine().SetAddSilentAudio(false);
    ASSERT_TRUE(exporter->Begin());
    EXPECT_FALSE(exporter->AddFrame(kFrameRgb, MakeSource(0).data(), 0));
    EXPECT_TRUE(exporter->Engine().IsBegun());
    EXPECT_FALSE(exporter->Engine().IsRunning());
    // Setting the input kind on the engine directly fails too while the wrapper cannot run, and it
    // does not end the movie either.
    EXPECT_EQ(exporter->Engine().SetInputKind(2), qvl::STATUS_FAIL);
    EXPECT_TRUE(exporter->Engine().IsBegun());
    ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(exporter->AddFrame(kFrameRgb, MakeSource(i).data(), 0)) << i;
    EXPECT_TRUE(exporter->End());
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_type"), "video");

    // A second round with no program at all before End. End reports failure but keeps the movie
    // begun, so Begin is refused, and a frame given after the repair still starts the program.
    ASSERT_EQ(::chmod(wrapper.c_str(), 0644), 0);
    ASSERT_TRUE(exporter->Begin());
    EXPECT_FALSE(exporter->AddFrame(kFrameRgb, MakeSource(0).data(), 0));
    EXPECT_FALSE(exporter->End());
    EXPECT_TRUE(exporter->Engine().IsBegun());
    EXPECT_FALSE(exporter->Begin());
    ASSERT_EQ(::chmod(wrapper.c_str(), 0755), 0);
    EXPECT_TRUE(exporter->AddFrame(kFrameRgb, MakeSource(0).data(), 0));
    EXPECT_TRUE(exporter->End());
    // Of the two frames offered, the refused one is not kept for later: the movie holds one frame.
    // It also replaced the movie of three frames written before.
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-count_frames"), "1");

    // A comment that makes the command line 32767 characters or longer
    // starts no program either.
    ASSERT_TRUE(exporter->SetMetadataString("Notes", std::string(30000, 'q').c_str()));
    // The 30000 letters set as Notes grow to about 40,000 in Base64, past the 32766 limit. Only
    // the embedded target brings them into the command line; a side file would have no such bound.
    ASSERT_TRUE(exporter->SetMetadataTargets(kMetadataEmbedded));
    ASSERT_TRUE(exporter->Begin());
    EXPECT_FALSE(exporter->AddFrame(kFrameRgb, MakeSource(0).data(), 0));
    EXPECT_TRUE(exporter->Engine().IsBegun());
    EXPECT_FALSE(exporter->Engine().IsRunning());
    EXPECT_FALSE(exporter->End());
    // The earlier movie with its one frame is still there, so the refused run did not touch the
    // file under that name.
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-count_frames"), "1");
}

namespace {

// Waits, at most the limit, for the condition to hold.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(120))
{
    // The steady clock is not moved by changes of the system time. The condition is tested before
    // the deadline, so it gets at least one try, and the wait may overrun the limit by one pause
    // and one test.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

// An exporter released during an export leaves the program to complete the
// movie, which then stands under its name.
TEST_F(ReelOutExport, ReleasedDuringAnExportTheMovieIsStillWritten)
{
    const std::string movie = (scratch / "left.mp4").string();
    {
        // The exporter lives in this inner block and is released at its closing brace, with frames
        // written but End never called.
        auto exporter = Prepared(FfmpegProgram(), "mp4", "h264", movie);
        exporter->Engine().SetAddSilentAudio(false);
        ASSERT_TRUE(exporter->Begin());
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(exporter->AddFrame(kFrameRgb, MakeSource(i).data(), 0)) << i;
    }
    // The release does not wait, so the folder is polled. Requiring the exact listing makes sure
    // that the movie has its name and that no working file is left beside it.
    ASSERT_TRUE(WaitUntil(
        [&] { return reelouttest::FolderEntries(scratch.String()) == std::vector<std::string>{"left.mp4"}; }));
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=nb_read_frames", "-count_frames"), "5");
}

// A program that stalls (here on a filter source that no one writes) does
// not hold the release of its exporter: the release closes the program's
// input and returns.
TEST_F(ReelOutExport, ReleasedDuringAnExportItDoesNotWaitForAStalledProgram)
{
    const std::string fifo = (scratch / "stall.fifo").string();
    // Opening a FIFO for reading blocks until someone opens it for writing, which makes ffmpeg
    // stall at a known place without any timing tricks.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string picture = (scratch / "frame.jpg").string();
    qvltest::Shell("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=" + std::to_string(kWidth) + "x" +
                   std::to_string(kHeight) + ":rate=1 -frames:v 1 " + testing_support::ShellQuoted(picture));
    const std::string jpeg = qvltest::ReadFile(picture);
    ASSERT_FALSE(jpeg.empty());
    const std::string movie = (scratch / "stalled.mp4").string();
    auto exporter = Prepared(FfmpegProgram(), "mp4", "h264", movie);
    // The limits a program is given in use.
    exporter->Engine().SetLimits(std::chrono::seconds(60), std::chrono::minutes(10));
    exporter->Engine().SetAddSilentAudio(false);
    // The filter lays a second picture, read from the FIFO, over the frames. JPEG frames are used
    // because their command has no -vf of its own, whereas raw input already brings the vflip.
    ASSERT_EQ(exporter->Engine().SetExtraArguments(("-vf movie=" + fifo + "[m];[in][m]overlay").c_str()), 0);
    ASSERT_TRUE(exporter->Begin());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(exporter->AddFrame(kFrameJpeg, jpeg.data(), static_cast<int>(jpeg.size()))) << i;

    std::promise<void> released;
    std::future<void> done = released.get_future();
    // The release runs on its own thread so that this one can time it; a release that blocked here
    // would hang the test instead of failing it.
    std::thread releasing([&] {
        exporter = nullptr;
        released.set_value();
    });
    // Thirty seconds is well below both limits set above, so a release that waited for either of
    // them would be caught.
    const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Let the program go on: it finds no movie in the source and fails.
    int writer = -1;
    WaitUntil(
        [&] {
            // A non-blocking open for writing fails while no one has the FIFO open for reading.
            // Success therefore shows that the program has reached its stall, and closing the
            // descriptor gives it an end of file.
            writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            return writer >= 0;
        },
        std::chrono::seconds(60));
    if (writer >= 0)
        ::close(writer);
    // Joined only after the program was let go, so that even a release that did wait for it can
    // finish and the failure is reported by the next check.
    releasing.join();
    EXPECT_TRUE(returned);
    // What the failed program wrote goes; nothing stands under the movie's name.
    EXPECT_TRUE(WaitUntil([&] {
        return reelouttest::FolderEntries(scratch.String()) == std::vector<std::string>{"frame.jpg", "stall.fifo"};
    }));
}

// The exporter must not leave a movie with the narrow permissions of a temporary file: the name
// may be new or taken, and each has its own rule.
TEST_F(ReelOutExport, MoviesGetThePermissionsFfmpegGivesTheFilesItWrites)
{
    // A new movie gets 0666 less the umask; one written over an older file
    // keeps that file's permissions.
    struct Case {
        const char* name;
        mode_t umask;
        int older;  // the older file's permissions, or -1 for none
        // The permissions to find afterwards. With umask 027, 0666 loses the group's write bit and
        // all bits for others, giving 0640; the older file's 0604 stays as it is whatever the
        // umask.
        unsigned expected;
    } cases[] = {
        {"new-022.mp4", 022, -1, 0644},
        {"new-027.mp4", 027, -1, 0640},
        {"over-0604.mp4", 022, 0604, 0604},
    };
    for (const Case& c : cases) {
        const std::string movie = (scratch / c.name).string();
        if (c.older >= 0) {
            WriteText(movie, "an older movie");
            // chmod is not subject to the umask, so the older file has exactly the permissions of
            // the row.
            ASSERT_EQ(::chmod(movie.c_str(), static_cast<mode_t>(c.older)), 0);
        }
        // The umask belongs to the whole process and is inherited by the program. It is put back
        // before any assertion that could leave the test, which is why the result of the export is
        // kept in a variable.
        const mode_t before = ::umask(c.umask);
        auto exporter = Prepared(FfmpegProgram(), "mp4", "h264", movie);
        exporter->Engine().SetAddSilentAudio(false);
        const bool written = Export(*exporter, 2);
        ::umask(before);
        ASSERT_TRUE(written) << c.name;
        struct stat status;
        ASSERT_EQ(::stat(movie.c_str(), &status), 0) << c.name;
        // The mask drops the file type bits that st_mode also holds and leaves the permissions and
        // the special bits.
        EXPECT_EQ(status.st_mode & 07777, c.expected) << c.name;
    }
}

TEST_F(ReelOutExport, AProgramThatStopsReadingIsGivenUp)
{
    // Never reads its input: the pipe fills, the write waits its limit, and
    // the program is stopped at the end limit instead of hanging the export.
    const std::string stalled = (scratch / "stalls.sh").string();
    // With exec the shell becomes the sleep, so stopping the program stops the one process there
    // is and leaves no child behind.
    WriteText(stalled, "#!/bin/sh\nexec sleep 600\n");
    qvltest::Shell("chmod +x " + testing_support::ShellQuoted(stalled));
    const std::string movie = (scratch / "stalled.mp4").string();
    auto exporter = Prepared(stalled, "mp4", "h264", movie);
    exporter->Engine().SetLimits(std::chrono::milliseconds(300), std::chrono::milliseconds(500));
    // One frame is 160 x 96 x 3 = 46,080 bytes, so twenty make 921,600, far more than a pipe holds
    // by default on Linux. A write is sure to block and run into its 300 ms limit.
    EXPECT_FALSE(Export(*exporter, 20));
    EXPECT_FALSE(exporter->Engine().IsBegun());
    EXPECT_FALSE(qvltest::Exists(movie));
}

// --- the QuickTime engine ---------------------------------------------------

TEST_F(ReelOutExport, QuickTimeMoviesFromRawAndJpegFrames)
{
    // This engine is a library beside the program, so no engine path is set and the fixture's
    // ffmpeg preparation is not used.
    const std::string movie = (scratch / "clip.mov").string();
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter->SelectByNames("mov", "qt", "h264", "high"));
    EXPECT_EQ(exporter->SelectedEngine(), 4);
    ASSERT_TRUE(exporter->SetOutputFile(movie.c_str()));
    ASSERT_TRUE(exporter->SetFrameRate(kRate));
    ASSERT_TRUE(exporter->SetFrameSize(kWidth, kHeight));
    exporter->SetSourceWidth(kWidth);
    exporter->SetSourceHeight(kHeight);
    ASSERT_TRUE(exporter->SetMetadataInt("Zoom", 4));
    ASSERT_TRUE(exporter->SetMetadataTargets(kMetadataSideFile));
    // Selectors from 3 are refused; below, the engine's own refusal is not
    // the caller's.
    EXPECT_FALSE(exporter->SetQuickTimeParameter(3, 1, 1));
    EXPECT_TRUE(exporter->SetQuickTimeParameter(2, 1, 1));
    EXPECT_TRUE(exporter->SetQuickTimeParameter(1, 2, 1));
    EXPECT_TRUE(exporter->SetQuickTimeFlag(1));
    Progress progress;
    exporter->SetProgressCallback(OnProgress, &progress);
    const std::vector<uint8_t> kept = MakeSource(3);
    // Frame 3 is handed over from a buffer that outlives the call. Comparing it with its copy
    // afterwards shows that any change of pixel order happens in the engine's own memory.
    std::vector<uint8_t> handed = kept;
    ASSERT_TRUE(exporter->Begin());
    for (int i = 0; i < kFrames; ++i) {
        // The movie keeps the size it began with.
        if (i == kFrames / 2)
            ASSERT_TRUE(exporter->SetFrameSize(32, 16));
        ASSERT_TRUE(exporter->AddFrame(kFrameRgb, i == 3 ? handed.data() : MakeSource(i).data(), 0)) << i;
    }
    ASSERT_TRUE(exporter->End());
    EXPECT_EQ(handed, kept);  // the caller's frame is not converted
    // The smaller size given during the movie did not affect it but was stored, so it has to be
    // set back before the second movie begins.
    ASSERT_TRUE(exporter->SetFrameSize(kWidth, kHeight));

    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_name,width,height,r_frame_rate,nb_read_frames",
                                      "-select_streams v -count_frames"),
              "h264\n" + std::to_string(kWidth) + "\n" + std::to_string(kHeight) + "\n" + std::to_string(kRate) +
                  "/1\n" + std::to_string(kFrames));
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=sample_aspect_ratio"), "2:1");
    const std::string bytes = qvltest::ReadFile(movie);
    // The index (moov) standing before the picture data (mdat) lets a player start before it has
    // the whole file.
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));  // fast start
    // The pictures are compared with the frames as given, without the row flip that the ffmpeg
    // export needs: this engine keeps the order of the rows.
    const auto frames = reelouttest::DecodeFrames(movie, (scratch / "frames.rgb").string(), kWidth, kHeight);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_GT(reelouttest::Psnr(frames[i], MakeSource(i)), 30.0) << "frame " << i;
    TagProbe::ItemTable items;
    ASSERT_TRUE(TagProbe::ParseItemText(qvltest::ReadFile((scratch / "clip.metadata").string()), items));
    EXPECT_EQ(items["Zoom"], "4");
    {
        // The block ends the lock before the next export. OnProgress runs on this same thread for
        // this engine, and locking a std::mutex twice from one thread would hang or worse.
        std::lock_guard<std::mutex> guard(progress.lock);
        std::vector<int> counted(kFrames);
        std::iota(counted.begin(), counted.end(), 1);
        // Every frame is reported once, from 1 to 12, as the engine counts the frames itself
        // instead of reading a program's status lines.
        EXPECT_EQ(progress.frames, counted);
        EXPECT_TRUE(progress.onCallerThread);
    }

    // JPEG pictures of another size are decoded and scaled to the frame size.
    const std::string pictures = (scratch / "p%d.jpg").string();
    // ffmpeg numbers the pictures from 1, which the loop below follows. They are 200x120 and the
    // movie 160x96, the same 5 to 3 shape, so scaling does not distort them.
    qvltest::Shell("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=200x120:rate=1 -frames:v 3 " +
                   testing_support::ShellQuoted(pictures));
    const std::string scaled = (scratch / "scaled.mov").string();
    // Only the codec and the output name change; the rate and the frame size are still those of
    // the first movie.
    ASSERT_TRUE(exporter->SelectByNames("mov", "qt", "mjpg", nullptr));
    ASSERT_TRUE(exporter->SetOutputFile(scaled.c_str()));
    ASSERT_TRUE(exporter->Begin());
    for (int i = 1; i <= 3; ++i) {
        const std::string jpeg = qvltest::ReadFile((scratch / ("p" + std::to_string(i) + ".jpg")).string());
        ASSERT_FALSE(jpeg.empty());
        ASSERT_TRUE(exporter->AddFrame(kFrameJpeg, jpeg.data(), static_cast<int>(jpeg.size()))) << i;
    }
    ASSERT_TRUE(exporter->End());
    EXPECT_EQ(reelouttest::ProbeValue(scaled, "stream=codec_name,width,height,nb_read_frames", "-count_frames"),
              "mjpeg\n" + std::to_string(kWidth) + "\n" + std::to_string(kHeight) + "\n3");
}

// The refusals come in the order in which a caller would meet them, on one exporter, which must
// still produce a movie at the end.
TEST_F(ReelOutExport, QuickTimeRunsThatFailKeepTheOldFile)
{
    const std::string movie = (scratch / "keep.mov").string();
    WriteText(movie, "an older movie");
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter->SelectByNames("mov", "qt", "png", nullptr));
    ASSERT_TRUE(exporter->SetOutputFile(movie.c_str()));
    exporter->SetSourceWidth(kWidth);
    exporter->SetSourceHeight(kHeight);
    EXPECT_FALSE(exporter->Begin());  // no frame size yet
    // With Begin refused there is no movie to add to, so the frame is refused as well.
    EXPECT_FALSE(exporter->AddFrame(kFrameRgb, MakeSource(0).data(), 0));
    ASSERT_TRUE(exporter->SetFrameSize(kWidth, kHeight));
    ASSERT_TRUE(exporter->SetFrameRate(0));
    EXPECT_FALSE(exporter->Begin());  // no movie has no frame rate
    ASSERT_TRUE(exporter->SetFrameRate(kRate));
    ASSERT_TRUE(exporter->Begin());
    EXPECT_FALSE(exporter->Begin());
    EXPECT_FALSE(exporter->End());  // without frames
    // A codec that the engine refuses leaves the earlier selection.
    EXPECT_FALSE(exporter->SelectByNames("mov", "qt", "sorenson3", nullptr));
    EXPECT_EQ(exporter->SelectedEngine(), 4);
    EXPECT_EQ(qvltest::ReadFile(movie), "an older movie");
    EXPECT_EQ(reelouttest::FolderEntries(scratch.String()), std::vector<std::string>{"keep.mov"});
    // Begin succeeds again here: for this engine an End without frames does end the movie, unlike
    // the ffmpeg engine, which stays begun. The png codec is still selected, because the refused
    // one did not replace it.
    ASSERT_TRUE(Export(*exporter, 2));
    EXPECT_EQ(reelouttest::ProbeValue(movie, "stream=codec_name,nb_read_frames", "-count_frames"), "png\n2");
}

// The QuickTime library is optional. Without it the exporter is still made and its formats are
// still listed, but every call that needs the engine refuses.
TEST(ReelOutQuickTime, WithoutItsLibraryTheEngineIsUnavailable)
{
    // A folder with the JPEG serializer alone.
    qvltest::ScratchFolder folder("nolibrary");
    // The JPEG serializer has to be there, since CreateReelOut gives no exporter at all without it
    // and the test would then say nothing about QuickTime.
    std::filesystem::copy_file(BinDir() + "/" + kJpgSerializerLibraryName, folder / kJpgSerializerLibraryName);
    qvl::Ref<CReelOutImpl> exporter(CreateReelOut(folder.String()));
    ASSERT_TRUE(exporter);
    EXPECT_FALSE(exporter->IsEngineAvailable(kEngineQuickTime));
    EXPECT_FALSE(exporter->FindFormat("mov", "qt")->engine->available);
    EXPECT_FALSE(exporter->SelectByNames("mov", "qt", "h264", "high"));
    EXPECT_FALSE(exporter->SetQuickTimeParameter(0, 1, 0));
    EXPECT_FALSE(exporter->SetQuickTimeFlag(1));
    EXPECT_EQ(exporter->SelectedEngine(), 0);
}

// --- built-in writers ------------------------------------------------------

TEST(ReelOutRawMovie, HeaderAndRowsWidenedToFourPixels)
{
    qvltest::ScratchFolder scratch("raw");
    struct Case {
        int width;
        // The row width in the file, rounded up to a multiple of four pixels: 101 becomes 104, and
        // 100 stays. Without frames the field keeps -1.
        int stored;
        int frames;
    } cases[] = {{100, 100, 2}, {101, 104, 2}, {101, -1, 0}};
    for (const Case& c : cases) {
        // The last two rows of the table share the name m101.vkv, so the run without frames also
        // shows that a longer older file is replaced and not written over in part.
        const std::string path = (scratch / ("m" + std::to_string(c.width) + ".vkv")).string();
        auto exporter = NewExporter();
        ASSERT_TRUE(exporter->SelectByNames("vkv", nullptr, nullptr, nullptr));
        ASSERT_TRUE(exporter->SetOutputFile(path.c_str()));
        ASSERT_TRUE(exporter->SetFrameSize(c.width, 50));
        exporter->SetSourceWidth(c.width);
        exporter->SetSourceHeight(50);
        ASSERT_TRUE(exporter->Begin());
        // The source rows are handed over unpadded, 303 bytes each for width 101; the writer adds
        // the missing pixels.
        std::vector<uint8_t> frame(static_cast<size_t>(c.width) * 50 * 3, 0);
        frame[0] = 1;  // red of the first pixel
        frame[2] = 3;  // blue of the first pixel
        for (int i = 0; i < c.frames; ++i)
            ASSERT_TRUE(exporter->AddFrame(kFrameRgb, frame.data(), 0));
        ASSERT_TRUE(exporter->End());
        const std::string file = qvltest::ReadFile(path);
        ASSERT_GE(file.size(), 60u);
        // Header numbers are copied out with memcpy because the string's bytes need not be aligned
        // for an int32_t. They are read in the byte order of the machine.
        auto at = [&](size_t offset) {
            int32_t v;
            std::memcpy(&v, file.data() + offset, 4);
            return v;
        };
        EXPECT_EQ(file.substr(0, 8), "TITLE 02");
        EXPECT_EQ(file.substr(32, 8), "MOVI0001");
        EXPECT_EQ(at(40), c.frames);
        EXPECT_EQ(at(48), c.stored);
        const int frameBytes = c.frames > 0 ? c.stored * 50 * 3 : 3;
        EXPECT_EQ(at(44), frameBytes);
        // The field at 28 counts what follows offset 32: the other 28 header bytes and the frames.
        // For width 101 a frame is 104 x 50 x 3 = 15,600 bytes, so two frames give 31,228 here and
        // a file of 31,260 bytes.
        EXPECT_EQ(at(28), c.frames * (c.frames > 0 ? frameBytes : 0) + 28);
        EXPECT_EQ(file.size(), 60u + static_cast<size_t>(c.frames) * (c.frames > 0 ? frameBytes : 0));
        if (c.frames > 0) {
            // Red was put first in the frame and blue third; in the file they have changed places.
            // They are the first pixel after the 60 header bytes, so the first row given is the
            // first stored.
            EXPECT_EQ(static_cast<uint8_t>(file[60]), 3);  // blue first
            EXPECT_EQ(static_cast<uint8_t>(file[62]), 1);
        }
    }
}

// The output name is a folder here. One picture goes in as raw pixels and one as JPEG, and both
// must come out with the items in their Exif comment.
TEST(ReelOutPictureSet, PicturesCarryTheCommentInTheirExif)
{
    qvltest::ScratchFolder scratch("pictures");
    const std::string folder = (scratch / "set1").string();
    auto exporter = NewExporter();
    ASSERT_TRUE(exporter->SelectByNames("jpg", nullptr, nullptr, "high"));
    ASSERT_TRUE(exporter->SetOutputFile(folder.c_str()));
    ASSERT_TRUE(exporter->SetFrameSize(64, 48));
    ASSERT_TRUE(exporter->SetMetadataInt("Zoom", 7));
    ASSERT_TRUE(exporter->SetMetadataTargets(kMetadataSideFile | kMetadataEmbedded));
    exporter->SetSourceWidth(64);
    exporter->SetSourceHeight(48);
    ASSERT_TRUE(exporter->Begin());
    const auto frame = reelouttest::MakeFrame(64, 48, 0);
    ASSERT_TRUE(exporter->AddFrame(kFrameRgb, frame.data(), 0));
    // The picture is complete on disk once AddFrame returns, so it can be read back and used as
    // the JPEG frame. That frame already carries a comment, and the second picture must still be a
    // valid one.
    const std::string first = qvltest::ReadFile(folder + "/Photo001.jpg");
    ASSERT_TRUE(exporter->AddFrame(kFrameJpeg, first.data(), static_cast<int>(first.size())));
    ASSERT_TRUE(exporter->End());
    EXPECT_EQ(reelouttest::FolderEntries(folder),
              (std::vector<std::string>{"Photo001.jpg", "Photo002.jpg", "set1.metadata"}));

    for (const char* name : {"/Photo001.jpg", "/Photo002.jpg"}) {
        const std::string bytes = qvltest::ReadFile(folder + name);
        ASSERT_GT(bytes.size(), 4u);
        // A JPEG starts with its start marker FF D8, and the Exif data sits in an APP1 segment, FF
        // E1. The explicit length makes the string from exactly these four bytes.
        EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xD8\xFF\xE1", 4));
        ExifData* exif = exif_data_new_from_file((folder + name).c_str());
        ASSERT_NE(exif, nullptr);
        ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_USER_COMMENT);
        ASSERT_NE(entry, nullptr);
        // An Exif user comment begins with an eight-byte character code that is not part of the
        // text. The rest is copied now, since the entry's memory goes with the unref that follows.
        const std::string comment(reinterpret_cast<const char*>(entry->data) + 8, entry->size - 8);
        exif_data_unref(exif);
        TagProbe::ItemTable items;
        ASSERT_TRUE(TagProbe::ParseItemText(Base64Decode(comment), items));
        EXPECT_EQ(items["Zoom"], "7");
        // The picture itself decodes to the frame.
        const std::string raw = (scratch / "back.rgb").string();
        const auto back = reelouttest::DecodeFrames(folder + name, raw, 64, 48);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_GT(reelouttest::Psnr(back[0], frame), 30.0);
    }

    // A comment that no APP1 segment can hold is refused, not wrapped.
    std::vector<unsigned char> block;
    // A JPEG segment states its length in 16 bits, so it cannot exceed 65,535 bytes: 1000 letters
    // fit and 70000 do not.
    EXPECT_TRUE(BuildExifComment(std::string(1000, 'a'), block));
    EXPECT_FALSE(BuildExifComment(std::string(70000, 'a'), block));
    // The item alone would fit, but the comment is embedded as Base64, where 60000 letters become
    // 80,000 characters. WriteImage must refuse before it leaves a file behind.
    ASSERT_TRUE(exporter->SetMetadataString("Huge", std::string(60000, 'h').c_str()));
    const std::string single = (scratch / "single.jpg").string();
    EXPECT_FALSE(exporter->WriteImage(single.c_str(), frame.data(), 64, 48));
    EXPECT_FALSE(qvltest::Exists(single));
    ASSERT_TRUE(exporter->RemoveMetadata("Huge"));
    // Removing the item is enough for the same call to succeed; the refusal left nothing that must
    // be reset.
    EXPECT_TRUE(exporter->WriteImage(single.c_str(), frame.data(), 64, 48));
    EXPECT_TRUE(qvltest::Exists(single));
    // A picture whose bytes never reach the disk is no written picture.
    EXPECT_FALSE(exporter->WriteImage("/dev/full", frame.data(), 64, 48));
}

// --- entry points ----------------------------------------------------------

TEST(ReelOutEntry, PlugInFactoryAndLibrary)
{
    // Without the JPEG serializer no exporter can be made.
    EXPECT_EQ(CreateReelOut("/nonexistent"), nullptr);

    // RTLD_NOW resolves every symbol at load time, so a missing one fails here with a message
    // instead of at some later call.
    void* plugin = dlopen((BinDir() + "/plugins/ReelOutHost.qvllib").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    using GetExportFn = int (*)(const char*, qvl::IObject**);
    auto getExport = reinterpret_cast<GetExportFn>(dlsym(plugin, "GetExport"));
    ASSERT_NE(getExport, nullptr);
    qvl::IObject* first = nullptr;
    qvl::IObject* second = nullptr;
    ASSERT_EQ(getExport("com.velquor.general.reelout.ReelOutFactoryImpl/2.0", &first), 0);
    // Both calls return the same factory, and each hands out a reference of its own; the two
    // Release calls after the block give them back.
    ASSERT_EQ(getExport("com.velquor.general.reelout.ReelOutFactoryImpl/2.0", &second), 0);
    EXPECT_EQ(first, second);
    // It starts as a valid pointer so that the check can tell whether the failed request really
    // sets the result to null.
    qvl::IObject* other = first;
    EXPECT_EQ(getExport("com.velquor.general.reelout.Other/1.0", &other), -1);
    EXPECT_EQ(other, nullptr);
    {
        // The inner block lets both Refs drop their references before the plain pointers are
        // released.
        qvl::Ref<qvl::IFactory> factory(first);
        ASSERT_TRUE(factory);
        qvl::IObject* created = nullptr;
        ASSERT_EQ(factory->CreateObject(&created), 0);
        qvl::Ref<IReelOut5_2> exporter(created);
        // CreateObject hands over a counted reference and the Ref has taken one for itself, so
        // this one is given back at once.
        created->Release();
        ASSERT_TRUE(exporter);
        EXPECT_TRUE(exporter->SetEnginePath(FfmpegProgram()));
        // The plug-in finds the QuickTime engine beside the program's libraries.
        EXPECT_TRUE(exporter->IsEngineAvailable(kEngineQuickTime));
        EXPECT_EQ(factory->CreateObject(nullptr), -4);
    }
    first->Release();
    second->Release();

    void* library = dlopen((BinDir() + "/" + kReelOutLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto version = reinterpret_cast<GetReelOutVersionFn>(dlsym(library, "GetDllVersion"));
    auto create = reinterpret_cast<CreateReelOutFn>(dlsym(library, "CreateObject"));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(create, nullptr);
    int major = 0;
    int minor = -1;
    // Either number may be left out by passing null. The variable starts at -1 so that the
    // expected 0 must have been written by the call.
    version(nullptr, &minor);
    EXPECT_EQ(minor, 0);
    version(&major, nullptr);
    EXPECT_EQ(major, 5);
    qvl::IObject* made = create();
    ASSERT_NE(made, nullptr);
    // The library's entry point returns an object that no one holds yet. The QueryInterface below
    // takes the first reference, and the Release at the end gives up the last one.
    EXPECT_EQ(made->GetRefCount(), 0);
    void* asExporter = nullptr;
    ASSERT_EQ(made->QueryInterface(IReelOut5::IID(), &asExporter), 0);
    // The pointer comes back as void*, so it may be cast only to the very interface that was asked
    // for by its IID.
    auto* exporter = static_cast<IReelOut5*>(asExporter);
    EXPECT_EQ(exporter->GetRefCount(), 1);
    EXPECT_TRUE(exporter->IsEngineAvailable(kEngineQuickTime));
    exporter->Release();
}
