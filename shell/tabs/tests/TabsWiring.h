// The application host wired as the component manager wires it for the view
// tabs: value factories, the JSON serializer that finds the tab state's
// deserializer by its serid, a recording logger, and test views made for
// every new view a tab needs.
#pragma once

#include "ShellFrame/tests/TestApplication.h"
#include "ShellFrame/tests/TestProxy.h"
#include "TestViews.h"

#include "../../../framework/services/testing/ServiceTestDoubles.h"

#include "Application.h"
#include "tabs/ViewTab.h"
#include "tabs/DataViewState.h"
#include "tabs/ViewTabState.h"

#include <Collection.h>
#include <DeserializableCollection.h>
#include <JSONSerializerFactory.h>
#include <VariantFactory.h>

#include <qvl/platform/Platform.h>

#include <string>
#include <vector>

namespace tabstest {

template <class T>
qvl::Ref<T> Instance()
{
    qvl::Ref<T> instance;
    T::GetInstance(&instance);
    return instance;
}

struct TabsWiring {
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    qvl::Ref<svctest::CRecordingLogger> logger{new svctest::CRecordingLogger};
    std::vector<qvl::Ref<CTestView>> made;
    std::vector<std::string> properties;

    TabsWiring()
    {
        TestApplication();
        qvl::platform::CreateThreadMessageQueue();
        Import("StringFactory", svctest::Strings().Get());
        Import("VariantFactory", qvl::VariantFactory::Instance().Get());
        Import("Collection", static_cast<qvl::ICollectionFactory*>(Instance<qvl::CollectionFactory>().Get()));
        Import("Logger", logger.Get());

        auto deserializers = Instance<CDeserializableCollection>();
        qvl::Ref<qvl::ICollection> exports(new qvl::Collection);
        qvl::Ref<CViewTabStateFactory> tabStates = Instance<CViewTabStateFactory>();
        exports->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::IDeserializable*>(tabStates.Get()),
                                                                       {{"serid", vk::kViewTabStateSerId}}))
                         .Get());
        qvl::Ref<CDataViewStateFactory> viewStates = Instance<CDataViewStateFactory>();
        exports->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::IDeserializable*>(viewStates.Get()),
                                                                       {{"serid", vk::kDataViewStateSerId}}))
                         .Get());
        deserializers->SetImport("Deserializers", exports.Get());
        auto json = Instance<CJSONSerializerFactory>();
        svctest::SetImport(json.Get(), "String", svctest::Strings().Get());
        svctest::SetImport(json.Get(), "DeserializersCollection",
                           static_cast<qvl::IDeserializableCollection*>(deserializers.Get()));
        Import("SerializerFactory", static_cast<qvl::ISerializerFactory*>(json.Get()));

        CViewTab::SetViewMaker([this](qvl::Ref<vk::IDataView>* out) {
            made.emplace_back(new CTestView);
            *out = made.back()->View();
            return 0;
        });
    }
    ~TabsWiring()
    {
        CViewTab::SetViewMaker(nullptr);
        for (const std::string& property : properties)
            app->SetImport(property.c_str(), nullptr);
    }
    void Import(const char* property, qvl::IObject* object)
    {
        svctest::SetImport(static_cast<qvl::IImportsContainer*>(app.Get()), property, object);
        properties.push_back(property);
    }
    bool Logged(const std::string& text) const
    {
        for (const auto& entry : logger->entries)
            if (entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Records the events of one object, in order, as "Name" or "Name:tag".
class CEventLog : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEventLog)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* name, qvl::IObject* argument, uintptr_t) override
    {
        events.push_back(name);
        arguments.emplace_back(argument);
        return 0;
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == name ? 1 : 0;
        return n;
    }
    void Clear()
    {
        events.clear();
        arguments.clear();
    }
    std::vector<std::string> events;
    std::vector<qvl::Ref<qvl::IObject>> arguments;
};

}  // namespace tabstest
