// The video view state: defaults, clamping, frame arithmetic against its
// controller, copies, and saving and loading.
#include "ClipSourceWiring.h"
#include "VideoData.h"

#include <CheckLines.h>
#include <ImageFactory.h>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using vk::IVideoDataViewState;

// Each call makes a fresh state, so no test sees what another has set.
qvl::Ref<vk::CVideoDataState> NewState() { return qvl::Ref<vk::CVideoDataState>(new vk::CVideoDataState()); }

// Writes and reads named values of a flat object, as the JSON serializer does.
class Document : public qvl::ISerializer, public qvl::IDeserializer, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_REFCOUNT(Document)
    int QueryInterface(const char*, void** out) override
    {
        *out = nullptr;
        // No interface is given out by query, and the pointer is cleared first. The tests pass the
        // document straight to the calls that take a serializer or a deserializer.
        return -3;
    }

    // Every number goes into one map as a double, which holds any 32-bit integer exactly. The kind
    // kept beside it tells a test which sort of call wrote the value; WriteInt and WriteLong both
    // leave "int".
    int WriteBool(const char* name, bool value) override { return Put(name, value ? 1.0 : 0.0, "bool"); }
    int WriteInt(const char* name, int32_t value) override { return Put(name, value, "int"); }
    int WriteLong(const char* name, int32_t value) override { return Put(name, value, "int"); }
    int WriteDouble(const char* name, double value) override { return Put(name, value, "double"); }
    // Strings, objects and arrays have no place in the flat map: these calls store nothing and
    // return -2.
    int WriteString(const char*, const char*) override { return -2; }
    int WriteObject(const char*, qvl::IObject*) override { return -2; }
    int WriteObjectData(const char*, qvl::IObject*) override { return -2; }
    int BeginArray(const char*) override { return -2; }
    int WriteBoolElement(bool) override { return -2; }
    int WriteIntElement(int32_t) override { return -2; }
    int WriteLongElement(int32_t) override { return -2; }
    int WriteDoubleElement(double) override { return -2; }
    int WriteStringElement(const char*) override { return -2; }
    int WriteObjectElement(qvl::IObject*) override { return -2; }
    int WriteObjectDataElement(qvl::IObject*) override { return -2; }
    int EndArray() override { return -2; }

    // A missing name returns -1 before *out is touched, here and in the other number readers, so a
    // default that the caller put there survives.
    int ReadBool(const char* name, bool* out) override
    {
        double v = 0;
        if (Get(name, &v) < 0)
            return -1;
        *out = v != 0;
        return 0;
    }
    int ReadInt(const char* name, int32_t* out) override
    {
        double v = 0;
        if (Get(name, &v) < 0)
            return -1;
        *out = static_cast<int32_t>(v);
        return 0;
    }
    int ReadLong(const char* name, int32_t* out) override { return ReadInt(name, out); }
    // Hands back the stored double whatever kind it was written as, so a shift written with
    // WriteInt can also be read with ReadDouble.
    int ReadDouble(const char* name, double* out) override { return Get(name, out); }
    int ReadString(const char*, qvl::IString**) override { return -2; }
    int ReadObject(const char*, qvl::IObject**) override { return -2; }
    int ReadObjectData(const char*, qvl::IDeserializable*, qvl::IObject**) override { return -2; }
    int BeginArray(const char*, int*) override { return -2; }
    int ReadBoolElement(bool*) override { return -2; }
    int ReadIntElement(int32_t*) override { return -2; }
    int ReadLongElement(int32_t*) override { return -2; }
    int ReadDoubleElement(double*) override { return -2; }
    int ReadStringElement(qvl::IString**) override { return -2; }
    int ReadObjectElement(qvl::IObject**) override { return -2; }
    int ReadObjectDataElement(qvl::IDeserializable*, qvl::IObject**) override { return -2; }

    // The value comes first and its kind second. The map is public so that a test can check what
    // was saved, or erase a key to get an incomplete document.
    std::map<std::string, std::pair<double, std::string>> values;

private:
    int Put(const char* name, double value, const char* kind)
    {
        // Writing a name again replaces both its value and its kind.
        values[name] = {value, kind};
        return 0;
    }
    int Get(const char* name, double* out)
    {
        auto found = values.find(name);
        if (found == values.end())
            return -1;
        *out = found->second.first;
        return 0;
    }
};

