// Drops on the tabs area: data items and files shown in a view or a new tab,
// and views copied, moved or swapped between cells.
#include "ViewTabsArea.h"

#include "ViewTab.h"
#include "ViewTabUtils.h"

#include "core/ShellHost.h"
#include "core/ShellLog.h"

#include <vk/IData.h>
#include <vk/ILoaders.h>
#include <vk/IStorageHosts.h>

#include <qvl/ScopeGuard.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/QVLUserDataUtils.h>

namespace viewtabs {

// A bare user-data store, to carry a view's user data through a swap or a
// rollback.
class CUserDataHolder : public qvl::IUserDataContainer, public qvl::UserDataContainerImpl, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CUserDataHolder)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this),
                                    qvl::QueryPart<qvl::IUserDataContainer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IUserDataContainer>(qvl::IObjectBase::IID(), this)});
    }
};

// What a view shows before an exchange: enough to put it back as it was.
struct ViewSnapshot {
    std::vector<qvl::Ref<vk::IDataViewLayer>> layers;
    // Layer states are only declared here; they are held by their IObject part.
    std::vector<qvl::Ref<qvl::IObject>> states;
    qvl::Ref<CUserDataHolder> userData{new CUserDataHolder};
    float scale = 1.0f;
    float shift[2] = {0.0f, 0.0f};
};

int TakeSnapshot(vk::IDataView5* view, ViewSnapshot* snapshot)
{
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(view->GetLayers(layers.OutParam()));
    for (int i = 0; layers && i < layers->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        QVL_RETURN_FAIL_IF_NULL(layer.Get());
        vk::IDataViewLayerState* state = nullptr;
        layer->GetState(&state);
        snapshot->layers.push_back(layer);
        snapshot->states.push_back(qvl::Ref<qvl::IObject>::Adopt(reinterpret_cast<qvl::IObject*>(state)));
    }
    CopyUserData(view, static_cast<qvl::IUserDataContainer*>(snapshot->userData.Get()));
    QVL_FORWARD_FAILURE(view->GetScale(&snapshot->scale));
    QVL_FORWARD_FAILURE(view->GetCanvasShift(snapshot->shift));
    return qvl::STATUS_OK;
}

// Gives each layer its own state again after it changed views.
void ReapplyState(vk::IDataViewLayer* layer)
{
    vk::IDataViewLayerState* state = nullptr;
    if (layer->GetState(&state) >= 0 && state != nullptr) {
        qvl::Ref<qvl::IObject> held = qvl::Ref<qvl::IObject>::Adopt(reinterpret_cast<qvl::IObject*>(state));
        layer->SetState(state);
    }
}

// Puts the views back as their snapshots show them. All layers leave both
// views first, so that a layer that moved goes home to exactly one view.
void Restore(const std::vector<std::pair<vk::IDataView5*, const ViewSnapshot*>>& views)
{
    for (const auto& entry : views)
        entry.first->RemoveAllLayers();
    for (const auto& entry : views) {
        vk::IDataView5* view = entry.first;
        const ViewSnapshot& snapshot = *entry.second;
        for (size_t i = 0; i < snapshot.layers.size(); ++i) {
            view->AddLayerEx(snapshot.layers[i].Get(), false);
            snapshot.layers[i]->SetState(reinterpret_cast<vk::IDataViewLayerState*>(snapshot.states[i].Get()));
        }
        CopyUserData(static_cast<qvl::IUserDataContainer*>(snapshot.userData.Get()), view);
        view->SetScale(snapshot.scale);
        view->SetCanvasShift(snapshot.shift);
    }
}

}  // namespace viewtabs

#define TABS_TRACE SHELL_LOG_TRACE

