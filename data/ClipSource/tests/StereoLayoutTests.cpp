// The stereo layout decision from metadata, file name markers, options and
// the Shift key.
#include "FakeOptions.h"
#include "StereoLayout.h"

#include <Collection.h>
#include <SimpleMap.h>
#include <String.h>

#include <qvl/ObjectImpl.h>
#include <qvl/Result.h>

#include <gtest/gtest.h>

#include <map>

using clipsource::StereoLayout;
using clipsource::StereoSettings;
using cliptest::FakeOptions;

namespace {

// Every entry goes in as text, numbers and booleans too, so the decision has to parse values such
// as "1" or "9" itself.
qvl::Ref<qvl::ISimpleMap> Metadata(const std::map<std::string, std::string>& entries)
{
    qvl::Ref<qvl::ISimpleMap> map(static_cast<qvl::ISimpleMap*>(new qvl::SimpleMap()));
    for (const auto& entry : entries)
        map->SetString(entry.first.c_str(), entry.second.c_str());
    return map;
}

// Runs the decision and expects it to return 0; a call that should fail has to go to
// StereoLayout::Decide directly, as the boolean key test does. Empty metadata or options are
// passed as null pointers, so {} exercises the path without a map, not one with an empty map.
StereoSettings Decide(const std::map<std::string, std::string>& metadata, const std::string& name,
                      const std::map<std::string, std::string>& options = {}, bool shift = false, int frames = 100,
                      int defaultSplit = 1)
{
    qvl::Ref<qvl::ISimpleMap> map = metadata.empty() ? qvl::Ref<qvl::ISimpleMap>() : Metadata(metadata);
    qvl::Ref<FakeOptions> parameters(options.empty() ? nullptr : new FakeOptions(options));
    StereoSettings s;
    EXPECT_EQ(StereoLayout::Decide(map.Get(), name, defaultSplit, parameters.Get(), shift, frames, &s), 0);
    return s;
}

const char* const kSplit = "CommonSettings/1.0\\StereoSplitType";
const char* const kHalf = "CommonSettings/1.0\\HalfTime";

// A split of -1 means that no marker was found. In x_SBS_MONO.mp4 the later marker gives 0, not 1.
// A name that starts with its marker is treated in two ways: _FS_x.mp4 gives no split, while
// _HALF_x.mp4 does give half time.
TEST(StereoMarkers, OnlyTheFileNameCountsAndTheLastMarkerWins)
{
    struct Case {
        const char* path;
        int split;
        bool half;
    };
    const Case cases[] = {
        {"/data/MONO/clip.mp4", -1, false},
        {"/data/x_MONO_y/clip.mp4", -1, false},
        {"/data/x_SBS_\\clip.mp4", 1, false},  // one name: a backslash separates no folders
        {"/data/clip_sbs.mp4", 1, false},
        {"/data/SBS_clip.mp4", -1, false},
        {"/data/x_SBS_MONO.mp4", 0, false},
        {"/data/x_ou_fs.avi", 2, false},
        {"/data/stone-over_under.mov", 3, false},
        {"/data/stone-ou.mov", -1, false},
        {"_FS_x.mp4", -1, false},
        {"_HALF_x.mp4", -1, true},
        {"a_swinging.mp4", -1, true},
        // Only three characters after the last dot are looked at.
        {"a_M.mp4_HALF_", 0, false},
        {"noext_M_", -1, false},
        {"C:\\shots\\left_M_.mp4", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StereoLayout::SplitTypeFromName(c.path), c.split) << c.path;
        EXPECT_EQ(StereoLayout::HalfTimeFromName(c.path), c.half) << c.path;
    }
}

// Options override metadata, metadata overrides the markers in the name, and the default comes
// last. The origin flag holds only while the metadata's value stands and no split option was
// given.
TEST(StereoLayoutDecision, MetadataThenNameThenOptions)
{
    StereoSettings s = Decide({{kSplit, "side-by-side"}}, "/d/a_MONO.mp4");
    EXPECT_EQ(s.splitType, 1);
    EXPECT_TRUE(s.splitFromMetadata);
    s = Decide({{kSplit, "side-by-side"}}, "/d/a_MONO.mp4", {{"split", "o"}});
    EXPECT_EQ(s.splitType, 3);
    EXPECT_FALSE(s.splitFromMetadata);
    // Unknown names fall back to the markers (logged), then the default.
    s = Decide({{kSplit, "Side-By-Side"}}, "/d/a_FS.mp4");
    // The metadata value is compared with its case, so Side-By-Side is unknown and _FS in the file
    // name gives 2.
    EXPECT_EQ(s.splitType, 2);
    EXPECT_FALSE(s.splitFromMetadata);
    s = Decide({}, "/d/plain.mp4", {}, false, 100, 2);
    EXPECT_EQ(s.splitType, 2);
    // Any value clears the flag, only the four letters change the type.
    s = Decide({{kSplit, "over-under"}}, "/d/a.mp4", {{"split", "x"}});
    EXPECT_EQ(s.splitType, 3);
    EXPECT_FALSE(s.splitFromMetadata);
}

// The file name carries a HALF marker, which shows that a bad value fails outright and is not
// replaced by the marker. The second case adds that a valid half time does not make up for an
// inverted key of 7.
TEST(StereoLayoutDecision, ABooleanKeyHoldingAnythingButZeroOrOneFailsTheDecision)
{
    struct Case {
        std::map<std::string, std::string> metadata;
        int result;
    };
    const std::vector<Case> cases = {
        {{{kHalf, "2"}}, -1},
        {{{kHalf, "1"}, {"CommonSettings/1.0\\StereoInvertedFrames", "7"}}, -1},
        {{{"Quobe/1.0\\IsLoopVideo", "-1"}}, -1},
        {{{kHalf, "1"}, {"CommonSettings/1.0\\StereoInvertedFrames", "0"}}, 0},
    };
    for (const Case& c : cases) {
        StereoSettings s;
        EXPECT_EQ(StereoLayout::Decide(Metadata(c.metadata).Get(), "/d/a_HALF.mp4", 1, nullptr, false, 100, &s),
                  c.result);
    }
}

// The name Swinging forces split type 2 and half time against the options m and false, yet only
// the split counts as coming from metadata. Case matters: with swinging the options win again,
// giving 0 and no half time.
TEST(StereoLayoutDecision, SwingingTrajectoryOverridesOptions)
{
    StereoSettings s =
        Decide({{"Quobe/1.0\\TrajectoryName", "Swinging"}}, "/d/a.mp4", {{"split", "m"}, {"half", "false"}});
    EXPECT_EQ(s.splitType, 2);
    EXPECT_TRUE(s.splitFromMetadata);
    EXPECT_TRUE(s.halfTime);
    EXPECT_FALSE(s.halfTimeFromMetadata);
    s = Decide({{"Quobe/1.0\\TrajectoryName", "swinging"}}, "/d/a.mp4", {{"split", "m"}, {"half", "false"}});
    EXPECT_EQ(s.splitType, 0);
    EXPECT_FALSE(s.halfTime);
}

TEST(StereoLayoutDecision, RoundAndMonoFramesShift)
{
    // No Quobe metadata, no half time: round on, no mono shift.
    StereoSettings s = Decide({}, "/d/a_FS.mp4");
    EXPECT_TRUE(s.round);
    EXPECT_FALSE(s.setMonoFramesShift);
    s = Decide({}, "/d/a_FS_HALF.mp4", {}, false, 101);
    EXPECT_FALSE(s.round);
    EXPECT_TRUE(s.setMonoFramesShift);
    // The shift is a whole number of frames: 101 / 4 = 25 with half time, and 101 / 2 = 50 without
    // it further down.
    EXPECT_EQ(s.monoFramesShift, 25);
    // One Quobe key is enough to turn round off and to give a mono shift, even with the value 0
    // and without half time.
    s = Decide({{"Quobe/1.0\\IsLoopVideo", "0"}}, "/d/a_FS.mp4", {}, false, 101);
    EXPECT_FALSE(s.halfTime);
    EXPECT_FALSE(s.round);
    EXPECT_EQ(s.monoFramesShift, 50);
    // The round option counts only without half time.
    s = Decide({}, "/d/a_HALF.mp4", {{"round", "true"}});
    EXPECT_FALSE(s.round);
    s = Decide({}, "/d/a.mp4", {{"round", "0"}});
    EXPECT_FALSE(s.round);
    s = Decide({}, "/d/a.mp4", {{"half", ""}});
    EXPECT_TRUE(s.halfTime);
    s = Decide({}, "/d/a_HALF.mp4", {{"half", "0"}});
    EXPECT_FALSE(s.halfTime);
}

TEST(StereoLayoutDecision, FramesShiftFromMetadataAndOptions)
{
    const char* const key = "CommonSettings/1.0\\FramesShift";
    struct Case {
        std::map<std::string, std::string> metadata, options;
        int shift;
    };
    // Without a usable number from either source the shift is -3. Option A goes before
    // framesshift, so 12 beats 7. Text that is not wholly a signed number, or is too large for a
    // 32-bit int, is dropped, and the metadata's 9 or the default then holds.
    const std::vector<Case> cases = {
        {{}, {}, -3},
        {{{key, "9"}}, {}, 9},
        {{}, {{"A", "12"}, {"framesshift", "7"}}, 12},
        {{}, {{"framesshift", "7"}}, 7},
        {{}, {{"A", "+5"}}, 5},
        {{}, {{"A", "-4"}}, -4},
        {{{key, "9"}}, {{"A", "5x"}}, 9},
        {{}, {{"A", "5x"}}, -3},
        {{}, {{"A", "99999999999"}}, -3},
        {{}, {{"A", "+"}}, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decide(c.metadata, "/d/a.mp4", c.options).framesShift, c.shift);
}

// The three settings come from the metadata alone here, with no option or marker in play, so the
// cleared origin flags can only be due to the shift argument.
TEST(StereoLayoutDecision, ShiftKeyKeepsValuesButNotTheirOrigin)
{
    StereoSettings s = Decide({{kSplit, "over-under"}, {kHalf, "1"}, {"CommonSettings/1.0\\StereoInvertedFrames", "1"}},
                              "/d/a.mp4", {}, true);
    EXPECT_EQ(s.splitType, 3);
    EXPECT_TRUE(s.halfTime);
    EXPECT_TRUE(s.inverted);
    EXPECT_FALSE(s.splitFromMetadata);
    EXPECT_FALSE(s.halfTimeFromMetadata);
    EXPECT_FALSE(s.invertedFromMetadata);
}

}  // namespace
