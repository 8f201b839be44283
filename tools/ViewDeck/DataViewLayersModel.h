// The table behind the "Layers" panel: one row per layer of a data view, the
// top layer first, with visibility, active state, title and opacity in per
// cent. It keeps no copy of the layers: every call asks the view again.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/client/IDataView.h>

#include <QAbstractTableModel>

class CDataViewLayersModel : public QAbstractTableModel {
public:
    enum Column { COLUMN_VISIBLE = 0, COLUMN_ACTIVE = 1, COLUMN_TITLE = 2, COLUMN_OPACITY = 3, COLUMN_COUNT = 4 };

    explicit CDataViewLayersModel(vk::IDataView2* view);
    ~CDataViewLayersModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The layer shown in a row; null when there is none.
    qvl::Ref<vk::IDataViewLayer> LayerAtRow(int row) const;

    // Opacity byte and per cent, each truncated from the other (50 per cent
    // stores 127, which shows as 49); a per cent outside 0 to 100 is held
    // at its end, where its byte would wrap round to another opacity.
    static int OpacityToPercent(int opacity);
    static int PercentToOpacity(int percent);

    // Lets the table re-read every row and cell.
    void Refresh() { emit layoutChanged(); }

private:
    qvl::WeakRef<vk::IDataView2> m_view;
};
