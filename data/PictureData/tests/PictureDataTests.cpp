#include "BasicImage.h"
#include "ImageLoader.h"
#include "ImageSaver.h"

#include <CvReference.h>
#include <ImageFactory.h>
#include <JSONSerializerFactory.h>
#include <PictureKit.h>
#include <SimpleMapFactory.h>
#include <String.h>

#include <FixedProxy.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using qvl::Ref;

namespace {

using testing_support::FixedProxy;
using testing_support::ProxyOf;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class PictureDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = Env("QVL_TEST_OUTPUT");
        ASSERT_EQ(0, std::system(("mkdir -p '" + s_folder + "'").c_str()));
        s_truth.width = 7;
        s_truth.height = 3;
        s_truth.channels = 3;
        s_truth.sampleBytes = 1;
        for (int i = 0; i < 7 * 3 * 3; ++i)
            s_truth.bytes.push_back(uint8_t(i * 11 + 5));
        ASSERT_TRUE(cvref::Encode(s_truth, s_folder + "/picture.png"));

        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        Ref<qvl::StringFactory> strings;
        qvl::StringFactory::GetInstance(&strings);
        Ref<CJSONSerializerFactory> json;
        CJSONSerializerFactory::GetInstance(&json);
        json->SetImport("String", ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get());
        Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
        Ref<PictureKit::CPictureKit> kit;
        PictureKit::CPictureKit::GetInstance(&kit);
        kit->SetLibraryFolder(Env("QVL_BIN_DIR"));
        kit->SetImport("ImageFactory", ProxyOf(images.Get()).Get());
        kit->SetImport("SimpleMapFactory", ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());
        kit->SetImport("StringFactory", ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get());
        kit->SetImport("SerializerFactory", ProxyOf(static_cast<qvl::ISerializerFactory*>(json.Get())).Get());
        ASSERT_EQ(0, kit->OnImportsLoaded());
        Ref<vk::CImageLoader> loader;
        vk::CImageLoader::GetInstance(&loader);
        loader->SetImport("Image", ProxyOf(images.Get()).Get());
        loader->SetImport("ImageUtils", ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());
        Ref<vk::CImageSaver> saver;
        vk::CImageSaver::GetInstance(&saver);
        saver->SetImport("ImageUtils", ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());
    }

    static std::string s_folder;
    static cvref::Raw s_truth;
};
std::string PictureDataTest::s_folder;
cvref::Raw PictureDataTest::s_truth;

TEST_F(PictureDataTest, LoadsAPictureAsAnImageItemWithBottomUpRgbRows)
{
    Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    const std::string path = s_folder + "/picture.png";
    Ref<vk::IData> data;
    ASSERT_EQ(0, loader->LoadData(path.c_str(), data.OutParam()));
    Ref<qvl::IString> name, file;
    data->GetName(name.OutParam());
    EXPECT_STREQ("picture.png", name->GetString());
    Ref<vk::IFileData> fileData = qvl::QueryRef<vk::IFileData>(data.Get());
    fileData->GetFileName(file.OutParam());
    EXPECT_EQ(path, file->GetString());
    Ref<vk::IPictureData> picture = qvl::QueryRef<vk::IPictureData>(data.Get());
    Ref<qvl::IConstImage> image;
    ASSERT_EQ(0, picture->GetImage(image.OutParam()));
    EXPECT_EQ(qvl::IO_BOTTOMLEFT, image->GetOrientation());
    const uint8_t* pixels = static_cast<const uint8_t*>(image->GetData());
    // First buffer row: the picture's bottom row, red first.
    const uint8_t* bottom = &s_truth.bytes[2 * 7 * 3];
    EXPECT_EQ(bottom[2], pixels[0]);
    EXPECT_EQ(bottom[1], pixels[1]);
    EXPECT_EQ(bottom[0], pixels[2]);
    Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(data.Get());
    Ref<qvl::ISimpleMap> metadata;
    EXPECT_EQ(0, container->GetMetadata(metadata.OutParam()));
    EXPECT_TRUE(metadata);
    Ref<vk::IData> none;
    EXPECT_LT(loader->LoadData((s_folder + "/missing.png").c_str(), none.OutParam()), 0);
}

TEST_F(PictureDataTest, SavingToBmpKeepsThePictureWhenMetadataCannotGoThere)
{
    Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    Ref<vk::IData> data;
    ASSERT_EQ(0, loader->LoadData((s_folder + "/picture.png").c_str(), data.OutParam()));
    Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(data.Get());
    Ref<qvl::ISimpleMap> metadata;
    container->GetMetadata(metadata.OutParam());
    metadata->SetString("VK/1.0\\Note", "kept");
    Ref<vk::CImageSaver> saver;
    vk::CImageSaver::GetInstance(&saver);
    for (const char* name : {"saved.bmp", "saved.png"}) {
        const std::string path = s_folder + "/" + name;
        ASSERT_EQ(0, saver->SaveData(path.c_str(), data.Get())) << name;
        cvref::Raw written;
        ASSERT_TRUE(cvref::Decode(path, &written));
        EXPECT_TRUE(written.bytes == s_truth.bytes) << name;
    }
    Ref<vk::IData> reloaded;
    ASSERT_EQ(0, loader->LoadData((s_folder + "/saved.png").c_str(), reloaded.OutParam()));
    Ref<qvl::ISimpleMap> back;
    qvl::QueryRef<vk::IMetadataContainer>(reloaded.Get())->GetMetadata(back.OutParam());
    Ref<qvl::IString> note;
    ASSERT_GE(back->GetString("VK/1.0\\Note", note.OutParam()), 0);
    EXPECT_STREQ("kept", note->GetString());
    EXPECT_EQ(qvl::STATUS_PRECONDITION, saver->SaveData(nullptr, data.Get()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, saver->SaveData("x.png", nullptr));
}

}  // namespace
