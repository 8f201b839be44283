/*
 * Holds one reference to a data item and one to its server for as long as the pair lives. Each
 * getter hands out a further reference that the caller must release.
 */
#include "DataAndServerPair.h"

#include <vk/IData.h>

using namespace qvl;

CDataAndServerPair::CDataAndServerPair(vk::IData* data, vk::IDataServer* server) : m_data(data), m_server(server) {}

CDataAndServerPair::~CDataAndServerPair()
{
    // Releases the server before the data item, whatever order the members are declared in.
    m_server.Reset();
    m_data.Reset();
}

int CDataAndServerPair::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::IDataAndServerPair>(vk::IDataAndServerPair::IID(), this),
                           QueryPart<vk::IDataAndServerPair>(IObject::IID(), this),
                           QueryPart<vk::IDataAndServerPair>(IObjectBase::IID(), this)});
}

int CDataAndServerPair::GetData(vk::IData** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = m_data.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

int CDataAndServerPair::GetServer(vk::IDataServer** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = m_server.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}
