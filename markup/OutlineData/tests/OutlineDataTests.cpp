// The markup data item: containers by key, its events and modified state,
// and its JSON form.
#include "MarkupWiring.h"

#include <OutlineData.h>

#include <qvl/utils/QVLSerializerUtils.h>

#include <gtest/gtest.h>

using namespace markuptest;

namespace {

// Gives a test a new item with one counter listening to its three container events and to
// Modified. The counter records names in order, so a test can check both what was raised and in
// which sequence.
class OutlineDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The wiring comes before the first object is made. The last argument of the event calls
        // attaches when true and detaches when false.
        WireMarkup();
        data = NewMarkup();
        data->ContourContainerAddedEvent(events.Get(), 0, true);
        data->ContourContainerDeletedEvent(events.Get(), 0, true);
        data->ContourContainerUpdatedEvent(events.Get(), 0, true);
        QueryRef<IModifiable>(data.Get())->Modified(events.Get(), 0, true);
    }
    // Detaches with the same listener and the same 0 that SetUp attached with, while both objects
    // are still alive.
    void TearDown() override
    {
        data->ContourContainerAddedEvent(events.Get(), 0, false);
        data->ContourContainerDeletedEvent(events.Get(), 0, false);
        data->ContourContainerUpdatedEvent(events.Get(), 0, false);
        QueryRef<IModifiable>(data.Get())->Modified(events.Get(), 0, false);
    }
    bool Modified()
    {
        // Starts as false, so a call that fails to answer counts as not modified.
        bool modified = false;
        QueryRef<IModifiable>(data.Get())->IsModified(&modified);
        return modified;
    }
    // A failed write is recorded as a test failure and gives an empty string, so the calling test
    // goes on and its later searches fail as well.
    std::string Json(IObject* object)
    {
        Ref<IString> text;
        EXPECT_EQ(0, QVLSerializerUtils::SerializeToString(object, Instance<CJSONSerializerFactory>().Get(),
                                                           text.OutParam()));
        return text ? text->GetString() : "";
    }
    // Drops the result code: a failed read shows itself only as an empty reference, which is what
    // the callers test. The temporary string lives until the call has ended, so passing its bare
    // pointer is sound.
    Ref<IObject> Read(const std::string& json)
    {
        Ref<IObject> object;
        QVLSerializerUtils::DeserializeFromString(svctest::Strings()->CreateString(json.c_str()).Get(),
                                                  Instance<CJSONSerializerFactory>().Get(), object.OutParam());
        return object;
    }

    // Members are destroyed in reverse order, the counter's reference before the item's, which is
    // one more reason to detach in TearDown.
    Ref<vk::IContour2dData> data;
    Ref<CEventCounter> events{new CEventCounter()};
};

TEST_F(OutlineDataTest, ContainersByExactKeyWithEventsAndModifiedState)
{
    // The first container under a key reports Added and then Modified. Setting the same key again
    // reports only Updated, since the item is already modified and that state does not change a
    // second time.
    Ref<vk::I2dContourContainer> c = NewContainer();
    EXPECT_EQ(0, data->SetContainer(5, 1, c.Get()));
    EXPECT_EQ((std::vector<std::string>{"ContourContainerAdded", "Modified"}), events->names);
    events->Reset();
    EXPECT_EQ(0, data->SetContainer(5, 1, c.Get()));
    EXPECT_EQ(std::vector<std::string>{"ContourContainerUpdated"}, events->names);

    Ref<vk::I2dContourContainer> found;
    // 102 means found and 101 means nothing under that key; both are successes, so a check for
    // failure alone would not tell them apart.
    EXPECT_EQ(102, data->GetContainer(5, 1, found.OutParam()));
    EXPECT_EQ(101, data->GetContainer(-1, 0, found.OutParam())) << "no key stands for every frame";
    EXPECT_FALSE(found);

    // The flag has to be cleared first, or the edit below would prove nothing: the item is still
    // modified from the calls above.
    QueryRef<IModifiable>(data.Get())->SetModified(false);
    events->Reset();
    // The item notices edits made directly on a container it stores, without another SetContainer.
    c->Add(NewContour({1, 1}).Get());
    EXPECT_TRUE(Modified()) << "a contour inserted into a stored container";
    QueryRef<IModifiable>(data.Get())->SetModified(false);
    const vk::PointF delta{1, 1};
    QueryRef<vk::I2dContourContainer1>(c.Get())->Offset(&delta);
    EXPECT_FALSE(Modified()) << "moving contours is no edit";

    events->Reset();
    // A null container removes the key. Removing a key that was not there also succeeds but raises
    // no event, as the call for key 7, 7 shows.
    EXPECT_EQ(0, data->SetContainer(5, 1, nullptr));
    EXPECT_EQ(1, events->Count("ContourContainerDeleted"));
    EXPECT_EQ(101, data->GetContainer(5, 1, found.OutParam()));
    events->Reset();
    EXPECT_EQ(0, data->SetContainer(7, 7, nullptr));
    EXPECT_TRUE(events->names.empty());
}

