/*
 * Binds itself to whichever view layer the operator selects, reads that layer's stereo frames and
 * has a worker thread measure them. Each new frame is compared with the one before it, and a
 * change of microscope state either starts a tracking run at once or restarts a quiet-time timer
 * that ends in a single measurement. The worker fills the shared point list under the result lock
 * and reports by signals, whose handlers set the flags that let Draw show the points. Initialize
 * must come first, since it creates the timers, the worker and the lists that the other methods
 * use. On shutdown the worker is stopped before the bindings are dropped.
 */
#include "SharpnessMeasurePlugin.h"

#include "SharpnessMicroscopeState.h"
#include "TrackingDisplay.h"

#include <MicroscopeState.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include <config/IConfig.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/ILogger.h>
#include <vk/IMetadataContainer.h>
#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataWrapperForImageProcessor.h>
#include <vk/stereo/IStereoOut.h>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "SharpnessMeasurePlugin";
}  // namespace

namespace {

constexpr const char* kPluginId = "com.velquor.vk.CSharpnessMeasurePlugin/1.0";
constexpr const char* kDockTab = "com.velquor.vk.client.tools.data/1.0";
constexpr const char* kPanelId = "com.velquor.vk.client.panel.sharpnessmeasure/1.0";
// The quiet time before an automatic measurement. It counts from the latest change: changes at 0
// ms and 2000 ms give one measurement, at 5000 ms.
constexpr int kRestartMs = 3000;
// The period at which OnRefreshTimer looks at the frame's image count again.
constexpr int kRefreshMs = 200;

// The owner of the panel's performance lines: the plug-in's own logger, under
// the plug-in's class identifier.
struct CPerfOwner {
    static const char* ClassID() { return kPluginId; }
    static const char* TypeName() { return "CSharpnessMeasurePlugin"; }
    template <class I>
    static qvl::Ref<I> GetImport(const std::string& property)
    {
        // Peek may yield no plug-in; the caller then gets an empty reference.
        CSharpnessMeasurePlugin* plugin = CSharpnessMeasurePlugin::Peek();
        return plugin != nullptr ? plugin->GetImport<I>(property.c_str()) : qvl::Ref<I>();
    }
};

}  // namespace

CSharpnessMeasurePlugin::CSharpnessMeasurePlugin() = default;

// StopWorker may already have run from OnShutdown. A second call does no harm: the QPointers read
// null once their timers are deleted, and waiting on a finished thread returns at once.
CSharpnessMeasurePlugin::~CSharpnessMeasurePlugin() { StopWorker(); }

int CSharpnessMeasurePlugin::QueryInterface(const char* id, void** out)
{
    // Both base identifiers answer through the IPlugin base. The class inherits several
    // interfaces, and one fixed choice gives callers the same pointer whichever of the two they
    // ask for.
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
    // Without a connected logger the message is dropped. The line number logged below is the one
    // in this function, so only the scope text tells which caller wrote the entry.
    qvl::Ref<qvl::ILogger> logger = GetImport<qvl::ILogger>("Logger");
    if (logger)
        logger->Log("Main", level, kPluginId, scope, __FILE__, __LINE__, text);
}

int CSharpnessMeasurePlugin::Initialize(qvl::IObject* application)
{
    m_restartTimer = new QTimer;
    // Starting a running timer begins its wait anew, so a burst of changes ends in one timeout and
    // one measurement.
    m_restartTimer->setSingleShot(true);
    m_refreshTimer = new QTimer;
    m_worker = std::make_unique<CParallelWorkingSharpnessMeasureAlg>();
    ForwardEdgeParameters();
    connect(m_restartTimer.data(), &QTimer::timeout, this, &CSharpnessMeasurePlugin::MeasureCurrentFrame);
    connect(m_refreshTimer.data(), &QTimer::timeout, this, &CSharpnessMeasurePlugin::OnRefreshTimer);
    m_refreshTimer->start(kRefreshMs);
    // The Correlator's exports hand the lists over with no reference held.
    m_pointsSharpness = qvl::Ref<SharpnessMeasure::IPointsSharpness>(CreatePointsSharpness());
    m_points = qvl::Ref<SharpnessMeasure::IPoints>(CreatePoints());
    // The worker receives the lock together with the lists, because Draw and OnViewLayerSelected
    // take the same lock when they read or clear them.
    m_worker->SetResultSinks(m_pointsSharpness, m_points, &m_resultLock);

    m_application = qvl::QueryRef<vk::IApplication>(application).Get();
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(m_application.Get()).Get();
    if (m_tabsArea)
        m_tabsArea.Connect(&vk::IViewTabsArea2::ViewLayerSelected, this, &CSharpnessMeasurePlugin::OnViewLayerSelected,
                           qvl::DELIVERY_OWNER_THREAD);
    // By signature: queued, since the worker emits on its own thread.
    connect(m_worker.get(), SIGNAL(SharpnessAreaFound()), this, SLOT(OnSharpnessAreaFound()));
    connect(m_worker.get(), SIGNAL(MessageFromTracker(char*)), this, SLOT(OnMessageFromTracker(char*)));
    if (qvl::Ref<qvl::IConfig> config = GetConfig()) {
        bool show = false;
        // A status other than 0 leaves the developer controls hidden, whatever the call wrote to
        // the flag.
        m_showControls = config->GetBool("showControls", &show, 0) == 0 && show;
    }
    return 0;
}

