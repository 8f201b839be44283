// Hostile and degenerate inputs on the movie road: movie headers that claim
// far more frames than the file holds, special files named like movies or
// FLM files, FLM files of millions of tiny or empty records; and a movie that
// plays normally without a single failed check.
#include "AllocationFailure.h"
#include "ClipSourceWiring.h"
#include "FLMReader.h"
#include "TestMovies.h"
#include "VideoData.h"
#include "VideoDataFLM.h"
#include "VideoDataMovie.h"
#include "VideoReaderManager.h"

#include <LimitedChild.h>

#include <vk/server/IFramePile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using flmreadwrite::FLMReader;

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutLE32(std::vector<unsigned char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Little-endian words and byte runs, written out as a file of the work folder.
struct Bytes {
    std::vector<unsigned char> data;
    Bytes& U32(uint32_t v)
    {
        data.resize(data.size() + 4);
        PutLE32(data, data.size() - 4, v);
        return *this;
    }
    Bytes& Run(size_t n, unsigned char value)
    {
        data.insert(data.end(), n, value);
        return *this;
    }
    std::string Save(const std::string& name) const
    {
        const std::string path = cliptest::WorkDir() + "/" + name;
        WriteBytes(path, data);
        return path;
    }
};

qvl::Ref<clipsource::CVideoDataMovie> OpenMovie(const std::string& path)
{
    cliptest::Wire();
    return qvl::Ref<clipsource::CVideoDataMovie>(new clipsource::CVideoDataMovie(path, false));
}

int IndexOfFrame(clipsource::CVideoData* video, unsigned index)
{
    qvl::Ref<qvl::IConstImage> image;
    if (video->GetFrame(index, true, image.OutParam(), nullptr) != 0)
        return -1;
    return cliptest::DecodeIndex(image.Get());
}

// A video of any claimed length whose frames are never read.
class ClaimingVideo : public clipsource::CVideoData {
public:
    explicit ClaimingVideo(int frames) : m_frames(frames) {}
    int GetFrameCount() override { return m_frames; }
    int GetFrameSize(int* w, int* h) override
    {
        *w = *h = 4;
        return 1;
    }
    int getColorDataInternal(unsigned, qvl::IConstImage**) override { return -1; }
    int getRawDataInternal(unsigned, qvl::IConstImage**) override { return -1; }
    int GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**) override { return -7; }

private:
    int m_frames;
};

TEST(HostileMovie, FrameCountClaimsAreCheckedAgainstTheFile)
{
    // AVI keeps its length in two header words; FFmpeg believes them.
    const std::string base = cliptest::IndexMovie("claims.avi", 128, 16, 10, 25, "-c:v mjpeg -q:v 2");
    ASSERT_FALSE(base.empty());
    const std::vector<unsigned char> original = ReadBytes(base);
    const std::string text(original.begin(), original.end());
    const size_t avih = text.find("avih");
    const size_t strh = text.find("strh");
    ASSERT_NE(std::string::npos, avih);
    ASSERT_NE(std::string::npos, strh);
    const uint32_t claims[] = {10u, 11u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t claim : claims) {
        std::vector<unsigned char> bytes = original;
        PutLE32(bytes, avih + 8 + 16, claim);  // total frames
        PutLE32(bytes, strh + 8 + 32, claim);  // stream length
        const std::string path = cliptest::WorkDir() + "/claims_" + std::to_string(claim) + ".avi";
        WriteBytes(path, bytes);
        auto video = OpenMovie(path);
        // Up to the size of the file a claim stands; the ones beyond it
        // give way to the frames the stream holds.
        const int expected = claim <= 11u ? static_cast<int>(claim) : 10;
        ASSERT_EQ(expected, video->GetFrameCount()) << claim;
        auto controller = cliptest::AttachController(video.Get());
        ASSERT_TRUE(controller);
        EXPECT_EQ(expected, controller->GetFrameNumber()) << claim;
        EXPECT_EQ(0, IndexOfFrame(video.Get(), 0)) << claim;
        EXPECT_EQ(9, IndexOfFrame(video.Get(), 9)) << claim;
        // A claimed frame past the stream fails cleanly.
        if (expected > 10) {
            EXPECT_EQ(-1, IndexOfFrame(video.Get(), 10)) << claim;
        }
    }
}

