/*
 * Keeps recent entries in a linked list, newest first, and turns that list into a serialized array
 * and back. Both add calls build a complete entry first and pass it to AddEntry, which drops an
 * equal older one, puts the new one in front and trims the tail. Reading appends entries in stored
 * order and does not trim, so the maximum takes effect at the next SetMaxCount or at the next
 * AddEntry that adds a new entry.
 */
#include "RecentFiles.h"

#include "RecentFile.h"
#include "RecentFilesPlugin.h"

#include <iterator>

using namespace qvl;
using vk::client::IRecentFile;

int CRecentFiles::QueryInterface(const char* id, void** out)
{
    using vk::client::IRecentFiles;
    return QueryFromTable(
        id, out,
        {QueryPart<IRecentFiles>(IRecentFiles::IID(), this), QueryPart<IRecentFiles>(IObject::IID(), this),
         QueryPart<IRecentFiles>(IObjectBase::IID(), this), QueryPart<ISerializable>(ISerializable::IID(), this)});
}

int CRecentFiles::SetMaxCount(int count)
{
    m_maxCount = count;
    return Trim();
}

int CRecentFiles::GetMaxCount(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFiles::kCheckSource, __LINE__);
    *out = m_maxCount;
    return STATUS_OK;
}

int CRecentFiles::AddFile(IString* path)
{
    Ref<CRecentFile> entry(new CRecentFile());
    // The path is parsed before the list is touched, so a path that the entry refuses changes
    // nothing.
    QVL_FORWARD_FAILURE_AT(entry->SetFile(path), CRecentFiles::kCheckSource, __LINE__);
    return AddEntry(entry.Get());
}

int CRecentFiles::AddFiles(ICollection* paths)
{
    Ref<CRecentFile> entry(new CRecentFile());
    QVL_FORWARD_FAILURE_AT(entry->SetFiles(paths), CRecentFiles::kCheckSource, __LINE__);
    return AddEntry(entry.Get());
}

int CRecentFiles::AddEntry(IRecentFile* entry)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(entry, CRecentFiles::kCheckSource, __LINE__);
    bool replaced = false;
    int index = 0;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it, ++index) {
        bool equal = false;
        // A comparison that fails counts as not equal, so the search goes on to the next entry.
        if ((*it)->IsEqual(entry, &equal) < 0 || !equal)
            continue;
        QVL_FORWARD_FAILURE_AT(RemoveAt(index), CRecentFiles::kCheckSource, __LINE__);
        replaced = true;
        // RemoveAt has erased the node that the iterator stands on, so the loop must not step on
        // from here.
        break;
    }
    m_entries.push_front(Ref<IRecentFile>(entry));
    // One entry went and one came, so the length is unchanged and there is nothing to trim.
    if (replaced)
        return STATUS_OK;
    QVL_FORWARD_FAILURE_AT(Trim(), CRecentFiles::kCheckSource, __LINE__);
    return STATUS_OK;
}

int CRecentFiles::Trim()
{
    // Compared unsigned: a negative maximum never trims.
    if (static_cast<uint32_t>(m_entries.size()) <= static_cast<uint32_t>(m_maxCount))
        return STATUS_OK;
    // Entries are dropped from the old end: with 21 entries and a maximum of 20, only the last one
    // goes. A maximum of 0 empties the list.
    m_entries.erase(std::next(m_entries.begin(), m_maxCount), m_entries.end());
    return STATUS_OK;
}

int CRecentFiles::Clear()
{
    m_entries.clear();
    return STATUS_OK;
}

int CRecentFiles::IsEmpty(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFiles::kCheckSource, __LINE__);
    *out = m_entries.empty();
    return STATUS_OK;
}

int CRecentFiles::GetCount(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFiles::kCheckSource, __LINE__);
    *out = static_cast<int>(m_entries.size());
    return STATUS_OK;
}

int CRecentFiles::GetItem(unsigned index, IRecentFile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFiles::kCheckSource, __LINE__);
    // An index past the end is a failure here, while RemoveAt ignores one and reports success.
    QVL_RETURN_FAIL_IF_AT(index >= m_entries.size(), CRecentFiles::kCheckSource, __LINE__);
    *out = Ref<IRecentFile>(*std::next(m_entries.begin(), index)).Detach();
    return STATUS_OK;
}

int CRecentFiles::RemoveAt(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_entries.size())
        m_entries.erase(std::next(m_entries.begin(), index));
    return STATUS_OK;
}

int CRecentFiles::GetFormatId(IString** out)
{
    Ref<IString> id;
    CRecentFilesPlugin::NewString(kFormatId, id.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, CRecentFiles::kCheckSource, __LINE__);
    *out = id.Detach();
    return STATUS_OK;
}

int CRecentFiles::Serialize(ISerializer* writer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(writer, CRecentFiles::kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(writer->BeginArray("RecentFiles"), CRecentFiles::kCheckSource, __LINE__);
    for (const Ref<IRecentFile>& entry : m_entries)
        QVL_FORWARD_FAILURE_AT(writer->WriteObjectElement(entry.Get()), CRecentFiles::kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(writer->EndArray(), CRecentFiles::kCheckSource, __LINE__);
    return STATUS_OK;
}

int CRecentFiles::Deserialize(IDeserializer* reader)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(reader, CRecentFiles::kCheckSource, __LINE__);
    // Old entries go first, so a failure further down leaves only those read so far, not the
    // former list.
    m_entries.clear();
    int count = 0;
    QVL_FORWARD_FAILURE_AT(reader->BeginArray("RecentFiles", &count), CRecentFiles::kCheckSource, __LINE__);
    for (int i = 0; i < count; ++i) {
        Ref<IObject> object;
        QVL_FORWARD_FAILURE_AT(reader->ReadObjectElement(object.OutParam()), CRecentFiles::kCheckSource, __LINE__);
        Ref<IRecentFile> entry = QueryRef<IRecentFile>(object.Get());
        QVL_RETURN_FAIL_IF_NULL_AT(entry, CRecentFiles::kCheckSource, __LINE__);
        // Appending keeps the stored order, which Serialize wrote newest first.
        m_entries.push_back(entry);
    }
    reader->EndArray();
    return STATUS_OK;
}
