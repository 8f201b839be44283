// What the component manager hands an importer in the in-process tests: an
// export proxy over an object made by the test.
#pragma once

#include <qvl/interfaces/IPlugin.h>

#include <map>
#include <string>

namespace shelltest {

// What the component manager hands an importer: a proxy over the object,
// with the manifest metadata given (its "id" and "name" answer GetId and
// GetName, as the manager's proxies do).
class CProxy : public qvl::IExportProxy, public qvl::ObjectImpl {
public:
    explicit CProxy(qvl::IObject* object, std::map<std::string, std::string> metadata = {})
        : m_object(object), m_metadata(std::move(metadata))
    {
    }
    QVL_IMPLEMENT_OBJECT(CProxy)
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
    const char* GetId() override { return Value("id"); }
    const char* GetName() override { return Value("name"); }
    const char* GetSubname() override { return ""; }
    const char* GetCopyright() override { return ""; }
    const char* GetVersion() override { return ""; }
    const char* GetComment() override { return ""; }
    int GetMetadataKeys(qvl::ICollection**) override { return -2; }

private:
    const char* Value(const char* key)
    {
        const char* value = GetMetadataValue(key);
        return value != nullptr ? value : "";
    }

    qvl::Ref<qvl::IObject> m_object;
    std::map<std::string, std::string> m_metadata;
};

}  // namespace shelltest