TEST(HostileMovie, ControllerStepsThroughAnyNumberOfFramesWithoutAnObjectPerFrame)
{
    cliptest::Wire();
    qvl::Ref<ClaimingVideo> video(new ClaimingVideo(INT_MAX));
    auto controller = cliptest::AttachController(video.Get());
    ASSERT_TRUE(controller);
    EXPECT_EQ(INT_MAX, controller->GetFrameNumber());
    EXPECT_EQ(0, controller->GetFrameIndex());
    ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [](vk::IVideoDataViewState* s) { s->SetRound(false); }));
    EXPECT_FALSE(controller->StepBackward(false, false));
    ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [](vk::IVideoDataViewState* s) { s->SetRound(true); }));
    EXPECT_TRUE(controller->StepBackward(false, false));
    EXPECT_EQ(INT_MAX - 1, controller->GetFrameIndex());
    EXPECT_TRUE(controller->StepForward(false, false));
    EXPECT_EQ(0, controller->GetFrameIndex());
    // Frames shift: the partner is found by arithmetic, wrapping at both ends.
    struct Shift {
        int shift;
        int partner;
    } shifts[] = {{3, 3}, {-3, INT_MAX - 3}, {50, 50}, {-50, INT_MAX - 50}};
    for (const Shift& s : shifts) {
        ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [&](vk::IVideoDataViewState* state) {
                      state->SetSplitType(2, false);
                      state->SetMonoFramesShift(s.shift, false);
                  }));
        EXPECT_EQ(s.partner, controller->GetShiftedFrameIndex()) << s.shift;
    }
    // Half range: the first INT_MAX / 2 + 1 frames.
    ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [](vk::IVideoDataViewState* state) {
                  state->SetSplitType(1, false);
                  state->SetHalfTime(true);
              }));
    EXPECT_EQ(INT_MAX / 2 + 1, controller->GetFrameNumber());
    EXPECT_TRUE(controller->StepBackward(false, false));
    EXPECT_EQ(INT_MAX / 2, controller->GetFrameIndex());
    EXPECT_TRUE(controller->StepForward(false, false));
    EXPECT_EQ(0, controller->GetFrameIndex());

    // A count that wrapped below zero is no frames at all.
    qvl::Ref<ClaimingVideo> wrapped(new ClaimingVideo(-1));
    auto none = cliptest::AttachController(wrapped.Get());
    ASSERT_TRUE(none);
    EXPECT_EQ(0, none->GetFrameNumber());
    EXPECT_EQ(-1, none->GetFrameIndex());
    ASSERT_EQ(0, cliptest::ChangeView(none.Get(), [](vk::IVideoDataViewState* s) { s->SetRound(false); }));
    EXPECT_FALSE(none->StepForward(false, false));
}

// Memory runs short as the movie's reader is made: the movie stays unopened
// and says so, and nothing is thrown out of it.
TEST(HostileMovie, AMovieWhoseReaderCannotBeMadeStaysUnopened)
{
    if (!cliptest::AllocationsCanFail())
        GTEST_SKIP() << "the sanitizer's allocator is not ours to fail";
    const std::string movie = cliptest::IndexMovie("unreadable.mp4", 64, 16, 5, 25, "");
    ASSERT_FALSE(movie.empty());
    ASSERT_NE(sizeof(clipsource::CVideoDataMovie), sizeof(videoserializer::VideoReaderManager));
    cliptest::Wiring& wired = cliptest::Wire();
    qvl::Ref<clipsource::CVideoDataMovie> video;
    cliptest::FailNextAllocationOf(sizeof(videoserializer::VideoReaderManager));
    EXPECT_NO_THROW(video = new clipsource::CVideoDataMovie(movie, false));
    cliptest::FailNextAllocationOf(0);
    ASSERT_TRUE(video);
    EXPECT_EQ(0, video->GetFrameCount());
    EXPECT_EQ(1u, wired.logger->Told("Can't create video reader for " + movie).size());
    // The next one opens.
    EXPECT_EQ(5, OpenMovie(movie)->GetFrameCount());
}

