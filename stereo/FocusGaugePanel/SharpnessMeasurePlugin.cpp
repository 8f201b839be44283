#include "SharpnessMeasurePlugin.h"

#include "SharpnessMicroscopeState.h"
#include "TrackingDisplay.h"

#include <MicroscopeState.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <dlfcn.h>

#include <config/IConfig.h>
#include <qvl/interfaces/ILogger.h>
#include <vk/IMetadataContainer.h>
#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataWrapperForImageProcessor.h>
#include <vk/stereo/IStereoOut.h>

namespace {

constexpr const char* kPluginId = "com.velquor.vk.CSharpnessMeasurePlugin/1.0";
constexpr const char* kDockTab = "com.velquor.vk.client.tools.data/1.0";
constexpr const char* kPanelId = "com.velquor.vk.client.panel.sharpnessmeasure/1.0";
constexpr int kRestartMs = 3000;
constexpr int kRefreshMs = 200;

// The folder of this module, where the Correlator plug-in lies beside it.
std::string OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    const std::string path = info.dli_fname;
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

CSharpnessMeasurePlugin::CSharpnessMeasurePlugin() = default;

CSharpnessMeasurePlugin::~CSharpnessMeasurePlugin() { StopWorker(); }

int CSharpnessMeasurePlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IPlugin>(vk::client::IPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this),
                                qvl::QueryPart<vk::IOverlay>(vk::IOverlay::IID(), this)});
}

void CSharpnessMeasurePlugin::Log(int level, const char* scope, const char* text)
{
    qvl::Ref<qvl::ILogger> logger = GetImport<qvl::ILogger>("Logger");
    if (logger)
        logger->Log("Main", level, kPluginId, scope, __FILE__, __LINE__, text);
}

int CSharpnessMeasurePlugin::Initialize(qvl::IObject* application)
{
    m_restartTimer = new QTimer;
    m_restartTimer->setSingleShot(true);
    m_refreshTimer = new QTimer;
    m_correlator =
        std::make_unique<FocusGauge::CCorrelatorLink>(m_correlatorFolder.empty() ? OwnFolder() : m_correlatorFolder);
    if (!m_correlator->IsLoaded())
        Log(qvl::LOG_ERROR, "CSharpnessMeasurePlugin::Initialize", "The Correlator library is not beside the panel");
    m_worker = std::make_unique<CParallelWorkingSharpnessMeasureAlg>(m_correlator->Exports());
    m_worker->SetEdgeParameters(20.0f, 35.0f, 1);
    m_worker->SetMonoMethod("EDGE_BASED");
    connect(m_restartTimer.data(), &QTimer::timeout, this, &CSharpnessMeasurePlugin::MeasureCurrentFrame);
    connect(m_refreshTimer.data(), &QTimer::timeout, this, &CSharpnessMeasurePlugin::OnRefreshTimer);
    m_refreshTimer->start(kRefreshMs);
    if (m_correlator->IsLoaded()) {
        m_pointsSharpness =
            qvl::Ref<SharpnessMeasure::IPointsSharpness>(m_correlator->Exports().createPointsSharpness());
        m_points = qvl::Ref<SharpnessMeasure::IPoints>(m_correlator->Exports().createPoints());
    }
    m_worker->SetResultSinks(m_pointsSharpness, m_points, &m_resultLock);

    m_application = qvl::QueryRef<vk::IApplication>(application).Get();
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(m_application.Get()).Get();
    if (m_tabsArea)
        m_tabsArea.Connect(&vk::IViewTabsArea2::ViewLayerSelected, this, &CSharpnessMeasurePlugin::OnViewLayerSelected,
                           qvl::DELIVERY_OWNER_THREAD);
    connect(m_worker.get(), &CParallelWorkingSharpnessMeasureAlg::SharpnessAreaFound, this,
            &CSharpnessMeasurePlugin::OnSharpnessAreaFound);
    connect(m_worker.get(), &CParallelWorkingSharpnessMeasureAlg::MessageFromTracker, this,
            &CSharpnessMeasurePlugin::OnMessageFromTracker);
    if (qvl::Ref<qvl::IConfig> config = GetConfig()) {
        bool show = false;
        m_showControls = config->GetBool("showControls", &show, 0) == 0 && show;
    }
    return 0;
}

