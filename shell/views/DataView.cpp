// The layer stack, selection, current layers, overlays and events of a view.
// The display state is in DataViewDisplay.cpp.
#include "DataView.h"

#include "DataViewLayerMessage.h"
#include "DataViewWidget.h"
#include "LockingOverlay.h"
#include "ViewImports.h"
#include "DataViewState.h"

#include <vk/IData.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayerState.h>

#include <qvl/helpers/Connect.h>

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

// Keeps an ordered stack of layer records, bottom first, and turns each change to it into events
// and a repaint of the widget. Public calls edit m_layers under m_layersLock, release the lock,
// then call the layers and fire events, so handlers can call back into the view. Signals from
// layers and overlays arrive in OnLayerUpdated and OnOverlayUpdated, which drop cached renderings
// and repaint. Selection lives in the records' flags, while m_currentLayers is a separate list
// that SelectLayers replaces and SetCurrentLayers can override. Overlays are held twice, in
// m_overlayEntries and m_overlays, and both must stay in the same order.
struct CDataView::LayerRecord {
    bool visible = true;
    bool active = true;
    // Changed by SelectLayers alone. A selected layer has been sent OnAttachedToView, so it is
    // owed OnDetachedFromView when it is deselected or removed.
    bool selected = false;
    qvl::Ref<vk::IDataViewLayer> layer;
    // The same layer through its newer interface, or empty when the layer does not offer it. In
    // that case there is no visibility connection either.
    qvl::Ref<vk::IDataViewLayer3> layer13;
    qvl::Ref<qvl::IConnection> updated;
    qvl::Ref<qvl::IConnection> alpha;
    qvl::Ref<qvl::IConnection> visibility;

    ~LayerRecord()
    {
        // Connections go before the layers they listen to.
        for (qvl::Ref<qvl::IConnection>* connection : {&updated, &alpha, &visibility}) {
            // A connection can be empty, as visibility is for a layer without IDataViewLayer3.
            if (*connection)
                (*connection)->Disconnect();
            connection->Reset();
        }
        layer13.Reset();
        layer.Reset();
    }
};

// Builds the view in dependency order: state and widget first, then the stereo mode, then the two
// collections. Nothing here can report failure to the caller, so a missing service leaves a
// default or an empty member behind.
CDataView::CDataView() : QObject(nullptr)
{
    m_viewState = qvl::Ref<vk::IDataViewState1>(new CDataViewState());
    // Created without a Qt parent, so the destructor of this view deletes it.
    m_widget = new CDataViewWidget(this, nullptr);
    connect(m_widget.data(), &CDataViewWidget::FPSChanged, this, &CDataView::OnFPSChanged);

    // The view listens to its own state changes only when no SharedSession object can be imported.
    // The cast picks the ICooperable base, which is the one that declares the signal.
    if (!shellcore::Import<qvl::IObject>("SharedSession")) {
        qvl::Connect<coop::ICooperable>(static_cast<coop::ICooperable*>(this), &coop::ICooperable::StateChanged, this,
                                        &CDataView::OnOwnStateChanged, qvl::DELIVERY_DIRECT,
                                        m_selfConnection.OutParam());
    }

    // The stored mode when it is one the outputs know, else quad-buffer.
    int mode = 3;
    if (qvl::Ref<config::IConfig1> config = viewimports::AppConfig()) {
        int stored = 3;
        if (config->GetInt("VideoSettings\\StereoMode", &stored, 0) >= 0) {
            // The macro returns from the function it stands in, so the test sits in a lambda to
            // let the constructor carry on. A stored 5 passes and becomes the mode; a stored 6 or
            // -1 leaves the lambda early and mode stays 3.
            auto check = [stored, &mode] {
                QVL_ASSERT_AND_RETURN_IF_FAILED((stored >= 0 && stored <= 5) ? 0 : -1);
                mode = stored;
            };
            check();
        }
    }
    SetStereoMode(mode);

    // A view without either collection is still made: it refuses overlays,
    // and has no current layers until its next selection.
    qvl::Ref<qvl::ICollection> overlays = viewimports::NewCollection();
    m_overlays = qvl::QueryRef<qvl::ICollection2>(overlays.Get());
    m_overlayEntries.clear();
    // Wrapped in a lambda for the same reason as the stereo check: a missing collection is
    // reported, but construction continues.
    [this] { QVL_ASSERT_AND_RETURN_IF_NULL(m_overlays); }();
    m_currentLayers = qvl::QueryRef<qvl::ICollection2>(viewimports::NewCollection().Get());
    [this] { QVL_ASSERT_AND_RETURN_IF_NULL(m_currentLayers); }();
}

