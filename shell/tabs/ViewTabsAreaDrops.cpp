// Drops on the tabs area: data items and files shown in a view or a new tab,
// and views copied, moved or swapped between cells.
#include "ViewTabsArea.h"

#include "ViewTab.h"
#include "ViewTabUtils.h"
#include "ViewTabsAreaLog.h"

#include "core/ShellHost.h"
#include "core/ShellLog.h"

#include <vk/IData.h>
#include <vk/ILoaders.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IFailureBoxes.h>

#include <qvl/ScopeGuard.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/QVLUserDataUtils.h>

namespace {
const char* const kSource = viewtabs::kTabsAreaSource;
}  // namespace

namespace viewtabs {

// A bare user-data store, to carry a view's user data through a swap.
class CUserDataHolder : public qvl::IUserDataContainer, public qvl::UserDataContainerImpl, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CUserDataHolder)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override
    {
        // IObject and IObjectBase are answered through the same IUserDataContainer part, so the
        // holder has one identity.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this),
                                    qvl::QueryPart<qvl::IUserDataContainer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IUserDataContainer>(qvl::IObjectBase::IID(), this)});
    }
};

// The layers a view shows, in order.
int LayersOf(vk::IDataView5* view, std::vector<qvl::Ref<vk::IDataViewLayer>>* out)
{
    // Appends to out without clearing it. The references keep the layers alive after
    // RemoveAllLayers has taken them out of their view, which the move and the swap depend on. A
    // null collection counts as no layers.
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE_AT(view->GetLayers(layers.OutParam()), kSource, __LINE__);
    for (int i = 0; layers && i < layers->GetCount(); ++i)
        out->push_back(layers->GetItemRef<vk::IDataViewLayer>(i));
    return qvl::STATUS_OK;
}

// Adds the layers to the view in order, each given its own state again
// after it changed views.
int AddLayers(vk::IDataView5* view, const std::vector<qvl::Ref<vk::IDataViewLayer>>& layers, bool asEx)
{
    // Stops at the first failure or null entry; the layers added before it stay in the view.
    for (const auto& layer : layers) {
        QVL_RETURN_FAIL_IF_NULL_AT(layer.Get(), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(asEx ? view->AddLayerEx(layer.Get(), false) : view->AddLayer(layer.Get()), kSource,
                               __LINE__);
        vk::IDataViewLayerState* state = nullptr;
        QVL_FORWARD_FAILURE_AT(layer->GetState(&state), kSource, __LINE__);
        // Adopt takes over the reference from GetState without adding one, so it is released at
        // the end of each round, also when a failing SetState leaves the function early.
        qvl::Ref<qvl::IObject> held = qvl::Ref<qvl::IObject>::Adopt(reinterpret_cast<qvl::IObject*>(state));
        if (state != nullptr)
            QVL_FORWARD_FAILURE_AT(layer->SetState(state), kSource, __LINE__);
    }
    return qvl::STATUS_OK;
}

}  // namespace viewtabs

// Turns a drop location into a cell position; the tab is not needed for it. An object that is no
// location gives STATUS_FAIL and the cell (-1, -1). A location that reports 2 and 0 gives
// QPoint(2, 0).
int CViewTabsArea::ResolveCell(vk::IViewTab5*, qvl::IObject* location, QPoint* cell)
{
    *cell = QPoint(-1, -1);
    qvl::Ref<vk::IDataViewLocation> typed = qvl::QueryRef<vk::IDataViewLocation>(location);
    if (!typed)
        return qvl::STATUS_FAIL;
    // Starts at -1 so that a GetLocation that writes nothing also ends as (-1, -1).
    int xy[2] = {-1, -1};
    const int status = typed->GetLocation(xy);
    *cell = QPoint(xy[0], xy[1]);
    return status;
}