void CSharpnessMeasurePlugin::StopWorker()
{
    // The timers go before the wait, so neither can start another measurement after it. Deleting
    // through the QPointer also covers the case that Initialize never ran, since the pointer is
    // then null.
    delete m_refreshTimer.data();
    delete m_restartTimer.data();
    // The measure object and the lists belong to the Correlator's module: no
    // measurement may run on when it goes.
    if (m_worker)
        m_worker->wait();
}

int CSharpnessMeasurePlugin::OnShutdown()
{
    // Comes first, so that no run is still using the lists or the frame while the references below
    // are released.
    StopWorker();
    m_panelDialog = nullptr;
    m_panel = nullptr;
    // Drops the stream while the application is still held.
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
    m_dataView = nullptr;
}

void CSharpnessMeasurePlugin::OnViewLayerSelected(qvl::NotifyData& data)
{
    // The old binding is dropped before the message is looked at. A selection without a view or a
    // layer therefore leaves the panel gone and nothing followed, not the former layer still
    // bound.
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
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(layer->GetData(layerData.OutParam()), kCheckSource, __LINE__);
    // A layer whose data has no such wrapper is still followed, only without hardware. A wrapper
    // whose processor is not the expected microscope ends the binding here, before the overlay is
    // added.
    if (auto wrapper = qvl::QueryRef<vk::client::IDataWrapperForImageProcessor>(layerData.Get())) {
        qvl::Ref<qvl::IObject> processor;
        wrapper->GetImageProcessor(processor.OutParam());
        auto hardware = qvl::QueryRef<vk::server::IStereoWZoomWFocusHardware>(processor.Get());
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(hardware, kCheckSource, __LINE__);
        m_hardware = hardware.Get();
    }
    view->AddOverlay(static_cast<vk::IOverlay*>(this), 0);
    m_dataView = view;
    // Makes the next Draw fetch the new layer's image size; the size of the former layer would put
    // the points in the wrong rows.
    m_frameSizeDirty = true;
    // Keeps Draw from marking points until the worker reports for the new layer.
    m_hasResult = false;
    {
        // A run begun on the former layer may still be going, so the list is cleared under the
        // lock that the worker was given.
        std::lock_guard<std::mutex> guard(m_resultLock);
        if (m_pointsSharpness)
            m_pointsSharpness->Clear();
    }
    // Started before the stream is known. If none turns up, MeasureCurrentFrame finds no images
    // and gives up.
    if (m_autodetection)
        m_restartTimer->start(kRestartMs);
    qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(layer.Get());
    if (!stream)
        return;
    // Draw needs this layer to map image positions to the canvas; a layer that lacks the interface
    // gets neither frame events nor a panel.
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
    // Without a main window there is no panel, yet measuring can go on: Find returns null then,
    // and the code that updates the widgets skips them.
    if (vk::MainWindowOf(m_application.Get()) == nullptr)
        return;
    auto application = qvl::QueryRef<vk::IApplication2>(m_application.Get());
    if (!application)
        return;
    qvl::Ref<vk::IAccordion> accordion;
    application->GetAccordion(kDockTab, accordion.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(accordion, kCheckSource, __LINE__);

    auto* panel = new QWidget;
    panel->setObjectName("SharpnessMeasure");
    auto* layout = new QVBoxLayout(panel);
    auto addCheckBox = [this](QWidget* parent, QLayout* into, const char* text, const char* name, bool checked,
                              auto slot) {
        auto* box = new QCheckBox(text, parent);
        box->setObjectName(name);
        // Set before the connection is made, so that the initial state does not call the slot as
        // if the operator had clicked.
        box->setChecked(checked);
        into->addWidget(box);
        connect(box, &QCheckBox::stateChanged, this, slot);
        return box;
    };
    auto* options = new QFrame(panel);
    auto* optionsLayout = new QVBoxLayout(options);
    addCheckBox(options, optionsLayout, "Show integral sharpness metrics", "showIntegralSharpnessMetrics",
                m_showIntegralMetrics, &CSharpnessMeasurePlugin::SetShowIntegralMetrics);
    addCheckBox(options, optionsLayout, "Show sharpness stereo match", "showSharpnessStereoMatch", m_showStereoMatch,
                &CSharpnessMeasurePlugin::SetShowStereoMatch);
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
                &CSharpnessMeasurePlugin::OnSharpnessTrackingModeChanged);
    layout->addWidget(state);

    auto* measuring = new QFrame(panel);
    auto* measuringLayout = new QVBoxLayout(measuring);
    layout->addWidget(measuring);
    auto* developer = new QFrame(panel);
    auto* developerLayout = new QVBoxLayout(developer);
    layout->addWidget(developer);
    auto* points = new QFrame(panel);
    auto* pointsLayout = new QVBoxLayout(points);
    layout->addWidget(points);
    auto* edgeOptions = new QFrame(panel);
    auto* edgeLayout = new QVBoxLayout(edgeOptions);
    layout->addWidget(edgeOptions);

    CreateMethodControls(measuring, points, measuringLayout);
    CreateEdgeBasedOptions(edgeOptions, edgeLayout);
    if (m_showControls) {
        CreateDeveloperSliders(developer, developerLayout);
        addCheckBox(points, pointsLayout, "Show internal points", "showInternalPoints", m_showInternalPoints,
                    &CSharpnessMeasurePlugin::SetShowInternalPoints);
        addCheckBox(points, pointsLayout, "Show mono sharpness areas", "showMonoAreas", m_showMonoAreas,
                    &CSharpnessMeasurePlugin::SetShowMonoAreas);
        addCheckBox(points, pointsLayout, "Show bound points", "showBoundPoints", m_showBoundPoints,
                    &CSharpnessMeasurePlugin::SetShowBoundPoints);
    }
    // The labels and controls are found by name under the panel from here on.
    m_panel = panel;

    // The stored settings are passed on only now, after m_panel is set, because Find returns null
    // for every label before that.
    m_worker->SetDisparityRange(m_disparityRange);
    UpdateParameterLabels();
    OnNetSizeChanged(m_netSize);
    m_worker->SetFourierThreshold(m_fourierThreshold);
    UpdateParameterLabels();
    // A copy, not a reference: the values handed to the calls below stay those of this moment,
    // whatever the handlers do to the member. The casts to int cut off a fraction, which the
    // whole-number defaults do not have.
    const EdgeBasedParameters edge = m_edgeParameters;
    OnMaxDisparityChanged(static_cast<int>(edge.maxDisparity));
    OnMaxEdgeWidthChanged(edge.maxEdgeWidth);
    OnMinEdgeBrightnessChanged(static_cast<int>(edge.minEdgeBrightness));
    OnCannyThreshold1Changed(static_cast<int>(edge.cannyThreshold1));
    OnCannyThreshold2Changed(static_cast<int>(edge.cannyThreshold2));
    OnNetStepChanged(edge.netStep);

    accordion->AddDialog("Sharpness Measure", kPanelId, 0, panel, true, m_panelDialog.OutParam());
    // No dialog came back to hold the panel, so it is deleted here, and its child widgets go with
    // it.
    if (!m_panelDialog) {
        delete panel;
        m_panel = nullptr;
    }
}