TEST(HostileMovie, SpecialFilesAreRefusedWithoutBlocking)
{
    const std::string dir = cliptest::WorkDir() + "/special";
    ASSERT_EQ(0, ::mkdir(dir.c_str(), 0700));
    std::vector<std::string> paths;
    for (const char* name : {"fifo.mp4", "fifo.avi", "fifo.flm"}) {
        paths.push_back(dir + "/" + name);
        ASSERT_EQ(0, ::mkfifo(paths.back().c_str(), 0600)) << name;
    }
    for (const char* name : {"zero.mov", "zero.flm"}) {
        paths.push_back(dir + "/" + name);
        ASSERT_EQ(0, ::symlink("/dev/zero", paths.back().c_str())) << name;
    }
    paths.push_back(dir + "/folder.mp4");
    ASSERT_EQ(0, ::mkdir(paths.back().c_str(), 0700));
    for (const std::string& path : paths) {
        EXPECT_EQ(0, OpenMovie(path)->GetFrameCount()) << path;
        EXPECT_FALSE(FLMReader::Open(path.c_str())) << path;
        qvl::Ref<clipsource::CVideoDataFLM> flm(new clipsource::CVideoDataFLM(path));
        EXPECT_EQ(0, flm->GetFrameCount()) << path;
    }
}

// A recording that claims two billion frames and holds ten opens with that
// count, and plays through its controller within the program's memory: no
// object stands for a frame.
TEST(HostileMovie, AnFlmFileClaimingBillionsOfFramesPlaysWithinTheProgramsMemory)
{
    Bytes claim;
    claim.U32(0).U32(2000000000).U32(1).U32(1);
    for (unsigned char i = 0; i < 10; ++i)
        claim.data.push_back(i);
    const std::string path = claim.Save("billions.flm");
    const qvltest::ChildOutcome child = qvltest::RunLimitedChild([&] {
        cliptest::Wire();
        qvl::Ref<clipsource::CVideoDataFLM> video(new clipsource::CVideoDataFLM(path));
        auto controller = cliptest::AttachController(video.Get());
        std::ostringstream out;
        out << video->GetFrameCount() << " " << (controller ? controller->GetFrameNumber() : -1);
        if (controller) {
            controller->StepBackward(false, false);
            out << " " << controller->GetFrameIndex();
        }
        for (unsigned index : {0u, 9u, 10u, 1999999999u}) {
            qvl::Ref<qvl::IConstImage> image;
            out << " " << (video->GetFrame(index, true, image.OutParam(), nullptr) == 0);
        }
        return out.str();
    });
    EXPECT_TRUE(child.finished) << "ends by signal " << child.signal;
    EXPECT_EQ("2000000000 2000000000 1999999999 1 1 0 0", child.output);
}

