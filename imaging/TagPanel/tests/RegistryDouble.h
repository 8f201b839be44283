// A data server registry as the metadata panel meets it: it raises
// "NewDataSelected" with the framework's own event list and, like a registry
// of an older build, may answer only the first version of its interface.
// Everything else it refuses.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/IStorageHosts.h>

#include <string>

namespace metatest {

// Stands in for the registry in the selection tests. Select raises the event through m_events,
// while the flag given at construction decides whether QueryInterface admits to the second
// interface version. The server methods hold no state: those that return a status refuse with -2,
// and the void ones do nothing.
class CRegistryDouble : public vk::IStorageHosts1, public qvl::ObjectImpl {
public:
    explicit CRegistryDouble(bool answersVersion11) : m_answersVersion11(answersVersion11) {}
    QVL_IMPLEMENT_OBJECT(CRegistryDouble)
    int QueryInterface(const char* id, void** out) override
    {
        // The null test comes first because a std::string cannot be built from a null pointer.
        // With the flag false, asking for the IStorageHosts1 identifier ends here with -3,
        // although the object does implement it; the older identifier still goes on to the table.
        if (!m_answersVersion11 && id != nullptr && std::string(id) == vk::IStorageHosts1::IID())
            return -3;
        // All four identifiers lead to the same IStorageHosts1 face, so a caller gets one address
        // whichever of them it asks for.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IStorageHosts1>(vk::IStorageHosts1::IID(), this),
                                    qvl::QueryPart<vk::IStorageHosts1>(vk::IStorageHosts::IID(), this),
                                    qvl::QueryPart<vk::IStorageHosts1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IStorageHosts1>(qvl::IObjectBase::IID(), this)});
    }

    // The selection changes to `data` (null clears it).
    void Select(qvl::IObject* data)
    {
        // The sender is passed as the first interface version, matching the identifier the event
        // is raised under, so the event looks the same whether or not the second version is
        // answered.
        m_events.Fire(vk::IStorageHosts::IID(), "NewDataSelected", static_cast<vk::IStorageHosts*>(this), data);
    }

    QVL_IMPLEMENT_EVENT(vk::IStorageHosts, NewDataSelected, "NewDataSelected")
    int GetSelectedData(vk::IData**) override { return -2; }
    // Refusals return before touching their out parameters, so a caller must go by the status and
    // not by what it finds there.
    int SelectData(vk::IData*) override { return -2; }
    int AddServer(vk::IDataServer*, int*) override { return -2; }
    int RemoveServer(vk::IDataServer*) override { return -2; }
    int GetServer(int, vk::IDataServer**) override { return -2; }
    // Zero agrees with AddServer, which takes nothing in.
    int GetServerCount() override { return 0; }
    void DataServerAdded(qvl::INotifiable3*, uintptr_t, bool) override {}
    void DataServerUpdated(qvl::INotifiable3*, uintptr_t, bool) override {}
    void DataServerRemoved(qvl::INotifiable3*, uintptr_t, bool) override {}
    int GetActiveServer(vk::IDataServer**) override { return -2; }
    int ActivateServer(int) override { return -2; }
    void DataServerActivated(qvl::INotifiable3*, uintptr_t, bool) override {}
    void DataServerDeactivated(qvl::INotifiable3*, uintptr_t, bool) override {}
    int GetGenericServer(vk::IDataServer**) override { return -2; }
    int GetLocalStorageServer(vk::IDataServer**) override { return -2; }
    int GetActiveServers(qvl::ICollection**) override { return -2; }
    int IsServerActive(vk::IDataServer*, bool*) override { return -2; }
    int ActivateServerObj(vk::IDataServer*) override { return -2; }
    int DeactivateServerObj(vk::IDataServer*) override { return -2; }
    int DeactivateServer(int) override { return -2; }
    int DeactivateAllServers() override { return -2; }

private:
    // Set once by the constructor, so the answer for an identifier cannot change during a test.
    bool m_answersVersion11;
};

}  // namespace metatest
