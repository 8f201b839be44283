// The "Disparity" dock panel: checks the horizontal and vertical disparity of
// the stereo frame shown by the selected video layer with the imported
// disparity measurer, tints the measured blocks over that layer's view, lists
// the viewing distances at which the vertical disparity stays comfortable and
// calibrates the microscope's stereo correction.
#pragma once

#include "DisparityResults.h"
#include "StereoCalibration.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <vk/IVideoData.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IDataView.h>
#include <vk/client/IOverlay.h>
#include <vk/client/IPlugin.h>
#include <vk/client/ISingleImageViewLayer.h>
#include <vk/server/IStereoWZoomWFocusHardware.h>
#include <vk/stereo/IDisparityMeasurer.h>

class QFrame;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

// Switches the microscope's automatic mode off for its lifetime when it was on.
class CAutoModeGuard {
public:
    explicit CAutoModeGuard(vk::server::IStereoWZoomWFocusHardware1* hardware);
    ~CAutoModeGuard();
    CAutoModeGuard(const CAutoModeGuard&) = delete;
    CAutoModeGuard& operator=(const CAutoModeGuard&) = delete;

private:
    qvl::Ref<vk::server::IStereoWZoomWFocusHardware1> m_hardware;
    bool m_wasOn = false;
};

class CVerticalDisparityPlugin : public QObject,
                                 public vk::client::IGUIPlugin,
                                 public vk::IOverlay,
                                 public qvl::IImportsContainer,
                                 public qvl::IConfigurable,
                                 public qvl::Singleton<CVerticalDisparityPlugin, vk::client::IGUIPlugin>,
                                 public qvl::ImportsContainerImpl<CVerticalDisparityPlugin>,
                                 public qvl::ConfigurableImpl<CVerticalDisparityPlugin>,
                                 public qvl::ObjectImpl {
    Q_OBJECT
public:
    CVerticalDisparityPlugin();
    ~CVerticalDisparityPlugin() override;

    QVL_IMPLEMENT_OBJECT(CVerticalDisparityPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVerticalDisparityPlugin)
    QVL_CLASS_ID("com.velquor.vk.CVerticalDisparityPlugin/2.0")
    int QueryInterface(const char* id, void** out) override;
    int SetConfig(qvl::IConfig* config) override
    {
        return qvl::ConfigurableImpl<CVerticalDisparityPlugin>::SetConfig(config);
    }
    int OnConfigChanged(qvl::IConfig* config) override;

    int Initialize() override;
    int Uninitialize() override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent*, vk::IContext*) override { return -2; }
    int OnMouseWheel(int, int, vk::IContext*) override { return -2; }
    void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    virtual void FireUpdated(qvl::IObject* argument);

    // What the panel shows, for those who look at it from outside.
    QWidget* Panel() const { return m_panel.data(); }
    const std::vector<parallax::SDeviceDistance>& DeviceDistances() const { return m_deviceDistances; }
    int CheckState() const { return m_checkState; }
    bool AutoCheckPending() const { return m_autoCheckTimer && m_autoCheckTimer->isActive(); }

    // Appends the television presets' distances for the largest vertical
    // disparity to the device distance list, when they are wanted.
    int AddTvPresets(float maxDisparity, bool wanted);

    int OnMeasureDisparity();
    int OnClear();
    void OnCalibrate();
    void OnClearTransformations();
    int OnAutoCheckDisparityToggled(bool on);
    void OnShowResultBlocksToggled(bool on);
    void OnStretchedDistancesChanged(int checkState);