// Takes the view apart from the outside in: the widget that shows it, then the connections that
// call into it, then the data.
CDataView::~CDataView()
{
    // The widget holds a pointer to this view, so it goes while the layers and the display state
    // still exist. Once the pointer is cleared, an update that still arrives finds no widget and
    // its handler returns at once.
    if (m_widget)
        delete m_widget.data();
    m_widget.clear();
    m_lockingOverlay.Reset();
    if (m_selfConnection)
        m_selfConnection->Disconnect();
    m_selfConnection.Reset();
    for (OverlayEntry& entry : m_overlayEntries) {
        if (entry.updated)
            entry.updated->Disconnect();
    }
    m_overlayEntries.clear();
    m_overlays.Reset();
    m_viewState.Reset();
    m_currentLayers.Reset();
    Records layers;
    {
        // The records are swapped out under the lock but destroyed after it is released, because
        // destroying them disconnects signals and may release the last reference to a layer, and
        // neither should run while the lock is held.
        QWriteLocker guard(&m_layersLock);
        layers.swap(m_layers);
    }
    layers.clear();
}

// Every IDataView version, as well as IObject and IObjectBase, is answered through the
// IInternalDataView base. This gives the object a single identity pointer although it inherits
// from several interfaces. An interface that is not in this table cannot be obtained from the
// view, so a new one needs its own entry.
int CDataView::QueryInterface(const char* id, void** out)
{
    using namespace vk;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IInternalDataView>(IDataView::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView1::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView2::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView3::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView4::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView5::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView6::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView7::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView8::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView9::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView10::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView11::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IDataView12::IID(), this),
                                qvl::QueryPart<IInternalDataView>(IInternalDataView::IID(), this),
                                qvl::QueryPart<coop::ICooperable>(coop::ICooperable::IID(), this),
                                qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this),
                                qvl::QueryPart<IInternalDataView>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IInternalDataView>(qvl::IObjectBase::IID(), this)});
}

// The sender is passed as the IInternalDataView pointer, the same one QueryInterface returns for
// IObject, so a listener can compare it with a view it already holds.
void CDataView::Fire(const char* interfaceId, const char* event, qvl::IObject* argument)
{
    m_events.Fire(interfaceId, event, static_cast<vk::IInternalDataView*>(this), argument);
}

// Wraps the value in a variant, since events carry objects. Without a variant factory the event is
// still fired, with a null argument, so listeners must be ready for one. FireInt and FireFloat
// work the same way.
void CDataView::FireBool(const char* interfaceId, const char* event, bool value)
{
    qvl::Ref<qvl::IVariantFactory> variants = viewimports::Variants();
    qvl::Ref<qvl::IVariant> argument = variants ? variants->CreateBool(value) : qvl::Ref<qvl::IVariant>();
    Fire(interfaceId, event, argument.Get());
}

void CDataView::FireInt(const char* interfaceId, const char* event, int value)
{
    qvl::Ref<qvl::IVariantFactory> variants = viewimports::Variants();
    qvl::Ref<qvl::IVariant> argument = variants ? variants->CreateInt(value) : qvl::Ref<qvl::IVariant>();
    Fire(interfaceId, event, argument.Get());
}

void CDataView::FireFloat(const char* interfaceId, const char* event, float value)
{
    qvl::Ref<qvl::IVariantFactory> variants = viewimports::Variants();
    qvl::Ref<qvl::IVariant> argument = variants ? variants->CreateFloat(value) : qvl::Ref<qvl::IVariant>();
    Fire(interfaceId, event, argument.Get());
}

// Sends both coordinates in one map under the keys x and y. If no map can be made, the event goes
// out with a null argument.
void CDataView::FireCanvasShift(const float shift[2])
{
    qvl::Ref<qvl::ISimpleMap> map = viewimports::NewSimpleMap();
    if (map) {
        map->SetDouble("x", shift[0]);
        map->SetDouble("y", shift[1]);
    }
    Fire(vk::IDataView2::IID(), "CanvasShiftChanged", map.Get());
}

// Asynchronous uses QWidget::update, which only schedules a paint and lets Qt merge several
// requests into one. Otherwise repaint draws before this call returns, which costs more when many
// changes follow each other.
int CDataView::UpdateView(bool asynchronous)
{
    QVL_CHECK_PRECOND(!m_widget.isNull());
    if (asynchronous)
        m_widget->update();
    else
        m_widget->repaint();
    return qvl::STATUS_OK;
}

void CDataView::OnFPSChanged(unsigned framesPerSecond)
{
    FireInt(vk::IDataView3::IID(), "FPSChanged", static_cast<int>(framesPerSecond));
}

// ---------------------------------------------------------------- activation

int CDataView::Activate()
{
    // Works on a snapshot, so the lock is free while the layers run their own code. The first
    // layer that fails ends the loop and its status is returned; layers above it are not called.
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(GetLayers(layers.OutParam()));
    for (int i = 0; layers && i < layers->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        if (layer)
            QVL_FORWARD_FAILURE(layer->OnViewActivated());
    }
    return qvl::STATUS_OK;
}

int CDataView::Deactivate()
{
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(GetLayers(layers.OutParam()));
    for (int i = 0; layers && i < layers->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        if (layer)
            QVL_FORWARD_FAILURE(layer->OnViewDeactivated());
    }
    SetFullScreen(false);
    return qvl::STATUS_OK;
}

