// Without the JPEG libraries beside the program every JPEG read fails: the
// utilities say once, when they start, which library is missing and in which
// folder they looked for it.
#include "PictureKitSuite.h"

#include <FixedProxy.h>
#include <ServiceTestDoubles.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

TEST_F(JpegLibraries, AMissingLibraryIsNamedOnceWithItsFolder)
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

        // Two reads, as a user opening two pictures: the reason is given once.
        for (int read = 0; read < 2; ++read) {
            Ref<qvl::IImage> image;
            Ref<qvl::ISimpleMap> metadata;
            const int result =
                s_kit->ReadImageWithFactory(File("pictures/colour.jpg").c_str(), nullptr, image.OutParam(),
                                            metadata.OutParam(), qvl::IF_RGB, qvl::IO_TOPLEFT);
            EXPECT_EQ(result < 0, c.missing != nullptr) << result;
        }

        const std::vector<svctest::LogEntry> problems = Problems(*logger);
        if (c.missing == nullptr) {
            EXPECT_TRUE(problems.empty());
        } else {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].level, 4);
            EXPECT_NE(problems[0].message.find(std::string("\"") + c.missing + "\""), std::string::npos)
                << problems[0].message;
            EXPECT_NE(problems[0].message.find("\"" + c.folder + "\""), std::string::npos) << problems[0].message;
        }
        s_kit->OnShutdown();
        s_kit->ReleaseImports();
    }
}

}  // namespace
