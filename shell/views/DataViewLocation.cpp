/*
 * Stores and returns the two numbers of a cell; until SetLocation is called, GetLocation gives
 * (-1, -1).
 */
#include "DataViewLocation.h"

int CDataViewLocation::GetLocation(int out[2])
{
    QVL_CHECK_PRECOND(out != nullptr);
    out[0] = m_location[0];
    out[1] = m_location[1];
    return qvl::STATUS_OK;
}

int CDataViewLocation::SetLocation(const int location[2])
{
    QVL_CHECK_PRECOND(location != nullptr);
    m_location[0] = location[0];
    m_location[1] = location[1];
    return qvl::STATUS_OK;
}
