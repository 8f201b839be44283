// The selector in front of the real providers, wired as their manifests
// describe them: which one reads a movie made at test time, and that what
// the selector's writer stores comes back through the selector's reader.
#include <CaptionTagsInlineFactory.h>
#include <FixedProxy.h>
#include <MetadataMovies.h>
#include <MetadataWiring.h>
#include <QuobeTagsFactory.h>
#include <SubtitleTrack.h>
#include <TagChooser.h>

#include <Collection.h>
#include <ProxyDouble.h>
#include <ScratchFolder.h>

#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

#include <cstdlib>

using testing_support::EntriesOf;
using testing_support::MapEntries;
using testing_support::MapOf;

namespace {

// Two items under one root. Movie() stores this text base64-encoded in a movie's comment, and
// kQuobeRead holds what the selector's reader makes of it.
const char* const kDevice = "<MovieMetaData><IsStereo>1</IsStereo><Operator>Ann</Operator></MovieMetaData>";

// Each test runs against the three real providers, wired anew in SetUp. Movie() makes a file,
// Write() stores metadata through whichever factory the test names, and Read() goes through the
// selector, so a value that comes back has passed the choice of provider too.
class MetadataRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TMPDIR", m_temp.String().c_str(), 1);
        // The side-file and Quobe factories are made before the track factory because that one
        // takes both of them as imports.
        qvl::Ref<CaptionTags::CCaptionTagsFactory> side = testing_support::WireCaptionTags();
        qvl::Ref<qvl::IObject> maps = testing_support::ProxyOf(testing_support::SimpleMaps().Get());
        qvl::Ref<QuobeTags::CQuobeTagsFactory> quobe;
        QuobeTags::CQuobeTagsFactory::GetInstance(&quobe);
        quobe->SetImport("Map", maps.Get());
        QuobeTags::CQuobeTagsFactory::SetLibraryFolder(qvltest::Env("QVL_BIN_DIR"));
        qvl::Ref<CaptionTagsInline::CCaptionTagsInlineFactory> track;
        CaptionTagsInline::CCaptionTagsInlineFactory::GetInstance(&track);
        // A factory has several interfaces, and the cast picks the one handed over: the side-file
        // factory goes in here as IMetadataFactoryDirectExternal, but as IMetadataFactory1 in the
        // provider collection below.
        track->SetImport("SRTMetadata",
                         testing_support::ProxyOf(static_cast<vk::IMetadataFactoryDirectExternal*>(side.Get())).Get());
        track->SetImport("QuobeMetadata",
                         testing_support::ProxyOf(static_cast<vk::IMetadataFactory1*>(quobe.Get())).Get());
        track->SetImport("Map", maps.Get());
        // In the order of a folder listing, with the manifests' metadata.
        qvl::Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        qvl::Ref<qvl::ICollection> providers;
        collections->CreateCollection(providers.OutParam());
        // The double carries the two manifest attributes the selector goes by. The weight stays a
        // text because the selector converts it itself, in WeightOf.
        const auto add = [&](qvl::IObject* object, const char* format, const char* weight) {
            providers->Add(
                qvl::Ref<qvl::IObject>(new qvltest::CProxyDouble(object, {{"format", format}, {"weight", weight}}))
                    .Get());
        };
        // The order matters for writing: the first "internal" entry gets the writes, so the track
        // provider has to stand before the Quobe one. For reading, its weight of -50 puts it ahead
        // of 0 in any order.
        add(static_cast<vk::IMetadataFactory1*>(side.Get()), "srt", "-50");
        add(static_cast<vk::IMetadataFactory1*>(track.Get()), "internal", "-50");
        add(static_cast<vk::IMetadataFactory1*>(quobe.Get()), "internal", "0");
        CTagChooser::GetInstance(&m_chooser);
        m_chooser->SetImport("MetadataPlugins", providers.Get());
    }
    // The library folder is set through a static call and would outlast the fixture, so it is put
    // back here, after the selector has let go of its providers.
    void TearDown() override
    {
        m_chooser->ReleaseImports();
        QuobeTags::CQuobeTagsFactory::SetLibraryFolder("");
    }
    // With no device text the movie gets no comment argument at all. Otherwise the encoded text is
    // quoted, since the argument is passed on as part of a command line.
    std::string Movie(const std::string& name, const std::string& device = std::string())
    {
        const std::string comment =
            device.empty() ? "" : "-metadata " + testing_support::ShellQuoted("comment=" + Base64Encode(device));
        return testing_support::MakeMetadataMovie((m_folder / name).string(), comment);
    }
    // Gives the movie's metadata and that of its first frames. A failed creation and a failed Open
    // both give an empty pair; *result holds the answer of CreateReader alone and does not show a
    // failed Open.
    std::pair<MapEntries, std::vector<MapEntries>> Read(const std::string& movie, int* result = nullptr)
    {
        qvl::Ref<vk::IMetadataReader1> reader;
        const int created = m_chooser->CreateReader(movie.c_str(), reader.OutParam());
        if (result != nullptr)
            *result = created;
        if (created < 0 || !reader || reader->Open() < 0)
            return {};
        qvl::Ref<qvl::ISimpleMap> map;
        reader->GetMovieMetadata(map.OutParam());
        const MapEntries metadata = EntriesOf(map.Get());
        std::vector<MapEntries> frames;
        // Stops at the first frame that cannot be selected or read, and after three at the latest,
        // so a longer movie shows its first three frames.
        for (int i = 0; i < 3 && reader->SetFrameIndex(i) == 0 && reader->GetFrameMetadata(map.OutParam()) >= 0; ++i)
            frames.push_back(EntriesOf(map.Get()));
        return {metadata, frames};
    }
    // Returns void because the ASSERT macros leave the function with a plain return. A failed one
    // ends this call, not the test that made it.
    void Write(vk::IMetadataFactory* factory, const std::string& movie, const MapEntries& metadata,
               const std::vector<MapEntries>& frames)
    {
        qvl::Ref<vk::IMetadataWriter3> writer;
        ASSERT_GE(factory->CreateWriter(movie.c_str(), writer.OutParam()), 0);
        // As the stereo video writer does it: movie metadata, Open, frames.
        qvl::Ref<vk::IMetadataWriter2> older = qvl::QueryRef<vk::IMetadataWriter2>(writer.Get());
        ASSERT_TRUE(older);
        EXPECT_EQ(older->AddMetadata("", MapOf(metadata).Get()), 0);
        EXPECT_EQ(older->Open(), 0);
        for (const MapEntries& frame : frames)
            EXPECT_EQ(older->AddFrameMetadata(MapOf(frame).Get()), 0);
        EXPECT_EQ(older->Close(), 0);
    }

    qvltest::ScratchFolder m_folder{"road"};
    // SetUp points TMPDIR here, which keeps temporary files of code that honours the variable
    // apart from the movies and their side files.
    qvltest::ScratchFolder m_temp{"temporary"};
    qvl::Ref<CTagChooser> m_chooser;
};