TEST_F(OutlineDataTest, IteratesAndWritesInKeyOrder)
{
    // Inserted out of order on purpose. Keys sort by frame and then by view, as signed numbers:
    // (0,-2), (0,5), (1,0).
    for (auto key : {std::make_pair(1, 0), std::make_pair(0, 5), std::make_pair(0, -2)})
        data->SetContainer(key.first, key.second, NewContainer().Get());
    Ref<vk::I2dContourContainerIterator> it;
    ASSERT_EQ(0, data->CreateIterator(it.OutParam()));
    std::vector<int> keys;
    // Ends at the end of the items or as soon as IsEnd fails, so a broken iterator cannot keep the
    // loop running on the flag's old value.
    for (bool end = false; it->IsEnd(&end) == 0 && !end; it->Next()) {
        int frame = 0, view = 0;
        it->GetKey(&frame, &view);
        keys.push_back(frame);
        keys.push_back(view);
    }
    EXPECT_EQ((std::vector<int>{0, -2, 0, 5, 1, 0}), keys);
    const std::string json = Json(data.Get());
    // The frames are one flat array in which frame, view and container follow one another, so the
    // first triple starts with 0, -2 and an object.
    EXPECT_NE(std::string::npos, json.find("\"frames\":[0,-2,{")) << json;
}

TEST_F(OutlineDataTest, ReadBackKeepsContoursAndIsNotModified)
{
    Ref<vk::I2dContourContainer> c = NewContainer();
    // 30.5 has an exact float form, so the points can be compared for equality after the trip
    // through text.
    c->Add(NewContour({10, 20, 30.5f, 40}).Get());
    data->SetContainer(3, 1, c.Get());
    QueryRef<IUserDataContainer>(data.Get())->SetUserData("note", NewContour({5, 6}).Get());
    const std::string json = Json(data.Get());
    Ref<vk::IContour2dData> copy = QueryRef<vk::IContour2dData>(Read(json).Get());
    ASSERT_TRUE(copy) << json;
    // Starts as true, so the test fails if IsModified does not answer. Storing containers while
    // loading must not leave the copy marked as edited.
    bool modified = true;
    QueryRef<IModifiable>(copy.Get())->IsModified(&modified);
    EXPECT_FALSE(modified);
    Ref<vk::I2dContourContainer> read;
    ASSERT_EQ(102, copy->GetContainer(3, 1, read.OutParam()));
    ASSERT_EQ(1, read->GetCount());
    EXPECT_EQ((std::vector<float>{10, 20, 30.5f, 40}), PointsOf(read->GetContour(0).Get()));
    // Writing the copy again must give the same text, which also covers what is not compared
    // singly, such as the user data and the order of members.
    EXPECT_EQ(json, Json(copy.Get()));
}

