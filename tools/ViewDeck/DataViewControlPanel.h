// The "Display" panel: how one data view is presented. Stereo on or off, the
// stereo mode, the exchange of the left and right frames, the stereo frame
// distance, full-screen stereo, the frame shown while stereo is off and the
// frame rate; and the same settings, with the canvas scale and shift, in the
// application's View menu.
#pragma once

#include "Zooms.h"

#include <qvl/helpers/NotifyRef.h>
#include <vk/client/IDataView.h>

#include <QAction>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QWidget>

#include <vector>

class QActionGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class QSliderEx;

class DataViewControlPanel : public QWidget {
    Q_OBJECT
public:
    // The view modes offered, in the order of the combo box and the menu.
    struct ModeEntry {
        const char* label;
        int mode;
    };
    static const std::vector<ModeEntry>& Modes();

    DataViewControlPanel(qvl::IObject* view, bool showStats, CZooms* zooms, QWidget* parent = nullptr);
    ~DataViewControlPanel() override;

    // Shows or hides the stereo switch, the swap switch and the "Stereo mode"
    // and "Mono mode" menu entries.
    void SetControlsVisible(bool visible);

    // Zoom in (+1) or out (-1) by the zoom steps.
    void ZoomStep(int steps);

    QComboBox* StereoModes() const { return m_comboModes; }
    QSliderEx* ShiftSlider() const { return m_shiftSlider; }
    QLabel* ShiftLabel() const { return m_shiftLabel; }
    QLabel* Warning() const { return m_warning; }
    QLabel* FpsValue() const { return m_fpsValue; }
    QGroupBox* StatsBox() const { return m_statsBox; }
    QAction* StereoAction() const { return m_actionStereo; }
    QAction* FullScreenAction() const { return m_actionFullScreen; }
    QAction* SwapAction() const { return m_actionSwap; }
    QAction* IncreaseShiftAction() const { return m_actionIncrease; }
    QAction* DecreaseShiftAction() const { return m_actionDecrease; }
    QMenu* StereoModeMenu() const { return m_stereoModeMenu.data(); }
    QMenu* MonoModeMenu() const { return m_monoMenu.data(); }
    QMenu* ScaleMenu() const { return m_scaleMenu.data(); }
    QAction* ResetShiftAction() const { return m_resetShift.data(); }
    QRadioButton* MonoButton(int option) const { return m_mono[option]; }

public slots:
    void onStereoToggled(bool isEnabled);
    void OnStereoModeChangedHere(int in_iComboboxIndex);
    void onAnaglyphToggle(bool in_bChecked);
    void onPassiveToggle(bool in_bChecked);
    void onActiveToggle(bool in_bChecked);
    void onHorAnamorphicToggle(bool in_bChecked);
    void onVertAnamorphicToggle(bool in_bChecked);
    void onSwapFramesChanged(bool checked);
    void onMonoLeftToggle(bool in_bChecked);
    void onMonoRightToggle(bool in_bChecked);
    void onMonoBothToggle(bool in_bChecked);
    void onToggleFullScreenStereo(bool checked);
    void onDecreaseStereoHorShift(bool checked);
    void onIncreaseStereoHorShift(bool checked);
    void onStereoHorShiftSliderChanged(int in_iValue);
    void onScaleFitPressed();
    void onScaleFillPressed();
    void onScalePresetPressed(float value);
    void onShiftResetPressed();

private:
    void BuildForm();
    int BuildMenuEntries();
    void ChooseMode(int mode);
    void ChooseMono(int option);
    void RefreshStereoControls();
    void RefreshFullScreenState();
    void RefreshScaleChecks();
    void RefreshLockState();
    void OnStereoEvent(qvl::NotifyData& data);
    void OnScaleEvent(qvl::NotifyData& data);
    void OnLockEvent(qvl::NotifyData& data);
    void OnFpsEvent(qvl::NotifyData& data);

    qvl::NotifyWeakRef<vk::IDataView11> m_view;
    qvl::Ref<CZooms> m_zooms;
    QMutex m_mutex;
    bool m_bGeForce = false;
    bool m_bUpdating = false;

    QAction* m_actionStereo = nullptr;
    QAction* m_actionFullScreen = nullptr;
    QAction* m_actionSwap = nullptr;
    QAction* m_actionIncrease = nullptr;
    QAction* m_actionDecrease = nullptr;
    QGroupBox* m_stereoBox = nullptr;
    QGroupBox* m_monoBox = nullptr;
    QGroupBox* m_statsBox = nullptr;
    QComboBox* m_comboModes = nullptr;
    QToolButton* m_swapButton = nullptr;
    QToolButton* m_stereoButton = nullptr;
    QToolButton* m_fullScreenButton = nullptr;
    QLabel* m_warning = nullptr;
    QSliderEx* m_shiftSlider = nullptr;
    QLabel* m_shiftLabel = nullptr;
    QRadioButton* m_mono[3] = {nullptr, nullptr, nullptr};
    QLabel* m_fpsValue = nullptr;

    QPointer<QMenu> m_stereoModeMenu;
    std::vector<QPointer<QAction>> m_modeActions;
    QPointer<QMenu> m_shiftMenu;
    QPointer<QMenu> m_monoMenu;
    std::vector<QPointer<QAction>> m_monoActions;
    QPointer<QMenu> m_scaleMenu;
    QPointer<QAction> m_resetShift;
    std::vector<QPointer<QAction>> m_ownMenuActions;
};
