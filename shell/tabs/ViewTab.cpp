/*
 * Runs one tab: a grid of data views between two rows of tool bars, with its title, colour, events
 * and shared state. Slots in m_views are numbered like the grid's cells, so the methods that
 * place, replace or remove a view change the layout widget and the list together. A change to be
 * shared goes into a clone of m_state, is written as text and raised as StateChanged;
 * SetCooperativeState reads such a text and ApplyState carries it out. While ApplyState runs,
 * m_applying keeps the methods it shares with local actions from publishing again.
 */
#include "ViewTab.h"

#include "MultiViewWidget.h"
#include "ToolbarRow.h"
#include "ViewTabUtils.h"
#include "core/StateSupport.h"
#include "ViewTabState.h"

#include "core/ShellHost.h"
#include "core/ShellLog.h"
#include "views/DataViewWidget.h"

#include <qvl/utils/QVLSerializerUtils.h>
#include "ViewUtils.h"

#include <QBoxLayout>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

// The function-local static is built on first use and shared by all tabs, so SetViewMaker can be
// called before any tab exists.
CViewTab::ViewMaker& Maker()
{
    static CViewTab::ViewMaker maker;
    return maker;
}

}  // namespace

// A toolbar on the tab: the last release of the object takes the toolbar off.
class CViewTab::CToolbarTemp : public vk::IToolbar, public qvl::ObjectImpl {
public:
    explicit CToolbarTemp(QWidget* widget) : m_widget(widget) {}
    // The QPointer turns null when Qt has already deleted the widget, for instance together with
    // its area, and deleting null does nothing. So it does not matter whether the tab or the
    // handle ends first.
    ~CToolbarTemp() { delete m_widget.data(); }
    QVL_IMPLEMENT_OBJECT(CToolbarTemp)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IToolbar>(vk::IToolbar::IID(), this),
                                    qvl::QueryPart<vk::IToolbar>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IToolbar>(qvl::IObjectBase::IID(), this)});
    }
    int GetWidget(QWidget** out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = m_widget.data();
        return qvl::STATUS_OK;
    }

private:
    QPointer<QWidget> m_widget;
};

void CViewTab::SetViewMaker(ViewMaker maker) { Maker() = std::move(maker); }

// Prefers the installed maker, then the application, and fails when there is neither. The new view
// is not part of the tab yet: PlaceView or CreateViewInCell gives it a cell and a slot.
int CViewTab::CreateEmptyView(qvl::Ref<vk::IDataView>* out)
{
    if (Maker())
        return Maker()(out);
    qvl::Ref<vk::IApplication8> app = shellcore::Application();
    QVL_RETURN_FAIL_IF_NULL(app.Get());
    return app->CreateDataView(out->OutParam());
}

// Only a data view widget knows its cell; any other widget has none, so a
// rebuild of the list leaves its view over.
void CViewTab::RecordCell(QWidget* widget, const QPoint& cell)
{
    if (auto* viewWidget = qobject_cast<CDataViewWidget*>(widget))
        viewWidget->SetViewLocation(cell);
}

QPoint CViewTab::RecordedCell(QWidget* widget)
{
    if (auto* viewWidget = qobject_cast<CDataViewWidget*>(widget))
        return viewWidget->ViewLocation();
    return QPoint(-1, -1);
}

CViewTab::CViewTab()
{
    m_layout = new MultiViewWidget;
    m_state = qvl::Ref<vk::IViewTabState1>(new CViewTabState);

    // The layouts make the rows and the grid children of this widget, so deleting it in the
    // destructor takes the whole tree along.
    m_widget = new QWidget;
    auto* column = new QVBoxLayout(m_widget);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto makeArea = [](Qt::LayoutDirection direction) {
        auto* area = new QWidget;
        auto* row = new QHBoxLayout(area);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        area->setFixedHeight(48);
        area->setLayoutDirection(direction);
        return area;
    };
    // The tool bars that plug-ins add must not make the tab wider than the
    // window can be: a row too wide for the tab scrolls instead.
    m_topLeft = makeArea(Qt::RightToLeft);
    m_topRight = makeArea(Qt::LeftToRight);
    column->addWidget(new CToolbarRow(m_topLeft, m_topRight));
    m_layout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_layout);
    m_bottomLeft = makeArea(Qt::RightToLeft);
    m_bottomRight = makeArea(Qt::LeftToRight);
    column->addWidget(new CToolbarRow(m_bottomLeft, m_bottomRight));

    // The layout widget dies with the tab widget, so the connection never
    // outlives the tab.
    QObject::connect(
        m_layout.data(), &MultiViewWidget::onViewSelected, m_layout.data(),
        [this](QPoint cell) { OnViewSelected(cell); }, Qt::DirectConnection);

    // SetState only raises StateChanged, so without a SharedSession the tab has to listen to
    // itself for a published state to be applied. Delivery is direct: the state has gone through
    // ApplyState by the time PublishTabState returns.
    if (!shellcore::Import<qvl::IObject>("SharedSession"))
        qvl::Connect<coop::ICooperable>(static_cast<coop::ICooperable*>(this), &coop::ICooperable::StateChanged, this,
                                        &CViewTab::OnOwnStateChanged, 0, qvl::DELIVERY_DIRECT,
                                        m_selfConnection.OutParam());
}