int CSharpnessMeasurePlugin::ReadCurrentFrame(vk::server::IConstFramePile** out)
{
    // The member is only a weak reference. Locking it keeps the stream alive for the length of the
    // call.
    qvl::Ref<vk::IVideoStream> stream = m_videoStream.Lock();
    if (!stream)
        return qvl::STATUS_NULL_POINTER;
    return stream->GetCurrentFrame(out);
}

int CSharpnessMeasurePlugin::GetFrameImage(bool left, qvl::IConstImage** out)
{
    // Cleared before anything can fail, because OnImageChanged and MeasureCurrentFrame ignore the
    // status and pass on or test the reference alone.
    if (out != nullptr)
        *out = nullptr;
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_videoStream.Get(), kCheckSource, __LINE__);
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_RETURN_FAIL_IF_AT(ReadCurrentFrame(frame.OutParam()) < 0 || !frame, kCheckSource, __LINE__);
    // Both images must be there even if one is asked for. A frame with a single image fails for
    // the left side too, so no caller gets half a pair.
    QVL_RETURN_FAIL_IF_AT(frame->GetCount() < 2, kCheckSource, __LINE__);
    qvl::Ref<qvl::IConstImage> first, second;
    QVL_FORWARD_FAILURE_AT(frame->GetConstImage(0, first.OutParam()), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(frame->GetConstImage(1, second.OutParam()), kCheckSource, __LINE__);
    // On success the caller takes over the reference that Detach releases. The image that was not
    // asked for is released on return.
    if (out == nullptr)
        return -4;
    *out = (left ? first : second).Detach();
    return 0;
}

