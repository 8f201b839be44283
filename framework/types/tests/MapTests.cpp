/*
 * Checks the text map, the object map and the user-data store through their interfaces. Look-ups
 * answer 102 for a key that is present and 101 for one that is absent, while negative values are
 * failures, so the tests compare codes as well as contents. Maps are compared through Keys, which
 * walks an iterator and joins the entries into one text in sorted key order. Serialisation is
 * tested by writing a map to a document with Written, reading it back with Read, and making the
 * writing fail at chosen points.
 */
#include "Map.h"
#include "MapFactory.h"
#include "SimpleMap.h"
#include "SimpleMapFactory.h"
#include "String.h"
#include "TestSupport.h"
#include "VariantFactory.h"

#include <qvl/helpers/UserDataContainer.h>

#include <cmath>
#include <limits>

using namespace qvl;
using namespace coretest;

namespace {

// The factory is a shared instance, but the tests count on a separate map from each call. A new
// map starts in batch mode, which matters to tests that listen for events.
Ref<ISimpleMap5> NewSimpleMap()
{
    Ref<CSimpleMapFactory> factory;
    CSimpleMapFactory::GetInstance(&factory);
    return factory->CreateRef<ISimpleMap5>();
}

// Gives "key=value" pairs parted by blanks, or an empty text for an empty map. The flag picks the
// iterator that leaves out sub-maps, which needs the newer ISimpleMap4 interface.
std::string Keys(ISimpleMap* map, bool noSubMaps)
{
    Ref<ISimpleMapIterator> it;
    if (noSubMaps)
        QueryRef<ISimpleMap4>(map)->GetIteratorNoSubMaps(it.OutParam());
    else
        map->GetIterator(it.OutParam());
    std::string keys;
    bool end = false;
    // The end is tested before GetKey, which returns null there and could not be appended to a
    // string. A failing IsEnd also ends the loop.
    while (it->IsEnd(&end) == 0 && !end) {
        keys += std::string(keys.empty() ? "" : " ") + it->GetKey() + "=" + it->GetValue();
        it->Next();
    }
    return keys;
}

// The result code is dropped, so an absent key shows up as whatever the map left in the reference;
// callers that dereference it must have set the key.
Ref<IString> Text(ISimpleMap* map, const char* key)
{
    Ref<IString> text;
    map->GetString(key, text.OutParam());
    return text;
}

// A user-data carrier built from the template alone.
class Carrier : public IUserDataContainer, public UserDataContainerImpl, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(Carrier)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this),
                               QueryPart<IUserDataContainer>(IObject::IID(), this),
                               QueryPart<IUserDataContainer>(IObjectBase::IID(), this)});
    }
};

}  // namespace