CViewTab::~CViewTab()
{
    // Full screen ends first, while the widget tree and the slots still exist. Slots can be empty,
    // hence the test.
    for (ViewSlot& slot : m_views)
        if (slot)
            slot->SetFullScreen(false);
    delete m_widget.data();
    m_selfConnection.Reset();
    m_state.Reset();
    m_activeView = nullptr;
    m_titleWatch.ReleaseConnections();
    m_titleWatch = nullptr;
    m_views.clear();
    m_title.clear();
    UserDataClear();
}

// The tab interfaces and IObject are all answered through the IInternalViewTab base, so asking for
// IObject gives one pointer whichever of them the caller holds. The user data and cooperation
// interfaces are separate bases and need entries of their own.
int CViewTab::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab1::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab2::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab3::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab4::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab5::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab6::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab7::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab8::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab9::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab10::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IViewTab11::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(vk::IInternalViewTab::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IInternalViewTab>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this),
                                qvl::QueryPart<coop::ICooperable>(coop::ICooperable::IID(), this)});
}

// --- events ---------------------------------------------------------------

void CViewTab::Fire(const char* interfaceId, const char* name, qvl::IObject* argument)
{
    // The sender goes out as IInternalViewTab, the same base that QueryInterface uses to answer
    // IObject.
    m_events.Fire(interfaceId, name, static_cast<vk::IInternalViewTab*>(this), argument);
}

void CViewTab::FireViewAdded(qvl::IObject* a) { Fire(vk::IViewTab::IID(), "ViewAdded", a); }
void CViewTab::FireViewRemoved(qvl::IObject* a) { Fire(vk::IViewTab::IID(), "ViewRemoved", a); }
void CViewTab::FireViewActivated(qvl::IObject* a) { Fire(vk::IViewTab::IID(), "ViewActivated", a); }
void CViewTab::FireViewDeactivated(qvl::IObject* a) { Fire(vk::IViewTab::IID(), "ViewDeactivated", a); }
void CViewTab::FireTitleChanged(qvl::IObject* a) { Fire(vk::IViewTab1::IID(), "TitleChanged", a); }
void CViewTab::FireColorChanged(qvl::IObject* a) { Fire(vk::IViewTab1::IID(), "ColorChanged", a); }
void CViewTab::FireViewLayoutChanged(qvl::IObject* a) { Fire(vk::IViewTab4::IID(), "ViewLayoutChanged", a); }
void CViewTab::FireViewLockModeChanged(qvl::IObject* a) { Fire(vk::IViewTab7::IID(), "ViewLockModeChanged", a); }
void CViewTab::FireViewLayerAdded(qvl::IObject* a) { Fire(vk::IViewTab8::IID(), "ViewLayerAdded", a); }
void CViewTab::FireViewLayerDeleted(qvl::IObject* a) { Fire(vk::IViewTab8::IID(), "ViewLayerDeleted", a); }
void CViewTab::FireViewLayerMoved(qvl::IObject* a) { Fire(vk::IViewTab8::IID(), "ViewLayerMoved", a); }
void CViewTab::FireLayerSelected(qvl::IObject* a) { Fire(vk::IViewTab9::IID(), "LayerSelected", a); }
void CViewTab::FireLayersSelected(qvl::IObject* a) { Fire(vk::IViewTab10::IID(), "LayersSelected", a); }
// This event belongs to ICooperable, so both the id and the sender come from that interface; the
// constructor's own connection listens there. SetState passes the state's text as the argument.
void CViewTab::FireStateChanged(qvl::IObject* a)
{
    m_events.Fire(coop::ICooperable::IID(), "StateChanged", static_cast<coop::ICooperable*>(this), a);
}
void CViewTab::FireIconTypeChanged(qvl::IObject* a) { Fire(vk::IViewTab11::IID(), "IconTypeChanged", a); }
void CViewTab::FireActivating(qvl::IObject* a) { Fire(vk::IViewTab1::IID(), "Activating", a); }
void CViewTab::FireActivated(qvl::IObject* a) { Fire(vk::IViewTab1::IID(), "Activated", a); }
void CViewTab::FireDeactivating(qvl::IObject* a) { Fire(vk::IViewTab1::IID(), "Deactivating", a); }
void CViewTab::FireDeactivated(qvl::IObject* a) { Fire(vk::IViewTab1::IID(), "Deactivated", a); }

// --- views ----------------------------------------------------------------

int CViewTab::GetWidget(QWidget** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_widget.data();
    return qvl::STATUS_OK;
}

int CViewTab::GetLayoutWidget(QWidget** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_layout.data();
    return qvl::STATUS_OK;
}

// A tab without views answers null with an OK status, where GetView(0) would refuse the index.
// Callers such as Activate therefore have to test the view as well as the status.
int CViewTab::GetMainView(qvl::IObject** out)
{
    if (m_views.empty()) {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = nullptr;
        return qvl::STATUS_OK;
    }
    return GetView(0, out);
}

int CViewTab::GetViewsCount() { return static_cast<int>(m_views.size()); }

// The layout type serves as the number of cells: three views in layout 4 give 3, while six views
// in layout 4 give 4, since the other two have no cell.
int CViewTab::GetVisibleViewsCount()
{
    int layoutType = 1;
    GetViewLayoutType(&layoutType);
    return std::min(GetViewsCount(), layoutType);
}

// An index within the list may still name an empty slot; the answer is then null with an OK
// status. Detach leaves the caller with a reference of its own to release.
int CViewTab::GetView(int index, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(index >= 0 && index < GetViewsCount());
    *out = qvl::Ref<qvl::IObject>(m_views[static_cast<size_t>(index)].Get()).Detach();
    return qvl::STATUS_OK;
}

