// The headset panel in process: real images of every sample type made by
// the image factory, real frame piles, and the real headset server over the
// emulated headset.
#include "HeadsetFeed.h"
#include "HeadsetPicture.h"
#include "OculusPlugin.h"

#include <Collection.h>
#include <FramePileFactory.h>
#include <ProxyDouble.h>
#include <ImageFactory.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qvl::Ref;

// An image whose sample k holds k * 37 + seed, of the sample's width.
Ref<qvl::IConstImage> Image(int width, int height, int format, int repres, int seed = 0)
{
    Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    Ref<qvl::IImage> image;
    EXPECT_EQ(images->CreateImage(width, height, format, repres, qvl::IO_TOPLEFT, image.OutParam()), 0);
    image->LockForWrite();
    auto* data = static_cast<unsigned char*>(image->GetData());
    // Every format other than grey and RGBA counts as three channels, which covers both RGB and
    // BGR.
    const int channels = format == qvl::IF_GRAY ? 1 : format == qvl::IF_RGBA ? 4 : 3;
    const int samples = width * height * channels;
    for (int k = 0; k < samples; ++k) {
        // Because 37 is odd, the low byte runs through all 256 values before it repeats, so a
        // shifted or swapped sample shows up in a comparison.
        const unsigned value = static_cast<unsigned>(k * 37 + seed);
        if (repres == qvl::IR_16U) {
            // The factor spreads the value into the high byte, the one that conversion keeps. For
            // k = 10 and seed 0, 370 * 251 = 92870 wraps to 27334, whose high byte is 106.
            const uint16_t wide = static_cast<uint16_t>(value * 251u);
            std::memcpy(data + k * 2, &wide, 2);
        } else if (repres == qvl::IR_8U) {
            // Samples of the wider types are left unwritten, as the tests only expect those images
            // to be refused.
            data[k] = static_cast<unsigned char>(value);
        }
    }
    image->Unlock();
    Ref<qvl::IConstImage> still;
    images->ToConstImage(image.Get(), still.OutParam());
    return still;
}

// What the headset should get for the image: 8-bit samples, grey spread to
// three channels, 16-bit samples by their high byte.
std::vector<unsigned char> Expected(int width, int height, int format, int repres, int seed = 0)
{
    const int channels = format == qvl::IF_GRAY ? 1 : format == qvl::IF_RGBA ? 4 : 3;
    std::vector<unsigned char> out;
    for (int k = 0; k < width * height * channels; ++k) {
        // This must stay the same formula as in Image, or every comparison of pixels fails.
        const unsigned value = static_cast<unsigned>(k * 37 + seed);
        const unsigned char sample = repres == qvl::IR_16U
                                         ? static_cast<unsigned char>(static_cast<uint16_t>(value * 251u) >> 8)
                                         : static_cast<unsigned char>(value);
        // A grey sample is written three times, so a 5 x 3 grey image gives 15 samples and 45
        // bytes.
        for (int copy = 0; copy < (channels == 1 ? 3 : 1); ++copy)
            out.push_back(sample);
    }
    return out;
}

