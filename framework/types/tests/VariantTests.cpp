/*
 * These tests pin down variants, named variants and variant arrays through their interfaces:
 * getters, equality, cloning, and a write and read back through an in-memory document. Objects
 * come from factories, and a test asks them for IEquatable or ICloneable through QueryRef before
 * comparing or cloning. Captured returns the diagnostics that its lambda caused, so many checks
 * are nested: the inner one tests the return code, the outer one the exact message. Those messages
 * name a source file and a line, so moving the checked statement in the implementation changes the
 * expected text. Documents from Written are sometimes edited in place before Read, to produce
 * input that the writer would not.
 */
#include "NamedVariant.h"
#include "NamedVariantFactory.h"
#include "String.h"
#include "TestSupport.h"
#include "VariantArray.h"
#include "VariantArrayFactory.h"
#include "VariantFactory.h"

#include <cmath>
#include <limits>

using namespace qvl;
using namespace coretest;

namespace {

Ref<IVariantFactory> Factory() { return VariantFactory::Instance(); }

// An object without equality or cloning.
class Plain : public IObject, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(Plain)
    int QueryInterface(const char* id, void** out) override
    {
        // The table lists only the two base ids. That absence of IEquatable, ICloneable and
        // IVariant is what the refusal cases below depend on.
        return QueryFromTable(id, out,
                              {QueryPart<IObject>(IObject::IID(), this), QueryPart<IObject>(IObjectBase::IID(), this)});
    }
};

// The order follows the type codes 1 to 6, but the tests go by GetType and not by position.
std::vector<Ref<IVariant>> OneOfEach()
{
    auto f = Factory();
    return {f->CreateBool(true),  f->CreateInt(7),      f->CreateFloat(1.5f),
            f->CreateDouble(2.5), f->CreateString("t"), f->CreateObject(Ref<IObject>(new Plain).Get())};
}

}  // namespace

