// The side-file metadata provider with the imports the component manager
// hands it: simple maps, strings and the JSON serializer of the system.
#pragma once

#include "FixedProxy.h"

#include <CaptionTagsFactory.h>
#include <JSONSerializerFactory.h>
#include <SimpleMapFactory.h>
#include <String.h>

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

inline qvl::Ref<CaptionTags::CCaptionTagsFactory> WireCaptionTags()
{
    qvl::Ref<qvl::StringFactory> strings;
    qvl::StringFactory::GetInstance(&strings);
    qvl::Ref<CJSONSerializerFactory> json;
    CJSONSerializerFactory::GetInstance(&json);
    json->SetImport("String", ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get());
    qvl::Ref<CaptionTags::CCaptionTagsFactory> factory;
    CaptionTags::CCaptionTagsFactory::GetInstance(&factory);
    factory->SetImport("Map", ProxyOf(SimpleMaps().Get()).Get());
    factory->SetImport("String", ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get());
    factory->SetImport("Serializer", ProxyOf(static_cast<qvl::ISerializerFactory*>(json.Get())).Get());
    return factory;
}

}  // namespace testing_support
