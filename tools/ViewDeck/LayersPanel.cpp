/*
 * Keeps a table of a data view's layers and the view's own layer selection in step, in both
 * directions. A change made in the table runs through OnSelectionChanged and GetSelectedLayers
 * into the state of the view's tab; a notification from the view runs through OnLayersChanged,
 * which refreshes the model and selects the rows anew. m_updating is set while code selects rows,
 * so that the second path does not start the first. Rows run opposite to the view's layer indexes,
 * so both directions convert with the layer count. The view may go before the panel, so code that
 * needs it locks it first.
 */
#include "LayersPanel.h"

#include "ViewDeckImports.h"

#include <QSliderDelegate.h>
#include <ViewUtils.h>

#include <qvl/Result.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IViewStates.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace {

// The panel's check lines name it, and the line of each check, as their
// readers know them.
const char* const kFile = "Src/CLayersPanel";
// Fixed numbers instead of __LINE__, so that edits to this file do not shift them in the check
// output.
constexpr int kLockReadLine = 86;
constexpr int kNoOutLine = 128;
constexpr int kCollectionLine = 131;
constexpr int kLayersFailedLine = 140;
constexpr int kNoLayersLine = 141;
constexpr int kNoItemLine = 156;
constexpr int kAddFailedLine = 158;
constexpr int kDeleteLine = 170;
constexpr int kDownLine = 186;
constexpr int kUpLine = 202;
constexpr int kLayerCountLine = 239;
constexpr int kSelectedFailedLine = 243;
constexpr int kNoSelectedLine = 244;
constexpr int kViewNotInTabLine = 259;
constexpr int kLayerNotInViewLine = 271;

// The text is translated in the CLayersPanel context. The parent owns the button, so no caller
// deletes it.
QToolButton* NewButton(QWidget* parent, const char* name, const char* text, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QCoreApplication::translate("CLayersPanel", text));
    // The shell's icons, registered before any plug-in builds its widgets.
    button->setIcon(QIcon(icon));
    return button;
}

}  // namespace