TEST(Variant, EachKindAnswersOnlyItsOwnGetter)
{
    for (Ref<IVariant>& v : OneOfEach()) {
        SCOPED_TRACE(v->GetType());
        bool b = false;
        int i = 0;
        float f = 0;
        double d = 0;
        Ref<IString> s;
        Ref<IObject> o;
        // Braced initialisers run left to right, and the getters stand in type code order, so
        // results[type - 1] belongs to the getter for that code. An int variant (type 2) must give
        // -1, 0, -1, -1, -1, -1.
        const int results[] = {v->GetBool(&b),
                               v->GetInt(&i),
                               v->GetFloat(&f),
                               v->GetDouble(&d),
                               v->GetString(s.OutParam()),
                               v->GetObject(o.OutParam())};
        for (int type = 1; type <= 6; ++type)
            EXPECT_EQ(results[type - 1], type == v->GetType() ? 0 : -1) << "getter of type " << type;
    }
    // A null out pointer gives -4 even though the getter matches the variant's type.
    EXPECT_EQ(Captured([] { EXPECT_EQ(Factory()->CreateInt(1)->GetInt(nullptr), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [Src/IntVariant:16]\n");
    EXPECT_EQ(Captured([] { EXPECT_EQ(Factory()->CreateDouble(1)->GetDouble(nullptr), -4); }),
              "QVL_RETURN_EPOINTER_IF_NULL: [Src/DoubleVariant:17]\n");
}

TEST(Variant, EqualityByTypeAndValue)
{
    auto f = Factory();
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    Ref<IString> shared = Ref<IString>::Adopt(String::Create("same"));
    Ref<IObject> plain(new Plain);
    // Floating values compare with a tolerance: 1.0000001f is one float epsilon above 1, and 0.1 +
    // 0.2 is one representable step above 0.3, so both pairs are equal. 1.001f is thousands of
    // epsilons away and 1.0 + 8 epsilons is eight steps away, so those pairs differ. NaN equals
    // nothing, itself included. Types are never converted, so int 1 and double 1.0 differ. Two
    // variants that both hold null are equal.
    struct Case {
        const char* name;
        Ref<IVariant> a, b;
        bool equal;
    } cases[] = {
        {"float within two epsilons", f->CreateFloat(1.0f), f->CreateFloat(1.0000001f), true},
        {"float far apart", f->CreateFloat(1.0f), f->CreateFloat(1.001f), false},
        {"double sum", f->CreateDouble(0.1 + 0.2), f->CreateDouble(0.3), true},
        {"double next-but-two", f->CreateDouble(1.0), f->CreateDouble(1.0 + 8 * 2.220446049250313e-16), false},
        {"zeros", f->CreateDouble(0.0), f->CreateDouble(-0.0), true},
        {"nan", f->CreateFloat(nanF), f->CreateFloat(nanF), false},
        {"float and double", f->CreateFloat(1.0f), f->CreateDouble(1.0), false},
        {"int and double", f->CreateInt(1), f->CreateDouble(1.0), false},
        {"ints", f->CreateInt(5), f->CreateInt(5), true},
        {"ints differ", f->CreateInt(5), f->CreateInt(6), false},
        {"bools", f->CreateBool(false), f->CreateBool(false), true},
        {"bools differ", f->CreateBool(false), f->CreateBool(true), false},
        {"texts", f->CreateString("abc"), f->CreateString("abc"), true},
        {"texts by case", f->CreateString("abc"), f->CreateString("ABC"), false},
        {"shared string", f->CreateString(shared.Get()), f->CreateString(shared.Get()), true},
        {"no strings", f->CreateString(static_cast<IString*>(nullptr)), f->CreateString(static_cast<IString*>(nullptr)),
         true},
        {"same plain object", f->CreateObject(plain.Get()), f->CreateObject(plain.Get()), true},
        {"no objects", f->CreateObject(nullptr), f->CreateObject(nullptr), true},
    };
    for (auto& c : cases) {
        Ref<IEquatable> a = QueryRef<IEquatable>(c.a.Get());
        EXPECT_EQ(a->Equals(c.b.Get()), c.equal) << c.name;
        // Equality has to be symmetric, so each pair is also asked the other way round.
        EXPECT_EQ(QueryRef<IEquatable>(c.b.Get())->Equals(c.a.Get()), c.equal) << c.name << " (reversed)";
    }
    Ref<IString> text;
    f->CreateString(shared.Get())->GetString(text.OutParam());
    // Pointer identity is meant here: the variant hands back the very string it was given, not a
    // copy with equal text.
    EXPECT_EQ(text.Get(), shared.Get());
    // Plain does not offer IVariant, so comparing with it gives false plus one diagnostic instead
    // of a failure code.
    EXPECT_EQ(Captured([&] { EXPECT_FALSE(QueryRef<IEquatable>(f->CreateInt(1).Get())->Equals(plain.Get())); }),
              "QVL_RETURN_FALSE_IF_NULL: [src/Variant:43]\n");
}

TEST(Variant, CloneCopiesValueAndRefusesUncloneableObjects)
{
    auto f = Factory();
    for (Ref<IVariant>& v : OneOfEach()) {
        // The object variant from OneOfEach holds a Plain, which cannot be cloned; that case is
        // checked separately below.
        if (v->GetType() == VT_OBJECT)
            continue;
        Ref<IObject> copy;
        ASSERT_EQ(QueryRef<ICloneable>(v.Get())->Clone(copy.OutParam()), 0);
        // Both sides are compared as IObject pointers. A clone that merely returned the same
        // object would pass the equality check that follows, so identity is ruled out first.
        EXPECT_NE(copy.Get(), static_cast<IObject*>(v.Get()));
        EXPECT_TRUE(QueryRef<IEquatable>(v.Get())->Equals(copy.Get())) << v->GetType();
    }
    Ref<IVariant> object = f->CreateObject(Ref<IObject>(new Plain).Get());
    Ref<IObject> copy;
    // Cloning an object variant needs a clone of the held object, so a held object without
    // ICloneable makes the whole call fail with -1.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(QueryRef<ICloneable>(object.Get())->Clone(copy.OutParam()), -1); }),
              "QVL_RETURN_FAIL_IF_NULL: [Src/ObjectVariant:50]\n");
    // An object variant of a variant copies deeply.
    Ref<IVariant> inner = f->CreateInt(3);
    Ref<IVariant> outer = f->CreateObject(inner.Get());
    ASSERT_EQ(QueryRef<ICloneable>(outer.Get())->Clone(copy.OutParam()), 0);
    Ref<IObject> held;
    QueryRef<IVariant>(copy.Get())->GetObject(held.OutParam());
    // The held variant must be a new object with an equal value; a shallow copy would return inner
    // itself.
    EXPECT_NE(held.Get(), static_cast<IObject*>(inner.Get()));
    EXPECT_TRUE(QueryRef<IEquatable>(inner.Get())->Equals(held.Get()));
}

TEST(Variant, SerialisedFormReadsBackAsTheSameVariant)
{
    auto f = Factory();
    // form is only the part after the outer serid, which the loop prepends. The object case
    // repeats the serid because the held variant is written as a complete object of its own.
    struct Case {
        Ref<IVariant> variant;
        const char* form;
    } cases[] = {
        {f->CreateBool(true), "type:1 value:true"},
        {f->CreateInt(-12), "type:2 value:-12"},
        {f->CreateFloat(0.1f), "type:3 value:0.1"},
        {f->CreateDouble(2.5), "type:4 value:2.5"},
        {f->CreateString("text"), "type:5 value:\"text\""},
        {f->CreateObject(f->CreateInt(4).Get()),
         "type:6 value:{serid:com.velquor.general.qvl.GenericVariantImplementationFormat/1.1 type:2 value:4}"},
    };
    for (auto& c : cases) {
        int status = 0;
        auto document = Written(c.variant.Get(), &status);
        ASSERT_EQ(status, 0);
        // Comparing the whole dump fixes the member names and their order as well as the values.
        EXPECT_EQ(document->Dump(),
                  std::string("{Object:{serid:com.velquor.general.qvl.GenericVariantImplementationFormat/1.1 ") +
                      c.form + "}}");
        Ref<IObject> read = Read(document, &status);
        ASSERT_EQ(status, 0) << c.form;
        Ref<IVariant> variant = QueryRef<IVariant>(read.Get());
        ASSERT_TRUE(variant);
        EXPECT_EQ(variant->GetType(), c.variant->GetType());
        EXPECT_TRUE(QueryRef<IEquatable>(c.variant.Get())->Equals(read.Get())) << c.form;
    }
    // The float is written widened and read back as the nearest float.
    float back = 0;
    // 0.1f widened to double is about 0.10000000149, and narrowing that gives exactly 0.1f again.
    // The comparison is exact because Equals tolerates small differences and could hide a lost
    // bit.
    QueryRef<IVariant>(Read(Written(f->CreateFloat(0.1f).Get())).Get())->GetFloat(&back);
    EXPECT_EQ(back, 0.1f);
}

TEST(Variant, DeserialisingBadTypesAndFailingWriters)
{
    auto f = Factory();
    // Valid codes run from 1 to 6, so 0 and 7 are the nearest values outside the range.
    for (int type : {-1, 0, 7}) {
        auto document = Written(f->CreateInt(1).Get());
        // The root's first member is the object node, and that node's first member is its type.
        document->members[0].second->members[0].second->number = type;
        int status = 0;
        // An unknown type is refused with -1 and without any diagnostic, unlike the mismatched
        // value below.
        EXPECT_EQ(Captured([&] { Read(document, &status); }), "") << type;
        EXPECT_EQ(status, -1) << type;
    }
    // A value of the wrong kind is passed on with the line of its type.
    auto document = Written(f->CreateInt(1).Get());
    // The value member is still the number 1, while the type now calls for a bool.
    document->members[0].second->members[0].second->number = VT_BOOL;
    int status = 0;
    EXPECT_EQ(Captured([&] { Read(document, &status); }), "QVL_FORWARD_FAILURE: [Src/VariantFactory:87]\n");
    EXPECT_EQ(status, -1);
    // A failing writer is reported, not hidden.
    for (int failAt : {2, 3}) {
        // Only the status matters here; the captured text is dropped.
        Captured([&] { Written(f->CreateInt(1).Get(), &status, failAt); });
        EXPECT_EQ(status, -1) << failAt;
    }
    // A variant holding a null object can be created and compared, but writing it fails with -4.
    EXPECT_EQ(Captured([&] { Written(f->CreateObject(nullptr).Get(), &status); }),
              "QVL_FORWARD_FAILURE: [src/Variant:33]\n");
    EXPECT_EQ(status, -4);
}

TEST(NamedVariant, NameValueAndEquality)
{
    Ref<INamedVariantFactory> factory;
    CNamedVariantFactory::CreateInterface(factory.OutParam());
    // A null value is accepted here and still returns 0. The check is an EXPECT because gtest's
    // ASSERT macros return void and cannot be used in a lambda that returns a value.
    auto make = [&](const char* name, Ref<IVariant> value) {
        Ref<INamedVariant> named;
        EXPECT_EQ(factory->CreateNamedVariant(name, value.Get(), named.OutParam()), 0);
        return named;
    };
    Ref<INamedVariant> width;
    ASSERT_EQ(factory->CreateNamedInt("width", 5, width.OutParam()), 0);
    EXPECT_STREQ(width->GetNameRef()->GetString(), "width");
    int value = 0;
    EXPECT_EQ(width->GetValueRef()->GetInt(&value), 0);
    EXPECT_EQ(value, 5);

    auto f = Factory();
    // Names compare by case and values by type as well. Two named variants without a value are
    // unequal even under the same name, unlike two plain variants that hold null.
    struct Case {
        Ref<INamedVariant> a, b;
        bool equal;
    } cases[] = {
        {make("a", f->CreateInt(1)), make("a", f->CreateInt(1)), true},
        {make("a", f->CreateInt(1)), make("A", f->CreateInt(1)), false},
        {make("a", f->CreateInt(1)), make("a", f->CreateDouble(1)), false},
        {make("a", nullptr), make("a", nullptr), false},
    };
    for (auto& c : cases)
        EXPECT_EQ(QueryRef<IEquatable>(c.a.Get())->Equals(c.b.Get()), c.equal);

    // Null is refused with -7 here, although the factory accepts a null value at creation.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(width->SetValue(nullptr), -7); }),
              "QVL_CHECK_PRECOND: [Src/NamedVariant:142]\n");
    width->GetValueRef()->GetInt(&value);
    EXPECT_EQ(value, 5);

    Ref<INamedVariant> unnamed;
    // A null name is reported but does not fail the call: it returns 0 with an object that has no
    // value, so the 1 passed in is not kept.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(factory->CreateNamedInt(nullptr, 1, unnamed.OutParam()), 0); }),
              "QVL_CHECK_PRECOND: [Src/NamedVariant:33]\n");
    EXPECT_STREQ(unnamed->GetNameRef()->GetString(), "");
    EXPECT_FALSE(unnamed->GetValueRef());
}

TEST(NamedVariant, CloneAndSerialisationRoundTrip)
{
    Ref<INamedVariantFactory> factory;
    CNamedVariantFactory::CreateInterface(factory.OutParam());
    Ref<INamedVariant> named;
    factory->CreateNamedText("label", "gem", named.OutParam());
    Ref<IObject> copy;
    ASSERT_EQ(QueryRef<ICloneable>(named.Get())->Clone(copy.OutParam()), 0);
    EXPECT_TRUE(QueryRef<IEquatable>(named.Get())->Equals(copy.Get()));

    int status = 0;
    auto document = Written(named.Get(), &status);
    ASSERT_EQ(status, 0);
    Ref<IObject> read = Read(document, &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(QueryRef<IEquatable>(named.Get())->Equals(read.Get()));

    // A named variant without a value can exist, but it can be neither written (-4) nor cloned
    // (-1).
    Ref<INamedVariant> empty;
    factory->CreateNamedVariant("none", nullptr, empty.OutParam());
    EXPECT_EQ(Captured([&] { Written(empty.Get(), &status); }), "QVL_FORWARD_FAILURE: [Src/NamedVariant:55]\n");
    EXPECT_EQ(status, -4);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(QueryRef<ICloneable>(empty.Get())->Clone(copy.OutParam()), -1); }),
              "QVL_RETURN_FAIL_IF_NULL: [Src/NamedVariant:113]\n");
}

