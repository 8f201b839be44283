// The codec wired as the component manager wires it, with a small
// serialisable state type and its deserializer factory (tests and benchmark).
#pragma once

#include "CodecTestProxy.h"
#include "DeserializableCollection.h"
#include "JSONSerializerFactory.h"

#include <Collection.h>
#include <String.h>

#include <map>
#include <string>
#include <vector>

namespace codectest {

using namespace qvl;

struct ITestState : IObject {
    QVL_INTERFACE_ID("com.velquor.test.ITestState/1.0")
};

// A state with a value of each kind, a list and an optional nested child.
class CTestState : public ITestState, public ISerializable, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestState)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<ITestState>(ITestState::IID(), this), QueryPart<ITestState>(IObject::IID(), this),
             QueryPart<ITestState>(IObjectBase::IID(), this), QueryPart<ISerializable>(ISerializable::IID(), this)});
    }
    int GetFormatId(IString** out) override
    {
        *out = String::Create(formatId);
        return 0;
    }
    int Serialize(ISerializer* s) override
    {
        s->WriteInt("index", index);
        s->WriteDouble("zoom", zoom);
        s->WriteString("title", title.c_str());
        s->WriteBool("visible", visible);
        s->BeginArray("points");
        for (double p : points)
            s->WriteDoubleElement(p);
        s->EndArray();
        if (child)
            return s->WriteObject("child", child.Get());
        return failSerialize ? -1 : 0;
    }

    std::string formatId = "com.velquor.test.CTestState/1.1";
    int32_t index = 0;
    double zoom = 1;
    std::string title;
    bool visible = false;
    std::vector<double> points;
    Ref<CTestState> child;
    bool failSerialize = false;
};

class CTestStateFactory : public IDeserializable, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestStateFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<IDeserializable>(IDeserializable::IID(), this), QueryPart<IDeserializable>(IObject::IID(), this),
             QueryPart<IDeserializable>(IObjectBase::IID(), this)});
    }
    int GetFormatId(IString** out) override
    {
        *out = String::Create("com.velquor.test.CTestState/1.1");
        return 0;
    }
    int Deserialize(IDeserializer* d, IObject** out) override
    {
        Ref<CTestState> state(new CTestState);
        if (Ref<IDeserializer1> versioned = QueryRef<IDeserializer1>(d)) {
            Ref<IString> version;
            versioned->GetCurrentFormatVersion(version.OutParam());
            seenVersions.push_back(version ? version->GetString() : "");
        }
        if (d->ReadInt("index", &state->index) < 0)
            return -1;
        d->ReadDouble("zoom", &state->zoom);
        Ref<IString> title;
        if (d->ReadString("title", title.OutParam()) >= 0 && title)
            state->title = title->GetString();
        d->ReadBool("visible", &state->visible);
        int count = 0;
        if (d->BeginArray("points", &count) >= 0) {
            for (int i = 0; i < count; ++i) {
                double p = 0;
                d->ReadDoubleElement(&p);
                state->points.push_back(p);
            }
            d->EndArray();
        }
        Ref<IObject> child;
        if (!readChild) {
        } else if (d->ReadObject("child", child.OutParam()) >= 0) {
            state->child = QueryRef<ITestState>(child.Get()).Get() != nullptr
                               ? static_cast<CTestState*>(QueryRef<ITestState>(child.Get()).Get())
                               : nullptr;
        } else if (requireChild) {
            return -1;
        }
        *out = static_cast<ITestState*>(state.Detach());
        return 0;
    }

    std::vector<std::string> seenVersions;
    bool requireChild = false;
    bool readChild = true;
};

// The exports under the deserializer contract that every test sees (the
// collection builds its index once, at its first lookup).
struct Wiring {
    Ref<CJSONSerializerFactory> factory;
    Ref<CDeserializableCollection> collection;
    Ref<CTestStateFactory> state, versioned10, versioned11, zero, unlisted;
    Ref<CTestProxy> stateProxy;
    Ref<ICollection2> exports;
};

// Wires the singletons of this test program as the component manager would:
// the factory's "String" and "DeserializersCollection", the collection's
// "Deserializers".
inline Wiring& Wired()
{
    static Wiring* wiring = [] {
        Wiring* w = new Wiring;
        CJSONSerializerFactory::GetInstance(&w->factory);
        CDeserializableCollection::GetInstance(&w->collection);
        Ref<IStringFactory> strings;
        StringFactory::CreateInterface(strings.OutParam());
        w->factory->SetImport("String", Proxy(strings.Get(), {}));
        w->factory->SetImport("DeserializersCollection",
                              Proxy(static_cast<IDeserializableCollection*>(w->collection.Get()), {}));
        for (auto* f : {&w->state, &w->versioned10, &w->versioned11, &w->zero, &w->unlisted})
            *f = new CTestStateFactory;
        w->exports = new Collection;
        w->stateProxy = Proxy(w->state.Get(), {{"serid", "com.velquor.test.CTestState/1.1"}});
        Ref<IString> notAFactory = Ref<IString>::Adopt(String::Create("plain"));
        const Ref<CTestProxy> proxies[] = {
            w->stateProxy,
            Proxy(w->unlisted.Get(), {{"name", "no serid"}}),
            Proxy(w->versioned10.Get(), {{"serid", "com.velquor.test.Versioned/1.0"}}),
            Proxy(w->versioned11.Get(), {{"serid", "com.velquor.test.Versioned/1.1"}}),
            Proxy(w->zero.Get(), {{"serid", "com.velquor.test.Zero/draft"}}),
            Proxy(nullptr, {{"serid", "com.velquor.test.Broken/1.0"}}),
            Proxy(notAFactory.Get(), {{"serid", "com.velquor.test.Plain/1.0"}}),
        };
        for (const Ref<CTestProxy>& proxy : proxies)
            w->exports->Add(proxy.Get());
        w->collection->SetImport("Deserializers", w->exports.Get());
        return w;
    }();
    return *wiring;
}

}  // namespace codectest
