/*
 * Maps a format identifier to an object that can deserialise it. The first lookup indexes the
 * "Deserializers" imports by format name, Choose() picks a proxy by version, and GetDeserializer()
 * has that proxy produce the object. The index is shared under m_lock, which is released before a
 * plug-in is loaded.
 */
#include "DeserializableCollection.h"

#include "FormatIdentifier.h"
#include "VersionNumber.h"

using namespace qvl;
using netvole::FormatIdentifier;

namespace {
const char kHeader[] = "CDeserializableCollection";
}

int CDeserializableCollection::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IDeserializableCollection>(IDeserializableCollection::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
                           QueryPart<IDeserializableCollection>(IObject::IID(), this),
                           QueryPart<IDeserializableCollection>(IObjectBase::IID(), this)});
}

int CDeserializableCollection::OnShutdown()
{
    // The proxies are moved here and released when the function returns, after the lock is
    // dropped. Setting m_built keeps a later lookup from filling the index again.
    std::map<std::string, Proxies> released;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        released.swap(m_index);
        m_built = true;
    }
    return STATUS_OK;
}

void CDeserializableCollection::BuildIndexLocked()
{
    // Set first, so a missing import leaves the index empty for good and is not retried.
    m_built = true;
    Ref<ICollection> exports = GetImportCollection("Deserializers");
    if (!exports)
        return;
    for (int i = 0; i < exports->GetCount(); ++i) {
        Ref<IExportProxy> proxy = exports->GetItemRef<IExportProxy>(i);
        if (!proxy)
            continue;
        const char* serid = proxy->GetMetadataValue("serid");
        if (serid == nullptr)
            continue;
        // Versions of one format share an entry, in the order of the imports.
        m_index[FormatIdentifier(serid).name].push_back(proxy);
    }
}

// Prefers the exact version, then the first proxy with the same major version. With "X/1.0" and
// "X/2.0" indexed, "X/1.1" gets "X/1.0", while "X/3.0" gets an empty reference. The returned
// reference keeps the proxy alive after the lock is gone.
Ref<IExportProxy> CDeserializableCollection::Choose(const std::string& formatId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_built)
        BuildIndexLocked();
    const FormatIdentifier requested(formatId);
    auto found = m_index.find(requested.name);
    if (found == m_index.end())
        return Ref<IExportProxy>();
    for (const Ref<IExportProxy>& proxy : found->second) {
        if (FormatIdentifier(proxy->GetMetadataValue("serid")).version == requested.version)
            return proxy;
    }
    const int32_t major = netvole::ParseVersionOrZero(requested.version).major;
    for (const Ref<IExportProxy>& proxy : found->second) {
        const FormatIdentifier candidate(proxy->GetMetadataValue("serid"));
        if (netvole::ParseVersionOrZero(candidate.version).major == major)
            return proxy;
    }
    return Ref<IExportProxy>();
}

int CDeserializableCollection::GetDeserializer(const char* formatId, IDeserializable** out)
{
    QVL_CHECK_PRECOND_AT(formatId != nullptr, kHeader, __LINE__);
    Ref<IExportProxy> proxy = Choose(formatId);
    if (!proxy)
        return STATUS_FAIL;
    // Loading the providing plug-in happens outside the lock: it may itself
    // deserialise while it initialises.
    Ref<IObject> object;
    QVL_RETURN_FAIL_IF_FAILED_AT(proxy->GetObject(object.OutParam()), kHeader, __LINE__);
    Ref<IDeserializable> deserializable = QueryRef<IDeserializable>(object.Get());
    if (!deserializable)
        return STATUS_FAIL;
    // Tested last, so an unknown format gives STATUS_FAIL even when out is null.
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = deserializable.Detach();
    return STATUS_OK;
}
