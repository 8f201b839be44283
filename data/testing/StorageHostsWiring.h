// The registry and its servers wired as the component manager wires them,
// with the project factory of CaseFile and the test doubles of the rest.
#pragma once

#include "DataTestDoubles.h"

#include "CaseFileFactory.h"
#include "DataLinkDeserializer.h"
#include "DataAndServerPair.h"
#include "GenericDataServerFactory.h"
#include "LocalStorageDataServerFactory.h"
#include "StorageHosts.h"

#include <VariantFactory.h>

namespace hoststest {

using namespace qvl;
using namespace datatest;

// A server of a given type with items of its own and no projects.
class CTestServer : public vk::IDataServer1, public ObjectImpl {
public:
    explicit CTestServer(std::string type) : type(std::move(type)) {}
    QVL_IMPLEMENT_OBJECT(CTestServer)
    int QueryInterface(const char* id, void** out) override
    {
        // An empty type makes the server pose as one that only knows the older interface: a query
        // for IDataServer1 fails with -3, while the IDataServer query below still succeeds.
        // CTestServer("") thus lets a test take the path of a server that cannot be asked for its
        // type id.
        if (type.empty() && std::string(id) == vk::IDataServer1::IID())
            return -3;
        // All four identifiers lead to the same IDataServer1 base, so pointers obtained under
        // different identifiers stay consistent with what Server() returns.
        return QueryFromTable(
            id, out,
            {QueryPart<vk::IDataServer1>(vk::IDataServer1::IID(), this),
             QueryPart<vk::IDataServer1>(vk::IDataServer::IID(), this),
             QueryPart<vk::IDataServer1>(IObject::IID(), this), QueryPart<vk::IDataServer1>(IObjectBase::IID(), this)});
    }
    vk::IDataServer* Server() { return static_cast<vk::IDataServer1*>(this); }
    int GetName(IString** out) override
    {
        *out = String::Create("test");
        return 0;
    }
    int GetFlags(uint64_t* out) override
    {
        *out = 0;
        return 0;
    }
    int GetData(int32_t index, vk::IData** out) override
    {
        // Valid indexes run from 0 to size - 1: with two items, -1 and 2 both return -1 and leave
        // *out untouched. On success the caller owns the reference added below and has to release
        // it.
        if (index < 0 || index >= static_cast<int>(items.size()))
            return -1;
        *out = items[static_cast<size_t>(index)]->Data();
        (*out)->AddRef();
        return 0;
    }
    int32_t GetDataCount() override { return static_cast<int32_t>(items.size()); }
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataAdded, "DataAdded")
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataDeleted, "DataDeleted")
    QVL_IMPLEMENT_EVENT(vk::IDataServer, DataUpdated, "DataUpdated")
    int GetTypeId(IString** out) override
    {
        *out = String::Create(type);
        return 0;
    }
    // Changing items raises nothing by itself, so a test edits the vector and then calls this with
    // the matching event name, such as "DataAdded".
    void Fire(const char* event, IObject* argument)
    {
        m_events.Fire(vk::IDataServer::IID(), event, Server(), argument);
    }

    std::string type;
    std::vector<Ref<CTestData>> items;
};

// The imports go into shared singleton instances, not into this object, so a second Wiring alive
// at the same time would replace the doubles of the first.
struct Wiring {
    Ref<svctest::CRecordingLogger> logger{new svctest::CRecordingLogger()};
    Ref<CTestHub> hub{new CTestHub()};
    Ref<CTestSettings> settings{new CTestSettings()};

    Wiring()
    {
        platform::CreateThreadMessageQueue();
        Ref<IStringFactory> strings = svctest::Strings();
        // The cast picks the interface through which the object becomes an IObject, which keeps
        // the conversion unambiguous where a class reaches IObject through several bases.
        IObject* collections = static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get());
        IObject* projects = static_cast<vk::ICaseFileFactory*>(Instance<CCaseFileFactory>().Get());
        Import<CCaseFileFactory>("Logger", logger.Get());
        Import<CCaseFileFactory>("CollectionFactory", collections);
        Import<CCaseFileFactory>("StringFactory", strings.Get());
        Import<CCaseFileFactory>("VariantFactory", VariantFactory::Instance().Get());
        Import<CDataLinkDeserializer>("CollectionFactory", collections);
        Import<CGenericDataServerFactory>("String", strings.Get());
        Import<CGenericDataServerFactory>("CollectionFactory", collections);
        Import<CGenericDataServerFactory>("CaseFileFactory", projects);
        Import<CLocalStorageDataServerFactory3>("String", strings.Get());
        Import<CLocalStorageDataServerFactory3>("ConfigFactory", static_cast<config::IConfigFactory*>(settings.Get()));
        // The registry is wired last, when both server factories already hold their own imports.
        // It also shares one project factory with the generic server factory.
        Import<CStorageHosts>("GenericDataServerFactory",
                              static_cast<IFactory*>(Instance<CGenericDataServerFactory>().Get()));
        Import<CStorageHosts>("LocalDataServerFactory",
                              static_cast<IFactory*>(Instance<CLocalStorageDataServerFactory3>().Get()));
        Import<CStorageHosts>("Collection", collections);
        Import<CStorageHosts>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
        Import<CStorageHosts>("CaseFileFactory", projects);
    }
    ~Wiring()
    {
        // Shutdown comes before the pump, so that notifications it queues are still delivered
        // here. Members are destroyed only after this body, which keeps logger, hub and settings
        // alive throughout.
        Instance<CStorageHosts>()->OnShutdown();
        PumpNotificationMessages();
    }
};

inline Ref<vk::IStorageHosts4> Hosts() { return Ref<vk::IStorageHosts4>(Instance<CStorageHosts>().Get()); }

}  // namespace hoststest