// The device text has two items but four keys come back: the reading side adds the two
// CommonSettings entries and puts the Quobe/1.0 prefix before the names from the text.
const MapEntries kQuobeRead = {{"CommonSettings/1.0\\StereoInvertedFrames", "0"},
                               {"CommonSettings/1.0\\StereoSplitType", "side-by-side"},
                               {"Quobe/1.0\\IsStereo", "1"},
                               {"Quobe/1.0\\Operator", "Ann"}};

}  // namespace

TEST_F(MetadataRoad, EachKindOfMovieIsReadByItsProvider)
{
    // Starts at a value other than -1, so the check below cannot pass unless CreateReader has
    // answered.
    int result = 0;
    Read(Movie("plain.mp4"), &result);
    EXPECT_EQ(result, -1);
    const auto [device, deviceFrames] = Read(Movie("device.mp4", kDevice));
    EXPECT_EQ(device, kQuobeRead);
    // Frames without metadata are still readable: the three entries are empty maps, not a list cut
    // short.
    EXPECT_EQ(deviceFrames, (std::vector<MapEntries>(3)));
    const std::string beside = Movie("beside.mp4");
    qvl::Ref<CaptionTags::CCaptionTagsFactory> side;
    CaptionTags::CCaptionTagsFactory::GetInstance(&side);
    // Written through the side-file factory itself, since the selector would hand the write to an
    // internal provider. Neither internal provider then finds anything in the movie, and the read
    // falls through to the "srt" one.
    Write(side.Get(), beside, {{"Stone/1.0\\Name", "L7"}}, {{{"Angle", "1"}}});
    EXPECT_TRUE(qvltest::Exists((m_folder / "beside_metadata.srt").string()));
    EXPECT_EQ(Read(beside).first, (MapEntries{{"Stone/1.0\\Name", "L7"}}));
}

TEST_F(MetadataRoad, WritesThroughTheSelectorComeBackWithTheDeviceSettingsBelow)
{
    const std::string movie = Movie("stone.mp4", kDevice);
    const MapEntries metadata = {{"CommonSettings/1.0\\StereoSplitType", "mono"}, {"Stone/1.0\\Name", "L12"}};
    // Three frames, as many as Read() fetches; a fourth would make the comparison below fail.
    const std::vector<MapEntries> frames = {{{"Angle", "0"}}, {{"Angle", "0.9"}}, {{"Angle", "1.8"}}};
    Write(m_chooser.Get(), movie, metadata, frames);
    // One codec name per stream: the metadata has become a subtitle track inside the movie, next
    // to the video.
    EXPECT_EQ(testing_support::ProbeMovie(movie, "stream=codec_name"), "mpeg4\nmov_text\n");
    // Written values win over the device's under the same key: "mono" replaces "side-by-side", the
    // stone's name is added, and the other three keys stay, which makes five.
    MapEntries merged = kQuobeRead;
    for (const auto& [key, value] : metadata)
        merged[key] = value;
    const auto [read, readFrames] = Read(movie);
    EXPECT_EQ(read, merged);
    EXPECT_EQ(readFrames, frames);
}
