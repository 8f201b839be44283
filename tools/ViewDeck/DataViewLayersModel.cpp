/*
 * Turns requests for table cells into calls on a data view and its layers. Reading and writing a
 * cell both lock the weak view reference first, then find the layer of the row through
 * LayerAtRow(), and only then look at column and role. Visibility and active state are read and
 * set through the view, title and opacity through the layer itself. The view's layer lock stops
 * opacity edits in two places, in the item flags and again when a value is stored.
 */
#include "DataViewLayersModel.h"

#include <qvl/Result.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IString.h>

#include <cmath>

namespace {

const char* const kError = "Error";
// The model's one check line names it and its line as their readers know them.
const char* const kFile = "Src/DataViewLayersModel";
constexpr int kNoViewLine = 279;
const int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

}  // namespace

// The weak reference does not keep the view alive, so a method that needs the view must lock it
// and cope with null. No Qt parent is passed on, which leaves deleting the model to its creator.
CDataViewLayersModel::CDataViewLayersModel(vk::IDataView2* view) : QAbstractTableModel(nullptr), m_view(view) {}

CDataViewLayersModel::~CDataViewLayersModel() { m_view = nullptr; }

// The mask keeps only the low byte, so the result stays within 0 to 100: 255 gives 100, 128 gives
// 50 (from 50.19), and 256 counts as 0.
int CDataViewLayersModel::OpacityToPercent(int opacity)
{
    // Truncated both ways, so the two conversions are not inverse: 50 per
    // cent stores 127, which shows as 49.
    return static_cast<int>(static_cast<float>(opacity & 0xFF) * 100.0f / 255.0f);
}

int CDataViewLayersModel::PercentToOpacity(int percent)
{
    // Without these two limits, 150 per cent would give 382, which setData() would cut to the byte
    // 126.
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    return static_cast<int>(static_cast<float>(percent) / 100.0f * 255.0f);
}

qvl::Ref<vk::IDataViewLayer> CDataViewLayersModel::LayerAtRow(int row) const
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    QVL_RETURN_NULL_IF_AT(!view, kFile, kNoViewLine);
    qvl::Ref<qvl::ICollection> layers;
    if (view->GetLayers(layers.OutParam()) < 0 || !layers)
        return qvl::Ref<vk::IDataViewLayer>();
    const int count = layers->GetCount();
    // The row may come from an index made before a layer was removed, so it is checked against the
    // collection just fetched and not against an earlier rowCount().
    if (row < 0 || row >= count)
        return qvl::Ref<vk::IDataViewLayer>();
    qvl::Ref<qvl::IObject> item;
    // Rows run against the order of the collection: with three layers, row 0 reads item 2 and row
    // 2 reads item 0.
    layers->GetItem(count - 1 - row, item.OutParam());
    return qvl::QueryRef<vk::IDataViewLayer>(item.Get());
}

int CDataViewLayersModel::rowCount(const QModelIndex&) const
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    int count = 0;
    // A view that is gone or cannot count its layers makes an empty table, so no rows are asked
    // for.
    if (!view || view->GetLayersCount(&count) < 0)
        return 0;
    return count;
}

int CDataViewLayersModel::columnCount(const QModelIndex&) const { return COLUMN_COUNT; }

QVariant CDataViewLayersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case COLUMN_VISIBLE:
        return QString("Vis");
    case COLUMN_ACTIVE:
        return QString("Act");
    case COLUMN_TITLE:
        return QString("Layer title");
    case COLUMN_OPACITY:
        return QString("Opacity");
    default:
        return QString(kError);
    }
}

QVariant CDataViewLayersModel::data(const QModelIndex& index, int role) const
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view)
        return QVariant();
    qvl::Ref<vk::IDataViewLayer> layer = LayerAtRow(index.row());
    if (!layer)
        return QString(kError);

    switch (index.column()) {
    case COLUMN_VISIBLE:
    case COLUMN_ACTIVE: {
        if (role == Qt::TextAlignmentRole)
            return kCentred;
        // The two check columns have no text; the empty answer for the display role leaves the
        // check box alone in its cell.
        if (role != Qt::CheckStateRole)
            return QVariant();
        bool on = false;
        const int status = index.column() == COLUMN_VISIBLE ? view->IsLayerVisible(layer.Get(), &on)
                                                            : view->IsLayerActive(layer.Get(), &on);
        if (status < 0)
            return QString(kError);
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case COLUMN_TITLE: {
        qvl::Ref<qvl::IString> title;
        if (layer->GetTitle(title.OutParam()) < 0 || !title || title->GetString() == nullptr)
            return QString(kError);
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(title->GetString());
        return QVariant();
    }
    case COLUMN_OPACITY: {
        if (role == Qt::TextAlignmentRole)
            return kCentred;
        if (role != Qt::DisplayRole)
            return QVariant();
        unsigned char opacity = 0;
        // A layer that cannot tell its opacity shows nothing rather than a
        // made-up number.
        if (layer->GetOpacity(&opacity) < 0)
            return QVariant();
        return OpacityToPercent(opacity);
    }
    default:
        return QString(kError);
    }
}

bool CDataViewLayersModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view)
        return false;
    qvl::Ref<vk::IDataViewLayer> layer = LayerAtRow(index.row());
    if (!layer)
        return false;

    const int column = index.column();
    if ((column == COLUMN_VISIBLE || column == COLUMN_ACTIVE) && role == Qt::CheckStateRole) {
        // Qt::Checked is 2, so a partly checked value of 1 switches the layer off.
        const bool on = value.toInt() == Qt::Checked;
        int status = 0;
        if (column == COLUMN_VISIBLE)
            status = view->SetLayerVisible(layer.Get(), on);
        else
            status = on ? view->ActivateLayer(layer.Get()) : view->DeactivateLayer(layer.Get());
        return status >= 0;
    }
    if (column == COLUMN_OPACITY && role == Qt::EditRole) {
        bool converted = false;
        const int percent = value.toInt(&converted);
        if (!converted)
            return false;
        // Checked here as well as in flags(), because code can call setData() directly without
        // going through an editor that respects the flags.
        bool locked = false;
        view->GetLayersLocked(&locked);
        if (locked)
            return false;
        layer->SetOpacity(static_cast<unsigned char>(PercentToOpacity(percent)));
        return true;
    }
    return false;
}

Qt::ItemFlags CDataViewLayersModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags base = QAbstractTableModel::flags(index);
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view)
        return base;
    switch (index.column()) {
    case COLUMN_VISIBLE:
    case COLUMN_ACTIVE:
        return base | Qt::ItemIsUserCheckable;
    case COLUMN_OPACITY: {
        bool locked = false;
        view->GetLayersLocked(&locked);
        // The lock affects opacity alone; the check boxes of the other two columns stay usable, as
        // they do in setData().
        return locked ? base : base | Qt::ItemIsEditable;
    }
    default:
        return base;
    }
}
