/*
 * Runs the panel that measures the disparity of the selected view's stereo frames and, on request,
 * corrects the microscope's geometry. Selecting a view attaches its stream and microscope and
 * builds the panel. A button or the auto check timer then calls PrepareMeasurements and
 * StartMeasurement, and the measurer's notification leads to FinalizeMeasurements, which fills
 * labels, chart and overlay. m_checkState ties these together: 0 idle, 1 running, 2 result on
 * show. A changed frame state, a microscope event or Clear goes back to 0 through ResetResult.
 * Initialize must have made the timers before a view is attached.
 */
#include "VerticalDisparityPlugin.h"

#include "MicroscopeState.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include <config/IConfig.h>
#include <qvl/ScopeGuard.h>
#include <qvl/interfaces/ILogger.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/TypedNumbers.h>
#include <vk/IMetadataContainer.h>
#include <vk/IPictureData.h>
#include <vk/IStereoImage.h>
#include <vk/client/ApplicationParts.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataWrapperForImageProcessor.h>
#include <vk/stereo/IStereoOut.h>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "src/VerticalDisparityPlugIn";
}  // namespace

namespace {

constexpr const char* kDockTab = "com.velquor.vk.client.tools.data/1.0";
constexpr const char* kPanelId = "com.velquor.vk.client.panel.disparity/1.0";
// These two keys hold the operator's check box choices in the application configuration.
// LoadSettings and SaveSettings have to use the same ones, or a choice would not come back at the
// next start.
constexpr const char* kAutoCheckKey = "DisparityMeasurer\\AutoCheckDisparity";
constexpr const char* kShowBlocksKey = "DisparityMeasurer\\ShowResultBlocks";
// The period at which OnStatusTimer picks up microscope changes reported on other threads and
// recounts the frame's images. Such a change can therefore wait about 200 ms before the result is
// dropped.
constexpr int kStatusIntervalMs = 200;
// The pause after each correction of a calibration, in which the microscope
// starts to deliver frames that show it.
constexpr unsigned long kCalibrationPauseMs = 500;

// A missing string becomes an empty one, so callers need no null check of their own.
QString Text(qvl::IString* text) { return text ? QString::fromUtf8(text->GetString()) : QString(); }

// (red, green) of a disparity by its thresholds.
std::pair<float, float> Grade(float value, float low, float high)
{
    // The sign is dropped, so both directions of a disparity grade alike. Both limits are
    // inclusive: with 2 and 5, a value of -2 is green (0, 1), 5 is yellow (1, 1) and 5.1 is red
    // (1, 0).
    const float a = std::fabs(value);
    if (a <= low)
        return {0.0f, 1.0f};
    if (a <= high)
        return {1.0f, 1.0f};
    return {1.0f, 0.0f};
}

}  // namespace

// Keeps the microscope's automatic mode off for as long as the guard lives; the destructor turns
// it on again only if it was on here. With a null microscope the guard does nothing.
CAutoModeGuard::CAutoModeGuard(vk::server::IStereoWZoomWFocusHardware1* hardware) : m_hardware(hardware)
{
    if (!m_hardware)
        return;
    try {
        // m_wasOn is stored before the mode is switched off, so that a SetAutoMode which throws
        // still leaves the destructor to turn the mode on again.
        m_wasOn = m_hardware->GetAutoMode();
        if (m_wasOn)
            m_hardware->SetAutoMode(false);
    } catch (const std::exception&) {
        // A microscope that cannot tell or change its mode keeps the one it
        // has; the check goes on all the same.
    }
}

CAutoModeGuard::~CAutoModeGuard()
{
    // An exception that leaves a destructor ends the program, so it has to stop here.
    try {
        if (m_hardware && m_wasOn)
            m_hardware->SetAutoMode(true);
    } catch (const std::exception&) {
        // Nothing more can be done for the mode when the check ends.
    }
}

CVerticalDisparityPlugin::CVerticalDisparityPlugin() = default;

// The guard goes first, while the other members still exist, so that a check cut short by the
// destruction gives the automatic mode back.
CVerticalDisparityPlugin::~CVerticalDisparityPlugin() { m_autoModeGuard.reset(); }

// Both base ids are answered with the IGUIPlugin part. The object so has one identity pointer,
// whichever of its interfaces it is reached through.
int CVerticalDisparityPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this),
                                qvl::QueryPart<vk::IOverlay>(vk::IOverlay::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
}

// Takes over the values that the configuration holds; a key that cannot be read leaves its member
// as it was. Nothing goes to the measurer here: Initialize sends the values through
// SendMeasurerParameters, so those meant to count from the start must be in place before it runs.
int CVerticalDisparityPlugin::OnConfigChanged(qvl::IConfig* config)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(config, kCheckSource, __LINE__);
    bool flag = false;
    if (config->GetBool("ShowControls", &flag, 0) >= 0)
        m_showControls = flag;
    const struct {
        const char* key;
        float* value;
    } floats[] = {{"HorizontalDisparityLowThreshold", &m_horizontalDisparityLowThreshold},
                  {"HorizontalDisparityHighThreshold", &m_horizontalDisparityHighThreshold},
                  {"VerticalDisparityLowThreshold", &m_verticalDisparityLowThreshold},
                  {"VerticalDisparityHighThreshold", &m_verticalDisparityHighThreshold},
                  {"BlockPercentForOKSituation", &m_blockPercentForOKSituation},
                  {"BlockPercentForStateDetection", &m_blockPercentForStateDetection}};
    for (const auto& entry : floats) {
        double value = 0.0;
        if (config->GetDouble(entry.key, &value, 0) >= 0)
            *entry.value = static_cast<float>(value);
    }
    const struct {
        const char* key;
        int* value;
    } ints[] = {{"CellResolution", &m_cellResolution},
                {"KeypointRequiredAmount", &m_keypointRequiredAmount},
                {"AutoCheckIntervalMS", &m_autoCheckIntervalMs}};
    for (const auto& entry : ints) {
        int value = 0;
        if (config->GetInt(entry.key, &value, 0) >= 0)
            *entry.value = value;
    }
    return 0;
}

// The file and line handed to the logger are those of this helper, so `scope` is what tells the
// calling methods apart. Without a logger the text is dropped.
void CVerticalDisparityPlugin::Log(int level, const char* scope, const QString& text)
{
    qvl::Ref<qvl::ILogger> logger = GetImport<qvl::ILogger>("Logger");
    if (logger)
        logger->Log("Main", level, ClassID(), (std::string("CVerticalDisparityPlugin::") + scope).c_str(), __FILE__,
                    __LINE__, text.toUtf8().constData());
}

// Brings the measurer to this object's settings in one go. The slider handlers later send single
// values under the same keys, but the two block percentages go out here alone. Without a measurer
// or a variant factory nothing is sent.
void CVerticalDisparityPlugin::SendMeasurerParameters()
{
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    qvl::Ref<qvl::IVariantFactory> variants = GetImport<qvl::IVariantFactory>("VariantFactory");
    if (!measurer || !variants)
        return;
    auto setFloat = [&](const char* key, float value) {
        measurer->SetParameter(key, variants->CreateFloat(value).Get());
    };
    auto setInt = [&](const char* key, int value) { measurer->SetParameter(key, variants->CreateInt(value).Get()); };
    setFloat("HorizontalDisparityLowThreshold", m_horizontalDisparityLowThreshold);
    setFloat("VerticalDisparityLowThreshold", m_verticalDisparityLowThreshold);
    setFloat("HorizontalDisparityHighThreshold", m_horizontalDisparityHighThreshold);
    setFloat("VerticalDisparityHighThreshold", m_verticalDisparityHighThreshold);
    // One setting drives both directions, so the grid has the same resolution across and down.
    // OnCellResolutionChanged keeps to this as well.
    setInt("HorizontalCellResolution", m_cellResolution);
    setInt("VerticalCellResolution", m_cellResolution);
    setInt("KeypointRequiredAmount", m_keypointRequiredAmount);
    // The members hold percentages, the measurer takes fractions: 60 becomes 0.6. Horizontal and
    // vertical disparity share both values.
    setFloat("HorizontalValueForBlockOK", static_cast<float>(m_blockPercentForOKSituation / 100.0));
    setFloat("HorizontalValueForBlockStateDetection", static_cast<float>(m_blockPercentForStateDetection / 100.0));
    setFloat("VerticalValueForBlockOK", static_cast<float>(m_blockPercentForOKSituation / 100.0));
    setFloat("VerticalValueForBlockStateDetection", static_cast<float>(m_blockPercentForStateDetection / 100.0));
}

