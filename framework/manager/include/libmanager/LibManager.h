// The component manager: finds the modules beside the program, reads their
// manifests, files exports and imports by contract, checks dependencies,
// wires the start-up module and loads every other module lazily through
// export proxies; its destructor shuts the exports down in two passes.
#pragma once

#include <libmanager/Records.h>

#include <qvl/interfaces/ICollection.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace libmanager {

class ImportExportLazyConnector;
class CLibManager;

using GetExportFunction = int (*)(const char* id, qvl::IObject** out);

class MODULEHUB_API Module {
public:
    explicit Module(std::string path) : path(std::move(path)) {}
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Loads the library (or takes the running executable for the empty
    // path) and looks up its GetExport. The library is never unloaded.
    bool Load();

    std::recursive_mutex lock;
    GetExportFunction getExport = nullptr;
    std::string path;
    std::vector<std::shared_ptr<ExportData>> exports;
    bool importsLoaded = false;
    bool loading = false;
    bool failed = false;
};

class MODULEHUB_API CLibManager {
public:
    CLibManager();
    ~CLibManager();
    // A copy would share the module records, and its destructor would shut
    // down and release the imports of the exports that the original still
    // runs.
    CLibManager(const CLibManager&) = delete;
    CLibManager& operator=(const CLibManager&) = delete;

    static CLibManager* GetInstance();

    bool AddModules();
    bool RegisterModule(const std::string& path, bool loaded);
    bool SetModulesPath(const std::string& path);
    bool SetAppPath(const std::string& path);
    bool SetModuleConfig(const std::string& id, const std::string& text);
    bool SetImportRestriction(const std::string& contract, const Restriction& restriction);

    using LogCallback = std::function<void(int level, const std::string& text)>;
    static void SetLogCallback(LogCallback callback);
    int GeneralPluginsVersionsListing(qvl::IString** out);

    static const int STATUS_FOUND;
    static const int STATUS_NOTFOUND;

    // Used by the export proxies and the connectors.
    bool LoadImports(const std::shared_ptr<Module>& module);
    qvl::ICollection* GetExportProxy(const std::string& contract, bool asProxyExport);
    std::shared_ptr<Module> GetModule(const std::string& path) const;
    int FindConfigForExport(const std::string& id, std::string& out) const;

private:
    bool AddModule(const std::string& path);
    bool ForceLoadModule(const std::string& path);
    bool ExtractExports(Module& module);
    bool RegisterExport(ExportData* record);
    bool RegisterImport(ImportData* record);
    std::shared_ptr<ImportExportLazyConnector> GetConnectorForContract(std::string contract);
    bool CheckDependencies();
    void ShutdownPlugins();
    bool ShutdownExport(Module& module);
    bool ReleaseExportImports(Module& module);
    // One shutdown pass over the exports of module: OnShutdown, or
    // ReleaseImports when releaseImports is set.
    bool ShutdownPass(Module& module, bool releaseImports);
    static void SearchModulesInFolder(std::vector<std::string>& list, const std::string& folder,
                                      const std::string& suffix, std::set<std::pair<dev_t, ino_t>>& visited);

    std::map<std::string, std::shared_ptr<Module>> m_modules;
    std::map<std::string, std::shared_ptr<ImportExportLazyConnector>> m_connectors;
    std::map<std::string, std::string> m_configs;
    std::string m_modulesPath;
    std::string m_appPath;
    std::vector<std::string> m_registeredModules;
    std::vector<std::string> m_startupModules;
    bool m_modulesAdded = false;

    static CLibManager* s_pInstance;
};

}  // namespace libmanager
