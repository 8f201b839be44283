// Fuzzes the deserializer with whole documents: envelope unwrapping
// (base64, Blowfish, zlib), parsing, and reads that rebuild nested objects
// through a factory that follows whatever the data holds.
#include "CodecTestProxy.h"
#include "JSONSerializerFactory.h"
#include "RapidJSONDeserializer.h"

#include <String.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace qvl;

namespace {

// Rebuilds any "serid" by reading a bit of everything, nested objects included.
class FuzzFactory : public IDeserializable, public IDeserializableCollection, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(FuzzFactory)
    int QueryInterface(const char* id, void** out) override
    {
        // Both interface bases derive from the same object interface, so the table has to pick one
        // path for IObject. It answers with the IDeserializable part, which gives the object a
        // single identity pointer.
        return QueryFromTable(id, out,
                              {QueryPart<IDeserializable>(IDeserializable::IID(), this),
                               QueryPart<IDeserializableCollection>(IDeserializableCollection::IID(), this),
                               QueryPart<IDeserializable>(IObject::IID(), this)});
    }
    int GetFormatId(IString** out) override
    {
        *out = String::Create("fuzz/1.0");
        return 0;
    }
    // Every non-empty identifier resolves to this one object, so any nested object found in the
    // data comes back here through Deserialize and is walked like the document itself.
    int GetDeserializer(const char* id, IDeserializable** out) override
    {
        if (id == nullptr || id[0] == '\0')
            return -1;
        *out = this;
        // The pointer handed out carries its own reference, which the receiver releases.
        AddRef();
        return 0;
    }
    int Deserialize(IDeserializer* d, IObject** out) override
    {
        Walk(d);
        Ref<IDeserializer1> versioned = QueryRef<IDeserializer1>(d);
        Ref<IString> version;
        if (versioned)
            versioned->GetCurrentFormatVersion(version.OutParam());
        *out = String::Create("rebuilt");
        return 0;
    }

    // Reads fixed names, whatever the data holds. The recursion goes from ReadObject through
    // GetDeserializer and Deserialize back to Walk, so its depth follows the nesting of the input.
    // Results are ignored because a missing or mistyped member is an ordinary outcome here.
    void Walk(IDeserializer* d)
    {
        bool flag;
        int32_t number;
        double real;
        Ref<IString> text;
        Ref<IObject> object;
        d->ReadBool("b", &flag);
        d->ReadInt("i", &number);
        d->ReadDouble("d", &real);
        d->ReadString("s", text.OutParam());
        d->ReadObject("obj", object.OutParam());
        d->ReadObject("child", object.OutParam());
        d->ReadObjectData("data", this, object.OutParam());
        int count = 0;
        if (d->BeginArray("Values", &count) == 0) {
            // The bound is inclusive: with a count of 2 the elements 0, 1 and 2 are asked for, the
            // last one past the end. The limit of 64 keeps a long array from dominating a run.
            for (int i = 0; i <= count && i < 64; ++i) {
                // The read is chosen by position and not by the element's type, so mismatched
                // reads happen regularly.
                switch (i % 4) {
                case 0:
                    d->ReadObjectElement(object.OutParam());
                    break;
                case 1:
                    d->ReadDoubleElement(&real);
                    break;
                case 2:
                    d->ReadStringElement(text.OutParam());
                    break;
                default:
                    d->ReadObjectDataElement(this, object.OutParam());
                    break;
                }
            }
            d->EndArray();
        }
    }
};

FuzzFactory* Wire()
{
    Ref<CJSONSerializerFactory> factory;
    CJSONSerializerFactory::GetInstance(&factory);
    Ref<IStringFactory> strings;
    StringFactory::CreateInterface(strings.OutParam());
    factory->SetImport("String", codectest::Proxy(strings.Get(), {}));
    FuzzFactory* fuzz = new FuzzFactory;
    fuzz->AddRef();
    return fuzz;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Wired on the first input and kept for the life of the process, so the string import is in
    // place before any deserializer is created.
    static FuzzFactory* fuzz = Wire();
    Ref<netvole::RapidJSONDeserializer> d(new netvole::RapidJSONDeserializer(fuzz));
    d->SetKey("fuzz key");
    // The explicit size keeps zero bytes in the std::string; the input has no terminator to rely
    // on.
    Ref<IString> text = Ref<IString>::Adopt(String::Create(std::string(reinterpret_cast<const char*>(data), size)));
    d->SetString(text.Get());
    if (d->Load() == 0)
        fuzz->Walk(d.Get());
    return 0;
}
