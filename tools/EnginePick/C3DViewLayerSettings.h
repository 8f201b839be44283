// The "3D Rendering" panel of one 3D model layer: a combo of the rendering
// engines whose factories accept the layer's model, showing the engine the
// layer uses now and switching the layer to the one the operator picks.
#pragma once

#include <QWidget>

#include <qvl/helpers/NotifyRef.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IDataView.h>

class QComboBox;
class QGroupBox;
class QVBoxLayout;

class C3DViewLayerSettings : public QWidget {
    Q_OBJECT
public:
    C3DViewLayerSettings(vk::IDataView2* view, vk::I3DModelDataViewLayer3* layer, QWidget* parent = nullptr);
    ~C3DViewLayerSettings() override;

    QComboBox* Engines() const;

private slots:
    void OnRenderingEngineChanged(int in_iIndex);

private:
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QGroupBox* groupBox_4 = nullptr;
        QVBoxLayout* verticalLayout_3 = nullptr;
        QComboBox* comboBoxRenderingEngines = nullptr;
        void SetupUi(QWidget* widget);
    };

    void UpdateSelectedEngine(qvl::NotifyData& data);
    void OnLayersLockedChanged(qvl::NotifyData& data);
    void SyncEngine();
    void SyncLocked();

    Form* m_pUi;
    qvl::NotifyWeakRef<vk::I3DModelDataViewLayer3> m_layer;
    qvl::NotifyWeakRef<vk::IDataView2> m_view;
    bool m_bUpdating = false;
};
