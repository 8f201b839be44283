// The missing entries of one folder's data or one link's items, each at the
// place it had among the loaded items when the file was read.
#pragma once

#include "MissingEntry.h"

#include <qvl/interfaces/ICollection.h>

#include <functional>
#include <utility>
#include <vector>

class CUnresolvedEntries {
public:
    // The entry stood after the first `position` loaded items.
    void Keep(size_t position, CMissingEntry* entry);
    bool Holds(const CMissingEntry* entry) const;
    bool Empty() const { return m_entries.empty(); }
    std::vector<qvl::Ref<CMissingEntry>> Entries() const;

    // Visits the loaded items and the kept entries in the order they are
    // written: an entry before the loaded item that followed it when read,
    // those past the end after the last item. Stops at the first failure.
    int Visit(qvl::ICollection* items, const std::function<int(vk::IData*)>& visit) const;

private:
    std::vector<std::pair<size_t, qvl::Ref<CMissingEntry>>> m_entries;
};
