#include "ViewUtils.h"

#include <qvl/Result.h>
#include <qvl/interfaces/IString.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/IStorageHosts.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>

using qvl::Ref;

namespace {

const char* const kSource = "ViewUtils";

// Loop bounds are read again at every step: the walks remove what they visit.
int CollectionCount(qvl::ICollection* collection) { return collection != nullptr ? collection->GetCount() : 0; }

template <typename I>
Ref<I> ItemAs(qvl::ICollection* collection, int index)
{
    Ref<qvl::IObject> item;
    collection->GetItem(index, item.OutParam());
    return qvl::QueryRef<I>(item.Get());
}

Ref<vk::IDataView2> ViewAt(vk::IViewTab* tab, int index, int* status = nullptr)
{
    Ref<qvl::IObject> view;
    const int result = tab->GetView(index, view.OutParam());
    if (status != nullptr)
        *status = result;
    return qvl::QueryRef<vk::IDataView2>(view.Get());
}

Ref<vk::IData> DataOfLayer(vk::IDataViewLayer* layer, int* status = nullptr)
{
    Ref<vk::IData> data;
    const int result = layer != nullptr ? layer->GetData(data.OutParam()) : qvl::STATUS_OK;
    if (status != nullptr)
        *status = result;
    return data;
}

}  // namespace

Ref<qvl::IVariant> CreateIntVariant(qvl::IVariantFactory* factory, int value)
{
    Ref<qvl::IVariant> variant;
    if (factory != nullptr)
        factory->CreateInt(value, variant.OutParam());
    return variant;
}

Ref<vk::IViewTabsArea> GetViewTabsAreaRef(vk::IApplication* application)
{
    Ref<vk::IViewTabsArea> area;
    if (application != nullptr)
        application->GetViewTabsArea(area.OutParam());
    return area;
}

bool GetLayersIndexes(vk::IDataView2* view, qvl::ICollection* layers, qvl::IVariantFactory* factory,
                      qvl::ICollection* out)
{
    if (view == nullptr || layers == nullptr || factory == nullptr || out == nullptr)
        return false;
    Ref<qvl::ICollection> held;
    if (view->GetLayers(held.OutParam()) < 0)
        return false;
    Ref<qvl::ICollection2> viewLayers = qvl::QueryRef<qvl::ICollection2>(held.Get());
    for (int i = 0; i < layers->GetCount(); ++i) {
        Ref<vk::IDataViewLayer> layer = ItemAs<vk::IDataViewLayer>(layers, i);
        int index = -1;
        if (viewLayers && viewLayers->IndexOf(layer.Get(), &index) >= 0 && index >= 0)
            out->Add(CreateIntVariant(factory, index).Get());
    }
    return true;
}