// The pointer is borrowed: the view keeps ownership and the caller must not delete the widget.
int CDataView::GetWidget(QWidget** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_FAIL_IF_NULL(m_widget.data());
    *out = m_widget.data();
    return qvl::STATUS_OK;
}

// Joins the layer titles from bottom to top, so layers titled A and B give "A, B", and an empty
// stack gives "No data". One layer without a title string makes the whole call fail instead of
// leaving a gap.
int CDataView::GetTitle(qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(GetLayers(layers.OutParam()));
    std::string title;
    const int count = layers ? layers->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        QVL_RETURN_EPOINTER_IF_NULL(layer);
        qvl::Ref<qvl::IString> text;
        QVL_FORWARD_FAILURE(layer->GetTitle(text.OutParam()));
        QVL_RETURN_EPOINTER_IF_NULL(text);
        QVL_RETURN_EPOINTER_IF_NULL(text->GetString());
        if (i > 0)
            title += ", ";
        title += text->GetString();
    }
    if (count == 0)
        title = "No data";
    qvl::Ref<qvl::IStringFactory> strings = viewimports::Strings();
    QVL_RETURN_EPOINTER_IF_NULL(strings);
    return strings->CreateString(title.c_str(), out);
}

// ---------------------------------------------------------------- layer stack

int CDataView::GetLayersCount(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QReadLocker guard(&m_layersLock);
    *out = static_cast<int>(m_layers.size());
    return qvl::STATUS_OK;
}

int CDataView::GetLayersLocked(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_layersLocked;
    return qvl::STATUS_OK;
}

int CDataView::SetLayersLocked(bool locked)
{
    // Setting the value it already has fires no event, so a listener that writes the same value
    // back does not start a loop.
    if (locked == m_layersLocked)
        return qvl::STATUS_OK;
    m_layersLocked = locked;
    FireBool(vk::IDataView2::IID(), "LayersLockedChanged", locked);
    return qvl::STATUS_OK;
}

// Builds a new list of the layers whose given flag is set, or of all layers when flag is null, in
// stack order. The list is a snapshot: later changes to the stack do not show in it, and it keeps
// its layers referenced. The caller owns the returned reference, and out is written only on
// success.
int CDataView::CollectLayers(bool LayerRecord::*flag, qvl::ICollection** out, bool ignoreAddFailures)
{
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::ICollection> list = viewimports::NewCollection();
    QVL_RETURN_EPOINTER_IF_NULL(list);
    QReadLocker guard(&m_layersLock);
    for (const auto& record : m_layers) {
        if (flag != nullptr && !((*record).*flag))
            continue;
        const int added = list->Add(record->layer.Get());
        if (!ignoreAddFailures)
            QVL_FORWARD_FAILURE(added);
    }
    *out = list.Detach();
    return qvl::STATUS_OK;
}

int CDataView::GetLayers(qvl::ICollection** out) { return CollectLayers(nullptr, out, false); }

int CDataView::GetVisibleLayers(qvl::ICollection** out) { return CollectLayers(&LayerRecord::visible, out, false); }

int CDataView::GetActiveLayers(qvl::ICollection** out) { return CollectLayers(&LayerRecord::active, out, false); }

// Unlike the other getters, this one passes over a layer that cannot be added and returns the
// rest.
int CDataView::GetSelectedLayers(qvl::ICollection** out) { return CollectLayers(&LayerRecord::selected, out, true); }

// Creates the record and subscribes to the layer; callers hold the write lock while they insert
// the result. All three signals lead to OnLayerUpdated, which reads the layer's present state
// itself and so need not know which one fired. Dropping the record ends the subscriptions.
std::unique_ptr<CDataView::LayerRecord> CDataView::MakeRecord(vk::IDataViewLayer* layer)
{
    auto record = std::make_unique<LayerRecord>();
    record->layer = layer;
    record->layer13 = qvl::QueryRef<vk::IDataViewLayer3>(layer);
    qvl::Connect<vk::IDataViewLayer>(layer, &vk::IDataViewLayer::Updated, this, &CDataView::OnLayerUpdated,
                                     qvl::DELIVERY_DIRECT, record->updated.OutParam());
    qvl::Connect<vk::IDataViewLayer>(layer, &vk::IDataViewLayer::AlphaChanged, this, &CDataView::OnLayerUpdated,
                                     qvl::DELIVERY_DIRECT, record->alpha.OutParam());
    if (record->layer13)
        qvl::Connect<vk::IDataViewLayer3>(record->layer13.Get(), &vk::IDataViewLayer3::VisibleChanged, this,
                                          &CDataView::OnLayerUpdated, qvl::DELIVERY_DIRECT,
                                          record->visibility.OutParam());
    return record;
}

int CDataView::AddLayer(vk::IDataViewLayer* layer) { return AddLayerEx(layer, true); }

