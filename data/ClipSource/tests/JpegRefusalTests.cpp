// JPEGs whose headers libjpeg refuses, beside the good JPEG they were made
// from: every road of the video plug-in that reads a JPEG's header (the
// probe of a file and of memory, the decode guard, the image set's check of
// its files and the FLM reader's check of a frame) refuses them as libjpeg
// does, and an image set or FLM file that holds one says why.
#include "FLMReader.h"
#include "JpegOcv.h"
#include "JpegPicture.h"
#include "LoaderWiring.h"
#include "TestMovies.h"
#include "VideoDataFLM.h"
#include "VideoDataImageFormats.h"

#include <PictureKit.h>

#include <ShellAndFiles.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qvl::Ref;
using qvltest::Env;

// The good JPEG by ImageMagick; the others by the fixture script, each the
// good one with one change to its headers. (Names of their own: the test
// sources are compiled together.)
struct JpegCase {
    const char* name;
    bool good;
    // What libjpeg says of it.
    const char* refusal;
};
const JpegCase kJpegCases[] = {
    {"good", true, ""},
    {"no_scan", false, "Invalid JPEG file structure: missing SOS marker"},
    {"twelve_bit", false, "Unsupported JPEG data precision 12"},
    {"many_components", false, "Too many color components: 200, max 10"},
    {"lossless", false, "Unsupported JPEG process: SOF type 0xc3"},
};

class JpegRefusal : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cliptest::WireLoaderWithPictureKit(s_kit);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string dir = Dir();
        ASSERT_EQ(0, cliptest::Run("mkdir -p '" + dir + "' && " + std::string(CLIPSOURCE_CONVERT) + " -size " +
                                   std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                   " plasma:fractal -quality 90 '" + dir + "/good.jpg' 2>/dev/null"));
        const std::string python = Env("CLIPSOURCE_PYTHON").empty() ? "/usr/bin/python3" : Env("CLIPSOURCE_PYTHON");
        ASSERT_EQ(0, cliptest::Run(python + " '" + Env("QVL_TEST_DATA") + "/make_damaged_jpegs.py' '" + dir +
                                   "/good.jpg' '" + dir + "'"));
    }

    static constexpr int kWidth = 40;
    static constexpr int kHeight = 30;

    static std::string Dir() { return cliptest::WorkDir() + "/jpeg-refusal"; }
    static std::string Jpeg(const JpegCase& c) { return Dir() + "/" + c.name + ".jpg"; }

    static std::vector<unsigned char> Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void Write(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static void Put32(std::vector<unsigned char>& bytes, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }

    static Ref<PictureKit::CPictureKit> s_kit;
};
Ref<PictureKit::CPictureKit> JpegRefusal::s_kit;

TEST_F(JpegRefusal, TheHeaderProbesRefuseWhatLibjpegRefuses)
{
    for (const JpegCase& c : kJpegCases) {
        SCOPED_TRACE(c.name);
        JpegPicture picture;
        EXPECT_EQ(c.good, picture.Open(Jpeg(c).c_str()));
        EXPECT_EQ(c.refusal, picture.Refusal());
        int w = -1, h = -1, components = -1, channels = -1;
        EXPECT_EQ(c.good, picture.GetInfo(&w, &h, &components, &channels));
        const std::vector<unsigned char> bytes = Bytes(Jpeg(c));
        ASSERT_FALSE(bytes.empty());
        int mw = -1, mh = -1, mc = -1;
        EXPECT_EQ(c.good, JpegPicture::ProbeMemory(bytes.data(), bytes.size(), &mw, &mh, &mc));
        if (c.good) {
            EXPECT_EQ((std::vector<int>{kWidth, kHeight, 3, 3}), (std::vector<int>{w, h, components, channels}));
            EXPECT_EQ((std::vector<int>{kWidth, kHeight, 3}), (std::vector<int>{mw, mh, mc}));
        } else {
            EXPECT_EQ((std::vector<int>{-1, -1, -1}), (std::vector<int>{mw, mh, mc}));
        }
    }
}

// The guard before decoding: a header refused is no picture, and nothing is
// written into the caller's buffer.
TEST_F(JpegRefusal, TheDecodeGuardRefusesThemBeforeTheBuffer)
{
    for (const JpegCase& c : kJpegCases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = Bytes(Jpeg(c));
        for (const bool colour : {true, false}) {
            std::vector<unsigned char> out(size_t(kWidth) * kHeight * 3, 0xAB);
            int w = kWidth, h = kHeight;
            const bool read = colour ? JpegOcv::readColorImage(w, h, bytes.data(), int(bytes.size()), out.data())
                                     : JpegOcv::readGrayImage(w, h, bytes.data(), int(bytes.size()), out.data());
            EXPECT_EQ(c.good, read) << colour;
            if (!c.good) {
                EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned char b) { return b == 0xAB; }));
            }
        }
    }
}

