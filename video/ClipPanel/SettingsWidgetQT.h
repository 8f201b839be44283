// The "Video Source" panel: how a stereo movie is laid out (split type and
// frames shift) and how it plays (Round, Half Time, rate), as the view state
// of the active view's video layer. It mirrors the settings in the "Video"
// menu and follows every later change of that state.
//
// Half Time and Round exclude each other here: switching Half Time on
// switches Round off, and Round cannot be switched on while Half Time is on.
#pragma once

#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <qvl/helpers/NotifyRef.h>

#include <QMutex>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QRadioButton;
class QSliderEx;
class QSpinBox;

class SettingsWidgetQT : public QWidget {
    Q_OBJECT
public:
    SettingsWidgetQT(vk::IDataView2* view, vk::IVideoDataViewLayer* layer, QWidget* parent = nullptr);
    ~SettingsWidgetQT() override;

    void updateFromState(vk::IVideoDataViewState* state);
    int createMenuEntries();
    // Takes the panel's entries out of the "Video" menu; the panel writes
    // nothing afterwards.
    void removeMenuEntries();

    // The form, for the tests and the menu.
    QRadioButton* radMono = nullptr;
    QRadioButton* radSideBySide = nullptr;
    QRadioButton* radFrameShift = nullptr;
    QRadioButton* radOverUnder = nullptr;
    QWidget* widgetFramesShift = nullptr;
    QSliderEx* sldFrameShift = nullptr;
    QLabel* lblFrameShift = nullptr;
    QCheckBox* chkRound = nullptr;
    QCheckBox* chkHalf = nullptr;
    QCheckBox* chkInfo = nullptr;
    QSpinBox* txtFPS = nullptr;

    QPointer<QMenu> splitMenu;
    QPointer<QAction> actMono, actSideBySide, actFramesShift, actOverUnder, actRound, actHalfTime;

private slots:
    void onSplitTypeMonoToggled(bool in_bChecked);
    void onSplitTypeSideBySideToggled(bool in_bChecked);
    void onSplitTypeFramesShiftToggled(bool in_bChecked);
    void onFrameShiftValueChanged(int value);
    void onSplitTypeOverUnderToggled(bool in_bChecked);
    void onRoundChanged(int in_iCheckState);
    void onHalfChanged(int in_iCheckState);
    void onShowInfoChanged(int in_iCheckState);
    void onFPSChanged(int in_iFPS);

private:
    void buildForm();
    void setSplitType(int type);
    void write(const std::function<void(vk::IVideoDataViewState*)>& change);
    void onSettingsStateChanged(qvl::NotifyData& data);

    qvl::NotifyWeakRef<vk::IDataViewLayer> m_layer;
    qvl::NotifyWeakRef<vk::IVideoDataController> m_controller;
    QMutex m_mutex;
    bool m_updating = false;
    QPointer<QMenu> m_videoMenu;
    QPointer<QAction> m_separator;
};