// A video of n frames with a controller standing on key.
struct Attached {
    // The view state's arithmetic needs a frame count, which is the one thing a test chooses here.
    // Every frame is 4 by 4, and requests for pixels or metadata fail.
    class Video : public clipsource::CVideoData {
    public:
        explicit Video(int n) : m_n(n) {}
        int GetFrameCount() override { return m_n; }
        int GetFrameSize(int* w, int* h) override
        {
            *w = *h = 4;
            return 1;
        }
        int getColorDataInternal(unsigned, qvl::IConstImage**) override { return -2; }
        int getRawDataInternal(unsigned, qvl::IConstImage**) override { return -2; }
        int GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**) override { return -7; }

    private:
        int m_n;
    };
    Attached(int n, int key, int split) : video(new Video(n))
    {
        controller = cliptest::AttachController(video.Get());
        // One step for each frame: key 9 of 10 frames takes nine steps from frame 0 and ends on
        // the last one.
        for (int i = 0; i < key; ++i)
            controller->StepForward(false, false);
        state = NewState();
        state->SetSplitType(split, false);
        state->SetController(controller.Get());
    }
    // Members are destroyed in reverse order, so the state's reference goes first, then the
    // controller's, and the video's last.
    qvl::Ref<Video> video;
    qvl::Ref<vk::IVideoDataController3> controller;
    qvl::Ref<vk::CVideoDataState> state;
};

TEST(VideoViewState, DefaultsAndClamping)
{
    auto state = NewState();
    // Both start at values other than the expected defaults, so a getter that returned without
    // writing would fail the checks.
    uint8_t opacity = 0;
    bool visible = false;
    state->GetOpacity(&opacity);
    state->GetVisible(&visible);
    EXPECT_EQ(255, opacity);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(state->GetPlay());
    EXPECT_FALSE(state->GetBack());
    EXPECT_EQ(-1, state->GetBaseFrame());
    EXPECT_EQ(-1, state->GetSplitType());
    EXPECT_EQ(20, state->GetFps());
    EXPECT_EQ(0, state->GetMonoFramesShift());
    EXPECT_FALSE(state->GetRound());
    EXPECT_FALSE(state->GetHalfTime());
    // The setters return the state, so a set and its check fit in one chain. 500 is cut to 120 and
    // -3 is raised to 0.
    EXPECT_EQ(120, state->SetFps(500)->GetFps());
    EXPECT_EQ(0, state->SetFps(-3)->GetFps());
    EXPECT_EQ(-1, state->SetBaseFrame(5, true)->GetBaseFrame());  // no controller: nothing stored
    // Without a controller the shift of 20 is kept as given; over a controller of 10 frames the
    // next test gets 9 for the same call.
    EXPECT_EQ(20, state->SetMonoFramesShift(20, false)->GetMonoFramesShift());
    // Turning half time on turns round on as well, and turning it off again leaves round on. The
    // second line depends on the first, since round was still false above.
    EXPECT_TRUE(state->SetHalfTime(true)->GetRound());
    EXPECT_TRUE(state->SetHalfTime(false)->GetRound());
    // A missing out-pointer is told, except for the format name; a missing
    // rectangle shift changes nothing and says so by its result alone.
    const std::vector<std::string> told = {"QVL_RETURN_EPOINTER_IF_NULL"};
    // The outer check compares the names of the check macros that reported while the lambda ran;
    // the inner one compares the result of the call itself.
    EXPECT_EQ(told, qvltest::CheckLinesOf([&] { EXPECT_EQ(-4, state->GetRectShift(nullptr)); }));
    EXPECT_EQ(told, qvltest::CheckLinesOf([&] { EXPECT_EQ(-4, state->GetOpacity(nullptr)); }));
    EXPECT_EQ(told, qvltest::CheckLinesOf([&] { EXPECT_EQ(-4, state->GetVisible(nullptr)); }));
    EXPECT_EQ(told, qvltest::CheckLinesOf([&] { EXPECT_EQ(-4, state->SetController(nullptr)); }));
    EXPECT_TRUE(qvltest::CheckLinesOf([&] {
                    EXPECT_EQ(nullptr, state->SetRectShift(nullptr));
                    EXPECT_EQ(-4, state->GetFormatId(nullptr));
                }).empty());
    void* out = nullptr;
    // The state has a Clone method, used in a later test, yet a query for ICloneable is refused.
    EXPECT_EQ(-3, state->QueryInterface(qvl::ICloneable::IID(), &out));
}

