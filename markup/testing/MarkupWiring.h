// The markup model with the imports the component manager hands it: strings,
// collections, simple maps, variants and the JSON codec, whose deserializer
// finds the markup formats by their "serid".
#pragma once

#include "DataTestDoubles.h"
#include "MetadataMaps.h"

#include <OutlineDataFactory.h>
#include <OutlineDeserializers.h>

#include <DeserializableCollection.h>
#include <JSONSerializerFactory.h>
#include <SimpleMapFactory.h>
#include <Variant.h>
#include <VariantFactory.h>

#include <cstdlib>
#include <vector>

namespace markuptest {

using namespace qvl;
using datatest::Import;
using datatest::Instance;

inline IObject* JsonFactory() { return static_cast<ISerializerFactory*>(Instance<CJSONSerializerFactory>().Get()); }

// Wires every export once per process; tests that need a logger replace it.
inline void WireMarkup()
{
    static bool wired = false;
    if (wired)
        return;
    wired = true;
    platform::CreateThreadMessageQueue();
    Ref<IStringFactory> strings = svctest::Strings();
    IObject* collections = static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get());
    Ref<IFactory> maps = testing_support::SimpleMaps();
    Import<COutlineDataFactory>("StringFactory", strings.Get());
    Import<COutlineDataFactory>("CollectionFactory", collections);
    Import<COutlineDataFactory>("SimpleMap", maps.Get());
    Import<COutlineDataFactory>("VariantFactory", VariantFactory::Instance().Get());
    Import<C2dContourContainerFactory>("StringFactory", strings.Get());
    Import<C2dContourFactory>("StringFactory", strings.Get());
    Import<C2dContourFactory>("SerializerFactory", JsonFactory());
    Import<C2dPointFArrayFactory>("StringFactory", strings.Get());
    Import<CSimpleMapFactory>("Serializer", JsonFactory());

    Ref<CJSONSerializerFactory> json = Instance<CJSONSerializerFactory>();
    Ref<CDeserializableCollection> index = Instance<CDeserializableCollection>();
    json->SetImport("String", qvltest::ProxyOf(strings.Get()).Get());
    json->SetImport("DeserializersCollection",
                    qvltest::ProxyOf(static_cast<IDeserializableCollection*>(index.Get())).Get());
    // Beside the formats that other wiring of the same test program may have
    // handed the index already.
    Ref<ICollection> exports = CDeserializableCollection::GetImportCollection("Deserializers");
    const bool fresh = !exports;
    if (fresh)
        exports = Ref<ICollection>(datatest::NewCollection().Get());
    auto add = [&](IObject* object, const char* serid) {
        exports->Add(qvltest::ProxyOf(object, {{"serid", serid}}).Get());
    };
    add(static_cast<IDeserializable*>(Instance<CollectionFactory>().Get()), Collection::kFormatId);
    add(static_cast<IDeserializable*>(Instance<CSimpleMapFactory>().Get()), CSimpleMapFactory::kFormatId);
    add(QueryRef<IDeserializable>(VariantFactory::Instance().Get()).Get(), Variant::kFormatId);
    add(static_cast<IDeserializable*>(Instance<COutlineDataFactory>().Get()), vk::outline::kDataFormat);
    add(static_cast<IDeserializable*>(Instance<C2dContourContainerFactory>().Get()), vk::outline::kContainerFormat);
    add(static_cast<IDeserializable*>(Instance<C2dContourFactory>().Get()), vk::outline::kContourFormat);
    add(static_cast<IDeserializable*>(Instance<C2dPointFArrayFactory>().Get()), vk::outline::kPointArrayFormat);
    if (fresh)
        index->SetImport("Deserializers", exports.Get());
    // The index holds proxies of factories that import the serializer, which
    // holds the index: the component manager's shutdown breaks that ring in a
    // program, and this does at the test program's exit.
    static const bool shutdownAtExit = [] {
        std::atexit([] { Instance<CDeserializableCollection>()->OnShutdown(); });
        return true;
    }();
    (void)shutdownAtExit;
}

inline vk::IOutlineDataFactory* Factory() { return Instance<COutlineDataFactory>().Get(); }

inline Ref<vk::IContour2dData> NewMarkup()
{
    Ref<vk::IContour2dData> data;
    Factory()->CreateData(data.OutParam());
    return data;
}

inline Ref<vk::I2dContourContainer> NewContainer()
{
    Ref<vk::I2dContourContainer> container;
    Factory()->CreateContainer(container.OutParam());
    return container;
}

// A contour through the given points, x0, y0, x1, y1, ...
inline Ref<vk::I2dContour> NewContour(const std::vector<float>& xy)
{
    Ref<vk::I2dContour> contour;
    Factory()->CreateContour(contour.OutParam());
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        const vk::PointF p{xy[i], xy[i + 1]};
        contour->Append(&p);
    }
    return contour;
}

inline std::vector<float> PointsOf(vk::I2dContour* contour)
{
    std::vector<float> xy;
    Ref<vk::I2dPointFArray> points;
    contour->GetPoints(points.OutParam());
    int count = 0;
    points->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        vk::PointF p{};
        points->GetAt(i, &p);
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    return xy;
}

// Counts the events of one source by name.
class CEventCounter : public INotifiable3, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEventCounter)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<INotifiable3>(INotifiable3::IID(), this), QueryPart<INotifiable3>(IObject::IID(), this),
             QueryPart<INotifiable3>(IObjectBase::IID(), this)});
    }
    int Notify(IObject*, const char*, const char* eventName, IObject* argument, uintptr_t) override
    {
        names.push_back(eventName);
        arguments.push_back(Ref<IObject>(argument));
        return 0;
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& seen : names)
            n += seen == name ? 1 : 0;
        return n;
    }
    void Reset()
    {
        names.clear();
        arguments.clear();
    }
    std::vector<std::string> names;
    std::vector<Ref<IObject>> arguments;
};

}  // namespace markuptest