int CViewTab::GetActiveView(qvl::IObject** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IObject>(m_activeView.Get()).Detach();
    return qvl::STATUS_OK;
}

// Compares by object identity, because the caller may hold the view through another interface than
// the slot does. Null and a view outside the list both give -1, so callers that must tell them
// apart need a further test, as in ChangeActiveView.
int CViewTab::SlotIndexOf(qvl::IObjectBase* view) const
{
    if (view == nullptr)
        return -1;
    for (size_t i = 0; i < m_views.size(); ++i)
        if (viewtabs::SameObject(m_views[i].Get(), view))
            return static_cast<int>(i);
    return -1;
}

// The list grows up to the index and may leave empty slots before it: storing at 3 in a list of
// one view leaves slots 1 and 2 empty. The relays are connected to the stored slot itself, after
// the view is in it.
void CViewTab::StoreView(int index, vk::IDataView10* view)
{
    if (m_views.size() < static_cast<size_t>(index) + 1)
        m_views.resize(static_cast<size_t>(index) + 1);
    ViewSlot& slot = m_views[static_cast<size_t>(index)];
    slot = view;
    ConnectRelays(slot);
}

void CViewTab::ConnectRelays(ViewSlot& slot)
{
    if (!slot)
        return;
    slot.Connect(&vk::IDataView10::LockModeChanged, this, &CViewTab::OnViewLockModeChanged);
    slot.Connect(&vk::IDataView2::LayerAdded, this, &CViewTab::OnViewLayerAdded);
    slot.Connect(&vk::IDataView2::LayerDeleted, this, &CViewTab::OnViewLayerDeleted);
    slot.Connect(&vk::IDataView2::LayerMoved, this, &CViewTab::OnViewLayerMoved);
}

// Only empty slots at the end may go, since the position of a slot is its cell index. A list of
// view, empty, view, empty becomes view, empty, view.
void CViewTab::TrimEmptySlots()
{
    while (!m_views.empty() && !m_views.back())
        m_views.pop_back();
}

// The first view fills the tab alone in cell (0, 0); a later one takes the next free cell, which
// may be a gap left by RemoveView. The layout gets the widget before the list gets the view, and
// ViewAdded comes last, when listeners can already find the view.
int CViewTab::PlaceView(qvl::IObject* view)
{
    qvl::Ref<vk::IDataView10> placed = qvl::QueryRef<vk::IDataView10>(view);
    QVL_RETURN_FAIL_IF_NULL(placed.Get());
    QWidget* widget = nullptr;
    QVL_RETURN_FAIL_IF_FAILED(placed->GetWidget(&widget));
    QPoint cell(0, 0);
    if (m_views.empty()) {
        m_layout->SetSingleWidget(widget);
    } else {
        // A grid without a free cell keeps the view out rather than storing
        // it in a slot no cell shows.
        cell = m_layout->FindFreeCellPosition();
        QVL_RETURN_FAIL_IF(m_layout->PositionToIndex(cell) < 0);
        m_layout->SetWidgetAt(widget, cell);
    }
    RecordCell(widget, cell);
    StoreView(m_layout->PositionToIndex(cell), placed.Get());
    FireViewAdded(view);
    return qvl::STATUS_OK;
}

int CViewTab::SetView(int index, qvl::IObject* view)
{
    QVL_CHECK_PRECOND(index >= 0);
    QVL_RETURN_EPOINTER_IF_NULL(view);
    qvl::Ref<vk::IDataView10> placed = qvl::QueryRef<vk::IDataView10>(view);
    QVL_RETURN_FAIL_IF_NULL(placed.Get());
    QWidget* widget = nullptr;
    QVL_RETURN_FAIL_IF_FAILED(placed->GetWidget(&widget));

    // The view replaced here loses its widget with its cell: it must not stay
    // the active view, nor the activated main view of an active tab.
    qvl::Ref<vk::IDataView10> replaced;
    // Fetched before StoreView overwrites the slot; the reference also keeps the old view alive
    // for the comparison and the Deactivate call below. Beyond the end of the list, or in an empty
    // slot, there is nothing to replace.
    if (index < GetViewsCount())
        replaced = m_views[static_cast<size_t>(index)].Get();
    const bool replacesActive = replaced && viewtabs::SameObject(replaced.Get(), m_activeView.Get());

    m_layout->SetWidgetAtIndex(widget, index);
    RecordCell(widget, m_layout->IndexToPosition(index));
    StoreView(index, placed.Get());
    FireViewAdded(view);

    // Setting the same view into its slot again changes no activation.
    if (replaced && !viewtabs::SameObject(replaced.Get(), placed.Get())) {
        if (index == 0 && m_active) {
            replaced->Deactivate();
            placed->Activate();
        }
        if (replacesActive)
            ChangeActiveView(placed.Get());
    }
    return qvl::STATUS_OK;
}

