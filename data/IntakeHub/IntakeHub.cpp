/*
 * Builds lookup tables from the manifest metadata of the imported loader and saver proxies, then
 * answers load and save requests from them. OnImportsLoaded has to run before a lookup can find
 * anything: it collects, checks and sorts the proxies, and later choices depend on that order. A
 * load goes from path to extension to proxy to loader object and fires an event once it has
 * succeeded; a save tries savers in turn until one succeeds.
 */
#include "IntakeHub.h"

#include "LoaderMetadata.h"

#include <config/IConfig.h>
#include <qvl/helpers/Logger.h>
#include <qvl/Result.h>
#include <vk/IData.h>

#include <algorithm>
#include <cstring>

using qvl::ICollection;
using qvl::IExportProxy;
using qvl::IObject;
using qvl::Ref;

namespace {

const char* const LAST_FOLDER_KEY = "GUI\\LastLoadDataFolder";

// The comparison is exact and case-sensitive: "true" marks a loader of several files, while
// "True", "1" or a missing entry leaves it a single-file loader.
bool IsMulti(IExportProxy* proxy)
{
    const char* multi = proxy->GetMetadataValue("multi");
    return multi != nullptr && std::strcmp(multi, "true") == 0;
}

// A successful query hands over a counted reference, so it is released at once; the caller wants
// the answer and not the pointer.
bool Answers(IObject* object, const std::string& id)
{
    void* part = nullptr;
    if (object->QueryInterface(id.c_str(), &part) < 0)
        return false;
    if (part != nullptr)
        static_cast<qvl::IObjectBase*>(part)->Release();
    return true;
}

// Indexing creates the list for a new key and the proxy is added right after, so no key has an
// empty list. GetLoaderProxyByExtension depends on this when it takes the front of one.
void AppendByKeys(CIntakeHub::ProxyMap* map, IExportProxy* proxy, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        (*map)[key].emplace_back(proxy);
}

}  // namespace