int CDataView::AddLayerEx(vk::IDataViewLayer* layer, bool selectIfOnly)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    {
        QWriteLocker guard(&m_layersLock);
        m_layers.push_back(MakeRecord(layer));
    }
    // Fired after the lock is released, since a handler may call GetLayers or another method that
    // takes it.
    Fire(vk::IDataView2::IID(), "LayerAdded", layer);
    Fire(vk::IDataView1::IID(), "TitleChanged", nullptr);
    // The count is read again after the events, because a handler may have changed the stack. With
    // selectIfOnly, the first layer of an empty view becomes selected; adding a second gives a
    // count of 2 and leaves the selection alone.
    int count = 0;
    GetLayersCount(&count);
    if (selectIfOnly && count == 1) {
        const int selected = SelectLayer(layer);
        if (selected < 0)
            return selected;
    }
    UpdateView(true);
    return qvl::STATUS_OK;
}

int CDataView::InsertRecord(vk::IDataViewLayer* existing, vk::IDataViewLayer* layer, bool after)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    {
        QWriteLocker guard(&m_layersLock);
        auto found = std::find_if(m_layers.begin(), m_layers.end(),
                                  [existing](const auto& record) { return record->layer.Get() == existing; });
        // The end must not be stepped past: when existing is not in the stack, the new layer is
        // appended, whichever side was asked for. In the stack A, B, C, inserting X after B finds
        // index 1, steps to 2 and gives A, B, X, C. Unlike AddLayerEx, this path never changes the
        // selection.
        if (found != m_layers.end() && after)
            ++found;
        m_layers.insert(found, MakeRecord(layer));
    }
    Fire(vk::IDataView2::IID(), "LayerAdded", layer);
    Fire(vk::IDataView1::IID(), "TitleChanged", nullptr);
    UpdateView(true);
    return qvl::STATUS_OK;
}

int CDataView::InsertLayerBefore(vk::IDataViewLayer* existing, vk::IDataViewLayer* layer)
{
    return InsertRecord(existing, layer, false);
}

int CDataView::InsertLayerAfter(vk::IDataViewLayer* existing, vk::IDataViewLayer* layer)
{
    return InsertRecord(existing, layer, true);
}

// Swaps the layer with the one step places away; larger steps would exchange the two, not shift
// those between. In A, B, C, moving B by +1 gives A, C, B. A layer that is not in the stack, or
// already at the end it moves towards, returns OK without any event.
int CDataView::MoveLayer(vk::IDataViewLayer* layer, int step)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    {
        QWriteLocker guard(&m_layersLock);
        auto found = std::find_if(m_layers.begin(), m_layers.end(),
                                  [layer](const auto& record) { return record->layer.Get() == layer; });
        if (found == m_layers.end())
            return qvl::STATUS_OK;
        const std::ptrdiff_t index = found - m_layers.begin();
        const std::ptrdiff_t other = index + step;
        if (other < 0 || other >= static_cast<std::ptrdiff_t>(m_layers.size()))
            return qvl::STATUS_OK;
        std::swap(m_layers[static_cast<size_t>(index)], m_layers[static_cast<size_t>(other)]);
    }
    Fire(vk::IDataView2::IID(), "LayerMoved", layer);
    // The title lists the layers in stack order, so a move changes it too.
    Fire(vk::IDataView1::IID(), "TitleChanged", nullptr);
    UpdateView(true);
    return qvl::STATUS_OK;
}

int CDataView::MoveLayerUp(vk::IDataViewLayer* layer) { return MoveLayer(layer, +1); }

int CDataView::MoveLayerDown(vk::IDataViewLayer* layer) { return MoveLayer(layer, -1); }

int CDataView::RemoveLayer(vk::IDataViewLayer* layer) { return RemoveLayerEx(layer, true); }

int CDataView::RemoveLayerEx(vk::IDataViewLayer* layer, bool selectAnother)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    qvl::Ref<qvl::ICollection> list = viewimports::NewCollection();
    QVL_RETURN_EPOINTER_IF_NULL(list);
    list->Add(layer);
    return RemoveLayers(list.Get(), selectAnother);
}

// The list covers the whole stack, so nothing is left to select and the true passed here has no
// effect. The call ends with an empty selection and the scale and shift reset.
int CDataView::RemoveAllLayers()
{
    qvl::Ref<qvl::ICollection> all;
    QVL_FORWARD_FAILURE(GetLayers(all.OutParam()));
    return RemoveLayers(all.Get(), true);
}

namespace {

// A missing collection or a failed lookup counts as not contained. SelectLayer relies on this: for
// a null layer it passes no list, and then no layer is wanted.
bool Contains(qvl::ICollection2* collection, qvl::IObject* item)
{
    bool contained = false;
    if (collection == nullptr || collection->Contains(item, &contained) < 0)
        return false;
    return contained;
}

}  // namespace

