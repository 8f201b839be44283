// The "Sharpness Measure" dock panel: follows the video layer that the
// operator selects, measures the sharpness of its stereo frame on a worker
// thread on request, automatically when the microscope has been still for a
// while, or on every change of its state while tracking, and draws the
// measured points and the sharpness over that layer's view.
#pragma once

#include "SharpnessWorker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <vk/IVideoData.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>
#include <vk/client/IOverlay.h>
#include <vk/client/IPlugin.h>
#include <vk/client/ISingleImageViewLayer.h>
#include <vk/server/IStereoWZoomWFocusHardware.h>

#include <QBoxLayout>

using FocusGauge::CParallelWorkingSharpnessMeasureAlg;

// The edge-based method's settings: the first three filter what the overlay
// marks, the last three go to the measure object.
struct EdgeBasedParameters {
    float maxDisparity = 50.0f;
    int maxEdgeWidth = 20;
    float minEdgeBrightness = 240.0f;
    float cannyThreshold1 = 20.0f;
    float cannyThreshold2 = 35.0f;
    int netStep = 1;
};

class CSharpnessMeasurePlugin : public QObject,
                                public vk::client::IPlugin,
                                public vk::IOverlay,
                                public qvl::IImportsContainer,
                                public qvl::IConfigurable,
                                public qvl::Singleton<CSharpnessMeasurePlugin, vk::client::IPlugin>,
                                public qvl::ImportsContainerImpl<CSharpnessMeasurePlugin>,
                                public qvl::ConfigurableImpl<CSharpnessMeasurePlugin>,
                                public qvl::ObjectImpl {
    Q_OBJECT
public:
    CSharpnessMeasurePlugin();
    ~CSharpnessMeasurePlugin() override;

    QVL_IMPLEMENT_OBJECT(CSharpnessMeasurePlugin)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CSharpnessMeasurePlugin)
    int OnImportsLoaded() override { return 0; }
    int QueryInterface(const char* id, void** out) override;
    int SetConfig(qvl::IConfig* config) override
    {
        return qvl::ConfigurableImpl<CSharpnessMeasurePlugin>::SetConfig(config);
    }
    int OnShutdown() override;

    int Initialize(qvl::IObject* application) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent*, vk::IContext*) override { return -2; }
    int OnMouseWheel(int, int, vk::IContext*) override { return -2; }
    void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    virtual void FireUpdated(qvl::IObject* argument);

    QWidget* Panel() const { return m_panel.data(); }
    CParallelWorkingSharpnessMeasureAlg* Worker() const { return m_worker.get(); }
    bool ResultsValid() const { return m_resultsValid; }
    // The list of result points that the overlay marks.
    SharpnessMeasure::IPoints* Points() const { return m_points.Get(); }

    const EdgeBasedParameters& EdgeParameters() const { return m_edgeParameters; }
    bool EdgeBasedMono() const { return m_edgeBasedMono; }
    int DisparityRange() const { return m_disparityRange; }
    int NetSize() const { return m_netSize; }
    float FourierThreshold() const { return m_fourierThreshold; }

    virtual void MeasureCurrentFrame();
    void OnMeasureClicked();
    void OnSharpnessTrackingModeChanged(int state);
    void OnAutodetectionChanged(int state);
    void SetAutodetection(bool on) { OnAutodetectionChanged(on ? Qt::Checked : Qt::Unchecked); }

    // The panel's measuring method rows and its edge-based options.
    void CreateMethodControls(QWidget* parent, QWidget* checkBoxParent, QBoxLayout* layout);
    void CreateEdgeBasedOptions(QWidget* parent, QBoxLayout* layout);
    void UseFourierMonoMethod();
    void UseEdgeMonoMethod();
    void UseSimpleCorrelation();
    void UseMultipleAdaptiveWindows();
    void UseSourceImage();
    void UseGradientImage();
    void DumpCase();
    void SetShowStereoMetrics(int state);
    void SetShowMonoMetrics(int state);
    // The display switches of the overlay: each stores its flag, which shows
    // at the view's next repaint.
    void SetShowIntegralMetrics(int state);
    void SetShowStereoMatch(int state);
    void SetShowInternalPoints(int state);
    void SetShowMonoAreas(int state);
    void SetShowBoundPoints(int state);
    void OnMaxDisparityChanged(int value);
    void OnMaxEdgeWidthChanged(int value);
    void OnMinEdgeBrightnessChanged(int value);
    void OnCannyThreshold1Changed(int value);
    void OnCannyThreshold2Changed(int value);
    void OnNetStepChanged(int value);
    void OnDisparityRangeChanged(int value);
    void OnNetSizeChanged(int value);
    void OnFourierThresholdChanged(float value);
    void UpdateParameterLabels();
    // The followed stream's current frame.
    int ReadCurrentFrame(vk::server::IConstFramePile** out);
    // Image `left` (0) or right (1) of the followed stream's current frame.
    int GetFrameImage(bool left, qvl::IConstImage** out);
    // The number of images of the current frame, negative without one.
    int GetFrameImageCount();

