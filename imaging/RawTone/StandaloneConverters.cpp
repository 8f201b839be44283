/*
 * Builds the services the converters import and hands them to the converter factories, so that
 * converters can be created by name without a component manager. WireStandalone creates one set of
 * strings, image pool, stack factory and collections, and Import attaches each to a factory under
 * a property name, wrapped in a proxy. MakeConverter makes sure the wiring is done and then asks
 * the matching factory for a new object. A new kind of converter needs an entry in both functions.
 */
#include "StandaloneConverters.h"

#include "ConverterFactories.h"

#include <BufferPool.h>
#include <Collection.h>
#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#include <ImageFactory.h>
#include <SimpleMapFactory.h>
#include <String.h>

#include <qvl/interfaces/IPlugin.h>

namespace rawtone {

namespace {

// What an importer receives for one import: a proxy that hands out the object.
class CFixedExport : public qvl::IExportProxy, public qvl::ObjectImpl {
public:
    // Keeps the object in a Ref, so the proxy holds on to it after the code that wired it has let
    // go of its own references.
    explicit CFixedExport(qvl::IObject* object) : m_object(object) {}
    QVL_IMPLEMENT_OBJECT(CFixedExport)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IExportProxy>(qvl::IExportProxy::IID(), this),
                                    qvl::QueryPart<qvl::IExportProxy>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IExportProxy>(qvl::IObjectBase::IID(), this)});
    }
    int GetObject(qvl::IObject** out) override
    {
        // The caller gets a reference of its own from the detached copy, while m_object keeps the
        // proxy's, so GetObject can be called repeatedly.
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = qvl::Ref<qvl::IObject>(m_object).Detach();
        return qvl::STATUS_OK;
    }
    // True from the start, since the object exists before its proxy does.
    bool IsObjectCreated() override { return true; }
    const char* GetMetadataValue(const char*) override { return nullptr; }
    const char* GetId() override { return nullptr; }
    const char* GetName() override { return nullptr; }
    const char* GetSubname() override { return nullptr; }
    const char* GetCopyright() override { return nullptr; }
    const char* GetVersion() override { return nullptr; }
    const char* GetComment() override { return nullptr; }
    int GetMetadataKeys(qvl::ICollection**) override { return qvl::STATUS_NOT_IMPLEMENTED; }

private:
    qvl::Ref<qvl::IObject> m_object;
};

// The property name is the key the converters look up with GetImport, such as "ImagePool" or
// "FramePileFactory", so the two spellings must match exactly.
void Import(qvl::IImportsContainer* importer, const char* property, qvl::IObject* object)
{
    qvl::Ref<qvl::IObject> proxy(static_cast<qvl::IExportProxy*>(new CFixedExport(object)));
    importer->SetImport(property, proxy.Get());
}

template <class F>
void WireFactory(qvl::IObject* strings, qvl::IObject* pool, qvl::IObject* stacks, qvl::IObject* collections)
{
    // The imports go to the instance that F::GetInstance hands out, which is also where Make
    // creates its converters.
    qvl::Ref<F> factory;
    F::GetInstance(&factory);
    Import(factory.Get(), "String", strings);
    Import(factory.Get(), "ImagePool", pool);
    Import(factory.Get(), "FramePileFactory", stacks);
    Import(factory.Get(), "CollectionFactory", collections);
}

template <class F>
qvl::Ref<vk::IRawConverterAlgorithm2> Make()
{
    qvl::Ref<F> factory;
    F::GetInstance(&factory);
    return factory->template CreateRef<vk::IRawConverterAlgorithm2>();
}

}  // namespace

void WireStandalone()
{
    // The initializer of a local static runs once: threads arriving meanwhile wait for it to
    // finish, and later calls pass straight through. If it throws, the next call tries again.
    static const bool wired = [] {
        qvl::Ref<qvl::StringFactory> strings;
        qvl::StringFactory::GetInstance(&strings);
        qvl::Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        qvl::Ref<BufferPool::CBufferPool> pool(new BufferPool::CBufferPool());
        // The pool is given its image factory before any converter factory sees it.
        pool->SetImageFactory(qvl::Ref<qvl::IImageFactory>(new qvl::ImageFactory()).Get());
        qvl::Ref<qvl::IFactory> maps(new qvl::CSimpleMapFactory());
        qvl::Ref<vk::server::CFramePileFactory2> stacks;
        vk::server::CFramePileFactory2::GetInstance(&stacks);
        // The stack factory has imports of its own, collections and maps, which are set before it
        // is passed on below.
        Import(stacks.Get(), "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
        Import(stacks.Get(), "SimpleMap", maps.Get());
        // The stacks make their own maps through the first factory version.
        qvl::Ref<vk::server::CFramePileFactory> first;
        vk::server::CFramePileFactory::GetInstance(&first);
        Import(first.Get(), "SimpleMap", maps.Get());
        // The casts name the interface through which each object is seen as an IObject. The four
        // plain pointers are borrowed from the Refs above and must not outlive this lambda; the
        // proxies take their own references.
        qvl::IObject* s = static_cast<qvl::IStringFactory*>(strings.Get());
        qvl::IObject* p = static_cast<BufferPool::IBufferPool1*>(pool.Get());
        qvl::IObject* f = static_cast<vk::server::IFramePileFactory2*>(stacks.Get());
        qvl::IObject* c = static_cast<qvl::ICollectionFactory*>(collections.Get());
        // All five factories share the same four services, so images of every converter kind come
        // from one pool.
        WireFactory<CLinearFactory>(s, p, f, c);
        WireFactory<CSrgbFactory>(s, p, f, c);
        WireFactory<CGammaFactory>(s, p, f, c);
        WireFactory<CGammaContrastFactory>(s, p, f, c);
        WireFactory<CGammaCurvesFactory>(s, p, f, c);
        return true;
    }();
    (void)wired;
}

qvl::Ref<vk::IRawConverterAlgorithm2> MakeConverter(const std::string& displayName)
{
    // Has to come first, because a converter fetches its pool and factories from these imports
    // when it converts.
    WireStandalone();
    // Names are compared exactly, including case: "srgb" falls through to the null result at the
    // end.
    if (displayName == "Linear")
        return Make<CLinearFactory>();
    if (displayName == "sRGB")
        return Make<CSrgbFactory>();
    if (displayName == "Gamma")
        return Make<CGammaFactory>();
    if (displayName == "Gamma+Contrast")
        return Make<CGammaContrastFactory>();
    if (displayName == "Gamma+Curves")
        return Make<CGammaCurvesFactory>();
    return {};
}

}  // namespace rawtone
