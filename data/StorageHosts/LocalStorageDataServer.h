// The local storage data server: the root folders of local data, kept from
// one run to the next in the settings store ("LocalStorage\RootFolder").
#pragma once

#include <config/IConfig.h>
#include <qvl/ObjectImpl.h>
#include <vk/IData.h>
#include <vk/IDataServer.h>

#include <string>
#include <vector>

class CLocalStorageDataServer3 : public vk::ILocalStorageDataServer2,
                                 public vk::ILocalStorageDataServer3,
                                 public qvl::ObjectImpl {
public:
    CLocalStorageDataServer3();
    virtual ~CLocalStorageDataServer3();

    QVL_IMPLEMENT_OBJECT(CLocalStorageDataServer3)
    int QueryInterface(const char* id, void** out) override;

    int GetName(qvl::IString** out) override;
    int GetFlags(uint64_t* out) override;
    int GetData(int32_t index, vk::IData** out) override;
    int32_t GetDataCount() override;
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataAdded, "DataAdded")
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataDeleted, "DataDeleted")
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataUpdated, "DataUpdated")

    int ReservedOperation() override;
    int GetRootFolder(qvl::IString** out) override;
    int SetRootFolder(const char* path) override;

    int GetRootFolder(uint32_t index, qvl::IString** out) override;
    int32_t GetRootFolderCount() override;
    int AddRootFolder(const char* path) override;
    int RemoveLastRootFolder() override;
    int InsertRootFolder(uint32_t index, const char* path) override;
    int RemoveRootFolder(uint32_t index) override;

    virtual void FireDataAdded(qvl::IObject* argument);
    virtual void FireDataDeleted(qvl::IObject* argument);
    virtual void FireDataUpdated(qvl::IObject* argument);

    static constexpr const char* kRootFolderKey = "LocalStorage\\RootFolder";

private:
    void ReadRootFolders();
    void WriteRootFolders();
    qvl::Ref<qvl::IString> NewString(const std::string& text);

    std::vector<qvl::Ref<vk::IData>> m_data;
    std::string m_name = "Local Storage";
    std::vector<qvl::Ref<qvl::IString>> m_rootFolders;
    qvl::Ref<config::IConfig1> m_settings;
};