TEST(VideoViewState, FramesShiftIsLimitedByTheControllersFrames)
{
    // The limit is the smaller of 50 and the frame count less one, in both directions: 10 frames
    // allow 9, and 200 frames allow 50, so that 20 passes unchanged there. With split type 0 the
    // shift comes out as 0.
    const struct {
        int frames, split, shift, expected;
    } cases[] = {{10, 2, 20, 9},   {10, 2, -70, -9},   {200, 2, 20, 20},
                 {200, 2, 70, 50}, {200, 2, -70, -50}, {10, 0, 20, 0}};
    for (const auto& c : cases) {
        Attached a(c.frames, 0, c.split);
        EXPECT_EQ(c.expected, a.state->SetMonoFramesShift(c.shift, false)->GetMonoFramesShift())
            << c.frames << " frames, shift " << c.shift;
    }
}

TEST(VideoViewState, StepsOfTheBaseFrameWrapOrStop)
{
    // With back not set, direction 0 steps forward and 1 steps back. From frame 9 of 10, forward
    // stays at 9, or wraps to 0 when round is set; from frame 0, back stays at 0, or wraps to 9.
    const struct {
        int key, direction;
        bool round;
        int expected;
    } cases[] = {{9, 0, false, 9}, {9, 0, true, 0}, {0, 1, false, 0}, {0, 1, true, 9}};
    for (const auto& c : cases) {
        // A new video, controller and state for each row, so one row's step does not move the
        // start of the next.
        Attached a(10, c.key, 1);
        a.state->SetRound(c.round);
        EXPECT_EQ(c.expected, a.state->StepBaseFrame(c.direction)->GetBaseFrame()) << c.key << " " << c.direction;
    }
    Attached a(10, 3, 1);
    EXPECT_EQ(3, a.state->GetBaseFrame());  // follows the controller
    a.state->SetBaseFrame(7, false);
    qvl::Ref<vk::IDataViewLayerState> copy;
    // The copy is taken after the base frame was set to 7, yet it answers 3, the frame the
    // controller stands on, while the original keeps its 7.
    ASSERT_EQ(0, a.state->Clone(copy.OutParam()));
    EXPECT_EQ(7, a.state->GetBaseFrame());
    EXPECT_EQ(3, qvl::QueryRef<IVideoDataViewState>(copy)->GetBaseFrame());
    // Back set, direction -1: one frame back.
    EXPECT_EQ(2, a.state->SetBack(true)->StepBaseFrame(-1)->GetBaseFrame());
}

