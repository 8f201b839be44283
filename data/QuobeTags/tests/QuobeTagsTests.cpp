// The Quobe device's settings: read from movies whose comment ffmpeg wrote,
// through the real TagProbe library, and mapped to the stereo settings.
#include <MetadataMaps.h>
#include <MetadataMovies.h>
#include <FixedProxy.h>
#include <QuobeSettings.h>
#include <QuobeTagsFactory.h>

#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::EntriesOf;
using testing_support::MapEntries;
using testing_support::MapOf;

namespace {

const char* const kSplit = "CommonSettings/1.0\\StereoSplitType";
const char* const kShift = "CommonSettings/1.0\\FramesShift";
const char* const kHalf = "CommonSettings/1.0\\HalfTime";
const char* const kInverted = "CommonSettings/1.0\\StereoInvertedFrames";

// Puts the device keys under "Quobe/1.0\", runs the mapping and returns the keys that were not in
// the input. A case therefore lists just the settings it expects to be added: IsStereo goes in as
// "Quobe/1.0\IsStereo" and is left out of the result.
MapEntries Mapped(const MapEntries& device)
{
    MapEntries prefixed;
    for (const auto& [key, value] : device)
        prefixed["Quobe/1.0\\" + key] = value;
    qvl::Ref<qvl::ISimpleMap> map = MapOf(prefixed);
    EXPECT_EQ(QuobeTags::MapQuobeSettings(map.Get()), 0);
    MapEntries written;
    for (const auto& [key, value] : EntriesOf(map.Get())) {
        if (prefixed.count(key) == 0)
            written[key] = value;
    }
    return written;
}

// Gives a test the factory with a working "Map" import, the TagProbe library from the build's
// folder, and a scratch folder for the movies it makes.
class QuobeMovies : public ::testing::Test {
protected:
    void SetUp() override
    {
        QuobeTags::CQuobeTagsFactory::GetInstance(&m_factory);
        // The readers build their maps through this import, so it has to be in place before a test
        // asks the factory for metadata.
        m_factory->SetImport("Map", testing_support::ProxyOf(testing_support::SimpleMaps().Get()).Get());
        QuobeTags::CQuobeTagsFactory::SetLibraryFolder(qvltest::Env("QVL_BIN_DIR"));
    }
    // The folder is static and outlives the fixture. Emptying it returns to the program's own
    // folder, so a later test does not inherit the one set here.
    void TearDown() override { QuobeTags::CQuobeTagsFactory::SetLibraryFolder(""); }
    // Makes a movie whose comment tag is the Base64 text of the document. An empty document gives
    // a movie without a comment option, which stands for a file that no Quobe device described.
    std::string Movie(const std::string& name, const std::string& document)
    {
        const std::string comment = "-metadata " + testing_support::ShellQuoted("comment=" + Base64Encode(document));
        return testing_support::MakeMetadataMovie((m_folder / name).string(), document.empty() ? "" : comment);
    }

    qvltest::ScratchFolder m_folder{"quobe"};
    qvl::Ref<QuobeTags::CQuobeTagsFactory> m_factory;
};

// A full rotation of 400 frames on vertical pins, the same settings as the first case of the
// mapping test, so the movie has to give the same shift of 6. Operator has no stereo setting of
// its own and shows that unrelated items are kept.
const char* const kDevice =
    "<MovieMetaData><StageHardwareType>VerticalPins</StageHardwareType>"
    "<TrajectoryName>Full rotation</TrajectoryName><FramesCount>400</FramesCount>"
    "<Operator>Ann</Operator></MovieMetaData>";

}  // namespace

