#include "SimpleMapIterator.h"

namespace qvl {

CSimpleMapIterator::CSimpleMapIterator(SimpleMap* map)
    : m_owner(static_cast<ISimpleMap5*>(map)), m_map(map), m_current(map->GetEntries().begin())
{
}

int CSimpleMapIterator::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out, {QueryPart<ISimpleMapIterator>(IObjectBase::IID(), this)});
}

const char* CSimpleMapIterator::GetKey() { return AtEnd() ? nullptr : m_current->first.c_str(); }

const char* CSimpleMapIterator::GetValue() { return AtEnd() ? nullptr : m_current->second.c_str(); }

int CSimpleMapIterator::Next()
{
    if (AtEnd())
        return STATUS_FAIL;
    ++m_current;
    return AtEnd() ? STATUS_FAIL : STATUS_OK;
}

int CSimpleMapIterator::IsEnd(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, EndCheckFile(), EndCheckLine());
    *out = AtEnd();
    return STATUS_OK;
}

}  // namespace qvl
