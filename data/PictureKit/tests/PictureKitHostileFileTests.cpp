// Files that only pretend to be pictures: other formats behind picture
// extensions, headers that claim sizes no data backs, pipes named like
// pictures, and names that are no UTF-8 text. Each must be refused (or, for
// the name, read) without a crash, a hang or a runaway allocation.
#include "BitmapConverter.h"
#include "PictureKitSuite.h"
#include "PictureKit.h"
#include "QvlException.h"

#include <BoundedChild.h>
#include <ServiceTestDoubles.h>
#include <ImageFactory.h>
#include <PictureKitWiring.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <FileHeaders/FileShape.h>
#include <PictureKit/PictureLimits.h>
#include <gtest/gtest.h>
#include <qvl/utils/FileSystem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using PictureKit::CBitmapConverter;
using PictureKit::CPictureKit;
using qvl::Ref;

namespace {

using qvltest::Env;

class HostileFiles : public picturekittest::PictureKitSuite {
protected:
    static void SetUpTestSuite()
    {
        MakeFolder("picturekit-hostile");
        const std::string script = Env("QVL_SOURCE_DIR") + "/data/PictureKit/tests/picture_files.py";
        ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + script + "' '" + s_folder + "'").c_str()));
        WireKit();
    }
    // The message of the probe's refusal after the place it names, "" when
    // it accepts the file.
    static std::string ProbeMessage(const std::string& path)
    {
        try {
            CBitmapConverter::Probe(CBitmapConverter::ReadFile(path), path);
        } catch (const PictureKit::CQvlException& e) {
            EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, e.Status()) << path;
            const std::string text = e.what();
            return text.substr(std::min(text.find("Cannot"), text.size()));
        }
        return std::string();
    }
    // Every way in: the plain read, the read with metadata, the pair read.
    static void ExpectEveryReadRefuses(const std::string& path)
    {
        Ref<qvl::IImage> image, left, right;
        Ref<qvl::ISimpleMap> metadata;
        EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, s_kit->ReadImage(path.c_str(), image.OutParam(), qvl::IF_RGB, 0))
            << path;
        EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE,
                  s_kit->ReadImageWithFactory(path.c_str(), nullptr, image.OutParam(), metadata.OutParam(),
                                              qvl::IF_RGBA, qvl::IO_TOPLEFT))
            << path;
        EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE,
                  s_kit->ReadSideBySideImage(path.c_str(), left.OutParam(), right.OutParam(), qvl::IF_BGR, 0))
            << path;
        EXPECT_FALSE(image);
        EXPECT_FALSE(left);
        EXPECT_FALSE(right);
    }
    // The plain read, in a child under the program's memory limit: refused,
    // and at a small peak, so that nothing was allocated for the claim.
    static void ExpectRefusedWithinBounds(const std::string& path)
    {
        const qvltest::ChildOutcome outcome = qvltest::RunBounded([&] {
            Ref<qvl::IImage> image;
            return s_kit->ReadImage(path.c_str(), image.OutParam(), qvl::IF_RGB, 0) == PictureKit::PK_UNREADABLE_IMAGE
                       ? 0
                       : 1;
        });
        ASSERT_TRUE(outcome.exited) << path << ": " << outcome.What();
        EXPECT_EQ(0, outcome.code) << path;
        if (qvltest::kMemoryIsMeasurable) {
            EXPECT_LT(outcome.peakKiB, 256 << 10) << path << ": " << outcome.What();
        }
    }
};

TEST_F(HostileFiles, OtherFormatsBehindPictureNamesAreRefusedUnread)
{
    // Damaged PSD and XPM data would reach readers that are not built for
    // data from anywhere; a healthy picture of a format that no loader
    // advertises is refused as well, under its own name and a picture's.
    for (const char* name : {"psd.png", "psd.tif", "psd.bmp", "psd.pns", "xpm.png", "xpm.tif", "xpm.bmp", "xpm.pns",
                             "ppm.ppm", "ppm.png"}) {
        EXPECT_EQ("Cannot read image from \"" + File(name) + "\".", ProbeMessage(File(name)));
        ExpectEveryReadRefuses(File(name));
    }
}

