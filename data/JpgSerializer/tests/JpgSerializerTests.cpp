/*
 * Loads the built codec library at run time, as a client would, and tests it only through its
 * exported functions and the IJpgSerializer interface. The fixture opens the library, checks its
 * version and keeps the factory function; each test then makes a codec, encodes generated patterns
 * and decodes them again. OpenCV, reached through cvref, serves as the independent reference for
 * pixel values. JPEG is lossy, so decoded pixels are compared with OpenCV's decoding of the same
 * file, never with the source pattern.
 */
#include <vk/IJpgSerializer.h>

#include <CvReference.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string BinDir()
{
    const char* dir = std::getenv("QVL_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

class JpgSerializerTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which is
    // why TearDown checks the handle for null.
    void SetUp() override
    {
        const std::string path = BinDir() + "/" + kJpgSerializerLibraryName;
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_handle) << dlerror();
        auto version = reinterpret_cast<GetJpgSerializerVersionFn>(dlsym(m_handle, kGetJpgSerializerVersionName));
        ASSERT_NE(nullptr, version);
        // Starting at -1 means a version function that writes nothing cannot pass the check below.
        int major = -1, minor = -1;
        version(&major, &minor);
        EXPECT_EQ(kJpgSerializerMajorVersion, major);
        m_make = reinterpret_cast<MakeJpgSerializerFn>(dlsym(m_handle, kMakeJpgSerializerName));
        ASSERT_NE(nullptr, m_make);
    }
    void TearDown() override
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    // The factory returns an object with a count of zero, so the first reference is taken here.
    // Tests release it before they end, because TearDown unloads the library that holds the
    // codec's code.
    IJpgSerializer* Make()
    {
        IJpgSerializer* codec = m_make();
        codec->AddRef();
        return codec;
    }
    // Deterministic samples that differ between neighbours and channels and wrap at 256. For x=5,
    // y=3, k=2 the sum is 185+33+180=398, XOR 15 gives 385, stored as 129.
    static std::vector<uint8_t> Pattern(int w, int h, int c)
    {
        std::vector<uint8_t> pixels(size_t(w) * h * c);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < c; ++k)
                    pixels[(size_t(y) * w + x) * c + k] = uint8_t((x * 37 + y * 11 + k * 90) ^ (x * y));
        return pixels;
    }
    // Leaves the extra data alone, so a block set on the codec beforehand ends up in the result.
    static std::vector<uint8_t> Encode(IJpgSerializer* codec, int w, int h, int c, const std::vector<uint8_t>& px)
    {
        EXPECT_TRUE(codec->SetImage(w, h, c, px.data()));
        EXPECT_TRUE(codec->SetQuality(86));
        // Generous room for headers and for the 200000-byte block of the extra-data test: an 8x8
        // colour picture gets 192+8192+300000=308384 bytes.
        std::vector<uint8_t> out(size_t(w) * h * 3 + 8192 + 300000);
        uint32_t size = uint32_t(out.size());
        EXPECT_TRUE(codec->SaveToMemory(out.data(), &size));
        // On success size holds the bytes written, no longer the capacity passed in.
        out.resize(size);
        return out;
    }
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        // A file that cannot be opened yields an empty vector, not an error.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void* m_handle = nullptr;
    MakeJpgSerializerFn m_make = nullptr;
};

TEST_F(JpgSerializerTest, DecodesExactlyAsOpenCvForOddSizesInColourAndGrey)
{
    struct Case {
        int w, h, c;
    };
    // 17x9 and 33x7 do not fill whole 8x8 JPEG blocks, so they exercise the padded edges; 1x1 is
    // the extreme case and 64x48 the one without padding.
    for (const Case& k : {Case{1, 1, 3}, Case{17, 9, 3}, Case{33, 7, 1}, Case{64, 48, 3}}) {
        IJpgSerializer* codec = Make();
        const std::vector<uint8_t> jpeg = Encode(codec, k.w, k.h, k.c, Pattern(k.w, k.h, k.c));
        // The movie writer drops these 20 bytes when it inserts its EXIF block.
        ASSERT_GT(jpeg.size(), 20u);
        // Start marker (2 bytes), APP0 marker (2) and a segment length of 16, which counts its own
        // two bytes, add up to the 20 bytes.
        EXPECT_EQ(0xFF, jpeg[0]);
        EXPECT_EQ(0xD8, jpeg[1]);
        EXPECT_EQ(0xFF, jpeg[2]);
        EXPECT_EQ(0xE0, jpeg[3]);
        EXPECT_EQ(16, jpeg[4] * 256 + jpeg[5]);
        const std::string file = "jpgser_" + std::to_string(k.w) + "x" + std::to_string(k.h) + ".jpg";
        WriteFile(file, jpeg);
        cvref::Raw reference;
        ASSERT_TRUE(cvref::Decode(file, &reference));
        // The buffers are compared byte for byte, so the reference must first be brought into the
        // codec's channel order.
        cvref::SwapRedBlue(&reference);
        ASSERT_TRUE(codec->LoadFromMemory(jpeg.data(), uint32_t(jpeg.size())));
        int w = 0, h = 0, c = 0;
        ASSERT_TRUE(codec->GetImageInfo(&w, &h, &c));
        EXPECT_EQ(k.w, w);
        EXPECT_EQ(k.h, h);
        EXPECT_EQ(k.c, c);
        EXPECT_EQ(reference.channels, c);
        std::vector<uint8_t> pixels(size_t(w) * h * c);
        ASSERT_TRUE(codec->GetPixels(pixels.data()));
        EXPECT_EQ(reference.bytes, pixels) << file;
        codec->Release();
    }
}

