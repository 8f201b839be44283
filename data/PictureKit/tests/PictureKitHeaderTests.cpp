// What the memory estimate finds in a picture's header against what the
// loaders read of it: JPEGs and PNGs made odd in the ways their libraries
// still read (stuffed zeros and fill bytes before a marker, segments whose
// length covers only itself, private chunks before the image header) and
// damaged in the ways they refuse. Wherever the loader reads a picture, the
// estimate finds that picture's size; wherever the estimate finds no size,
// the loader and the library refuse the file, so that it holds nothing.
#include "BitmapConverter.h"
#include "PictureKitSuite.h"

#include <FileHeaders/FileShape.h>
#include <FileHeaders/LoadedBytes.h>
#include <gtest/gtest.h>
#include <qvl/utils/FileSystem.h>

#include <FreeImage.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

using qvl::Ref;

namespace {

// A picture's size as "W x H", "refused" for none.
std::string SizeText(uint64_t width, uint64_t height) { return std::to_string(width) + " x " + std::to_string(height); }
const std::string kRefused = "refused";

// What the JPEG library's own header read finds: its frame's size.
struct JpegErrors {
    jpeg_error_mgr base;
    jmp_buf jump;
};
void LeaveJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void Quiet(j_common_ptr) {}

std::string JpegLibraryReads(const std::string& bytes)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = LeaveJpeg;
    errors.base.output_message = Quiet;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return kRefused;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const std::string size = SizeText(info.image_width, info.image_height);
    jpeg_destroy_decompress(&info);
    return size;
}

// What the PNG library's own header read finds, as the image-set loader
// reads it: the image header's size.
std::string PngLibraryReads(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return kRefused;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, [](png_structp, const char*) {});
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return kRefused;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const std::string size = SizeText(png_get_image_width(png, info), png_get_image_height(png, info));
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return size;
}

// A picture of the image library's, in the format's bytes.
std::string Saved(FREE_IMAGE_FORMAT format, FREE_IMAGE_TYPE type, int bits, int width, int height)
{
    FIBITMAP* bitmap = FreeImage_AllocateT(type, width, height, bits);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (unsigned i = 0; i < FreeImage_GetPitch(bitmap); ++i)
            row[i] = BYTE(i * 7 + y * 3);
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    EXPECT_TRUE(FreeImage_SaveToMemory(format, bitmap, memory, format == FIF_JPEG ? 90 : 0));
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return bytes;
}

std::string BigEndian32(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A PNG chunk, its check sum right unless `damaged`.
std::string Chunk(const std::string& type, const std::string& data, bool damaged = false)
{
    const std::string typed = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
    return BigEndian32(uint32_t(data.size())) + typed + BigEndian32(uint32_t(crc) ^ (damaged ? 1u : 0u));
}

class HeaderTable : public picturekittest::PictureKitSuite {
protected:
    static void SetUpTestSuite()
    {
        MakeFolder("picturekit-headers");
        // The camera raw files and the TIFFs with thumbnails.
        const std::string script = qvltest::Env("QVL_SOURCE_DIR") + "/data/PictureKit/tests/picture_files.py";
        ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + script + "' '" + s_folder + "' --header-files").c_str()));
        WireKit();
    }
    static std::string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(File(name), std::ios::binary) << bytes;
        return File(name);
    }
    // What the loader reads of the file: the picture's size.
    static std::string LoaderReads(const std::string& path)
    {
        Ref<qvl::IImage> image;
        if (s_kit->ReadImage(path.c_str(), image.OutParam(), qvl::IF_RGB, 0) < 0 || !image)
            return kRefused;
        return SizeText(uint64_t(image->GetWidth()), uint64_t(image->GetHeight()));
    }
    // What the estimate finds in the file's header, as the command line and
    // the project's survey read it.
    static fileheaders::FileShape EstimateReads(const std::string& path)
    {
        const int fd = FileSystem::OpenRegularFile(path);
        EXPECT_GE(fd, 0) << path;
        const fileheaders::FileShape shape =
            fileheaders::ReadFileShape(fd, fileheaders::ExtensionOf(path), fileheaders::LoaderKind::Picture);
        ::close(fd);
        return shape;
    }
    static std::string Found(const fileheaders::FileShape& shape)
    {
        return shape.read == fileheaders::HeaderRead::Sized ? SizeText(shape.shape.width, shape.shape.height)
                                                            : kRefused;
    }
    // The estimate holds to the loader: the size it reads, or no size for a
    // file that it refuses (where the estimate may still find the size the
    // refused file claims).
    static void ExpectTheEstimateHolds(const std::string& what, const std::string& loader,
                                       const fileheaders::FileShape& estimate)
    {
        if (loader != kRefused)
            EXPECT_EQ(Found(estimate), loader) << what;
        if (estimate.read != fileheaders::HeaderRead::Sized)
            EXPECT_EQ(loader, kRefused) << what;
    }
};