TEST(VideoViewState, SavedWithTheLayerShiftInWholePixels)
{
    cliptest::Wire();
    auto state = NewState();
    // The two fractions tell cutting from other conversions: rounding would make 3 of 2.7, and
    // flooring would make -2 of -1.25.
    const float shift[2] = {2.7f, -1.25f};
    state->SetRectShift(shift);
    state->SetOpacity(128);
    state->SetSync(true, 12)->SetFps(30);
    // The same document is written to and then loaded from, so the round trip tests the state's
    // keys and conversions without any JSON text in between.
    qvl::Ref<Document> doc(new Document());
    ASSERT_EQ(0, state->Serialize(doc.Get()));
    // Reading an absent key through operator[] gives 0 with an empty kind, so a key that was not
    // saved shows up as a failed comparison.
    EXPECT_EQ("int", doc->values["base_rectshift_x"].second);
    EXPECT_EQ(2, doc->values["base_rectshift_x"].first);
    EXPECT_EQ(-1, doc->values["base_rectshift_y"].first);  // toward zero
    EXPECT_EQ(128, doc->values["base_opacity"].first);

    qvl::Ref<vk::CVideoDataStateFactory> factory;
    vk::CVideoDataStateFactory::GetInstance(&factory);
    qvl::Ref<qvl::IObject> object;
    ASSERT_EQ(0, factory->Deserialize(doc.Get(), object.OutParam()));
    qvl::Ref<vk::IDataViewLayerState> loaded = qvl::QueryRef<vk::IDataViewLayerState>(object);
    float read[2] = {0, 0};
    loaded->GetRectShift(read);
    EXPECT_EQ(2.0f, read[0]);
    EXPECT_EQ(-1.0f, read[1]);
    // The layer's members and the video's settings are reached through two interfaces of the same
    // loaded object.
    auto video = qvl::QueryRef<vk::IVideoDataViewState1>(object);
    EXPECT_TRUE(video->GetSyncPlay());
    EXPECT_EQ(12, video->GetSyncFramesCount());
    EXPECT_EQ(30, video->GetFps());

    // Older files: missing later keys keep their defaults; an fps out of the
    // setter's range is kept as saved; integer shifts load as they were.
    qvl::Ref<Document> old(new Document());
    old->WriteInt("base_opacity", 300);
    old->WriteInt("base_rectshift_x", 2);
    old->WriteInt("base_rectshift_y", 0);
    old->WriteBool("base_visible", false);
    old->WriteInt("fps", 500);
    ASSERT_EQ(0, factory->Deserialize(old.Get(), object.OutParam()));
    // Until they are queried again from the new object, loaded and video still refer to the first
    // state, and the checks would test the wrong one.
    loaded = qvl::QueryRef<vk::IDataViewLayerState>(object);
    uint8_t opacity = 0;
    loaded->GetOpacity(&opacity);
    // The opacity is saved as an integer but held in a byte, which keeps the low eight bits: 300
    // becomes 44.
    EXPECT_EQ(300 & 0xFF, opacity);
    loaded->GetRectShift(read);
    EXPECT_EQ(2.0f, read[0]);
    video = qvl::QueryRef<vk::IVideoDataViewState1>(object);
    EXPECT_EQ(500, video->GetFps());
    EXPECT_FALSE(video->GetSyncPlay());
    EXPECT_EQ(-1, video->GetSplitType());

    // Unlike fps or the sync keys, the base opacity is required: without it the whole load fails.
    old->values.erase("base_opacity");
    EXPECT_EQ(-1, factory->Deserialize(old.Get(), object.OutParam()));
    qvl::Ref<qvl::IString> id;
    ASSERT_EQ(0, factory->GetFormatId(id.OutParam()));
    EXPECT_STREQ("com.velquor.vk.client.CVideoDataState/1.2", id->GetString());
}