// Builds the widgets, then the model, then the subscriptions, and fills the table last, since the
// handlers used for that need all three.
CLayersPanel::CLayersPanel(vk::IDataView12* view, QWidget* parent) : QWidget(parent)
{
    // Set before the Connect calls below, which subscribe through this reference.
    m_view = view;
    m_updating = false;

    if (objectName().isEmpty())
        setObjectName("CLayersPanel");
    resize(293, 116);
    setWindowTitle(QCoreApplication::translate("CLayersPanel", "CLayersPanel"));
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_table = new QTableView(this);
    m_table->setObjectName("tableView");
    layout->addWidget(m_table);
    auto* buttons = new QVBoxLayout();
    buttons->setObjectName("verticalLayout_3");
    buttons->setSpacing(6);
    m_up = NewButton(this, "toolButtonMoveLayerUp", "Up", ":/VKServerMainFrame/Resources/up.png");
    m_down = NewButton(this, "toolButtonMoveLayerDown", "Down", ":/VKServerMainFrame/Resources/down.png");
    m_delete = NewButton(this, "toolButtonDeleteLayer", "Del", ":/VKServerMainFrame/Resources/delete.png");
    buttons->addWidget(m_up);
    buttons->addWidget(m_down);
    buttons->addWidget(m_delete);
    layout->addLayout(buttons);

    m_model = new CDataViewLayersModel(view);
    m_table->setModel(m_model.data());
    m_table->setShowGrid(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // setModel gives the table a new selection model, so this connection has to come after it;
    // made earlier, it would stay on the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CLayersPanel::OnSelectionChanged);
    QHeaderView* header = m_table->horizontalHeader();
    // The header has these sections only once the model is set. Column 2 takes the width the
    // others leave.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    // The table owns the delegate; the panel keeps no reference to it.
    m_table->setItemDelegateForColumn(CDataViewLayersModel::COLUMN_OPACITY, new QSliderDelegate(0, 100, m_table));

    // A subscription that fails prints its check line and is passed over.
    const int mode = qvl::DELIVERY_OWNER_THREAD;
    // One handler serves all these changes: it reads the whole layer list again instead of
    // applying the single change, so it needs no details from the notification.
    for (auto operation : {&vk::IDataView2::LayerAdded, &vk::IDataView2::LayerDeleted, &vk::IDataView2::LayerMoved,
                           &vk::IDataView2::LayerShowed, &vk::IDataView2::LayerHidden, &vk::IDataView2::LayerActivated,
                           &vk::IDataView2::LayerDeactivated})
        m_view.Connect<vk::IDataView2>(operation, this, &CLayersPanel::OnLayersChanged, mode);
    m_view.Connect<vk::IDataView12>(&vk::IDataView12::LayersSelected, this, &CLayersPanel::OnLayersChanged, mode);
    m_view.Connect<vk::IDataView2>(&vk::IDataView2::LayerDeselected, this, &CLayersPanel::OnLayersChanged, mode);
    m_view.Connect<vk::IDataView1>(&vk::IDataView1::TitleChanged, this, &CLayersPanel::OnViewTitleChanged, mode);
    m_view.Connect<vk::IDataView2>(&vk::IDataView2::LayersLockedChanged, this, &CLayersPanel::OnLayersLockedChanged,
                                   mode);

    connect(m_delete, &QToolButton::pressed, this, &CLayersPanel::onLayerDelete);
    connect(m_down, &QToolButton::pressed, this, &CLayersPanel::onLayerDown);
    connect(m_up, &QToolButton::pressed, this, &CLayersPanel::onLayerUp);

    // The handler does not look at its argument, so an empty notification is enough for the first
    // fill and for taking over the view's present selection.
    qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
    OnLayersChanged(none);
    UpdateLockState();
}

CLayersPanel::~CLayersPanel()
{
    // Cleared first: a handler reached during the rest of the teardown finds no view and returns.
    m_view = nullptr;
    // The table may still ask the model while it goes.
    m_table->setModel(nullptr);
    // The model is created here without passing a parent, and a QPointer does not delete what it
    // points to. If the model has already gone, data() gives null, which delete accepts.
    delete m_model.data();
}

// Translates the selected rows into layers of the view's present list. The out pointer is written
// only on success, and the caller takes over that reference. No selected row, or a view that has
// gone, still gives an empty collection and success.
int CLayersPanel::GetSelectedLayers(qvl::ICollection** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, kNoOutLine);
    qvl::Ref<qvl::ICollection> collection;
    qvl::Ref<qvl::ICollectionFactory> factory = viewdeck::Collections();
    // A collection the factory cannot make, for want of the factory or of
    // memory, is one failed creation.
    QVL_FORWARD_FAILURE_AT(factory ? factory->CreateCollection(collection.OutParam()) : qvl::STATUS_NULL_POINTER, kFile,
                           kCollectionLine);
    QVL_RETURN_EPOINTER_IF_NULL_AT(collection, kFile, kCollectionLine);
    qvl::Ref<vk::IDataView12> view = m_view.Lock();
    if (view) {
        qvl::Ref<qvl::ICollection> layers;
        QVL_FORWARD_FAILURE_AT(view->GetLayers(layers.OutParam()), kFile, kLayersFailedLine);
        QVL_RETURN_EPOINTER_IF_NULL_AT(layers, kFile, kNoLayersLine);
        const int count = layers->GetCount();
        // selectedIndexes returns one index per selected cell, so a selected row turns up once for
        // each column; the set lets its layer in once.
        std::set<int> taken;
        for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes()) {
            const int row = index.row();
            // A row at or past the count can occur while the table still shows layers that the
            // view has already dropped.
            if (row < 0 || taken.count(row) != 0 || row >= count)
                continue;
            qvl::Ref<qvl::IObject> item;
            // The top row shows the last layer: with 5 layers, row 0 is layer 4 and row 4 is layer
            // 0.
            layers->GetItem(count - 1 - row, item.OutParam());
            QVL_RETURN_EPOINTER_IF_NULL_AT(item, kFile, kNoItemLine);
            QVL_FORWARD_FAILURE_AT(collection->Add(item.Get()), kFile, kAddFailedLine);
            taken.insert(row);
        }
    }
    *out = collection.Detach();
    return qvl::STATUS_OK;
}