// Without a measurer the plug-in does not start. The tabs area may be missing, but its event is
// what brings in a view, so without it no panel is built.
int CVerticalDisparityPlugin::Initialize()
{
    m_measurer = GetImport<vk::IDisparityMeasurer>("DisparityMeasurer").Get();
    QVL_RETURN_FAIL_IF_NULL_AT(m_measurer.Get(), kCheckSource, __LINE__);
    SendMeasurerParameters();
    // The handler ends in FinalizeMeasurements, which changes widgets, so it has to be delivered
    // on the owner's thread.
    m_measurer.Connect(&vk::IDisparityMeasurer::SubscribeMeasurementsFinished, this,
                       &CVerticalDisparityPlugin::OnMeasurementsFinished, qvl::DELIVERY_OWNER_THREAD);

    m_viewTabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(GetImport<vk::IApplication>("Application").Get()).Get();
    if (m_viewTabsArea)
        m_viewTabsArea.Connect(&vk::IViewTabsArea2::ViewLayerSelected, this,
                               &CVerticalDisparityPlugin::OnViewLayerSelected, qvl::DELIVERY_OWNER_THREAD);

    // The entries at distance 0 give the panel its rows before the first check;
    // UpdateDistanceLabels shows a question mark for the distance as long as there is no result.
    m_deviceDistances = parallax::InitialDeviceDistances(static_cast<size_t>(QGuiApplication::screens().size()));
    QVL_FORWARD_FAILURE_AT(LoadSettings(), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(CreateTimers(), kCheckSource, __LINE__);
    return 0;
}

int CVerticalDisparityPlugin::CreateTimers()
{
    // The timers run until the object goes; those of an earlier start are
    // replaced.
    delete m_statusTimer.data();
    delete m_autoCheckTimer.data();
    m_statusTimer = new QTimer(this);
    connect(m_statusTimer.data(), &QTimer::timeout, this, &CVerticalDisparityPlugin::OnStatusTimer);
    m_statusTimer->start(kStatusIntervalMs);
    m_autoCheckTimer = new QTimer(this);
    // Single shot, and not started here: SetAutoCheck and ResetResult start it. Each automatic
    // check therefore needs a new start, and a result on show is not measured over and over.
    m_autoCheckTimer->setSingleShot(true);
    m_autoCheckTimer->setInterval(m_autoCheckIntervalMs);
    connect(m_autoCheckTimer.data(), &QTimer::timeout, this, &CVerticalDisparityPlugin::OnTimerAutoCheckDisparity);
    return 0;
}

// Clean-up runs to its end before a failure is reported: the status of SetAutoCheck is kept and
// forwarded only after the references are dropped. SetAutoCheck comes first because it needs the
// measurer to stop a running check. If it failed, the settings are not saved.
int CVerticalDisparityPlugin::Uninitialize()
{
    const int status = SetAutoCheck(false);
    ReleasePanel();
    m_viewTabsArea = nullptr;
    Detach();
    m_autoModeGuard.reset();
    RestoreInput();
    m_measurer = nullptr;
    // Nothing of other libraries may be left to release at process exit.
    m_lastFrameMetadata = nullptr;
    QVL_FORWARD_FAILURE_AT(status, kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(SaveSettings(), kCheckSource, __LINE__);
    return 0;
}

// Reads the two check box choices; one that cannot be read keeps its present value. A missing
// factory or application configuration is an error, though, and makes Initialize fail.
int CVerticalDisparityPlugin::LoadSettings()
{
    qvl::Ref<config::IConfigFactory> factory = GetImport<config::IConfigFactory>("ConfigFactory");
    QVL_RETURN_EPOINTER_IF_NULL_AT(factory, kCheckSource, __LINE__);
    qvl::Ref<config::IConfig1> settings;
    QVL_FORWARD_FAILURE_AT(factory->GetAppConfig(settings.OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(settings, kCheckSource, __LINE__);
    bool value = false;
    if (settings->GetBool(kAutoCheckKey, &value, 0) >= 0)
        m_autoCheckDisparity = value;
    if (settings->GetBool(kShowBlocksKey, &value, 0) >= 0)
        m_showResultBlocks = value;
    return 0;
}

// Writes the two check box choices alone. Thresholds, cell resolution and keypoint amount moved
// with the sliders are not written here.
int CVerticalDisparityPlugin::SaveSettings()
{
    qvl::Ref<config::IConfigFactory> factory = GetImport<config::IConfigFactory>("ConfigFactory");
    QVL_RETURN_EPOINTER_IF_NULL_AT(factory, kCheckSource, __LINE__);
    qvl::Ref<config::IConfig1> settings;
    QVL_FORWARD_FAILURE_AT(factory->GetAppConfig(settings.OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(settings, kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(settings->SetBool(kAutoCheckKey, m_autoCheckDisparity), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(settings->SetBool(kShowBlocksKey, m_showResultBlocks), kCheckSource, __LINE__);
    return 0;
}

void CVerticalDisparityPlugin::Detach()
{
    m_hardware = nullptr;
    m_videoStream = nullptr;
    // The overlay stays in the views it was added to; it draws only in
    // `m_dataView`.
    m_imageLayer = nullptr;
    m_dataView = nullptr;
}

// Moves the plug-in to the newly selected layer. The old check, panel and attachments go first, so
// that an early return below leaves nothing of the previous view behind. A layer without a video
// stream gets no panel.
void CVerticalDisparityPlugin::OnViewLayerSelected(qvl::NotifyData& data)
{
    SetAutoCheck(false);
    ReleasePanel();
    Detach();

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
    qvl::Ref<vk::client::IDataWrapperForImageProcessor> wrapper =
        qvl::QueryRef<vk::client::IDataWrapperForImageProcessor>(layerData.Get());
    // A layer whose data is not wrapped for an image processor counts as having no microscope, and
    // CreateCheckControls then disables Calibrate and Clear transformations. When there is a
    // wrapper but its microscope cannot be attached, the view gets no panel.
    m_noHardware = !wrapper;
    if (wrapper) {
        qvl::Ref<qvl::IObject> hardware;
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(wrapper->GetImageProcessor(hardware.OutParam()), kCheckSource, __LINE__);
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(SetHardware(hardware.Get()), kCheckSource, __LINE__);
    }
    qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(layer.Get());
    if (!stream)
        return;
    // SetAutoCheck(false) above clears a running check but leaves a state of 2 from the previous
    // view, and that would keep SetAutoCheck(true) from starting the timer.
    m_checkState = 0;
    m_videoStream = stream.Get();
    m_videoStream.Connect(&vk::IVideoStream::FrameChangedEvent, this, &CVerticalDisparityPlugin::OnNewFrame,
                          qvl::DELIVERY_OWNER_THREAD);
    // The distance chart is worked out from the frame size, so the size is read before the panel
    // is built.
    RefreshFrameSize();
    ResetResult(false);
    m_imageLayer = qvl::QueryRef<vk::ISingleImageViewLayer>(layer.Get());
    // m_dataView is still null during this call, so a draw asked for meanwhile paints nothing. The
    // view counts as attached only once it holds the overlay.
    view->AddOverlay(static_cast<vk::IOverlay*>(this), 0);
    m_dataView = view;
    // Comes last, since building the panel reads m_noHardware, the frame size and the check state
    // set above.
    CreatePanel();
}

// Fails for an object without the expected microscope interface; OnViewLayerSelected then gives up
// on the layer.
int CVerticalDisparityPlugin::SetHardware(qvl::IObject* object)
{
    qvl::Ref<vk::server::IStereoWZoomWFocusHardware1> hardware =
        qvl::QueryRef<vk::server::IStereoWZoomWFocusHardware1>(object);
    QVL_RETURN_EPOINTER_IF_NULL_AT(hardware, kCheckSource, __LINE__);
    m_hardware = hardware.Get();
    // Called directly on the thread that fires it.
    return m_hardware.Connect(&vk::server::IStereoWZoomWFocusHardware1::StateChangedEvent, this,
                              &CVerticalDisparityPlugin::OnHardwareStateChanged, qvl::DELIVERY_DIRECT);
}

void CVerticalDisparityPlugin::ReleasePanel()
{
    // A panel the accordion took is the accordion's to delete, when the
    // last reference to its registration goes.
    m_panelRegistration = nullptr;
    m_panel = nullptr;
    m_distanceFrame = nullptr;
}

// Builds the panel for the attached view and hands it to the accordion. Without a main window
// nothing is built, and m_panel stays null, which the slider handlers and UpdateButtons test
// before they touch a widget.
void CVerticalDisparityPlugin::CreatePanel()
{
    qvl::Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    if (!application || vk::MainWindowOf(application.Get()) == nullptr)
        return;
    qvl::Ref<vk::IAccordion> accordion;
    application->GetAccordion(kDockTab, accordion.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(accordion, kCheckSource, __LINE__);

    auto* panel = new QWidget;
    panel->setObjectName("VerticalDisparity");
    m_panel = panel;
    m_resultFrame = new QFrame(panel);
    m_checkFrame = new QFrame(panel);
    m_panelLayout = new QVBoxLayout(panel);
    // The order of adding is the order on screen. The distance frame is appended later by
    // UpdateResultWidgets and so ends up below the settings.
    m_panelLayout->addWidget(m_resultFrame);
    m_panelLayout->addWidget(m_checkFrame);
    if (m_showControls) {
        m_settingsFrame = new QFrame(panel);
        m_settingsFrame2 = new QFrame(panel);
        m_panelLayout->addWidget(m_settingsFrame);
        m_panelLayout->addWidget(m_settingsFrame2);
    }
    // Has to run before UpdateResultWidgets: it makes m_resultLayout, into which SetStateText puts
    // the state label.
    CreateCheckControls();
    UpdateResultWidgets();
    if (m_showControls)
        CreateMeasurerControls();
    // The kept settings reach the labels and the measurer, each threshold
    // rounded to the slider's tenth.
    OnHorizontalDisparityLowThresholdChanged(qRound(m_horizontalDisparityLowThreshold * 10));
    OnHorizontalDisparityHighThresholdChanged(qRound(m_horizontalDisparityHighThreshold * 10));
    OnVerticalDisparityLowThresholdChanged(qRound(m_verticalDisparityLowThreshold * 10));
    OnVerticalDisparityHighThresholdChanged(qRound(m_verticalDisparityHighThreshold * 10));
    OnCellResolutionChanged(m_cellResolution);
    OnKeypointRequiredAmountChanged(m_keypointRequiredAmount);

    m_panelRegistration = nullptr;
    accordion->AddDialog("Disparity", kPanelId, 100, panel, true, m_panelRegistration.OutParam());
    // No registration means that the accordion did not take the panel, which is then still this
    // object's to delete.
    if (!m_panelRegistration) {
        delete panel;
        m_panel = nullptr;
    }
}

// The check boxes get their state before their signals are connected, so building the panel does
// not count as a click. What the state implies is done by the explicit SetAutoCheck and
// FireUpdated calls instead.
void CVerticalDisparityPlugin::CreateCheckControls()
{
    auto* column = new QVBoxLayout(m_checkFrame);
    auto* grid = new QGridLayout;
    column->addLayout(grid);

    auto* autoCheck = new QCheckBox("Auto check of disparity", m_checkFrame);
    autoCheck->setObjectName("AutoCheckDisparity");
    autoCheck->setChecked(m_autoCheckDisparity);
    grid->addWidget(autoCheck, 0, 0, 1, 3);
    connect(autoCheck, &QCheckBox::toggled, this, &CVerticalDisparityPlugin::OnAutoCheckDisparityToggled);
    // Starts the wait for the first automatic check of this panel, or stops it. The toggled
    // handler is not needed for this, as m_autoCheckDisparity already holds the value.
    SetAutoCheck(m_autoCheckDisparity);

    auto* showBlocks = new QCheckBox("Show result blocks", m_checkFrame);
    showBlocks->setObjectName("ShowResultBlocks");
    showBlocks->setChecked(m_showResultBlocks);
    grid->addWidget(showBlocks, 0, 3, 1, 3);
    connect(showBlocks, &QCheckBox::toggled, this, &CVerticalDisparityPlugin::OnShowResultBlocksToggled);
    FireUpdated(nullptr);

    auto* check = new QPushButton("Check", m_checkFrame);
    check->setObjectName("Check");
    grid->addWidget(check, 1, 0, 1, 2);
    connect(check, &QPushButton::clicked, this, [this] { OnMeasureDisparity(); });

    // Stays false when there is no measurer or it cannot answer, which leaves Calibrate disabled.
    // The button also needs a microscope, because a calibration writes its correction there.
    bool calibration = false;
    if (qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer())
        measurer->IsCalibrationAvailable(&calibration);
    auto* calibrate = new QPushButton("Calibrate", m_checkFrame);
    calibrate->setObjectName("Calibrate");
    calibrate->setEnabled(calibration && !m_noHardware);
    grid->addWidget(calibrate, 1, 2, 1, 2);
    connect(calibrate, &QPushButton::clicked, this, [this] { OnCalibrate(); });

    auto* clear = new QPushButton("Clear", m_checkFrame);
    clear->setObjectName("Clear");
    grid->addWidget(clear, 1, 4, 1, 2);
    connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });

    auto* iterationRow = new QHBoxLayout;
    iterationRow->addWidget(new QLabel("Iteration number: ", m_checkFrame));
    auto* iterations = new QtUtils::TypedSpinBox(m_checkFrame);
    // CalibrateTransformationInternal takes the chosen number as its count of measure-and-correct
    // rounds. Each round ends in a pause of 500 ms, so 10 rounds spend 5 seconds in pauses alone.
    iterations->setRange(1, 10);
    iterations->setValue(1);
    iterationRow->addWidget(iterations);
    column->addLayout(iterationRow);
    connect(
        iterations, QOverload<int>::of(&QSpinBox::valueChanged), this,
        [this](int value) { m_calibrationIterations = value; }, Qt::DirectConnection);

    auto* clearTransformations = new QPushButton("Clear transformations", m_checkFrame);
    clearTransformations->setEnabled(!m_noHardware);
    column->addWidget(clearTransformations);
    connect(clearTransformations, &QPushButton::clicked, this, [this] { OnClearTransformations(); });

    auto* stretched = new QCheckBox("Distances for stretched image", m_checkFrame);
    column->addWidget(stretched);
    connect(stretched, &QCheckBox::stateChanged, this, &CVerticalDisparityPlugin::OnStretchedDistancesChanged);

    m_resultLayout = new QHBoxLayout(m_resultFrame);
}

// Builds a label and a slider for each setting. The positions are set before the signals are
// connected, so no handler runs here; CreatePanel calls the handlers afterwards, and they write
// the label texts and send the values.
void CVerticalDisparityPlugin::CreateMeasurerControls()
{
    auto* column = new QVBoxLayout(m_settingsFrame);
    // The object names link the widgets to the handlers: SetSettingLabel finds a label by
    // labelName, so a name changed here must change there too, or the label stays blank.
    auto addSlider = [&](const char* labelName, const char* sliderName, int low, int high, int position, int pageStep) {
        auto* label = new QLabel(m_settingsFrame);
        label->setObjectName(labelName);
        column->addWidget(label);
        auto* slider = new QSlider(Qt::Horizontal, m_settingsFrame);
        slider->setObjectName(sliderName);
        slider->setRange(low, high);
        slider->setValue(position);
        slider->setPageStep(pageStep);
        slider->setSingleStep(1);
        column->addWidget(slider);
        return slider;
    };
    const struct {
        const char* labelName;
        const char* sliderName;
        float setting;
        void (CVerticalDisparityPlugin::*handler)(int);
    } thresholds[] = {
        {"horizontalDisparityLowThresholdLabel", "horizontalDisparityLowThreshold", m_horizontalDisparityLowThreshold,
         &CVerticalDisparityPlugin::OnHorizontalDisparityLowThresholdChanged},
        {"horizontalDisparityHighThresholdLabel", "horizontalDisparityHighThreshold",
         m_horizontalDisparityHighThreshold, &CVerticalDisparityPlugin::OnHorizontalDisparityHighThresholdChanged},
        {"verticalDisparityLowThresholdLabel", "verticalDisparityLowThreshold", m_verticalDisparityLowThreshold,
         &CVerticalDisparityPlugin::OnVerticalDisparityLowThresholdChanged},
        {"verticalDisparityHighThresholdLabel", "verticalDisparityHighThreshold", m_verticalDisparityHighThreshold,
         &CVerticalDisparityPlugin::OnVerticalDisparityHighThresholdChanged},
    };
    // The threshold sliders count tenths: positions 1 to 1000 stand for 0.1 to 100.0, and a
    // setting of 2.5 is placed at 25.
    for (const auto& t : thresholds)
        connect(addSlider(t.labelName, t.sliderName, 1, 1000, qRound(t.setting * 10), 10), &QSlider::valueChanged, this,
                t.handler);
    // The last two sliders carry the plain integer, without the factor of ten that the thresholds
    // use.
    connect(addSlider("netResolutionLabel", "cellsNumber", 3, 10, m_cellResolution, 2), &QSlider::valueChanged, this,
            &CVerticalDisparityPlugin::OnCellResolutionChanged);
    connect(addSlider("reliabilityLabel", "reliability", 1, 30, m_keypointRequiredAmount, 2), &QSlider::valueChanged,
            this, &CVerticalDisparityPlugin::OnKeypointRequiredAmountChanged);
}

// Without m_showControls these labels do not exist; findChild then gives null and the text is
// dropped. The callers must have checked m_panel, as it is used here without a test.
void CVerticalDisparityPlugin::SetSettingLabel(const char* labelName, const QString& text)
{
    if (auto* label = m_panel->findChild<QLabel*>(labelName))
        label->setText(text);
}

void CVerticalDisparityPlugin::OnHorizontalDisparityLowThresholdChanged(int position)
{
    OnThresholdChanged("HorizontalDisparityLowThreshold", &m_horizontalDisparityLowThreshold, position);
}

void CVerticalDisparityPlugin::OnHorizontalDisparityHighThresholdChanged(int position)
{
    OnThresholdChanged("HorizontalDisparityHighThreshold", &m_horizontalDisparityHighThreshold, position);
}

void CVerticalDisparityPlugin::OnVerticalDisparityLowThresholdChanged(int position)
{
    OnThresholdChanged("VerticalDisparityLowThreshold", &m_verticalDisparityLowThreshold, position);
}

void CVerticalDisparityPlugin::OnVerticalDisparityHighThresholdChanged(int position)
{
    OnThresholdChanged("VerticalDisparityHighThreshold", &m_verticalDisparityHighThreshold, position);
}

// Shared by the four threshold sliders. The position counts tenths, so a configured 2.34, which
// CreatePanel passes on as 23, is kept as 2.3. The new value goes to the member, the measurer and
// the label in that order. Without a panel the setting stays as it is.
void CVerticalDisparityPlugin::OnThresholdChanged(const char* key, float* setting, int position)
{
    static const struct {
        const char* key;
        const char* labelName;
        const char* text;
    } kLabels[] = {
        {"HorizontalDisparityLowThreshold", "horizontalDisparityLowThresholdLabel",
         "Horizontal disparity low threshold: "},
        {"HorizontalDisparityHighThreshold", "horizontalDisparityHighThresholdLabel",
         "Horizontal disparity high threshold: "},
        {"VerticalDisparityLowThreshold", "verticalDisparityLowThresholdLabel", "Vertical disparity low threshold: "},
        {"VerticalDisparityHighThreshold", "verticalDisparityHighThresholdLabel",
         "Vertical disparity high threshold: "},
    };
    if (!m_panel)
        return;
    *setting = static_cast<float>(position / 10.0);
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    qvl::Ref<qvl::IVariantFactory> variants = GetImport<qvl::IVariantFactory>("VariantFactory");
    if (measurer && variants)
        measurer->SetParameter(key, variants->CreateFloat(*setting).Get());
    // `key` names both the measurer's parameter and the label's row, so one call serves both.
    // Three significant digits are enough for the slider's range of 0.1 to 100, and shorter texts
    // such as 2.5 are padded to four characters.
    for (const auto& entry : kLabels)
        if (std::strcmp(entry.key, key) == 0)
            SetSettingLabel(entry.labelName, QString(entry.text) + QString::number(*setting, 'g', 3).rightJustified(4));
}

void CVerticalDisparityPlugin::OnCellResolutionChanged(int position)
{
    if (!m_panel)
        return;
    m_cellResolution = position;
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    qvl::Ref<qvl::IVariantFactory> variants = GetImport<qvl::IVariantFactory>("VariantFactory");
    if (measurer && variants) {
        measurer->SetParameter("HorizontalCellResolution", variants->CreateInt(position).Get());
        measurer->SetParameter("VerticalCellResolution", variants->CreateInt(position).Get());
    }
    SetSettingLabel("netResolutionLabel", "Net resolution: " + QString::number(position).rightJustified(4));
}

void CVerticalDisparityPlugin::OnKeypointRequiredAmountChanged(int position)
{
    if (!m_panel)
        return;
    m_keypointRequiredAmount = position;
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    qvl::Ref<qvl::IVariantFactory> variants = GetImport<qvl::IVariantFactory>("VariantFactory");
    if (measurer && variants)
        measurer->SetParameter("KeypointRequiredAmount", variants->CreateInt(position).Get());
    SetSettingLabel("reliabilityLabel",
                    "Keypoint number threshold for reliabily: " + QString::number(position).rightJustified(4));
}

// Success does not mean that there is a frame: without a stream the call returns 0 and leaves
// `out` untouched. Callers have to test the reference, as GetCurrentFrameImage does, or pass the
// null on, as StartMeasurement does.
int CVerticalDisparityPlugin::GetCurrentFrame(vk::server::IConstFramePile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    qvl::Ref<vk::IVideoStream> stream = m_videoStream.Lock();
    if (!stream)
        return 0;
    QVL_FORWARD_FAILURE_AT(stream->GetCurrentFrame(out), kCheckSource, __LINE__);
    return 0;
}

// Gives the left image (index 0) or the right one (index 1) of the current frame. A frame of one
// image has no right one, as a count of 1 fails the test against index 1. On success the caller
// owns the reference; on failure `out` is not written.
int CVerticalDisparityPlugin::GetCurrentFrameImage(qvl::IConstImage** out, bool left)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_FORWARD_FAILURE_AT(GetCurrentFrame(frame.OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(frame, kCheckSource, __LINE__);
    const int index = left ? 0 : 1;
    QVL_RETURN_FAIL_IF_AT(frame->GetCount() <= index, kCheckSource, __LINE__);
    qvl::Ref<qvl::IConstImage> image;
    QVL_FORWARD_FAILURE_AT(frame->GetConstImage(index, image.OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(image, kCheckSource, __LINE__);
    *out = image.Detach();
    return 0;
}

// The left image's size stands for the pair. When no image can be had, the size of the last good
// frame stays in place.
int CVerticalDisparityPlugin::RefreshFrameSize()
{
    qvl::Ref<qvl::IConstImage> left;
    QVL_FORWARD_FAILURE_AT(GetCurrentFrameImage(left.OutParam(), true), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(left, kCheckSource, __LINE__);
    m_frameWidth = left->GetWidth();
    m_frameHeight = left->GetHeight();
    return 0;
}

// Finds the label by its name and makes it on the first call for a panel, so later calls only
// change the text. Besides the measurer's sentences it shows the progress of a calibration.
int CVerticalDisparityPlugin::SetStateText(const QString& text)
{
    QVL_CHECK_PRECOND_AT(m_panel, kCheckSource, __LINE__);
    auto* label = m_panel->findChild<QLabel*>("stateLabel");
    if (label == nullptr) {
        label = new QLabel(m_resultFrame);
        label->setObjectName("stateLabel");
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setFixedHeight(32);
        label->setFont(QFont("Arial", 10));
        m_resultLayout->addWidget(label);
    }
    label->setText(text);
    return 0;
}

// Index 0 is the horizontal disparity and 1 the vertical one, here and in the measurer's other
// calls. A grade that cannot be read stays at -1, which has no colour.
int CVerticalDisparityPlugin::UpdateStateLabel()
{
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    QVL_RETURN_EPOINTER_IF_NULL_AT(measurer, kCheckSource, __LINE__);
    qvl::Ref<qvl::IString> horizontal, vertical;
    QVL_FORWARD_FAILURE_AT(measurer->GetStateText(0, horizontal.OutParam()), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(measurer->GetStateText(1, vertical.OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(horizontal, kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(vertical, kCheckSource, __LINE__);
    int horizontalState = -1, verticalState = -1;
    measurer->GetState(0, &horizontalState);
    measurer->GetState(1, &verticalState);
    return SetStateText(
        parallax::ComposeStateText(Text(horizontal.Get()), horizontalState, Text(vertical.Get()), verticalState));
}

void CVerticalDisparityPlugin::OnStatusTimer()
{
    // exchange reads and clears the flag in one step, so a change reported while this tick works
    // is kept for the next one. Several changes between two ticks lead to a single reset.
    if (m_hardwareStateChanged.exchange(false)) {
        RefreshFrameSize();
        ResetResult(false);
    }
    if (RefreshFrameCount())
        UpdateButtons();
}

// True on a change of the count, and also whenever the previous count was 0: 0 to 0 and 2 to 1
// give true, 2 to 2 gives false. While a view has no images, its buttons are thus brought up to
// date on each tick.
bool CVerticalDisparityPlugin::RefreshFrameCount()
{
    const int old = m_frameImageCount;
    const int count = CurrentFrameImageCount();
    m_frameImageCount = count;
    return old == 0 || old != count;
}

int CVerticalDisparityPlugin::CurrentFrameImageCount()
{
    qvl::Ref<vk::IVideoStream> stream = m_videoStream.Lock();
    if (!stream)
        return 0;
    // A still picture's layer makes its frame anew on every request, a copy of the
    // whole picture: its images are counted on the picture itself, one, or two of a
    // stereo pair, as the layer's frame holds them.
    qvl::Ref<vk::IData> data;
    if (qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(stream.Get()))
        if (layer->GetData(data.OutParam()) < 0)
            data = nullptr;
    if (qvl::Ref<vk::IStereoImage> pair = qvl::QueryRef<vk::IStereoImage>(data.Get())) {
        qvl::Ref<qvl::IConstImage> left, right;
        // Both halves have to be readable. A pair with one image missing counts as 0 rather than
        // 1, and its buttons stay disabled.
        const bool both =
            pair->GetLeftImage(left.OutParam()) >= 0 && left && pair->GetRightImage(right.OutParam()) >= 0 && right;
        return both ? 2 : 0;
    }
    if (qvl::Ref<vk::IPictureData> picture = qvl::QueryRef<vk::IPictureData>(data.Get())) {
        qvl::Ref<qvl::IConstImage> image;
        return picture->GetImage(image.OutParam()) >= 0 && image ? 1 : 0;
    }
    // Movies and live streams hand out the frame they hold.
    qvl::Ref<vk::server::IConstFramePile> frame;
    if (GetCurrentFrame(frame.OutParam()) >= 0 && frame)
        return frame->GetCount();
    return 0;
}

// A disparity takes two images, so Check and Clear are open only while the frame holds more than
// one. A new count can come with frames of another size, which is why the size is read again too.
void CVerticalDisparityPlugin::UpdateButtons()
{
    if (!m_panel)
        return;
    for (const char* name : {"Check", "Clear"})
        if (auto* button = m_panel->findChild<QPushButton*>(name))
            button->setEnabled(m_frameImageCount > 1);
    RefreshFrameSize();
}

// Opens a check: drops the old result, sets the state to 1 and, for a manual check, holds back the
// input and the automatic mode. An automatic check leaves both alone. What is taken here is given
// back by FinalizeMeasurements, or by ResetResult and SetAutoCheck when they stop a running check.
int CVerticalDisparityPlugin::PrepareMeasurements(bool manual)
{
    Log(qvl::LOG_TRACE, "PrepareMeasurements", "Prepare disparities measurements...");
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    qvl::Ref<vk::server::IStereoWZoomWFocusHardware1> hardware = m_hardware.Lock();
    QVL_CHECK_PRECOND_AT(hardware && measurer, kCheckSource, __LINE__);
    // Has to come before the state becomes 1, because ResetResult ends by setting it to 0. The
    // quiet form leaves the auto check timer as it is.
    QVL_FORWARD_FAILURE_AT(ResetResult(true), kCheckSource, __LINE__);
    m_checkState = 1;
    if (manual) {
        // The operator waits for the check: the shell lets only repaints
        // through until it ends.
        if (qvl::Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application"))
            application->InstallRedrawOnlyFilter();
        // Tells RestoreInput that there is a filter to remove.
        m_inputFilterRemoved = false;
        // The old guard has to go before the new one is made. In a single reset the new guard
        // would be constructed first, find the mode already off and remember that, and the old
        // guard's destructor would then switch the mode on in the middle of the check.
        m_autoModeGuard.reset();
        m_autoModeGuard.reset(new CAutoModeGuard(hardware.Get()));
    }
    return 0;
}

// Hands the current frame to the measurer and starts it; the outcome arrives through
// OnMeasurementsFinished. A check macro that returns from inside the try block still runs the
// guard, which finds `started` false and cancels the check.
int CVerticalDisparityPlugin::StartMeasurement()
{
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    QVL_RETURN_FAIL_IF_NULL_AT(measurer, kCheckSource, __LINE__);
    bool started = false;
    // Whatever goes wrong before the measurer runs ends the check here.
    qvl::ScopeGuard end([&] {
        if (!started)
            FinalizeMeasurements(false);
    });
    try {
        qvl::Ref<vk::server::IConstFramePile> frame;
        QVL_FORWARD_FAILURE_AT(GetCurrentFrame(frame.OutParam()), kCheckSource, __LINE__);
        // Without a stream or a frame the measurer gets no stack, and its
        // refusal is the answer.
        QVL_FORWARD_FAILURE_AT(measurer->SetImages(frame.Get()), kCheckSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(measurer->StartMeasurement(), kCheckSource, __LINE__);
    } catch (const std::exception&) {
        return qvl::STATUS_FAIL;
    }
    // Set only after the measurer took the work. From here on, ending the check is up to
    // OnMeasurementsFinished, ResetResult or SetAutoCheck.
    started = true;
    UpdateResultWidgets();
    return 0;
}

// Several paths can end the same check and each calls this. The flag lets the first call remove
// the filter and makes the later ones return at once.
void CVerticalDisparityPlugin::RestoreInput()
{
    if (m_inputFilterRemoved)
        return;
    if (qvl::Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application"))
        application->RemoveRedrawOnlyFilter();
    m_inputFilterRemoved = true;
}

// Ends a check; `finished` is false for one that was cancelled or could not start. The result
// flags are set before UpdateResultWidgets runs, because labels and chart read m_haveResult to
// choose between figures and question marks.
int CVerticalDisparityPlugin::FinalizeMeasurements(bool finished)
{
    // Whatever the measurer says, the operator gets the input and the
    // microscope its automatic mode back.
    m_autoModeGuard.reset();
    RestoreInput();
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    QVL_CHECK_PRECOND_AT(measurer, kCheckSource, __LINE__);
    qvl::Ref<qvl::IString> lastError;
    QVL_FORWARD_FAILURE_AT(measurer->GetLastError(lastError.OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(lastError, kCheckSource, __LINE__);
    if (finished) {
        float maxVertical = 0.0f;
        int verticalState = -1;
        measurer->GetMaxDisparity(1, &maxVertical);
        measurer->GetState(1, &verticalState);
        // A vertical grade of 4 (hard to answer) leaves the list empty.
        m_deviceDistances.clear();
        if (verticalState != 4) {
            std::vector<parallax::SScreenInfo> screens;
            for (QScreen* screen : QGuiApplication::screens())
                screens.push_back({screen->physicalDotsPerInchX(), screen->availableSize().height()});
            m_deviceDistances =
                parallax::CurrentDeviceDistances(maxVertical, screens, m_frameHeight, m_stretchedDistances);
        }
        // The presets are appended after the screens' entries. UpdateDistanceLabels relies on this
        // order when it picks the fonts.
        AddTvPresets(maxVertical, verticalState != 4);
        m_checkState = 2;
        // The two flags are set and cleared together: m_resultReady lets Draw paint the blocks,
        // m_haveResult lets the labels and the chart show figures.
        m_resultReady = true;
        m_haveResult = true;
        QVL_FORWARD_FAILURE_AT(UpdateResultWidgets(maxVertical, verticalState != 4), kCheckSource, __LINE__);
    } else {
        // A cancelled check leaves m_deviceDistances as it was. Its rows stay on the panel, and
        // with m_haveResult false they show question marks.
        m_checkState = 0;
        m_resultReady = false;
        m_haveResult = false;
        QVL_FORWARD_FAILURE_AT(UpdateResultWidgets(), kCheckSource, __LINE__);
    }
    Log(qvl::LOG_TRACE, "FinalizeMeasurements",
        QString("Disparities measurements have been ") + (finished ? "finished" : "canceled"));
    Log(finished ? qvl::LOG_INFO : qvl::LOG_WARN, "FinalizeMeasurements", Text(lastError.Get()));
    FireUpdated(nullptr);
    return 0;
}

int CVerticalDisparityPlugin::AddTvPresets(float maxDisparity, bool wanted)
{
    if (!wanted)
        return 0;
    const double m = maxDisparity;
    const float diagonal = parallax::FrameDiagonal(m_frameWidth, m_frameHeight);
    const float e = parallax::SixteenByNineFactor();
    // Each divisor is close to the comfort angle over the set's pixel pitch
    // in inches; the stretch takes the frame to the set's height.
    const struct {
        const char* name;
        double divisor;
        float pixelsPerInch;
        float inches;
    } kPresets[] = {{"TV 46'' 1280x720", 0.0528, 32.0f, 46.0f},
                    {"TV 49'' 1280x720", 0.0495, 30.0f, 49.0f},
                    {"TV 49'' 1920x1080", 0.07425, 45.0f, 49.0f}};
    for (const auto& preset : kPresets) {
        // Gives inches, which the last line of the loop turns into centimetres. Without
        // stretching, 10 pixels on the 46'' set make 10 / 0.0528 = 189.4 inches, or 481.1 cm; the
        // divisor is 0.00165 times the 32 pixels per inch.
        float d = static_cast<float>(m / preset.divisor);
        // A frame of unknown size cannot be stretched to a display.
        if (m_stretchedDistances && diagonal > 0.0f)
            d *= preset.pixelsPerInch / e * preset.inches / diagonal;
        m_deviceDistances.push_back({d * 2.54f, preset.name});
    }
    return 0;
}

// Throws the result away and brings the state back to 0. With `quiet` false it also restarts the
// auto check wait, so an automatic check comes only after a whole interval without a reset: with
// 1000 ms, a change at 800 ms moves the check to 1800 ms. PrepareMeasurements passes true, as a
// check is about to start anyway.
int CVerticalDisparityPlugin::ResetResult(bool quiet)
{
    QVL_CHECK_PRECOND_AT(m_autoCheckTimer, kCheckSource, __LINE__);
    if (!quiet) {
        m_autoCheckTimer->stop();
        if (m_autoCheckDisparity)
            m_autoCheckTimer->start(m_autoCheckIntervalMs);
    }
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    QVL_CHECK_PRECOND_AT(measurer, kCheckSource, __LINE__);
    // Read before anything is reset, since the state is what tells that input and automatic mode
    // may have to be given back.
    const bool wasRunning = m_checkState == 1;
    bool batchMode = false;
    measurer->GetBatchMode(&batchMode);
    // The inner function catches the return of the check macro. A failure ends up in `reset`, the
    // measurer's batch mode is put back, and only then is the failure forwarded.
    const int reset = [&] {
        QVL_FORWARD_FAILURE_AT(measurer->SetBatchMode(quiet), kCheckSource, __LINE__);
        return measurer->ResetResults();
    }();
    measurer->SetBatchMode(batchMode);
    QVL_FORWARD_FAILURE_AT(reset, kCheckSource, __LINE__);
    // Read before both flags are cleared below; it decides at the end whether a redraw is needed.
    const bool hadResult = m_haveResult || m_resultReady;
    m_resultReady = false;
    m_haveResult = false;
    if (wasRunning) {
        // The check ends here, whether or not the measurer tells of the
        // measurement it stopped: the operator gets the input back.
        m_autoModeGuard.reset();
        RestoreInput();
    }
    m_checkState = 0;
    // While a view is being attached there is no panel yet, and CreatePanel fills the widgets
    // itself later.
    if (m_panel)
        UpdateResultWidgets();
    // The views have to redraw only if blocks may have been on screen.
    if (hadResult && m_showResultBlocks)
        FireUpdated(nullptr);
    return 0;
}

// Starts or stops the automatic check without touching m_autoCheckDisparity. OnViewLayerSelected
// and Uninitialize can so switch it off while the operator's choice stays, for the next panel and
// for SaveSettings. Switching off also stops a check that is running, a manual one included.
int CVerticalDisparityPlugin::SetAutoCheck(bool on)
{
    QVL_CHECK_PRECOND_AT(m_autoCheckTimer, kCheckSource, __LINE__);
    if (!on) {
        m_autoCheckTimer->stop();
        if (m_checkState == 1) {
            if (qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer())
                measurer->StopMeasurement();
            m_checkState = 0;
            // Not finalised here; but a manual check stopped so does not
            // leave the operator's input held back.
            m_autoModeGuard.reset();
            RestoreInput();
        }
        return 0;
    }
    // A result on show waits for its reset, which starts the timer.
    if (m_checkState == 0)
        m_autoCheckTimer->start(m_autoCheckIntervalMs);
    return 0;
}

int CVerticalDisparityPlugin::OnMeasureDisparity()
{
    Log(qvl::LOG_TRACE, "OnMeasureDisparity", "Start disparities measurements...");
    PrepareMeasurements(true);
    return StartMeasurement();
}

int CVerticalDisparityPlugin::OnClear() { return ResetResult(false); }

// The member follows the box only if SetAutoCheck succeeded. ResetResult reads it to decide on the
// next wait, and SaveSettings stores it.
int CVerticalDisparityPlugin::OnAutoCheckDisparityToggled(bool on)
{
    const int result = SetAutoCheck(on);
    if (result >= 0)
        m_autoCheckDisparity = on;
    return result;
}

void CVerticalDisparityPlugin::OnShowResultBlocksToggled(bool on)
{
    m_showResultBlocks = on;
    // The measured values are still there, so a redraw is enough to show or hide the blocks.
    FireUpdated(nullptr);
}

void CVerticalDisparityPlugin::OnStretchedDistancesChanged(int checkState)
{
    m_stretchedDistances = checkState == Qt::Checked;
    // A result on show is measured again, so that its distances take the
    // new choice.
    if (m_haveResult)
        OnMeasureDisparity();
}

// Starts a check that holds back neither the input nor the automatic mode. If another check is
// still running, the single-shot timer has to be started again here, or the next automatic check
// would have to wait for a ResetResult.
void CVerticalDisparityPlugin::OnTimerAutoCheckDisparity()
{
    if (m_checkState != 1) {
        Log(qvl::LOG_TRACE, "OnTimerAutoCheckDisparity", "Start auto checking disparities...");
        PrepareMeasurements(false);
        StartMeasurement();
    } else if (m_autoCheckDisparity) {
        m_autoCheckTimer->start(m_autoCheckIntervalMs);
    }
}

// The argument carries a bool: true for a completed measurement, false for a cancelled one. A
// notification without it changes nothing.
void CVerticalDisparityPlugin::OnMeasurementsFinished(qvl::NotifyData& data)
{
    qvl::Ref<qvl::IVariant> value = qvl::QueryRef<qvl::IVariant>(data.argument);
    bool finished = false;
    if (!value || value->GetBool(&finished) < 0)
        return;
    FinalizeMeasurements(finished);
}

// Decides whether the result still holds for the new frame. The first frame with metadata only
// becomes the reference; later ones are compared with the one before and take its place. A frame
// without metadata cannot be compared, so `changed` stays true and the result is dropped.
void CVerticalDisparityPlugin::OnNewFrame(qvl::NotifyData&)
{
    qvl::internal::HPFTimer<CVerticalDisparityPlugin> timer("CVerticalDisparityPlugin::OnNewFrame");
    qvl::Ref<vk::server::IConstFramePile> frame;
    if (GetCurrentFrame(frame.OutParam()) < 0)
        return;
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(frame.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(container, kCheckSource, __LINE__);
    qvl::Ref<qvl::ISimpleMap> metadata;
    container->GetMetadata(metadata.OutParam());
    bool changed = true;
    if (!parallax::IsMetadataEmpty(metadata)) {
        if (!m_lastFrameMetadata) {
            m_lastFrameMetadata = metadata;
            return;
        }
        changed = parallax::HasMicroscopeStateChanged(m_lastFrameMetadata, metadata);
        m_lastFrameMetadata = metadata;
    }
    if (changed) {
        ResetResult(false);
        // Matters when ResetResult failed before it reached the state; after a successful reset
        // the state is 0 already.
        if (m_checkState == 2)
            m_checkState = 0;
    }
}

void CVerticalDisparityPlugin::OnHardwareStateChanged(qvl::NotifyData&)
{
    // The timer and the widgets belong to the GUI thread: from another
    // thread the status timer's next tick does the work.
    if (QThread::currentThread() != thread()) {
        m_hardwareStateChanged = true;
        return;
    }
    // The size comes first because ResetResult redraws the distance chart from it. OnStatusTimer
    // keeps the same order for changes that came from another thread.
    RefreshFrameSize();
    ResetResult(false);
}

// Refreshes the state label, the distances, the chart and the calibration figures, and stops at
// the first that fails. The two arguments matter to the chart alone; the other parts read the
// members and the measurer.
int CVerticalDisparityPlugin::UpdateResultWidgets(float maxDisparity, bool curveWanted)
{
    QVL_FORWARD_FAILURE_AT(UpdateStateLabel(), kCheckSource, __LINE__);
    // ReleasePanel clears m_distanceFrame, so the first refresh of a new panel makes a new frame
    // here.
    if (!m_distanceFrame) {
        m_distanceFrame = new QFrame(m_panel);
        m_distanceLayout = new QVBoxLayout(m_distanceFrame);
        m_distanceLayout->setSpacing(9);
        if (m_panelLayout)
            m_panelLayout->addWidget(m_distanceFrame);
    }
    QVL_FORWARD_FAILURE_AT(UpdateDistanceLabels(), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(UpdateDistanceChart(maxDisparity, curveWanted), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(UpdateCalibrationLabel(), kCheckSource, __LINE__);
    return 0;
}

// The label is made once for a panel, and the chart is drawn to its fixed size of 270 x 150.
// Without a result the disparity is taken as 0 and the curve is left out, which leaves the axes
// and the grid.
int CVerticalDisparityPlugin::UpdateDistanceChart(float maxDisparity, bool curveWanted)
{
    QVL_CHECK_PRECOND_AT(m_panel, kCheckSource, __LINE__);
    auto* label = m_panel->findChild<QLabel*>("labelWithGraphics");
    if (label == nullptr) {
        label = new QLabel(m_distanceFrame);
        label->setObjectName("labelWithGraphics");
        label->setFixedSize(270, 150);
        m_distanceLayout->addWidget(label, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    const bool haveResult = m_haveResult;
    label->setPixmap(QPixmap::fromImage(parallax::RenderDistanceChart(label->size(), haveResult ? maxDisparity : 0.0f,
                                                                      curveWanted && haveResult, m_frameWidth,
                                                                      m_frameHeight, m_stretchedDistances)));
    return 0;
}

// Row j belongs to the label named "tv" plus j, so tv0 is the first screen, and later checks write
// into the same labels. One decimal is shown: 481.06 reads as 481.1 cm, and without a result the
// figure is a question mark.
int CVerticalDisparityPlugin::UpdateDistanceLabels()
{
    QVL_CHECK_PRECOND_AT(m_panel, kCheckSource, __LINE__);
    const int screens = QGuiApplication::screens().size();
    for (size_t j = 0; j < m_deviceDistances.size(); ++j) {
        const QString name = QString("tv%1").arg(j);
        auto* label = m_panel->findChild<QLabel*>(name);
        if (label == nullptr) {
            label = new QLabel(m_distanceFrame);
            label->setObjectName(name);
            m_distanceLayout->addWidget(label);
        }
        const parallax::SDeviceDistance& entry = m_deviceDistances[j];
        label->setText(QString::fromStdString(entry.name) + ": optimal D > " +
                       (m_haveResult ? QString::number(entry.distance, 'f', 1) : QString("?")) + " cm");
        // The first entries, one for each screen, get the larger and heavier font; the television
        // presets after them get the smaller one.
        if (!m_haveResult)
            label->setFont(static_cast<int>(j) < screens ? QFont("Arial", 8, 75) : QFont("Arial", 7));
    }
    return 0;
}

// Shows the rotation, shifts and mean error that belong to the present result. The measurer is
// asked only when there is a result; otherwise the figures stay at `unset` and the text says
// Unsuccessful.
int CVerticalDisparityPlugin::UpdateCalibrationLabel()
{
    QVL_CHECK_PRECOND_AT(m_panel, kCheckSource, __LINE__);
    auto* label = m_panel->findChild<QLabel*>("CalibrationParametersLabel");
    if (label == nullptr) {
        label = new QLabel(m_distanceFrame);
        label->setObjectName("CalibrationParametersLabel");
        m_distanceLayout->addWidget(label);
    }
    const float unset = 3.40282e+38f;
    parallax::SCalibrationParameters p{unset, unset, unset, unset, unset, unset};
    bool success = false;
    if (m_haveResult) {
        qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
        QVL_RETURN_FAIL_IF_NULL_AT(measurer, kCheckSource, __LINE__);
        success = measurer->GetCalibrationParameters(&p.angle, &p.shiftX, &p.shiftY, &p.centreShiftX, &p.centreShiftY,
                                                     &p.meanError) >= 0;
    }
    auto number = [](float value) { return QString::number(value, 'g', 6); };
    label->setText(QString(success ? "Successful" : "Unsuccessful") + " transform\nangle: " + number(p.angle) +
                   QChar(0xB0) + "\nshift: " + number(p.shiftX) + "; " + number(p.shiftY) + "\nshiftCenter: " +
                   number(p.centreShiftX) + "; " + number(p.centreShiftY) + "\nerrMean: " + number(p.meanError));
    label->setFont(QFont("Arial", 8));
    return 0;
}

// Keeps the receivers that FireUpdated notifies. A receiver is removed by its pointer, so the
// cookie matters for subscribing only.
void CVerticalDisparityPlugin::Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(vk::IOverlay::IID(), "Updated", receiver, cookie);
    else
        m_events.Unsubscribe(vk::IOverlay::IID(), "Updated", receiver);
}

// The class has several interface bases; the cast fixes which of them the receivers get as the
// sender, namely the overlay to which the event belongs.
void CVerticalDisparityPlugin::FireUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IOverlay::IID(), "Updated", static_cast<vk::IOverlay*>(this), argument);
}

// Paints the measured blocks over the picture. A pass for another view than m_dataView ends with 0
// and no painting, as does one without a result ready or with the check box off. Sizes in the view
// come from the layer's image-to-canvas mapping, so the blocks follow the picture.
int CVerticalDisparityPlugin::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(renderer, kCheckSource, __LINE__);
    qvl::Ref<vk::IContext1> pass = qvl::QueryRef<vk::IContext1>(context);
    QVL_RETURN_EPOINTER_IF_NULL_AT(pass, kCheckSource, __LINE__);
    if (!m_imageLayer || !m_dataView)
        return 0;
    qvl::Ref<vk::IDataView> passView;
    pass->GetDataView(passView.OutParam());
    if (!qvl::SameObject(passView.Get(), m_dataView.Get()))
        return 0;
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    if (!measurer)
        return 0;
    int frame = 0;
    pass->GetFrame(&frame);
    if (!m_showResultBlocks || !m_resultReady || frame == 3)
        return 0;
    // Relates canvas units to sizes on screen. Offsets below are divided by it, so that text keeps
    // its distances on screen: at scale 2, an offset of 7 becomes 3.5 canvas units.
    float scale = 1.0f;
    pass->GetScale(&scale);
    vk::SGridSize cells{0, 0}, cell{0, 0};
    QVL_FORWARD_FAILURE_AT(measurer->GetGrid(&cells, &cell), kCheckSource, __LINE__);

    // Moves the start of the text left by 3 units for each character, which centres it on x when a
    // character is about 6 wide. Nine characters start 27 / scale to the left.
    auto drawLabel = [&](const std::string& text, float x, float y) {
        renderer->DrawText(x - 3.0f * text.size() / scale, y, text.c_str());
    };
    for (int c = 0; c < cells.width; ++c) {
        for (int r = 0; r < cells.height; ++r) {
            vk::PointF p0{0, 0}, p1{0, 0};
            // The two opposite corners of the block go from image pixels to the canvas. With cells
            // 100 pixels wide, column 2 reaches from 200 to 300.
            m_imageLayer->ImageToCanvas(context, {float(c * cell.width), float(r * cell.height)}, &p0);
            m_imageLayer->ImageToCanvas(context, {float((c + 1) * cell.width), float((r + 1) * cell.height)}, &p1);
            const vk::SBlockPosition position{c, r};
            float h = 0.0f, v = 0.0f;
            measurer->GetBlockDisparity(0, &position, &h);
            measurer->GetBlockDisparity(1, &position, &v);
            // The block's width on screen. It decides below how much text fits into the block.
            const float t = std::fabs(p1.x - p0.x) * scale;
            const float w = std::fabs(p1.x - p0.x), hgt = std::fabs(p1.y - p0.y);
            const float cx = (p0.x + p1.x) * 0.5f, cy = (p0.y + p1.y) * 0.5f;
            bool verticalReliable = false, horizontalReliable = false;
            measurer->IsBlockReliable(1, &position, &verticalReliable);
            measurer->IsBlockReliable(0, &position, &horizontalReliable);
            // Both directions must be reliable for a block to be coloured. One that is reliable in
            // a single direction is labelled like a block with too few features.
            if (verticalReliable && horizontalReliable) {
                const auto hg = Grade(h, m_horizontalDisparityLowThreshold, m_horizontalDisparityHighThreshold);
                const auto vg = Grade(v, m_verticalDisparityLowThreshold, m_verticalDisparityHighThreshold);
                // The larger red and the smaller green give the worse of the two grades: green (0,
                // 1) with yellow (1, 1) makes yellow, green with red (1, 0) makes red. The alpha
                // of 0.25 lets the picture show through.
                renderer->SetColor4f(std::max(hg.first, vg.first), std::min(hg.second, vg.second), 0.0f, 0.25f);
                renderer->FillRect(p0.x, p0.y, w, hgt);
                auto valueText = [&](const char* prefix, float value) {
                    char number[32];
                    std::snprintf(number, sizeof number, "%.2f", value);
                    // Blocks wider than 70 take the full text, such as Dh = 1.25; those above 40
                    // and up to 70 take the bare number, and narrower ones stay without text.
                    return t <= 40.0f ? std::string() : t > 70.0f ? prefix + std::string(number) : std::string(number);
                };
                renderer->SetColor3f(hg.first, hg.second, 0.0f);
                // The two values stand 7 / scale on either side of a common line near the block's
                // centre and so are 14 / scale apart. Each has the colour of its own grade, while
                // the fill shows the worse one.
                drawLabel(valueText("Dh = ", h), cx, cy - 2.5f / scale + 7.0f / scale);
                renderer->SetColor3f(vg.first, vg.second, 0.0f);
                drawLabel(valueText("Dv = ", v), cx, cy - 2.5f / scale - 7.0f / scale);
                renderer->SetColor3f(0.0f, 0.0f, 0.0f);
                renderer->DrawRect(p0.x, p0.y, w, hgt);
            } else {
                renderer->SetColor3f(0.0f, 0.0f, 0.0f);
                // The wording shortens with the width on screen, as the values do: the full phrase
                // above 100, one word above 40, nothing below that.
                drawLabel(t > 100.0f ? "too few features" : t > 40.0f ? "few" : "", cx, cy - 2.5f / scale);
            }
        }
    }
    return 0;
}

// Runs the correction rounds and then an ordinary check that shows what they reached. After a
// failure CalibrateTransformationInternal has already cancelled the check, so only the log entry
// is left to write.
void CVerticalDisparityPlugin::OnCalibrate()
{
    Log(qvl::LOG_TRACE, "OnCalibrate", "Start calibration geometry...");
    PrepareMeasurements(true);
    if (CalibrateTransformationInternal() >= 0) {
        // The frames now record the corrections just written: the state of
        // the frame the closing check measures is the one to keep, or the
        // first frame to arrive after the calibration would discard that
        // check's result as made under another state.
        KeepCurrentFrameMetadata();
        StartMeasurement();
        return;
    }
    Log(qvl::LOG_ERROR, "OnCalibrate",
        "Calibration of stereo geometry was failed!\nIf you want to clarify transformation parameters, clear "
        "transformations and recalibrate stereo geometry for all target zooms. Please when calibrating, use the flat "
        "surface caliber (special table)");
}

// Repeats three steps: measure the current frame, write a correction, pause. It works on the
// calling thread and asks for the calibration parameters right after SetImages, without a
// StartMeasurement. The guards run in reverse order, so the measurer's batch mode is put back
// before a failed run is cancelled through FinalizeMeasurements.
int CVerticalDisparityPlugin::CalibrateTransformationInternal()
{
    qvl::Ref<vk::IDisparityMeasurer> measurer = Measurer();
    QVL_RETURN_FAIL_IF_NULL_AT(measurer, kCheckSource, __LINE__);
    bool calibrated = false;
    qvl::ScopeGuard cancel([&] {
        if (!calibrated)
            FinalizeMeasurements(false);
    });
    bool batchMode = false;
    measurer->GetBatchMode(&batchMode);
    qvl::ScopeGuard restoreBatchMode([&] { measurer->SetBatchMode(batchMode); });
    QVL_FORWARD_FAILURE_AT(measurer->SetBatchMode(true), kCheckSource, __LINE__);
    try {
        for (int i = 1; i <= m_calibrationIterations; ++i) {
            Log(qvl::LOG_TRACE, "CalibrateTransformationInternal", QString("Calibration iteration: %1").arg(i));
            QVL_FORWARD_FAILURE_AT(SetStateText(QString("Calibration stereo geometry... Iteration #%1").arg(i)),
                                   kCheckSource, __LINE__);
            qvl::Ref<vk::server::IConstFramePile> frame;
            QVL_FORWARD_FAILURE_AT(GetCurrentFrame(frame.OutParam()), kCheckSource, __LINE__);
            QVL_FORWARD_FAILURE_AT(measurer->SetImages(frame.Get()), kCheckSource, __LINE__);
            parallax::SCalibrationParameters p;
            if (measurer->GetCalibrationParameters(&p.angle, &p.shiftX, &p.shiftY, &p.centreShiftX, &p.centreShiftY,
                                                   &p.meanError) < 0)
                return qvl::STATUS_FAIL;
            QVL_FORWARD_FAILURE_AT(ApplyCalibration(p), kCheckSource, __LINE__);
            // The next iteration measures the frame current after the pause.
            QThread::msleep(kCalibrationPauseMs);
        }
    } catch (const std::exception&) {
        return qvl::STATUS_FAIL;
    }
    // Keeps the `cancel` guard from ending the check, which stays open for the closing
    // StartMeasurement in OnCalibrate.
    calibrated = true;
    return 0;
}

// A frame without metadata leaves the earlier reference in place. A null reference would make
// OnNewFrame accept the next frame without any comparison.
void CVerticalDisparityPlugin::KeepCurrentFrameMetadata()
{
    qvl::Ref<vk::server::IConstFramePile> frame;
    if (GetCurrentFrame(frame.OutParam()) < 0 || !frame)
        return;
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(frame.Get());
    qvl::Ref<qvl::ISimpleMap> metadata;
    if (container && container->GetMetadata(metadata.OutParam()) >= 0 && !parallax::IsMetadataEmpty(metadata))
        m_lastFrameMetadata = metadata;
}

// Writes one correction step. The three values belong together: when the microscope refuses one,
// `rollback` writes the old ones back. Of the measured values only the centre shift and the angle
// count; a current shiftX of 4 and a measured centre shift of 6 give 4 + 3 = 7.
int CVerticalDisparityPlugin::ApplyCalibration(const parallax::SCalibrationParameters& measured)
{
    qvl::Ref<vk::server::IStereoWZoomWFocusHardware2> hardware =
        qvl::QueryRef<vk::server::IStereoWZoomWFocusHardware2>(m_hardware.Lock().Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(hardware, kCheckSource, __LINE__);
    qvl::Ref<qvl::IObject> transformObject;
    QVL_FORWARD_FAILURE_AT(hardware->GetFrameTransform(transformObject.OutParam()), kCheckSource, __LINE__);
    qvl::Ref<vk::server::IStereoFrameTransform> transform =
        qvl::QueryRef<vk::server::IStereoFrameTransform>(transformObject.Get());
    // A microscope that offers no stereo frame transform is not an error here: nothing is written,
    // and the round counts as done.
    if (!transform)
        return 0;
    bool oldBatch = false;
    transform->GetBatchUpdatingMode(&oldBatch);
    QVL_FORWARD_FAILURE_AT(transform->SetBatchUpdatingMode(true), kCheckSource, __LINE__);
    // Declared before `rollback` and therefore run after it, so that the old values are written
    // back while batch updating is still on.
    qvl::ScopeGuard restoreBatch([&] { transform->SetBatchUpdatingMode(oldBatch); });
    // Has to be read before the first write, since both the next correction and the rollback start
    // from these values.
    parallax::SStereoCorrection current;
    current.shiftX = hardware->GetShiftX(0);
    current.shiftY = hardware->GetShiftY(0);
    current.rotationDegrees = hardware->GetRotationAngle(0);
    bool written = false;
    qvl::ScopeGuard rollback([&] {
        if (written)
            return;
        hardware->SetShiftX(current.shiftX);
        hardware->SetShiftY(current.shiftY);
        hardware->SetRotationAngle(current.rotationDegrees);
    });
    const parallax::SStereoCorrection next = parallax::NextCorrection(current, measured);
    QVL_RETURN_FAIL_IF_FALSE_AT(hardware->SetShiftX(next.shiftX), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_FALSE_AT(hardware->SetShiftY(next.shiftY), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_FALSE_AT(hardware->SetRotationAngle(next.rotationDegrees), kCheckSource, __LINE__);
    written = true;
    return 0;
}

// Clears the corrections through the same frame transform that ApplyCalibration works under. Here
// a missing transform counts as an error, because without it there is nothing to clear.
void CVerticalDisparityPlugin::OnClearTransformations()
{
    qvl::Ref<vk::server::IStereoWZoomWFocusHardware2> hardware =
        qvl::QueryRef<vk::server::IStereoWZoomWFocusHardware2>(m_hardware.Lock().Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(hardware, kCheckSource, __LINE__);
    qvl::Ref<qvl::IObject> object;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(hardware->GetFrameTransform(object.OutParam()), kCheckSource, __LINE__);
    qvl::Ref<vk::server::IStereoFrameTransform> transform =
        qvl::QueryRef<vk::server::IStereoFrameTransform>(object.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(transform, kCheckSource, __LINE__);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(transform->ClearTransformations(), kCheckSource, __LINE__);
}