// The set's first file is the damaged one: the set is refused when it is
// opened, with the file's name and libjpeg's reason in the log, and is not
// left to fail frame by frame.
TEST_F(JpegRefusal, AnImageSetWhoseFirstJpegIsRefusedDoesNotOpen)
{
    for (const JpegCase& c : kJpegCases) {
        SCOPED_TRACE(c.name);
        const std::string set = Dir() + "/set_" + c.name;
        ASSERT_EQ(0, cliptest::Run("mkdir -p '" + set + "' && cp '" + Jpeg(c) + "' '" + set + "/f1.jpg' && cp '" +
                                   Jpeg(kJpegCases[0]) + "' '" + set + "/f2.jpg' && cp '" + Jpeg(kJpegCases[0]) +
                                   "' '" + set + "/f3.jpg'"));
        const std::string error = "File 'f1.jpg' cannot be read as a JPEG picture: " + std::string(c.refusal) + ".";

        std::string text;
        Ref<clipsource::CVideoDataImageJPG> images(new clipsource::CVideoDataImageJPG());
        EXPECT_EQ(c.good ? 0 : -1, images->OpenFiles({set + "/f2.jpg"}, text));
        EXPECT_EQ(c.good ? std::string() : error, text);

        const size_t before = cliptest::Wire().logger->Told(error).size();
        Ref<vk::CVideoDataLoader> loader;
        vk::CVideoDataLoader::GetInstance(&loader);
        Ref<vk::IData> data;
        const int loaded = loader->LoadData((set + "/f3.jpg").c_str(), data.OutParam());
        EXPECT_EQ(c.good ? 0 : -1, loaded);
        EXPECT_EQ(c.good, bool(data));
        const auto told = cliptest::Wire().logger->Told(error);
        EXPECT_EQ(before + (c.good ? 0 : 1), told.size());
        if (!c.good && told.size() > before) {
            EXPECT_EQ(int(qvl::LOG_ERROR), told.back().first);
        }
    }
}

// An FLM file of JPEG records whose first record is the damaged one: its
// check refuses the frame with the reason the user reads, and the good
// record after it still reads.
TEST_F(JpegRefusal, AnFlmFrameThatLibjpegRefusesIsRefusedWithItsReason)
{
    const std::vector<unsigned char> good = Bytes(Jpeg(kJpegCases[0]));
    ASSERT_FALSE(good.empty());
    for (const JpegCase& c : kJpegCases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> first = Bytes(Jpeg(c));
        std::vector<unsigned char> file;
        // Colour JPEG records, two frames of 40 x 30, the extension block.
        for (const uint32_t word : {5u, 2u, uint32_t(kWidth), uint32_t(kHeight), 4u, 1u})
            Put32(file, word);
        for (const std::vector<unsigned char>* record : {&first, &good}) {
            Put32(file, uint32_t(record->size()));
            file.insert(file.end(), record->begin(), record->end());
        }
        const std::string name = std::string(c.name) + ".flm";
        const std::string path = Dir() + "/" + name;
        Write(path, file);

        auto reader = flmreadwrite::FLMReader::Open(path.c_str());
        ASSERT_TRUE(reader);
        std::string reason = "unset";
        EXPECT_EQ(c.good, reader->CheckFrame(0, &reason));
        EXPECT_EQ(c.good ? "" : "it holds no JPEG picture that can be read", reason);
        EXPECT_TRUE(reader->CheckFrame(1, &reason)) << reason;

        Ref<clipsource::CVideoDataFLM> video(new clipsource::CVideoDataFLM(path));
        ASSERT_EQ(2, video->GetFrameCount());
        Ref<qvl::IConstImage> image;
        EXPECT_EQ(c.good, video->GetFrame(0, true, image.OutParam(), nullptr) >= 0);
        EXPECT_EQ(c.good, bool(image));
        const auto told = cliptest::Wire().logger->Told("of '" + name + "'");
        if (c.good) {
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(1u, told.size());
            EXPECT_EQ(std::make_pair(int(qvl::LOG_ERROR), "Cannot read frame 1 of '" + name +
                                                              "': it holds no JPEG picture that can be read."),
                      told.front());
        }
        Ref<qvl::IConstImage> second;
        EXPECT_GE(video->GetFrame(1, true, second.OutParam(), nullptr), 0);
        ASSERT_TRUE(second);
        EXPECT_EQ(kWidth, second->GetWidth());
    }
}

}  // namespace