void CSharpnessMeasurePlugin::StopWorker()
{
    delete m_refreshTimer.data();
    delete m_restartTimer.data();
    // The measure object and the lists belong to the Correlator's module: no
    // measurement may run on when it goes.
    if (m_worker)
        m_worker->wait();
}

int CSharpnessMeasurePlugin::OnShutdown()
{
    StopWorker();
    m_panelDialog = nullptr;
    m_panel = nullptr;
    Unbind();
    m_tabsArea = nullptr;
    m_application = nullptr;
    m_lastFrameMetadata = nullptr;
    return 0;
}

void CSharpnessMeasurePlugin::Unbind()
{
    m_hardware = nullptr;
    m_videoStream = nullptr;
    m_imageLayer = nullptr;
    // The overlay leaves the view it drew in, rather than staying in every
    // view it was ever added to.
    if (m_dataView)
        m_dataView->RemoveOverlay(static_cast<vk::IOverlay*>(this));
    m_dataView = nullptr;
}

void CSharpnessMeasurePlugin::OnViewLayerSelected(qvl::NotifyData& data)
{
    m_panelDialog = nullptr;
    m_panel = nullptr;
    Unbind();
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    if (!message)
        return;
    qvl::Ref<qvl::IObject> sender, layerObject;
    message->GetSender(sender.OutParam());
    message->GetLayer(layerObject.OutParam());
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(layerObject.Get());
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(sender.Get());
    if (!view || !layer)
        return;
    qvl::Ref<vk::IData> layerData;
    QVL_ASSERT_AND_RETURN_IF_FAILED(layer->GetData(layerData.OutParam()));
    if (auto wrapper = qvl::QueryRef<vk::client::IDataWrapperForImageProcessor>(layerData.Get())) {
        qvl::Ref<qvl::IObject> processor;
        wrapper->GetImageProcessor(processor.OutParam());
        auto hardware = qvl::QueryRef<vk::server::IStereoWZoomWFocusHardware>(processor.Get());
        QVL_ASSERT_AND_RETURN_IF_NULL(hardware);
        m_hardware = hardware.Get();
    }
    view->AddOverlay(static_cast<vk::IOverlay*>(this), 0);
    m_dataView = view;
    m_hasResult = false;
    {
        std::lock_guard<std::mutex> guard(m_resultLock);
        if (m_pointsSharpness)
            m_pointsSharpness->Clear();
    }
    if (m_autodetection)
        m_restartTimer->start(kRestartMs);
    qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(layer.Get());
    if (!stream)
        return;
    m_imageLayer = qvl::QueryRef<vk::ISingleImageViewLayer>(layer.Get());
    if (!m_imageLayer)
        return;
    m_videoStream = stream.Get();
    m_videoStream.Connect(&vk::IVideoStream::FrameChangedEvent, this, &CSharpnessMeasurePlugin::OnNewFrame,
                          qvl::DELIVERY_OWNER_THREAD);
    m_worker->ResetTracker();
    BuildPanel();
}

