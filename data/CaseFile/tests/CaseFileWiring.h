// The CaseFile objects wired as the component manager wires them, with the
// JSON codec, the core value types and the test doubles of the neighbours.
#pragma once

#include "DataTestDoubles.h"
#include "ProxyDouble.h"

#include "CaseFile.h"
#include "CaseFileDeserializer.h"
#include "CaseFileFactory.h"
#include "CaseFileLoader.h"
#include "CaseFileSaver.h"
#include "DataFolder.h"
#include "DataFolderDeserializer.h"
#include "DataLinkDeserializer.h"
#include "DataProxyDeserializer.h"

#include <DeserializableCollection.h>
#include <JSONSerializerFactory.h>
#include <VariantFactory.h>

namespace casefiletest {

using namespace qvl;
using namespace datatest;

// Constructing one sets the imports anew, so each test gets fresh doubles. The doubles are members
// so that tests can read what was logged or loaded, and replace or clear it.
struct Wiring {
    Ref<svctest::CRecordingLogger> logger{new svctest::CRecordingLogger()};
    Ref<CTestHub> hub{new CTestHub()};
    Ref<CTestMenuItemFactory> menus{new CTestMenuItemFactory()};

    explicit Wiring(bool withMenus = true)
    {
        // A folder's deletion is carried out from this thread's queue, which the tests empty with
        // PumpNotificationMessages().
        platform::CreateThreadMessageQueue();
        Ref<IStringFactory> strings = svctest::Strings();
        Ref<CollectionFactory> collections = Instance<CollectionFactory>();
        Ref<IVariantFactory> variants = VariantFactory::Instance();
        // The class has more than one interface base, so the cast names the one through which it
        // is passed as an IObject.
        IObject* collectionObject = static_cast<ICollectionFactory*>(collections.Get());
        Import<CCaseFileFactory>("Logger", logger.Get());
        Import<CCaseFileFactory>("CollectionFactory", collectionObject);
        Import<CCaseFileFactory>("StringFactory", strings.Get());
        Import<CCaseFileFactory>("VariantFactory", variants.Get());
        // The factory object outlives a single Wiring, so leaving the import alone would keep the
        // menu factory of an earlier one; it has to be set to null.
        if (withMenus)
            Import<CCaseFileFactory>("MenuItemFactory", menus.Get());
        else
            Instance<CCaseFileFactory>()->SetImport("MenuItemFactory", nullptr);
        Import<CCaseFileDeserializer>("StringFactory", strings.Get());
        Import<CDataFolderDeserializer>("StringFactory", strings.Get());
        Import<CDataLinkDeserializer>("StringFactory", strings.Get());
        Import<CDataLinkDeserializer>("CollectionFactory", collectionObject);
        Import<CDataProxyDeserializer>("StringFactory", strings.Get());
        Import<CDataProxyDeserializer>("CollectionFactory", collectionObject);
        Import<CDataProxyDeserializer>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
        Import<CCaseFileLoader>("StringFactory", strings.Get());
        Import<CCaseFileSaver>("StringFactory", strings.Get());
        Ref<CJSONSerializerFactory> json = Instance<CJSONSerializerFactory>();
        Import<CCaseFileLoader>("SerializerFactory", static_cast<ISerializerFactory*>(json.Get()));
        Import<CCaseFileSaver>("SerializerFactory", static_cast<ISerializerFactory*>(json.Get()));
        // Comes after the imports above, but does its work on the first construction only.
        WireCodec();
    }

    // Connects the JSON codec to its strings and to the deserializers it can find by format. None
    // of this depends on the doubles, so once per process is enough.
    static void WireCodec()
    {
        static bool wired = false;
        if (wired)
            return;
        wired = true;
        Ref<CJSONSerializerFactory> json = Instance<CJSONSerializerFactory>();
        Ref<CDeserializableCollection> index = Instance<CDeserializableCollection>();
        json->SetImport("String", qvltest::ProxyOf(svctest::Strings().Get()).Get());
        json->SetImport("DeserializersCollection",
                        qvltest::ProxyOf(static_cast<IDeserializableCollection*>(index.Get())).Get());
        Ref<ICollection2> exports = NewCollection();
        // Wraps a deserializer in a proxy that carries its format id as the "serid" property. A
        // new format needs a line below as well as its own imports in the constructor.
        auto add = [&](IObject* object, const char* serid) {
            exports->Add(qvltest::ProxyOf(object, {{"serid", serid}}).Get());
        };
        // Collections have a format of their own, next to the four of the project file.
        add(static_cast<IDeserializable*>(Instance<CollectionFactory>().Get()), Collection::kFormatId);
        add(static_cast<IDeserializable*>(Instance<CCaseFileDeserializer>().Get()), CCaseFileFormats::kProjectFormat);
        add(static_cast<IDeserializable*>(Instance<CDataFolderDeserializer>().Get()), CCaseFileFormats::kFolderFormat);
        add(static_cast<IDeserializable*>(Instance<CDataLinkDeserializer>().Get()), CCaseFileFormats::kLinkFormat);
        add(static_cast<IDeserializable*>(Instance<CDataProxyDeserializer>().Get()), CCaseFileFormats::kProxyFormat);
        // Set last, when the list already holds all five deserializers.
        index->SetImport("Deserializers", exports.Get());
    }
};

inline Ref<vk::ICaseFile> NewProject()
{
    Ref<vk::ICaseFile> project;
    Instance<CCaseFileFactory>()->CreateProject(project.OutParam());
    return project;
}

// SetName() with anything but the default "New Folder" is a real rename, so the folder returned is
// already modified.
inline Ref<vk::IDataFolder> NewFolder(const char* name)
{
    Ref<vk::IDataFolder> folder;
    Instance<CCaseFileFactory>()->CreateFolder(folder.OutParam());
    folder->SetName(name);
    return folder;
}

// Gives the folder's own collection, not a copy: adding to it or removing from it changes the
// folder and raises its events. A project works too, since it answers to vk::IDataFolder.
inline Ref<ICollection2> DataOf(IObject* folder)
{
    Ref<ICollection2> items;
    QueryRef<vk::IDataFolder>(folder)->GetData(items.OutParam());
    return items;
}

// Like DataOf(), a live collection, so adding a folder here puts it into the tree.
inline Ref<ICollection2> SubFoldersOf(IObject* folder)
{
    Ref<ICollection2> folders;
    QueryRef<vk::IDataFolder>(folder)->GetSubFolders(folders.OutParam());
    return folders;
}

}  // namespace casefiletest