// A stored file's or a peer's shift that no 32-bit integer holds (which
// saving the state would cut to one) is refused as bad input, and so is one
// set to the state; the shift it had stays.
TEST(VideoViewState, AShiftThatNoIntegerHoldsIsRefused)
{
    cliptest::Wire();
    qvl::Ref<vk::CVideoDataStateFactory> factory;
    vk::CVideoDataStateFactory::GetInstance(&factory);
    // The last two lie just outside the range: 2147483648 is 2^31, one above the largest 32-bit
    // integer, and -2147483904 is the nearest float below -2^31, where floats are 256 apart.
    for (const double bad : {1e300, -1e300, 2147483648.0, -2147483904.0}) {
        qvl::Ref<Document> doc(new Document());
        doc->WriteInt("base_opacity", 255);
        // A good x makes sure that the refusal comes from y.
        doc->WriteDouble("base_rectshift_x", 3);
        doc->WriteDouble("base_rectshift_y", bad);
        doc->WriteBool("base_visible", true);
        qvl::Ref<qvl::IObject> object;
        // Two lines are expected: the check that refuses the shift, then the factory passing the
        // failure on. Load called directly, as below, reports the refusal alone.
        EXPECT_EQ((std::vector<std::string>{"QVL_RETURN_FAIL_IF", "QVL_FORWARD_FAILURE"}),
                  qvltest::CheckLinesOf([&] { EXPECT_EQ(-1, factory->Deserialize(doc.Get(), object.OutParam())); }))
            << bad;
    }
    // A state refused on either shift leaves the layer it is loaded into as
    // it was, the members read before included; a member that cannot be
    // read keeps what was read before it.
    struct Loaded {
        const char* name;
        std::optional<double> x, y;  // absent from the document where empty
        bool visible;                // whether the document holds it
        std::vector<std::string> lines;
        // Opacity and shift are what the layer should hold after the failed load: 128 and {3, -2}
        // are its old values, 40 is the document's opacity.
        int opacity;
        float shift[2];
    };
    // A NaN compares false with any bound, so a check that asks whether the shift is too small or
    // too large would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::string> refused = {"QVL_RETURN_FAIL_IF"}, unread = {"QVL_FORWARD_FAILURE"};
    // The rows also pin the reading order: opacity, x, y, visibility. With y missing, opacity 40
    // and x 7 have been taken and y stays -2; with visibility missing, both shifts have been
    // taken. A refused x is reported even where y is missing, and then nothing is taken.
    for (const Loaded& c : {
             Loaded{"y refused", 7.0, 1e300, true, refused, 128, {3, -2}},
             Loaded{"y just out", 7.0, -2147483904.0, true, refused, 128, {3, -2}},
             Loaded{"y not a number", 7.0, nan, true, refused, 128, {3, -2}},
             Loaded{"x refused", 2147483648.0, 7.0, true, refused, 128, {3, -2}},
             Loaded{"x refused, y missing", 2147483648.0, {}, true, refused, 128, {3, -2}},
             Loaded{"x missing", {}, 7.0, true, unread, 40, {3, -2}},
             Loaded{"y missing", 7.0, {}, true, unread, 40, {7, -2}},
             Loaded{"visibility missing", 7.0, 8.0, false, unread, 40, {7, 8}},
         }) {
        auto layer = NewState();
        const float before[2] = {3, -2};
        layer->SetRectShift(before);
        layer->SetOpacity(128);
        // Visibility is read last, and no row gets as far as taking it. The layer starts hidden
        // while the documents that hold the key say true, so a changed value would show.
        layer->SetVisible(false);
        qvl::Ref<Document> doc(new Document());
        doc->WriteInt("base_opacity", 40);
        if (c.x)
            doc->WriteDouble("base_rectshift_x", *c.x);
        if (c.y)
            doc->WriteDouble("base_rectshift_y", *c.y);
        if (c.visible)
            doc->WriteBool("base_visible", true);
        EXPECT_EQ(c.lines, qvltest::CheckLinesOf([&] { EXPECT_EQ(-1, layer->Load(doc.Get())) << c.name; })) << c.name;
        float read[2] = {0, 0};
        layer->GetRectShift(read);
        uint8_t opacity = 0;
        layer->GetOpacity(&opacity);
        // Starts as true, so the check for false proves that the getter wrote it.
        bool visible = true;
        layer->GetVisible(&visible);
        EXPECT_EQ(c.shift[0], read[0]) << c.name;
        EXPECT_EQ(c.shift[1], read[1]) << c.name;
        // A uint8_t would be printed as a character in a failure message; the cast prints it as a
        // number.
        EXPECT_EQ(c.opacity, int(opacity)) << c.name;
        EXPECT_FALSE(visible) << c.name;
    }

    qvl::Ref<Document> inside(new Document());
    inside->WriteInt("base_opacity", 255);
    // The outermost shifts that are accepted: the largest float below 2^31, where floats are 128
    // apart, and -2^31 itself. Both are exact as floats, so they can be compared for equality
    // after loading.
    inside->WriteDouble("base_rectshift_x", 2147483520.0);
    inside->WriteDouble("base_rectshift_y", -2147483648.0);
    inside->WriteBool("base_visible", true);
    qvl::Ref<qvl::IObject> object;
    ASSERT_EQ(0, factory->Deserialize(inside.Get(), object.OutParam()));
    float read[2] = {0, 0};
    qvl::QueryRef<vk::IDataViewLayerState>(object)->GetRectShift(read);
    EXPECT_EQ(2147483520.0f, read[0]);
    EXPECT_EQ(-2147483648.0f, read[1]);

    auto state = NewState();
    const float kept[2] = {3, -2};
    state->SetRectShift(kept);
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 2147483648.0f, 1e30f}) {
        // The x of 0 is acceptable by itself and differs from the 3 held, so the checks below also
        // show that a refused pair is not stored by half.
        const float shift[2] = {0, bad};
        EXPECT_EQ(std::vector<std::string>{"QVL_RETURN_NULL_IF"},
                  qvltest::CheckLinesOf([&] { EXPECT_EQ(nullptr, state->SetRectShift(shift)); }));
        state->GetRectShift(read);
        EXPECT_EQ(3.0f, read[0]) << bad;
        EXPECT_EQ(-2.0f, read[1]) << bad;
    }
}

}  // namespace
