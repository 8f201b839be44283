// The "Zoom and Pan" tool bar of a view tab: a slider and a menu of preset
// percentages set the active view's scale, "Fit" and "Fill" fit or fill its
// content, a reset button puts the canvas back to scale 1 without shift, and
// a lock button locks the tab's views together. The label on the preset
// button follows every change of the view's scale, whoever makes it.
#pragma once

#include "ScaleSliderMapping.h"

#include <qvl/helpers/NotifyRef.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

#include <QWidget>

class QMenu;
class QSlider;
class QToolButton;

class CZoomPanToolbarWidget : public QWidget {
    Q_OBJECT
public:
    explicit CZoomPanToolbarWidget(vk::IViewTab* tab, QWidget* parent = nullptr);
    ~CZoomPanToolbarWidget() override;

    // The view the tool bar acts on; -7 for null.
    int SetView(vk::IDataView3* view);

    QSlider* ScaleSlider() const { return m_slider; }
    QToolButton* PresetsButton() const { return m_presetsButton; }
    QToolButton* LockButton() const { return m_lock; }
    QToolButton* FitButton() const { return m_fit; }
    QToolButton* FillButton() const { return m_fill; }
    QToolButton* ResetButton() const { return m_reset; }
    QMenu* PresetsMenu() const { return m_presets; }
    // The connections held on the view, for the checks that none is doubled.
    size_t ViewConnectionCount() const { return m_view.GetConnectionCount(); }

private slots:
    void onScaleSliderMoved(int value);
    void onScaleFitPressed();
    void onScaleFillPressed();
    void onScalePresetPressed(float value);
    void onResetPressed();
    void onLockViewsPressed(bool checked);

private:
    void OnScaleChanged(qvl::NotifyData& data);
    void UpdateScale();
    void SyncWithView();

    CScaleSliderMapping m_mapping{0.01, 100.0};
    bool m_updating = false;
    qvl::NotifyWeakRef<vk::IDataView3> m_view;
    qvl::WeakRef<vk::IViewTab2> m_tab;
    QToolButton* m_reset = nullptr;
    QToolButton* m_lock = nullptr;
    QToolButton* m_fit = nullptr;
    QToolButton* m_fill = nullptr;
    QSlider* m_slider = nullptr;
    QToolButton* m_presetsButton = nullptr;
    QMenu* m_presets = nullptr;
};