// Sorts the record into one of two kinds, data shown in a view or one view dropped on another, and
// hands it to the method for that kind. While drops are switched off, the call succeeds without
// reading the record.
int CViewTabsArea::DropData(vk::IDragDropData* record)
{
    QVL_CHECK_PRECOND_AT(record != nullptr, kSource, __LINE__);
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
    // A data drop needs real data, a source that is neither view nor cell, and a view or cell as
    // target. A view drop needs both ends to be views or cells and no data object at all. An
    // object that is no IData thus fits neither kind, and neither does data that comes with a view
    // as its source; both fail below.
    const bool dataDrop = data && !sourceIsViewOrCell && targetIsViewOrCell;
    const bool viewDrop = !dataObject && sourceIsViewOrCell && targetIsViewOrCell;
    QVL_RETURN_FAIL_IF_AT(!dataDrop && !viewDrop, kSource, __LINE__);

    if (dataDrop) {
        qvl::Ref<vk::IApplication6> app = qvl::QueryRef<vk::IApplication6>(shellcore::Application().Get());
        // Stays true when the record has no user data or no variant under the key, and the
        // application's setting is then not touched.
        bool complexBuilders = true;
        if (auto userData = qvl::QueryRef<qvl::IUserDataContainer>(record)) {
            qvl::Ref<qvl::IObject> entry;
            userData->GetUserData(vk::kUsingComplexViewBuildersKey, entry.OutParam());
            if (auto value = qvl::QueryRef<qvl::IVariant>(entry.Get()))
                value->GetBool(&complexBuilders);
        }
        // Filled only when the setting was switched off. The guard runs when this block is left,
        // also through the early return of a failed drop, so later drops find the setting on
        // again. The lambda holds its own reference to the application.
        std::unique_ptr<qvl::ScopeGuard> restore;
        if (!complexBuilders && app) {
            app->SetUsingComplexViewBuilders(false);
            restore.reset(new qvl::ScopeGuard([app] { app->SetUsingComplexViewBuilders(true); }));
        }
        QVL_FORWARD_FAILURE_AT(DropDataInView(data.Get(), target.Get()), kSource, __LINE__);
        return qvl::STATUS_OK;
    }

    int action = vk::DROP_ACTION_COPY;
    // A record that cannot tell its action is taken as a copy. The value is set again because the
    // failed call may have written to it.
    if (record->GetDropAction(&action) < 0)
        action = vk::DROP_ACTION_COPY;
    QVL_FORWARD_FAILURE_AT(DropDataViewInDataView(source.Get(), target.Get(), action), kSource, __LINE__);
    return qvl::STATUS_OK;
}