// Takes the view out of its cell, then out of its slot, and reports it. An empty slot is refused,
// as is index -1, which RemoveLastView passes for a tab without views.
int CViewTab::RemoveView(int index)
{
    QVL_CHECK_PRECOND(index >= 0 && index < GetViewsCount() && m_views[static_cast<size_t>(index)]);
    // This reference keeps the view alive after its slot is cleared, up to the ViewRemoved event
    // that carries it.
    qvl::Ref<vk::IDataView10> view(m_views[static_cast<size_t>(index)].Get());
    if (viewtabs::SameObject(view.Get(), m_activeView.Get())) {
        qvl::Ref<qvl::IObject> main;
        GetMainView(main.OutParam());
        // Hands activity to the main view while the removed one is still in the list. If the main
        // view is itself being removed, ActivateView finds equal indexes and does nothing; the
        // check after TrimEmptySlots handles that case.
        ActivateView(main.Get());
    }
    QWidget* widget = nullptr;
    QVL_RETURN_FAIL_IF_FAILED(view->GetWidget(&widget));
    auto* viewWidget = qobject_cast<CDataViewWidget*>(widget);
    QVL_RETURN_FAIL_IF_NULL(viewWidget);
    // The cell is cleared before the slot, so a failure here returns with the view still in the
    // list.
    if (!m_layout->ClearWidgetAt(viewWidget->ViewLocation()))
        return qvl::STATUS_FAIL;
    if (index == 0)
        view->Deactivate();
    m_views[static_cast<size_t>(index)] = nullptr;
    TrimEmptySlots();
    // The main view itself was the active one: the next remaining view takes
    // over, so the active view never is a view without its widget.
    if (viewtabs::SameObject(view.Get(), m_activeView.Get())) {
        vk::IDataView10* next = nullptr;
        for (ViewSlot& slot : m_views)
            if (slot) {
                next = slot.Get();
                break;
            }
        ChangeActiveView(next);
    }
    FireViewRemoved(view.Get());
    return qvl::STATUS_OK;
}

int CViewTab::RemoveLastView() { return RemoveView(GetViewsCount() - 1); }

// Each removal shortens the list by at least one and may trim further empty slots, which the
// second loop then makes up for. When filling, PlaceView fails once the grid has no free cell, and
// that failure ends the loop: asking for more views than there are cells is not endless.
int CViewTab::SetViewsCount(int count)
{
    QVL_CHECK_PRECOND(count >= 0);
    while (GetViewsCount() > count)
        QVL_RETURN_FAIL_IF_FAILED(RemoveLastView());
    while (GetViewsCount() < count) {
        qvl::Ref<vk::IDataView> view;
        QVL_RETURN_FAIL_IF_FAILED(CreateEmptyView(&view));
        QVL_RETURN_FAIL_IF_FAILED(PlaceView(view.Get()));
    }
    return qvl::STATUS_OK;
}

int CViewTab::GetGridSize(QSize* out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = m_layout->GetGridSize();
    return qvl::STATUS_OK;
}

// A cell outside the grid has a negative index and is refused before the list is touched; the
// other cell methods follow the same rule.
int CViewTab::GetViewAt(QPoint cell, qvl::IObject** out)
{
    const int index = m_layout->PositionToIndex(cell);
    QVL_CHECK_PRECOND(index >= 0);
    return GetView(index, out);
}

int CViewTab::RemoveViewAt(QPoint cell)
{
    const int index = m_layout->PositionToIndex(cell);
    QVL_CHECK_PRECOND(index >= 0);
    return RemoveView(index);
}

int CViewTab::SetViewAt(QPoint cell, qvl::IObject* view)
{
    const int index = m_layout->PositionToIndex(cell);
    QVL_CHECK_PRECOND(index >= 0);
    return SetView(index, view);
}

// --- layout ---------------------------------------------------------------

int CViewTab::GetViewLayoutType(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_layout ? m_layout->GetLayoutType() : 1;
    return qvl::STATUS_OK;
}

// The layout changes here first and is published afterwards. When the state returns to ApplyState,
// the type already matches and SetViewLayoutTypeInternal stops early, so views are not built
// twice.
int CViewTab::SetViewLayoutType(int type)
{
    // Only the layouts a tab offers (IsValidLayoutType).
    QVL_CHECK_PRECOND(IsValidLayoutType(type));
    SetViewLayoutTypeInternal(type);
    if (m_applying)
        return qvl::STATUS_OK;
    return PublishTabState([type](vk::IViewTabState1* state) { state->SetViewLayoutType(type); });
}

// Changes the grid without publishing, for local calls and for ApplyState alike. Going from layout
// 1 to 4 with one view keeps that view in its cell, creates a view for each free cell and raises
// ViewLayoutChanged once at the end.
int CViewTab::SetViewLayoutTypeInternal(int type)
{
    QVL_CHECK_PRECOND(IsValidLayoutType(type));
    int current = 1;
    GetViewLayoutType(&current);
    if (type == current)
        return qvl::STATUS_OK;
    // The grid must change before the rebuild, because PositionToIndex has to answer for the new
    // cells.
    m_layout->SetLayoutType(type);
    SHELL_LOG_DEBUG << "SetViewLayoutType: num = " << type;
    QVL_FORWARD_FAILURE(RebuildInCellOrder());
    // A position with a negative index means that no cell is free. Each round must fill the cell
    // it was given, or the loop would get the same one again.
    for (QPoint cell = m_layout->FindFreeCellPosition(); m_layout->PositionToIndex(cell) >= 0;
         cell = m_layout->FindFreeCellPosition())
        QVL_FORWARD_FAILURE(CreateViewInCell(cell));
    FireViewLayoutChanged(nullptr);
    return qvl::STATUS_OK;
}

