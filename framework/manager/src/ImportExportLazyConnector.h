// One connector per contract: the exports and imports filed under it, the
// link restriction, and the collections of export proxies handed to
// importers. CPlugClassProxy stands for one export until it is asked for.
#pragma once

#include <libmanager/LibManager.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IPlugin.h>

#include <string>

namespace libmanager {

class ImportExportLazyConnector {
public:
    explicit ImportExportLazyConnector(std::string contract) : m_contract(std::move(contract)) {}

    // The proxy collection for importers; null for the request that meets a
    // second proxy export of the contract.
    qvl::ICollection* GetExportProxies(CLibManager* manager, bool asProxyExport);
    std::vector<ExportData*> RestrictedExports() const;

    std::string m_contract;
    bool m_manyImported = false;
    std::vector<ImportData*> m_imports;
    std::vector<ExportData*> m_exports;
    qvl::Ref<qvl::ICollection> m_proxyCollection;
    qvl::Ref<qvl::ICollection> m_plainCollection;
    Restriction m_restriction;
};

class CPlugClassProxy : public qvl::IExportProxy, public qvl::ObjectImpl {
public:
    CPlugClassProxy(ExportData* record, CLibManager* manager);
    ~CPlugClassProxy();

    QVL_IMPLEMENT_OBJECT(CPlugClassProxy)
    int QueryInterface(const char* id, void** out) override;

    int GetObject(qvl::IObject** out) override;
    bool IsObjectCreated() override;
    const char* GetMetadataValue(const char* key) override;
    const char* GetId() override { return GetMetadataValue("id"); }
    const char* GetName() override { return GetMetadataValue("name"); }
    const char* GetSubname() override { return GetMetadataValue("subname"); }
    const char* GetCopyright() override { return GetMetadataValue("copyright"); }
    const char* GetVersion() override { return GetMetadataValue("version"); }
    const char* GetComment() override { return GetMetadataValue("comment"); }
    int GetMetadataKeys(qvl::ICollection** out) override;

private:
    ExportData* m_export;
    // The record may go with the manager before the last reference to its
    // proxy does: the farewell line keeps its own copy of the contract.
    const std::string m_contract;
    CLibManager* m_manager;
    std::recursive_mutex m_objectLock;  // two threads asking for the first object create it once
    qvl::Ref<qvl::IObject> m_object;
};

}  // namespace libmanager