TEST_F(HostileFiles, AnAdvertisedFormatIsReadByItsContentWhateverItsName)
{
    // A healthy picture of one advertised format behind the extension of
    // another, or of none, reads as the picture it is; camera raw files are
    // TIFF files inside, read as such.
    struct Case {
        const char* name;
        const char* same;
    };
    std::filesystem::copy_file(File("rgb8.tif"), File("camera.dng"), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(File("rgb8.png"), File("png.dat"), std::filesystem::copy_options::overwrite_existing);
    for (const Case& c :
         {Case{"rgb8.png", "rgb8.png"}, Case{"png.bmp", "rgb8.png"}, Case{"png.dat", "rgb8.png"},
          Case{"rgb8.bmp", "rgb8.bmp"}, Case{"bmp.gif", "rgb8.bmp"}, Case{"rgb8.tif", "rgb8.tif"},
          Case{"camera.dng", "rgb8.tif"}, Case{"colour.jpg", "colour.jpg"}, Case{"palette8.bmp", "palette8.bmp"}}) {
        EXPECT_EQ("", ProbeMessage(File(c.name))) << c.name;
        Ref<qvl::IImage> image, same;
        ASSERT_EQ(0, s_kit->ReadImage(File(c.name).c_str(), image.OutParam(), qvl::IF_RGB, 0)) << c.name;
        ASSERT_EQ(0, s_kit->ReadImage(File(c.same).c_str(), same.OutParam(), qvl::IF_RGB, 0)) << c.same;
        ASSERT_EQ(same->GetHeight() * same->GetStride(), image->GetHeight() * image->GetStride()) << c.name;
        image->LockForRead();
        same->LockForRead();
        EXPECT_EQ(0, std::memcmp(same->GetConstData(), image->GetConstData(),
                                 size_t(same->GetHeight()) * size_t(same->GetStride())))
            << c.name;
        same->Unlock();
        image->Unlock();
    }
}

TEST_F(HostileFiles, HeadersClaimingHugeSizesAreRefusedByTheOneLimit)
{
    struct Case {
        const char* name;
        const char* size;
    };
    const Case cases[] = {{"huge.png", "65535 x 65535"},   {"huge.pns", "65535 x 65535"},
                          {"huge.tif", "100000 x 100000"}, {"huge.jps", "65500 x 65500"},
                          {"huge.jpg", "65500 x 65500"},   {"huge-frame.jpg", "65500 x 65500"}};
    for (const Case& c : cases) {
        EXPECT_EQ("Cannot read image from \"" + File(c.name) + "\": its " + c.size +
                      " pixels are more than the limit of " + std::to_string(PictureKit::kMaxPicturePixels) + ".",
                  ProbeMessage(File(c.name)));
        ExpectEveryReadRefuses(File(c.name));
    }
}

// A picture just under the pixel limit whose 16-bit samples, kept beside
// the picture shown of them, would take gigabytes: refused before its
// pixels are decoded, by every way in.
TEST_F(HostileFiles, SixteenBitPicturesAreBoundedByTheMemoryOfTheWholeRoad)
{
    const std::string path = File("big16.dng");
    const std::string message = ProbeMessage(path);
    EXPECT_EQ(0u,
              message.find("Cannot read image from \"" + path + "\": its 16384 x 16383 pixels of 48 bits would take "))
        << message;
    EXPECT_NE(std::string::npos, message.find(" MiB to read and show, more than the limit of 1024 MiB.")) << message;
    ExpectEveryReadRefuses(path);
    ExpectRefusedWithinBounds(path);
}

// A picture of 10 x 10 pixels whose one tile claims 65536 x 65536 pixels:
// the TIFF reader would allocate and clear the whole tile (8 GiB) before it
// read a byte of it. The tile is measured from the file and refused by every
// way in; tiles far larger than their picture, as libvips writes them, are
// still read.
TEST_F(HostileFiles, TilesLargerThanTheRoadAllowsAreRefusedBeforeTheyAreAllocated)
{
    const std::string path = File("tile-huge.tif");
    EXPECT_EQ("Cannot read image from \"" + path +
                  "\": a tile of 65536 x 65536 pixels of 16 bits would take 8192 MiB to read, more than its picture "
                  "of 10 x 10 pixels leaves of the limit of 1024 MiB.",
              ProbeMessage(path));
    ExpectEveryReadRefuses(path);
    ExpectRefusedWithinBounds(path);
    Ref<qvl::IImage> tiled, stripped;
    ASSERT_EQ(0, s_kit->ReadImage(File("tiled16.tif").c_str(), tiled.OutParam(), qvl::IF_RGB, 0));
    ASSERT_EQ(0, s_kit->ReadImage(File("rgb16.tif").c_str(), stripped.OutParam(), qvl::IF_RGB, 0));
    ASSERT_EQ(stripped->GetWidth(), tiled->GetWidth());
    ASSERT_EQ(stripped->GetHeight(), tiled->GetHeight());
    tiled->LockForRead();
    stripped->LockForRead();
    EXPECT_EQ(0, std::memcmp(tiled->GetConstData(), stripped->GetConstData(),
                             size_t(tiled->GetStride()) * size_t(tiled->GetHeight())));
    tiled->Unlock();
    stripped->Unlock();
}

// A picture of one bit per sample that declares eight samples a pixel: the
// image reader asserted on such a file and took the program down. It is
// refused by every way in, also when its photometric field is one libtiff
// ignores.
TEST_F(HostileFiles, OneBitPicturesOfSeveralSamplesAreRefused)
{
    const std::string path = File("bilevel-many-samples.tif");
    EXPECT_EQ("Cannot read image from \"" + path + "\": a picture of one bit per sample has no 8 samples per pixel.",
              ProbeMessage(path));
    ExpectEveryReadRefuses(path);
    const std::string ignored = File("bilevel-many-samples-no-photometric.tif");
    EXPECT_NE(std::string::npos, ProbeMessage(ignored).find("has no 8 samples per pixel")) << ProbeMessage(ignored);
}

// XMP packets that Exiv2 took minutes to parse: they are measured from the
// file's structure and left out, and the log says so; the picture and the
// device readers' metadata still come, and no metadata is written into such
// a file, which stays as it was.
TEST_F(HostileFiles, XmpPacketsPastTheLimitsAreLeftOutAndToldInTheLog)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    const std::string manyProperties =
        "its XMP packet of 50000 properties is more than the 5000 properties that are read.";
    const struct {
        const char* name;
        std::string reason;
    } cases[] = {
        {"xmp-many.png", manyProperties},
        {"xmp-many.tif", manyProperties},
        {"xmp-long.png", "bytes is more than the 2097152 bytes that are read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(c.name);
        logger->entries.clear();
        Ref<qvl::IImage> image;
        Ref<qvl::ISimpleMap> metadata, alone;
        ASSERT_EQ(0, s_kit->ReadImageWithFactory(path.c_str(), nullptr, image.OutParam(), metadata.OutParam(),
                                                 qvl::IF_RGB, qvl::IO_TOPLEFT));
        EXPECT_TRUE(metadata);
        EXPECT_EQ(0, s_kit->ReadImageMetadata(path.c_str(), alone.OutParam()));
        EXPECT_TRUE(alone);
        int told = 0;
        for (const svctest::LogEntry& entry : logger->entries) {
            const std::string& text = entry.message;
            if (text.rfind("The XMP and EXIF metadata of \"" + path + "\" are left out: its XMP packet of ", 0) == 0 &&
                text.size() > c.reason.size() &&
                text.compare(text.size() - c.reason.size(), c.reason.size(), c.reason) == 0) {
                EXPECT_EQ(4, entry.level);
                ++told;
            }
        }
        EXPECT_EQ(2, told);
        const std::string before = qvltest::ReadFile(path);
        Ref<qvl::ISimpleMap> written = alone;
        written->SetString("VK/1.0\\Name", "x");
        EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, s_kit->WriteImageMetadata(path.c_str(), written.Get()));
        EXPECT_EQ(before, qvltest::ReadFile(path));
    }
    s_kit->SetImport("Logger", nullptr);
}