TEST_F(HeaderTable, AJpegsFrameIsFoundWhereTheJpegLibraryFindsIt)
{
    const std::string plain = Saved(FIF_JPEG, FIT_BITMAP, 24, 64, 48);
    ASSERT_EQ(plain.compare(0, 4, "\xFF\xD8\xFF\xE0", 4), 0);
    const std::string size = SizeText(64, 48);
    // A false 1 x 1 frame header inside an APP1 payload, where a stuffed zero
    // taken for a marker with a length would lead.
    const std::string falseFrame("\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x11\x00", 12);
    const std::string stuffedIntoApp1 =
        std::string("\xFF\x00\x00\x0A\xFF\xE1\x00\x12\x00\x00\x00\x00", 12) + falseFrame;
    std::string lossless = plain;
    lossless[lossless.find("\xFF\xC0", 2, 2) + 1] = char(0xC3);
    const struct {
        const char* name;
        std::string bytes;
        std::string library;  // and the loader
        std::string estimate;
    } cases[] = {
        {"plain", plain, size, size},
        {"stuffed zero into an APP1 payload", plain.substr(0, 2) + stuffedIntoApp1 + plain.substr(2), size, size},
        {"stuffed zeros, fill bytes and bytes before a marker",
         plain.substr(0, 2) + std::string("\xFF\x00\xFF\xFF\x00\x12\x34\x00\xFF\xFF", 10) + plain.substr(2), size,
         size},
        {"a megabyte of zeros after the start", plain.substr(0, 2) + std::string(1 << 20, '\0') + plain.substr(2), size,
         size},
        {"markers without a length", plain.substr(0, 2) + std::string("\xFF\xD0\xFF\x01\xFF\xD7", 6) + plain.substr(2),
         size, size},
        {"segments whose length covers only itself or less",
         plain.substr(0, 2) + std::string("\xFF\xE5\x00\x02\xFF\xE5\x00\x00\xFF\xFE\x00\x01\xFF\xE0\x00\x00", 16) +
             plain.substr(2),
         size, size},
        {"a second start of image", plain.substr(0, 2) + plain, kRefused, kRefused},
        {"a reserved marker", plain.substr(0, 2) + std::string("\xFF\x02\x00\x04\x00\x00", 6) + plain.substr(2),
         kRefused, kRefused},
        {"the JPG extension", plain.substr(0, 2) + std::string("\xFF\xC8\x00\x04\x00\x00", 6) + plain.substr(2),
         kRefused, kRefused},
        {"a hierarchical progression",
         plain.substr(0, 2) + std::string("\xFF\xDE\x00\x04\x00\x00", 6) + plain.substr(2), kRefused, kRefused},
        {"a scan before the frame",
         plain.substr(0, 2) + std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) + plain.substr(2), kRefused,
         kRefused},
        {"the end before the frame", plain.substr(0, 2) + std::string("\xFF\xD9", 2) + plain.substr(2), kRefused,
         kRefused},
        {"a table of no length", plain.substr(0, 2) + std::string("\xFF\xDB\x00\x00", 4) + plain.substr(2), kRefused,
         kRefused},
        {"cut short in a segment", plain.substr(0, 2) + std::string("\xFF\xE1\x01\x00\x00\x00", 6), kRefused, kRefused},
        {"cut short after the start", plain.substr(0, 2), kRefused, kRefused},
        // Refused past its frame header, which the estimate still finds: it
        // never counts a refused file as less than it claims.
        {"a lossless frame", lossless, kRefused, size},
        {"a restart interval of the wrong length",
         plain.substr(0, 2) + std::string("\xFF\xDD\x00\x05\x00\x00\x00", 7) + plain.substr(2), kRefused, size},
    };
    for (const auto& c : cases) {
        const std::string path = Write("frame.jpg", c.bytes);
        const std::string loader = LoaderReads(path);
        const fileheaders::FileShape estimate = EstimateReads(path);
        EXPECT_EQ(JpegLibraryReads(c.bytes), c.library) << c.name;
        EXPECT_EQ(loader, c.library) << c.name;
        EXPECT_EQ(Found(estimate), c.estimate) << c.name;
        ExpectTheEstimateHolds(c.name, loader, estimate);
    }
}

