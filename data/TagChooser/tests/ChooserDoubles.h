// Metadata providers whose answers the test decides, and the collection of
// export proxies that the component manager hands the selector.
#pragma once

#include <MetadataMaps.h>
#include <ProxyDouble.h>
#include <TagChooser.h>

#include <Collection.h>
#include <String.h>

#include <string>
#include <vector>

namespace choosertest {

// Records which provider was asked what, in order.
inline std::vector<std::string>& Calls()
{
    // One log for the whole program, shared by all providers, so the order between different
    // providers can be checked.
    static std::vector<std::string> calls;
    return calls;
}

// Logs each request as its name and a suffix: a provider "a" that is asked and then chosen leaves
// "a.has" and "a.read".
class CProvider : public vk::IMetadataFactory1, public qvl::ObjectImpl {
public:
    CProvider(std::string name, bool has, int hasResult = 0, int writerResult = 0, bool answers1_1 = true)
        : name(std::move(name)), has(has), hasResult(hasResult), writerResult(writerResult), answers1_1(answers1_1)
    {
    }
    QVL_IMPLEMENT_OBJECT(CProvider)
    int QueryInterface(const char* id, void** out) override
    {
        // Hides IMetadataFactory1 alone. IMetadataFactory is still answered, so the selector skips
        // this provider for reading but can still write through it.
        if (!answers1_1 && std::string(id) == vk::IMetadataFactory1::IID())
            return -3;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IMetadataFactory1>(vk::IMetadataFactory1::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory1>(vk::IMetadataFactory::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory1>(qvl::IObjectBase::IID(), this)});
    }
    int CreateReader(const char*, vk::IMetadataReader1**) override
    {
        Calls().push_back(name + ".read");
        // Creates no reader; the unusual 7 lets a test see that the selector returns the
        // provider's own result.
        return 7;
    }
    int CreateWriter(const char*, vk::IMetadataWriter3**) override
    {
        Calls().push_back(name + ".write");
        return writerResult;
    }
    int HasMetadata(const char*, bool* out) override
    {
        // The answer is written even when hasResult is a failure, so a test can combine "has
        // metadata" with an error.
        Calls().push_back(name + ".has");
        *out = has;
        return hasResult;
    }

    std::string name;
    bool has;
    int hasResult;
    int writerResult;
    bool answers1_1;
};

struct Entry {
    qvl::IObject* provider;  // null: the proxy hands out no object
    // null: no "format" key
    const char* format;
    const char* weight;  // null: no "weight" key
};

// Wires the selector's "MetadataPlugins" with proxies over the entries, in
// their order.
inline void WireProviders(CTagChooser* chooser, const std::vector<Entry>& entries)
{
    qvl::Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    qvl::Ref<qvl::ICollection> list;
    collections->CreateCollection(list.OutParam());
    for (const Entry& entry : entries) {
        qvltest::ProxyMetadata metadata;
        if (entry.format != nullptr)
            metadata["format"] = entry.format;
        if (entry.weight != nullptr)
            metadata["weight"] = entry.weight;
        // The Ref keeps the new proxy alive while Add runs.
        list->Add(qvl::Ref<qvl::IObject>(new qvltest::CProxyDouble(entry.provider, metadata)).Get());
    }
    chooser->SetImport("MetadataPlugins", list.Get());
    // Done last, so the log starts with the test's own first request.
    Calls().clear();
}

}  // namespace choosertest