TEST(HeadsetPicture, BringsEveryImageTo8BitSamplesOfThreeOrFourChannelsOrRefusesIt)
{
    // The sharesPixels column says whether the picture must point at the image's own data. That
    // holds only for 8-bit colour; grey and 16-bit images need a converted buffer.
    struct Case {
        const char* name;
        int format, repres;
        int result;
        GLenum glFormat;
        bool sharesPixels;
    } cases[] = {
        {"rgb8", qvl::IF_RGB, qvl::IR_8U, 0, GL_RGB, true},
        {"bgr8", qvl::IF_BGR, qvl::IR_8U, 0, GL_BGR, true},
        {"rgba8", qvl::IF_RGBA, qvl::IR_8U, 0, GL_RGBA, true},
        {"gray8", qvl::IF_GRAY, qvl::IR_8U, 0, GL_RGB, false},
        {"gray16", qvl::IF_GRAY, qvl::IR_16U, 0, GL_RGB, false},
        {"rgb16", qvl::IF_RGB, qvl::IR_16U, 0, GL_RGB, false},
        {"bgr16", qvl::IF_BGR, qvl::IR_16U, 0, GL_BGR, false},
        {"rgba16", qvl::IF_RGBA, qvl::IR_16U, 0, GL_RGBA, false},
        {"rgb32", qvl::IF_RGB, qvl::IR_32A, -11, 0, false},
        {"gray32", qvl::IF_GRAY, qvl::IR_32B, -11, 0, false},
        {"rgba64", qvl::IF_RGBA, qvl::IR_64, -11, 0, false},
    };
    // An RGB row of five pixels takes 15 bytes, so the packed comparison also covers rows whose
    // length is not a multiple of four.
    const int width = 5, height = 3;
    for (const Case& c : cases) {
        Ref<qvl::IConstImage> image = Image(width, height, c.format, c.repres);
        HeadsetPicture picture;
        ASSERT_EQ(PrepareHeadsetPicture(image.Get(), picture), c.result) << c.name;
        // A refused image has no picture to compare; its result code was the whole check.
        if (c.result < 0)
            continue;
        EXPECT_EQ(picture.format, c.glFormat) << c.name;
        EXPECT_EQ(picture.width, width) << c.name;
        EXPECT_EQ(picture.height, height) << c.name;
        EXPECT_EQ(picture.pixels == image->GetData(), c.sharesPixels) << c.name;
        const std::vector<unsigned char> expected = Expected(width, height, c.format, c.repres);
        EXPECT_EQ(0, std::memcmp(picture.pixels, expected.data(), expected.size())) << c.name;
        if (!c.sharesPixels) {
            EXPECT_EQ(picture.converted.size(), expected.size()) << c.name;
        }
    }
    // A null image has its own code, -4, distinct from the -11 of unsupported samples.
    HeadsetPicture none;
    EXPECT_EQ(PrepareHeadsetPicture(nullptr, none), -4);
}

TEST(HeadsetContract, IsNamedAlikeByTheServerAndThePanel)
{
    // The search is for the exact element text, so added spaces inside the element fail it. A
    // manifest that cannot be opened reads as empty text and fails as well.
    for (const char* manifest : {HEADSET_FEED_MANIFEST, HEADSET_PANEL_MANIFEST}) {
        std::ifstream file(manifest);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_NE(text.str().find(std::string("<contract>") + vk::oculus::kHeadsetFeedContract + "</contract>"),
                  std::string::npos)
            << manifest;
    }
}

// Joins the panel to a started headset server by setting the import by hand. Initialize is never
// called and no button is clicked: the tests call FeedFrame directly, which does not look at the
// enabled state.
class HeadsetPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("QVL_BIN_DIR");
        // The layer's folder has to be set before Start below; without the environment variable
        // the current directory is used.
        HeadsetLayer::SetFolder(bin != nullptr ? bin : ".");
        CHeadsetFeed::GetInstance(&server);
        COculusPlugin::GetInstance(&panel);
        // Server, panel and pile factory come from GetInstance and not from a constructor, so
        // imports set earlier are dropped before this test sets its own.
        panel->ReleaseImports();
        qvltest::SetImport(panel.Get(), "HeadsetFeed", static_cast<vk::oculus::IHeadsetFeed*>(server.Get()));
        vk::server::CFramePileFactory::GetInstance(&piles);
        Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        qvltest::SetImport(piles.Get(), "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
        ASSERT_EQ(server->Start(), 0);
    }
    void TearDown() override
    {
        // The server stops before the panel lets go of its reference to it.
        server->Stop();
        panel->ReleaseImports();
    }
    Ref<vk::server::IConstFramePile> Pair(qvl::IConstImage* left, qvl::IConstImage* right)
    {
        Ref<vk::server::IConstFramePile> pile;
        EXPECT_EQ(piles->CreateConstStereoStack(left, right, nullptr, pile.OutParam()), 0);
        return pile;
    }
    // Gives the bytes that an eye's image holds after the staged pictures have been applied. The
    // bytes are copied, so a later frame cannot change a result already taken.
    std::vector<unsigned char> Shown(int eye)
    {
        COculusViewerManager* manager = server->ViewerManager();
        // Stops the frame thread's taking of pictures: this thread takes them.
        manager->GetViewer()->setDone(true);
        manager->ApplyStagedFrames();
        osg::Image* image = manager->FrameImage(eye);
        return std::vector<unsigned char>(image->data(), image->data() + image->getTotalSizeInBytes());
    }

    Ref<CHeadsetFeed> server;
    Ref<COculusPlugin> panel;
    Ref<vk::server::CFramePileFactory> piles;
};