// The older hub ids are answered with the IIntakeHub4 pointer, so that interface must stay usable
// as each of them. IObject and IObjectBase take the same route, which gives callers one identity
// pointer.
int CIntakeHub::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IIntakeHub4>(vk::IIntakeHub4::IID(), this),
                                qvl::QueryPart<vk::IIntakeHub4>(vk::IIntakeHub3::IID(), this),
                                qvl::QueryPart<vk::IIntakeHub4>(vk::IIntakeHub2::IID(), this),
                                qvl::QueryPart<vk::IIntakeHub4>(vk::IIntakeHub1::IID(), this),
                                qvl::QueryPart<vk::IIntakeHub4>(vk::IIntakeHub::IID(), this),
                                qvl::QueryPart<vk::IIntakeHub4>(IObject::IID(), this),
                                qvl::QueryPart<vk::IIntakeHub4>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<vk::IIntakeHubInternal>(vk::IIntakeHubInternal::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

// ---- the registry ---------------------------------------------------------

bool CIntakeHub::CheckProxy(IObject* item, Ref<IExportProxy>* out)
{
    Ref<IExportProxy> proxy = qvl::QueryRef<IExportProxy>(item);
    if (!proxy) {
        QVL_LOG_WARN(CIntakeHub) << "Cannot create a proxy for a data loader.";
        return false;
    }
    const char* id = proxy->GetId() != nullptr ? proxy->GetId() : "";
    // The registry cannot place a proxy without formats and interfaces, which supply the keys of
    // its maps. The test is for presence: an empty formats value passes and then puts the loader
    // under no extension.
    if (proxy->GetMetadataValue("formats") == nullptr) {
        QVL_LOG_WARN(CIntakeHub) << "Cannot retrieve the list of supported formats for \"" << id
                                 << "\", the \"formats\" metadata is missing. The data loader is ignored.";
        return false;
    }
    if (proxy->GetMetadataValue("description") == nullptr) {
        QVL_LOG_WARN(CIntakeHub) << "Cannot retrieve description for \"" << id
                                 << "\", the \"description\" metadata is missing. The data loader is ignored.";
        return false;
    }
    if (proxy->GetMetadataValue("interfaces") == nullptr) {
        QVL_LOG_WARN(CIntakeHub) << "Cannot retrieve the list of supported interfaces for \"" << id
                                 << "\", the \"interfaces\" metadata is missing. The data loader is ignored.";
        return false;
    }
    *out = std::move(proxy);
    return true;
}

// Gathers the accepted proxies of two import properties, the first property's before the second's;
// that order later decides between equal priorities. The output is written last, so a failure on
// the way leaves the caller's pointer untouched.
int CIntakeHub::CollectProxies(const char* first, const char* second, bool failOnMissingItem, ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    Ref<qvl::ICollectionFactory> factory = GetImport<qvl::ICollectionFactory>("CollectionFactory");
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    Ref<ICollection> result;
    QVL_FORWARD_FAILURE(factory->CreateCollection(result.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(result.Get());
    for (const char* property : {first, second}) {
        Ref<ICollection> items = GetImportCollection(property);
        const int count = items ? items->GetCount() : 0;
        for (int i = 0; i < count; ++i) {
            Ref<IObject> item;
            const int got = items->GetItem(i, item.OutParam());
            // With the flag set, the first unreadable item ends the whole collection with its
            // failure code. Without it the loop moves on to the next item.
            if (failOnMissingItem)
                QVL_FORWARD_FAILURE(got);
            Ref<IExportProxy> proxy;
            if (CheckProxy(got < 0 ? nullptr : item.Get(), &proxy))
                result->Add(proxy.Get());
        }
    }
    *out = result.Detach();
    return qvl::STATUS_OK;
}

int CIntakeHub::GetLoaderProxies(ICollection** out) { return CollectProxies("DataLoaders", "DataLoaders2", true, out); }

// DataLoaders is read for saving too, since SaveData can also save through an IDataLoader. An
// unreadable item is passed over here, whereas GetLoaderProxies fails on it.
int CIntakeHub::GetSaverProxies(ICollection** out) { return CollectProxies("DataLoaders", "DataSavers", false, out); }

// Returns 0 for a malformed value without a warning, because sorting calls this repeatedly;
// OnImportsLoaded reports it while building.
int CIntakeHub::Priority(IExportProxy* proxy)
{
    int priority = 0;
    if (!ParsePriorityOf(proxy, &priority))
        return 0;
    return priority;
}

bool CIntakeHub::ParsePriorityOf(IExportProxy* proxy, int* out)
{
    return intake::ParsePriority(proxy->GetMetadataValue("priority"), out);
}

// Highest priority first. The sort is stable, so equal priorities keep the order they came in:
// A=5, B=10, C=5 becomes B, A, C, and the choice between A and C stays predictable.
void CIntakeHub::SortByPriority(ProxyList* list)
{
    std::stable_sort(list->begin(), list->end(), [this](const Ref<IExportProxy>& a, const Ref<IExportProxy>& b) {
        return Priority(a.Get()) > Priority(b.Get());
    });
}

// Fills and sorts the loader maps, then the saver maps. If a collection cannot be obtained, its
// pointer stays null, the build counts 0 proxies and those maps stay empty; start-up still
// succeeds.
int CIntakeHub::OnImportsLoaded()
{
    ReadLastFolder();
    const auto build = [this](ICollection* proxies, ProxyMap* byExtension, ProxyMap* byInterface) {
        const int count = proxies != nullptr ? proxies->GetCount() : 0;
        for (int i = 0; i < count; ++i) {
            Ref<IExportProxy> proxy = proxies->GetItemRef<IExportProxy>(i);
            if (!proxy)
                continue;
            int priority = 0;
            if (!ParsePriorityOf(proxy.Get(), &priority))
                QVL_LOG_WARN(CIntakeHub) << "The \"priority\" metadata of \"" << proxy->GetId()
                                         << "\" is not a whole number; it counts as 0.";
            AppendByKeys(byExtension, proxy.Get(), intake::FormatExtensions(proxy->GetMetadataValue("formats")));
            AppendByKeys(byInterface, proxy.Get(), intake::InterfaceIds(proxy->GetMetadataValue("interfaces")));
        }
        // Sorting waits until the proxies are in, as a later append would break the order that
        // lookups rely on.
        for (auto* map : {byExtension, byInterface})
            for (auto& entry : *map)
                SortByPriority(&entry.second);
    };
    Ref<ICollection> loaders;
    GetLoaderProxies(loaders.OutParam());
    build(loaders.Get(), &m_loadersByExtension, &m_loadersByInterface);
    Ref<ICollection> savers;
    GetSaverProxies(savers.OutParam());
    build(savers.Get(), &m_saversByExtension, &m_saversByInterface);
    return qvl::STATUS_OK;
}

// Clearing the lists releases the hub's references to the proxies; lookups after this find
// nothing.
int CIntakeHub::OnShutdown()
{
    m_loadersByExtension.clear();
    m_loadersByInterface.clear();
    m_saversByExtension.clear();
    m_saversByInterface.clear();
    return qvl::STATUS_OK;
}

// Chooses by metadata alone, without creating the loader object. Callers must test the output and
// not just the status: an unknown extension or interface gives null with STATUS_OK, while two
// known keys with no proxy in common give STATUS_FAIL. A null or empty interfaceId skips the
// interface filter.
int CIntakeHub::GetLoaderProxyByExtension(const char* extension, const char* interfaceId, bool multi,
                                          IExportProxy** out)
{
    QVL_CHECK_PRECOND(out != nullptr && extension != nullptr);
    *out = nullptr;
    // The lookup is exact and FormatExtensions stored lower-case keys without the leading dot, so
    // the argument needs that form: "jpg", not ".JPG".
    auto byExtension = m_loadersByExtension.find(extension);
    if (byExtension == m_loadersByExtension.end()) {
        QVL_LOG_WARN(CIntakeHub) << "Cannot find a data loader for extension \"" << extension << "\".";
        return qvl::STATUS_OK;
    }
    ProxyList candidates;
    if (interfaceId != nullptr && *interfaceId != '\0') {
        auto byInterface = m_loadersByInterface.find(interfaceId);
        if (byInterface == m_loadersByInterface.end()) {
            QVL_LOG_WARN(CIntakeHub) << "Cannot find a data loader for extension \"" << extension
                                     << "\" with interface " << interfaceId << ".";
            return qvl::STATUS_OK;
        }
        // Walking the extension list in the outer loop keeps its priority order. Both maps were
        // filled from the same proxies, so comparing pointers is enough, and the break ignores
        // repeated entries in the interface list.
        for (const Ref<IExportProxy>& proxy : byExtension->second)
            for (const Ref<IExportProxy>& other : byInterface->second)
                if (proxy.Get() == other.Get()) {
                    candidates.push_back(proxy);
                    break;
                }
        if (candidates.empty()) {
            QVL_LOG_WARN(CIntakeHub) << "Cannot find a data loader for extension \"" << extension
                                     << "\" with interface " << interfaceId
                                     << " (no interface / extension intersection).";
            return qvl::STATUS_FAIL;
        }
    } else {
        candidates = byExtension->second;
    }

    IExportProxy* chosen = nullptr;
    if (multi) {
        // Several files have no fallback: without a loader marked multi the result stays null,
        // which LoadMultiByExtension turns into its error.
        for (const Ref<IExportProxy>& proxy : candidates)
            if (IsMulti(proxy.Get())) {
                chosen = proxy.Get();
                break;
            }
    } else {
        // A single file goes to a single-file loader before a sequence loader
        // of the same priority: a photo must not open its folder as a movie.
        chosen = candidates.front().Get();
        // With a multi loader at 10, a single-file one at 10 and another at 5, the second is
        // chosen. Without the second, the multi loader is kept, because priority outranks the
        // single-file preference.
        const int top = Priority(chosen);
        for (const Ref<IExportProxy>& proxy : candidates) {
            if (Priority(proxy.Get()) != top)
                break;
            if (!IsMulti(proxy.Get())) {
                chosen = proxy.Get();
                break;
            }
        }
    }
    if (chosen != nullptr) {
        chosen->AddRef();
        *out = chosen;
    }
    return qvl::STATUS_OK;
}

// Finds savers by asking the data which registered saver interfaces it implements, so the file
// extension plays no part. No match gives an empty collection, not a failure.
int CIntakeHub::GetSaverProxiesForData(IObject* data, ICollection** out)
{
    QVL_CHECK_PRECOND(data != nullptr);
    ProxyList savers;
    for (const auto& entry : m_saversByInterface)
        if (Answers(data, entry.first))
            savers.insert(savers.end(), entry.second.begin(), entry.second.end());
    // Each list was sorted by itself, but the joined one is not: lists of 10, 1 and of 5 join to
    // 10, 1, 5 and become 10, 5, 1 here.
    SortByPriority(&savers);
    Ref<qvl::ICollectionFactory> factory = GetImport<qvl::ICollectionFactory>("CollectionFactory");
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    Ref<ICollection> result;
    QVL_FORWARD_FAILURE(factory->CreateCollection(result.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(result.Get());
    for (const Ref<IExportProxy>& proxy : savers)
        result->Add(proxy.Get());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = result.Detach();
    return qvl::STATUS_OK;
}

// ---- loading and saving ---------------------------------------------------

int CIntakeHub::LoadByExtension(const char* path, const char* interfaceId, vk::IData** out)
{
    QVL_CHECK_PRECOND(path != nullptr && interfaceId != nullptr && out != nullptr);
    Ref<IExportProxy> proxy;
    const std::string extension = intake::PathExtension(path);
    GetLoaderProxyByExtension(extension.c_str(), interfaceId, false, proxy.OutParam());
    // The choice only warns, as it also answers whether a name would open
    // at all; a load that finds no loader is refused, and says why.
    if (!proxy) {
        QVL_LOG_ERROR(CIntakeHub) << "Cannot load \"" << path << "\": no data loader reads "
                                  << (extension.empty() ? std::string("files without an extension")
                                                        : "files of the extension \"" + extension + "\"")
                                  << (*interfaceId != '\0' ? " as the kind of data asked for" : "") << ".";
    }
    QVL_RETURN_FAIL_IF_NULL(proxy.Get());
    return LoadData(path, proxy.Get(), out);
}

int CIntakeHub::LoadData(const char* path, vk::IData** out) { return LoadByExtension(path, "", out); }

int CIntakeHub::LoadDataAs(const char* path, const char* interfaceId, vk::IData** out)
{
    return LoadByExtension(path, interfaceId, out);
}

// Takes the loader object from its proxy, which choosing had not needed. IDataLoader is tried
// before IDataLoader2, so an object with both is used through the first; one with neither ends in
// STATUS_FAIL.
int CIntakeHub::LoadData(const char* path, IExportProxy* loader, vk::IData** out)
{
    QVL_CHECK_PRECOND(path != nullptr && loader != nullptr && out != nullptr);
    Ref<IObject> object;
    loader->GetObject(object.OutParam());
    if (Ref<vk::IDataLoader> first = qvl::QueryRef<vk::IDataLoader>(object.Get()))
        return LoadDataWithLoader(path, first.Get(), out);
    if (Ref<vk::IDataLoader2> second = qvl::QueryRef<vk::IDataLoader2>(object.Get()))
        return LoadDataWithLoader2(path, second.Get(), out);
    QVL_LOG_WARN(CIntakeHub) << "Cannot load the data loader \"" << (loader->GetId() ? loader->GetId() : "")
                             << "\" for file \"" << path << "\".";
    return qvl::STATUS_FAIL;
}

// One body serves both loader interfaces, which are separate types with the same LoadData call. A
// failed load returns its own code and announces nothing.
template <class Loader>
static int LoadAndAnnounce(CIntakeHub* hub, const char* path, Loader* loader, vk::IData** out,
                           qvl::EventsContainer3Impl* events)
{
    QVL_CHECK_PRECOND(path != nullptr && loader != nullptr && out != nullptr);
    QVL_FORWARD_FAILURE(loader->LoadData(path, out));
    Ref<qvl::IString> announced;
    // Without a string factory the event is still fired, with a null path, since the load itself
    // has succeeded.
    if (Ref<qvl::IStringFactory> strings = CIntakeHub::GetImport<qvl::IStringFactory>("StringFactory"))
        strings->CreateString(path, announced.OutParam());
    events->Fire(vk::IIntakeHub2::IID(), "DataLoaded", static_cast<vk::IIntakeHub*>(hub), announced.Get());
    return qvl::STATUS_OK;
}

int CIntakeHub::LoadDataWithLoader(const char* path, vk::IDataLoader* loader, vk::IData** out)
{
    return LoadAndAnnounce(this, path, loader, out, &m_events);
}

int CIntakeHub::LoadDataWithLoader2(const char* path, vk::IDataLoader2* loader, vk::IData** out)
{
    return LoadAndAnnounce(this, path, loader, out, &m_events);
}

// The paths go to the loader as one collection and yield one data object. The event passes on that
// same collection, not a copy.
template <class Loader>
static int LoadMultiAndAnnounce(CIntakeHub* hub, ICollection* paths, Loader* loader, vk::IData** out,
                                qvl::EventsContainer3Impl* events)
{
    QVL_CHECK_PRECOND(paths != nullptr && paths->GetCount() > 0 && loader != nullptr && out != nullptr);
    QVL_FORWARD_FAILURE(loader->LoadMultiData(paths, out));
    events->Fire(vk::IIntakeHub2::IID(), "DataLoadedMulti", static_cast<vk::IIntakeHub*>(hub), paths);
    return qvl::STATUS_OK;
}

int CIntakeHub::LoadMultiWithLoader(ICollection* paths, vk::IMultiDataLoader* loader, vk::IData** out)
{
    return LoadMultiAndAnnounce(this, paths, loader, out, &m_events);
}

int CIntakeHub::LoadMultiWithLoader2(ICollection* paths, vk::IMultiDataLoader2* loader, vk::IData** out)
{
    return LoadMultiAndAnnounce(this, paths, loader, out, &m_events);
}

// The first path alone decides the extension and so the loader; the others are handed over without
// a check of their own.
int CIntakeHub::LoadMultiByExtension(ICollection* paths, const char* interfaceId, vk::IData** out)
{
    QVL_CHECK_PRECOND(paths != nullptr && paths->GetCount() > 0 && interfaceId != nullptr && out != nullptr);
    Ref<qvl::IString> first = paths->GetItemRef<qvl::IString>(0);
    QVL_RETURN_FAIL_IF_NULL(first.Get());
    const std::string name = first->GetString() != nullptr ? first->GetString() : "";
    const std::string extension = intake::PathExtension(name);
    Ref<IExportProxy> proxy;
    GetLoaderProxyByExtension(extension.c_str(), interfaceId, true, proxy.OutParam());
    // The caller tells only that the files did not load: why is told here,
    // and shown under the caller's message.
    if (!proxy) {
        const int others = paths->GetCount() - 1;
        QVL_LOG_ERROR(CIntakeHub) << "Cannot load \"" << name << "\" and " << others
                                  << (others == 1 ? " other file" : " other files")
                                  << " together: no data loader reads several files of the extension \"" << extension
                                  << "\" as one item.";
    }
    QVL_RETURN_FAIL_IF_NULL(proxy.Get());
    Ref<IObject> object;
    QVL_FORWARD_FAILURE(proxy->GetObject(object.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(object.Get());
    if (Ref<vk::IMultiDataLoader> loader = qvl::QueryRef<vk::IMultiDataLoader>(object.Get()))
        return LoadMultiWithLoader(paths, loader.Get(), out);
    if (Ref<vk::IMultiDataLoader2> loader = qvl::QueryRef<vk::IMultiDataLoader2>(object.Get()))
        return LoadMultiWithLoader2(paths, loader.Get(), out);
    QVL_RETURN_FAIL_IF(true);
}

int CIntakeHub::LoadMultiData(ICollection* paths, vk::IData** out) { return LoadMultiByExtension(paths, "", out); }

int CIntakeHub::LoadMultiDataAs(ICollection* paths, const char* interfaceId, vk::IData** out)
{
    return LoadMultiByExtension(paths, interfaceId, out);
}

// Copies the list, so SaveData can change its own without touching the registry. When nothing is
// found the output is left alone.
bool CIntakeHub::GetSaversProxiesByExtension(const std::string& extension, ProxyList* out)
{
    auto byExtension = m_saversByExtension.find(extension);
    if (byExtension == m_saversByExtension.end()) {
        QVL_LOG_WARN(CIntakeHub) << "Cannot find a data saver for extension \"" << extension << "\".";
        return false;
    }
    *out = byExtension->second;
    return true;
}

// Saves by extension when a saver declares it, otherwise by the kind of data. A saver whose
// SaveData fails is passed over for the next in priority order, but failing to obtain a saver's
// object ends the save at once.
int CIntakeHub::SaveData(const char* path, vk::IData* data)
{
    QVL_CHECK_PRECOND(path != nullptr && data != nullptr);
    const std::string extension = intake::PathExtension(path);
    ProxyList savers;
    bool byData = false;
    if (!GetSaversProxiesByExtension(extension, &savers)) {
        Ref<ICollection> forData;
        QVL_FORWARD_FAILURE(GetSaverProxiesForData(data, forData.OutParam()));
        for (int i = 0; i < forData->GetCount(); ++i)
            savers.push_back(forData->GetItemRef<IExportProxy>(i));
        byData = true;
    }
    QVL_RETURN_FAIL_IF(savers.empty());

    for (const Ref<IExportProxy>& proxy : savers) {
        Ref<IObject> object;
        QVL_FORWARD_FAILURE(proxy->GetObject(object.OutParam()));
        QVL_RETURN_EPOINTER_IF_NULL(object.Get());
        Ref<vk::IDataLoader> loader = qvl::QueryRef<vk::IDataLoader>(object.Get());
        Ref<vk::IDataSaver> saver = qvl::QueryRef<vk::IDataSaver>(object.Get());
        if (!loader && !saver)
            continue;
        std::string target = path;
        if (byData) {
            // The path's extension fits no saver here, so the first one in formats replaces it:
            // "scan.xyz" with "Images (*.png *.jpg)" is written as "scan.png". File-based data is
            // renamed before the save, so its name matches the target.
            const std::vector<std::string> extensions = intake::FormatExtensions(proxy->GetMetadataValue("formats"));
            QVL_RETURN_FAIL_IF(extensions.empty());
            target = intake::WithExtension(target, extensions.front());
            if (Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(data))
                file->SetFileName(target.c_str());
        }
        const int saved = loader ? loader->SaveData(target.c_str(), data) : saver->SaveData(target.c_str(), data);
        if (saved >= 0)
            return qvl::STATUS_OK;
    }
    return qvl::STATUS_FAIL;
}

// ---- the last folder --------------------------------------------------------

void CIntakeHub::ReadLastFolder()
{
    // Needs the ConfigFactory import, so it runs once imports are loaded. A missing configuration
    // or key is no error: the folder keeps its value, empty at start-up.
    Ref<config::IConfigFactory> factory = GetImport<config::IConfigFactory>("ConfigFactory");
    Ref<config::IConfig1> settings;
    if (!factory || factory->GetAppConfig(settings.OutParam()) < 0 || !settings)
        return;
    Ref<qvl::IString> folder;
    if (settings->GetString(LAST_FOLDER_KEY, folder.OutParam(), 0) >= 0 && folder && folder->GetString() != nullptr)
        m_lastFolder = folder->GetString();
}

int CIntakeHub::GetLastFolder(qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    Ref<qvl::IStringFactory> strings = GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings.Get());
    return strings->CreateString(m_lastFolder.c_str(), out);
}

// Setting the current value again neither writes nor fires, so a listener of LastFolderUpdated
// that sets the same folder does not start a loop.
int CIntakeHub::SetLastFolder(const char* folder)
{
    QVL_CHECK_PRECOND(folder != nullptr);
    if (m_lastFolder == folder)
        return qvl::STATUS_OK;
    m_lastFolder = folder;
    // An empty folder is kept in memory but not written, so an earlier stored one is still there
    // to be read at the next start.
    if (!m_lastFolder.empty()) {
        Ref<config::IConfigFactory> factory = GetImport<config::IConfigFactory>("ConfigFactory");
        Ref<config::IConfig1> settings;
        if (factory && factory->GetAppConfig(settings.OutParam()) >= 0 && settings)
            settings->SetString(LAST_FOLDER_KEY, m_lastFolder.c_str());
    }
    // The event carries no folder. The member is already updated by now, so a listener calling
    // GetLastFolder gets the new value.
    m_events.Fire(vk::IIntakeHub1::IID(), "LastFolderUpdated", static_cast<vk::IIntakeHub*>(this), nullptr);
    return qvl::STATUS_OK;
}