TEST_F(HeaderTable, APngsImageHeaderIsFoundWhereThePngLibraryFindsIt)
{
    const std::string plain = Saved(FIF_PNG, FIT_BITMAP, 24, 40, 30);
    const std::string deep = Saved(FIF_PNG, FIT_RGB16, 48, 40, 30);
    ASSERT_EQ(plain.compare(12, 4, "IHDR"), 0);
    const std::string size = SizeText(40, 30);
    const auto before = [](const std::string& png, const std::string& chunks) {
        return png.substr(0, 8) + chunks + png.substr(8);
    };
    const std::string ihdr = plain.substr(8, 25);
    std::string wide = plain.substr(8 + 8, 13);
    wide.replace(0, 4, BigEndian32(1000001));
    std::string empty = plain.substr(8 + 8, 13);
    empty.replace(0, 4, BigEndian32(0));
    std::string privates;
    for (int i = 0; i < 40; ++i)
        privates += Chunk("prVt", std::string(65536, char(i)));
    const struct {
        const char* name;
        std::string bytes;
        std::string library;  // and the loader
        std::string estimate;
        bool deep;
    } cases[] = {
        {"plain", plain, size, size, false},
        {"16-bit", deep, size, size, true},
        {"a private chunk before the image header", before(plain, Chunk("prVt", "private")), size, size, false},
        {"2.5 MB of private chunks before it", before(plain, privates), size, size, false},
        {"a private chunk before a 16-bit image header", before(deep, Chunk("prVt", "private")), size, size, true},
        {"a damaged private chunk before it", before(plain, Chunk("prVt", "private", true)), size, size, false},
        {"an unknown critical chunk before it", before(plain, Chunk("PRVT", "private")), kRefused, kRefused, false},
        {"a text chunk before it", before(plain, Chunk("tEXt", std::string("Key\0value", 9))), kRefused, kRefused,
         false},
        {"pixels before it", before(plain, Chunk("IDAT", "x")), kRefused, kRefused, false},
        {"a chunk named with a digit before it", before(plain, Chunk("pr1t", "private")), kRefused, kRefused, false},
        {"a private chunk of 2^31 bytes before it", before(plain, BigEndian32(0x80000000u) + "prVt"), kRefused,
         kRefused, false},
        {"a private chunk cut short before it", before(plain, BigEndian32(4096) + "prVt" + "short").substr(0, 40),
         kRefused, kRefused, false},
        {"a damaged image header", plain.substr(0, 8) + Chunk("IHDR", ihdr.substr(8, 13), true) + plain.substr(33),
         kRefused, kRefused, false},
        {"an image header of no width", plain.substr(0, 8) + Chunk("IHDR", empty) + plain.substr(33), kRefused,
         kRefused, false},
        {"an image header wider than the library reads",
         plain.substr(0, 8) + Chunk("prVt", "private") + Chunk("IHDR", wide) + plain.substr(33), kRefused, kRefused,
         false},
    };
    for (const auto& c : cases) {
        const std::string path = Write("header.png", c.bytes);
        const std::string loader = LoaderReads(path);
        const fileheaders::FileShape estimate = EstimateReads(path);
        EXPECT_EQ(PngLibraryReads(path), c.library) << c.name;
        EXPECT_EQ(loader, c.library) << c.name;
        EXPECT_EQ(Found(estimate), c.estimate) << c.name;
        if (estimate.read == fileheaders::HeaderRead::Sized)
            EXPECT_EQ(estimate.shape.deep, c.deep) << c.name;
        ExpectTheEstimateHolds(c.name, loader, estimate);
    }
}

