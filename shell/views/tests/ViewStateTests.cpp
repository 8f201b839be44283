// The data view state and the view location: their JSON members, loading,
// copies, and the deserializer factory. (The tab state's tests are the view
// tabs' own.)
#include "ViewTestRig.h"

#include "views/DataViewLocation.h"

#include "StateDocuments.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <cfloat>

using namespace viewtest;

namespace {

// Fixture for the state and location tests. Its wiring puts the shell core's imports in place
// before a test body runs and clears them afterwards. Written and Read both go through the one
// serializer factory kept by TheServices(), so a state is written and read with the same codec and
// the same registered state factories.
class ViewStateTest : public ::testing::Test {
protected:
    rapidjson::Document Written(qvl::IObject* object)
    {
        return shelltest::WrittenState(object, TheServices().serializers.Get());
    }

    template <class Factory>
    qvl::Ref<qvl::IObject> Read(const char* serid, const std::string& members, int* result)
    {
        return shelltest::ReadState(serid, members, TheServices().serializers.Get(), result);
    }

    // False leaves the stereo output plug-ins unloaded; these tests make no widget and draw
    // nothing.
    Wiring wiring{false};
};

// The result refers into doc, so the document has to outlive it; callers keep doc in a named local
// for that reason.
const rapidjson::Value& Obj(const rapidjson::Document& doc) { return shelltest::StateMembers(doc); }

}  // namespace

TEST_F(ViewStateTest, DataViewStateWritesItsDefaultsAndKeepsEarlierFieldsOfAFailedLoad)
{
    qvl::Ref<CDataViewState> state(new CDataViewState());
    rapidjson::Document doc = Written(static_cast<vk::IDataViewState1*>(state.Get()));
    const rapidjson::Value& obj = Obj(doc);
    EXPECT_STREQ(obj["serid"].GetString(), vk::kDataViewStateSerId);
    EXPECT_FALSE(obj["stereo"].GetBool());
    EXPECT_EQ(obj["mono_option"].GetInt(), 0);
    EXPECT_FALSE(obj["invert_mode"].GetBool());
    EXPECT_EQ(obj["scale"].GetDouble(), 1.0);
    EXPECT_EQ(obj["shift_x"].GetDouble(), 0.0);
    EXPECT_EQ(obj["shift_y"].GetDouble(), 0.0);

    // Loaded over an existing state: the fields before the missing member
    // take their new values, the shift keeps its old one.
    const float shift[2] = {5.0f, 6.0f};
    // Values other than the default 0 show afterwards whether the failed load left the shift alone
    // or reset it.
    state->SetCanvasShift(shift);
    // shift_y is left out on purpose. shift_x is present with 1.0, yet the shift must stay {5, 6}:
    // the two halves are taken together or not at all.
    qvl::Ref<qvl::IString> text = qvl::Ref<qvl::IString>::Adopt(
        qvl::String::Create("{\"stereo\":true,\"mono_option\":2,\"invert_mode\":true,\"scale\":0.5,\"shift_x\":1.0}"));
    qvl::Ref<qvl::IDeserializer> reader;
    TheServices().serializers->CreateDeserializer(reader.OutParam());
    qvl::Ref<qvl::IStringDeserializer> document = qvl::QueryRef<qvl::IStringDeserializer>(reader.Get());
    ASSERT_TRUE(document);
    document->SetString(text.Get());
    // The text itself parses without error, so the negative result on the next line comes from the
    // state's missing member and not from bad JSON.
    ASSERT_EQ(document->Load(), 0);
    EXPECT_LT(state->Load(reader.Get()), 0);
    bool stereo = false, invert = false;
    int option = 0;
    float scale = 0.0f, now[2] = {0.0f, 0.0f};
    state->GetStereo(&stereo);
    state->GetMonoOption(&option);
    state->GetInvertMode(&invert);
    state->GetScale(&scale);
    state->GetCanvasShift(now);
    EXPECT_TRUE(stereo);
    EXPECT_EQ(option, 2);
    EXPECT_TRUE(invert);
    EXPECT_EQ(scale, 0.5f);
    EXPECT_EQ(now[0], 5.0f);
    EXPECT_EQ(now[1], 6.0f);
}