int CSharpnessMeasurePlugin::GetFrameImageCount()
{
    // Failures come back as negative codes through the same value as the count, so callers must
    // not take the result for a size unchecked.
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_videoStream.Get(), kCheckSource, __LINE__);
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_RETURN_FAIL_IF_AT(ReadCurrentFrame(frame.OutParam()) < 0 || !frame, kCheckSource, __LINE__);
    return frame->GetCount();
}

void CSharpnessMeasurePlugin::OnNewFrame(qvl::NotifyData&)
{
    qvl::internal::HPFTimer<CPerfOwner> timer("CSharpnessMeasurePlugin::OnNewFrame");
    // With both modes off, frames are not even compared, and the stored metadata stays that of the
    // last frame handled while a mode was on.
    if ((!m_trackingMode && !m_autodetection) || !m_videoStream)
        return;
    {
        qvl::Ref<qvl::IConstImage> left;
        // If the image can't be read, the former size stays in use.
        if (GetFrameImage(true, left.OutParam()) >= 0 && left) {
            m_frameWidth = left->GetWidth();
            m_frameHeight = left->GetHeight();
        }
    }
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(ReadCurrentFrame(frame.OutParam()), kCheckSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(frame, kCheckSource, __LINE__);
    auto container = qvl::QueryRef<vk::IMetadataContainer>(frame.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(container, kCheckSource, __LINE__);
    qvl::Ref<qvl::ISimpleMap> metadata;
    container->GetMetadata(metadata.OutParam());
    // Without metadata there is no state to compare, so every such frame counts as a change. The
    // stored metadata is left as it is.
    if (parallax::IsMetadataEmpty(metadata)) {
        OnImageChanged();
        return;
    }
    // The first frame with metadata only sets the basis for comparison and starts no measurement.
    if (!m_lastFrameMetadata) {
        m_lastFrameMetadata = metadata;
        return;
    }
    // The comparison is with the frame just before, since the stored metadata is replaced whether
    // or not it differs. Slow movement is thus judged step by step, not against the state last
    // measured.
    const bool changed = FocusGauge::HasMicroscopeStateChanged(m_lastFrameMetadata, metadata);
    m_lastFrameMetadata = metadata;
    if (changed)
        OnImageChanged();
}

void CSharpnessMeasurePlugin::OnImageChanged()
{
    if (m_trackingMode) {
        // Frames that arrive during a run are skipped, not queued. The next change after the run
        // takes the frame that is current then.
        if (m_worker->isRunning())
            return;
        qvl::Ref<qvl::IConstImage> left, right;
        GetFrameImage(true, left.OutParam());
        GetFrameImage(false, right.OutParam());
        // The results count as valid as soon as the run starts, so the overlay goes on showing the
        // point list while tracking instead of blinking off for each run.
        if (m_worker->SetImages(left, right)) {
            m_worker->start();
            m_resultsValid = true;
        }
    } else if (m_autodetection) {
        // A run in progress finishes; the thread leaves as soon as it has.
        if (m_worker->isRunning()) {
            m_worker->exit(0);
            Log(qvl::LOG_DEBUG, "CSharpnessMeasurePlugin::OnImageChanged", "exited thread");
        }
        // The measurement follows once the microscope has been still for a
        // while; every change puts it off again.
        m_restartTimer->start(kRestartMs);
        // Hides the points and the sharpness text, which belong to the former state, until
        // OnSharpnessAreaFound sets the flag again.
        m_resultsValid = false;
    } else {
        m_resultsValid = false;
    }
}

void CSharpnessMeasurePlugin::MeasureCurrentFrame()
{
    qvl::Ref<qvl::IConstImage> left, right;
    GetFrameImage(true, left.OutParam());
    GetFrameImage(false, right.OutParam());
    // Either image may be missing, for instance when the layer went away while the timer ran. The
    // earlier results and frame size then stay untouched.
    if (!left || !right)
        return;
    // The worker refuses a pair while it measures, since the measurement
    // reads its copies; a run over the pair handed over before would show
    // that pair's result as this picture's.
    const bool handedOver = m_worker->SetImages(left, right);
    m_frameWidth = left->GetWidth();
    m_frameHeight = left->GetHeight();
    if (handedOver && !m_worker->isRunning())
        m_worker->start(QThread::InheritPriority);
}

void CSharpnessMeasurePlugin::OnSharpnessTrackingModeChanged(int state)
{
    // Only the fully checked state turns tracking on; a partly checked box counts as off.
    m_trackingMode = state == Qt::Checked;
    // Tracking starts runs by itself, so the manual button and the automatic mode are locked while
    // it is on. Find may return null here, as these widgets need not exist.
    if (auto* box = Find<QCheckBox>("sharpnessAutodetection"))
        box->setEnabled(!m_trackingMode);
    if (auto* measure = Find<QPushButton>("MeasureSharpnessButton"))
        measure->setEnabled(!m_trackingMode);
    if (m_worker->isRunning()) {
        m_worker->exit(0);
        Log(qvl::LOG_DEBUG, "CSharpnessMeasurePlugin::OnSharpnessTrackingModeChanged", "exited thread");
    }
    // Only switching off invalidates the results; on switching on, OnImageChanged does the marking
    // when it starts a run.
    if (!m_trackingMode) {
        m_resultsValid = false;
        ShowCurrentState("can't detect", "#FFFF00");
    }
    m_worker->SetTrackingMode(m_trackingMode);
}

void CSharpnessMeasurePlugin::ShowCurrentState(const QString& text, const QString& colour)
{
    // Does nothing without a panel, so the worker's messages may arrive before one is built or
    // after it is gone.
    auto* label = Find<QLabel>("CurrentState");
    if (label == nullptr)
        return;
    label->setText(FocusGauge::StateLabelText(text, colour));
    label->setStyleSheet("font: 11pt;");
    label->setAlignment(Qt::AlignCenter);
}

void CSharpnessMeasurePlugin::OnMessageFromTracker(char* message)
{
    // The text is copied into the QString and the raw pointer is not kept. A null message shows as
    // empty text.
    const QString text = QString::fromUtf8(message != nullptr ? message : "");
    ShowCurrentState(text, FocusGauge::StateColour(text));
    // m_resultsValid is left alone here: in tracking mode OnImageChanged has set it already, and a
    // late message after tracking was switched off does not bring the old points back.
    m_hasResult = true;
    UpdateWorkingTimeLabel();
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::OnSharpnessAreaFound()
{
    UpdateWorkingTimeLabel();
    // Both flags are set before FireUpdated, so a subscriber that redraws in response already
    // finds them; Draw needs both before it marks points.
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
    // Each control is looked up by object name, and a name that the panel does not contain is
    // passed over.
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
    // Swaps in the new count and yields the old one in a single step. A negative count, meaning no
    // readable frame, is stored as well, so losing the stream and getting it back both show up as
    // differences to the rule below.
    const int previous = m_lastFrameImageCount.exchange(count);
    if (!FocusGauge::RefreshAppliesRules(previous, count))
        return;
    UpdateControlStates();
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    // The cookie matters only when subscribing; the receiver alone names the subscription to
    // remove.
    if (connect)
        m_events.Subscribe(vk::IOverlay::IID(), "Updated", receiver, cookie);
    else
        m_events.Unsubscribe(vk::IOverlay::IID(), "Updated", receiver);
}

void CSharpnessMeasurePlugin::FireUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IOverlay::IID(), "Updated", static_cast<vk::IOverlay*>(this), argument);
}

namespace {

// The green of a measured point in the left image: the edge's contrast per
// pixel of width, weighed by the root of the inverse width (widths beyond 8
// count as 8 there).
float MonoMetric(float width, float contrast)
{
    const float inverse = static_cast<float>(1.0 / std::min(width, 8.0f));
    // The cap acts on the root only, not on the division. Width 4 and contrast 200 give 0.5 * 50 /
    // 255, about 0.098; width 16 and contrast 240 give 0.354 * 15 / 255, about 0.021.
    return static_cast<float>(std::pow(inverse, 0.5f) * static_cast<double>(contrast / width) / 255.0);
}

// Draw has returned for passes 0 and 3 before this is asked, so every number other than 1 and 4 is
// treated as the right image.
bool IsLeftPass(int frame) { return frame == 1 || frame == 4; }

}  // namespace

int CSharpnessMeasurePlugin::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    // Stays 0 without a context, which ends the draw at the next test. The code after that test
    // can rely on the context being there.
    int frame = 0;
    if (context != nullptr)
        context->GetFrame(&frame);
    if (frame == 0 || frame == 3)
        return 0;
    QVL_RETURN_FAIL_IF_NULL_AT(renderer, kCheckSource, __LINE__);
    // The overlay draws only in the view that shows the followed layer: a
    // view it was once added to maps its own layer differently.
    auto pass = qvl::QueryRef<vk::IContext1>(context);
    // The check applies only if both views are known; a pass that can't name its view is drawn.
    if (pass && m_dataView) {
        qvl::Ref<vk::IDataView> passView;
        pass->GetDataView(passView.OutParam());
        if (passView && !qvl::SameObject(passView.Get(), m_dataView.Get()))
            return 0;
    }
    if (m_frameSizeDirty) {
        renderer->SetColor3f(1.0f, 0.0f, 0.0f);
        qvl::Ref<qvl::IConstImage> left;
        // On failure the flag stays set, so the next draw tries again before it marks anything
        // with an outdated size.
        QVL_RETURN_FAIL_IF_FAILED_AT(GetFrameImage(true, left.OutParam()), kCheckSource, __LINE__);
        m_frameWidth = left->GetWidth();
        m_frameHeight = left->GetHeight();
        m_frameSizeDirty = false;
    }
    if (!m_points || !m_resultsValid)
        return 0;
    // The references are collected under the lock and drawn after it is released. They keep the
    // points alive, and the worker does not have to wait for the rendering.
    std::vector<qvl::Ref<SharpnessMeasure::IPoint>> points;
    {
        std::lock_guard<std::mutex> guard(m_resultLock);
        const int32_t count = m_points->GetCount();
        points.reserve(count > 0 ? static_cast<size_t>(count) : 0u);
        for (int32_t i = 0; i < count; ++i) {
            qvl::Ref<SharpnessMeasure::IPoint> point;
            if (m_points->GetPoint(i, point.OutParam()) >= 0 && point)
                points.push_back(point);
        }
    }
    if (m_showIntegralMetrics) {
        const float g = m_worker->GetGradientSharpness();
        const float t = m_worker->GetTrackerSharpness();
        // -1 stands for "no value yet" on either side.
        if (static_cast<float>(std::fabs(static_cast<double>(t) + 1.0)) > 1e-7f &&
            static_cast<float>(std::fabs(static_cast<double>(g) + 1.0)) > 1e-7f) {
            // The text shows the sum of both measures: 0.25 and 0.5 give "sharpness = 0.750". If
            // either has no value yet, nothing is written.
            char text[64];
            std::snprintf(text, sizeof text, "sharpness = %.3f", static_cast<double>(t + g));
            renderer->SetColor3f(155.0f, 255.0f, 0.0f);
            renderer->DrawText(500.0f, 400.0f, text);
        }
    }
    // Comes after the text, so the stereo match switch and a missing result hide the marks but not
    // the sharpness line.
    if (!m_imageLayer || !m_showStereoMatch || !m_hasResult)
        return 0;
    if (m_showInternalPoints)
        DrawPoints(renderer, context, frame, points);
    // The blocks are placed in left image coordinates with no disparity added, so they are left
    // out of the right passes.
    if (m_showMonoAreas && IsLeftPass(frame))
        DrawSharpBlocks(renderer, context);
    return 0;
}