TEST_F(OutlineDataTest, FramesArrayIsReadByTriplesAndRefusesOtherObjects)
{
    Ref<vk::I2dContourContainer> c = NewContainer();
    for (int frame : {0, 1, 2})
        data->SetContainer(frame, 0, c.Get());
    const std::string json = Json(data.Get());
    const std::string container =
        R"({"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":"com.velquor.general.qvl.)"
        R"(GenericCollectionImplementationFormat/1.0","Values":[]}})";
    // Makes sure that the handwritten text of an empty container equals what the writer produces;
    // otherwise the changed documents below could fail for the wrong reason.
    ASSERT_NE(std::string::npos, json.find(container)) << json;
    // The range to replace runs from the frames member up to the userdata member and so takes in
    // the comma between them. That is why the replacements end with a comma of their own.
    const size_t from = json.find("\"frames\":");
    const size_t to = json.find("\"userdata\"");
    // Eight elements: the last, incomplete triple is ignored.
    std::string shortened = json;
    shortened.replace(from, to - from, "\"frames\":[0,0," + container + ",1,0," + container + ",2,0],");
    Ref<vk::IContour2dData> two = QueryRef<vk::IContour2dData>(Read(shortened).Get());
    ASSERT_TRUE(two) << shortened;
    Ref<vk::I2dContourContainer> found;
    EXPECT_EQ(102, two->GetContainer(1, 0, found.OutParam()));
    // Frame 2 has its two key numbers but no container, so nothing is stored for it, and the load
    // as a whole still succeeds.
    EXPECT_EQ(101, two->GetContainer(2, 0, found.OutParam()));
    std::string wrong = json;
    // The element is an object with a format of its own, only not a container. Unlike an
    // incomplete triple, it is not skipped: the load gives no item at all.
    wrong.replace(from, to - from,
                  R"("frames":[0,0,{"serid":"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1",)"
                  R"("Values":[]}],)");
    EXPECT_FALSE(Read(wrong)) << "an element that is no container fails the load";
}

TEST_F(OutlineDataTest, AFailedReadNamesTheClassOfEachObjectThatFailed)
{
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({1, 2, 3, 4}).Get());
    std::string json = Json(c.Get());
    const std::string points = R"("points":[1,2,3,4])";
    const size_t at = json.find(points);
    ASSERT_NE(std::string::npos, at) << json;
    // Breaks the innermost object. The failure then travels outwards from the point array through
    // the contour to the container, and each of them prints its own line on the way.
    json.replace(at, points.size(), R"("points":"none")");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Read(json));
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t from = 0;
    // Listed from the inside out, the order in which the lines are printed. The colon added to the
    // search text keeps "C2dContour" from matching the start of "C2dContourContainer".
    for (const char* source : {"C2dPointFArray", "C2dContour", "C2dContourContainer"}) {
        const size_t found = printed.find("[" + std::string(source) + ":", from);
        ASSERT_NE(std::string::npos, found) << source << "\n" << printed;
        const size_t end = printed.rfind('\n', found);
        // Cuts the line from its start up to and including the bracket. With the line break at 10
        // and the bracket at 32, it takes 22 characters from 11, the length of the prefix expected
        // below. On the first line there is no break: npos wraps round in the unsigned subtraction
        // and the length becomes found + 1.
        const std::string line = printed.substr(end == std::string::npos ? 0 : end + 1, found - end);
        EXPECT_EQ(0u, line.find("QVL_FORWARD_FAILURE: [")) << line;
        // The next search goes on from here, so a line printed too early does not count.
        from = found;
    }
}

TEST_F(OutlineDataTest, UnwritableUserDataIsSavedAsAnEmptyObjectAndReadBackAsNothing)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    Import<COutlineDataFactory>("Logger", logger.Get());
    data->SetName("stone");
    // The event counter stands for a value that cannot be written. The contour under "zeta" comes
    // after it, to show that the writer carries on past such a value.
    QueryRef<IUserDataContainer>(data.Get())->SetUserData("view", events.Get());
    QueryRef<IUserDataContainer>(data.Get())->SetUserData("zeta", NewContour({5, 6}).Get());
    const std::string json = Json(data.Get());
    // Takes the recording logger out of the shared factory before the checks, so that it does not
    // stay behind for later tests.
    Instance<COutlineDataFactory>()->SetImport("Logger", nullptr);
    EXPECT_NE(std::string::npos, json.find("\"userdata\":[\"view\",{},\"zeta\",{\"serid\"")) << json;
    // Losing the unwritable value is not reported through the factory's logger.
    EXPECT_TRUE(logger->entries.empty());
    Ref<IUserDataContainer> read = QueryRef<IUserDataContainer>(Read(json).Get());
    ASSERT_TRUE(read) << json;
    Ref<IObject> value;
    // The empty object names no format and therefore gives no value, while its neighbour is read
    // as usual.
    EXPECT_EQ(101, read->GetUserData("view", value.OutParam()));
    EXPECT_EQ(102, read->GetUserData("zeta", value.OutParam()));
}

