// Simple maps of the core value types for the metadata tests: made from a
// table of keys and values, and read back into one.
#pragma once

#include <SimpleMapFactory.h>

#include <map>
#include <string>

namespace testing_support {

inline qvl::Ref<qvl::IFactory> SimpleMaps()
{
    qvl::Ref<qvl::CSimpleMapFactory> maps;
    qvl::CSimpleMapFactory::GetInstance(&maps);
    return qvl::Ref<qvl::IFactory>(static_cast<qvl::IFactory*>(maps.Get()));
}

inline qvl::Ref<qvl::ISimpleMap> NewSimpleMap()
{
    qvl::Ref<qvl::IObject> object;
    SimpleMaps()->CreateObject(object.OutParam());
    return qvl::QueryRef<qvl::ISimpleMap>(object.Get());
}

using MapEntries = std::map<std::string, std::string>;

inline qvl::Ref<qvl::ISimpleMap> MapOf(const MapEntries& entries)
{
    qvl::Ref<qvl::ISimpleMap> map = NewSimpleMap();
    for (const auto& [key, value] : entries)
        map->SetString(key.c_str(), value.c_str());
    return map;
}

// Every key and value of the map; empty for no map.
inline MapEntries EntriesOf(qvl::ISimpleMap* map)
{
    MapEntries entries;
    if (map == nullptr)
        return entries;
    qvl::Ref<qvl::ISimpleMapIterator> it;
    map->GetIterator(it.OutParam());
    for (bool end = false; it && it->IsEnd(&end) >= 0 && !end; it->Next())
        entries[it->GetKey()] = it->GetValue();
    return entries;
}

}  // namespace testing_support
