/*
 * Passes metadata requests on to imported provider plug-ins and handles only image sets itself.
 * Both CreateReader and CreateWriter start from the list that Providers builds; the reader side
 * then asks providers whether they have metadata and picks by weight, while the writer side goes
 * by format alone. Image sets go to a CImageFileBasedMetadataReader, which in turn uses this
 * class's "ImageUtils" import to read the files.
 */
#include "TagChooser.h"

#include "ImageFileMetadataReader.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr const char* kInternal = "internal";
constexpr int kDefaultWeight = 100;

// Lower weights first; equal weights keep their order.
void SortByWeight(std::vector<CTagChooser::Provider>* providers)
{
    // Callers take the front element, so an unstable sort could change which of two equally
    // weighted providers is chosen.
    std::stable_sort(
        providers->begin(), providers->end(),
        [](const CTagChooser::Provider& a, const CTagChooser::Provider& b) { return a.weight < b.weight; });
}

template <class I>
qvl::Ref<I> ObjectOf(qvl::IExportProxy* proxy)
{
    qvl::Ref<qvl::IObject> object;
    proxy->GetObject(object.OutParam());
    return qvl::QueryRef<I>(object.Get());
}

}  // namespace

// IObject and IObjectBase are both answered through the IMetadataFactory2 base, so either question
// leads to the same part of the object.
int CTagChooser::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IMetadataFactory2>(vk::IMetadataFactory2::IID(), this),
                                qvl::QueryPart<vk::IMetadataFactory2>(vk::IMetadataFactory::IID(), this),
                                qvl::QueryPart<vk::IMetadataFactory2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IMetadataFactory2>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

// Text that does not start with a number gives 0, which sorts ahead of the default 100; "12abc"
// gives 12.
int CTagChooser::WeightOf(const char* text)
{
    return text == nullptr ? kDefaultWeight : static_cast<int>(std::atol(text));
}

// Built anew on each call, so changed imports count from the next request. A missing import gives
// an empty list, and items that are no export proxy are left out.
std::vector<CTagChooser::Provider> CTagChooser::Providers()
{
    std::vector<Provider> providers;
    qvl::Ref<qvl::ICollection> collection = GetImportCollection("MetadataPlugins");
    if (!collection)
        return providers;
    const uint32_t count = collection->GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> item;
        collection->GetItem(static_cast<int>(i), item.OutParam());
        qvl::Ref<qvl::IExportProxy> proxy = qvl::QueryRef<qvl::IExportProxy>(item.Get());
        if (!proxy)
            continue;
        const char* format = proxy->GetMetadataValue("format");
        providers.push_back({format != nullptr ? format : "", WeightOf(proxy->GetMetadataValue("weight")), proxy});
    }
    return providers;
}

// Weights compete only within one group: an internal provider of weight 100 beats any other of
// weight 1, provided it has metadata. Among equal weights the format order decides, then the
// collection order.
int CTagChooser::CreateReader(const char* moviePath, vk::IMetadataReader1** out)
{
    std::vector<Provider> providers = Providers();
    // Providers of other formats are asked in ascending format order.
    std::stable_sort(providers.begin(), providers.end(),
                     [](const Provider& a, const Provider& b) { return a.format < b.format; });
    // Metadata inside the movie comes first; the others are asked only when
    // no internal provider has any.
    for (const bool internal : {true, false}) {
        std::vector<Provider> candidates;
        for (const Provider& provider : providers) {
            if ((provider.format == kInternal) != internal)
                continue;
            qvl::Ref<qvl::IObject> object;
            provider.proxy->GetObject(object.OutParam());
            // A proxy without an object ends the whole search, as does a failing HasMetadata; an
            // object without IMetadataFactory1 is merely passed over.
            QVL_RETURN_FAIL_IF_NULL(object.Get());
            qvl::Ref<vk::IMetadataFactory1> factory = qvl::QueryRef<vk::IMetadataFactory1>(object.Get());
            if (!factory)
                continue;
            bool has = false;
            QVL_FORWARD_FAILURE(factory->HasMetadata(moviePath, &has));
            if (has)
                candidates.push_back(provider);
        }
        if (candidates.empty())
            continue;
        SortByWeight(&candidates);
        qvl::Ref<vk::IMetadataFactory> chosen = ObjectOf<vk::IMetadataFactory>(candidates.front().proxy.Get());
        QVL_RETURN_FAIL_IF_NULL(chosen.Get());
        // The chosen provider's answer is final: if it fails, the next candidate is not tried.
        return chosen->CreateReader(moviePath, out);
    }
    return qvl::STATUS_FAIL;
}

int CTagChooser::CreateWriter(const char* moviePath, vk::IMetadataWriter3** out)
{
    // Writes go to the first internal provider in collection order, whatever
    // the weights; its answer stands.
    qvl::IExportProxy* first = nullptr;
    // Must stay alive to the end of the method, as first is a bare pointer to a proxy that this
    // list holds.
    const std::vector<Provider> providers = Providers();
    for (const Provider& provider : providers) {
        if (provider.format == kInternal) {
            first = provider.proxy.Get();
            break;
        }
    }
    QVL_RETURN_FAIL_IF_NULL(first);
    qvl::Ref<vk::IMetadataFactory> factory = ObjectOf<vk::IMetadataFactory>(first);
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    return factory->CreateWriter(moviePath, out);
}

int CTagChooser::HasMetadata(const char*, bool*) { return qvl::STATUS_NOT_IMPLEMENTED; }

int CTagChooser::CreateReaderForFileSet(qvl::ICollection* files, vk::IMetadataReader1** out)
{
    qvl::Ref<vk::IMetadataReader1> reader(new (std::nothrow) CImageFileBasedMetadataReader(files));
    QVL_RETURN_EPOINTER_IF_NULL(reader.Get());
    // Tested only after the reader exists; the Ref releases it on this return.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = reader.Detach();
    return 0;
}