TEST_F(HeadsetPanel, HandsOneChannelAnd16BitPairsToTheHeadsetAs8BitPictures)
{
    // Different seeds for the two halves make swapped eyes fail the test. Each expected picture is
    // 64 * 48 * 3 = 9216 bytes, though the source has one channel.
    const int width = 64, height = 48;
    Ref<qvl::IConstImage> left = Image(width, height, qvl::IF_GRAY, qvl::IR_16U, 1);
    Ref<qvl::IConstImage> right = Image(width, height, qvl::IF_GRAY, qvl::IR_16U, 2);
    // The temporary pile lives until the end of the full statement, so the raw pointer stays valid
    // throughout the call.
    panel->FeedFrame(Pair(left.Get(), right.Get()).Get());
    EXPECT_EQ(Shown(0), Expected(width, height, qvl::IF_GRAY, qvl::IR_16U, 1));
    EXPECT_EQ(Shown(1), Expected(width, height, qvl::IF_GRAY, qvl::IR_16U, 2));
    EXPECT_EQ(server->ViewerManager()->FrameImage(0)->getPixelFormat(), static_cast<GLenum>(GL_RGB));
}

// A frame the headset cannot show is skipped with a check line: a pair whose
// halves differ in shape, a picture of samples it cannot show, an empty frame.
TEST_F(HeadsetPanel, SendsNoFrameThatIsEmptyOrAPairWhoseHalvesDifferOrWhoseSamplesItCannotShow)
{
    // The check column tells the two refusals apart: a difference in shape ends in the plain
    // condition check, unsupported samples in the failed-result check.
    struct Case {
        const char* name;
        int leftFormat, leftRepres, leftWidth;
        int rightFormat, rightRepres, rightWidth;
        const char* check;
    } cases[] = {
        {"narrower right", qvl::IF_RGB, qvl::IR_8U, 32, qvl::IF_RGB, qvl::IR_8U, 16, "QVL_ASSERT_AND_RETURN_IF"},
        {"fewer channels right", qvl::IF_RGBA, qvl::IR_8U, 32, qvl::IF_RGB, qvl::IR_8U, 32, "QVL_ASSERT_AND_RETURN_IF"},
        {"float left", qvl::IF_RGB, qvl::IR_32A, 32, qvl::IF_RGB, qvl::IR_8U, 32, "QVL_ASSERT_AND_RETURN_IF_FAILED"},
        {"double right", qvl::IF_RGB, qvl::IR_8U, 32, qvl::IF_RGB, qvl::IR_64, 32, "QVL_ASSERT_AND_RETURN_IF_FAILED"},
    };
    for (const Case& c : cases) {
        Ref<qvl::IConstImage> left = Image(c.leftWidth, 8, c.leftFormat, c.leftRepres);
        Ref<qvl::IConstImage> right = Image(c.rightWidth, 8, c.rightFormat, c.rightRepres);
        // The factory accepts mismatched halves, so the refusal under test is FeedFrame's own.
        Ref<vk::server::IConstFramePile> pair = Pair(left.Get(), right.Get());
        ::testing::internal::CaptureStdout();
        panel->FeedFrame(pair.Get());
        // Searching backwards from position 0 tests for a prefix. The added ": [" ends the macro's
        // name, so the plain check cannot be mistaken for the longer one ending in _FAILED.
        EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(std::string(c.check) + ": [", 0), 0u) << c.name;
        // Nothing reached the headset: it keeps its first picture size.
        Shown(0);
        // No case uses a width of 400, so a picture that got through would change this value.
        // Shown has to run first, or a staged picture would go unnoticed.
        EXPECT_EQ(server->ViewerManager()->FrameImage(0)->s(), 400) << c.name;
    }

    // A pile made from an empty collection has a count of 0 and stops at FeedFrame's count check,
    // before any image is asked for.
    Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    Ref<qvl::ICollection> none;
    ASSERT_EQ(collections->CreateCollection(none.OutParam()), 0);
    Ref<vk::server::IConstFramePile> empty;
    ASSERT_EQ(piles->CreateConstStackFromCollection(none.Get(), nullptr, empty.OutParam()), 0);
    ::testing::internal::CaptureStdout();
    panel->FeedFrame(empty.Get());
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("QVL_ASSERT_AND_RETURN_IF: [", 0), 0u);
}

}  // namespace
