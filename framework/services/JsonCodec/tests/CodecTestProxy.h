// The export handle that the codec's tests and its fuzzer hand the codec
// where the component manager would.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>

#include <map>
#include <string>
#include <utility>

namespace codectest {

using namespace qvl;

// An export handle as the component manager gives it: metadata and a lazily
// asked object.
class CTestProxy : public IExportProxy, public ObjectImpl {
public:
    CTestProxy(IObject* object, std::map<std::string, std::string> metadata)
        : m_object(object), m_metadata(std::move(metadata))
    {
    }
    QVL_IMPLEMENT_OBJECT(CTestProxy)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<IExportProxy>(IExportProxy::IID(), this), QueryPart<IExportProxy>(IObject::IID(), this),
             QueryPart<IExportProxy>(IObjectBase::IID(), this)});
    }
    int GetObject(IObject** out) override
    {
        ++objectRequests;
        if (!m_object)
            return -1;
        *out = m_object.Get();
        (*out)->AddRef();
        return 0;
    }
    bool IsObjectCreated() override { return objectRequests > 0; }
    const char* GetMetadataValue(const char* key) override
    {
        auto found = m_metadata.find(key);
        return found == m_metadata.end() ? nullptr : found->second.c_str();
    }
    const char* GetId() override { return ""; }
    const char* GetName() override { return ""; }
    const char* GetSubname() override { return ""; }
    const char* GetCopyright() override { return ""; }
    const char* GetVersion() override { return ""; }
    const char* GetComment() override { return ""; }
    int GetMetadataKeys(ICollection**) override { return -2; }

    int objectRequests = 0;

private:
    Ref<IObject> m_object;
    std::map<std::string, std::string> m_metadata;
};

inline Ref<CTestProxy> Proxy(IObject* object, std::map<std::string, std::string> metadata)
{
    return Ref<CTestProxy>(new CTestProxy(object, std::move(metadata)));
}

}  // namespace codectest