// A value written without a format (one that could not write itself) reads
// back as no value; a value whose read fails ends the load.
TEST_F(OutlineDataTest, AUserDataValueThatFailsToReadFailsTheLoad)
{
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({1, 2, 3, 4}).Get());
    data->SetContainer(0, 0, c.Get());
    QueryRef<IUserDataContainer>(data.Get())->SetUserData("note", NewContour({5, 6}).Get());
    const std::string json = Json(data.Get());
    const size_t at = json.find("\"userdata\":[");
    ASSERT_NE(std::string::npos, at) << json;
    // Three values for an added entry: one without a format, one whose format is unknown, and one
    // whose format is known but whose content cannot be read. Only the first may load.
    const struct {
        const char* value;
        bool loads;
    } cases[] = {
        {"{}", true},
        {R"({"serid":"com.example.NoSuchValueFormat/1.0","size":3})", false},
        {R"({"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":"none"})", false},
    };
    for (const auto& k : cases) {
        std::string changed = json;
        // 12 is the length of the searched text with its bracket, so the new pair lands at the
        // front of the array, ahead of "note", and needs the comma after it.
        changed.insert(at + 12, std::string("\"lost\",") + k.value + ",");
        Ref<vk::IContour2dData> read = QueryRef<vk::IContour2dData>(Read(changed).Get());
        // Nothing partial is handed out: one bad value loses the whole item, contours included.
        if (!k.loads) {
            EXPECT_FALSE(read) << changed;
            continue;
        }
        ASSERT_TRUE(read) << changed;
        Ref<vk::I2dContourContainer> found;
        ASSERT_EQ(102, read->GetContainer(0, 0, found.OutParam())) << k.value;
        ASSERT_EQ(1, found->GetCount());
        EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), PointsOf(found->GetContour(0).Get()));
        Ref<IUserDataContainer> userData = QueryRef<IUserDataContainer>(read.Get());
        Ref<IObject> object;
        // The entry without a format is absent, and the one behind it is still found, so the
        // reader has kept its place in the list of names and values.
        EXPECT_EQ(101, userData->GetUserData("lost", object.OutParam())) << k.value;
        EXPECT_EQ(102, userData->GetUserData("note", object.OutParam())) << k.value;
    }
}

TEST_F(OutlineDataTest, VersionOneZeroIsReadWithoutUserData)
{
    QueryRef<IUserDataContainer>(data.Get())->SetUserData("note", NewContour({5, 6}).Get());
    std::string json = Json(data.Get());
    const size_t at = json.find("COutlineDataFormat/1.1");
    ASSERT_NE(std::string::npos, at);
    // 22 is the length of the format name with its version. The text still holds the userdata
    // member, so the missing note shows that the reader goes by the version and not by what it
    // finds.
    json.replace(at, 22, "COutlineDataFormat/1.0");
    Ref<IUserDataContainer> read = QueryRef<IUserDataContainer>(Read(json).Get());
    ASSERT_TRUE(read) << json;
    Ref<IObject> note;
    EXPECT_EQ(101, read->GetUserData("note", note.OutParam()));
}

