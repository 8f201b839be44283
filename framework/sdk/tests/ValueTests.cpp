// The generic string and collection.
#include "TestObjects.h"

#include <Collection.h>
#include <String.h>

using namespace qvl;
using namespace qvltest;

namespace {
Ref<IString> Text(const char* t)
{
    Ref<IString> s;
    Ref<StringFactory> factory;
    StringFactory::GetInstance(&factory);
    factory->CreateString(t, s.OutParam());
    return s;
}
}  // namespace

TEST(String, EqualityCloneAndQueries)
{
    Ref<IString> abc = Text("abc");
    EXPECT_EQ(abc->GetLength(), 3);
    EXPECT_EQ(Text("")->GetLength(), 0);
    EXPECT_STREQ(Text("")->GetString(), "");
    Ref<IEquatable> eq = QueryRef<IEquatable>(abc.Get());
    ASSERT_TRUE(eq);
    // Text returns a temporary Ref that lives until the end of the full expression, so the raw
    // pointer from Get stays valid while Equals runs.
    EXPECT_TRUE(eq->Equals(Text("abc").Get()));
    EXPECT_FALSE(eq->Equals(Text("ABC").Get()));
    EXPECT_FALSE(eq->Equals(Text("abcd").Get()));
    Ref<CTestSource> other(new CTestSource);
    std::string printed = Captured([&] {
        EXPECT_FALSE(eq->Equals(nullptr));
        EXPECT_FALSE(eq->Equals(static_cast<ITestSource*>(other.Get())));
    });
    // Null and an object that is no string are expected to end at the same check, hence the same
    // line twice. The text is compared whole, including the number after the colon.
    EXPECT_EQ(printed, "QVL_RETURN_FALSE_IF_NULL: [Src/String:38]\nQVL_RETURN_FALSE_IF_NULL: [Src/String:38]\n");

    void* asObject = nullptr;
    ASSERT_EQ(abc->QueryInterface(IObject::IID(), &asObject), 0);
    // Identity rule: asking the string for IObject must give the same pointer as the IObject
    // reached through its IEquatable. The query left its reference in a raw pointer, which no Ref
    // releases, hence the Release below.
    EXPECT_EQ(asObject, static_cast<IObject*>(eq.Get()));
    static_cast<IObject*>(asObject)->Release();

    Ref<StringFactory> factory;
    StringFactory::GetInstance(&factory);
    void* none = nullptr;
    EXPECT_EQ(factory->QueryInterface(IObject::IID(), &none), -3);
    EXPECT_EQ(factory->CreateString("x", nullptr), -4);

    Ref<ICloneable> cloneable = QueryRef<ICloneable>(abc.Get());
    Ref<IObject> copy;
    ASSERT_EQ(cloneable->Clone(copy.OutParam()), 0);
    EXPECT_NE(copy.Get(), static_cast<IObject*>(eq.Get()));
    EXPECT_TRUE(eq->Equals(copy.Get()));
    EXPECT_EQ(cloneable->Clone(nullptr), -4);
}

namespace {
// A list holding four items in the order 0, 1, 2, 3. The items array keeps its own reference to
// each of them, so their addresses stay valid for comparison after the list has let go of them.
struct Fixture {
    Ref<ICollection2> list{new Collection};
    Ref<CTestSource> items[4] = {Ref<CTestSource>(new CTestSource), Ref<CTestSource>(new CTestSource),
                                 Ref<CTestSource>(new CTestSource), Ref<CTestSource>(new CTestSource)};
    // The cast takes the same route to IObject each time, so the address equals the one that was
    // added and plain pointer comparison works.
    IObject* Item(int i) { return static_cast<ITestSource*>(items[i].Get()); }
    Fixture()
    {
        for (int i = 0; i < 4; ++i)
            list->Add(Item(i));
    }
    // Translates the list back to item numbers by comparing addresses. An entry that is none of
    // the four adds nothing, and a repeated one adds its number again.
    std::vector<int> Order()
    {
        std::vector<int> order;
        for (int i = 0; i < list->GetCount(); ++i) {
            Ref<IObject> item;
            list->GetItem(i, item.OutParam());
            for (int k = 0; k < 4; ++k)
                if (item.Get() == Item(k))
                    order.push_back(k);
        }
        return order;
    }
};
}  // namespace