TEST(HostileMovie, FlmFilesOfMillionsOfTinyFramesOpenAtOnce)
{
    // 20 MB of 1 x 1 gray frames: frame i holds i % 251.
    const int frames = 20000000;
    Bytes tiny;
    tiny.U32(0).U32(frames).U32(1).U32(1);
    tiny.data.reserve(16 + frames);
    for (int i = 0; i < frames; ++i)
        tiny.data.push_back(static_cast<unsigned char>(i % 251));
    const std::string path = tiny.Save("tiny.flm");
    auto reader = FLMReader::Open(path.c_str());
    ASSERT_TRUE(reader);
    EXPECT_EQ(frames, reader->GetFrameCount());
    for (int i : {0, 1, 250, 251, frames / 2, frames - 1}) {
        unsigned char gray = 0;
        ASSERT_TRUE(reader->ReadFrame(static_cast<unsigned>(i), &gray, 0)) << i;
        EXPECT_EQ(i % 251, gray) << i;
        unsigned char colour[3] = {};
        ASSERT_TRUE(reader->ReadFrame(static_cast<unsigned>(i), colour, 1)) << i;
        EXPECT_EQ(i % 251, colour[2]) << i;
    }
    EXPECT_FALSE(reader->ReadFrame(static_cast<unsigned>(frames), nullptr, 0));

    // The same through the video and its controller.
    cliptest::Wire();
    qvl::Ref<clipsource::CVideoDataFLM> video(new clipsource::CVideoDataFLM(path));
    EXPECT_EQ(frames, video->GetFrameCount());
    auto controller = cliptest::AttachController(video.Get());
    ASSERT_TRUE(controller);
    EXPECT_EQ(frames, controller->GetFrameNumber());

    // Numbered 1 x 1 colour frames: each number read where it stands, the
    // last payload cut short by the end of the file.
    const int numbered = 1000000;
    Bytes withNumbers;
    withNumbers.U32(3).U32(numbered).U32(1).U32(1);
    for (int i = 0; i < numbered; ++i) {
        withNumbers.data.push_back(static_cast<unsigned char>(i));
        withNumbers.data.push_back(static_cast<unsigned char>(i >> 8));
        if (i + 1 < numbered)
            withNumbers.Run(3, static_cast<unsigned char>(i % 7));
    }
    auto numberedReader = FLMReader::Open(withNumbers.Save("numbered.flm").c_str());
    ASSERT_TRUE(numberedReader);
    for (int i : {0, 1, 65535, 65536, numbered - 1}) {
        int number = -1;
        ASSERT_TRUE(numberedReader->GetFrameNumber(static_cast<unsigned>(i), &number)) << i;
        EXPECT_EQ(i & 0xFFFF, number) << i;
    }
    unsigned char colour[3] = {};
    ASSERT_TRUE(numberedReader->ReadFrame(numbered - 2, colour, 1));
    EXPECT_EQ((numbered - 2) % 7, colour[0]);
    EXPECT_FALSE(numberedReader->ReadFrame(numbered - 1, colour, 1));
    // One frame more than the file holds: refused.
    withNumbers.data.erase(withNumbers.data.end() - 2, withNumbers.data.end());
    EXPECT_FALSE(FLMReader::Open(withNumbers.Save("numbered_short.flm").c_str()));
}

