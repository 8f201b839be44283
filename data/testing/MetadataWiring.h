// The side-file metadata provider with the imports the component manager
// hands it: simple maps, strings and the JSON serializer of the system.
#pragma once

#include "FixedProxy.h"
#include "MetadataMaps.h"

#include <CaptionTagsFactory.h>
#include <JSONSerializerFactory.h>
#include <String.h>

namespace testing_support {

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