TEST(Collection, MovesAsATable)
{
    // The target index counts positions before the item is taken out, and the item lands in front
    // of whatever stood there. From 0 to 2, item 0 goes in front of item 2, giving 1, 0, 2, 3.
    // From 1 to 2 nothing changes place, yet both events are raised, while 1 to 1 raises none. A
    // target of 4, the count, or of -1 means the end.
    struct Case {
        int from, to;
        std::vector<int> expected;
        size_t events;
    } cases[] = {
        {0, 2, {1, 0, 2, 3}, 2}, {0, 4, {1, 2, 3, 0}, 2}, {3, 0, {3, 0, 1, 2}, 2},
        {1, 1, {0, 1, 2, 3}, 0}, {1, 2, {0, 1, 2, 3}, 2}, {2, -1, {0, 1, 3, 2}, 2},
    };
    for (const Case& c : cases) {
        Fixture f;
        Ref<CRecorder> recorder(new CRecorder);
        f.list->SubscribeItemMoved(recorder.Get(), 0, true);
        f.list->SubscribeUpdated(recorder.Get(), 0, true);
        EXPECT_EQ(f.list->Move(c.from, c.to), 0) << c.from << "->" << c.to;
        EXPECT_EQ(f.Order(), c.expected) << c.from << "->" << c.to;
        ASSERT_EQ(recorder->calls.size(), c.events);
        if (c.events == 2) {
            EXPECT_EQ(recorder->calls[0].eventName, "ItemMoved");
            EXPECT_EQ(recorder->calls[1].eventName, "Updated");
            // In a fresh fixture item i stands at index i, so the source index also names the
            // moved item.
            EXPECT_EQ(recorder->calls[0].argument, f.Item(c.from));
            EXPECT_EQ(recorder->calls[0].interfaceId, "com.velquor.general.qvl.ICollection/2.0");
        }
    }
    Fixture f;
    f.list->MoveItemBefore(f.Item(0), nullptr);
    EXPECT_EQ(f.Order(), (std::vector<int>{1, 2, 3, 0}));
    // The source must be an existing index: with four items, 4 is refused with -7, although it is
    // valid as a target.
    std::string printed = Captured([&] { EXPECT_EQ(f.list->Move(4, 0), -7); });
    EXPECT_EQ(printed, "QVL_CHECK_PRECOND: [src/Collection:186]\n");
}

TEST(Collection, InsertRemoveAndEvents)
{
    Fixture f;
    Ref<CRecorder> recorder(new CRecorder);
    f.list->SubscribeItemAdded(recorder.Get(), 0, true);
    f.list->SubscribeItemRemoved(recorder.Get(), 0, true);
    f.list->SubscribeUpdated(recorder.Get(), 0, true);

    Ref<CTestSource> extra(new CTestSource);
    IObject* e = static_cast<ITestSource*>(extra.Get());
    EXPECT_EQ(f.list->InsertAt(-1, e), 0);  // a negative index appends
    EXPECT_EQ(f.list->GetCount(), 5);
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].eventName, "ItemAdded");
    EXPECT_EQ(recorder->calls[1].eventName, "Updated");

    std::string printed = Captured([&] {
        Ref<IObject> out;
        // Unlike InsertAt, these calls refuse a negative index, and with different codes: -1 from
        // GetItem, -7 from RemoveAt. Each refusal prints its own line, in call order.
        EXPECT_EQ(f.list->GetItem(-1, out.OutParam()), -1);
        EXPECT_EQ(f.list->RemoveAt(-1), -7);
        int index = 0;
        EXPECT_EQ(f.list->IndexOf(nullptr, &index), -7);
    });
    EXPECT_EQ(printed,
              "QVL_RETURN_FAIL_IF: [src/Collection:68]\nQVL_CHECK_PRECOND: [src/Collection:137]\n"
              "QVL_CHECK_PRECOND: [src/Collection:223]\n");

    // Starts as true, so that the false below proves that Contains wrote the answer. Null is a
    // valid question here, whereas IndexOf refuses it.
    bool contained = true;
    EXPECT_EQ(f.list->Contains(nullptr, &contained), 0);
    EXPECT_FALSE(contained);

    // Notifications off: changes raise nothing, but NotifyItemUpdated does.
    recorder->calls.clear();
    f.list->SetNotificationsEnabled(false);
    f.list->Remove(e);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(f.list->NotifyItemUpdated(f.Item(1)), 0);
    EXPECT_EQ(recorder->calls.size(), 1u);
    // The item was removed above, so the call fails and the number of recorded calls stays at 1.
    // The local Ref extra keeps the pointer valid.
    EXPECT_EQ(f.list->NotifyItemUpdated(e), -1);
    EXPECT_EQ(recorder->calls.size(), 1u);

    // Clear removes from the last item to the first, each with its events;
    // the receivers still see a living item.
    f.list->SetNotificationsEnabled(true);
    recorder->calls.clear();
    recorder->onNotify = [&] {
        if (recorder->calls.back().eventName == "ItemRemoved") {
            EXPECT_GE(recorder->calls.back().argument->GetRefCount(), 1);
        }
    };
    EXPECT_EQ(f.list->Clear(), 0);
    // Four items with two events each make 8. Even positions hold the removals and odd ones the
    // Updated that follows: calls[0] is for item 3, calls[2] for item 2, down to item 0 at
    // calls[6].
    ASSERT_EQ(recorder->calls.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder->calls[2 * i].eventName, "ItemRemoved");
        EXPECT_EQ(recorder->calls[2 * i].argument, f.Item(3 - i));
        EXPECT_EQ(recorder->calls[2 * i + 1].eventName, "Updated");
    }
}

