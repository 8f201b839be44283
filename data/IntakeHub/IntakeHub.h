// The loader aggregator: knows every loader and saver export by the formats,
// interfaces and priority in its manifest, chooses among them without loading
// any of their libraries, and loads and saves data files through them.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/ILogger.h>
#include <vk/ILoaders.h>

#include <map>
#include <string>
#include <vector>

// Holds the proxy registry and the last folder in one shared object. Some methods load and save
// data, while the IIntakeHubInternal ones expose the proxies themselves. OnImportsLoaded appends
// to the maps and OnShutdown empties them, so a second OnImportsLoaded without a shutdown in
// between would list proxies twice.
class CIntakeHub : public vk::IIntakeHub4,
                   public vk::IIntakeHubInternal,
                   public qvl::IImportsContainer,
                   public qvl::Singleton<CIntakeHub, vk::IIntakeHub4>,
                   public qvl::ImportsContainerImpl<CIntakeHub>,
                   public qvl::ObjectImpl {
public:
    using ProxyList = std::vector<qvl::Ref<qvl::IExportProxy>>;
    using ProxyMap = std::map<std::string, ProxyList>;

    QVL_IMPLEMENT_OBJECT(CIntakeHub)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CIntakeHub)
    QVL_CLASS_ID("com.velquor.vk.CIntakeHub/1.0")
    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }
    int QueryInterface(const char* id, void** out) override;
    int OnImportsLoaded() override;
    int OnShutdown() override;

    // IIntakeHub .. IIntakeHub4
    int LoadData(const char* path, vk::IData** out) override;
    int SaveData(const char* path, vk::IData* data) override;
    int GetLastFolder(qvl::IString** out) override;
    int SetLastFolder(const char* folder) override;
    QVL_IMPLEMENT_EVENT(vk::IIntakeHub1, LastFolderUpdated, "LastFolderUpdated")
    int LoadDataWithLoader(const char* path, vk::IDataLoader* loader, vk::IData** out) override;
    int LoadDataAs(const char* path, const char* interfaceId, vk::IData** out) override;
    int LoadMultiWithLoader(qvl::ICollection* paths, vk::IMultiDataLoader* loader, vk::IData** out) override;
    int LoadMultiDataAs(qvl::ICollection* paths, const char* interfaceId, vk::IData** out) override;
    int LoadMultiData(qvl::ICollection* paths, vk::IData** out) override;
    QVL_IMPLEMENT_EVENT(vk::IIntakeHub2, DataLoaded, "DataLoaded")
    QVL_IMPLEMENT_EVENT(vk::IIntakeHub2, DataLoadedMulti, "DataLoadedMulti")
    int LoadData(const char* path, qvl::IExportProxy* loader, vk::IData** out) override;
    int LoadDataWithLoader2(const char* path, vk::IDataLoader2* loader, vk::IData** out) override;
    int LoadMultiWithLoader2(qvl::ICollection* paths, vk::IMultiDataLoader2* loader, vk::IData** out) override;

    // IIntakeHubInternal
    int GetLoaderProxies(qvl::ICollection** out) override;
    int GetSaverProxies(qvl::ICollection** out) override;
    // STATUS_OK does not mean that a loader was found, as the output may still be null. A non-null
    // result carries a reference that the caller must release.
    int GetLoaderProxyByExtension(const char* extension, const char* interfaceId, bool multi,
                                  qvl::IExportProxy** out) override;
    // The result runs from highest to lowest priority across the interfaces that the data answers.
    int GetSaverProxiesForData(qvl::IObject* data, qvl::ICollection** out) override;

private:
    int CollectProxies(const char* first, const char* second, bool failOnMissingItem, qvl::ICollection** out);
    // False, after a warning, keeps the item out of the registry; the output is then not written.
    bool CheckProxy(qvl::IObject* item, qvl::Ref<qvl::IExportProxy>* out);
    // A missing priority is valid and gives 0; false is kept for text that is not a whole number
    // in the range of int.
    static bool ParsePriorityOf(qvl::IExportProxy* proxy, int* out);
    static int Priority(qvl::IExportProxy* proxy);
    void SortByPriority(ProxyList* list);
    // The savers of a lower-case extension in choice order; false, with a
    // warning, when no saver declares it.
    bool GetSaversProxiesByExtension(const std::string& extension, ProxyList* out);
    int LoadByExtension(const char* path, const char* interfaceId, vk::IData** out);
    int LoadMultiByExtension(qvl::ICollection* paths, const char* interfaceId, vk::IData** out);
    void ReadLastFolder();

    // Keys are lower-case extensions without the dot, and each list runs from highest to lowest
    // priority.
    ProxyMap m_loadersByExtension;
    // Keys are interface ids exactly as the manifest writes them, case included.
    ProxyMap m_loadersByInterface;
    // An export from DataLoaders can stand in the loader and the saver maps at once.
    ProxyMap m_saversByExtension;
    ProxyMap m_saversByInterface;
    // Empty until a folder is read from the configuration or set.
    std::string m_lastFolder;
};