// Texts are what Python's "%g" gives for the same values.
TEST(SimpleMap, NumberTextsFollowPrintfG)
{
    // "%g" keeps six significant digits. 123456.5 lies halfway and rounds to the even 123456,
    // while 999999.5 rounds up to a seventh digit and so turns into "1e+06". Negative zero keeps
    // its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},
        {3.14159265, "3.14159"},
        {1234567.0, "1.23457e+06"},
        {0.1, "0.1"},
        {100000.0, "100000"},
        {1000000.0, "1e+06"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {-2.5e-07, "-2.5e-07"},
        {123456.5, "123456"},
        {999999.5, "1e+06"},
        {1e+100, "1e+100"},
        {-0.0, "-0"},
        {0.0, "0"},
        {5e-324, "4.94066e-324"},
        {1.7976931348623157e+308, "1.79769e+308"},
        {42.0, "42"},
        {-1234.5678, "-1234.57"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    Ref<ISimpleMap5> map = NewSimpleMap();
    // The same key is written each time, so each pass also replaces the value before it.
    for (auto& c : cases) {
        map->SetDouble("k", c.value);
        EXPECT_STREQ(Text(map.Get(), "k")->GetString(), c.text) << c.value;
    }
    // Six-digit texts read back as the value that was set.
    for (double value : {0.1, 100000.0, 1000000.0, 0.00001, -2.5e-07}) {
        map->SetDouble("k", value);
        double back = 0;
        EXPECT_EQ(map->GetDouble("k", &back), 0);
        EXPECT_EQ(back, value);
    }
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus is applied.
    const struct {
        int value;
        const char* text;
    } ints[] = {{-5, "-5"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (auto& c : ints) {
        map->SetInt("i", c.value);
        Ref<IString> text;
        // An int is stored so that it can be read as text, and 102 reports that the key was found.
        EXPECT_EQ(map->GetString("i", text.OutParam()), 102);
        EXPECT_STREQ(text->GetString(), c.text);
        int back = 0;
        EXPECT_EQ(map->GetInt("i", &back), 0);
        EXPECT_EQ(back, c.value);
    }
}

TEST(SimpleMap, ReadingTextsAsNumbers)
{
    // Leading blanks and one sign are accepted, then reading stops at the first character that
    // does not fit: "1e3" is 1 as an int and 1000 as a double. Hexadecimal, "inf" and "nan" read
    // as 0, which strtod alone would not give. An int out of range is held at the nearest limit.
    const struct {
        const char* text;
        int asInt;
        double asDouble;
    } cases[] = {
        {"12.7", 12, 12.7},
        {"3.9", 3, 3.9},
        {"letters", 0, 0},
        {"  -42x", -42, -42},
        {"+7", 7, 7},
        {"1e3", 1, 1000},
        {"", 0, 0},
        {"-", 0, 0},
        {"+-3", 0, 0},
        {"\t5", 5, 5},
        {".5", 0, 0.5},
        {"0x10", 0, 0},
        {"inf", 0, 0},
        {"-nan", 0, 0},
        {" infinity", 0, 0},
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    Ref<ISimpleMap5> map = NewSimpleMap();
    for (auto& c : cases) {
        map->SetString("k", c.text);
        // Starting from -1 shows that a 0 in the results was really written by the call.
        int i = -1;
        double d = -1;
        EXPECT_EQ(map->GetInt("k", &i), 0);
        EXPECT_EQ(map->GetDouble("k", &d), 0);
        EXPECT_EQ(i, c.asInt) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(d, c.asDouble) << '"' << c.text << '"';
    }
    // An absent key gives 101 and must leave the caller's variable alone, unlike an unreadable
    // text, which gives 0 as its value.
    int untouched = 9;
    EXPECT_EQ(map->GetInt("absent", &untouched), 101);
    EXPECT_EQ(untouched, 9);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(map->GetInt(nullptr, &untouched), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [Src/SimpleMap:152]\n");
    EXPECT_EQ(Captured([&] { EXPECT_EQ(map->SetString(nullptr, "v"), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [Src/SimpleMap:104]\n");
}

// A map begins in batch mode, where writes raise no Changed. Leaving the mode announces the new
// mode first and then one Changed.
TEST(SimpleMap, BatchModeAndEvents)
{
    Ref<ISimpleMap5> map = NewSimpleMap();
    Ref<Recorder> recorder(new Recorder);
    map->SubscribeChanged(recorder.Get(), 0, true);
    map->SubscribeBatchUpdatingModeChanged(recorder.Get(), 0, true);
    bool batch = false;
    map->GetBatchUpdatingMode(&batch);
    EXPECT_TRUE(batch);
    map->SetString("a", "1");
    EXPECT_EQ(recorder->Joined(), "");
    map->SetBatchUpdatingMode(false);
    EXPECT_EQ(recorder->Joined(), "BatchUpdatingModeChanged(false) Changed");
    // Setting the mode it already has adds no mode event. Together with the write below, which
    // stores the same value again, it yields one more Changed.
    map->SetBatchUpdatingMode(false);
    map->SetString("a", "1");
    EXPECT_EQ(recorder->Joined(), "BatchUpdatingModeChanged(false) Changed Changed");

    // A sub-map written into a map out of batch mode: on, off, one change.
    recorder->events.clear();
    // Two keys are copied, yet one Changed is expected: the target enters batch mode for the
    // copying and leaves it afterwards.
    Ref<ISimpleMap5> part = NewSimpleMap();
    part->SetString("x", "1");
    part->SetString("y", "2");
    EXPECT_EQ(map->SetSubMap("P", part.Get()), 0);
    EXPECT_EQ(recorder->Joined(), "BatchUpdatingModeChanged(true) BatchUpdatingModeChanged(false) Changed");
    map->SubscribeChanged(recorder.Get(), 0, false);
    map->SubscribeBatchUpdatingModeChanged(recorder.Get(), 0, false);
}

TEST(SimpleMap, SectionsAndIterators)
{
    Ref<ISimpleMap5> map = NewSimpleMap();
    // "AB" begins with the letter of section "A" but has no backslash after it, so it must not
    // turn up in that sub-map.
    for (auto kv : {std::make_pair("A\\x", "1"), std::make_pair("A\\y\\z", "2"), std::make_pair("AB", "3"),
                    std::make_pair("B", "4")})
        map->SetString(kv.first, kv.second);
    // Keys lose the section's prefix: "A\y\z" is "y\z" in "A" and "z" in "A\y". An empty prefix
    // counts as a section that is not found, not as the whole map.
    const struct {
        const char* prefix;
        int result;
        const char* keys;
    } subs[] = {
        {"A", 102, "x=1 y\\z=2"},
        {"A\\y", 102, "z=2"},
        {"C", 101, ""},
        {"", 101, ""},
    };
    for (auto& c : subs) {
        Ref<ISimpleMap> sub;
        EXPECT_EQ(map->GetSubMap(c.prefix, sub.OutParam()), c.result) << c.prefix;
        // A sub-map is handed out even with 101; it is then empty, not null.
        ASSERT_TRUE(sub);
        EXPECT_EQ(Keys(sub.Get(), false), c.keys) << c.prefix;
    }

    Ref<ISimpleMap5> plain = NewSimpleMap();
    for (const char* key : {"A", "A\\x", "AB", "B"})
        plain->SetString(key, "v");
    // Keys sort by character code, and 'B' (66) comes before the backslash (92), so "AB" precedes
    // "A\x".
    EXPECT_EQ(Keys(plain.Get(), false), "A=v AB=v A\\x=v B=v");
    // Besides "A\x", this iterator leaves out "AB", which has no backslash but starts with the key
    // "A".
    EXPECT_EQ(Keys(plain.Get(), true), "A=v B=v");

    // Writing a section: with and without a prefix, and from the map itself.
    Ref<ISimpleMap5> target = NewSimpleMap();
    Ref<ISimpleMap5> part = NewSimpleMap();
    part->SetString("a", "1");
    target->SetSubMap("P", part.Get());
    target->SetSubMap("", part.Get());
    EXPECT_EQ(Keys(target.Get(), false), "P\\a=1 a=1");
    // Source and target are the same map. Its two entries are copied once each under "Z", and the
    // new ones are not copied again, so the call ends with four.
    EXPECT_EQ(target->SetSubMap("Z", target.Get()), 0);
    EXPECT_EQ(Keys(target.Get(), false), "P\\a=1 Z\\P\\a=1 Z\\a=1 a=1");

    // The iterator holds its map: it outlives the caller's reference.
    Ref<ISimpleMapIterator> it;
    {
        Ref<ISimpleMap5> temporary = NewSimpleMap();
        temporary->SetString("only", "1");
        temporary->GetIterator(it.OutParam());
    }
    EXPECT_STREQ(it->GetKey(), "only");
    // Stepping off the last entry already gives -1, and further steps repeat it without harm; the
    // key is null from then on.
    EXPECT_EQ(it->Next(), -1);
    EXPECT_EQ(it->Next(), -1);
    EXPECT_EQ(it->GetKey(), nullptr);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(it->IsEnd(nullptr), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [Src/SimpleMapIterator:54]\n");
}

TEST(SimpleMap, CloneUserDataAndSerialisation)
{
    Ref<ISimpleMap5> map = NewSimpleMap();
    // Written in reverse order, so the sorted output below does not merely repeat the order of
    // insertion.
    map->SetString("b", "2");
    map->SetString("a", "1");
    Ref<IUserDataContainer> data = QueryRef<IUserDataContainer>(map.Get());
    ASSERT_TRUE(data);
    data->SetUserData("tag", VariantFactory::Instance()->CreateInt(1).Get());
    Ref<ISimpleMap> clone;
    ASSERT_EQ(map->Clone(clone.OutParam()), 0);
    EXPECT_EQ(Keys(clone.Get(), false), "a=1 b=2");
    Ref<IObject> tag;
    // The clone takes the entries but not the user data attached to the map.
    EXPECT_EQ(QueryRef<IUserDataContainer>(clone.Get())->GetUserData("tag", tag.OutParam()), 101);

    int status = 0;
    auto document = Written(map.Get(), &status);
    ASSERT_EQ(status, 0);
    // Keys and values alternate in one flat array, so each entry takes two elements.
    EXPECT_EQ(document->Dump(),
              "{Object:{serid:com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1 "
              "Values:[\"a\" \"1\" \"b\" \"2\"]}}");
    Ref<ISimpleMap> read = QueryRef<ISimpleMap>(Read(document, &status).Get());
    ASSERT_TRUE(read);
    EXPECT_EQ(Keys(read.Get(), false), "a=1 b=2");

    // A trailing odd element is ignored.
    auto& values = document->members[0].second->members[0].second->elements;
    // Leaves "a", "1" and "b". The last key has no value, so only the first pair is read back. The
    // change is made in the document itself, through a reference.
    values.resize(3);
    read = QueryRef<ISimpleMap>(Read(document, &status).Get());
    EXPECT_EQ(Keys(read.Get(), false), "a=1");

    // Each number makes a different step of the writing fail, and the map has to pass each failure
    // on as -1. Captured keeps the diagnostics out of the test output.
    for (int failAt : {2, 3, 4, 5, 6, 7}) {
        Captured([&] { Written(map.Get(), &status, failAt); });
        EXPECT_EQ(status, -1) << failAt;
    }
}

// Storing an object needs a service that is looked up through the library manager. None is set up
// here, so the call fails and the look-up leaves its message.
TEST(SimpleMap, ObjectValuesWithoutSerializerFail)
{
    Ref<ISimpleMap5> map = NewSimpleMap();
    Ref<IObject> object;
    std::string printed = Captured([&] {
        EXPECT_LT(map->SetObject("o", VariantFactory::Instance()->CreateInt(1).Get()), 0);
        EXPECT_LT(map->GetObject("absent", object.OutParam()), 0);
    });
    EXPECT_NE(printed.find("LibManager: "), std::string::npos);
    // A null object is turned down by its own check with -1, not with the -4 used for null keys.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(map->SetObject("o", nullptr), -1); }),
              "QVL_RETURN_FAIL_IF_NULL: [Src/SimpleMap:79]\n");
}

// A key with a null value is present: it answers 102 with an empty reference, where an unknown key
// answers 101. That difference has to survive writing and reading.
TEST(Map, NullValuesAreEntriesAndRoundTrip)
{
    Ref<IMapFactory> factory;
    MapFactory::CreateInterface(factory.OutParam());
    Ref<IMap> map;
    ASSERT_EQ(factory->CreateMap(map.OutParam()), 0);
    Ref<IVariant> one = VariantFactory::Instance()->CreateInt(1);
    EXPECT_EQ(map->SetValue("b", one.Get()), 0);
    EXPECT_EQ(map->SetValue("a", nullptr), 0);
    Ref<IObject> value;
    EXPECT_EQ(map->GetValue("a", value.OutParam()), 102);
    EXPECT_FALSE(value);
    EXPECT_EQ(map->GetValueAlias("zz", value.OutParam()), 101);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(map->GetValueAlias("a", nullptr), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [QVL/Src/BasicInterfaceImplementations/Include/Map:35]\n");

    int status = 0;
    auto document = Written(map.Get(), &status);
    ASSERT_EQ(status, 0);
    Ref<IMap> read = QueryRef<IMap>(Read(document, &status).Get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetValue("a", value.OutParam()), 102);
    EXPECT_FALSE(value);
    EXPECT_EQ(read->GetValue("b", value.OutParam()), 102);
    // Reading builds new objects, so the values are compared by Equals and not by address.
    EXPECT_TRUE(QueryRef<IEquatable>(one.Get())->Equals(value.Get()));

    // Here any negative status will do, whereas the text map is held to -1.
    for (int failAt : {2, 3, 4}) {
        Captured([&] { Written(map.Get(), &status, failAt); });
        EXPECT_LT(status, 0) << failAt;
    }
}

// Reference counts show who holds a value: 2 is the local reference and the store, and 1 again
// means that the store let go when the key was given another value.
TEST(UserData, StoreReplaceRemoveAndIterate)
{
    Ref<IVariant> first = VariantFactory::Instance()->CreateInt(1);
    Ref<IVariant> second = VariantFactory::Instance()->CreateInt(2);
    Ref<Carrier> carrier(new Carrier);
    EXPECT_EQ(carrier->SetUserData("k", first.Get()), 0);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(carrier->SetUserData("k", second.Get()), 0);
    EXPECT_EQ(first->GetRefCount(), 1);
    Ref<IObject> value;
    EXPECT_EQ(carrier->GetUserData("k", value.OutParam()), 102);
    EXPECT_EQ(value.Get(), static_cast<IObject*>(second.Get()));
    // Setting null removes the key here, while in the object map it stores an entry with a null
    // value.
    EXPECT_EQ(carrier->SetUserData("k", nullptr), 0);
    EXPECT_EQ(carrier->GetUserDataAlias("k", value.OutParam()), 101);
    EXPECT_FALSE(value);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(carrier->SetUserData(nullptr, first.Get()), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [QVL/InterfacesHelpers/UserDataContainer:74]\n");

    // The store is empty again, yet an iterator is still delivered; it stands at the end from the
    // start.
    Ref<IUserDataIterator> it = carrier->GetUserDataIteratorRef();
    ASSERT_TRUE(it);
    EXPECT_TRUE(it->IsEnd());
    // Past the end both calls report a broken precondition with -7 instead of reading an entry.
    EXPECT_EQ(Captured([&] {
                  EXPECT_EQ(it->Next(), -7);
                  EXPECT_EQ(it->GetValue(value.OutParam()), -7);
              }),
              "QVL_CHECK_PRECOND: [QVL/InterfacesHelpers/UserDataContainer:33]\n"
              "QVL_CHECK_PRECOND: [QVL/InterfacesHelpers/UserDataContainer:54]\n");
    // The iterator does not answer even for the base interface, so it must be used through its own
    // type.
    void* unused = nullptr;
    EXPECT_EQ(it->QueryInterface(IObject::IID(), &unused), -3);

    // Added as "b" then "a", and visited as "a" then "b", since the store is sorted by key.
    carrier->SetUserData("b", second.Get());
    carrier->SetUserData("a", first.Get());
    it = carrier->GetUserDataIteratorRef();
    carrier.Reset();  // the iterator keeps the store alive
    EXPECT_STREQ(it->GetKey(), "a");
    EXPECT_EQ(it->Next(), 0);
    EXPECT_STREQ(it->GetKey(), "b");
    EXPECT_EQ(it->Next(), 0);
    EXPECT_TRUE(it->IsEnd());
    EXPECT_EQ(it->GetKey(), nullptr);
    // With the carrier gone, the iterator was the last holder of the store; releasing it frees the
    // entries, and the count falls back to the local reference.
    it.Reset();
    EXPECT_EQ(first->GetRefCount(), 1);
}