// What the image library itself decodes of a file, whatever its name says,
// on its own road: the picture's size.
std::string ImageLibraryDecodes(const std::string& path)
{
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    FIBITMAP* bitmap = format != FIF_UNKNOWN ? FreeImage_Load(format, path.c_str(), 0) : nullptr;
    if (bitmap == nullptr)
        return kRefused;
    const std::string size = SizeText(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap));
    FreeImage_Unload(bitmap);
    return size;
}

// A camera raw file decodes to the picture that LibRaw gives: its sensor
// stretched by a DNG's DefaultScale (up to ten times) and turned as the
// header says. The estimate finds the size that the loader reads, under
// the raw file's name or another's; past the stretch that LibRaw takes, the
// file is read as the TIFF it is.
TEST_F(HeaderTable, ACameraRawFileIsFoundAtTheSizeItsDecoderGives)
{
    const struct {
        const char* name;
        std::string size;
    } cases[] = {
        {"square.dng", SizeText(64, 32)},      {"tall.dng", SizeText(64, 320)},
        {"wide.dng", SizeText(640, 32)},       {"seven-to-ten.dng", SizeText(64, 46)},
        {"tall-turned.dng", SizeText(96, 64)}, {"past-ten.dng", SizeText(64, 32)},
    };
    for (const auto& c : cases) {
        // The content decides, not the name.
        std::vector<std::string> names = {c.name};
        if (std::string(c.name) == "tall.dng")
            names.insert(names.end(), {"tall.tif", "tall.nef"});
        for (const std::string& name : names) {
            const std::string path = File(name);
            if (name != c.name)
                std::filesystem::copy_file(File(c.name), path, std::filesystem::copy_options::overwrite_existing);
            const std::string& what = name;
            const fileheaders::FileShape estimate = EstimateReads(path);
            // The loader's picture is the one that the image library decodes.
            EXPECT_EQ(LoaderReads(path), c.size) << what;
            EXPECT_EQ(Found(estimate), c.size) << what;
            // Both the raw reader and the TIFF reader give 16-bit samples.
            EXPECT_TRUE(estimate.shape.deep) << what;
        }
    }
}

