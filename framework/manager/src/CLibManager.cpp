#include <libmanager/LibManager.h>
#include <libmanager/Manifest.h>

#include "CLibManagerPlugin.h"
#include "CMetadataMap.h"
#include "CXmlConfig.h"
#include "ImportExportLazyConnector.h"
#include "ManagerLog.h"

#include <String.h>

#include <qvl/PlugDLL.h>
#include <qvl/platform/Platform.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace libmanager {

CLibManager* CLibManager::s_pInstance = nullptr;
const int CLibManager::STATUS_FOUND = 102;
const int CLibManager::STATUS_NOTFOUND = 103;

namespace {

std::string OwnModulePath()
{
    static int anchor = 0;
    return qvl::platform::ModulePath(&anchor);
}

std::string LastPathElement(const std::string& path)
{
    if (path.empty())
        return std::string();
    if (path.back() == '/')
        return ".";
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool Restriction::TestExport(const ExportData* record) const
{
    if (record == nullptr)
        return false;
    if (!id.empty() && id != record->id)
        return false;
    if (filename.empty())
        return true;
    const std::string modulePath = record->module != nullptr ? record->module->path : std::string();
    return LastPathElement(modulePath) == filename;
}

bool Module::Load()
{
    void* handle = path.empty() ? ::dlopen(nullptr, RTLD_NOW) : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        LogWarning("Failed to load module " + Quoted(path) + ": " + (error != nullptr ? error : "unknown error"));
        return false;
    }
    getExport = reinterpret_cast<GetExportFunction>(::dlsym(handle, "GetExport"));
    return getExport != nullptr;
}

CLibManager::CLibManager()
{
    {
        qvl::ILibManager* plugin = nullptr;
        CLibManagerPlugin::CreateInterface(&plugin);
        qvl::PlugDLL::GetInstance().AddExport(kLibManagerExportId, plugin);
        if (plugin != nullptr)
            plugin->Release();
    }
    if (s_pInstance != nullptr) {
        LogError("Only one instance of CLibManager is allowed!");
        return;
    }
    s_pInstance = this;
    RegisterModule(std::string(), true);
    RegisterModule(OwnModulePath(), false);
    LogInfo("CLibManager created");
}

CLibManager::~CLibManager()
{
    ShutdownPlugins();
    if (s_pInstance == this)
        s_pInstance = nullptr;
    LogInfo("CLibManager deleted");
}

CLibManager* CLibManager::GetInstance() { return s_pInstance; }

bool CLibManager::RegisterModule(const std::string& path, bool loaded)
{
    if (std::find(m_registeredModules.begin(), m_registeredModules.end(), path) != m_registeredModules.end())
        return false;
    m_registeredModules.push_back(path);
    if (loaded)
        m_startupModules.push_back(path);
    return true;
}

bool CLibManager::AddModule(const std::string& path)
{
    m_modules[path] = std::make_shared<Module>(path);
    return true;
}

std::shared_ptr<Module> CLibManager::GetModule(const std::string& path) const
{
    auto it = m_modules.find(path);
    return it == m_modules.end() ? nullptr : it->second;
}

bool CLibManager::ForceLoadModule(const std::string& path)
{
    std::shared_ptr<Module> module = GetModule(path);
    return module ? LoadImports(module) : false;
}

bool CLibManager::SetModulesPath(const std::string& path)
{
    m_modulesPath = path;
    return true;
}

bool CLibManager::SetAppPath(const std::string& path)
{
    m_appPath = path;
    qvl::platform::SetEnvironmentVariable("APPDIR", path.empty() ? nullptr : path.c_str());
    return true;
}

bool CLibManager::SetModuleConfig(const std::string& id, const std::string& text)
{
    m_configs[id] = text;
    return true;
}

int CLibManager::FindConfigForExport(const std::string& id, std::string& out) const
{
    auto it = m_configs.find(id);
    if (it == m_configs.end())
        return STATUS_NOTFOUND;
    out = it->second;
    return STATUS_FOUND;
}

void CLibManager::SetLogCallback(LogCallback callback) { SetLogCallbackImpl(std::move(callback)); }

void CLibManager::SearchModulesInFolder(std::vector<std::string>& list, const std::string& folder,
                                        const std::string& suffix, std::set<std::pair<dev_t, ino_t>>& visited)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if (!visited.insert({info.st_dev, info.st_ino}).second)
        return;  // already walked: a loop through the file system
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir))
        names.push_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    std::vector<std::string> subfolders;
    for (const std::string& name : names) {
        if (name.empty() || name == "." || name == "..")
            continue;
        const std::string path = base + name;
        struct stat entryInfo {};
        if (::lstat(path.c_str(), &entryInfo) != 0)
            continue;
        // The name alone makes a module: a folder named like one is listed
        // too (its manifest then cannot be read).
        if (EndsWith(name, suffix))
            list.push_back(path);
        // Directory symlinks are never followed: the search stays in the tree.
        if (S_ISDIR(entryInfo.st_mode) && name[0] != '.')
            subfolders.push_back(path);
    }
    for (const std::string& sub : subfolders)
        SearchModulesInFolder(list, sub, suffix, visited);
}