// Sorts the records into four lists by removed or kept and selected or not, then updates the stack
// in one step and notifies afterwards from the lists. The split decides who must be detached,
// whether a selection event is due and which layer can take over the selection.
int CDataView::RemoveLayers(qvl::ICollection* layers, bool selectAnother)
{
    qvl::Ref<qvl::ICollection> removedSelected = viewimports::NewCollection();
    qvl::Ref<qvl::ICollection> removedUnselected = viewimports::NewCollection();
    qvl::Ref<qvl::ICollection> remainingSelected = viewimports::NewCollection();
    qvl::Ref<qvl::ICollection> remainingUnselected = viewimports::NewCollection();
    QVL_RETURN_EPOINTER_IF_NULL(removedSelected);
    QVL_RETURN_EPOINTER_IF_NULL(removedUnselected);
    QVL_RETURN_EPOINTER_IF_NULL(remainingSelected);
    QVL_RETURN_EPOINTER_IF_NULL(remainingUnselected);
    Records erased;
    {
        QWriteLocker guard(&m_layersLock);
        qvl::Ref<qvl::ICollection2> wanted = qvl::QueryRef<qvl::ICollection2>(layers);
        Records kept;
        for (auto& record : m_layers) {
            if (Contains(wanted.Get(), record->layer.Get())) {
                (record->selected ? removedSelected : removedUnselected)->Add(record->layer.Get());
                // Moving leaves a null pointer in m_layers, so the swap with kept must come before
                // the lock is released; any other reader would dereference it.
                erased.push_back(std::move(record));
            } else {
                (record->selected ? remainingSelected : remainingUnselected)->Add(record->layer.Get());
                kept.push_back(std::move(record));
            }
        }
        m_layers.swap(kept);
    }
    if (erased.empty())
        return qvl::STATUS_OK;
    // The layers stay alive through the collections above while listeners run.
    erased.clear();
    Fire(vk::IDataView1::IID(), "TitleChanged", nullptr);
    for (int i = 0; i < removedSelected->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = removedSelected->GetItemRef<vk::IDataViewLayer>(i);
        if (m_currentLayers)
            m_currentLayers->Remove(layer.Get());
        // Selected layers alone were attached, in SelectLayers, so they alone are detached and
        // reported as deselected before they are reported as deleted.
        if (layer)
            QVL_FORWARD_FAILURE(layer->OnDetachedFromView(static_cast<vk::IInternalDataView*>(this)));
        Fire(vk::IDataView2::IID(), "LayerDeselected", layer.Get());
        Fire(vk::IDataView2::IID(), "LayerDeleted", layer.Get());
    }
    for (int i = 0; i < removedUnselected->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = removedUnselected->GetItemRef<vk::IDataViewLayer>(i);
        // An unselected layer can still be a current one, because SetCurrentLayers takes any list
        // without touching the selection.
        if (m_currentLayers)
            m_currentLayers->Remove(layer.Get());
        Fire(vk::IDataView2::IID(), "LayerDeleted", layer.Get());
    }
    const int remainingUnselectedCount = remainingUnselected->GetCount();
    // When the removal leaves no selected layer, the topmost remaining one takes over. With A
    // selected below B and C, removing A leaves B and C unselected, so index 2 - 1 = 1 picks C.
    // SelectLayer then sends the selection events, which is why the other branch sends its own.
    if (selectAnother && remainingSelected->GetCount() == 0 && remainingUnselectedCount > 0) {
        qvl::Ref<vk::IDataViewLayer> top =
            remainingUnselected->GetItemRef<vk::IDataViewLayer>(remainingUnselectedCount - 1);
        SelectLayer(top.Get());
    } else {
        // A view that has become empty returns to scale 1 and no shift, so the next layer does not
        // inherit the zoom and position of the old ones.
        if (remainingSelected->GetCount() == 0 && remainingUnselectedCount == 0) {
            StoreScale(1.0f);
            const float origin[2] = {0.0f, 0.0f};
            StoreCanvasShift(origin);
        }
        if (removedSelected->GetCount() > 0)
            NotifySelectionChanged(remainingSelected.Get());
    }
    if (m_widget)
        m_widget->update();
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- selection

int CDataView::SelectLayer(vk::IDataViewLayer* layer)
{
    qvl::Ref<qvl::ICollection> list;
    if (layer != nullptr) {
        list = viewimports::NewCollection();
        QVL_RETURN_EPOINTER_IF_NULL(list);
        list->Add(layer);
    }
    return SelectLayers(list.Get(), true);
}

// Compares each record with the wanted list and works out who leaves, who joins and who is
// selected in the end. With A selected and B wanted, exclusive gives deselected A and selected B;
// otherwise A stays and both are selected. The result follows stack order, not the order of the
// request, and layers outside the stack are ignored.
int CDataView::SelectLayers(qvl::ICollection* layers, bool exclusive)
{
    qvl::Ref<qvl::ICollection> deselected = viewimports::NewCollection();
    qvl::Ref<qvl::ICollection> newlySelected = viewimports::NewCollection();
    qvl::Ref<qvl::ICollection> selected = viewimports::NewCollection();
    QVL_RETURN_EPOINTER_IF_NULL(deselected);
    QVL_RETURN_EPOINTER_IF_NULL(newlySelected);
    QVL_RETURN_EPOINTER_IF_NULL(selected);
    {
        QWriteLocker guard(&m_layersLock);
        qvl::Ref<qvl::ICollection2> wanted = qvl::QueryRef<qvl::ICollection2>(layers);
        for (auto& record : m_layers) {
            const bool isWanted = Contains(wanted.Get(), record->layer.Get());
            if (!record->selected) {
                if (isWanted) {
                    record->selected = true;
                    newlySelected->Add(record->layer.Get());
                    selected->Add(record->layer.Get());
                }
            } else if (!exclusive || isWanted) {
                selected->Add(record->layer.Get());
            } else {
                record->selected = false;
                deselected->Add(record->layer.Get());
            }
        }
        // The current layers follow every selection call, even one that changes nothing, so a list
        // given to SetCurrentLayers lasts only until then.
        m_currentLayers = qvl::QueryRef<qvl::ICollection2>(selected.Get());
    }
    // Old layers are detached before new ones are attached, so a layer being attached does not
    // meet one that is on its way out.
    for (int i = 0; i < deselected->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = deselected->GetItemRef<vk::IDataViewLayer>(i);
        if (layer)
            layer->OnDetachedFromView(static_cast<vk::IInternalDataView*>(this));
        Fire(vk::IDataView2::IID(), "LayerDeselected", layer.Get());
    }
    for (int i = 0; i < newlySelected->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = newlySelected->GetItemRef<vk::IDataViewLayer>(i);
        if (layer)
            QVL_FORWARD_FAILURE(layer->OnAttachedToView(static_cast<vk::IInternalDataView*>(this)));
    }
    // Selecting what is already selected sends no events and does not repaint.
    if (deselected->GetCount() > 0 || newlySelected->GetCount() > 0) {
        NotifySelectionChanged(selected.Get());
        if (m_widget)
            m_widget->update();
    }
    return qvl::STATUS_OK;
}

// Announces the selection in two forms: LayersSelected carries a message with the whole list, and
// LayerSelected carries the layer when exactly one is selected and null otherwise. A null in the
// second event therefore means none or several.
void CDataView::NotifySelectionChanged(qvl::ICollection* layers)
{
    qvl::Ref<CDataViewLayerMessage> message(
        new CDataViewLayerMessage(static_cast<vk::IInternalDataView*>(this), static_cast<qvl::IObject*>(layers)));
    Fire(vk::IDataView12::IID(), "LayersSelected", static_cast<vk::IDataViewLayerMessage1*>(message.Get()));
    qvl::Ref<qvl::IObject> only;
    if (layers != nullptr && layers->GetCount() == 1)
        layers->GetItem(0, only.OutParam());
    Fire(vk::IDataView2::IID(), "LayerSelected", only.Get());
}

int CDataView::GetSelectedLayer(vk::IDataViewLayer** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = nullptr;
    QReadLocker guard(&m_layersLock);
    vk::IDataViewLayer* only = nullptr;
    int count = 0;
    for (const auto& record : m_layers) {
        if (record->selected) {
            only = record->layer.Get();
            ++count;
        }
    }
    // Two or more selected layers give null, just as none does, and the status is OK in both
    // cases. The reference is taken while the lock still protects the record, and the caller must
    // release it.
    if (count == 1)
        *out = qvl::Ref<vk::IDataViewLayer>(only).Detach();
    return qvl::STATUS_OK;
}

int CDataView::IsLayerSelected(vk::IDataViewLayer* layer, bool* out)
{
    QVL_CHECK_PRECOND(layer != nullptr && out != nullptr);
    qvl::Ref<qvl::ICollection> selected;
    QVL_FORWARD_FAILURE(GetSelectedLayers(selected.OutParam()));
    *out = Contains(qvl::QueryRef<qvl::ICollection2>(selected.Get()).Get(), layer);
    return qvl::STATUS_OK;
}

int CDataView::GetCurrentLayer(vk::IDataViewLayer** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    if (m_currentLayers && m_currentLayers->GetCount() == 1)
        *out = m_currentLayers->GetItemRef<vk::IDataViewLayer>(0).Detach();
    return qvl::STATUS_OK;
}

// Hands out a copy, so the caller can change the list without changing the view's own. A view
// without a current list gives an empty collection, not null.
int CDataView::GetCurrentLayers(qvl::ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::ICollection> copy = viewimports::NewCollection();
    QVL_RETURN_EPOINTER_IF_NULL(copy);
    for (int i = 0; m_currentLayers && i < m_currentLayers->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        m_currentLayers->GetItem(i, item.OutParam());
        copy->Add(item.Get());
    }
    *out = copy.Detach();
    return qvl::STATUS_OK;
}

// Keeps a reference to the given collection and leaves the selection flags and events alone. Null
// is replaced by an empty collection.
int CDataView::SetCurrentLayers(qvl::ICollection* layers)
{
    m_currentLayers = qvl::QueryRef<qvl::ICollection2>(layers);
    if (!m_currentLayers)
        m_currentLayers = qvl::QueryRef<qvl::ICollection2>(viewimports::NewCollection().Get());
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- flags

int CDataView::SetLayerFlag(vk::IDataViewLayer* layer, bool LayerRecord::*flag, bool value)
{
    QWriteLocker guard(&m_layersLock);
    for (auto& record : m_layers) {
        if (record->layer.Get() == layer) {
            (*record).*flag = value;
            return 1;
        }
    }
    return 0;
}

// A layer that is not in the stack reads as false with an OK status, so the result alone does not
// tell it from a layer whose flag is off.
int CDataView::GetLayerFlag(vk::IDataViewLayer* layer, bool LayerRecord::*flag, bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = false;
    QWriteLocker guard(&m_layersLock);
    for (const auto& record : m_layers) {
        if (record->layer.Get() == layer) {
            *out = (*record).*flag;
            break;
        }
    }
    return qvl::STATUS_OK;
}

int CDataView::SetLayerVisible(vk::IDataViewLayer* layer, bool visible)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    // The record is changed before the layer is told. SetVisible may raise VisibleChanged, which
    // leads to OnLayerUpdated; there both values already agree, so it does not call back here and
    // the exchange ends.
    if (SetLayerFlag(layer, &LayerRecord::visible, visible) == 0)
        return qvl::STATUS_OK;
    Fire(vk::IDataView2::IID(), visible ? "LayerShowed" : "LayerHidden", layer);
    if (qvl::Ref<vk::IDataViewLayer3> own = qvl::QueryRef<vk::IDataViewLayer3>(layer))
        own->SetVisible(visible);
    UpdateView(true);
    return qvl::STATUS_OK;
}

int CDataView::IsLayerVisible(vk::IDataViewLayer* layer, bool* out)
{
    return GetLayerFlag(layer, &LayerRecord::visible, out);
}

int CDataView::ActivateLayer(vk::IDataViewLayer* layer)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    if (SetLayerFlag(layer, &LayerRecord::active, true) == 0)
        return qvl::STATUS_OK;
    Fire(vk::IDataView2::IID(), "LayerActivated", layer);
    UpdateView(true);
    return qvl::STATUS_OK;
}