TEST(HostileMovie, FlmJpegRecordsTooSmallForAJpegFailAsFramesOnly)
{
    // Two JPEG records of a given size, junk payloads: the file opens, the
    // frames fail to read with the reason the frame check gives. A negative
    // size points nowhere and refuses the file.
    struct Case {
        int32_t size;
        bool opens;
    } cases[] = {{0, true}, {1, true}, {4, true}, {105, true}, {106, true}, {206, true}, {-1, false}};
    for (const Case& c : cases) {
        Bytes file;
        file.U32(4 | 1).U32(2).U32(8).U32(8).U32(4).U32(1);
        for (int i = 0; i < 2; ++i)
            file.U32(static_cast<uint32_t>(c.size)).Run(static_cast<size_t>(std::max(0, c.size)), 0x5A);
        auto reader = FLMReader::Open(file.Save("jpeg_" + std::to_string(c.size) + ".flm").c_str());
        EXPECT_EQ(c.opens, static_cast<bool>(reader)) << c.size;
        if (reader) {
            std::vector<unsigned char> out(8 * 8 * 3);
            EXPECT_FALSE(reader->ReadFrame(1, out.data(), 1)) << c.size;
            std::string reason;
            EXPECT_FALSE(reader->CheckFrame(0, &reason)) << c.size;
            EXPECT_EQ("it holds no JPEG picture that can be read", reason) << c.size;
        }
    }
    // 18 MB of empty JPEG records, numbered: the table of where they stand
    // takes no more than the file; every frame keeps its own number and
    // fails alone.
    const int frames = 3000000;
    Bytes empty;
    empty.U32(4 | 2).U32(frames).U32(8).U32(8).U32(4).U32(1);
    for (int i = 0; i < frames; ++i) {
        const unsigned number = static_cast<unsigned>(i * 7) & 0xFFFFu;
        empty.data.push_back(static_cast<unsigned char>(number));
        empty.data.push_back(static_cast<unsigned char>(number >> 8));
        empty.U32(0);
    }
    auto many = FLMReader::Open(empty.Save("empty_jpeg.flm").c_str());
    ASSERT_TRUE(many);
    EXPECT_EQ(frames, many->GetFrameCount());
    for (int i : {0, 1, 9363, frames - 1}) {
        int number = -1;
        ASSERT_TRUE(many->GetFrameNumber(static_cast<unsigned>(i), &number)) << i;
        EXPECT_EQ((i * 7) & 0xFFFF, number) << i;
        std::vector<unsigned char> out(8 * 8 * 3);
        EXPECT_FALSE(many->ReadFrame(static_cast<unsigned>(i), out.data(), 1)) << i;
    }
    // One record fewer than the header counts: the last head is missing.
    empty.data.resize(empty.data.size() - 6);
    EXPECT_FALSE(FLMReader::Open(empty.Save("empty_jpeg_short.flm").c_str()));
}

TEST(HostileMovie, PlayingAMovieFailsNoCheckButTheMissingFrameMetadata)
{
    struct Case {
        const char* name;
        int width, height, split;
        const char* args;
    } cases[] = {
        {"play_sbs.mp4", 256, 32, clipsource::SplitSideBySide, ""},
        {"play_sbs_mpeg4.mp4", 256, 32, clipsource::SplitSideBySide, "-c:v mpeg4 -q:v 2"},
        {"play_ou.mp4", 128, 64, clipsource::SplitOverUnder, ""},
        {"play_mono.mp4", 128, 32, 0, ""},
    };
    for (const Case& c : cases) {
        const std::string path = cliptest::IndexMovie(c.name, c.width, c.height, 30, 25, c.args);
        ASSERT_FALSE(path.empty()) << c.name;
        auto video = OpenMovie(path);
        ASSERT_EQ(30, video->GetFrameCount()) << c.name;
        auto controller = cliptest::AttachController(video.Get());
        ASSERT_TRUE(controller);
        ASSERT_EQ(0, cliptest::ChangeView(controller.Get(), [&](vk::IVideoDataViewState* state) {
                      state->SetSplitType(c.split, false);
                      state->SetRound(true);
                      state->SetPlay(true);
                  }));
        // The check lines go to standard output.
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        std::vector<int> failed;
        // Twice through, wrapping from the last frame to the first, then
        // once backwards.
        for (int step = 0; step < 90; ++step) {
            qvl::Ref<vk::server::IConstFramePile> frame;
            if (controller->GetCurrentFrame(true, frame.OutParam()) != 0 || !frame)
                failed.push_back(step);
            if (step < 60)
                controller->StepForward(true, true);
            else
                controller->StepBackward(true, true);
        }
        std::fflush(stdout);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(failed.empty()) << c.name << ": " << failed.size() << " frames failed";
        // A movie without a metadata reader answers the metadata of each frame
        // with a failed check, once per frame (the map then given is kept);
        // nothing else fails.
        std::istringstream lines(output);
        std::string line;
        int metadataLines = 0;
        while (std::getline(lines, line)) {
            if (line.find("QVL_CHECK_PRECOND: [data/ClipSource/VideoDataMovie.cpp:") == 0)
                ++metadataLines;
            else
                EXPECT_EQ(std::string::npos, line.find("QVL_")) << c.name << ": " << line;
        }
        EXPECT_EQ(30, metadataLines) << c.name;
    }
}

}  // namespace