TEST_F(JpgSerializerTest, DecodesAFileThatOpenCvWrote)
{
    cvref::Raw source;
    source.width = 23;
    source.height = 13;
    source.channels = 3;
    source.sampleBytes = 1;
    source.bytes = Pattern(23, 13, 3);
    ASSERT_TRUE(cvref::Encode(source, "jpgser_cv.jpg"));
    cvref::Raw reference;
    ASSERT_TRUE(cvref::Decode("jpgser_cv.jpg", &reference));
    cvref::SwapRedBlue(&reference);
    const std::vector<uint8_t> jpeg = ReadFile("jpgser_cv.jpg");
    IJpgSerializer* codec = Make();
    ASSERT_TRUE(codec->LoadFromMemory(jpeg.data(), uint32_t(jpeg.size())));
    // Sized from the reference: 23*13*3=897 bytes.
    std::vector<uint8_t> pixels(reference.bytes.size());
    ASSERT_TRUE(codec->GetPixels(pixels.data()));
    EXPECT_EQ(reference.bytes, pixels);
    const void* block = nullptr;
    uint32_t size = 0;
    // This file was written without the codec's extra-data block, and its absence must be reported
    // as false.
    EXPECT_FALSE(codec->GetExData(&block, &size));
    codec->Release();
}

TEST_F(JpgSerializerTest, CarriesTheExtraDataBlockAcrossSegments)
{
    IJpgSerializer* codec = Make();
    // A JPEG segment's 16-bit length leaves at most 65533 bytes of payload, so 200000 bytes need
    // at least four segments, while 5 fit in one. The codec is reused, so the second round also
    // shows that the new block replaces the old one.
    for (size_t length : {size_t(5), size_t(200000)}) {
        std::vector<uint8_t> block(length);
        // The length shifts the pattern: the short block starts with 5, the long one with 64, so
        // leftovers from the first round would be noticed.
        for (size_t i = 0; i < length; ++i)
            block[i] = uint8_t(i * 13 + length);
        ASSERT_TRUE(codec->SetExData(block.data(), uint32_t(length)));
        const std::vector<uint8_t> jpeg = Encode(codec, 8, 8, 3, Pattern(8, 8, 3));
        ASSERT_TRUE(codec->LoadFromMemory(jpeg.data(), uint32_t(jpeg.size())));
        const void* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(codec->GetExData(&data, &size));
        ASSERT_EQ(length, size);
        EXPECT_EQ(0, std::memcmp(block.data(), data, length));
    }
    codec->Release();
}

TEST_F(JpgSerializerTest, RefusesDamagedInputAndBadPictures)
{
    IJpgSerializer* codec = Make();
    std::vector<uint8_t> jpeg = Encode(codec, 16, 16, 3, Pattern(16, 16, 3));
    // Nothing at all, the start marker alone, and a cut 20 bytes past the APP0 segment. After each
    // failed load there must be no picture to ask about either.
    for (size_t cut : {size_t(0), size_t(2), size_t(40)}) {
        EXPECT_FALSE(codec->LoadFromMemory(jpeg.data(), uint32_t(cut))) << cut;
        int w, h, c;
        EXPECT_FALSE(codec->GetImageInfo(&w, &h, &c));
    }
    const std::vector<uint8_t> noise(300, 0x5A);
    EXPECT_FALSE(codec->LoadFromMemory(noise.data(), uint32_t(noise.size())));
    // The JPEG bytes merely stand in as a valid pixel pointer, so the refusal has to come from the
    // zero width here and the four channels below.
    EXPECT_FALSE(codec->SetImage(0, 4, 3, jpeg.data()));
    EXPECT_FALSE(codec->SetImage(4, 4, 4, jpeg.data()));
    EXPECT_FALSE(codec->SetQuality(0));
    EXPECT_FALSE(codec->SetQuality(101));
    // A buffer too small: false with the needed length.
    ASSERT_TRUE(codec->SetImage(16, 16, 3, Pattern(16, 16, 3).data()));
    uint8_t tiny[10];
    // Capacity on entry, needed length after the failure.
    uint32_t size = sizeof(tiny);
    EXPECT_FALSE(codec->SaveToMemory(tiny, &size));
    EXPECT_GT(size, sizeof(tiny));
    codec->Release();
}

}  // namespace