// Works on the active tab and fails without one. A cell that already holds a view is treated like
// that view; only an empty cell gets a new one.
int CViewTabsArea::DropDataInView(vk::IData* data, qvl::IObject* target)
{
    qvl::Ref<vk::IDataView> targetView = qvl::QueryRef<vk::IDataView>(target);
    qvl::Ref<vk::IDataViewLocation> targetCell = qvl::QueryRef<vk::IDataViewLocation>(target);
    QVL_CHECK_PRECOND_AT(data != nullptr && (targetView || targetCell), kSource, __LINE__);
    qvl::Ref<vk::IViewTab> active;
    QVL_FORWARD_FAILURE_AT(GetActiveTab(active.OutParam()), kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(active.Get(), kSource, __LINE__);
    qvl::Ref<vk::IViewTab5> tab = qvl::QueryRef<vk::IViewTab5>(active.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(tab.Get(), kSource, __LINE__);

    qvl::Ref<vk::IApplication8> app = shellcore::Application();
    qvl::Ref<qvl::IObject> view(targetView.Get());
    QPoint cell;
    if (!targetView) {
        ResolveCell(tab.Get(), targetCell.Get(), &cell);
        if (tab->GetViewAt(cell, view.OutParam()) < 0)
            view.Reset();
    }
    // The view can be missing only for a cell target, since a target view was taken over above; by
    // the precondition targetCell is set here. The new view is made for the data, then placed,
    // then activated, because it has to be in the tab before the tab can activate it.
    if (!view) {
        qvl::Ref<vk::IDataView> created;
        QVL_RETURN_FAIL_IF_NULL_AT(app.Get(), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(
            static_cast<vk::IApplication*>(app.Get())->CreateDataViewForData(data, created.OutParam()), kSource,
            __LINE__);
        ResolveCell(tab.Get(), targetCell.Get(), &cell);
        QVL_FORWARD_FAILURE_AT(tab->SetViewAt(cell, created.Get()), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tab->ActivateView(created.Get()), kSource, __LINE__);
    } else {
        qvl::Ref<vk::IDataView2> shown = qvl::QueryRef<vk::IDataView2>(view.Get());
        QVL_RETURN_EPOINTER_IF_NULL_AT(shown.Get(), kSource, __LINE__);
        qvl::Ref<vk::IApplication5> opener =
            qvl::QueryRef<vk::IApplication5>(static_cast<vk::IApplication8*>(app.Get()));
        // Without an application that can open data in a view, or when opening fails, the call
        // ends before the view is activated and before the event.
        if (!opener || opener->OpenDataInView(data, shown.Get()) < 0)
            return qvl::STATUS_FAIL;
        QVL_FORWARD_FAILURE_AT(tab->ActivateView(shown.Get()), kSource, __LINE__);
    }
    // Raised only after the data is shown and the view is active. The null argument means
    // listeners learn that something was dropped, but not where.
    TABS_TRACE << "EmitDroppedInView";
    EmitDroppedInView(nullptr);
    return qvl::STATUS_OK;
}

// Resolves both ends to views of the active tab, makes a view for an empty target cell, activates
// the target, and then copies, moves or swaps layers, user data, scale and canvas shift.
int CViewTabsArea::DropDataViewInDataView(qvl::IObject* source, qvl::IObject* target, int action)
{
    qvl::Ref<vk::IDataView5> s = qvl::QueryRef<vk::IDataView5>(source);
    qvl::Ref<vk::IDataViewLocation> sourceCell = qvl::QueryRef<vk::IDataViewLocation>(source);
    qvl::Ref<vk::IDataView5> t = qvl::QueryRef<vk::IDataView5>(target);
    qvl::Ref<vk::IDataViewLocation> targetCell = qvl::QueryRef<vk::IDataViewLocation>(target);
    QVL_CHECK_PRECOND_AT((s || sourceCell) && (t || targetCell), kSource, __LINE__);
    qvl::Ref<vk::IViewTab> active;
    QVL_FORWARD_FAILURE_AT(GetActiveTab(active.OutParam()), kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(active.Get(), kSource, __LINE__);
    qvl::Ref<vk::IViewTab5> tab = qvl::QueryRef<vk::IViewTab5>(active.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(tab.Get(), kSource, __LINE__);

    QPoint cell;
    // A source cell stands for the view in it. If the source is a view as well and the two differ,
    // the view found in the cell is used.
    if (sourceCell) {
        ResolveCell(tab.Get(), sourceCell.Get(), &cell);
        qvl::Ref<qvl::IObject> found;
        tab->GetViewAt(cell, found.OutParam());
        if (found && !viewtabs::SameObject(found.Get(), s.Get())) {
            if (qvl::Ref<vk::IDataView5> typed = qvl::QueryRef<vk::IDataView5>(found.Get()))
                s = typed;
        }
    }
    // An empty source cell has nothing to give. This is tested before the target is resolved, so
    // no empty view is made for such a drop.
    if (!s)
        return qvl::STATUS_OK;
    // Here the cell alone decides: t is replaced even by null, which stands for an empty cell and
    // leads to a new view below.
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

    // Without t the target was a cell, because the precondition asks for one or the other, so
    // targetCell can be used here.
    if (!t) {
        qvl::Ref<vk::IDataView> created;
        QVL_FORWARD_FAILURE_AT(CViewTab::CreateEmptyView(&created), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_NULL_AT(created.Get(), kSource, __LINE__);
        ResolveCell(tab.Get(), targetCell.Get(), &cell);
        QVL_FORWARD_FAILURE_AT(tab->SetViewAt(cell, created.Get()), kSource, __LINE__);
        t = qvl::QueryRef<vk::IDataView5>(created.Get());
        QVL_RETURN_FAIL_IF_NULL_AT(t.Get(), kSource, __LINE__);
    }
    QVL_FORWARD_FAILURE_AT(tab->ActivateView(t.Get()), kSource, __LINE__);

    // The argument of the events below, with the source first and the target second. Without the
    // collection factory it stays null and the events are raised without the views.
    qvl::Ref<qvl::ICollection> pair;
    if (auto collections = shellcore::Import<qvl::ICollectionFactory>("Collection"))
        collections->CreateCollection(pair.OutParam());
    if (pair) {
        pair->Add(s.Get());
        pair->Add(t.Get());
    }
    vk::IDataView5* sv = s.Get();
    vk::IDataView5* tv = t.Get();
    // Read before anything changes, because the move resets the source's values and the swap
    // overwrites them. With the source at 2.5 and the target at 0.5, a copy leaves both at 2.5, a
    // move leaves the source at 1 and the target at 2.5, and a swap leaves them at 0.5 and 2.5.
    float sourceScale = 1.0f, targetScale = 1.0f;
    float sourceShift[2] = {0.0f, 0.0f}, targetShift[2] = {0.0f, 0.0f};
    QVL_FORWARD_FAILURE_AT(sv->GetScale(&sourceScale), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(tv->GetScale(&targetScale), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(sv->GetCanvasShift(sourceShift), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(tv->GetCanvasShift(targetShift), kSource, __LINE__);

    // Each step stops the exchange at its first failure: what was done so
    // far stays done, and the post-event is not raised.
    const float home[2] = {0.0f, 0.0f};
    switch (action) {
    case vk::DROP_ACTION_COPY:
        TABS_TRACE << "EmitViewPreCopying: " << static_cast<void*>(pair.Get());
        EmitViewPreCopying(pair.Get());
        // Emptied first, so the target ends up with the source's layers and none of its own.
        QVL_FORWARD_FAILURE_AT(tv->RemoveAllLayers(), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tv->CopyLayersFrom(sv, true), kSource, __LINE__);
        CopyUserData(sv, tv);
        QVL_FORWARD_FAILURE_AT(tv->SetScale(sourceScale), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tv->SetCanvasShift(sourceShift), kSource, __LINE__);
        TABS_TRACE << "EmitViewCopied: " << static_cast<void*>(pair.Get());
        EmitViewCopied(pair.Get());
        break;
    case vk::DROP_ACTION_MOVE: {
        TABS_TRACE << "EmitViewPreMoving: " << static_cast<void*>(pair.Get());
        EmitViewPreMoving(pair.Get());
        // Filled before the views are emptied, as the layers could not be listed afterwards. They
        // leave the source before they enter the target, so no layer is in both views at once.
        std::vector<qvl::Ref<vk::IDataViewLayer>> layers;
        QVL_FORWARD_FAILURE_AT(viewtabs::LayersOf(sv, &layers), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(sv->RemoveAllLayers(), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tv->RemoveAllLayers(), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(viewtabs::AddLayers(tv, layers, false), kSource, __LINE__);
        CopyUserData(sv, tv);
        // The source stays in its cell as an empty view, back at scale 1 and without a shift.
        QVL_FORWARD_FAILURE_AT(sv->SetScale(1.0f), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(sv->SetCanvasShift(home), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tv->SetScale(sourceScale), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tv->SetCanvasShift(sourceShift), kSource, __LINE__);
        TABS_TRACE << "EmitViewMoved: " << static_cast<void*>(pair.Get());
        EmitViewMoved(pair.Get());
        break;
    }
    case vk::DROP_ACTION_SWAP: {
        TABS_TRACE << "EmitViewPreSwapping: " << static_cast<void*>(pair.Get());
        EmitViewPreSwapping(pair.Get());
        // Both lists are taken before either view is emptied, and both views are emptied before
        // either is filled; otherwise a list would mix the layers of the two.
        std::vector<qvl::Ref<vk::IDataViewLayer>> sourceLayers, targetLayers;
        QVL_FORWARD_FAILURE_AT(viewtabs::LayersOf(sv, &sourceLayers), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(viewtabs::LayersOf(tv, &targetLayers), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(sv->RemoveAllLayers(), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tv->RemoveAllLayers(), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(viewtabs::AddLayers(tv, sourceLayers, false), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(viewtabs::AddLayers(sv, targetLayers, true), kSource, __LINE__);
        // Plays the part of the third variable in a swap. If a key has the value 1 in the source
        // and 2 in the target, the holder takes 1, the source gets 2, and the target gets 1 from
        // the holder. Without it, the second copy would overwrite the source's 1 before the target
        // had received it.
        qvl::Ref<viewtabs::CUserDataHolder> exchange(new viewtabs::CUserDataHolder);
        auto* held = static_cast<qvl::IUserDataContainer*>(exchange.Get());
        CopyUserData(sv, held);
        CopyUserData(tv, sv);
        CopyUserData(held, tv);
        QVL_FORWARD_FAILURE_AT(sv->SetScale(targetScale), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(sv->SetCanvasShift(targetShift), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tv->SetScale(sourceScale), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(tv->SetCanvasShift(sourceShift), kSource, __LINE__);
        TABS_TRACE << "EmitViewSwapped: " << static_cast<void*>(pair.Get());
        EmitViewSwapped(pair.Get());
        break;
    }
    default:
        // An unknown action exchanges nothing; the target stays resolved,
        // made and activated as for any drop.
        return qvl::STATUS_NOT_SUPPORTED;
    }
    return qvl::STATUS_OK;
}

// No target is named, which the precondition allows because newView is true.
int CViewTabsArea::LoadFiles(qvl::ICollection* paths) { return FilesDroppedInternal(paths, true, nullptr); }

int CViewTabsArea::LoadFilesToView(qvl::ICollection* paths, qvl::IObject* target)
{
    return FilesDroppedInternal(paths, false, target);
}

// Loads the paths into one data object and then shows it, through the application for a new view
// or through DropDataInView for a given target. While drops are switched off it returns STATUS_OK
// and loads nothing, also when called through LoadFiles.
int CViewTabsArea::FilesDroppedInternal(qvl::ICollection* paths, bool newView, qvl::IObject* target)
{
    if (!m_dropEnabled)
        return qvl::STATUS_OK;
    QVL_CHECK_PRECOND_AT(newView || target != nullptr, kSource, __LINE__);
    QVL_CHECK_PRECOND_AT(paths != nullptr && paths->GetCount() > 0, kSource, __LINE__);
    qvl::Ref<vk::IStorageHosts3> registry = shellcore::Import<vk::IStorageHosts3>("StorageHosts");
    qvl::Ref<vk::IIntakeHub1> loaders = shellcore::Import<vk::IIntakeHub1>("IntakeHub");
    // Only asks whether the hub offers its second version; the files are loaded through the
    // registry. Both have to be there before the first file is read.
    QVL_RETURN_FAIL_IF_NULL_AT(qvl::QueryRef<vk::IIntakeHub2>(loaders.Get()).Get(), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(registry.Get(), kSource, __LINE__);

    // The loaders' reasons, the message here and what opening the data
    // tells make one box.
    vk::FailureScope failure(shellcore::Application().Get());
    qvl::Ref<vk::IData> data;
    // One path and several paths use different calls, but each ends in a single data object, so
    // the code after this does not need to know which it was. A call that succeeds without giving
    // data counts as a failure.
    if (paths->GetCount() == 1) {
        qvl::Ref<qvl::IString> path = paths->GetItemRef<qvl::IString>(0);
        QVL_RETURN_FAIL_IF_AT(!path || path->GetString() == nullptr, kSource, __LINE__);
        if (registry->LoadData(path->GetString(), data.OutParam()) < 0 || !data) {
            SHELL_LOG_ERROR << "Cannot load file \"" << path->GetString() << "\".";
            return qvl::STATUS_FAIL;
        }
    } else if (registry->LoadMultiData(paths, data.OutParam()) < 0 || !data) {
        qvl::Ref<qvl::IString> first = paths->GetItemRef<qvl::IString>(0);
        // The message names the first file and counts the rest: two paths give "and 1 other
        // file.", three give "and 2 other files."
        const int others = paths->GetCount() - 1;
        SHELL_LOG_ERROR << "Cannot load data files \""
                        << (first && first->GetString() != nullptr ? first->GetString() : "") << "\" and " << others
                        << (others == 1 ? " other file." : " other files.");
        return qvl::STATUS_FAIL;
    }

    if (newView) {
        qvl::Ref<vk::IApplication8> app = shellcore::Application();
        QVL_RETURN_FAIL_IF_NULL_AT(app.Get(), kSource, __LINE__);
        // The null target names no view, so where the data appears is up to the application.
        QVL_FORWARD_FAILURE_AT(
            static_cast<vk::IApplication*>(app.Get())->OpenData(data.Get(), static_cast<qvl::IObject*>(nullptr)),
            kSource, __LINE__);
    } else {
        // Same path as a data drop from DropData, so DroppedInView is raised for these files too.
        QVL_FORWARD_FAILURE_AT(DropDataInView(data.Get(), target), kSource, __LINE__);
    }
    return qvl::STATUS_OK;
}
