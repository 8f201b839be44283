// The view tabs' imports wired as the component manager wires them: value
// factories, the JSON serializer that finds the tab state's deserializer by
// its serid, a recording logger, and test views made for every new view a
// tab needs. The imports go to the shell core, where a double of the
// application host stands in (it makes real data views and layers, hands
// out the "ViewTabsArea" import and closes data as the host does); a test of
// the host hands its host instead, which passes them on to the core.
#pragma once

#include "EventLog.h"
#include "HostDouble.h"
#include "TestApplication.h"
#include "TestProxy.h"
#include "TestViews.h"

#include "ServiceTestDoubles.h"

#include "layers/DataViewLayerFactory.h"
#include "tabs/DragDropDataFactory.h"
#include "tabs/ViewTab.h"
#include "tabs/ViewTabState.h"
#include "tabs/ViewUtils.h"
#include "views/DataView.h"
#include "views/DataViewState.h"

#include <vk/ILaunchArgs.h>
#include <vk/IStorageHosts.h>
#include <vk/IViewTabsArea.h>

#include <Collection.h>
#include <DeserializableCollection.h>
#include <JSONSerializerFactory.h>
#include <VariantFactory.h>

#include <qvl/platform/Platform.h>

#include <memory>
#include <string>
#include <vector>

namespace tabstest {

using datatest::Instance;

// The host as the view tabs meet it: real data views and layers, the tabs
// area of the "ViewTabsArea" import, and data closed in every view unless a
// data server still holds it.
inline qvl::Ref<shelltest::CHostDouble> NewHost()
{
    qvl::Ref<shelltest::CHostDouble> host(new shelltest::CHostDouble);
    host->createDataView = [](vk::IDataView** out) {
        if (out == nullptr)
            return static_cast<int>(qvl::STATUS_NULL_POINTER);
        qvl::Ref<CDataView> view(new CDataView());
        *out = qvl::Ref<vk::IDataView>(static_cast<vk::IInternalDataView*>(view.Get())).Detach();
        return 0;
    };
    host->createDataViewLayer = [](vk::IData* data, vk::ICommandLineParameters* options, vk::IDataViewLayer** out) {
        qvl::Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
        return options == nullptr ? factory->CreateLayer(data, out) : factory->CreateLayerEx(data, options, out);
    };
    host->viewTabsArea = [](vk::IViewTabsArea** out) {
        if (out == nullptr)
            return static_cast<int>(qvl::STATUS_NULL_POINTER);
        *out = shellcore::Import<vk::IViewTabsArea>("ViewTabsArea").Detach();
        return 0;
    };
    shelltest::CHostDouble* self = host.Get();
    host->closeData = [self](vk::IData* data) {
        return ViewUtils::CloseData(self, data, true, shellcore::Import<vk::IStorageHosts4>("StorageHosts").Get());
    };
    return host;
}

struct TabsWiring {
    // The host the imports go to; null: the shell core, with the host double.
    qvl::IImportsContainer* importer = nullptr;
    qvl::Ref<shelltest::CHostDouble> host;
    std::unique_ptr<shelltest::HostScope> hostScope;
    qvl::Ref<svctest::CRecordingLogger> logger{new svctest::CRecordingLogger};
    std::vector<qvl::Ref<CTestView>> made;
    std::vector<std::string> properties;

    explicit TabsWiring(qvl::IImportsContainer* hostImports = nullptr) : importer(hostImports)
    {
        TestApplication();
        qvl::platform::CreateThreadMessageQueue();
        if (importer == nullptr) {
            host = NewHost();
            hostScope.reset(new shelltest::HostScope(host.Get()));
        }
        Import("StringFactory", svctest::Strings().Get());
        Import("VariantFactory", qvl::VariantFactory::Instance().Get());
        Import("Collection", static_cast<qvl::ICollectionFactory*>(Instance<qvl::CollectionFactory>().Get()));
        Import("Logger", logger.Get());
        // The records and cell locations of drags and drops.
        Import("DragDropDataFactory", static_cast<vk::IDragDropDataFactory*>(Instance<CDragDropDataFactory>().Get()));

        auto deserializers = Instance<CDeserializableCollection>();
        qvl::Ref<qvl::ICollection> exports(new qvl::Collection);
        qvl::Ref<CViewTabStateFactory> tabStates = Instance<CViewTabStateFactory>();
        exports->Add(
            qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::IDeserializable*>(tabStates.Get()),
                                                              {{"serid", vk::kViewTabStateSerId}}))
                .Get());
        qvl::Ref<CDataViewStateFactory> viewStates = Instance<CDataViewStateFactory>();
        exports->Add(
            qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::IDeserializable*>(viewStates.Get()),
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
            Unset(property.c_str());
    }
    TabsWiring(const TabsWiring&) = delete;
    TabsWiring& operator=(const TabsWiring&) = delete;

    void Import(const char* property, qvl::IObject* object)
    {
        if (importer != nullptr)
            svctest::SetImport(importer, property, object);
        else
            shelltest::CoreImport(property, object);
        properties.push_back(property);
    }
    // Takes an import away (an import of many is its collection itself).
    void Unset(const char* property)
    {
        if (importer != nullptr)
            importer->SetImport(property, nullptr);
        else
            shellcore::SetImport(property, nullptr);
    }
    bool Logged(const std::string& text) const
    {
        for (const auto& entry : logger->entries)
            if (entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }
};

using shelltest::CEventLog;

}  // namespace tabstest
