// The shell core's imports wired to the real value factories, image factory
// and JSON serializer, whose deserializers find the 3D renderer's settings
// record by its serid, and the renderer's factories' own imports; what the
// layer and renderer tests start from.
#pragma once

#include "HostDouble.h"
#include "TestApplication.h"
#include "TestDeserializers.h"
#include "TestProxy.h"

#include "renderer/OSGRendererFactory.h"
#include "renderer/OSGRendererState.h"

#include <Collection.h>
#include <ImageFactory.h>
#include <JSONSerializerFactory.h>
#include <String.h>
#include <VariantArrayFactory.h>
#include <VariantFactory.h>

#include <qvl/platform/Platform.h>

namespace shelltest {

using qvl::Ref;

// Wires the shell core's imports; a test adds its deserializer factories to
// the collection returned, by format identifier.
inline Ref<layertest::CDeserializers> WireImports()
{
    TestApplication();
    // Notifications for the owner thread are posted to it, as to the GUI thread.
    qvl::platform::CreateThreadMessageQueue();
    Ref<qvl::IStringFactory> strings;
    qvl::StringFactory::CreateInterface(strings.OutParam());
    Ref<qvl::VariantFactory> variants;
    qvl::VariantFactory::GetInstance(&variants);
    Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    Ref<qvl::CVariantArrayFactory> arrays;
    qvl::CVariantArrayFactory::GetInstance(&arrays);
    Ref<CJSONSerializerFactory> json;
    CJSONSerializerFactory::GetInstance(&json);
    Ref<layertest::CDeserializers> deserializers(new layertest::CDeserializers);
    Ref<COSGRendererStateFactory> states;
    COSGRendererStateFactory::GetInstance(&states);
    deserializers->factories[COSGRendererState::kClassId] = states.Get();
    // The renderer's factories make their texts through their own imports.
    states->SetImport("StringFactory", Ref<qvl::IObject>(new shelltest::CProxy(strings.Get())).Get());
    Ref<COSGRendererFactory> renderers;
    COSGRendererFactory::GetInstance(&renderers);
    renderers->SetImport("StringFactory", Ref<qvl::IObject>(new shelltest::CProxy(strings.Get())).Get());
    json->SetImport("String", Ref<qvl::IObject>(new shelltest::CProxy(strings.Get())).Get());
    json->SetImport("DeserializersCollection", Ref<qvl::IObject>(new shelltest::CProxy(deserializers.Get())).Get());
    Ref<qvl::ImageFactory> images;
    qvl::ImageFactory::GetInstance(&images);

    shelltest::CoreImport("StringFactory", strings.Get());
    shelltest::CoreImport("VariantFactory", static_cast<qvl::IVariantFactory*>(variants.Get()));
    shelltest::CoreImport("Collection", static_cast<qvl::ICollectionFactory*>(collections.Get()));
    shelltest::CoreImport("VariantArrayFactory", static_cast<qvl::IFactory*>(arrays.Get()));
    shelltest::CoreImport("SerializerFactory", static_cast<qvl::ISerializerFactory*>(json.Get()));
    shelltest::CoreImport("ImagePool", static_cast<qvl::IImageFactory*>(images.Get()));
    return deserializers;
}

}  // namespace shelltest