// Writes the table's selection to the tab's state or, if the table was emptied while the view has
// layers, selects the view's own layers again. Both cases need the layers' positions, so they
// share the loop and part after it.
void CLayersPanel::OnSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // SelectRowsOfLayers is changing rows one by one; its half-finished selections must not be
    // written to the tab.
    if (m_updating)
        return;
    qvl::Ref<qvl::ICollection> layers;
    if (GetSelectedLayers(layers.OutParam()) < 0 || !layers)
        return;
    bool restore = false;
    int layerCount = 0;
    if (layers->GetCount() == 0) {
        // The table may not stay empty while the view has layers: show the
        // view's own selection again.
        qvl::Ref<vk::IDataView12> view = m_view.Lock();
        if (!view)
            return;
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayersCount(&layerCount), kFile, kLayerCountLine);
        if (layerCount == 0)
            return;
        layers.Reset();
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetSelectedLayers(layers.OutParam()), kFile, kSelectedFailedLine);
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(layers, kFile, kNoSelectedLine);
        restore = true;
    }

    qvl::Ref<vk::IDataView12> view = m_view.Lock();
    if (!view)
        return;
    qvl::Ref<vk::IViewTabsArea> area;
    if (qvl::Ref<vk::IApplication> application = viewdeck::Application())
        application->GetViewTabsArea(area.OutParam());
    qvl::Ref<vk::IViewTab10> tab =
        qvl::QueryRef<vk::IViewTab10>(ViewUtils::FindViewTabOfDataView(area.Get(), view.Get()).Get());
    // Both the write and the restore below are reached only for a view in a tab that offers this
    // interface.
    if (!tab)
        return;
    const int viewIndex = ViewUtils::GetDataViewIndex(tab.Get(), view.Get());
    QVL_ASSERT_AND_RETURN_IF_AT(viewIndex < 0, kFile, kViewNotInTabLine);

    qvl::Ref<qvl::ICollection> indexes;
    qvl::Ref<qvl::ICollectionFactory> collections = viewdeck::Collections();
    qvl::Ref<qvl::IVariantFactory> variants = viewdeck::Variants();
    QVL_ASSERT_AND_RETURN_IF_AT(!collections || !variants, kFile, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(collections->CreateCollection(indexes.OutParam()), kFile, __LINE__);
    // The positions are kept twice: as variants for the tab's state and as plain numbers for
    // selecting rows.
    std::vector<int> positions;
    for (int i = 0; i < layers->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        layers->GetItem(i, item.OutParam());
        qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(item.Get());
        const int position = ViewUtils::GetLayerIndex(view.Get(), layer.Get());
        // One layer that the view does not know ends the whole update, so the tab does not receive
        // part of a selection.
        QVL_ASSERT_AND_RETURN_IF_AT(position < 0, kFile, kLayerNotInViewLine);
        qvl::Ref<qvl::IVariant> number;
        variants->CreateInt(position, number.OutParam());
        indexes->Add(number.Get());
        positions.push_back(position);
    }

    // layerCount is filled only on the restore path, the one place that uses it. The tab is not
    // written, as the view's selection has not changed.
    if (restore) {
        SelectRowsOfLayers(positions, layerCount);
        return;
    }
    qvl::Ref<vk::IViewTabState> state;
    tab->GetState(state.OutParam());
    qvl::Ref<vk::IViewTabState1> editable = qvl::QueryRef<vk::IViewTabState1>(state.Get());
    if (!editable)
        return;
    // Selecting a layer in the panel also makes its view the active one of the tab.
    editable->SetActiveViewIndex(viewIndex);
    editable->SetSelectedLayers(viewIndex, indexes.Get());
    tab->SetState(editable.Get());
}

void CLayersPanel::OnLayersChanged(qvl::NotifyData&)
{
    // The refresh comes before the selection: SelectRowsOfLayers works out rows from the view's
    // current layer count, and the model must have those rows by then.
    if (m_model)
        m_model->Refresh();
    SyncSelectionFromView();
}

void CLayersPanel::OnViewTitleChanged(qvl::NotifyData&)
{
    if (m_model)
        m_model->Refresh();
}

void CLayersPanel::OnLayersLockedChanged(qvl::NotifyData&) { UpdateLockState(); }

void CLayersPanel::UpdateLockState()
{
    qvl::Ref<vk::IDataView12> view = m_view.Lock();
    if (!view)
        return;
    bool locked = false;
    // A failed read leaves the widgets as they are instead of taking the view for unlocked.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayersLocked(&locked), kFile, kLockReadLine);
    // The casts give the braced list a single element type; from the mixed pointer types the
    // compiler could not deduce one.
    for (QWidget* widget : {static_cast<QWidget*>(m_table), static_cast<QWidget*>(m_delete),
                            static_cast<QWidget*>(m_up), static_cast<QWidget*>(m_down)})
        widget->setEnabled(!locked);
}

