// Walks every entry of a simple map in key order.
#pragma once

#include "SimpleMap.h"

namespace qvl {

class CSimpleMapIterator : public ISimpleMapIterator {
public:
    // Holds a reference on the map, so the map outlives the iterator.
    explicit CSimpleMapIterator(SimpleMap* map);
    virtual ~CSimpleMapIterator() = default;

    QVL_IMPLEMENT_REFCOUNT(CSimpleMapIterator)
    int QueryInterface(const char* id, void** out) override;

    const char* GetKey() override;
    const char* GetValue() override;
    int Next() override;
    int IsEnd(bool* out) override;

protected:
    bool AtEnd() const { return m_current == m_map->GetEntries().end(); }

    Ref<ISimpleMap5> m_owner;
    SimpleMap* m_map;
    SimpleMap::Entries::iterator m_current;

private:
    virtual int EndCheckLine() const { return 54; }
    virtual const char* EndCheckFile() const { return "Src/SimpleMapIterator"; }
};

}  // namespace qvl
