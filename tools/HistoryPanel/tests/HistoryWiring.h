// The recent-files plug-in wired as the component manager wires it: the real
// value types, the real JSON codec finding the list's deserializers by their
// "serid", the real data server registry, a settings store double, and an
// aggregator that loads the files that exist and announces each path.
#pragma once

#include "RecentFileFactories.h"
#include "RecentFile.h"
#include "RecentFiles.h"
#include "RecentFilesPlugin.h"

#include <DeserializableCollection.h>
#include <JSONSerializerFactory.h>
#include <SettingsDouble.h>
#include <StorageHostsWiring.h>

#include <filesystem>

namespace historytest {

using namespace qvl;
using datatest::Import;
using datatest::Instance;

// Announces what it loaded as the real aggregator does: the path as a string,
// or the collection of paths.
class CAnnouncingHub : public datatest::CTestHub {
public:
    // The path is recorded and checked before anything else happens, so a missing file returns -1
    // without filling out or firing an event, and the recent list gains no entry from it.
    int LoadData(const char* path, vk::IData** out) override
    {
        loads.push_back(path);
        if (!std::filesystem::is_regular_file(path))
            return -1;
        // The item is named by the last part of the path only: "/tmp/recent/first.mov" becomes
        // "first.mov", the text the menu tests later find in host->opened.
        Ref<datatest::CTestData> item(new datatest::CTestData(std::filesystem::path(path).filename().string(), {path}));
        *out = Ref<vk::IData>(item->Data()).Detach();
        Ref<IString> announced = Ref<IString>::Adopt(String::Create(path));
        // Fired under the id of IIntakeHub2, the interface that the plug-in's m_hub is declared
        // with, and only after out is filled.
        m_events.Fire(vk::IIntakeHub2::IID(), "DataLoaded", static_cast<vk::IIntakeHub4*>(this), announced.Get());
        return 0;
    }
    int LoadMultiData(ICollection* paths, vk::IData** out) override
    {
        // The base class does the loading. A negative status is passed on without an announcement;
        // otherwise the caller's own collection is the event's argument, in the order it was
        // given.
        const int status = datatest::CTestHub::LoadMultiData(paths, out);
        if (status >= 0)
            m_events.Fire(vk::IIntakeHub2::IID(), "DataLoadedMulti", static_cast<vk::IIntakeHub4*>(this), paths);
        return status;
    }
};

// The hub and the settings are members with initializers, so they exist before the constructor
// body imports them. The imports are addressed to the plug-in's class, so a fixture creates its
// wiring before it uses the plug-in.
struct HistoryWiring {
    hoststest::Wiring hosts;
    Ref<CAnnouncingHub> hub{new CAnnouncingHub()};
    Ref<svctest::CTestSettings> settings{new svctest::CTestSettings()};

    HistoryWiring()
    {
        hub->answerLater = true;
        IObject* collections = static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get());
        Import<CRecentFilesPlugin>("StringFactory", svctest::Strings().Get());
        Import<CRecentFilesPlugin>("CollectionFactory", collections);
        Import<CRecentFilesPlugin>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
        Import<CRecentFilesPlugin>("Logger", hosts.logger.Get());
        Import<CRecentFilesPlugin>("ConfigFactory", static_cast<config::IConfigFactory*>(settings.Get()));
        Import<CRecentFilesPlugin>("StorageHosts", static_cast<IObject*>(hoststest::Hosts().Get()));
        Ref<CJSONSerializerFactory> json = Instance<CJSONSerializerFactory>();
        Import<CRecentFilesPlugin>("SerializerFactory", static_cast<ISerializerFactory*>(json.Get()));
        WireCodec();
    }

    // Links the codec in two steps: the JSON factory gets the strings and the index, and the index
    // gets the two factories that can rebuild stored objects.
    static void WireCodec()
    {
        Ref<CJSONSerializerFactory> json = Instance<CJSONSerializerFactory>();
        Ref<CDeserializableCollection> index = Instance<CDeserializableCollection>();
        json->SetImport("String", qvltest::ProxyOf(svctest::Strings().Get()).Get());
        json->SetImport("DeserializersCollection",
                        qvltest::ProxyOf(static_cast<IDeserializableCollection*>(index.Get())).Get());
        Ref<ICollection2> exports = datatest::NewCollection();
        // Each factory goes in behind a proxy that carries its "serid". A stored object with the
        // "serid" of CRecentFile::kFormatId is thereby matched to CRecentFileFactory.
        auto add = [&](IObject* object, const char* serid) {
            exports->Add(qvltest::ProxyOf(object, {{"serid", serid}}).Get());
        };
        add(Instance<CRecentFilesFactory>().Get(), CRecentFiles::kFormatId);
        add(Instance<CRecentFileFactory>().Get(), CRecentFile::kFormatId);
        // Handed over once both factories are in it, so it does not matter when the index reads
        // the collection.
        index->SetImport("Deserializers", exports.Get());
    }
};

inline Ref<IString> Str(const std::string& text) { return Ref<IString>::Adopt(String::Create(text)); }

inline std::string Text(IString* s) { return datatest::Text(s); }

// The display names of a list, newest first.
inline std::vector<std::string> Names(vk::client::IRecentFiles* list)
{
    // Walks the list by index, where 0 is the newest entry; an empty list gives an empty vector.
    std::vector<std::string> names;
    int count = 0;
    list->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        Ref<vk::client::IRecentFile> entry;
        list->GetItem(static_cast<unsigned>(i), entry.OutParam());
        Ref<IString> name;
        entry->GetDisplayName(name.OutParam());
        names.push_back(Text(name.Get()));
    }
    return names;
}

}  // namespace historytest
