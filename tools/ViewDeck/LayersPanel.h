// The "Layers" panel: the layers of one data view in a table, top layer
// first, with visibility, active state and opacity, moving the one selected
// layer up or down and deleting the selected layers. The table's selection
// and the view's layer selection follow each other through the view's tab.
#pragma once

#include "DataViewLayersModel.h"

#include <qvl/helpers/NotifyRef.h>
#include <vk/client/IDataView.h>

#include <QPointer>
#include <QWidget>

#include <vector>

class QItemSelection;
class QTableView;
class QToolButton;

class CLayersPanel : public QWidget {
    Q_OBJECT
public:
    explicit CLayersPanel(vk::IDataView12* view, QWidget* parent = nullptr);
    ~CLayersPanel() override;

    // A new collection of the layers whose rows are selected.
    int GetSelectedLayers(qvl::ICollection** out);

    QTableView* Table() const { return m_table; }
    CDataViewLayersModel* Model() const { return m_model.data(); }

private slots:
    void onLayerDelete();
    void onLayerDown();
    void onLayerUp();

private:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnLayersChanged(qvl::NotifyData& data);
    void OnViewTitleChanged(qvl::NotifyData& data);
    void OnLayersLockedChanged(qvl::NotifyData& data);
    void MoveSelectedLayer(bool up, int checkLine);
    void UpdateLockState();
    void SyncSelectionFromView();
    std::vector<int> LayerIndexesOf(qvl::ICollection* selected, int* count);
    void SelectRowsOfLayers(const std::vector<int>& positions, int count);

    QTableView* m_table = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_delete = nullptr;
    QPointer<CDataViewLayersModel> m_model;
    qvl::NotifyWeakRef<vk::IDataView12> m_view;
    bool m_updating = false;
};