int CDataView::DeactivateLayer(vk::IDataViewLayer* layer)
{
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    if (SetLayerFlag(layer, &LayerRecord::active, false) == 0)
        return qvl::STATUS_OK;
    Fire(vk::IDataView2::IID(), "LayerDeactivated", layer);
    UpdateView(true);
    return qvl::STATUS_OK;
}

int CDataView::IsLayerActive(vk::IDataViewLayer* layer, bool* out)
{
    return GetLayerFlag(layer, &LayerRecord::active, out);
}

// Compares data objects by address, not by content, and returns the lowest matching layer with a
// reference for the caller. No match is not an error: found is false, out is null and the status
// is OK.
int CDataView::FindLayerByData(vk::IData* data, bool* found, vk::IDataViewLayer** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(data);
    QVL_RETURN_EPOINTER_IF_NULL(found);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *found = false;
    *out = nullptr;
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(GetLayers(layers.OutParam()));
    for (int i = 0; layers && i < layers->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        QVL_RETURN_EPOINTER_IF_NULL(layer);
        qvl::Ref<vk::IData> own;
        QVL_FORWARD_FAILURE(layer->GetData(own.OutParam()));
        QVL_RETURN_EPOINTER_IF_NULL(own);
        if (own.Get() == data) {
            *found = true;
            *out = layer.Detach();
            return qvl::STATUS_OK;
        }
    }
    return qvl::STATUS_OK;
}