// TIFFs with thumbnails, which the TIFF reader decodes beside the picture,
// healthy and damaged: the loader reads every picture that the image
// library's own road reads, and refuses every other, without its
// thumbnail; the estimate holds to it.
TEST_F(HeaderTable, ATiffIsReadAsTheImageLibraryReadsItButForItsThumbnail)
{
    PictureKit::CBitmapConverter converter;
    converter.Build();
    const std::string size = SizeText(16, 16);
    const struct {
        const char* name;
        std::string size;
    } cases[] = {
        {"sub", size},
        {"sub-outside", size},
        {"sub-at-zero", size},
        {"sub-twice", size},
        {"sub-beside-331", size},
        {"sub-of-two", size},
        {"sub-damaged", size},
        {"sub-bigtiff", size},
        {"exif-next", size},
        {"exif-next-outside", size},
        {"exif-next-to-itself", size},
        {"exif-next-bigtiff", size},
        {"next-without-exif", size},
        {"photoshop-garbage", size},
        {"damaged-picture", kRefused},
    };
    for (const auto& c : cases) {
        const std::string path = File(std::string(c.name) + ".tif");
        const std::string loader = LoaderReads(path);
        EXPECT_EQ(ImageLibraryDecodes(path), c.size) << c.name;
        EXPECT_EQ(loader, c.size) << c.name;
        ExpectTheEstimateHolds(c.name, loader, EstimateReads(path));
        if (loader == kRefused)
            continue;
        const std::string bytes = PictureKit::CBitmapConverter::ReadFile(path);
        PictureKit::CBitmapConverter::Bitmap bitmap;
        converter.Decode(bytes, PictureKit::CBitmapConverter::Probe(bytes, path), qvl::IF_RGB, path, &bitmap);
        EXPECT_EQ(nullptr, FreeImage_GetThumbnail(bitmap.handle)) << c.name;
    }
}

// Bytes in memory that tell whether a reader reached into a range of them.
class WatchedSource : public fileheaders::MemorySource {
public:
    WatchedSource(const std::string& bytes, uint64_t from, uint64_t to)
        : fileheaders::MemorySource(bytes), m_from(from), m_to(to)
    {
    }
    uint64_t ReadAt(uint64_t at, void* to, uint64_t bytes) override
    {
        const uint64_t got = fileheaders::MemorySource::ReadAt(at, to, bytes);
        m_reached = m_reached || (at < m_to && at + got > m_from);
        return got;
    }
    bool Reached() const { return m_reached; }

private:
    uint64_t m_from, m_to;
    bool m_reached = false;
};

std::string Little(uint64_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += char(value >> (8 * i));
    return text;
}

// A little-endian TIFF directory entry of one value or of values elsewhere.
std::string Entry(unsigned tag, unsigned type, uint64_t count, uint64_t value)
{
    return Little(tag, 2) + Little(type, 2) + Little(count, 4) + Little(value, 4);
}

