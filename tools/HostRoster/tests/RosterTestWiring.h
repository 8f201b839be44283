// What the services panel's tests share: the dock that takes the panel, the
// plug-in's imports wired to the real factories, and folders and data items
// put into projects.
#pragma once

#include "HostRosterPlugin.h"

#include "AccordionWrapper.h"
#include "DragDropDataFactory.h"
#include "MenuItemFactory.h"
#include "VkAccordion.h"

#include <MenuHost.h>
#include <StorageHostsWiring.h>

#include <vk/IDataFolder.h>

namespace rostertest {

using namespace qvl;

// The application with the services dock tab, whose accordion is real.
class CDockHost : public toolstest::CMenuHost {
public:
    int GetAccordion(const char* dockTabId, vk::IAccordion** out) override
    {
        tabs.push_back(dockTabId);
        *out = Ref<vk::IAccordion>(static_cast<vk::IAccordion1*>(wrapper.Get())).Detach();
        return 0;
    }
    // The wrapper owns the accordion, as the shell's docks have it.
    CVkAccordion* accordion = new CVkAccordion(nullptr, nullptr, 0, "services");
    Ref<CAccordionWrapper> wrapper{new CAccordionWrapper(accordion)};
    std::vector<std::string> tabs;
};

// Rebuilds the tree at once, as the queued signal of a registry event does
// later: the slot is the plug-in's own.
inline void Rebuild(CHostRosterPlugin* plugin)
{
    QMetaObject::invokeMethod(plugin, "UpdateServersList", Qt::DirectConnection);
}

// Every import of the plug-in, and the menu items that projects and folders
// offer.
inline void ImportPanelServices(IObject* application, IObject* logger)
{
    using datatest::Import;
    using datatest::Instance;
    Import<CMenuItemFactory>("StringFactory", svctest::Strings().Get());
    Import<CCaseFileFactory>("MenuItemFactory", static_cast<IFactory*>(Instance<CMenuItemFactory>().Get()));
    Import<CHostRosterPlugin>("StorageHosts", static_cast<IObject*>(hoststest::Hosts().Get()));
    Import<CHostRosterPlugin>("Application", application);
    Import<CHostRosterPlugin>("Logger", logger);
    Import<CHostRosterPlugin>("CaseFileFactory",
                              static_cast<vk::ICaseFileFactory*>(Instance<CCaseFileFactory>().Get()));
    Import<CHostRosterPlugin>("VariantFactory", VariantFactory::Instance().Get());
    Import<CHostRosterPlugin>("CollectionFactory",
                              static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get()));
    Import<CHostRosterPlugin>("DragDropDataFactory",
                              static_cast<vk::IDragDropDataFactory*>(Instance<CDragDropDataFactory>().Get()));
}

// A named folder, no longer waiting for its name, last among the parent's.
inline Ref<vk::IDataFolder> NewFolder(const char* name, vk::IDataFolder* parent)
{
    Ref<vk::IDataFolder> folder;
    datatest::Instance<CCaseFileFactory>()->CreateFolder(folder.OutParam());
    folder->SetName(name);
    folder->SetNew(false);
    Ref<ICollection2> subs;
    parent->GetSubFolders(subs.OutParam());
    subs->Add(folder.Get());
    return folder;
}

// A data item, with a file when one is named, last in the folder's data.
inline Ref<datatest::CTestData> AddItem(vk::IDataFolder* folder, const char* name, const std::string& file = "")
{
    Ref<datatest::CTestData> item = datatest::Item(name, file);
    Ref<ICollection2> items;
    folder->GetData(items.OutParam());
    items->Add(item->Data());
    return item;
}

}  // namespace rostertest