public slots:
    void OnSharpnessAreaFound();
    void OnMessageFromTracker(char* message);

private:
    void OnViewLayerSelected(qvl::NotifyData& data);
    void Unbind();
    void BuildPanel();
    void OnNewFrame(qvl::NotifyData& data);
    virtual void OnImageChanged();
    void ShowCurrentState(const QString& text, const QString& colour);
    void CreateDeveloperSliders(QWidget* parent, QBoxLayout* layout);
    void SetEdgeLabel(const char* name, const QString& text);
    void ForwardEdgeParameters();
    void DrawPoints(stereoout::IBasic2DRenderer* renderer, vk::IContext* context, int frame,
                    const std::vector<qvl::Ref<SharpnessMeasure::IPoint>>& points);
    void DrawSharpBlocks(stereoout::IBasic2DRenderer* renderer, vk::IContext* context);
    void UpdateWorkingTimeLabel();
    void UpdateControlStates();
    void OnRefreshTimer();
    void StopWorker();
    void Log(int level, const char* scope, const char* text);
    template <class W>
    W* Find(const char* name) const
    {
        return m_panel ? m_panel->findChild<W*>(name) : nullptr;
    }

    qvl::NotifyRef<vk::IApplication> m_application;
    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    // Followed, not kept: the microscope and the stream go when their layer
    // goes.
    qvl::NotifyWeakRef<vk::server::IStereoWZoomWFocusHardware> m_hardware;
    qvl::NotifyWeakRef<vk::IVideoStream> m_videoStream;
    qvl::Ref<vk::ISingleImageViewLayer> m_imageLayer;
    // The view of the followed layer; the overlay stays in every view it was
    // added to and draws only in this one.
    qvl::Ref<vk::IDataView2> m_dataView;
    qvl::Ref<qvl::ISimpleMap> m_lastFrameMetadata;
    qvl::Ref<vk::IPanelDialog> m_panelDialog;
    QPointer<QWidget> m_panel;
    std::unique_ptr<CParallelWorkingSharpnessMeasureAlg> m_worker;
    qvl::Ref<SharpnessMeasure::IPointsSharpness> m_pointsSharpness;
    qvl::Ref<SharpnessMeasure::IPoints> m_points;
    QPointer<QTimer> m_restartTimer;
    std::mutex m_resultLock;
    std::atomic<bool> m_resultsValid{false};
    bool m_showInternalPoints = true;
    bool m_showBoundPoints = true;
    std::atomic<bool> m_autodetection{false};
    bool m_trackingMode = false;
    QPointer<QTimer> m_refreshTimer;
    bool m_showIntegralMetrics = true;
    bool m_showStereoMatch = true;
    bool m_showControls = false;
    std::atomic<int> m_lastFrameImageCount{0};
    std::atomic<bool> m_hasResult{true};
    int m_disparityRange = 80;
    int m_netSize = 200;
    float m_fourierThreshold = 0.6f;
    EdgeBasedParameters m_edgeParameters;
    bool m_edgeBasedMono = true;
    bool m_showStereoMetrics = true;
    bool m_showMonoMetrics = true;
    bool m_showMonoAreas = false;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_frameSizeDirty = true;
};
