// The shell core's imports wired to the real value factories, image factory
// and JSON serializer, whose deserializers find the 3D renderer's settings
// record by its serid, and the renderer's factories' own imports; what the
// layer and renderer tests start from.
#pragma once

#include "HostDouble.h"
#include "TestApplication.h"
#include "TestDeserializers.h"
#include "TestProxy.h"

#include "renderer/OSGRenderer.h"
#include "renderer/OSGRendererFactory.h"
#include "renderer/OSGRendererState.h"

#include <Collection.h>
#include <ImageFactory.h>
#include <JSONSerializerFactory.h>
#include <String.h>
#include <VariantArrayFactory.h>
#include <VariantFactory.h>

#include <vk/client/I3DRendererFactory.h>

#include <qvl/platform/Platform.h>

#include <string>

namespace shelltest {

using qvl::Ref;

// The registry of renderer factories as the renderer selection plug-in keeps
// it, holding the shell's own renderer factory alone.
class CRendererRegistry : public vk::I3DRendererFactoryAggregator, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRendererRegistry)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::I3DRendererFactoryAggregator>(vk::I3DRendererFactoryAggregator::IID(), this),
             qvl::QueryPart<vk::I3DRendererFactoryAggregator>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::I3DRendererFactoryAggregator>(qvl::IObjectBase::IID(), this)});
    }
    int GetFactories(qvl::ICollection** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(out);
        Ref<qvl::ICollection> all(new qvl::Collection());
        all->Add(Factory().Get());
        *out = all.Detach();
        return 0;
    }
    int GetFactory(const char* classId, vk::I3DRendererFactory** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = nullptr;
        if (classId == nullptr || std::string(classId) != COSGRenderer::kClassId)
            return qvl::STATUS_FAIL;
        *out = Ref<vk::I3DRendererFactory>(Factory().Get()).Detach();
        return 0;
    }

private:
    static Ref<vk::I3DRendererFactory> Factory()
    {
        Ref<COSGRendererFactory> own;
        COSGRendererFactory::GetInstance(&own);
        return Ref<vk::I3DRendererFactory>(static_cast<vk::I3DRendererFactory*>(own.Get()));
    }
};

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
    shelltest::CoreImport("3DRendererFactoryAggregator", static_cast<vk::I3DRendererFactoryAggregator*>(
                                                             Ref<CRendererRegistry>(new CRendererRegistry).Get()));
    return deserializers;
}

}  // namespace shelltest