bool CLibManager::ExtractExports(Module& module)
{
    LogInfo("Starting resource parse in module " + Quoted(MakePathRelativeToApp(module.path)));
    const std::string file = module.path.empty() ? qvl::platform::ExecutablePath() : module.path;
    std::string text;
    if (!ReadManifestSection(file, text))
        return false;
    return ParseManifest(text, &module, module.exports, [](const std::string& line) { LogWarning(line); });
}

std::shared_ptr<ImportExportLazyConnector> CLibManager::GetConnectorForContract(std::string contract)
{
    if (contract.empty()) {
        static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // A connector of its own for each export without a contract, under a
        // name that no import can give.
        contract = "nocontract.";
        for (int i = 0; i < 30; ++i)
            contract += alphabet[std::rand() % 62];
    }
    auto& slot = m_connectors[contract];
    if (!slot)
        slot = std::make_shared<ImportExportLazyConnector>(contract);
    return slot;
}

bool CLibManager::RegisterExport(ExportData* record)
{
    GetConnectorForContract(record->contract)->m_exports.push_back(record);
    for (const auto& import : record->imports)
        if (!RegisterImport(import.get()))
            return false;
    return true;
}

bool CLibManager::RegisterImport(ImportData* record)
{
    auto connector = GetConnectorForContract(record->contract);
    connector->m_imports.push_back(record);
    if (record->many)
        connector->m_manyImported = true;
    return true;
}

qvl::ICollection* CLibManager::GetExportProxy(const std::string& contract, bool asProxyExport)
{
    auto it = m_connectors.find(contract);
    if (it == m_connectors.end())
        return nullptr;
    return it->second->GetExportProxies(this, asProxyExport);
}

bool CLibManager::SetImportRestriction(const std::string& contract, const Restriction& restriction)
{
    auto connector = GetConnectorForContract(contract);
    connector->m_restriction.id = restriction.id;
    connector->m_restriction.filename = restriction.filename;
    return true;
}

bool CLibManager::CheckDependencies()
{
    LogInfo("Starting validity check");
    for (const auto& entry : m_connectors) {
        const ImportExportLazyConnector& c = *entry.second;
        bool required = false;
        for (const ImportData* import : c.m_imports)
            if (!import->many && !import->optional)
                required = true;
        const std::string quoted = Quoted(entry.first);
        if (required && c.m_exports.empty()) {
            LogError("No implementations found for required contract " + quoted + "!");
            return false;
        }
        // A link that no export answers would also hand a <many> import an
        // empty collection: every plug-in of the contract gone without a word.
        if (!c.m_restriction.IsEmpty() && c.RestrictedExports().empty() && (required || c.m_manyImported)) {
            LogError("Import restricted, but referenced implementation not found for contract " + quoted + "!");
            return false;
        }
        if (!required)
            continue;
        if (c.m_restriction.IsEmpty() && !c.m_manyImported && c.m_exports.size() > 1) {
            LogError("Multiple implementation, but no import many found for contract " + quoted + "!");
            return false;
        }
    }
    LogInfo("Finished validity check");
    return true;
}

bool CLibManager::AddModules()
{
    if (m_modulesAdded) {
        LogError("Modules have already been added to this manager");
        return false;
    }
    m_modulesAdded = true;
    // The modules live beside the real executable: never the current
    // directory or the root of the file system.
    if (m_modulesPath.empty())
        m_modulesPath = qvl::platform::FolderOf(qvl::platform::ExecutablePath());
    LogInfo("Starting plugins search in folder: " + m_modulesPath);
    std::vector<std::string> found;
    std::set<std::pair<dev_t, ino_t>> visited;
    if (!m_modulesPath.empty() && m_modulesPath != "/")
        SearchModulesInFolder(found, m_modulesPath, ".qvllib", visited);
    for (const std::string& path : m_registeredModules)
        found.push_back(path);
    m_registeredModules.clear();
    for (const std::string& path : found) {
        LogInfo("Found " + Quoted(MakePathRelativeToApp(path)));
        AddModule(path);
    }
    LogInfo("Search finished");
    LogInfo("Starting extract exports");
    for (auto& entry : m_modules) {
        Module& module = *entry.second;
        if (!ExtractExports(module))
            LogWarning("Load and parsing config failed for module " + Quoted(MakePathRelativeToApp(module.path)));
        for (const auto& record : module.exports) {
            if (!RegisterExport(record.get())) {
                LogWarning("Failed adding exports to global map for module " +
                           Quoted(MakePathRelativeToApp(module.path)));
                break;
            }
        }
    }
    LogInfo("Extract exports finished");
    if (!CheckDependencies())
        return false;
    // What the start-up modules fail to wire is reported; the start goes on.
    for (const std::string& path : m_startupModules) {
        std::shared_ptr<Module> module = GetModule(path);
        if (!module || !LoadImports(module))
            LogWarning("Can't load exports from module " + path);
    }
    return true;
}