// A picture's size that the TIFF library, within the bound of a header's
// read, does not give (a directory of more than two million strips, whose
// tables take more than that bound) is read from the image library's header
// read, which decodes no thumbnail: here one of 16384 x 16384 pixels in the
// first sub-directory, whose bytes are never read.
TEST_F(HeaderTable, ATiffsSizeIsReadWithoutItsThumbnail)
{
    constexpr uint64_t kStrips = 2200000, kSide = 16384, kRows = 64;
    const std::string rows(kSide * kRows, '\0');
    std::string strip(compressBound(uLong(rows.size())), '\0');
    uLongf stripBytes = uLongf(strip.size());
    ASSERT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(strip.data()), &stripBytes,
                              reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 9));
    strip.resize(stripBytes);
    // The picture's one byte, which every strip holds, the tables of strips,
    // the two directories, the thumbnail's strip and bytes of nothing, which
    // the image library's search for a format's signature at a file's end
    // reads.
    constexpr uint64_t kThumbnailStrips = kSide / kRows;
    const uint64_t offsetsAt = 10, countsAt = offsetsAt + 2 * kStrips;
    const uint64_t thumbnailOffsetsAt = countsAt + 2 * kStrips;
    const uint64_t thumbnailCountsAt = thumbnailOffsetsAt + 4 * kThumbnailStrips;
    const uint64_t firstAt = thumbnailCountsAt + 4 * kThumbnailStrips;
    const uint64_t secondAt = firstAt + 2 + 10 * 12 + 4;
    const uint64_t stripAt = secondAt + 2 + 10 * 12 + 4;
    std::string tiff = "II*" + std::string(1, '\0') + Little(firstAt, 4) + std::string(2, '\0');
    for (uint64_t i = 0; i < kStrips; ++i)
        tiff += Little(8, 2);
    for (uint64_t i = 0; i < kStrips; ++i)
        tiff += Little(1, 2);
    for (uint64_t i = 0; i < kThumbnailStrips; ++i)
        tiff += Little(stripAt, 4);
    for (uint64_t i = 0; i < kThumbnailStrips; ++i)
        tiff += Little(strip.size(), 4);
    tiff += Little(10, 2) + Entry(256, 4, 1, 1) + Entry(257, 4, 1, kStrips) + Entry(258, 3, 1, 8) +
            Entry(259, 3, 1, 1) + Entry(262, 3, 1, 1) + Entry(273, 3, kStrips, offsetsAt) + Entry(277, 3, 1, 1) +
            Entry(278, 4, 1, 1) + Entry(279, 3, kStrips, countsAt) + Entry(330, 13, 1, secondAt) + Little(0, 4);
    tiff += Little(10, 2) + Entry(254, 4, 1, 1) + Entry(256, 4, 1, kSide) + Entry(257, 4, 1, kSide) +
            Entry(258, 3, 1, 8) + Entry(259, 3, 1, 8) + Entry(262, 3, 1, 1) +
            Entry(273, 4, kThumbnailStrips, thumbnailOffsetsAt) + Entry(277, 3, 1, 1) + Entry(278, 4, 1, kRows) +
            Entry(279, 4, kThumbnailStrips, thumbnailCountsAt) + Little(0, 4);
    ASSERT_EQ(stripAt, tiff.size());
    tiff += strip + std::string(4096, '\0');
    WatchedSource source(tiff, stripAt, stripAt + strip.size());
    fileheaders::LoadedShape shape;
    ASSERT_EQ(fileheaders::HeaderRead::Sized, fileheaders::ReadPictureShape(source, "tif", &shape));
    EXPECT_EQ(SizeText(1, kStrips), SizeText(shape.width, shape.height));
    EXPECT_FALSE(source.Reached());
}

// A file whose header holds no size that its loader finds is refused by the
// loader, and counts no more than a tab, never its own size on disk; one
// beyond the picture loaders' limit is refused unread.
TEST_F(HeaderTable, AFileTheLoaderRefusesCountsNothingOfItsOwnSize)
{
    const std::string plain = Saved(FIF_PNG, FIT_BITMAP, 24, 40, 30);
    const std::string refused = plain.substr(0, 8) + Chunk("PRVT", std::string(4 << 20, 'x')) + plain.substr(8);
    const std::string path = Write("refused.png", refused);
    ASSERT_EQ(LoaderReads(path), kRefused);
    const int fd = FileSystem::OpenRegularFile(path);
    ASSERT_GE(fd, 0);
    using fileheaders::Keeping;
    using fileheaders::LoaderKind;
    EXPECT_EQ(fileheaders::EstimateBytes(fd, "png", LoaderKind::Picture, Keeping::Shown), fileheaders::kTabBytes);
    EXPECT_EQ(fileheaders::EstimateBytes(fd, "png", LoaderKind::Picture, Keeping::Held), 0u);
    ::close(fd);

    // 600 MB, a picture's header at its start and nothing else written.
    const std::string large = File("large.png");
    {
        std::ofstream out(large, std::ios::binary);
        out << plain;
    }
    ASSERT_EQ(::truncate(large.c_str(), 600 << 20), 0);
    ASSERT_EQ(LoaderReads(large), kRefused);
    const fileheaders::FileShape shape = EstimateReads(large);
    EXPECT_EQ(shape.read, fileheaders::HeaderRead::NoSize);
    EXPECT_EQ(shape.fileBytes, uint64_t(600) << 20);
}

}  // namespace
