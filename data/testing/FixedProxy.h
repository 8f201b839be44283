// An export proxy that hands out a fixed object: wires imports in tests
// without the component manager.
#pragma once

#include <qvl/Helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>

namespace testing_support {

class FixedProxy : public qvl::IExportProxy, public qvl::ObjectImpl {
public:
    explicit FixedProxy(qvl::IObject* object, const char* id = "com.velquor.test.FixedProxy/1.0")
        : m_id(id), m_object(object)
    {
    }
    QVL_IMPLEMENT_OBJECT(FixedProxy)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::IExportProxy>(qvl::IExportProxy::IID(), this),
                                             qvl::QueryPart<qvl::IExportProxy>(qvl::IObject::IID(), this)});
    }
    int GetObject(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(m_object).Detach();
        return m_object ? 0 : -1;
    }
    bool IsObjectCreated() override { return true; }
    const char* GetMetadataValue(const char*) override { return nullptr; }
    const char* GetId() override { return m_id; }
    const char* GetName() override { return nullptr; }
    const char* GetSubname() override { return nullptr; }
    const char* GetCopyright() override { return nullptr; }
    const char* GetVersion() override { return nullptr; }
    const char* GetComment() override { return nullptr; }
    int GetMetadataKeys(qvl::ICollection**) override { return -2; }

private:
    const char* m_id;
    qvl::Ref<qvl::IObject> m_object;
};

// The proxy as the object SetImport takes.
inline qvl::Ref<qvl::IObject> ProxyOf(qvl::IObject* object)
{
    return qvl::Ref<qvl::IObject>(new FixedProxy(object));
}

}  // namespace testing_support