int CViewTabsArea::ResolveCell(vk::IViewTab5*, qvl::IObject* location, QPoint* cell)
{
    *cell = QPoint(-1, -1);
    qvl::Ref<vk::IDataViewLocation> typed = qvl::QueryRef<vk::IDataViewLocation>(location);
    if (!typed)
        return qvl::STATUS_FAIL;
    int xy[2] = {-1, -1};
    const int status = typed->GetLocation(xy);
    *cell = QPoint(xy[0], xy[1]);
    return status;
}

int CViewTabsArea::DropData(vk::IDragDropData* record)
{
    QVL_CHECK_PRECOND(record != nullptr);
    if (!m_dropEnabled)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IObject> dataObject, source, target;
    record->GetData(dataObject.OutParam());
    record->GetSource(source.OutParam());
    record->GetTarget(target.OutParam());
    qvl::Ref<vk::IData> data = qvl::QueryRef<vk::IData>(dataObject.Get());
    const bool sourceIsViewOrCell =
        qvl::QueryRef<vk::IDataView>(source.Get()) || qvl::QueryRef<vk::IDataViewLocation>(source.Get());
    const bool targetIsViewOrCell =
        qvl::QueryRef<vk::IDataView>(target.Get()) || qvl::QueryRef<vk::IDataViewLocation>(target.Get());
    const bool dataDrop = data && !sourceIsViewOrCell && targetIsViewOrCell;
    const bool viewDrop = !dataObject && sourceIsViewOrCell && targetIsViewOrCell;
    QVL_RETURN_FAIL_IF(!dataDrop && !viewDrop);

    if (dataDrop) {
        qvl::Ref<vk::IApplication6> app = qvl::QueryRef<vk::IApplication6>(shellcore::Application().Get());
        bool complexBuilders = true;
        if (auto userData = qvl::QueryRef<qvl::IUserDataContainer>(record)) {
            qvl::Ref<qvl::IObject> entry;
            userData->GetUserData(vk::kUsingComplexViewBuildersKey, entry.OutParam());
            if (auto value = qvl::QueryRef<qvl::IVariant>(entry.Get()))
                value->GetBool(&complexBuilders);
        }
        std::unique_ptr<qvl::ScopeGuard> restore;
        if (!complexBuilders && app) {
            app->SetUsingComplexViewBuilders(false);
            restore.reset(new qvl::ScopeGuard([app] { app->SetUsingComplexViewBuilders(true); }));
        }
        QVL_FORWARD_FAILURE(DropDataInView(data.Get(), target.Get()));
        return qvl::STATUS_OK;
    }

    int action = vk::DROP_ACTION_COPY;
    if (record->GetDropAction(&action) < 0)
        action = vk::DROP_ACTION_COPY;
    QVL_FORWARD_FAILURE(DropDataViewInDataView(source.Get(), target.Get(), action));
    return qvl::STATUS_OK;
}

