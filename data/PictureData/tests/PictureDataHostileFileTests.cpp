// The picture loaders over files that only pretend to be pictures: each is
// refused with a failure (the caller then reports "Cannot load file"), never
// a crash or a hang; pictures under names that are no UTF-8 text and
// palette pictures of 1 and 4 bits open.
#include "ImageLoader.h"
#include "PictureLoadersWiring.h"
#include "StereoImageLoader.h"

#include <ImageFactory.h>
#include <PictureKit.h>
#include <PictureKitWiring.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <vk/IPictureData.h>

#include <FixedProxy.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using qvl::Ref;

namespace {

using qvltest::Env;
using testing_support::ProxyOf;

class PictureLoadersOnHostileFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_scratch = std::make_unique<qvltest::ScratchFolder>("picturedata-hostile");
        const std::string script = Env("QVL_SOURCE_DIR") + "/data/PictureKit/tests/picture_files.py";
        ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + script + "' '" + s_scratch->String() + "'").c_str()));
        picturedatatest::WirePictureLoaders(nullptr);
    }
    static void TearDownTestSuite() { s_scratch.reset(); }

    static std::string File(const std::string& name) { return (*s_scratch / name).string(); }
    static int LoadImage(const std::string& path, Ref<vk::IData>* data)
    {
        Ref<vk::CImageLoader> loader;
        vk::CImageLoader::GetInstance(&loader);
        return loader->LoadData(path.c_str(), data->OutParam());
    }
    static int LoadPair(const std::string& path, Ref<vk::IData>* data)
    {
        Ref<vk::CStereoImageLoader> loader;
        vk::CStereoImageLoader::GetInstance(&loader);
        return loader->LoadData(path.c_str(), data->OutParam());
    }

    static std::unique_ptr<qvltest::ScratchFolder> s_scratch;
};
std::unique_ptr<qvltest::ScratchFolder> PictureLoadersOnHostileFiles::s_scratch;

TEST_F(PictureLoadersOnHostileFiles, ForeignContentHugeHeadersAndPipesAreRefused)
{
    ASSERT_EQ(0, mkfifo(File("pipe.png").c_str(), 0600));
    ASSERT_EQ(0, mkfifo(File("pipe.jps").c_str(), 0600));
    for (const char* name : {"psd.png", "psd.tif", "psd.bmp", "xpm.png", "xpm.tif", "xpm.bmp", "ppm.png", "huge.png",
                             "huge.tif", "huge.jpg", "pipe.png"}) {
        Ref<vk::IData> data;
        EXPECT_GT(0, LoadImage(File(name), &data)) << name;
        EXPECT_FALSE(data) << name;
    }
    for (const char* name : {"psd.pns", "xpm.pns", "huge.pns", "huge.jps", "pipe.jps"}) {
        Ref<vk::IData> data;
        EXPECT_GT(0, LoadPair(File(name), &data)) << name;
        EXPECT_FALSE(data) << name;
    }
    // A healthy picture of an advertised format under another one's name
    // is no pretence: it opens by its content.
    Ref<vk::IData> data;
    EXPECT_EQ(0, LoadImage(File("png.bmp"), &data));
    EXPECT_TRUE(data);
}

// The pixels read, but Exiv2 cannot read the damaged text chunk: a picture
// whose metadata cannot be read opens as nothing.
TEST_F(PictureLoadersOnHostileFiles, APictureWhoseMetadataCannotBeReadDoesNotOpen)
{
    const struct {
        const char* how;
        int (*load)(const std::string&, Ref<vk::IData>*);
        std::string path;
    } cases[] = {
        {"picture", &LoadImage, File("damaged_text.png")},
        {"stereo pair", &LoadPair, File("damaged_text.pns")},
    };
    for (const auto& c : cases) {
        Ref<vk::IData> data;
        EXPECT_EQ(qvl::STATUS_FAIL, c.load(c.path, &data)) << c.how;
        EXPECT_FALSE(data) << c.how;
    }
}

// Palette pictures of fewer than 8 bits are not read; those of 8 bits are.
TEST_F(PictureLoadersOnHostileFiles, PalettePicturesOfEightBitsAndNamesThatAreNoUtf8Open)
{
    for (const char* name : {"palette1.png", "palette4.png", "palette1.bmp", "palette4.bmp"}) {
        Ref<vk::IData> data;
        EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, LoadImage(File(name), &data)) << name;
        EXPECT_FALSE(data) << name;
    }
    Ref<vk::IData> data;
    ASSERT_EQ(0, LoadImage(File("palette8.bmp"), &data));
    Ref<vk::IPictureData> picture = qvl::QueryRef<vk::IPictureData>(data.Get());
    ASSERT_TRUE(picture);
    Ref<qvl::IConstImage> image;
    ASSERT_EQ(0, picture->GetImage(image.OutParam()));
    EXPECT_EQ(9, image->GetWidth());
    EXPECT_EQ(qvl::IF_RGB, image->GetFormat());
    EXPECT_EQ(qvl::IR_8U, image->GetRepres());
    const std::string strange = File("caf\xe9-\xff.png");
    std::filesystem::copy_file(File("rgb8.png"), strange);
    Ref<vk::IData> single;
    EXPECT_EQ(0, LoadImage(strange, &single));
    const std::string strangePair = File("caf\xe9-\xff.pns");
    std::filesystem::copy_file(File("pair16.pns.png"), strangePair);
    Ref<vk::IData> pair;
    EXPECT_EQ(0, LoadPair(strangePair, &pair));
}

}  // namespace