void CSharpnessMeasurePlugin::DrawPoints(stereoout::IBasic2DRenderer* renderer, vk::IContext* context, int frame,
                                         const std::vector<qvl::Ref<SharpnessMeasure::IPoint>>& points)
{
    const bool left = IsLeftPass(frame);
    const EdgeBasedParameters& edge = m_edgeParameters;
    for (const auto& point : points) {
        const float x = point->GetX();
        // The analysis rows run from the bottom of the layer's image.
        const float yi = static_cast<float>(m_frameHeight - 1) - point->GetY();
        const int d = point->GetDisparity();
        const float s = point->GetSharpness();
        const float w = point->GetValueA();
        const float c = point->GetValueB();
        // With the defaults 50, 20 and 240, disparity -30, width 0.5 and contrast 200 pass, since
        // 200 / 0.5 is 400. Width 1 with the same contrast gives 200 and is skipped. The limits
        // themselves are excluded, so a disparity of 50 fails.
        if (m_edgeBasedMono && !(edge.maxDisparity > std::abs(d) && static_cast<float>(edge.maxEdgeWidth) > w &&
                                 c / w > edge.minEdgeBrightness))
            continue;
        vk::PointF l{0.0f, 0.0f}, r{0.0f, 0.0f};
        m_imageLayer->ImageToCanvas(context, {x, yi}, &l);
        // The matching point lies in the same row, shifted by the signed disparity: x 100 with
        // disparity -5 is at 95 in the right image.
        m_imageLayer->ImageToCanvas(context, {x + static_cast<float>(d), yi}, &r);
        const int lx = static_cast<int>(l.x), ly = static_cast<int>(l.y), rx = static_cast<int>(r.x);
        if (!point->IsMarked()) {
            // Red carries the stereo measure in both images, green the mono measure in the left
            // one only. With both display switches off, unmarked points come out black.
            const float red = m_showStereoMetrics ? s : 0.0f;
            const float green = left && m_showMonoMetrics ? MonoMetric(w, c) : 0.0f;
            renderer->SetColor3f(red, green, 0.0f);
        } else if (m_showBoundPoints) {
            renderer->SetColor3f(0.0f, 255.0f, 0.0f);
        }
        const int px = left ? lx : rx;
        const int py = ly;
        // With a net step above 1, each point becomes a patch of nine dots: px 200 gives centres
        // at 198, 199 and 200. At step 1 it is the single dot at 199.
        if (edge.netStep > 1) {
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    renderer->DrawCircle(static_cast<float>(px - 1 + i), static_cast<float>(py - 1 + j), 1.0f);
        } else {
            renderer->DrawCircle(static_cast<float>(px - 1), static_cast<float>(py - 1), 1.0f);
        }
    }
}