TEST(QuobeSettings, DeviceSettingsGiveTheStereoSettings)
{
    // With 400 frames, a full rotation gives a shift of 6, while swinging without an XAmplitude
    // gives 0. IsStereo "1" gives side-by-side without a shift or HalfTime. HalfTime is 1 for
    // swinging on a known stage and 0 for the other trajectories, and swinging without a stage
    // writes nothing. Stage names are case-sensitive: "verticalpins" gets no split type. Shifts
    // too large for an int end at its limits, 2147483647 and -2147483648.
    const std::pair<MapEntries, MapEntries> cases[] = {
        {{{"StageHardwareType", "VerticalPins"}, {"TrajectoryName", "Full rotation"}, {"FramesCount", "400"}},
         {{kSplit, "frames-shift"}, {kShift, "6"}, {kHalf, "0"}}},
        {{{"StageHardwareType", "JewelleryGimbal"},
          {"TrajectoryName", "Swinging"},
          {"FramesCount", "400"},
          {"XAmplitude", "30"}},
         {{kSplit, "frames-shift"}, {kShift, "36"}, {kHalf, "1"}}},
        {{{"StageHardwareType", "VerticalPins"}, {"TrajectoryName", "Swinging"}, {"FramesCount", "400"}},
         {{kSplit, "frames-shift"}, {kShift, "0"}, {kHalf, "1"}}},
        {{{"IsStereo", "1"}, {"StageHardwareType", "VerticalPins"}, {"TrajectoryName", "Swinging"}},
         {{kSplit, "side-by-side"}, {kInverted, "0"}}},
        {{{"IsStereo", "0"}, {"StageHardwareType", "JewelleryGimbal"}, {"TrajectoryName", "Oval"}}, {{kHalf, "0"}}},
        {{{"TrajectoryName", "Eight"}}, {{kHalf, "0"}}},
        {{{"TrajectoryName", "Swinging"}}, {}},
        // Counts from the file whose shift a frame index cannot hold.
        {{{"StageHardwareType", "VerticalPins"},
          {"TrajectoryName", "Swinging"},
          {"FramesCount", "2000000000"},
          {"XAmplitude", "1"}},
         {{kSplit, "frames-shift"}, {kShift, "2147483647"}, {kHalf, "1"}}},
        {{{"StageHardwareType", "VerticalPins"},
          {"TrajectoryName", "Swinging"},
          {"FramesCount", "-2000000000"},
          {"XAmplitude", "1"}},
         {{kSplit, "frames-shift"}, {kShift, "-2147483648"}, {kHalf, "1"}}},
        {{{"StageHardwareType", "verticalpins"}, {"TrajectoryName", "Full rotation"}}, {{kHalf, "0"}}},
        {{{"FramesCount", "400"}, {"Operator", "Ann"}}, {}},
    };
    for (const auto& [device, expected] : cases)
        EXPECT_EQ(Mapped(device), expected) << ::testing::PrintToString(device);
    // The bare key "CommonSettings" marks the map as decided. IsStereo "1" would otherwise add a
    // split type, so a size of 2 proves that the mapping stopped early and still returned 0.
    qvl::Ref<qvl::ISimpleMap> decided = MapOf({{"CommonSettings", "x"}, {"Quobe/1.0\\IsStereo", "1"}});
    EXPECT_EQ(QuobeTags::MapQuobeSettings(decided.Get()), 0);
    EXPECT_EQ(EntriesOf(decided.Get()).size(), 2u);
    EXPECT_EQ(QuobeTags::MapQuobeSettings(nullptr), -4);
}

namespace {

// A map that holds the stage key but cannot hand out its text; everything
// else is the simple map's.
class CTextlessStage : public qvl::ISimpleMap, public qvl::ObjectImpl {
public:
    // Keeps its own reference to the wrapped map. Writes pass through to that map, so a test can
    // inspect it afterwards for anything the mapping wrote.
    explicit CTextlessStage(qvl::ISimpleMap* map) : m_map(map) {}
    QVL_IMPLEMENT_OBJECT(CTextlessStage)
    int QueryInterface(const char* id, void** out) override
    {
        // The base ids lead to this wrapper and not to the wrapped map, so code that queries again
        // still meets the missing text.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ISimpleMap>(qvl::ISimpleMap::IID(), this),
                                    qvl::QueryPart<qvl::ISimpleMap>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::ISimpleMap>(qvl::IObjectBase::IID(), this)});
    }
    int SetDouble(const char* key, double value) override { return m_map->SetDouble(key, value); }
    int SetInt(const char* key, int value) override { return m_map->SetInt(key, value); }
    int SetString(const char* key, const char* value) override { return m_map->SetString(key, value); }
    int GetDouble(const char* key, double* out) override { return m_map->GetDouble(key, out); }
    int GetInt(const char* key, int* out) override { return m_map->GetInt(key, out); }
    int GetString(const char* key, qvl::IString** out) override
    {
        // Reports the key as found and leaves *out untouched, so a caller that started with a null
        // pointer still has null after a successful status.
        if (std::string(key) == "Quobe/1.0\\StageHardwareType")
            return qvl::STATUS_KEY_FOUND;
        return m_map->GetString(key, out);
    }
    int GetIterator(qvl::ISimpleMapIterator** out) override { return m_map->GetIterator(out); }

private:
    qvl::Ref<qvl::ISimpleMap> m_map;
};

}  // namespace

