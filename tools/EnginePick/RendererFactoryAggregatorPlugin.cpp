/*
 * Gathers the renderer factories once, when the imports are loaded, and answers lookups from that
 * list until shutdown clears it. OnImportsLoaded resolves the proxies in import order,
 * GetFactories copies the list into a new collection, and GetFactory searches it from the front.
 * The order therefore decides both what callers see first and which factory wins when two share an
 * identifier.
 */
#include "RendererFactoryAggregatorPlugin.h"

#include <cstring>

namespace {

// The check lines name the aggregator's source as they always have.
constexpr const char* kFile = "Src/RendererFactoryAggregatorPlugin";

}  // namespace

int CRendererFactoryAggregatorPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<vk::I3DRendererFactoryAggregator>(vk::I3DRendererFactoryAggregator::IID(), this),
         qvl::QueryPart<vk::I3DRendererFactoryAggregator>(qvl::IObject::IID(), this),
         qvl::QueryPart<vk::I3DRendererFactoryAggregator>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CRendererFactoryAggregatorPlugin::OnImportsLoaded()
{
    qvl::Ref<qvl::ICollection> renderers = GetImportCollection("TriRenderers");
    // A system without renderers is valid: the list stays empty and GetFactory then answers
    // STATUS_FAIL.
    if (!renderers)
        return qvl::STATUS_OK;
    // Asking each proxy for its object makes every renderer factory of the
    // system now, loading the libraries that export them.
    for (int i = 0; i < renderers->GetCount(); ++i) {
        qvl::Ref<qvl::IExportProxy> proxy = renderers->GetItemRef<qvl::IExportProxy>(i);
        // A failed check ends the loop but keeps what was appended: if the second of three proxies
        // fails, the list holds one factory and the third is never asked.
        QVL_RETURN_FAIL_IF_NULL_AT(proxy, kFile, 19);
        qvl::Ref<qvl::IObject> object;
        proxy->GetObject(object.OutParam());
        QVL_RETURN_FAIL_IF_NULL_AT(object, kFile, 23);
        qvl::Ref<vk::I3DRendererFactory1> factory = qvl::QueryRef<vk::I3DRendererFactory1>(object.Get());
        QVL_RETURN_FAIL_IF_NULL_AT(factory, kFile, 26);
        m_factories.push_back(factory);
    }
    return qvl::STATUS_OK;
}

int CRendererFactoryAggregatorPlugin::OnShutdown()
{
    m_factories.clear();
    return qvl::STATUS_OK;
}

int CRendererFactoryAggregatorPlugin::GetFactories(qvl::ICollection** out)
{
    // The import is fetched at each call, so once the imports are released the result is a null
    // collection with STATUS_OK; callers must test the pointer as well.
    qvl::Ref<qvl::ICollectionFactory> collections = GetImport<qvl::ICollectionFactory>("CollectionFactory");
    qvl::Ref<qvl::ICollection> list;
    if (collections && collections->CreateCollection(list.OutParam()) >= 0 && list)
        for (const auto& factory : m_factories)
            list->Add(factory.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = list.Detach();
    return qvl::STATUS_OK;
}

int CRendererFactoryAggregatorPlugin::GetFactory(const char* classId, vk::I3DRendererFactory** out)
{
    QVL_CHECK_PRECOND_AT(classId != nullptr && out != nullptr, kFile, 54);
    for (const auto& factory : m_factories) {
        qvl::Ref<qvl::IString> id;
        // A factory that cannot tell its identifier makes no renderer asked
        // for by one.
        if (factory->GetClassId(id.OutParam()) < 0 || !id || id->GetString() == nullptr)
            continue;
        // The comparison is exact, including case and version suffix, and the first match ends the
        // search. Detach passes the reference on to the caller.
        if (std::strcmp(id->GetString(), classId) == 0) {
            *out = qvl::Ref<vk::I3DRendererFactory>(factory.Get()).Detach();
            return qvl::STATUS_OK;
        }
    }
    return qvl::STATUS_FAIL;
}