void CSharpnessMeasurePlugin::DrawSharpBlocks(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    renderer->SetColor4f(0.0f, 1.0f, 0.5f, 0.15f);
    const int columns = m_worker->GetBlockColumnCount();
    const int rows = m_worker->GetBlockRowCount();
    // Guards the divisions below against a grid that has no blocks.
    if (columns <= 0 || rows <= 0)
        return;
    // Whole-number division: 1920 pixels in 7 columns give blocks of 274, which end at 1918, so
    // the last two pixel columns lie outside the grid.
    const int cw = m_frameWidth / columns;
    const int ch = m_frameHeight / rows;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            bool sharp = false;
            // A block whose state can't be read is treated like one that is not sharp.
            if (m_worker->GetBlockState(i, j, &sharp) < 0 || !sharp)
                continue;
            vk::PointF a{0.0f, 0.0f}, b{0.0f, 0.0f};
            // Opposite corners are mapped separately, so the rectangle follows the layer's zoom
            // and position. Unlike in DrawPoints the rows are not flipped: block row 0 begins at
            // image row 0.
            m_imageLayer->ImageToCanvas(context, {static_cast<float>(i * cw), static_cast<float>(j * ch)}, &a);
            m_imageLayer->ImageToCanvas(context, {static_cast<float>((i + 1) * cw), static_cast<float>((j + 1) * ch)},
                                        &b);
            renderer->FillRect(a.x, a.y, b.x - a.x, b.y - a.y);
        }
}
