// What the component manager hands an importer, for tests that wire plug-ins
// without it: an export proxy over an object the test made.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>

#include <map>
#include <string>
#include <utility>

namespace qvltest {

using ProxyMetadata = std::map<std::string, std::string>;

// Hands out the object it was made with and answers GetMetadataValue from
// the manifest metadata given. As the manager's proxies do, GetId, GetName,
// GetSubname, GetCopyright, GetVersion and GetComment answer the "id",
// "name", "subname", "copyright", "version" and "comment" metadata; where
// one is missing they answer `missing` (null as the manager does, or "" for
// code under test that prints them without a check).
class CProxyDouble : public qvl::IExportProxy, public qvl::ObjectImpl {
public:
    explicit CProxyDouble(qvl::IObject* object, ProxyMetadata metadata = {}, const char* missing = nullptr)
        : m_object(object), m_metadata(std::move(metadata)), m_missing(missing)
    {
    }
    QVL_IMPLEMENT_OBJECT(CProxyDouble)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IExportProxy>(qvl::IExportProxy::IID(), this),
                                    qvl::QueryPart<qvl::IExportProxy>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IExportProxy>(qvl::IObjectBase::IID(), this)});
    }
    int GetObject(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(m_object).Detach();
        return m_object ? 0 : -1;
    }
    bool IsObjectCreated() override { return true; }
    const char* GetMetadataValue(const char* key) override
    {
        auto found = m_metadata.find(key);
        return found != m_metadata.end() ? found->second.c_str() : nullptr;
    }
    const char* GetId() override { return Named("id"); }
    const char* GetName() override { return Named("name"); }
    const char* GetSubname() override { return Named("subname"); }
    const char* GetCopyright() override { return Named("copyright"); }
    const char* GetVersion() override { return Named("version"); }
    const char* GetComment() override { return Named("comment"); }
    int GetMetadataKeys(qvl::ICollection**) override { return -2; }

private:
    const char* Named(const char* key)
    {
        const char* value = GetMetadataValue(key);
        return value != nullptr ? value : m_missing;
    }

    qvl::Ref<qvl::IObject> m_object;
    ProxyMetadata m_metadata;
    const char* m_missing;
};

// The proxy as the object SetImport takes.
inline qvl::Ref<qvl::IObject> ProxyOf(qvl::IObject* object, ProxyMetadata metadata = {})
{
    return qvl::Ref<qvl::IObject>(new CProxyDouble(object, std::move(metadata)));
}

// Wires one import as the manager would: through a proxy over the object.
inline int SetImport(qvl::IImportsContainer* importer, const char* property, qvl::IObject* object)
{
    return importer->SetImport(property, ProxyOf(object).Get());
}

}  // namespace qvltest