// The metadata map is read like any other member: markup whose map is
// missing, null or of another form loads with its contours and a new empty
// map, and the reader prints its line for the member it could not read.
TEST_F(OutlineDataTest, MarkupWithoutAUsableMetadataMapLoadsWithAnEmptyOne)
{
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({1, 2, 3, 4}).Get());
    data->SetContainer(0, 0, c.Get());
    Ref<ISimpleMap> metadata;
    ASSERT_EQ(0, QueryRef<vk::IMetadataContainer>(data.Get())->GetMetadata(metadata.OutParam()));
    // The entry tells the map that was read from a new empty one; without it the two would look
    // alike below.
    ASSERT_EQ(0, metadata->SetString("Stone", "beryl"));
    const std::string json = Json(data.Get());
    const std::string member = ",\"metadata\":{";
    const size_t at = json.find(member);
    ASSERT_NE(std::string::npos, at) << json;
    // The end of the map's object: its braces balance.
    size_t end = at + member.size();
    // The member text already includes the opening brace, so the depth starts at 1. The index
    // still advances after the closing brace and ends one past it, so the replaced range is the
    // leading comma and the whole object. Counting works because no string in this map holds a
    // brace.
    for (int depth = 1; depth > 0; ++end) {
        ASSERT_LT(end, json.size()) << json;
        depth += json[end] == '{' ? 1 : json[end] == '}' ? -1 : 0;
    }
    // Expected only where the reader finds no object to read, that is, for a missing or null
    // member. An object of another form is read without this line and is then not used as the map.
    const std::string line = "QVL_RETURN_FAIL_IF: [Src/RapidJSONDeserializer:";
    const struct {
        const char* what;
        std::string member;
        bool lineOfTheReader;
    } cases[] = {
        {"the map as written", json.substr(at, end - at), false},
        {"no member", "", true},
        {"null", ",\"metadata\":null", true},
        {"an object of another form",
         R"(,"metadata":{"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":)"
         R"("com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0","Values":[]}})",
         false},
    };
    // Inside the loop, c is the case and hides the container of the same name above.
    for (const auto& c : cases) {
        std::string changed = json;
        changed.replace(at, end - at, c.member);
        testing::internal::CaptureStdout();
        Ref<vk::IContour2dData> read = QueryRef<vk::IContour2dData>(Read(changed).Get());
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(read) << c.what << "\n" << changed;
        EXPECT_EQ(c.lineOfTheReader, printed.find(line) != std::string::npos) << c.what << "\n" << printed;
        Ref<vk::I2dContourContainer> found;
        ASSERT_EQ(102, read->GetContainer(0, 0, found.OutParam())) << c.what;
        EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), PointsOf(found->GetContour(0).Get())) << c.what;
        Ref<ISimpleMap> map;
        ASSERT_EQ(0, QueryRef<vk::IMetadataContainer>(read.Get())->GetMetadata(map.OutParam())) << c.what;
        ASSERT_TRUE(map) << c.what;
        Ref<IString> stone;
        const bool kept = map->GetString("Stone", stone.OutParam()) == 102;
        // Only the first case may keep the entry; in the others the map exists but does not know
        // the key.
        EXPECT_EQ(c.member == cases[0].member, kept) << c.what;
    }
}

TEST_F(OutlineDataTest, PlainAnswers)
{
    Ref<IString> type;
    data->GetType(type.OutParam());
    EXPECT_STREQ("2D Contours", type->GetString());
    Ref<ICollection> names;
    EXPECT_EQ(0, data->GetFileNames(names.OutParam()));
    // Success without a collection is the answer here, so callers must check the reference and not
    // just the result.
    EXPECT_FALSE(names);
    // The contours follow the video's frames; the item has no controller.
    IObject* controller = data.Get();
    EXPECT_EQ(0, data->GetController(&controller));
    EXPECT_EQ(nullptr, controller);
    EXPECT_EQ(STATUS_NULL_POINTER, data->GetController(nullptr));
    Ref<IObject> plugin;
    EXPECT_EQ(0, Instance<COutlineDataFactory>()->QueryInterface(IQVLPlugin::IID(), (void**)plugin.OutParam()));
    Ref<IQVLPlugin> deserializerPlugin =
        QueryRef<IQVLPlugin>(static_cast<IDeserializable*>(Instance<C2dPointFArrayFactory>().Get()));
    EXPECT_FALSE(deserializerPlugin);
}

}  // namespace