// Sorts the slots anew by the cell each widget has recorded. Views with indexes 0 and 2 and one
// without a cell become view, empty, view, view: gaps stay for CreateViewInCell, and views without
// a cell go to the end, kept but out of the grid's order.
int CViewTab::RebuildInCellOrder()
{
    std::vector<ViewSlot> taken;
    taken.swap(m_views);
    std::vector<ViewSlot> ordered;
    std::vector<ViewSlot> leftOver;
    std::vector<int> indexes;
    for (ViewSlot& slot : taken) {
        if (!slot)
            continue;
        QWidget* widget = nullptr;
        const int status = slot->GetWidget(&widget);
        if (status < 0) {
            // Nothing is lost: the list stays as it was before the rebuild.
            std::vector<ViewSlot> restored;
            for (ViewSlot& s : ordered)
                if (s)
                    restored.push_back(std::move(s));
            for (ViewSlot& s : leftOver)
                restored.push_back(std::move(s));
            // The slot that failed has not been moved yet, so it is still in this list. Slots
            // moved out earlier test as empty here and are skipped.
            for (ViewSlot& s : taken)
                if (s)
                    restored.push_back(std::move(s));
            m_views.swap(restored);
            QVL_FORWARD_FAILURE(status);
        }
        const int index = m_layout->PositionToIndex(RecordedCell(widget));
        if (index >= 0) {
            if (ordered.size() < static_cast<size_t>(index) + 1)
                ordered.resize(static_cast<size_t>(index) + 1);
            ordered[static_cast<size_t>(index)] = std::move(slot);
        } else {
            leftOver.push_back(std::move(slot));
        }
    }
    // Appended only now, when ordered has its full length; earlier they could take an index that
    // belongs to a cell.
    for (ViewSlot& slot : leftOver)
        ordered.push_back(std::move(slot));
    m_views.swap(ordered);
    return qvl::STATUS_OK;
}

// Fills one free cell with a new view. Nothing enters the grid or the list until the view has been
// created and has given its widget, so a failure up to there leaves the tab as it was.
int CViewTab::CreateViewInCell(const QPoint& cell)
{
    qvl::Ref<vk::IDataView> created;
    QVL_RETURN_FAIL_IF_FAILED(CreateEmptyView(&created));
    qvl::Ref<vk::IDataView10> view = qvl::QueryRef<vk::IDataView10>(created.Get());
    QVL_RETURN_FAIL_IF_NULL(view.Get());
    QWidget* widget = nullptr;
    QVL_RETURN_FAIL_IF_FAILED(view->GetWidget(&widget));
    m_layout->SetWidgetAt(widget, cell);
    RecordCell(widget, cell);
    const int index = m_layout->PositionToIndex(cell);
    // A view without a cell may sit at this index after the rebuild. It moves to the end of the
    // list, so that the slot matches the cell again and the view is not lost.
    if (index < GetViewsCount() && m_views[static_cast<size_t>(index)]) {
        ViewSlot moved = std::move(m_views[static_cast<size_t>(index)]);
        m_views[static_cast<size_t>(index)] = nullptr;
        m_views.push_back(std::move(moved));
    }
    StoreView(index, view.Get());
    FireViewAdded(view.Get());
    return qvl::STATUS_OK;
}

// --- active view ----------------------------------------------------------

int CViewTab::ChangeActiveView(qvl::IObject* view)
{
    const int from = SlotIndexOf(m_activeView.Get());
    const int to = SlotIndexOf(view);
    // Two equal indexes from 0 up mean the same view. Two times -1 prove nothing: the active view
    // may have just left the list while the new one is null, as when RemoveView takes the last
    // view, and that change must still go through.
    if (from == to &&
        (from >= 0 || viewtabs::SameObject(m_activeView.Get(), view) || (!m_activeView && view == nullptr)))
        return qvl::STATUS_OK;

    m_activeView = nullptr;
    qvl::Ref<vk::IDataView12> active = qvl::QueryRef<vk::IDataView12>(view);
    m_activeView = active.Get();
    if (m_activeView) {
        m_activeView.Connect(&vk::IDataView12::LayersSelected, this, &CViewTab::OnActiveViewLayersSelected);
        // The title watch is released before it moves on, so the tab follows the title of one view
        // at a time.
        m_titleWatch.ReleaseConnections();
        m_titleWatch = nullptr;
        m_titleWatch = active.Get();
        m_titleWatch.Connect(&vk::IDataView1::TitleChanged, this, &CViewTab::OnActiveViewTitleChanged);
    }
    if (m_layout)
        m_layout->SelectViewAt(to);
    FireViewActivated(active.Get());
    // GetTitle falls back on the active view, so a new active view can mean a new title.
    FireTitleChanged(nullptr);
    return qvl::STATUS_OK;
}

void CViewTab::OnActiveViewTitleChanged(qvl::NotifyData&) { FireTitleChanged(nullptr); }

// Compares slots first, so activating the active view again publishes nothing. During ApplyState
// the switch is made but not sent out.
int CViewTab::ActivateView(qvl::IObject* view)
{
    const int index = SlotIndexOf(view);
    if (SlotIndexOf(m_activeView.Get()) == index)
        return qvl::STATUS_OK;
    QVL_FORWARD_FAILURE(ChangeActiveView(view));
    if (m_applying)
        return qvl::STATUS_OK;
    return PublishTabState([index](vk::IViewTabState1* state) { state->SetActiveViewIndex(index); });
}

