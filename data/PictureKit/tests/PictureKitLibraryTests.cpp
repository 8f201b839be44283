// Without the JPEG libraries beside the program every JPEG read fails, and
// the missing library is not reported by text. What libtiff says while a
// TIFF is read goes to the log, not to the console.
#include "PictureKitSuite.h"

#include <FixedProxy.h>
#include <ServiceTestDoubles.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvl::Ref;

constexpr const char* kConsequence = "JPEG pictures cannot be read";

class JpegLibraries : public picturekittest::PictureKitSuite {
protected:
    static void SetUpTestSuite()
    {
        MakeFolder("picturekit-libraries");
        const std::string script = qvltest::Env("QVL_SOURCE_DIR") + "/data/PictureKit/tests/picture_files.py";
        ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + script + "' '" + File("pictures") + "'").c_str()));
    }
    // The entries that tell why JPEG pictures cannot be read.
    static std::vector<svctest::LogEntry> Problems(const svctest::CRecordingLogger& logger)
    {
        std::vector<svctest::LogEntry> found;
        for (const svctest::LogEntry& entry : logger.entries)
            if (entry.message.find(kConsequence) != std::string::npos)
                found.push_back(entry);
        return found;
    }
};

TEST_F(JpegLibraries, AMissingLibraryFailsEveryJpegReadWithoutAWord)
{
    const std::string bin = qvltest::Env("QVL_BIN_DIR");
    // A folder with the codec but not the extra-data container it needs.
    const std::string codecOnly = File("codec-only");
    fs::create_directories(codecOnly);
    fs::create_symlink(bin + "/libJpgSerializer.so", codecOnly + "/libJpgSerializer.so");
    const std::string empty = File("empty");
    fs::create_directories(empty);

    struct Case {
        const char* name;
        std::string folder;
        const char* missing;  // null: both libraries are there
    };
    const Case cases[] = {
        {"nothing beside the program", empty, "libJpgSerializer.so"},
        {"the codec alone", codecOnly, "libSideDataCodec.so"},
        {"both libraries", bin, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
        PictureKit::CPictureKit::GetInstance(&s_kit);
        s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
        ASSERT_EQ(0, testing_support::WirePictureKit(s_kit.Get(),
                                                     Ref<qvl::IImageFactory>(new qvl::ImageFactory()).Get(), c.folder));

        // Two reads, as a user opening two pictures.
        for (int read = 0; read < 2; ++read) {
            Ref<qvl::IImage> image;
            Ref<qvl::ISimpleMap> metadata;
            const int result =
                s_kit->ReadImageWithFactory(File("pictures/colour.jpg").c_str(), nullptr, image.OutParam(),
                                            metadata.OutParam(), qvl::IF_RGB, qvl::IO_TOPLEFT);
            EXPECT_EQ(result < 0, c.missing != nullptr) << result;
        }
        // The read's failure is the reader's call, told as the wrapper tells
        // every failure.
        if (c.missing != nullptr) {
            ASSERT_FALSE(logger->entries.empty());
            EXPECT_TRUE(picturekittest::EndsWith(
                logger->entries.back().message,
                ". Failed call \"reader->ReadAllJPG(path, map.Get(), \"\", &width, &height, &bytesPerPixel, pixels)\"."))
                << logger->entries.back().message;
        }

        // A library that fails to load is not reported by text.
        EXPECT_TRUE(Problems(*logger).empty());
        s_kit->OnShutdown();
        s_kit->ReleaseImports();
    }
}

class TiffMessages : public picturekittest::PictureKitSuite {
protected:
    static void SetUpTestSuite()
    {
        MakeFolder("picturekit-tiff");
        const std::string script = qvltest::Env("QVL_SOURCE_DIR") + "/data/PictureKit/tests/picture_files.py";
        ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + script + "' '" + File("pictures") + "'").c_str()));
    }
};

// The image library asks libtiff for every tag it knows of, and libtiff
// answers each one that the file lacks as an internal error: those lines go
// to the log at the debug level; a file that libtiff cannot read leaves its
// reason in the log. Nothing reaches the console.
TEST_F(TiffMessages, LibtiffsMessagesGoToTheLogNotTheConsole)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    PictureKit::CPictureKit::GetInstance(&s_kit);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    ASSERT_EQ(0, testing_support::WirePictureKit(s_kit.Get(), Ref<qvl::IImageFactory>(new qvl::ImageFactory()).Get(),
                                                 qvltest::Env("QVL_BIN_DIR")));
    // A TIFF cut short after its first directory's entries.
    {
        std::ifstream whole(File("pictures/rgb16.tif"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream(File("cut.tif"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }

    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    Ref<qvl::IImage> image;
    const int whole =
        s_kit->ReadImage(File("pictures/rgb16.tif").c_str(), image.OutParam(), qvl::IF_RGB, qvl::IO_TOPLEFT);
    Ref<qvl::IImage> cut;
    s_kit->ReadImage(File("cut.tif").c_str(), cut.OutParam(), qvl::IF_RGB, qvl::IO_TOPLEFT);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, whole);
    EXPECT_EQ(std::string::npos, errors.find("TIFF")) << errors;
    EXPECT_EQ(std::string::npos, printed.find("TIFF")) << printed;

    size_t unknownTags = 0, unknownTagsAboveDebug = 0, otherErrors = 0;
    for (const svctest::LogEntry& entry : logger->entries) {
        if (entry.message.find("unknown tag") != std::string::npos) {
            ++unknownTags;
            unknownTagsAboveDebug += entry.level > 2;
        } else if (entry.message.find("libtiff error: ") != std::string::npos) {
            ++otherErrors;
        }
    }
    EXPECT_GT(unknownTags, 0u);
    EXPECT_EQ(0u, unknownTagsAboveDebug);
    EXPECT_GT(otherErrors, 0u) << "the cut file's reason";
    s_kit->OnShutdown();
    s_kit->ReleaseImports();
}

}  // namespace