namespace ViewUtils {

int GetDataViewIndex(vk::IViewTab* tab, qvl::IObject* view)
{
    if (tab == nullptr || view == nullptr || tab->GetViewsCount() <= 0)
        return -1;
    for (int i = 0; i < tab->GetViewsCount(); ++i) {
        Ref<qvl::IObject> candidate;
        tab->GetView(i, candidate.OutParam());
        if (candidate.Get() == view)
            return i;
    }
    return -1;
}

int GetLayerIndex(vk::IDataView2* view, vk::IDataViewLayer* layer)
{
    if (view == nullptr || layer == nullptr)
        return -1;
    Ref<qvl::ICollection> layers;
    if (view->GetLayers(layers.OutParam()) < 0)
        return -1;
    for (int i = 0; i < CollectionCount(layers.Get()); ++i) {
        if (ItemAs<vk::IDataViewLayer>(layers.Get(), i).Get() == layer)
            return i;
    }
    return -1;
}

namespace {

// Calls visit(tab, view) for every view of every tab, in order, until it
// answers true; views without IDataView/3.0 come as null.
template <typename Visit>
void VisitViews(vk::IViewTabsArea* area, Visit visit)
{
    for (int t = 0; t < area->GetTabsCount(); ++t) {
        Ref<vk::IViewTab> tab;
        area->GetTab(t, tab.OutParam());
        for (int v = 0; tab && v < tab->GetViewsCount(); ++v) {
            if (visit(tab, ViewAt(tab.Get(), v)))
                return;
        }
    }
}

}  // namespace

Ref<vk::IViewTab> FindViewTabOfDataView(vk::IViewTabsArea* area, vk::IDataView2* view)
{
    Ref<vk::IViewTab> found;
    if (area == nullptr || view == nullptr)
        return found;
    VisitViews(area, [&](const Ref<vk::IViewTab>& tab, const Ref<vk::IDataView2>& candidate) {
        if (candidate.Get() == view)
            found = tab;
        return bool(found);
    });
    return found;
}

Ref<vk::IDataView2> FindDataViewOfLayer(vk::IViewTabsArea* area, vk::IDataViewLayer* layer)
{
    Ref<vk::IDataView2> found;
    if (area == nullptr || layer == nullptr)
        return found;
    VisitViews(area, [&](const Ref<vk::IViewTab>&, const Ref<vk::IDataView2>& view) {
        if (!view)
            return false;
        // A view that cannot list its layers ends the search empty-handed.
        Ref<qvl::ICollection> layers;
        if (view->GetLayers(layers.OutParam()) < 0 || !layers)
            return true;
        for (int i = 0; i < layers->GetCount() && !found; ++i) {
            if (ItemAs<vk::IDataViewLayer>(layers.Get(), i).Get() == layer)
                found = view;
        }
        return bool(found);
    });
    return found;
}

std::vector<Ref<vk::IData>> GetUniqueDataOfViewTab(vk::IViewTab* tab)
{
    std::vector<Ref<vk::IData>> unique;
    if (tab == nullptr)
        return unique;
    for (int v = 0; v < tab->GetViewsCount(); ++v) {
        Ref<vk::IDataView2> view = ViewAt(tab, v);
        if (!view)
            continue;
        Ref<qvl::ICollection> layers;
        view->GetLayers(layers.OutParam());
        if (!layers)
            continue;
        for (int i = 0; i < layers->GetCount(); ++i) {
            Ref<vk::IData> data = DataOfLayer(ItemAs<vk::IDataViewLayer>(layers.Get(), i).Get());
            if (!data)
                continue;
            bool seen = false;
            for (const Ref<vk::IData>& known : unique)
                seen = seen || known.Get() == data.Get();
            if (!seen)
                unique.push_back(data);
        }
    }
    return unique;
}

int GetLastNonEmptyViewIndex(vk::IViewTab* tab, int* out)
{
    *out = 0;
    QVL_CHECK_PRECOND_AT(tab != nullptr, kSource, __LINE__);
    for (int v = 0; v < tab->GetViewsCount(); ++v) {
        int status = 0;
        Ref<vk::IDataView2> view = ViewAt(tab, v, &status);
        QVL_FORWARD_FAILURE_AT(status, kSource, __LINE__);
        if (!view)
            continue;
        Ref<qvl::ICollection> layers;
        QVL_FORWARD_FAILURE_AT(view->GetLayers(layers.OutParam()), kSource, __LINE__);
        if (CollectionCount(layers.Get()) > 0)
            *out = v;
    }
    return qvl::STATUS_OK;
}

Ref<qvl::ICollection> CollectFileData(qvl::ICollectionFactory* factory, vk::IFileData* data)
{
    if (data == nullptr)
        return {};
    Ref<vk::IFileData1> multi = qvl::QueryRef<vk::IFileData1>(data);
    bool isMulti = false;
    if (multi && multi->IsMultiFile(&isMulti) >= 0 && isMulti) {
        Ref<qvl::ICollection> names;
        if (multi->GetFileNames(names.OutParam()) < 0)
            return {};
        return names;
    }
    if (factory == nullptr)
        return {};
    Ref<qvl::IString> name;
    if (data->GetFileName(name.OutParam()) < 0 || !name)
        return {};
    Ref<qvl::ICollection> names;
    if (factory->CreateCollection(names.OutParam()) < 0 || !names)
        return {};
    names->Add(name.Get());
    return names;
}

int ForEachLayer(vk::IDataView2* view)
{
    QVL_CHECK_PRECOND_AT(view != nullptr, kSource, __LINE__);
    Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE_AT(view->GetLayers(layers.OutParam()), kSource, __LINE__);
    for (int i = 0; i < CollectionCount(layers.Get()); ++i) {
        Ref<vk::IDataViewLayer> layer = ItemAs<vk::IDataViewLayer>(layers.Get(), i);
        QVL_FORWARD_FAILURE_AT(view->RemoveLayer(layer.Get()), kSource, __LINE__);
    }
    return qvl::STATUS_OK;
}

int ForEachLayerOfViewTab(vk::IViewTab* tab)
{
    QVL_CHECK_PRECOND_AT(tab != nullptr, kSource, __LINE__);
    for (int v = 0; v < tab->GetViewsCount(); ++v) {
        int status = 0;
        Ref<vk::IDataView2> view = ViewAt(tab, v, &status);
        QVL_FORWARD_FAILURE_AT(status, kSource, __LINE__);
        if (view)
            QVL_FORWARD_FAILURE_AT(ForEachLayer(view.Get()), kSource, __LINE__);
    }
    return qvl::STATUS_OK;
}

namespace {

// Removes from one view every layer that shows `data`; the view stays.
int RemoveLayersShowing(vk::IDataView2* view, vk::IData* data)
{
    Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE_AT(view->GetLayers(layers.OutParam()), kSource, __LINE__);
    for (int i = 0; i < CollectionCount(layers.Get()); ++i) {
        Ref<vk::IDataViewLayer> layer = ItemAs<vk::IDataViewLayer>(layers.Get(), i);
        int status = 0;
        Ref<vk::IData> shown = DataOfLayer(layer.Get(), &status);
        QVL_FORWARD_FAILURE_AT(status, kSource, __LINE__);
        if (shown.Get() == data)
            QVL_FORWARD_FAILURE_AT(view->RemoveLayer(layer.Get()), kSource, __LINE__);
    }
    return qvl::STATUS_OK;
}

}  // namespace

int CloseData(vk::IApplication* application, vk::IData* data, bool checkOwnership, vk::IStorageHosts3* hosts)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(application, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(data, kSource, __LINE__);
    Ref<vk::IViewTabsArea> area = GetViewTabsAreaRef(application);
    QVL_RETURN_FAIL_IF_NULL_AT(area, kSource, __LINE__);
    if (checkOwnership) {
        QVL_CHECK_PRECOND_AT(hosts != nullptr, kSource, __LINE__);
        Ref<vk::IDataServer> owner;
        hosts->GetServerOfData(data, owner.OutParam());
        if (owner)
            return qvl::STATUS_OK;
    }

    int t = 0;
    while (t < area->GetTabsCount()) {
        Ref<vk::IViewTab> tab;
        QVL_RETURN_FAIL_IF_FAILED_AT(area->GetTab(t, tab.OutParam()), kSource, __LINE__);
        if (!tab) {
            ++t;
            continue;
        }
        int v = 0;
        while (v < tab->GetViewsCount()) {
            Ref<qvl::IObject> object;
            QVL_RETURN_FAIL_IF_FAILED_AT(tab->GetView(v, object.OutParam()), kSource, __LINE__);
            if (!object) {
                ++v;
                continue;
            }
            if (Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(object.Get())) {
                QVL_FORWARD_FAILURE_AT(RemoveLayersShowing(view.Get(), data), kSource, __LINE__);
                ++v;
                continue;
            }
            // A view of another kind shows one data object of its own.
            Ref<vk::IDataView> base = qvl::QueryRef<vk::IDataView>(object.Get());
            Ref<vk::IData> shown;
            if (base)
                QVL_RETURN_FAIL_IF_FAILED_AT(base->GetData(shown.OutParam()), kSource, __LINE__);
            if (base && shown.Get() == data) {
                tab->RemoveView(v);
                v = 0;
            } else {
                ++v;
            }
        }
        if (tab->GetViewsCount() <= 0)
            area->RemoveTab(tab.Get());
        else
            ++t;
    }
    return qvl::STATUS_OK;
}

int CloseFolderData(vk::IApplication* application, vk::IDataFolder* folder, bool checkOwnership,
                    vk::IStorageHosts3* hosts)
{
    QVL_CHECK_PRECOND_AT(application != nullptr && folder != nullptr, kSource, __LINE__);
    for (int i = 0;; ++i) {
        Ref<qvl::ICollection2> items;
        folder->GetData(items.OutParam());
        if (i >= CollectionCount(items.Get()))
            break;
        Ref<vk::IData> data = ItemAs<vk::IData>(items.Get(), i);
        QVL_FORWARD_FAILURE_AT(CloseData(application, data.Get(), checkOwnership, hosts), kSource, __LINE__);
    }
    for (int i = 0;; ++i) {
        Ref<qvl::ICollection2> folders;
        folder->GetSubFolders(folders.OutParam());
        if (i >= CollectionCount(folders.Get()))
            break;
        Ref<vk::IDataFolder> sub = ItemAs<vk::IDataFolder>(folders.Get(), i);
        QVL_FORWARD_FAILURE_AT(CloseFolderData(application, sub.Get(), checkOwnership, hosts), kSource, __LINE__);
    }
    return qvl::STATUS_OK;
}

int CloseDataContainer(vk::IApplication* application, vk::IDataServer* server, bool checkOwnership,
                       vk::IStorageHosts3* hosts)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(server, kSource, __LINE__);
    if (Ref<vk::IDataServer3> withProjects = qvl::QueryRef<vk::IDataServer3>(server)) {
        for (int i = 0;; ++i) {
            Ref<qvl::ICollection> projects;
            withProjects->GetProjects(projects.OutParam());
            if (i >= CollectionCount(projects.Get()))
                break;
            Ref<vk::ICaseFile> project = ItemAs<vk::ICaseFile>(projects.Get(), i);
            Ref<vk::IDataFolder> folder = qvl::QueryRef<vk::IDataFolder>(project.Get());
            QVL_FORWARD_FAILURE_AT(CloseFolderData(application, folder.Get(), checkOwnership, hosts), kSource,
                                   __LINE__);
        }
        return qvl::STATUS_OK;
    }
    for (int i = 0; i < server->GetDataCount(); ++i) {
        Ref<vk::IData> data;
        server->GetData(i, data.OutParam());
        QVL_FORWARD_FAILURE_AT(CloseData(application, data.Get(), checkOwnership, hosts), kSource, __LINE__);
    }
    return qvl::STATUS_OK;
}

}  // namespace ViewUtils