bool CLibManager::LoadImports(const std::shared_ptr<Module>& module)
{
    std::lock_guard<std::recursive_mutex> guard(module->lock);
    if (module->failed) {
        LogError("The library " + module->path + " is already failed to load, skipping load imports");
        return false;
    }
    if (module->importsLoaded || module->loading)
        return true;
    module->loading = true;
    if (module->getExport == nullptr && !module->Load()) {
        module->failed = true;
        module->loading = false;
        return false;
    }
    std::set<qvl::IObject*> wired;
    std::vector<qvl::Ref<qvl::IObject>> held;
    for (const auto& record : module->exports) {
        qvl::Ref<qvl::IObject> object;
        if (module->getExport(record->id.c_str(), object.OutParam()) < 0 || !object) {
            LogError("Access to exported plugin with id " + Quoted(record->id) +
                     " failed! The plugin is not registered in " + Quoted(module->path) + ".");
            continue;
        }
        if (wired.count(object.Get()) != 0)
            continue;
        const bool asProxyExport = record->IsProxyExport();
        qvl::Ref<qvl::IImportsContainer> importer = qvl::QueryRef<qvl::IImportsContainer>(object.Get());
        if (importer) {
            for (const auto& import : record->imports) {
                qvl::ICollection* collection = GetExportProxy(import->contract, asProxyExport);
                const int count = collection != nullptr ? collection->GetCount() : 0;
                if (collection != nullptr && (import->many || count == 1)) {
                    qvl::Ref<qvl::IObject> value;
                    if (import->many)
                        value = static_cast<qvl::IObject*>(collection);
                    else
                        collection->GetItem(0, value.OutParam());
                    importer->SetImport(import->property.c_str(), value.Get());
                } else if (!import->optional) {
                    if (collection != nullptr && count > 1)
                        LogError("Too many dependencies " + import->contract + " for " + record->id +
                                 ". Expected: 1, found: " + std::to_string(count) +
                                 ". Specify <many> option if you want to accept arbitrary number of dependencies.");
                    else
                        LogError("Can't reach dependency " + import->contract + " for " + record->id);
                }
            }
        } else if (!record->imports.empty()) {
            LogWarning("Plugin " + record->id + " contains imports, but does not support importer interface!");
        }
        qvl::Ref<qvl::IConfigurable> configurable = qvl::QueryRef<qvl::IConfigurable>(object.Get());
        std::string configText;
        if (configurable && FindConfigForExport(record->id, configText) == STATUS_FOUND) {
            qvl::Ref<CXmlConfig> config(new CXmlConfig);
            if (config->Parse(configText) >= 0)
                configurable->SetConfig(config.Get());
        }
        qvl::Ref<qvl::IQVLPlugin> plugin = qvl::QueryRef<qvl::IQVLPlugin>(object.Get());
        if (plugin) {
            qvl::Ref<CMetadataMap> metadata(new CMetadataMap(record->metadata));
            plugin->SetMetadata(metadata.Get());
        }
        if (importer)
            importer->OnImportsLoaded();
        wired.insert(object.Get());
        held.push_back(object);
    }
    module->importsLoaded = true;
    module->loading = false;
    return true;
}

bool CLibManager::ShutdownPass(Module& module, bool releaseImports)
{
    if (module.loading)
        return false;
    if (!module.importsLoaded)
        return true;
    for (const auto& record : module.exports) {
        qvl::Ref<qvl::IObject> object;
        if (module.getExport == nullptr || module.getExport(record->id.c_str(), object.OutParam()) < 0)
            return false;
        qvl::Ref<qvl::IImportsContainer> importer = qvl::QueryRef<qvl::IImportsContainer>(object.Get());
        if (importer) {
            if (releaseImports)
                importer->ReleaseImports();
            else
                importer->OnShutdown();
        }
    }
    if (releaseImports)
        module.importsLoaded = false;
    return true;
}

bool CLibManager::ShutdownExport(Module& module) { return ShutdownPass(module, false); }

bool CLibManager::ReleaseExportImports(Module& module) { return ShutdownPass(module, true); }

void CLibManager::ShutdownPlugins()
{
    for (auto& entry : m_modules)
        ShutdownExport(*entry.second);
    for (auto& entry : m_modules)
        ReleaseExportImports(*entry.second);
}

int CLibManager::GeneralPluginsVersionsListing(qvl::IString** out)
{
    std::ostringstream text;
    for (const auto& entry : m_modules) {
        text << entry.first << "\n";
        for (const auto& record : entry.second->exports) {
            text << "  " << record->id << " for " << record->contract << " (";
            bool first = true;
            for (const auto& meta : record->metadata) {
                if (!first)
                    text << ", ";
                first = false;
                text << '"' << meta.first << "\":\"" << meta.second << '"';
            }
            text << ")\n";
        }
    }
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::String::Create(text.str());
    return qvl::STATUS_OK;
}

}  // namespace libmanager
