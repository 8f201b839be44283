// A deleted data item together with the data server that held it.
#pragma once

#include <vk/IDataServer.h>
#include <vk/IStorageHosts.h>

class CDataAndServerPair : public vk::IDataAndServerPair, public qvl::ObjectImpl {
public:
    CDataAndServerPair(vk::IData* data, vk::IDataServer* server);
    ~CDataAndServerPair();
    QVL_IMPLEMENT_OBJECT(CDataAndServerPair)
    int QueryInterface(const char* id, void** out) override;
    int GetData(vk::IData** out) override;
    int GetServer(vk::IDataServer** out) override;

private:
    qvl::Ref<vk::IData> m_data;
    qvl::Ref<vk::IDataServer> m_server;
};