// Pipes, folders and devices named like pictures, and names that are no
// picture file at all: each is refused, a pipe without waiting for a
// writer, and the log line, which a user reads in its box, says why in
// plain words.
TEST_F(HostileFiles, PipesAndFoldersNamedLikePicturesAreRefusedWithoutWaiting)
{
    // No writer ever comes: an open that waited for one would hang here.
    const std::string pipe = File("pipe.png");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    const std::string folder = File("folder.jpg");
    std::filesystem::create_directory(folder);
    const std::string empty = File("empty.png");
    std::ofstream(empty, std::ios::binary).close();
    // 600 MiB, no byte of it written.
    const std::string large = File("large.jpg");
    std::filesystem::copy_file(File("colour.jpg"), large, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(0, ::truncate(large.c_str(), off_t(600) << 20));
    const std::string special = "it is not a regular file but ";
    const struct {
        std::string path;
        std::string reason;
        bool special;
    } cases[] = {
        {pipe, special + "a FIFO", true},
        {folder, special + "a folder", true},
        {"/dev/zero", special + "a device", true},
        {"/dev/null", special + "a device", true},
        {large, "its 600 MiB are more than a picture file may hold (512 MiB)", false},
        {empty, "it is empty", false},
        {File("missing.bmp"), "it does not exist", false},
    };
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    for (const auto& c : cases) {
        const std::string refusal = "Cannot read image from \"" + c.path + "\": " + c.reason + ".";
        EXPECT_EQ(refusal, ProbeMessage(c.path));
        logger->entries.clear();
        ExpectEveryReadRefuses(c.path);
        ASSERT_EQ(3u, logger->entries.size()) << c.path;
        for (const svctest::LogEntry& entry : logger->entries) {
            EXPECT_EQ(qvl::LOG_ERROR, entry.level);
            EXPECT_EQ(refusal, entry.message);
        }
        if (c.special) {
            Ref<qvl::ISimpleMap> metadata;
            EXPECT_GT(0, s_kit->ReadImageMetadata(c.path.c_str(), metadata.OutParam())) << c.path;
        }
    }
    s_kit->SetImport("Logger", nullptr);
}

// A TIFF's thumbnails, which the TIFF reader decodes in full beside the
// picture even for its header: a sub-directory of 16384 x 16384 pixels (256
// MiB), the same as the next page of a file with EXIF data, and a JPEG in
// its Photoshop resources. No reading decodes them: the header is read
// within a small peak, the picture is read as the same picture without its
// thumbnail, and the estimate finds its size.
TEST_F(HostileFiles, ThumbnailsBesideATiffsPictureAreNotDecoded)
{
    CBitmapConverter converter;
    converter.Build();
    Ref<qvl::IImage> plain;
    ASSERT_EQ(0, s_kit->ReadImage(File("thumbless.tif").c_str(), plain.OutParam(), qvl::IF_RGB, 0));
    for (const char* name : {"thumbnail-subifd.tif", "thumbnail-exif.tif", "thumbnail-photoshop.tif"}) {
        SCOPED_TRACE(name);
        const std::string path = File(name);
        const std::string bytes = CBitmapConverter::ReadFile(path);
        FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
        if (qvltest::kMemoryIsMeasurable) {
            const qvltest::ChildOutcome header = qvltest::RunBounded([&] {
                CBitmapConverter::Probe(bytes, path);
                return 0;
            });
            ASSERT_TRUE(header.exited) << header.What();
            EXPECT_LT(header.peakKiB, 256 << 10) << header.What();
        }
        ASSERT_NO_THROW(format = CBitmapConverter::Probe(bytes, path));
        CBitmapConverter::Bitmap bitmap;
        converter.Decode(bytes, format, qvl::IF_RGB, path, &bitmap);
        EXPECT_EQ(nullptr, FreeImage_GetThumbnail(bitmap.handle));
        Ref<qvl::IImage> image;
        ASSERT_EQ(0, s_kit->ReadImage(path.c_str(), image.OutParam(), qvl::IF_RGB, 0));
        ASSERT_EQ(16, image->GetWidth());
        ASSERT_EQ(16, image->GetHeight());
        image->LockForRead();
        plain->LockForRead();
        EXPECT_EQ(0, std::memcmp(plain->GetConstData(), image->GetConstData(),
                                 size_t(plain->GetStride()) * size_t(plain->GetHeight())));
        plain->Unlock();
        image->Unlock();
        const int fd = FileSystem::OpenRegularFile(path);
        ASSERT_GE(fd, 0);
        const fileheaders::FileShape shape = fileheaders::ReadFileShape(fd, "tif", fileheaders::LoaderKind::Picture);
        ::close(fd);
        EXPECT_EQ(fileheaders::HeaderRead::Sized, shape.read);
        EXPECT_EQ(16u, shape.shape.width);
        EXPECT_EQ(16u, shape.shape.height);
    }
}

// A camera raw file is read as the picture that its decoder gives: one whose
// DefaultScale stretches its sensor of 2100 x 2000 pixels to 2100 x 20000
// is refused by the road's limit before anything is decoded, and so is one
// whose embedded preview, which the raw reader reads beside the picture, is
// a JPEG whose header read allocates for its whole frame.
TEST_F(HostileFiles, CameraRawFilesAreBoundedByWhatTheirDecoderGives)
{
    const std::string stretched = File("stretched.dng");
    EXPECT_EQ("Cannot read image from \"" + stretched +
                  "\": its 2100 x 20000 pixels of 48 bits would take 1041 MiB to read and show, more than the limit "
                  "of 1024 MiB.",
              ProbeMessage(stretched));
    const std::string preview = File("huge-preview.dng");
    const std::string message = ProbeMessage(preview);
    EXPECT_EQ(0u, message.find("Cannot read image from \"" + preview +
                               "\": its embedded preview of 65500 x 65500 pixels would take "))
        << message;
    EXPECT_NE(std::string::npos,
              message.find(" MiB to read beside it, more than its picture of 64 x 32 pixels leaves of the limit of "
                           "1024 MiB."))
        << message;
    for (const std::string& path : {stretched, preview}) {
        ExpectEveryReadRefuses(path);
        ExpectRefusedWithinBounds(path);
    }
}

TEST_F(HostileFiles, NamesThatAreNoUtf8OpenAsPictures)
{
    for (const char* name : {"rgb8.png", "rgb8.tif", "colour.jpg", "rgb8.bmp"}) {
        const std::string ext = std::filesystem::path(name).extension().string();
        const std::string strange = File(std::string("caf\xe9-\xff\xfe") + ext);
        std::filesystem::copy_file(File(name), strange);
        Ref<qvl::IImage> image, byName, left, right;
        ASSERT_EQ(0, s_kit->ReadImage(strange.c_str(), image.OutParam(), qvl::IF_RGB, 0)) << name;
        ASSERT_EQ(0, s_kit->ReadImage(File(name).c_str(), byName.OutParam(), qvl::IF_RGB, 0)) << name;
        EXPECT_EQ(byName->GetWidth(), image->GetWidth()) << name;
        Ref<qvl::ISimpleMap> metadata;
        EXPECT_EQ(0, s_kit->ReadImageWithFactory(strange.c_str(), nullptr, image.OutParam(), metadata.OutParam(),
                                                 qvl::IF_RGB, 0))
            << name;
        EXPECT_TRUE(metadata) << name;
    }
}

}  // namespace
