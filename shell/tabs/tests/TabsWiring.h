// The application host wired as the component manager wires it for the view
// tabs: value factories, the JSON serializer that finds the tab state's
// deserializer by its serid, a recording logger, and test views made for
// every new view a tab needs.
#pragma once

#include "ShellFrame/tests/TestApplication.h"
#include "ShellFrame/tests/EventLog.h"
#include "ShellFrame/tests/TestProxy.h"
#include "TestViews.h"

#include "ServiceTestDoubles.h"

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

// Turns GetInstance, which fills an out parameter, into an expression. The returned handle holds a
// reference, so the object can be used within a longer statement without a named variable.
template <class T>
qvl::Ref<T> Instance()
{
    qvl::Ref<T> instance;
    T::GetInstance(&instance);
    return instance;
}

// Sets up the shared application in its constructor and undoes that in its destructor. The
// application and the view maker are shared by the whole program, so two of these alive together
// would overwrite each other's settings.
struct TabsWiring {
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    qvl::Ref<svctest::CRecordingLogger> logger{new svctest::CRecordingLogger};
    // Test views in the order the tabs asked for them; holding them here lets a test look at a
    // view even after its tab is gone.
    std::vector<qvl::Ref<CTestView>> made;
    // Names given to Import, kept so that the destructor can clear them; a name imported twice is
    // simply cleared twice.
    std::vector<std::string> properties;

    TabsWiring()
    {
        // Comes first because Qt widgets need an application object before they can be created.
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
        // The serializer depends on this collection, so its exports are set before it is passed on
        // below.
        deserializers->SetImport("Deserializers", exports.Get());
        auto json = Instance<CJSONSerializerFactory>();
        svctest::SetImport(json.Get(), "String", svctest::Strings().Get());
        svctest::SetImport(json.Get(), "DeserializersCollection",
                           static_cast<qvl::IDeserializableCollection*>(deserializers.Get()));
        Import("SerializerFactory", static_cast<qvl::ISerializerFactory*>(json.Get()));

        // The maker captures `this`, so the object must stay where it was built, and the maker
        // must be taken away before it is destroyed.
        CViewTab::SetViewMaker([this](qvl::Ref<vk::IDataView>* out) {
            made.emplace_back(new CTestView);
            *out = made.back()->View();
            return 0;
        });
    }
    // Removes the maker first, since it would otherwise point into a destroyed object, and then
    // clears the imports while `app` is still held.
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
    // Finds the text anywhere within a message and searches all entries recorded so far, so an
    // earlier message with the same text also counts.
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
