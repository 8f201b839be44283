/*
 * Keeps missing entries with their positions and merges them back among the loaded items when
 * visited.
 */
#include "UnresolvedEntries.h"

using namespace qvl;

void CUnresolvedEntries::Keep(size_t position, CMissingEntry* entry)
{
    if (entry != nullptr)
        m_entries.emplace_back(position, Ref<CMissingEntry>(entry));
}

// Compares by identity: another entry with the same name and paths does not count.
bool CUnresolvedEntries::Holds(const CMissingEntry* entry) const
{
    for (const auto& kept : m_entries) {
        if (kept.second.Get() == entry)
            return true;
    }
    return false;
}

std::vector<Ref<CMissingEntry>> CUnresolvedEntries::Entries() const
{
    std::vector<Ref<CMissingEntry>> entries;
    for (const auto& kept : m_entries)
        entries.push_back(kept.second);
    return entries;
}

// Walks the entries with one cursor, so they must have been kept in ascending position. With two
// items and entries at 1 and 5, the order is item 0, entry 1, item 1, entry 5. A null collection
// visits just the entries.
int CUnresolvedEntries::Visit(ICollection* items, const std::function<int(vk::IData*)>& visit) const
{
    const size_t count = items != nullptr ? static_cast<size_t>(items->GetCount()) : 0;
    auto next = m_entries.begin();
    for (size_t i = 0; i <= count; ++i) {
        // Items removed since the file was read leave their entries at the end.
        for (; next != m_entries.end() && (next->first <= i || i == count); ++next)
            QVL_FORWARD_FAILURE(visit(next->second.Get()));
        if (i == count)
            break;
        Ref<vk::IData> item = items->GetItemRef<vk::IData>(static_cast<int>(i));
        if (item)
            QVL_FORWARD_FAILURE(visit(item.Get()));
    }
    return STATUS_OK;
}
