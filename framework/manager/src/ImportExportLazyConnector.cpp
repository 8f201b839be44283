#include "ImportExportLazyConnector.h"

#include "ManagerLog.h"

#include <Collection.h>
#include <String.h>

namespace libmanager {

namespace {
constexpr const char* kFile = "src/ImportExportLazyConnector";
}

std::vector<ExportData*> ImportExportLazyConnector::RestrictedExports() const
{
    if (m_restriction.IsEmpty())
        return m_exports;
    std::vector<ExportData*> passing;
    for (ExportData* e : m_exports)
        if (m_restriction.TestExport(e))
            passing.push_back(e);
    return passing;
}

qvl::ICollection* ImportExportLazyConnector::GetExportProxies(CLibManager* manager, bool asProxyExport)
{
    if (!m_plainCollection) {
        m_plainCollection = new qvl::Collection;
        m_proxyCollection = new qvl::Collection;
        for (ExportData* candidate : RestrictedExports()) {
            qvl::Ref<qvl::IExportProxy> proxy(new CPlugClassProxy(candidate, manager));
            if (candidate->IsProxyExport()) {
                // A second proxy export: this request gets nothing, later
                // ones the collections as far as they were filled.
                if (m_proxyCollection->GetCount() > 0)
                    return nullptr;
                m_proxyCollection->Add(proxy.Get());
            } else {
                m_plainCollection->Add(proxy.Get());
            }
        }
    }
    if (m_proxyCollection->GetCount() == 0)
        return m_plainCollection.Get();
    return asProxyExport ? m_plainCollection.Get() : m_proxyCollection.Get();
}

CPlugClassProxy::CPlugClassProxy(ExportData* record, CLibManager* manager)
    : m_export(record), m_contract(record->contract), m_manager(manager)
{
    LogInfo("CPlugClassProxy created for " + record->contract);
}

CPlugClassProxy::~CPlugClassProxy() { LogInfo("CPlugClassProxy deleted for " + m_contract); }

int CPlugClassProxy::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IExportProxy>(qvl::IExportProxy::IID(), this),
                                qvl::QueryPart<qvl::IExportProxy>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IExportProxy>(qvl::IObjectBase::IID(), this)});
}

int CPlugClassProxy::GetObject(qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 100);
    std::lock_guard<std::recursive_mutex> guard(m_objectLock);
    if (m_object) {
        *out = m_object.Get();
        (*out)->AddRef();
        return qvl::STATUS_OK;
    }
    std::shared_ptr<Module> module = m_manager->GetModule(m_export->module->path);
    if (module && m_manager->LoadImports(module) && module->getExport != nullptr) {
        qvl::Ref<qvl::IObject> object;
        module->getExport(m_export->id.c_str(), object.OutParam());
        if (object) {
            m_object = object;
            *out = object.Detach();
            return qvl::STATUS_OK;
        }
    }
    return qvl::STATUS_FAIL;
}

bool CPlugClassProxy::IsObjectCreated()
{
    std::lock_guard<std::recursive_mutex> guard(m_objectLock);
    return static_cast<bool>(m_object);
}

const char* CPlugClassProxy::GetMetadataValue(const char* key)
{
    if (key == nullptr)
        return nullptr;
    auto it = m_export->metadata.find(key);
    return it == m_export->metadata.end() ? nullptr : it->second.c_str();
}

int CPlugClassProxy::GetMetadataKeys(qvl::ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 83);
    qvl::Ref<qvl::ICollection> keys(new qvl::Collection);
    for (const auto& entry : m_export->metadata) {
        qvl::Ref<qvl::IString> key = qvl::Ref<qvl::IString>::Adopt(qvl::String::Create(entry.first));
        QVL_RETURN_FAIL_IF_FAILED_AT(keys->Add(key.Get()), kFile, 92);
    }
    *out = keys.Detach();
    return qvl::STATUS_OK;
}

}  // namespace libmanager