private:
    int LoadSettings();
    int SaveSettings();
    void SendMeasurerParameters();
    void OnViewLayerSelected(qvl::NotifyData& data);
    int SetHardware(qvl::IObject* object);
    void Detach();
    void ReleasePanel();
    void CreatePanel();
    void CreateCheckControls();
    void CreateMeasurerControls();
    // The measurer settings controls: each takes the slider position.
    void OnHorizontalDisparityLowThresholdChanged(int position);
    void OnHorizontalDisparityHighThresholdChanged(int position);
    void OnVerticalDisparityLowThresholdChanged(int position);
    void OnVerticalDisparityHighThresholdChanged(int position);
    void OnCellResolutionChanged(int position);
    void OnKeypointRequiredAmountChanged(int position);
    void OnThresholdChanged(const char* key, float* setting, int position);
    void SetSettingLabel(const char* labelName, const QString& text);

    int CreateTimers();
    int GetCurrentFrame(vk::server::IConstFramePile** out);
    int GetCurrentFrameImage(qvl::IConstImage** out, bool left);
    int RefreshFrameSize();
    int SetStateText(const QString& text);
    int UpdateStateLabel();
    void OnStatusTimer();
    bool RefreshFrameCount();
    // The number of images in the current frame, 0 without one.
    int CurrentFrameImageCount();
    void UpdateButtons();

    int PrepareMeasurements(bool manual);
    int StartMeasurement();
    int FinalizeMeasurements(bool finished);
    int ResetResult(bool quiet);
    int SetAutoCheck(bool on);
    void RestoreInput();
    void OnMeasurementsFinished(qvl::NotifyData& data);
    void OnNewFrame(qvl::NotifyData& data);
    void OnHardwareStateChanged(qvl::NotifyData& data);
    void OnTimerAutoCheckDisparity();

    // Refreshes the state label, the distance labels, the distance chart
    // (with the comfort curve for `maxDisparity` when `curveWanted` and a
    // result is shown) and the calibration label.
    int UpdateResultWidgets(float maxDisparity = 0.0f, bool curveWanted = false);
    int UpdateDistanceLabels();
    int UpdateDistanceChart(float maxDisparity, bool curveWanted);
    int UpdateCalibrationLabel();

    // The iterations of a calibration: measure the current frame, write half
    // of its correction, pause; on the GUI thread, the measurer in batch mode.
    int CalibrateTransformationInternal();
    // Half of the measured rotation and centre shift added to the microscope's
    // correction; all three values rolled back when one is refused.
    int ApplyCalibration(const parallax::SCalibrationParameters& measured);
    void KeepCurrentFrameMetadata();

    qvl::Ref<vk::IDisparityMeasurer> Measurer() const { return m_measurer.Lock(); }
    void Log(int level, const char* scope, const QString& text);

    qvl::NotifyRef<vk::IViewTabsArea2> m_viewTabsArea;
    qvl::NotifyWeakRef<vk::server::IStereoWZoomWFocusHardware1> m_hardware;
    qvl::NotifyWeakRef<vk::IVideoStream> m_videoStream;
    qvl::Ref<vk::ISingleImageViewLayer> m_imageLayer;
    qvl::Ref<vk::IDataView2> m_dataView;
    qvl::Ref<qvl::ISimpleMap> m_lastFrameMetadata;
    qvl::Ref<vk::IPanelDialog> m_panelRegistration;
    QPointer<QWidget> m_panel;
    qvl::NotifyWeakRef<vk::IDisparityMeasurer> m_measurer;

    float m_horizontalDisparityLowThreshold = 10.0f;
    float m_horizontalDisparityHighThreshold = 25.0f;
    float m_verticalDisparityLowThreshold = 3.0f;
    float m_verticalDisparityHighThreshold = 8.0f;
    int m_cellResolution = 5;
    int m_keypointRequiredAmount = 10;
    float m_blockPercentForOKSituation = 50.0f;
    float m_blockPercentForStateDetection = 80.0f;
    bool m_showControls = true;
    int m_autoCheckIntervalMs = 1000;

    std::atomic<bool> m_showResultBlocks{true};
    std::atomic<bool> m_resultReady{false};
    std::vector<parallax::SDeviceDistance> m_deviceDistances;
    QPointer<QFrame> m_distanceFrame;
    QPointer<QFrame> m_resultFrame;
    QPointer<QFrame> m_checkFrame;
    QPointer<QFrame> m_settingsFrame;
    QPointer<QFrame> m_settingsFrame2;
    QPointer<QVBoxLayout> m_distanceLayout;
    QPointer<QHBoxLayout> m_resultLayout;
    QPointer<QVBoxLayout> m_panelLayout;
    std::atomic<int> m_calibrationIterations{1};
    std::atomic<bool> m_stretchedDistances{false};
    bool m_inputFilterRemoved = true;
    bool m_haveResult = false;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_noHardware = false;
    std::unique_ptr<CAutoModeGuard> m_autoModeGuard;
    std::atomic<int> m_checkState{0};
    std::atomic<bool> m_autoCheckDisparity{false};
    QPointer<QTimer> m_autoCheckTimer;
    QPointer<QTimer> m_statusTimer;
    int m_frameImageCount = 0;
    // Set when the microscope's state changed on another thread; the status
    // timer acts on it.
    std::atomic<bool> m_hardwareStateChanged{false};
};