// The counterpart of OnSelectionChanged, from the view to the table. If the view gives no
// collection, LayerIndexesOf returns no positions and the table ends up with nothing selected.
void CLayersPanel::SyncSelectionFromView()
{
    qvl::Ref<vk::IDataView12> view = m_view.Lock();
    if (!view)
        return;
    qvl::Ref<qvl::ICollection> selected;
    view->GetSelectedLayers(selected.OutParam());
    int count = 0;
    const std::vector<int> positions = LayerIndexesOf(selected.Get(), &count);
    SelectRowsOfLayers(positions, count);
}

// Finds the index of each selected layer in the view's list and passes the list's length back in
// count, which the caller needs to turn indexes into rows. The count is 0 when the list cannot be
// read.
std::vector<int> CLayersPanel::LayerIndexesOf(qvl::ICollection* selected, int* count)
{
    std::vector<int> positions;
    *count = 0;
    qvl::Ref<vk::IDataView12> view = m_view.Lock();
    qvl::Ref<qvl::ICollection> layers;
    if (!view || selected == nullptr || view->GetLayers(layers.OutParam()) < 0 || !layers)
        return positions;
    *count = layers->GetCount();
    for (int i = 0; i < selected->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> chosen;
        selected->GetItem(i, chosen.OutParam());
        for (int j = 0; j < *count; ++j) {
            qvl::Ref<qvl::IObject> item;
            layers->GetItem(j, item.OutParam());
            // Layers are matched by object pointer, so both collections must hand out the same
            // object for a layer. A selected layer that is not in the list adds nothing.
            if (item && item.Get() == chosen.Get())
                positions.push_back(j);
        }
    }
    return positions;
}

// Replaces the table's selection. Positions are indexes in the view's list and count is its
// length: with count 5, positions 4 and 1 select rows 0 and 3.
void CLayersPanel::SelectRowsOfLayers(const std::vector<int>& positions, int count)
{
    m_updating = true;
    QItemSelectionModel* selection = m_table->selectionModel();
    // selectedIndexes returns its own list, so deselecting inside the loop does not disturb the
    // iteration.
    for (const QModelIndex& index : selection->selectedIndexes())
        selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    for (int position : positions)
        selection->select(m_model->index(count - 1 - position, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The selection model signals from within select, so the handler has already run for both
    // loops, with the flag set, when it is cleared here.
    m_updating = false;
    const bool single = positions.size() == 1;
    m_up->setEnabled(single);
    m_down->setEnabled(single);
}

void CLayersPanel::onLayerUp() { MoveSelectedLayer(true, kUpLine); }

void CLayersPanel::onLayerDown() { MoveSelectedLayer(false, kDownLine); }

// Takes the layer from the table's rows, not from the view's selection. checkLine shows in the
// check output which of the two buttons a failure came from.
void CLayersPanel::MoveSelectedLayer(bool up, int checkLine)
{
    qvl::Ref<qvl::ICollection> layers;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(GetSelectedLayers(layers.OutParam()), kFile, checkLine);
    qvl::Ref<vk::IDataView12> view = m_view.Lock();
    // The count is tested here again and not left to the buttons' enabled state: with no layer or
    // several, nothing moves.
    if (!view || layers->GetCount() != 1)
        return;
    qvl::Ref<qvl::IObject> item;
    layers->GetItem(0, item.OutParam());
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(item.Get());
    // The table follows through the view's "LayerMoved".
    if (up)
        view->MoveLayerUp(layer.Get());
    else
        view->MoveLayerDown(layer.Get());
}

void CLayersPanel::onLayerDelete()
{
    qvl::Ref<qvl::ICollection> layers;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(GetSelectedLayers(layers.OutParam()), kFile, kDeleteLine);
    qvl::Ref<vk::IDataView12> view = m_view.Lock();
    if (!view || layers->GetCount() == 0)
        return;
    // The rows are not touched here; they go when the view's "LayerDeleted" brings a refresh.
    view->RemoveLayers(layers.Get(), true);
}
