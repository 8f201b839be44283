// FLM frame files written by make_flm.py from the format's description, and
// hand-made damaged ones; the pixels are checked against the pictures the
// script wrote beside each file.
#include "ClipSourceWiring.h"
#include "ConvertArrayToImage.h"
#include "FLMReader.h"
#include "TestMovies.h"
#include "VideoDataFLM.h"

#include <CheckLines.h>
#include <ImageFactory.h>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using flmreadwrite::FLMHeader;
using flmreadwrite::FLMReader;

namespace {

// Every file the tests read, written by one run of the script (starting
// python with OpenCV is the slow part).
const std::vector<std::pair<std::string, std::string>>& FlmFiles()
{
    // The second string holds the script's arguments: colour kind, payload kind, width, height,
    // frame count, and "numbers" where records carry frame numbers. So "gray raw 9 5 3" is three
    // raw grey frames of 9 x 5. Tests below rely on these sizes, such as 16 x 8 for
    // big_payload.flm and 64 x 48 for small_jpeg.flm, and must change with them.
    static const std::vector<std::pair<std::string, std::string>> files = {
        {"gray_raw.flm", "gray raw 9 5 3"},
        {"color_raw.flm", "color raw 7 4 3 numbers"},
        {"color_jpeg.flm", "color jpeg 32 16 4 numbers"},
        {"gray_jpeg.flm", "gray jpeg 24 8 2"},
        {"big_payload.flm", "color jpeg 16 8 1"},
        {"colours_raw.flm", "color raw 32 16 1"},
        {"colours_jpeg.flm", "color jpeg 32 16 1"},
        {"small_jpeg.flm", "color jpeg 64 48 3"},
    };
    return files;
}

// The first call in the process runs the script for the whole list; later calls just build a path.
// A failed run is remembered and not tried again, and the empty string returned from then on is
// what the callers' checks for an empty path look for.
std::string MakeFlm(const std::string& name)
{
    static const bool made = [] {
        const char* python = std::getenv("CLIPSOURCE_PYTHON");
        const char* data = std::getenv("QVL_TEST_DATA");
        std::string command =
            std::string(python && *python ? python : "/usr/bin/python3") + " '" + (data ? data : ".") + "/make_flm.py'";
        // Each file adds its quoted path, its arguments and a closing "+", which marks where one
        // file's words end and the next one's begin.
        for (const auto& file : FlmFiles())
            command += " '" + cliptest::WorkDir() + "/" + file.first + "' " + file.second + " +";
        return cliptest::Run(command) == 0;
    }();
    return made ? cliptest::WorkDir() + "/" + name : std::string();
}

// The picture for frame 2 of gray_raw.flm is gray_raw.flm.2.png. When a picture is missing, imread
// returns an empty Mat and reports no error.
cv::Mat Expected(const std::string& flm, int frame, bool colour)
{
    return cv::imread(flm + "." + std::to_string(frame) + ".png", colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
}

// cv::norm throws on Mats of different size or type, so such a pair gets a difference that no
// tolerance here allows. NORM_INF takes the largest difference of a single value, so one wrong
// pixel is not averaged away.
double MaxDifference(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() ? cv::norm(a, b, cv::NORM_INF) : 1e9;
}

TEST(FlmReader, ReadsScriptWrittenFilesInBothOutputModes)
{
    struct Case {
        const char* name;
        bool colour, jpeg, numbers;
        // The most a colour value may differ: raw frames must match exactly, JPEG frames may be
        // one level off.
        double tolerance;
    };
    const Case cases[] = {
        {"gray_raw.flm", false, false, false, 0},
        {"color_raw.flm", true, false, true, 0},
        {"color_jpeg.flm", true, true, true, 1},
        {"gray_jpeg.flm", false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFlm(c.name);
        ASSERT_FALSE(path.empty());
        auto reader = FLMReader::Open(path.c_str());
        ASSERT_TRUE(reader);
        const cv::Mat first = Expected(path, 0, c.colour);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(reader->GetWidth(), first.cols);
        EXPECT_EQ(reader->GetHeight(), first.rows);
        EXPECT_EQ(reader->IsColor(), c.colour);
        EXPECT_EQ(reader->IsJpeg(), c.jpeg);
        const int w = reader->GetWidth(), h = reader->GetHeight();
        // Frames out of order: every read seeks afresh.
        for (int i = reader->GetFrameCount() - 1; i >= 0; --i) {
            const cv::Mat expected = Expected(path, i, c.colour);
            // ReadFrame gets no stride, so the rows must follow each other without gaps; Mats
            // freshly made with a size are laid out that way.
            cv::Mat colourOut(h, w, CV_8UC3), grayOut(h, w, CV_8UC1);
            ASSERT_TRUE(reader->ReadFrame(static_cast<unsigned>(i), colourOut.data, 1));
            ASSERT_TRUE(reader->ReadFrame(static_cast<unsigned>(i), grayOut.data, 0));
            cv::Mat expectedColour, expectedGray;
            if (c.colour) {
                expectedColour = expected;  // blue, green, red: as OpenCV keeps it
                std::vector<cv::Mat> planes;
                cv::split(expected, planes);
                cv::Mat sum;
                // The sum is kept in 32 bits, because in 8 bits 200 + 100 would saturate at 255
                // and spoil the mean.
                cv::add(planes[0], planes[1], sum, cv::noArray(), CV_32S);
                cv::add(sum, planes[2], sum, cv::noArray(), CV_32S);
                // This gives expectedGray its size and type; the loop below then replaces its
                // values. For a pixel of 1, 2, 2 the sum is 5, which rounds to 2 here and
                // truncates to 1 there.
                sum.convertTo(expectedGray, CV_8U, 1.0 / 3.0);
                // convertTo rounds; the reader truncates.
                for (int k = 0; k < static_cast<int>(sum.total()); ++k)
                    expectedGray.data[k] = static_cast<unsigned char>(sum.at<int>(k) / 3);
            } else {
                expectedGray = expected;
                cv::cvtColor(expected, expectedColour, cv::COLOR_GRAY2BGR);
            }
            EXPECT_LE(MaxDifference(colourOut, expectedColour), c.tolerance) << "frame " << i;
            // Grey output is allowed one level more than colour: 1 for raw frames and 2 for JPEG.
            EXPECT_LE(MaxDifference(grayOut, expectedGray), c.tolerance + 1) << "frame " << i;
            int number = -1;
            ASSERT_TRUE(reader->GetFrameNumber(static_cast<unsigned>(i), &number));
            // The script numbers its frames downwards from 1000 in steps of seven, so frame 2
            // carries 986. For a file without stored numbers the reader answers with the index.
            EXPECT_EQ(number, c.numbers ? 1000 - 7 * i : i);
        }
        std::vector<unsigned char> out(static_cast<size_t>(w) * h * 3);
        // An index equal to the frame count is the first one outside, and both the pixels and the
        // number must be refused for it.
        EXPECT_FALSE(reader->ReadFrame(static_cast<unsigned>(reader->GetFrameCount()), out.data(), 1));
        int number = 0;
        EXPECT_FALSE(reader->GetFrameNumber(static_cast<unsigned>(reader->GetFrameCount()), &number));
    }
}

// A file of 16-byte header fields, optional extension words and raw records.
struct FileBytes {
    std::vector<unsigned char> bytes;
    // Low byte first, as the file stores it: 5000 is 0x1388 and becomes 88 13 00 00. Returning the
    // object lets a whole file be written as one chain of calls.
    FileBytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    FileBytes& U16(uint16_t v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
        return *this;
    }
    FileBytes& Fill(size_t n, unsigned char b)
    {
        bytes.insert(bytes.end(), n, b);
        return *this;
    }
    FileBytes& Append(const std::vector<unsigned char>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // The stream closes as the function returns, so the bytes are in the file before the caller
    // opens the path. Whatever an earlier test left under the same name is replaced.
    std::string Save(const std::string& name) const
    {
        const std::string path = cliptest::WorkDir() + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST(FlmReader, ChecksHeaderAndRecords)
{
    // A file starts with four 32-bit words: flags, frame count, width, height. Flag 1 means three
    // bytes per pixel, flag 2 puts a 16-bit number before each frame, and flag 4 adds an
    // extension, its length in bytes and then its value. Value 1 means JPEG records, each led by a
    // 32-bit size.
    struct Case {
        const char* name;
        FileBytes file;
        bool opens;
    };
    // Records are walked at opening when they have numbers or sizes: "endsinnumber" stops after
    // one byte of the second number, "endsinsize" after two bytes of the second size. In
    // "negativejpeg" the size 0xFFFFFFF0 is -16 as a signed value. Two billion frames of one byte
    // end near 2,000,000,000 and open; with two bytes each they end near 4,000,000,000 and are
    // refused.
    const std::vector<Case> cases = {
        {"flags8", FileBytes().U32(8).U32(1).U32(2).U32(2).Fill(4, 1), false},
        {"flags7len0", FileBytes().U32(7).U32(1).U32(2).U32(1).U32(0).U16(5).Fill(6, 1), true},
        {"count0", FileBytes().U32(0).U32(0).U32(2).U32(2), false},
        {"countneg", FileBytes().U32(0).U32(0xFFFFFFFF).U32(2).U32(2), false},
        {"width0", FileBytes().U32(0).U32(1).U32(0).U32(2), false},
        {"width5001", FileBytes().U32(0).U32(1).U32(5001).U32(1).Fill(5001, 0), false},
        {"width5000", FileBytes().U32(0).U32(1).U32(5000).U32(1).Fill(5000, 0), true},
        {"height5000", FileBytes().U32(0).U32(1).U32(1).U32(5000).Fill(5000, 0), true},
        {"ext4value2", FileBytes().U32(4).U32(1).U32(2).U32(2).U32(4).U32(2).Fill(4, 9), true},
        {"ext8", FileBytes().U32(4).U32(1).U32(2).U32(2).U32(8).U32(1).U32(0).Fill(4, 9), false},
        {"extshort", FileBytes().U32(4).U32(1).U32(2).U32(2).U16(4), false},
        {"shortheader", FileBytes().U32(0).U32(1).U32(2), false},
        {"endsinnumber", FileBytes().U32(2).U32(2).U32(2).U32(1).U16(0).Fill(2, 1).Fill(1, 0), false},
        {"endsinsize", FileBytes().U32(4).U32(2).U32(2).U32(1).U32(4).U32(1).U32(0).U16(1), false},
        {"negativejpeg", FileBytes().U32(4).U32(1).U32(2).U32(1).U32(4).U32(1).U32(0xFFFFFFF0), false},
        // The count claims far more frames than the file holds: without
        // frame numbers nothing of them is read to open it.
        {"manyframes", FileBytes().U32(0).U32(2000000000).U32(1).U32(1).Fill(10, 0), true},
        {"manynumbered", FileBytes().U32(2).U32(2000000000).U32(1).U32(1).U16(0).Fill(1, 0), false},
        {"pastoffsets", FileBytes().U32(0).U32(2000000000).U32(2).U32(1).Fill(10, 0), false},
    };
    for (const Case& c : cases) {
        const std::string path = c.file.Save(std::string(c.name) + ".flm");
        // Open answers a file it refuses with an empty pointer and does not throw. The same holds
        // below for a missing file and for a directory, while the constructor throws when given
        // the descriptor -1.
        EXPECT_EQ(static_cast<bool>(FLMReader::Open(path.c_str())), c.opens) << c.name;
    }
    EXPECT_FALSE(FLMReader::Open((cliptest::WorkDir() + "/none.flm").c_str()));
    EXPECT_FALSE(FLMReader::Open(cliptest::WorkDir().c_str()));
    EXPECT_THROW(FLMReader(-1), std::invalid_argument);

    // Saved by the loop above. Its flags 7 set colour, numbers and extension together, with an
    // extension of length 0. Reading the number back as 5 shows that such an extension takes up
    // its length word and nothing more.
    auto numbered = FLMReader::Open((cliptest::WorkDir() + "/flags7len0.flm").c_str());
    ASSERT_TRUE(numbered);
    EXPECT_TRUE(numbered->IsColor());
    int number = 0;
    EXPECT_TRUE(numbered->GetFrameNumber(0, &number));
    EXPECT_EQ(number, 5);
}

// A recording cut short: the frames it holds read, the others fail.
TEST(FlmReader, ARawFileShorterThanItsCountOpensWithTheFramesItHolds)
{
    // Ten frames of 4 x 4 are promised and three are written, 16 bytes each, filled with the
    // frame's index plus one.
    FileBytes bytes;
    bytes.U32(0).U32(10).U32(4).U32(4);
    for (unsigned char frame = 1; frame <= 3; ++frame)
        bytes.Fill(16, frame);
    auto reader = FLMReader::Open(bytes.Save("cut_recording.flm").c_str());
    ASSERT_TRUE(reader);
    EXPECT_EQ(10, reader->GetFrameCount());
    unsigned char out[16];
    for (unsigned index = 0; index < 10; ++index) {
        EXPECT_EQ(index < 3, reader->ReadFrame(index, out, 0)) << index;
        // The last byte is checked, so a frame that came in short or from a wrong offset would
        // show.
        if (index < 3)
            EXPECT_EQ(index + 1, out[15]) << index;
    }
}

TEST(FlmReader, ColourToGrayTruncatesAndGrayToColourRepeats)
{
    // With flag 1 the single pixel is the three bytes 1, 2, 2. Their sum 5 divided by 3 gives the
    // grey value 1 expected below; rounding would give 2.
    const std::string colour = FileBytes().U32(1).U32(1).U32(1).U32(1).Fill(1, 1).Fill(2, 2).Save("pixel.flm");
    auto reader = FLMReader::Open(colour.c_str());
    ASSERT_TRUE(reader);
    unsigned char g = 0;
    ASSERT_TRUE(reader->ReadFrame(0, &g, 0));
    EXPECT_EQ(g, 1);
    unsigned char rgb[3] = {};
    // The last argument picks the output, 0 for grey and 1 for colour; another value is refused.
    EXPECT_FALSE(reader->ReadFrame(0, rgb, 2));
}

TEST(FlmReader, CutAndOversizedPayloadsFailOnlyTheirFrame)
{
    // The last raw payload is cut short: the file opens, that frame fails.
    const std::string cut = FileBytes().U32(0).U32(3).U32(2).U32(2).Fill(4, 1).Fill(4, 2).Fill(3, 3).Save("cut.flm");
    auto reader = FLMReader::Open(cut.c_str());
    ASSERT_TRUE(reader);
    unsigned char out[4];
    EXPECT_TRUE(reader->ReadFrame(1, out, 0));
    EXPECT_EQ(out[0], 2);
    EXPECT_FALSE(reader->ReadFrame(2, out, 0));

    // A JPEG payload that claims 2 GiB of a small file: no read, no allocation.
    const std::string huge =
        FileBytes().U32(4).U32(1).U32(2).U32(2).U32(4).U32(1).U32(0x7FFFFFF0).Fill(8, 0).Save("huge.flm");
    auto hugeReader = FLMReader::Open(huge.c_str());
    // A size beyond the end of the file does not stop the file from opening and fails at the read
    // of its frame. A negative size, in contrast, has the whole file refused at opening.
    ASSERT_TRUE(hugeReader);
    EXPECT_FALSE(hugeReader->ReadFrame(0, out, 0));

    // A JPEG payload of 16 x 8 pixels in a file that says 8 x 4: the buffer
    // made for the header's size is never written.
    const std::string big = MakeFlm("big_payload.flm");
    ASSERT_FALSE(big.empty());
    std::ifstream in(big, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The payload starts at byte 28: 16 bytes of header, 4 of extension length, 4 of extension
    // value and 4 for the size of the first record.
    ASSERT_GT(bytes.size(), 28u);
    const std::vector<unsigned char> payload(bytes.begin() + 28, bytes.end());
    // Flags 5 are colour (1) plus extension (4). The size word gives the true length of the
    // payload, so the record itself is whole and the refusal comes from the picture's dimensions.
    const std::string lying = FileBytes()
                                  .U32(5)
                                  .U32(1)
                                  .U32(8)
                                  .U32(4)
                                  .U32(4)
                                  .U32(1)
                                  .U32(static_cast<uint32_t>(payload.size()))
                                  .Append(payload)
                                  .Save("lying.flm");
    auto lyingReader = FLMReader::Open(lying.c_str());
    ASSERT_TRUE(lyingReader);
    // The header asks for 8 x 4 x 3 = 96 bytes, while the picture inside would need 16 x 8 x 3 =
    // 384. The fill value makes a stray write visible even when it stays within the buffer.
    std::vector<unsigned char> buffer(8 * 4 * 3, 0xAB);
    EXPECT_FALSE(lyingReader->ReadFrame(0, buffer.data(), 1));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == 0xAB; }));
}

// A header that promises more than its records hold: a raw frame the file
// ends in, or JPEG records of another size than the header's. The frame is
// refused before a buffer of the header's size is made, with the reason.
std::string LyingHeader(const std::string& name, int32_t width, int32_t height)
{
    const std::string source = MakeFlm("small_jpeg.flm");
    if (source.empty())
        return std::string();
    std::ifstream in(source, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Width lies at bytes 8 to 11 and height at 12 to 15, after flags and frame count, low byte
    // first. The records stay as the script wrote them, so their pictures are still 64 x 48.
    for (int i = 0; i < 4; ++i) {
        bytes[8 + i] = static_cast<unsigned char>(static_cast<uint32_t>(width) >> (8 * i));
        bytes[12 + i] = static_cast<unsigned char>(static_cast<uint32_t>(height) >> (8 * i));
    }
    return FileBytes().Append(bytes).Save(name);
}

TEST(FlmReader, FramesThatCannotBeWhatTheHeaderSaysAreFoundBeforeReading)
{
    struct Case {
        const char* label;
        std::string path;
        unsigned frame;
        bool sound;
        const char* reason;
    };
    // The expected texts follow from the sizes: 5000 x 5000 x 3 is 75000000 bytes, of which 100
    // are there. In cut3.flm frame 2 starts at byte 24 (16 + 2 x 4) and the file ends at 27, which
    // leaves 3 of 4 bytes.
    const std::vector<Case> cases = {
        {"raw colour 5000 x 5000 with 100 bytes",
         FileBytes().U32(1).U32(1).U32(5000).U32(5000).Fill(100, 7).Save("short_raw.flm"), 0, false,
         "the file ends after 100 of its 75000000 bytes"},
        {"last raw payload cut",
         FileBytes().U32(0).U32(3).U32(2).U32(2).Fill(4, 1).Fill(4, 2).Fill(3, 3).Save("cut3.flm"), 2, false,
         "the file ends after 3 of its 4 bytes"},
        {"raw payload whole", FileBytes().U32(0).U32(3).U32(2).U32(2).Fill(4, 1).Fill(4, 2).Fill(3, 3).Save("cut3.flm"),
         1, true, ""},
        {"JPEG records of 64 x 48 under a header of 5000 x 5000", LyingHeader("lying_5000.flm", 5000, 5000), 1, false,
         "it holds a picture of 64 x 48 pixels where the file's header says 5000 x 5000"},
        {"JPEG records as the header says", MakeFlm("small_jpeg.flm"), 2, true, ""},
        {"JPEG record that holds no picture",
         FileBytes().U32(5).U32(1).U32(8).U32(8).U32(4).U32(1).U32(106).Fill(106, 0x5A).Save("junk_jpeg.flm"), 0, false,
         "it holds no JPEG picture that can be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.path.empty());
        auto reader = FLMReader::Open(c.path.c_str());
        ASSERT_TRUE(reader);
        // Starting from a text of its own shows that CheckFrame clears the reason for a sound
        // frame; if it left the string alone, the comparison with "" would fail.
        std::string reason = "unset";
        EXPECT_EQ(reader->CheckFrame(c.frame, &reason), c.sound);
        EXPECT_EQ(reason, c.reason);
    }
}

// Every ask for a frame that cannot be read used to make a buffer of the
// header's size, fail and print its trace again; the frame is now refused
// once, with its reason in one error, and asked again it fails at once.
TEST(FlmVideo, AFrameThatCannotBeReadIsRefusedOnceWithItsReason)
{
    cliptest::Wire();
    struct Case {
        const char* label;
        std::string path;
        // The message counts frames from 1, so index 0 appears as "frame 1", and it names the file
        // without its directory.
        std::string error;
    };
    const std::vector<Case> cases = {
        {"raw", FileBytes().U32(1).U32(1).U32(5000).U32(5000).Fill(100, 7).Save("short_raw_one.flm"),
         "Cannot read frame 1 of 'short_raw_one.flm': the file ends after 100 of its 75000000 bytes."},
        {"JPEG", LyingHeader("lying_jpeg.flm", 5000, 5000),
         "Cannot read frame 1 of 'lying_jpeg.flm': it holds a picture of 64 x 48 pixels where the file's header "
         "says 5000 x 5000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qvl::Ref<clipsource::CVideoDataFLM> video(new clipsource::CVideoDataFLM(c.path));
        ASSERT_GT(video->GetFrameCount(), 0);
        const std::string name = std::filesystem::path(c.path).filename().string();
        for (int i = 0; i < 20; ++i) {
            qvl::Ref<qvl::IConstImage> image;
            EXPECT_LT(video->GetFrame(0, i % 2 == 0, image.OutParam(), nullptr), 0);
            EXPECT_FALSE(image);
        }
        // The logger serves the whole process, so messages are picked out by file name. A name
        // used here must not be one that another test also gets messages for, or the counts would
        // be off.
        const auto told = cliptest::Wire().logger->Told("of '" + name + "'");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front(), std::make_pair(int(qvl::LOG_ERROR), c.error));
        // The raw file has a single frame and stops here. The JPEG file has three, so its second
        // frame is tried as well.
        if (video->GetFrameCount() < 2)
            continue;
        // Another frame of the same file: the user has heard already.
        qvl::Ref<qvl::IConstImage> image;
        EXPECT_LT(video->GetFrame(1, true, image.OutParam(), nullptr), 0);
        const auto after = cliptest::Wire().logger->Told("of '" + name + "'");
        // The second bad frame adds one entry of its own, this time a warning, where the first bad
        // frame of the file was an error.
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after.back().first, qvl::LOG_WARN);
        // Calling rfind with position 0 tests whether the text starts with this prefix; the reason
        // after it is left open.
        EXPECT_EQ(after.back().second.rfind("Cannot read frame 2 of '" + name + "': ", 0), 0u) << after.back().second;
    }
}

TEST(FlmVideo, AReadOutsideTheFramesIsToldByItsForward)
{
    cliptest::Wire();
    using Lines = std::vector<std::string>;
    const std::string path = MakeFlm("gray_raw.flm");
    ASSERT_FALSE(path.empty());
    qvl::Ref<clipsource::CVideoDataFLM> video(new clipsource::CVideoDataFLM(path));
    ASSERT_EQ(video->GetFrameCount(), 3);
    // A file that did not open has no frame size; a read of either kind
    // fails the same way.
    qvl::Ref<clipsource::CVideoDataFLM> missing(new clipsource::CVideoDataFLM(cliptest::WorkDir() + "/none.flm"));
    // Index 3 is the first one outside the three frames of the real file, and the missing file has
    // no frames to read.
    for (clipsource::CVideoDataFLM* source : {video.Get(), missing.Get()}) {
        for (const bool colour : {true, false}) {
            qvl::Ref<qvl::IConstImage> image;
            // Exactly one failed-check line is expected from each read, so a second line from a
            // deeper call would fail the test just as silence would. The parentheses around the
            // vector keep the macro from misreading its braces.
            EXPECT_EQ((Lines{"QVL_FORWARD_FAILURE"}), qvltest::CheckLinesOf([&] {
                          const int r = colour ? source->getColorDataInternal(3, image.OutParam())
                                               : source->getRawDataInternal(3, image.OutParam());
                          EXPECT_EQ(r, -1);
                      }));
            EXPECT_FALSE(image);
        }
    }
}

TEST(FlmHeader, WritesWhatItReads)
{
    // The JPEG header is longer by an extension of two 32-bit words, its length and its value: 16
    // + 8 = 24 bytes, against 16 for raw.
    for (bool jpeg : {false, true}) {
        FLMHeader header;
        header.frameCount = 3;
        header.width = 640;
        header.height = 480;
        header.color = 1;
        header.frameNumbers = 1;
        header.jpeg = jpeg;
        const std::string path = cliptest::WorkDir() + (jpeg ? "/header_jpeg.bin" : "/header_raw.bin");
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(out, 0);
        EXPECT_TRUE(header.Write(out));
        ::close(out);
        const int in = ::open(path.c_str(), O_RDONLY);
        FLMHeader back;
        EXPECT_TRUE(back.Read(in));
        // Seeking to the end returns the file's size. It comes after Read because it moves the
        // position that Read starts from.
        EXPECT_EQ(::lseek(in, 0, SEEK_END), jpeg ? 24 : 16);
        ::close(in);
        EXPECT_EQ(back.frameCount, 3);
        EXPECT_EQ(back.width, 640);
        EXPECT_EQ(back.height, 480);
        EXPECT_EQ(back.color, 1);
        EXPECT_EQ(back.frameNumbers, 1);
        EXPECT_EQ(back.jpeg, jpeg ? 1 : 0);
    }
}

qvl::Ref<qvl::ImageFactory> Factory()
{
    qvl::Ref<qvl::ImageFactory> images;
    qvl::ImageFactory::GetInstance(&images);
    return images;
}

// Rows are counted in the order they are stored, so in a bottom-left image row 0 is the bottom
// line. The start is found with the stride because rows may be padded, and four bytes are taken
// for each RGBA pixel.
std::vector<unsigned char> RowOf(qvl::IConstImage* image, int row)
{
    const auto* data = static_cast<const unsigned char*>(image->GetData());
    const auto* start = data + static_cast<size_t>(row) * image->GetStride();
    return std::vector<unsigned char>(start, start + image->GetWidth() * 4);
}

TEST(ConvertArrayToImage, ReversesBlueGreenRedAndStoresBottomRowFirst)
{
    // The source has its top line first and that line ends up in stored row 1, with 10, 20, 30
    // turned into 30, 20, 10, 255. A 99 in the result would mean that the source's stride was
    // ignored.
    unsigned char pixels[] = {10, 20, 30, 40, 50, 60, 99, 99,  // stride 8: two bytes of padding
                              1,  2,  3,  4,  5,  6,  99, 99};
    auto source = std::make_shared<clipsource::FrameBuffer>(pixels, 2, 2, 8, false);
    qvl::Ref<qvl::IConstImage> image;
    ASSERT_EQ(clipsource::ConvertArrayToImage(Factory().Get(), source, image.OutParam()), 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), qvl::IF_RGBA);
    EXPECT_EQ(image->GetOrientation(), qvl::IO_BOTTOMLEFT);
    EXPECT_EQ(RowOf(image.Get(), 1), (std::vector<unsigned char>{30, 20, 10, 255, 60, 50, 40, 255}));
    EXPECT_EQ(RowOf(image.Get(), 0), (std::vector<unsigned char>{3, 2, 1, 255, 6, 5, 4, 255}));

    // One channel is repeated in red, green and blue with full alpha, so 7 becomes 7, 7, 7, 255.
    unsigned char gray[] = {7, 200};
    auto oneChannel = std::make_shared<clipsource::FrameBuffer>(gray, 2, 1, 2, true);
    qvl::Ref<qvl::IConstImage> grayImage;
    ASSERT_EQ(clipsource::ConvertArrayToImage(Factory().Get(), oneChannel, grayImage.OutParam()), 0);
    EXPECT_EQ(RowOf(grayImage.Get(), 0), (std::vector<unsigned char>{7, 7, 7, 255, 200, 200, 200, 255}));

    qvl::Ref<qvl::IConstImage> none;
    // A buffer of width 0 holds no picture: the conversion returns -1 and leaves the output
    // reference empty.
    auto empty = std::make_shared<clipsource::FrameBuffer>(0, 10, false);
    EXPECT_EQ(clipsource::ConvertArrayToImage(Factory().Get(), empty, none.OutParam()), -1);
    EXPECT_FALSE(none);
}

TEST(ConvertArrayToImage, RawAndJpegColourFramesShowTheSameColours)
{
    // The raw and the JPEG payload are read in different ways but must reach the image in the same
    // channel order; red and blue swapped in one of them would fail the limits below.
    for (const char* payload : {"raw", "jpeg"}) {
        SCOPED_TRACE(payload);
        const std::string path = MakeFlm(std::string("colours_") + payload + ".flm");
        auto reader = FLMReader::Open(path.c_str());
        ASSERT_TRUE(reader);
        auto buffer = std::make_shared<clipsource::FrameBuffer>(32, 16, false);
        ASSERT_TRUE(reader->ReadFrame(0, buffer->Data(), 1));
        qvl::Ref<qvl::IConstImage> image;
        ASSERT_EQ(clipsource::ConvertArrayToImage(Factory().Get(), buffer, image.OutParam()), 0);
        // The script paints the top left red and the bottom right blue.
        const std::vector<unsigned char> top = RowOf(image.Get(), 15);
        // The image stores its bottom line first, so of 16 rows, row 15 above is the top line and
        // row 0 here is the bottom one.
        const std::vector<unsigned char> bottom = RowOf(image.Get(), 0);
        EXPECT_GT(top[0], 200);
        EXPECT_LT(top[2], 60);
        // Pixel 31 is the last of the row, with its red at byte 124 and its blue at byte 126. The
        // limits 60 and 200 leave room for the losses of JPEG.
        EXPECT_LT(bottom[31 * 4], 60);
        EXPECT_GT(bottom[31 * 4 + 2], 200);
    }
}

}  // namespace