TEST(VariantArray, IndexingAndNullItems)
{
    Ref<IVariantArray> array;
    Ref<CVariantArrayFactory> factory;
    CVariantArrayFactory::GetInstance(&factory);
    array = factory->CreateRef<IVariantArray>();
    ASSERT_TRUE(array);
    array->AddInt(1);
    array->Add(nullptr);
    array->AddString("three");
    int count = 0;
    EXPECT_EQ(array->GetCount(&count), 0);
    EXPECT_EQ(count, 3);
    Ref<IVariant> item;
    // With three items the valid indices are 0 to 2, so these are the nearest ones outside on
    // either side.
    for (int index : {-1, 3}) {
        EXPECT_EQ(Captured([&] { EXPECT_EQ(array->GetAt(index, item.OutParam()), -1); }),
                  "QVL_RETURN_FAIL_IF: [qvl/src/coretypes/src/CVariantArray:53]\n");
    }
    // A null item is a successful read that yields nothing, so callers must test the item as well
    // as the return code.
    EXPECT_EQ(array->GetAt(1, item.OutParam()), 0);
    EXPECT_FALSE(item);

    // A null item stops the write with -1 after "size" and the members
    // before it; that document reads back with null items for the members
    // it lacks.
    int status = 0;
    auto document = Written(array.Get(), &status);
    EXPECT_EQ(status, -1);
    const Node& written = *document->members[0].second;
    std::vector<std::string> names;
    for (const auto& member : written.members)
        names.push_back(member.first);
    EXPECT_EQ(names, (std::vector<std::string>{"size", "param0"}));
    // The size is written ahead of the items and counts all three, though only param0 follows it.
    EXPECT_EQ(written.Member("size")->number, 3);
    Ref<IVariantArray> read = QueryRef<IVariantArray>(Read(document, &status).Get());
    ASSERT_TRUE(read);
    read->GetCount(&count);
    ASSERT_EQ(count, 3);
    int first = 0;
    read->GetAt(0, item.OutParam());
    ASSERT_TRUE(item);
    item->GetInt(&first);
    EXPECT_EQ(first, 1);
    for (int i : {1, 2}) {
        // item still holds the variant from the previous read, so an empty result shows that GetAt
        // overwrote it with null.
        read->GetAt(i, item.OutParam());
        EXPECT_FALSE(item) << i;
    }

    // A "size" larger than the members gives null items.
    auto& members = document->members[0].second->members;
    // This edits the same node that written refers to; its first member is "size".
    members[0].second->number = 5;
    read = QueryRef<IVariantArray>(Read(document, &status).Get());
    read->GetCount(&count);
    EXPECT_EQ(count, 5);
    // A reader that cannot tell its document's size still bounds the items.
    members[0].second->number = (1 << 20) + 1;
    Captured([&] { EXPECT_FALSE(Read(document, &status)); });
    EXPECT_LT(status, 0);

    // Without a null item the array is written whole, and a failing writer
    // is reported.
    Ref<IVariantArray> full = factory->CreateRef<IVariantArray>();
    full->AddInt(1);
    full->AddString("three");
    Written(full.Get(), &status);
    EXPECT_EQ(status, 0);
    for (int failAt : {2, 3}) {
        Captured([&] { Written(full.Get(), &status, failAt); });
        EXPECT_LT(status, 0) << failAt;
    }
}

