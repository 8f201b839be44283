// PictureKit with the imports that pictures with metadata need, wired as the
// component manager wires them: images from the given factory, simple maps,
// strings, and the JSON serializer that the metadata document is written
// with. The serialization library is loaded by name from `libraryFolder`.
#pragma once

#include "FixedProxy.h"

#include <ImageFactory.h>
#include <JSONSerializerFactory.h>
#include <PictureKit.h>
#include <SimpleMapFactory.h>
#include <String.h>

#include <string>

namespace testing_support {

// OnImportsLoaded's result: 0 once the kit is ready.
inline int WirePictureKit(PictureKit::CPictureKit* kit, qvl::IImageFactory* images, const std::string& libraryFolder)
{
    qvl::Ref<qvl::CSimpleMapFactory> maps;
    qvl::CSimpleMapFactory::GetInstance(&maps);
    qvl::Ref<qvl::StringFactory> strings;
    qvl::StringFactory::GetInstance(&strings);
    qvl::Ref<CJSONSerializerFactory> json;
    CJSONSerializerFactory::GetInstance(&json);
    json->SetImport("String", ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get());
    kit->SetLibraryFolder(libraryFolder);
    kit->SetImport("ImageFactory", ProxyOf(images).Get());
    kit->SetImport("SimpleMapFactory", ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());
    kit->SetImport("StringFactory", ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get());
    kit->SetImport("SerializerFactory", ProxyOf(static_cast<qvl::ISerializerFactory*>(json.Get())).Get());
    return kit->OnImportsLoaded();
}

}  // namespace testing_support