TEST(Collection, IndexOfFindsTheFirstOfRepeatedItems)
{
    Fixture f;
    f.list->Add(f.Item(1));
    // The list is now 0, 1, 2, 3, 1, with item 1 at indexes 1 and 4. The start value of -5 shows
    // whether IndexOf wrote its result.
    int index = -5;
    EXPECT_EQ(f.list->IndexOf(f.Item(1), &index), 0);
    EXPECT_EQ(index, 1);
    Ref<CTestSource> absent(new CTestSource);
    std::string printed = Captured([&] { EXPECT_EQ(f.list->Remove(static_cast<ITestSource*>(absent.Get())), -1); });
    EXPECT_EQ(printed, "QVL_FORWARD_FAILURE: [src/Collection:128]\n");
}

namespace {
// Records the serializer calls as text; fails where told to.
class CTraceSerializer : public ISerializer {
public:
    QVL_IMPLEMENT_REFCOUNT(CTraceSerializer)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryEntry{ISerializer::IID(), this}});
    }
    int WriteBool(const char*, bool) override { return 0; }
    int WriteInt(const char*, int32_t) override { return 0; }
    int WriteLong(const char*, int32_t) override { return 0; }
    int WriteDouble(const char*, double) override { return 0; }
    int WriteString(const char*, const char*) override { return 0; }
    int WriteObject(const char*, IObject*) override { return 0; }
    int WriteObjectData(const char*, IObject*) override { return 0; }
    int BeginArray(const char* name) override
    {
        trace += std::string("[") + name;
        return 0;
    }
    int WriteBoolElement(bool) override { return 0; }
    int WriteIntElement(int32_t) override { return 0; }
    int WriteLongElement(int32_t) override { return 0; }
    int WriteDoubleElement(double) override { return 0; }
    int WriteStringElement(const char*) override { return 0; }
    // The text is added before the result is chosen, so a refused element shows in the trace too.
    // Null gives -4 whatever failElements says, so a null item passed on as an element would not
    // go unnoticed.
    int WriteObjectElement(IObject* o) override
    {
        trace += o == nullptr ? " null" : " obj";
        return o == nullptr ? -4 : failElements;
    }
    int WriteObjectDataElement(IObject*) override { return 0; }
    int EndArray() override
    {
        trace += "]";
        return 0;
    }
    std::string trace;
    int failElements = 0;
};
}  // namespace

TEST(Collection, SerialisationReportsFailuresAndKeepsNullItems)
{
    Fixture f;
    CTraceSerializer serializer;
    // The object lives on the stack, so the test holds a reference throughout; paired AddRef and
    // Release calls during Serialize then cannot take the count to zero.
    serializer.AddRef();
    Ref<ISerializable> serializable = QueryRef<ISerializable>(f.list.Get());
    ASSERT_TRUE(serializable);
    EXPECT_EQ(serializable->Serialize(&serializer), 0);
    EXPECT_EQ(serializer.trace, "[Values obj obj obj obj]");

    serializer.trace.clear();
    serializer.failElements = -1;
    std::string printed = Captured([&] { EXPECT_EQ(serializable->Serialize(&serializer), -1); });
    EXPECT_NE(printed.find("QVL_RETURN_FAIL_IF_FAILED"), std::string::npos);

    f.list->InsertAt(1, nullptr);
    serializer.trace.clear();
    serializer.failElements = 0;
    EXPECT_EQ(serializable->Serialize(&serializer), 0);
    // The null item is not an element; its position is written apart.
    EXPECT_EQ(serializer.trace, "[Values obj obj obj obj][NullPositions]");
    Ref<IString> format;
    EXPECT_EQ(serializable->GetFormatId(format.OutParam()), 0);
    EXPECT_STREQ(format->GetString(), "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0");
}