void CSharpnessMeasurePlugin::BuildPanel()
{
    if (vk::MainWindowOf(m_application.Get()) == nullptr)
        return;
    auto application = qvl::QueryRef<vk::IApplication2>(m_application.Get());
    if (!application)
        return;
    qvl::Ref<vk::IAccordion> accordion;
    application->GetAccordion(kDockTab, accordion.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(accordion);

    auto* panel = new QWidget;
    panel->setObjectName("SharpnessMeasure");
    auto* layout = new QVBoxLayout(panel);
    auto addCheckBox = [this](QWidget* parent, QLayout* into, const char* text, const char* name, bool checked,
                              auto slot) {
        auto* box = new QCheckBox(text, parent);
        box->setObjectName(name);
        box->setChecked(checked);
        into->addWidget(box);
        connect(box, &QCheckBox::stateChanged, this, slot);
        return box;
    };
    auto* options = new QFrame(panel);
    auto* optionsLayout = new QVBoxLayout(options);
    addCheckBox(options, optionsLayout, "Show integral sharpness metrics", "showIntegralSharpnessMetrics",
                m_showIntegralMetrics, [this](int state) { m_showIntegralMetrics = state == Qt::Checked; });
    addCheckBox(options, optionsLayout, "Show sharpness stereo match", "showSharpnessStereoMatch", m_showStereoMatch,
                [this](int state) { m_showStereoMatch = state == Qt::Checked; });
    layout->addWidget(options);

    auto* state = new QFrame(panel);
    auto* stateLayout = new QVBoxLayout(state);
    auto* workingTime = new QLabel("Algorithm working time", state);
    workingTime->setObjectName("WorkingTime");
    stateLayout->addWidget(workingTime);
    auto* current = new QLabel("Not measured yet. ", state);
    current->setObjectName("CurrentState");
    stateLayout->addWidget(current);
    addCheckBox(state, stateLayout, "Sharpness tracking", "SharpnessTracking", m_trackingMode,
                [this](int value) { OnSharpnessTrackingModeChanged(value); });
    layout->addWidget(state);

    auto* measuring = new QFrame(panel);
    auto* measuringLayout = new QVBoxLayout(measuring);
    auto* autodetection = addCheckBox(measuring, measuringLayout, "Autodetection", "sharpnessAutodetection",
                                      m_autodetection, [this](int value) { SetAutodetection(value == Qt::Checked); });
    autodetection->setEnabled(!m_trackingMode);
    auto* measure = new QPushButton("Measure", measuring);
    measure->setObjectName("MeasureSharpnessButton");
    measure->setEnabled(!m_trackingMode);
    measuringLayout->addWidget(measure);
    connect(measure, &QPushButton::clicked, this, &CSharpnessMeasurePlugin::MeasureCurrentFrame);
    auto* mistake = new QPushButton("Save the case", measuring);
    mistake->setObjectName("MeasureSharpnessMistakeButton");
    measuringLayout->addWidget(mistake);
    connect(mistake, &QPushButton::clicked, this, [this] {
        if (!m_worker->isRunning())
            m_worker->DumpCase();
    });
    layout->addWidget(measuring);
    if (m_showControls) {
        auto* points = new QFrame(panel);
        auto* pointsLayout = new QVBoxLayout(points);
        addCheckBox(points, pointsLayout, "Show internal points", "showInternalPoints", m_showInternalPoints,
                    [this](int value) { m_showInternalPoints = value == Qt::Checked; });
        addCheckBox(points, pointsLayout, "Show bound points", "showBoundPoints", m_showBoundPoints,
                    [this](int value) { m_showBoundPoints = value == Qt::Checked; });
        layout->addWidget(points);
    }
    m_panel = panel;
    accordion->AddDialog("Sharpness Measure", kPanelId, 0, panel, true, m_panelDialog.OutParam());
    if (!m_panelDialog) {
        delete panel;
        m_panel = nullptr;
    }
}

int CSharpnessMeasurePlugin::GetFrameImage(bool left, qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    if (!m_videoStream)
        return -4;
    qvl::Ref<vk::server::IConstFramePile> frame;
    if (m_videoStream->GetCurrentFrame(frame.OutParam()) < 0 || !frame || frame->GetCount() < 2)
        return -1;
    return frame->GetConstImage(left ? 0 : 1, out) < 0 ? -1 : 0;
}

int CSharpnessMeasurePlugin::GetFrameImageCount()
{
    if (!m_videoStream)
        return -1;
    qvl::Ref<vk::server::IConstFramePile> frame;
    if (m_videoStream->GetCurrentFrame(frame.OutParam()) < 0 || !frame)
        return -1;
    return frame->GetCount();
}

void CSharpnessMeasurePlugin::OnNewFrame(qvl::NotifyData&)
{
    if ((!m_trackingMode && !m_autodetection) || !m_videoStream)
        return;
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_videoStream->GetCurrentFrame(frame.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(frame);
    auto container = qvl::QueryRef<vk::IMetadataContainer>(frame.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(container);
    qvl::Ref<qvl::ISimpleMap> metadata;
    container->GetMetadata(metadata.OutParam());
    if (parallax::IsMetadataEmpty(metadata)) {
        OnImageChanged();
        return;
    }
    if (!m_lastFrameMetadata) {
        m_lastFrameMetadata = metadata;
        return;
    }
    const bool changed = FocusGauge::HasMicroscopeStateChanged(m_lastFrameMetadata, metadata);
    m_lastFrameMetadata = metadata;
    if (changed)
        OnImageChanged();
}

void CSharpnessMeasurePlugin::OnImageChanged()
{
    if (m_trackingMode) {
        if (m_worker->isRunning())
            return;
        qvl::Ref<qvl::IConstImage> left, right;
        GetFrameImage(true, left.OutParam());
        GetFrameImage(false, right.OutParam());
        if (m_worker->SetImages(left, right)) {
            m_worker->start();
            m_resultsValid = true;
        }
    } else if (m_autodetection) {
        // The measurement follows once the microscope has been still for a
        // while; every change puts it off again.
        m_restartTimer->start(kRestartMs);
        m_resultsValid = false;
    } else {
        m_resultsValid = false;
    }
}

void CSharpnessMeasurePlugin::MeasureCurrentFrame()
{
    if (m_worker->isRunning())
        return;
    qvl::Ref<qvl::IConstImage> left, right;
    GetFrameImage(true, left.OutParam());
    GetFrameImage(false, right.OutParam());
    if (m_worker->SetImages(left, right))
        m_worker->start();
}

void CSharpnessMeasurePlugin::SetAutodetection(bool on)
{
    m_autodetection = on;
    if (auto* measure = Find<QPushButton>("MeasureSharpnessButton"))
        measure->setEnabled(!on && !m_trackingMode);
    if (on)
        m_restartTimer->start(kRestartMs);
    else
        m_restartTimer->stop();
}

void CSharpnessMeasurePlugin::OnSharpnessTrackingModeChanged(int state)
{
    m_trackingMode = state == Qt::Checked;
    if (auto* box = Find<QCheckBox>("sharpnessAutodetection"))
        box->setEnabled(!m_trackingMode);
    if (auto* measure = Find<QPushButton>("MeasureSharpnessButton"))
        measure->setEnabled(!m_trackingMode);
    if (!m_trackingMode) {
        m_resultsValid = false;
        ShowCurrentState("can't detect", "#FFFF00");
    }
    m_worker->SetTrackingMode(m_trackingMode);
}

void CSharpnessMeasurePlugin::ShowCurrentState(const QString& text, const QString& colour)
{
    auto* label = Find<QLabel>("CurrentState");
    if (label == nullptr)
        return;
    label->setText(FocusGauge::StateLabelText(text, colour));
    label->setStyleSheet("font: 11pt;");
    label->setAlignment(Qt::AlignCenter);
}

void CSharpnessMeasurePlugin::UpdateWorkingTimeLabel()
{
    if (auto* label = Find<QLabel>("WorkingTime"))
        label->setText(QString("Algorithm working time: %1 ms").arg(qRound(m_worker->GetWorkingTime())));
}

void CSharpnessMeasurePlugin::OnMessageFromTracker(QString message)
{
    ShowCurrentState(message, FocusGauge::StateColour(message));
    m_hasResult = true;
    UpdateWorkingTimeLabel();
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::OnSharpnessAreaFound()
{
    UpdateWorkingTimeLabel();
    m_resultsValid = true;
    m_hasResult = true;
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::UpdateControlStates()
{
    const FocusGauge::ControlStates states =
        FocusGauge::ControlStatesFor(m_autodetection, m_trackingMode, m_lastFrameImageCount);
    const struct {
        const char* name;
        bool enabled;
    } widgets[] = {{"MeasureSharpnessButton", states.measure},
                   {"SharpnessTracking", states.tracking},
                   {"sharpnessAutodetection", states.autodetection},
                   {"MeasureSharpnessMistakeButton", states.measureMistake}};
    for (const auto& widget : widgets)
        if (auto* found = Find<QWidget>(widget.name))
            found->setEnabled(widget.enabled);
    if (states.cannotDetect)
        ShowCurrentState("can't detect", "#FFFF00");
}

void CSharpnessMeasurePlugin::OnRefreshTimer()
{
    if (!m_autodetection && !m_trackingMode)
        return;
    const int count = GetFrameImageCount();
    const int previous = m_lastFrameImageCount.exchange(count);
    if (!FocusGauge::RefreshAppliesRules(previous, count))
        return;
    UpdateControlStates();
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(vk::IOverlay::IID(), "Updated", receiver, cookie);
    else
        m_events.Unsubscribe(vk::IOverlay::IID(), "Updated", receiver);
}

void CSharpnessMeasurePlugin::FireUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IOverlay::IID(), "Updated", static_cast<vk::IOverlay*>(this), argument);
}

int CSharpnessMeasurePlugin::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    QVL_RETURN_EPOINTER_IF_NULL(renderer);
    if (!m_imageLayer || !m_resultsValid || !m_hasResult)
        return 0;
    auto pass = qvl::QueryRef<vk::IContext1>(context);
    if (pass && m_dataView) {
        qvl::Ref<vk::IDataView> passView;
        pass->GetDataView(passView.OutParam());
        if (!qvl::SameObject(passView.Get(), m_dataView.Get()))
            return 0;
    }
    float scale = 1.0f;
    if (pass)
        pass->GetScale(&scale);
    if (!(scale > 0.0f))
        scale = 1.0f;
    const float arm = 3.0f / scale;
    // Read before the lists are locked: the worker takes the same lock.
    const float sharpness = m_worker->GetGradientSharpness();
    std::lock_guard<std::mutex> guard(m_resultLock);
    if (!m_pointsSharpness)
        return 0;
    auto mark = [&](uint32_t count, auto get, bool show) {
        for (uint32_t i = 0; show && i < count; ++i) {
            float x = 0.0f, y = 0.0f, value = 0.0f;
            if (get(i, &x, &y, &value) != 0)
                continue;
            vk::PointF at{0.0f, 0.0f};
            m_imageLayer->ImageToCanvas(context, {x, y}, &at);
            const float cross[] = {at.x - arm, at.y, at.x + arm, at.y, at.x, at.y - arm, at.x, at.y + arm};
            renderer->DrawLines(cross, 8);
        }
    };
    renderer->SetColor3f(0.0f, 1.0f, 0.0f);
    mark(
        m_pointsSharpness->GetCount(),
        [&](uint32_t i, float* x, float* y, float* v) { return m_pointsSharpness->GetItem(i, x, y, v); },
        m_showInternalPoints);
    renderer->SetColor3f(1.0f, 1.0f, 0.0f);
    mark(
        m_pointsSharpness->GetSecondCount(),
        [&](uint32_t i, float* x, float* y, float* v) { return m_pointsSharpness->GetSecondItem(i, x, y, v); },
        m_showBoundPoints);
    if (m_showIntegralMetrics) {
        char text[64];
        std::snprintf(text, sizeof text, "Sharpness: %.2f", sharpness);
        vk::PointF corner{0.0f, 0.0f};
        m_imageLayer->ImageToCanvas(context, {10.0f, 20.0f}, &corner);
        renderer->SetColor3f(1.0f, 1.0f, 1.0f);
        renderer->DrawText(corner.x, corner.y, text);
    }
    return 0;
}