// A scale or shift is kept as a float: one that no float holds is refused,
// where it came out infinite, and one past the largest float but nearer to
// it than to infinity is that float.
TEST_F(ViewStateTest, DataViewStateRefusesAScaleOrShiftThatNoFloatHolds)
{
    // The largest float is about 3.40282347e38, and the midpoint between it and 2^128 is about
    // 3.40282357e38. The value ending in 362 lies just under the midpoint and rounds to FLT_MAX;
    // the one ending in 366 rounds to infinity and is refused. 1e-46 is less than half the
    // smallest subnormal float, so it becomes 0 and is still accepted.
    const struct {
        const char* scale;
        const char* shiftX;
        const char* shiftY;
        bool held;
        float values[3];
    } cases[] = {
        {"3.4028235e38", "-3.4028235677973362e38", "1e-46", true, {FLT_MAX, -FLT_MAX, 0.0f}},
        {"1e39", "0", "0", false, {}},
        {"1", "-1e39", "0", false, {}},
        {"1", "0", "1.7976931348623157e308", false, {}},
        {"3.4028235677973366e38", "0", "0", false, {}},
    };
    for (const auto& c : cases) {
        // The numbers are pasted in as text, so their exact digits reach the JSON reader without
        // first being rounded by a C++ conversion.
        const std::string members = std::string("\"stereo\":false,\"mono_option\":0,\"invert_mode\":false,\"scale\":") +
                                    c.scale + ",\"shift_x\":" + c.shiftX + ",\"shift_y\":" + c.shiftY;
        int result = 0;
        // Whatever the read prints is captured and dropped. Each capture must be ended before the
        // next pass starts one, so the matching call stands ahead of the continue.
        testing::internal::CaptureStdout();
        qvl::Ref<vk::IDataViewState1> state =
            qvl::QueryRef<vk::IDataViewState1>(Read<CDataViewStateFactory>(vk::kDataViewStateSerId, members, &result));
        testing::internal::GetCapturedStdout();
        if (!c.held) {
            EXPECT_LT(result, 0) << members;
            EXPECT_FALSE(state) << members;
            continue;
        }
        ASSERT_TRUE(state) << members;
        // The shift starts at 1 so that the expected 0 for 1e-46 must really have been written by
        // the getter.
        float scale = 0.0f, shift[2] = {1.0f, 1.0f};
        state->GetScale(&scale);
        state->GetCanvasShift(shift);
        EXPECT_EQ(scale, c.values[0]);
        EXPECT_EQ(shift[0], c.values[1]);
        EXPECT_EQ(shift[1], c.values[2]);
    }
}

TEST_F(ViewStateTest, CopiesKeepEveryValue)
{
    qvl::Ref<CDataViewState> state(new CDataViewState());
    // Each value set here differs from the default the first test checks (false, 0, false, 1.0 and
    // 0.0), so a field that Clone forgot would show up.
    state->SetStereo(true);
    state->SetMonoOption(1);
    state->SetInvertMode(true);
    state->SetScale(2.5f);
    const float shift[2] = {-3.25f, 7.5f};
    state->SetCanvasShift(shift);
    qvl::Ref<vk::IDataViewState> copy;
    ASSERT_EQ(state->Clone(copy.OutParam()), 0);
    qvl::Ref<vk::IDataViewState1> c = qvl::QueryRef<vk::IDataViewState1>(copy.Get());
    ASSERT_TRUE(c);
    // Clone must give a second object; returning the state itself would pass all the value checks
    // below.
    EXPECT_NE(c.Get(), static_cast<vk::IDataViewState1*>(state.Get()));
    bool stereo = false, invert = false;
    int option = 0;
    float scale = 0.0f, now[2] = {0.0f, 0.0f};
    c->GetStereo(&stereo);
    c->GetMonoOption(&option);
    c->GetInvertMode(&invert);
    c->GetScale(&scale);
    c->GetCanvasShift(now);
    EXPECT_TRUE(stereo && invert);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(scale, 2.5f);
    EXPECT_EQ(now[0], -3.25f);
    EXPECT_EQ(now[1], 7.5f);

    EXPECT_EQ(state->Clone(nullptr), qvl::STATUS_NULL_POINTER);
}

TEST_F(ViewStateTest, LocationStartsAtNoCell)
{
    qvl::Ref<CDataViewLocation> location(new CDataViewLocation());
    // Starting from 0 proves that the -1 pair comes from the location and is not left over in the
    // array.
    int cell[2] = {0, 0};
    location->GetLocation(cell);
    EXPECT_EQ(cell[0], -1);
    EXPECT_EQ(cell[1], -1);
    const int set[2] = {1, 0};
    location->SetLocation(set);
    location->GetLocation(cell);
    EXPECT_EQ(cell[0], 1);
    // A null array is answered with STATUS_PRECONDITION here, whereas Clone above answers a null
    // out pointer with STATUS_NULL_POINTER.
    EXPECT_EQ(location->GetLocation(nullptr), qvl::STATUS_PRECONDITION);
}
