#include "SimpleMapIteratorNoSubMaps.h"

namespace qvl {

int CSimpleMapIteratorNoSubMaps::Next()
{
    if (AtEnd())
        return STATUS_FAIL;
    const std::string key = m_current->first;
    ++m_current;
    while (!AtEnd() && m_current->first.compare(0, key.size(), key) == 0)
        ++m_current;
    return AtEnd() ? STATUS_FAIL : STATUS_OK;
}

}  // namespace qvl