int CViewTabsArea::DropDataInView(vk::IData* data, qvl::IObject* target)
{
    qvl::Ref<vk::IDataView> targetView = qvl::QueryRef<vk::IDataView>(target);
    qvl::Ref<vk::IDataViewLocation> targetCell = qvl::QueryRef<vk::IDataViewLocation>(target);
    QVL_CHECK_PRECOND(data != nullptr && (targetView || targetCell));
    qvl::Ref<vk::IViewTab> active;
    QVL_FORWARD_FAILURE(GetActiveTab(active.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(active.Get());
    qvl::Ref<vk::IViewTab5> tab = qvl::QueryRef<vk::IViewTab5>(active.Get());
    QVL_RETURN_EPOINTER_IF_NULL(tab.Get());

    qvl::Ref<vk::IApplication8> app = shellcore::Application();
    qvl::Ref<qvl::IObject> view(targetView.Get());
    QPoint cell;
    if (!targetView) {
        ResolveCell(tab.Get(), targetCell.Get(), &cell);
        if (tab->GetViewAt(cell, view.OutParam()) < 0)
            view.Reset();
    }
    if (!view) {
        qvl::Ref<vk::IDataView> created;
        QVL_RETURN_FAIL_IF_NULL(app.Get());
        QVL_FORWARD_FAILURE(static_cast<vk::IApplication*>(app.Get())->CreateDataViewForData(data, created.OutParam()));
        ResolveCell(tab.Get(), targetCell.Get(), &cell);
        QVL_FORWARD_FAILURE(tab->SetViewAt(cell, created.Get()));
        QVL_FORWARD_FAILURE(tab->ActivateView(created.Get()));
    } else {
        qvl::Ref<vk::IDataView2> shown = qvl::QueryRef<vk::IDataView2>(view.Get());
        QVL_RETURN_EPOINTER_IF_NULL(shown.Get());
        qvl::Ref<vk::IApplication5> opener =
            qvl::QueryRef<vk::IApplication5>(static_cast<vk::IApplication8*>(app.Get()));
        if (!opener || opener->OpenDataInView(data, shown.Get()) < 0)
            return qvl::STATUS_FAIL;
        QVL_FORWARD_FAILURE(tab->ActivateView(shown.Get()));
    }
    TABS_TRACE << "EmitDroppedInView";
    EmitDroppedInView(nullptr);
    return qvl::STATUS_OK;
}

int CViewTabsArea::DropDataViewInDataView(qvl::IObject* source, qvl::IObject* target, int action)
{
    qvl::Ref<vk::IDataView5> s = qvl::QueryRef<vk::IDataView5>(source);
    qvl::Ref<vk::IDataViewLocation> sourceCell = qvl::QueryRef<vk::IDataViewLocation>(source);
    qvl::Ref<vk::IDataView5> t = qvl::QueryRef<vk::IDataView5>(target);
    qvl::Ref<vk::IDataViewLocation> targetCell = qvl::QueryRef<vk::IDataViewLocation>(target);
    QVL_CHECK_PRECOND((s || sourceCell) && (t || targetCell));
    qvl::Ref<vk::IViewTab> active;
    QVL_FORWARD_FAILURE(GetActiveTab(active.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(active.Get());
    qvl::Ref<vk::IViewTab5> tab = qvl::QueryRef<vk::IViewTab5>(active.Get());
    QVL_RETURN_EPOINTER_IF_NULL(tab.Get());

    QPoint cell;
    if (sourceCell) {
        ResolveCell(tab.Get(), sourceCell.Get(), &cell);
        qvl::Ref<qvl::IObject> found;
        tab->GetViewAt(cell, found.OutParam());
        if (found && !viewtabs::SameObject(found.Get(), s.Get())) {
            if (qvl::Ref<vk::IDataView5> typed = qvl::QueryRef<vk::IDataView5>(found.Get()))
                s = typed;
        }
    }
    if (!s)
        return qvl::STATUS_OK;
    if (targetCell) {
        ResolveCell(tab.Get(), targetCell.Get(), &cell);
        qvl::Ref<qvl::IObject> found;
        if (tab->GetViewAt(cell, found.OutParam()) < 0)
            found.Reset();
        t = qvl::QueryRef<vk::IDataView5>(found.Get());
    }
    // A view dropped on itself: there is nothing to exchange, and clearing
    // the target before copying would empty it.
    if (t && viewtabs::SameObject(s.Get(), t.Get()))
        return qvl::STATUS_OK;

    qvl::Ref<qvl::IObject> previouslyActive;
    tab->GetActiveView(previouslyActive.OutParam());
    bool createdTarget = false;
    QPoint createdCell;
    // Undoes what the drop did to the tab when the exchange fails.
    auto undoTab = [&]() {
        if (createdTarget)
            tab->RemoveViewAt(createdCell);
        if (previouslyActive)
            tab->ActivateView(previouslyActive.Get());
    };
    if (!t) {
        qvl::Ref<vk::IDataView> created;
        QVL_FORWARD_FAILURE(CViewTab::CreateEmptyView(&created));
        QVL_RETURN_FAIL_IF_NULL(created.Get());
        ResolveCell(tab.Get(), targetCell.Get(), &cell);
        QVL_FORWARD_FAILURE(tab->SetViewAt(cell, created.Get()));
        createdTarget = true;
        createdCell = cell;
        t = qvl::QueryRef<vk::IDataView5>(created.Get());
        if (!t) {
            undoTab();
            return qvl::STATUS_FAIL;
        }
    }
    int status = tab->ActivateView(t.Get());
    if (status < 0) {
        undoTab();
        QVL_FORWARD_FAILURE(status);
    }
    // An unknown action exchanges nothing; the target stays resolved, made
    // and activated as for any drop.
    if (action != vk::DROP_ACTION_COPY && action != vk::DROP_ACTION_MOVE && action != vk::DROP_ACTION_SWAP)
        return qvl::STATUS_NOT_SUPPORTED;

    qvl::Ref<qvl::ICollection> pair;
    if (auto collections = shellcore::Import<qvl::ICollectionFactory>("Collection"))
        collections->CreateCollection(pair.OutParam());
    if (pair) {
        pair->Add(s.Get());
        pair->Add(t.Get());
    }
    viewtabs::ViewSnapshot before[2];
    status = viewtabs::TakeSnapshot(s.Get(), &before[0]);
    if (status >= 0)
        status = viewtabs::TakeSnapshot(t.Get(), &before[1]);
    if (status < 0) {
        undoTab();
        QVL_FORWARD_FAILURE(status);
    }
    const viewtabs::ViewSnapshot& from = before[0];
    const viewtabs::ViewSnapshot& to = before[1];

    // Each step stops the exchange at its first failure; everything done so
    // far is then put back, so a failed drop changes nothing.
    auto run = [&](const std::vector<std::function<int()>>& steps) {
        for (const auto& step : steps) {
            const int result = step();
            if (result < 0)
                return result;
        }
        return static_cast<int>(qvl::STATUS_OK);
    };
    auto addAll = [](vk::IDataView5* view, const std::vector<qvl::Ref<vk::IDataViewLayer>>& layers, bool ex) {
        for (const auto& layer : layers) {
            const int added = ex ? view->AddLayerEx(layer.Get(), false) : view->AddLayer(layer.Get());
            if (added < 0)
                return added;
            viewtabs::ReapplyState(layer.Get());
        }
        return static_cast<int>(qvl::STATUS_OK);
    };
    vk::IDataView5* sv = s.Get();
    vk::IDataView5* tv = t.Get();
    const float home[2] = {0.0f, 0.0f};
    switch (action) {
    case vk::DROP_ACTION_COPY:
        TABS_TRACE << "EmitViewPreCopying: " << static_cast<void*>(pair.Get());
        EmitViewPreCopying(pair.Get());
        status = run({[&] { return tv->RemoveAllLayers(); }, [&] { return tv->CopyLayersFrom(sv, true); },
                      [&] {
                          CopyUserData(sv, tv);
                          return tv->SetScale(from.scale);
                      },
                      [&] { return tv->SetCanvasShift(from.shift); }});
        break;
    case vk::DROP_ACTION_MOVE:
        TABS_TRACE << "EmitViewPreMoving: " << static_cast<void*>(pair.Get());
        EmitViewPreMoving(pair.Get());
        status = run({[&] { return sv->RemoveAllLayers(); }, [&] { return tv->RemoveAllLayers(); },
                      [&] { return addAll(tv, from.layers, false); },
                      [&] {
                          CopyUserData(sv, tv);
                          return sv->SetScale(1.0f);
                      },
                      [&] { return sv->SetCanvasShift(home); }, [&] { return tv->SetScale(from.scale); },
                      [&] { return tv->SetCanvasShift(from.shift); }});
        break;
    default:
        TABS_TRACE << "EmitViewPreSwapping: " << static_cast<void*>(pair.Get());
        EmitViewPreSwapping(pair.Get());
        status = run({[&] { return sv->RemoveAllLayers(); }, [&] { return tv->RemoveAllLayers(); },
                      [&] { return addAll(tv, from.layers, false); }, [&] { return addAll(sv, to.layers, true); },
                      [&] {
                          CopyUserData(static_cast<qvl::IUserDataContainer*>(to.userData.Get()), sv);
                          CopyUserData(static_cast<qvl::IUserDataContainer*>(from.userData.Get()), tv);
                          return sv->SetScale(to.scale);
                      },
                      [&] { return sv->SetCanvasShift(to.shift); }, [&] { return tv->SetScale(from.scale); },
                      [&] { return tv->SetCanvasShift(from.shift); }});
        break;
    }
    if (status < 0) {
        viewtabs::Restore({{sv, &from}, {tv, &to}});
        undoTab();
        QVL_FORWARD_FAILURE(status);
    }
    switch (action) {
    case vk::DROP_ACTION_COPY:
        TABS_TRACE << "EmitViewCopied: " << static_cast<void*>(pair.Get());
        EmitViewCopied(pair.Get());
        break;
    case vk::DROP_ACTION_MOVE:
        TABS_TRACE << "EmitViewMoved: " << static_cast<void*>(pair.Get());
        EmitViewMoved(pair.Get());
        break;
    default:
        TABS_TRACE << "EmitViewSwapped: " << static_cast<void*>(pair.Get());
        EmitViewSwapped(pair.Get());
        break;
    }
    return qvl::STATUS_OK;
}

int CViewTabsArea::LoadFiles(qvl::ICollection* paths) { return FilesDroppedInternal(paths, true, nullptr); }

int CViewTabsArea::LoadFilesToView(qvl::ICollection* paths, qvl::IObject* target)
{
    return FilesDroppedInternal(paths, false, target);
}

int CViewTabsArea::FilesDroppedInternal(qvl::ICollection* paths, bool newView, qvl::IObject* target)
{
    if (!m_dropEnabled)
        return qvl::STATUS_OK;
    QVL_CHECK_PRECOND(newView || target != nullptr);
    QVL_CHECK_PRECOND(paths != nullptr && paths->GetCount() > 0);
    qvl::Ref<vk::IStorageHosts3> registry = shellcore::Import<vk::IStorageHosts3>("StorageHosts");
    qvl::Ref<vk::IIntakeHub1> loaders = shellcore::Import<vk::IIntakeHub1>("IntakeHub");
    QVL_RETURN_FAIL_IF_NULL(qvl::QueryRef<vk::IIntakeHub2>(loaders.Get()).Get());
    QVL_RETURN_FAIL_IF_NULL(registry.Get());

    qvl::Ref<vk::IData> data;
    if (paths->GetCount() == 1) {
        qvl::Ref<qvl::IString> path = paths->GetItemRef<qvl::IString>(0);
        QVL_RETURN_FAIL_IF(!path || path->GetString() == nullptr);
        if (registry->LoadData(path->GetString(), data.OutParam()) < 0 || !data) {
            SHELL_LOG_ERROR << "Cannot load file \"" << path->GetString() << "\".";
            return qvl::STATUS_FAIL;
        }
    } else if (registry->LoadMultiData(paths, data.OutParam()) < 0 || !data) {
        SHELL_LOG_ERROR << "Cannot load data files! See log for details.";
        return qvl::STATUS_FAIL;
    }

    if (newView) {
        qvl::Ref<vk::IApplication8> app = shellcore::Application();
        QVL_RETURN_FAIL_IF_NULL(app.Get());
        QVL_FORWARD_FAILURE(
            static_cast<vk::IApplication*>(app.Get())->OpenData(data.Get(), static_cast<qvl::IObject*>(nullptr)));
    } else {
        QVL_FORWARD_FAILURE(DropDataInView(data.Get(), target));
    }
    return qvl::STATUS_OK;
}
