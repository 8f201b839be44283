// Helpers that walk the live structure of the shell: tabs, their views, the
// views' layers and the layers' data, and on the other side the data servers
// with their projects and folders. They keep nothing between calls.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IVariant.h>

#include <vector>

namespace vk {
struct IApplication;
struct IData;
struct IDataFolder;
struct IDataServer;
struct IDataView;
struct IDataView2;
struct IDataViewLayer;
struct IFileData;
struct IStorageHosts3;
struct IViewTab;
struct IViewTabsArea;
}  // namespace vk

// A new integer variant, or null when the factory made none.
qvl::Ref<qvl::IVariant> CreateIntVariant(qvl::IVariantFactory* factory, int value);

// The application's tab area, or null.
qvl::Ref<vk::IViewTabsArea> GetViewTabsAreaRef(vk::IApplication* application);

// Appends to `out` an integer variant with the view's index of every given
// layer that the view holds; false when an argument is missing or the view
// cannot list its layers.
bool GetLayersIndexes(vk::IDataView2* view, qvl::ICollection* layers, qvl::IVariantFactory* factory,
                      qvl::ICollection* out);

namespace ViewUtils {

// Views are compared through IDataView/3.0 (IDataView2), layers through
// IDataViewLayer/1.0 and data through IData/1.0: pass them the same way.
int GetDataViewIndex(vk::IViewTab* tab, qvl::IObject* view);
int GetLayerIndex(vk::IDataView2* view, vk::IDataViewLayer* layer);
qvl::Ref<vk::IViewTab> FindViewTabOfDataView(vk::IViewTabsArea* area, vk::IDataView2* view);
qvl::Ref<vk::IDataView2> FindDataViewOfLayer(vk::IViewTabsArea* area, vk::IDataViewLayer* layer);
// Every data object shown in the tab, once, in the order first met.
std::vector<qvl::Ref<vk::IData>> GetUniqueDataOfViewTab(vk::IViewTab* tab);
// The index of the last view that shows a layer; 0 when none does.
int GetLastNonEmptyViewIndex(vk::IViewTab* tab, int* out);
// The file names of a data object: its own list when it spans several files,
// else a new one-name collection.
qvl::Ref<qvl::ICollection> CollectFileData(qvl::ICollectionFactory* factory, vk::IFileData* data);

// Removes every layer of the view / of every view of the tab.
int ForEachLayer(vk::IDataView2* view);
int ForEachLayerOfViewTab(vk::IViewTab* tab);

// Removes the data object from every view; tabs left without views go.
// With `checkOwnership`, data that a data server still holds stays open.
int CloseData(vk::IApplication* application, vk::IData* data, bool checkOwnership, vk::IStorageHosts3* hosts);
// The folder's own data first, then its sub-folders, depth first.
int CloseFolderData(vk::IApplication* application, vk::IDataFolder* folder, bool checkOwnership,
                    vk::IStorageHosts3* hosts);
// A server with projects has its projects closed; any other its data list.
int CloseDataContainer(vk::IApplication* application, vk::IDataServer* server, bool checkOwnership,
                       vk::IStorageHosts3* hosts);

}  // namespace ViewUtils