// A stage key present without its text ends the mapping with -4 and the
// one check line of the failed text; nothing is written.
TEST(QuobeSettings, AStageKeyWithoutItsTextEndsTheMapping)
{
    // IsStereo is set so that the map holds a device setting before the mapping fails on the
    // stage. The final size of 1 is this entry alone.
    qvl::Ref<qvl::ISimpleMap> map = MapOf({{"Quobe/1.0\\IsStereo", "1"}});
    qvl::Ref<CTextlessStage> textless(new CTextlessStage(map.Get()));
    // Capturing has to start before the call, because the check line is printed while the mapping
    // runs.
    testing::internal::CaptureStdout();
    EXPECT_EQ(QuobeTags::MapQuobeSettings(textless.Get()), -4);
    const std::string lines = testing::internal::GetCapturedStdout();
    // Position 0 means that the output begins with this check. Together with the single line break
    // counted next, it rules out a second message from a caller that also reports the failure.
    EXPECT_EQ(lines.find("QVL_RETURN_EPOINTER_IF_NULL: ["), 0u) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_EQ(EntriesOf(map.Get()).size(), 1u);
}

TEST_F(QuobeMovies, EveryItemOfTheMovieIsKeptUnderTheDeviceGroup)
{
    const std::string movie = Movie("device.mp4", kDevice);
    // Starts as the opposite of the expected answer, so the check passes only if HasMetadata wrote
    // to it.
    bool found = false;
    EXPECT_EQ(m_factory->HasMetadata(movie.c_str(), &found), 0);
    EXPECT_TRUE(found);
    qvl::Ref<vk::IMetadataReader1> reader;
    ASSERT_EQ(m_factory->CreateReader(movie.c_str(), reader.OutParam()), 0);
    EXPECT_EQ(reader->Open(), 0);
    qvl::Ref<qvl::ISimpleMap> map;
    ASSERT_EQ(reader->GetMovieMetadata(map.OutParam()), 0);
    // Four items come from the movie and three are derived from them. The comparison is of whole
    // maps, so an extra key fails the test just as a missing one does.
    const MapEntries expected = {{"Quobe/1.0\\FramesCount", "400"},
                                 {"Quobe/1.0\\Operator", "Ann"},
                                 {"Quobe/1.0\\StageHardwareType", "VerticalPins"},
                                 {"Quobe/1.0\\TrajectoryName", "Full rotation"},
                                 {kSplit, "frames-shift"},
                                 {kShift, "6"},
                                 {kHalf, "0"}};
    EXPECT_EQ(EntriesOf(map.Get()), expected);
    // Two requests for the same frame give two distinct empty maps, so a caller that writes into
    // one does not change the other.
    qvl::Ref<qvl::ISimpleMap> first, second;
    EXPECT_EQ(reader->SetFrameIndex(7), 0);
    ASSERT_EQ(reader->GetFrameMetadata(first.OutParam()), 0);
    ASSERT_EQ(reader->GetFrameMetadata(second.OutParam()), 0);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_TRUE(EntriesOf(first.Get()).empty());
    EXPECT_EQ(reader->Reserved(), -11);
    qvl::Ref<vk::IMetadataWriter3> writer;
    EXPECT_EQ(m_factory->CreateWriter(movie.c_str(), writer.OutParam()), -2);
}

TEST_F(QuobeMovies, UnreadableMoviesHaveNoDeviceMetadata)
{
    const std::string plain = Movie("plain.mp4", "");
    // Starts true, so the false below has to come from the call.
    bool found = true;
    EXPECT_EQ(m_factory->HasMetadata(plain.c_str(), &found), 0);
    EXPECT_FALSE(found);
    // A null result pointer is refused as a failed precondition, before the movie is read.
    EXPECT_EQ(m_factory->HasMetadata(plain.c_str(), nullptr), -7);
    qvl::Ref<vk::IMetadataReader1> reader;
    ASSERT_EQ(m_factory->CreateReader(plain.c_str(), reader.OutParam()), 0);
    qvl::Ref<qvl::ISimpleMap> map;
    // Asked twice to show that the failure is repeated and that a failed first read does not turn
    // into an empty success on the second.
    EXPECT_EQ(reader->GetMovieMetadata(map.OutParam()), -4);
    EXPECT_EQ(reader->GetMovieMetadata(map.OutParam()), -4);
    // A TagProbe of a newer major version is refused for every read.
    const std::string device = Movie("device.mp4", kDevice);
    QuobeTags::CQuobeTagsFactory::SetLibraryFolder(qvltest::Env("NEWER_TAGPROBE_DIR"));
    EXPECT_EQ(m_factory->HasMetadata(device.c_str(), &found), 0);
    EXPECT_FALSE(found);
    // The scratch folder holds the movies but no TagProbe library, so loading fails. A movie with
    // device settings then counts as one without metadata, and the call still returns 0.
    QuobeTags::CQuobeTagsFactory::SetLibraryFolder(m_folder.String());
    EXPECT_EQ(m_factory->HasMetadata(device.c_str(), &found), 0);
    EXPECT_FALSE(found);
}