// Creates a new layer for each source layer over the same data object, so the two views share data
// but not layers. Copies go on top of what is already here, and if the view was empty the first
// one is selected by AddLayer. An error ends the loop, and copies added before it stay.
int CDataView::CopyLayersFrom(vk::IDataView* source, bool copyStates)
{
    QVL_CHECK_PRECOND(source != nullptr);
    qvl::Ref<vk::IDataView2> from = qvl::QueryRef<vk::IDataView2>(source);
    QVL_RETURN_FAIL_IF_NULL(from);
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(from->GetLayers(layers.OutParam()));
    qvl::Ref<vk::IApplication8> application = shellcore::Application();
    qvl::Ref<vk::IApplication2> host = qvl::QueryRef<vk::IApplication2>(application.Get());
    for (int i = 0; layers && i < layers->GetCount(); ++i) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        qvl::Ref<vk::IData> data;
        if (layer)
            layer->GetData(data.OutParam());
        QVL_RETURN_FAIL_IF_NULL(data);
        // Tested inside the loop, so copying from a view without layers succeeds even when there
        // is no application object.
        QVL_RETURN_FAIL_IF_NULL(host);
        qvl::Ref<vk::IDataViewLayer> copy;
        QVL_FORWARD_FAILURE(host->CreateDataViewLayer(data.Get(), copy.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(copy);
        AddLayer(copy.Get());
        if (copyStates) {
            qvl::Ref<vk::IDataViewLayerState> state;
            layer->GetState(state.OutParam());
            copy->SetState(state.Get());
        }
    }
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- handlers

void CDataView::OnLayerUpdated(qvl::NotifyData& data)
{
    if (!m_widget)
        return;
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(data.sender);
    qvl::Ref<vk::IDataViewLayer3> layer13 = qvl::QueryRef<vk::IDataViewLayer3>(data.sender);
    if (!layer || !layer13)
        return;
    bool own = true;
    bool inView = true;
    layer13->GetVisible(&own);
    IsLayerVisible(layer.Get(), &inView);
    // The layer's own visibility wins: if it was changed directly on the layer, the record is
    // brought into line, which also fires LayerShowed or LayerHidden.
    if (own != inView)
        SetLayerVisible(layer.Get(), own);
    // The cached picture must go before the repaint is asked for, or the paint could reuse the
    // outdated one.
    m_widget->RemoveCachedLayerRendering(layer.Get());
    Fire(vk::IDataView2::IID(), "LayerUpdated", layer.Get());
    qvl::Ref<vk::IDataViewLayer6> layer16 = qvl::QueryRef<vk::IDataViewLayer6>(data.sender);
    // The negation turns a need for an immediate repaint into a synchronous update; layers without
    // IDataViewLayer6 use the scheduled one.
    UpdateView(!(layer16 && layer16->NeedsImmediateRepaint()));
}

void CDataView::OnOverlayUpdated(qvl::NotifyData& data)
{
    if (!m_widget)
        return;
    qvl::Ref<vk::IOverlay> overlay = qvl::QueryRef<vk::IOverlay>(data.sender);
    if (!overlay)
        return;
    if (qvl::QueryRef<vk::IOverlay3>(data.sender))
        m_widget->RemoveCachedOverlayRendering(overlay.Get());
    Fire(vk::IDataView8::IID(), "OverlayUpdated", overlay.Get());
    UpdateView(true);
}

// ---------------------------------------------------------------- overlays

int CDataView::AddOverlay(vk::IOverlay* overlay, int order)
{
    QVL_CHECK_PRECOND(overlay != nullptr);
    QVL_RETURN_FAIL_IF_NULL(m_overlays);
    if (Contains(m_overlays.Get(), overlay))
        return qvl::STATUS_OK;
    auto position = std::upper_bound(m_overlayEntries.begin(), m_overlayEntries.end(), order,
                                     [](int wanted, const OverlayEntry& entry) { return wanted < entry.order; });
    OverlayEntry entry{order, qvl::Ref<vk::IOverlay>(overlay), qvl::Ref<qvl::IConnection>()};
    // Connecting comes before either list is touched, so a failed connection leaves both as they
    // were.
    QVL_FORWARD_FAILURE(qvl::Connect<vk::IOverlay>(overlay, &vk::IOverlay::Updated, this, &CDataView::OnOverlayUpdated,
                                                   qvl::DELIVERY_DIRECT, entry.updated.OutParam()));
    // The index is taken before the insertion, which can invalidate the iterator. The same index
    // is then used for m_overlays, to keep the two lists parallel.
    const int index = static_cast<int>(position - m_overlayEntries.begin());
    m_overlayEntries.insert(position, std::move(entry));
    return m_overlays->InsertAt(index, overlay);
}

int CDataView::RemoveOverlay(vk::IOverlay* overlay)
{
    QVL_CHECK_PRECOND(overlay != nullptr);
    QVL_RETURN_FAIL_IF_NULL(m_overlays);
    auto found = std::find_if(m_overlayEntries.begin(), m_overlayEntries.end(),
                              [overlay](const OverlayEntry& entry) { return entry.overlay.Get() == overlay; });
    if (found == m_overlayEntries.end())
        return qvl::STATUS_OK;
    // Erasing the entry drops the view's own reference, and this one keeps the overlay alive until
    // it has also been removed from m_overlays.
    qvl::Ref<vk::IOverlay> keep(overlay);
    if (found->updated)
        found->updated->Disconnect();
    m_overlayEntries.erase(found);
    return m_overlays->Remove(overlay);
}

// Returns the view's own collection, not a copy as GetCurrentLayers does, so overlays added later
// appear in it. Changing it from outside would break its match with m_overlayEntries; AddOverlay
// and RemoveOverlay are the way to edit it.
int CDataView::GetOverlays(qvl::ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::ICollection>(m_overlays.Get()).Detach();
    return qvl::STATUS_OK;
}

CDataViewWidget* CDataView::Widget() const { return m_widget.data(); }