namespace {
// A named variant whose reads fail, for the typed wrappers.
class FailingNamed : public INamedVariant, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(FailingNamed)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<INamedVariant>(INamedVariant::IID(), this)});
    }
    // The out parameter is set although the call fails, so a wrapper that looked only at the
    // pointer would return this string.
    int GetName(IString** out) override
    {
        *out = String::Create("stray");  // filled in spite of the failure
        return -1;
    }
    // Here the out parameter stays untouched, which covers the other way a getter can fail.
    int GetValue(IVariant**) override { return -5; }
    int SetValue(IVariant*) override { return 0; }
};
}  // namespace

TEST(NamedVariant, TypedWrappersReportFailuresAndReturnNothing)
{
    Ref<FailingNamed> named(new FailingNamed);
    Ref<IString> name;
    Ref<IVariant> value;
    // Both wrappers run inside one capture, so the expected text also fixes the order of the two
    // messages.
    EXPECT_EQ(Captured([&] {
                  name = named->GetNameRef();
                  value = named->GetValueRef();
              }),
              "QVL_RETURN_NULL_IF_FAILED: [qvl/interfaces/IVariant:26]\n"
              "QVL_RETURN_NULL_IF_FAILED: [qvl/interfaces/IVariant:33]\n");
    EXPECT_FALSE(name);
    EXPECT_FALSE(value);
    // Named variants compare false against one whose reads fail.
    Ref<INamedVariantFactory> factory;
    CNamedVariantFactory::CreateInterface(factory.OutParam());
    Ref<INamedVariant> real;
    // The name equals the string that the failing GetName hands out, so a comparison that ignored
    // the return code would find the names equal.
    factory->CreateNamedInt("stray", 1, real.OutParam());
    Captured([&] { EXPECT_FALSE(QueryRef<IEquatable>(real.Get())->Equals(named.Get())); });
}