// Fails on a tab without views, after Activating has been raised, and m_active then stays false.
int CViewTab::Activate()
{
    if (m_active)
        return qvl::STATUS_OK;
    FireActivating(nullptr);
    qvl::Ref<qvl::IObject> main;
    QVL_FORWARD_FAILURE(GetMainView(main.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(main.Get());
    // The main view becomes the active one while m_active is still false. A state published from
    // here and delivered to this tab therefore stops in ApplyState after the layout and does not
    // touch the views.
    QVL_FORWARD_FAILURE(ActivateView(main.Get()));
    m_active = true;
    if (qvl::Ref<vk::IDataView> view = qvl::QueryRef<vk::IDataView>(main.Get()))
        view->Activate();
    FireActivated(nullptr);
    return qvl::STATUS_OK;
}

int CViewTab::Deactivate()
{
    if (!m_active)
        return qvl::STATUS_OK;
    FireDeactivating(nullptr);
    // Goes past ActivateView on purpose of the state: nothing is published, so the shared active
    // index stays as it was while this tab has no active view.
    QVL_FORWARD_FAILURE(ChangeActiveView(nullptr));
    m_active = false;
    qvl::Ref<qvl::IObject> main;
    GetMainView(main.OutParam());
    if (qvl::Ref<vk::IDataView> view = qvl::QueryRef<vk::IDataView>(main.Get()))
        view->Deactivate();
    FireDeactivated(nullptr);
    return qvl::STATUS_OK;
}

// --- title, colour, icon --------------------------------------------------

int CViewTab::SetTitle(const char* title)
{
    QVL_CHECK_PRECOND(title != nullptr);
    if (m_title == title)
        return qvl::STATUS_OK;
    m_title = title;
    FireTitleChanged(nullptr);
    return qvl::STATUS_OK;
}

// The tab's own title comes first, then that of the active view, then that of the main view. A
// view without a title, or with an empty one, gives a failure and not an empty string.
int CViewTab::GetTitle(qvl::IString** out)
{
    if (!m_title.empty()) {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        qvl::Ref<qvl::IStringFactory> strings = shellcore::Import<qvl::IStringFactory>("StringFactory");
        QVL_RETURN_FAIL_IF_NULL(strings.Get());
        return strings->CreateString(m_title.c_str(), out);
    }
    qvl::Ref<qvl::IObject> view(m_activeView.Get());
    if (!view)
        GetMainView(view.OutParam());
    qvl::Ref<vk::IDataView1> titled = qvl::QueryRef<vk::IDataView1>(view.Get());
    qvl::Ref<qvl::IString> title;
    if (!titled || titled->GetTitle(title.OutParam()) < 0 || !title || title->GetString() == nullptr ||
        title->GetString()[0] == '\0')
        return qvl::STATUS_FAIL;
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = title.Detach();
    return qvl::STATUS_OK;
}

// Differences below 0.0001 in all three parts count as no change. The comparison is with the
// stored colour, so small steps add up: from 0.5, a call with 0.50006 is ignored and one with
// 0.50012 is stored.
int CViewTab::SetColor(double red, double green, double blue)
{
    const double wanted[3] = {red, green, blue};
    bool differs = false;
    for (int i = 0; i < 3; ++i)
        differs = differs || std::fabs(wanted[i] - m_color[i]) >= 1e-4;
    if (!differs)
        return qvl::STATUS_OK;
    for (int i = 0; i < 3; ++i)
        m_color[i] = wanted[i];
    FireColorChanged(nullptr);
    return qvl::STATUS_OK;
}

int CViewTab::GetColor(double* red, double* green, double* blue)
{
    QVL_CHECK_PRECOND(red != nullptr && green != nullptr && blue != nullptr);
    *red = m_color[0];
    *green = m_color[1];
    *blue = m_color[2];
    return qvl::STATUS_OK;
}

int CViewTab::SetIconType(int type)
{
    if (type == m_iconType)
        return qvl::STATUS_OK;
    m_iconType = type;
    qvl::Ref<qvl::IVariant> variant;
    // Without the factory the variant stays null and the event is still raised; listeners can then
    // ask GetIconType.
    if (qvl::Ref<qvl::IVariantFactory> variants = shellcore::Import<qvl::IVariantFactory>("VariantFactory"))
        variants->CreateInt(type, variant.OutParam());
    FireIconTypeChanged(variant.Get());
    return qvl::STATUS_OK;
}

int CViewTab::GetIconType(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_iconType;
    return qvl::STATUS_OK;
}

// --- toolbars -------------------------------------------------------------

int CViewTab::AddToolbar(int area, const char*, const char*, int weight, QWidget* widget, vk::IToolbar** out)
{
    // A refused toolbar is left where it was: the handle that would delete it
    // is only made once the widget stands in its area.
    QWidget* areas[] = {m_bottomLeft.data(), m_bottomRight.data(), m_topLeft.data(), m_topRight.data()};
    // Areas 0 and 1 are bottom left and right, 2 and 3 top left and right. The check must come
    // before the array is indexed.
    if (area < 0 || area > 3)
        return qvl::STATUS_FAIL;
    QVL_FORWARD_FAILURE(InsertToolbar(areas[area], weight, widget));
    qvl::Ref<CToolbarTemp> toolbar(new CToolbarTemp(widget));
    // The caller gets a reference of its own and must keep it as long as the tool bar is to stay,
    // because the local one ends with this method.
    if (out != nullptr)
        *out = qvl::Ref<vk::IToolbar>(toolbar.Get()).Detach();
    return qvl::STATUS_OK;
}

// Keeps the area sorted from heavy to light. The first lighter tool bar marks the place, so equal
// weights stay in the order added: 30 inserted into 50, 30, 10 gets index 2, and a weight of 5
// goes to the end.
int CViewTab::InsertToolbar(QWidget* area, int weight, QWidget* widget)
{
    QVL_RETURN_EPOINTER_IF_NULL(widget);
    QVL_RETURN_EPOINTER_IF_NULL(area);
    auto* row = qobject_cast<QBoxLayout*>(area->layout());
    QVL_RETURN_EPOINTER_IF_NULL(row);
    int index = row->count();
    for (int i = 0; i < row->count(); ++i) {
        QWidget* placed = row->itemAt(i)->widget();
        if (placed != nullptr && placed->property("weight").toInt() < weight) {
            index = i;
            break;
        }
    }
    // Later insertions compare against this property, so it has to be set on every tool bar placed
    // here.
    widget->setProperty("weight", weight);
    row->insertWidget(index, widget, 0);
    return qvl::STATUS_OK;
}

// --- relays ---------------------------------------------------------------

void CViewTab::OnViewLockModeChanged(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataView10> view = qvl::QueryRef<vk::IDataView10>(data.sender);
    QVL_ASSERT_AND_RETURN_IF_NULL(view.Get());
    FireViewLockModeChanged(view.Get());
}

// Turns a view's layer event into the tab's own: sender and layer are packed into one message,
// since the tab's event has room for a single argument. The member pointer chooses which event
// goes out.
void CViewTab::RelayLayerEvent(qvl::NotifyData& data, void (CViewTab::*fire)(qvl::IObject*))
{
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(data.argument);
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.sender);
    QVL_ASSERT_AND_RETURN_IF(!layer || !view);
    qvl::Ref<qvl::IObject> message = viewtabs::MakeLayerMessage(view.Get(), layer.Get());
    (this->*fire)(message.Get());
}

void CViewTab::OnViewLayerAdded(qvl::NotifyData& data) { RelayLayerEvent(data, &CViewTab::FireViewLayerAdded); }

void CViewTab::OnViewLayerDeleted(qvl::NotifyData& data) { RelayLayerEvent(data, &CViewTab::FireViewLayerDeleted); }

void CViewTab::OnViewLayerMoved(qvl::NotifyData& data) { RelayLayerEvent(data, &CViewTab::FireViewLayerMoved); }

// --- tab state and cooperative state ---------------------------------------

int CViewTab::GetState(vk::IViewTabState** out)
{
    qvl::Ref<qvl::IObject> copy;
    QVL_FORWARD_FAILURE(m_state->Clone(copy.OutParam()));
    qvl::Ref<vk::IViewTabState> state = qvl::QueryRef<vk::IViewTabState>(copy.Get());
    QVL_RETURN_FAIL_IF_NULL(state.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = state.Detach();
    return qvl::STATUS_OK;
}

// Stores nothing: the state is written as text and raised as StateChanged. It takes effect when
// that text reaches SetCooperativeState.
int CViewTab::SetState(vk::IViewTabState* state)
{
    qvl::Ref<qvl::ISerializerFactory> serializers = shellcore::Import<qvl::ISerializerFactory>("SerializerFactory");
    qvl::Ref<qvl::IString> text;
    QVL_FORWARD_FAILURE(QVLSerializerUtils::SerializeToString(state, serializers.Get(), text.OutParam()));
    FireStateChanged(text.Get());
    return qvl::STATUS_OK;
}

// Changes a fresh clone and sends it whole, so the fields that the callback leaves alone travel
// with their current values. m_state is replaced only in ApplyState; if sending fails, it still
// holds the previous state.
int CViewTab::PublishTabState(const std::function<void(vk::IViewTabState1*)>& change)
{
    qvl::Ref<vk::IViewTabState> state;
    QVL_FORWARD_FAILURE(GetState(state.OutParam()));
    qvl::Ref<vk::IViewTabState1> state1 = qvl::QueryRef<vk::IViewTabState1>(state.Get());
    QVL_RETURN_FAIL_IF_NULL(state1.Get());
    change(state1.Get());
    return SetState(state1.Get());
}

void CViewTab::OnOwnStateChanged(qvl::NotifyData& data) { SetCooperativeState(data); }

// A selected cell does not switch the view here; it only publishes the index, and the switch
// follows when the state is applied. A cell without a view is published too, and ApplyState then
// finds no view and leaves an active tab without an active one.
void CViewTab::OnViewSelected(const QPoint& cell)
{
    const int index = m_layout->PositionToIndex(cell);
    qvl::Ref<qvl::IObject> view;
    if (index >= 0 && index < GetViewsCount())
        view = m_views[static_cast<size_t>(index)].Get();
    if (qvl::Ref<vk::IDataView10> lockable = qvl::QueryRef<vk::IDataView10>(view.Get())) {
        bool locked = false;
        const int status = lockable->GetLockMode(&locked);
        if (status < 0) {
            QVL_CHECK_LINE_("QVL_FORWARD_FAILURE", __FILE__, __LINE__);
            return;
        }
        // A locked view ignores the selection, so nothing is sent.
        if (locked)
            return;
    }
    if (m_applying)
        return;
    PublishTabState([index](vk::IViewTabState1* state) { state->SetActiveViewIndex(index); });
}

// Raises both layer events with the same message, then shares the selection. Layers are sent as
// positions within their view, because the state travels as text and cannot carry the objects.
void CViewTab::OnActiveViewLayersSelected(qvl::NotifyData& data)
{
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.sender);
    qvl::Ref<vk::IDataViewLayerMessage1> message = qvl::QueryRef<vk::IDataViewLayerMessage1>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(message.Get());
    FireLayerSelected(message.Get());
    FireLayersSelected(message.Get());
    // The events above go out during ApplyState as well; only the publishing is held back, or a
    // selection applied from a state would be sent out again.
    if (m_applying)
        return;
    const int index = ViewUtils::GetDataViewIndex(this, view.Get());
    if (index < 0)
        return;
    qvl::Ref<qvl::ICollection2> layers;
    message->GetLayers(layers.OutParam());
    qvl::Ref<qvl::ICollectionFactory> collections = shellcore::Import<qvl::ICollectionFactory>("Collection");
    QVL_ASSERT_AND_RETURN_IF_NULL(collections.Get());
    qvl::Ref<qvl::ICollection> indexes;
    QVL_ASSERT_AND_RETURN_IF_FAILED(collections->CreateCollection(indexes.OutParam()));
    qvl::Ref<qvl::IVariantFactory> variants = shellcore::Import<qvl::IVariantFactory>("VariantFactory");
    // No state goes out when the layers have no indexes or the list is empty.
    if (!GetLayersIndexes(view.Get(), layers.Get(), variants.Get(), indexes.Get()) || indexes->GetCount() == 0)
        return;
    PublishTabState([&](vk::IViewTabState1* state) {
        state->SetActiveViewIndex(index);
        state->SetSelectedLayers(index, indexes.Get());
    });
}

// Reads a state text and applies it. The mutex is held until ApplyState returns, so states are
// applied one after another; m_applying matters here too, because a state published meanwhile
// could come straight back to this method with the mutex still held.
void CViewTab::SetCooperativeState(const qvl::NotifyData& notification)
{
    QMutexLocker lock(&m_stateMutex);
    qvl::Ref<qvl::IString> text = qvl::QueryRef<qvl::IString>(notification.argument);
    QVL_ASSERT_AND_RETURN_IF(!text || text->GetString() == nullptr);
    // An empty text is ignored quietly, while a missing one is caught by the assertion above.
    if (text->GetString()[0] == '\0')
        return;
    // A text from another station is read only as a tab state, through the
    // tab state factory: it never chooses the class that rebuilds it.
    qvl::Ref<CViewTabStateFactory> factory;
    CViewTabStateFactory::GetInstance(&factory);
    qvl::Ref<qvl::IObject> object;
    QVL_ASSERT_AND_RETURN_IF_FAILED(statesupport::ReadStateText(
        text.Get(), vk::kViewTabStateSerId, static_cast<qvl::IDeserializable*>(factory.Get()), object.OutParam()));
    qvl::Ref<vk::IViewTabState> state = qvl::QueryRef<vk::IViewTabState>(object.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(state.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(ApplyState(state.Get()));
}

// Carries out a state in steps that build on each other: layout first, since it creates the views,
// then the active view, then its selected layers. An inactive tab takes over only the layout.
int CViewTab::ApplyState(vk::IViewTabState* state)
{
    QVL_CHECK_PRECOND(state != nullptr);
    m_applying = true;
    // The destructor clears the flag on every return below, failures included; left set, it would
    // stop the tab from publishing for good.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_applying};

    qvl::Ref<vk::IViewTabState1> state1 = qvl::QueryRef<vk::IViewTabState1>(state);
    QVL_RETURN_FAIL_IF_NULL(state1.Get());
    int layoutType = 1;
    QVL_FORWARD_FAILURE(state1->GetViewLayoutType(&layoutType));
    // A state from another station names one of the tab's layouts or is
    // refused whole: the tab keeps its previous state.
    QVL_CHECK_PRECOND(IsValidLayoutType(layoutType));
    // Replaced before the steps that may end early, so the next GetState starts from the whole
    // state even if the tab is inactive.
    m_state = state1;
    QVL_FORWARD_FAILURE(SetViewLayoutTypeInternal(layoutType));
    if (!m_active)
        return qvl::STATUS_OK;

    int activeIndex = -1;
    state1->GetActiveViewIndex(&activeIndex);
    qvl::Ref<qvl::IObject> view;
    // An index outside the list gives a null view, and ChangeActiveView then clears the active
    // one.
    if (activeIndex >= 0 && activeIndex < GetViewsCount())
        view = m_views[static_cast<size_t>(activeIndex)].Get();
    ChangeActiveView(view.Get());
    if (!m_activeView)
        return qvl::STATUS_OK;

    int selectedView = -1;
    qvl::Ref<qvl::ICollection> indexes;
    state1->GetSelectedLayers(&selectedView, indexes.OutParam());
    const int count = indexes ? indexes->GetCount() : 0;
    // The selection must belong to the view just made active. With active view 1, a selection for
    // view 0 is left alone, but an empty one for view 1 goes on and hands SelectLayers an empty
    // collection.
    if ((count == 0 && selectedView < 0) || selectedView != activeIndex)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::ICollection> layers;
    if (m_activeView->GetLayers(layers.OutParam()) < 0 || !layers)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::ICollectionFactory> collections = shellcore::Import<qvl::ICollectionFactory>("Collection");
    QVL_RETURN_FAIL_IF_NULL(collections.Get());
    qvl::Ref<qvl::ICollection> selection;
    QVL_FORWARD_FAILURE(collections->CreateCollection(selection.OutParam()));
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IVariant> item = indexes->GetItemRef<qvl::IVariant>(i);
        QVL_RETURN_FAIL_IF_NULL(item.Get());
        int layerIndex = -1;
        QVL_FORWARD_FAILURE(item->GetInt(&layerIndex));
        // The view here may hold fewer layers than the state expects: with three layers, the
        // indexes 0, 2 and 5 select the first and the third, and 5 is skipped.
        if (layerIndex < 0 || layerIndex >= layers->GetCount())
            continue;
        qvl::Ref<qvl::IObject> layer;
        layers->GetItem(layerIndex, layer.OutParam());
        if (layer)
            selection->Add(layer.Get());
    }
    m_activeView->SelectLayers(selection.Get(), true);
    return qvl::STATUS_OK;
}
