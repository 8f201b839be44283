// The "Sharpness Measure" panel's measuring controls: the method choices, the
// edge-based options and the developer sliders, and the slots behind them.
// Every value lives in the plug-in and starts from its default at each start.
#include "SharpnessMeasurePlugin.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextStream>

namespace {

struct SRadio {
    const char* text;
    const char* name;
    bool checked;
    void (CSharpnessMeasurePlugin::*slot)();
};

// A group box of two exclusive radio buttons, followed by a stretch.
QGroupBox* RadioGroup(QWidget* parent, const char* title, const SRadio (&buttons)[2], CSharpnessMeasurePlugin* plugin)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    auto* exclusive = new QButtonGroup(group);
    for (const SRadio& radio : buttons) {
        auto* button = new QRadioButton(radio.text, group);
        button->setObjectName(radio.name);
        button->setChecked(radio.checked);
        exclusive->addButton(button);
        layout->addWidget(button);
        QObject::connect(button, &QRadioButton::clicked, plugin, [plugin, slot = radio.slot] { (plugin->*slot)(); });
    }
    layout->addStretch();
    return group;
}

// A label of `name` above a horizontal slider; the slider stands at
// `position` before `slot` is connected, so building fills no label.
QSlider* LabelledSlider(QWidget* parent, QBoxLayout* layout, const char* name, int minimum, int maximum, int position)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    layout->addWidget(label);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setValue(position);
    layout->addWidget(slider);
    return slider;
}

}  // namespace

void CSharpnessMeasurePlugin::CreateMethodControls(QWidget* parent, QWidget* checkBoxParent, QBoxLayout* layout)
{
    auto* measuring = new QVBoxLayout;
    auto* measure = new QPushButton("Measure", parent);
    measure->setObjectName("MeasureSharpnessButton");
    measure->setEnabled(!m_autodetection);
    connect(measure, &QPushButton::clicked, this, &CSharpnessMeasurePlugin::OnMeasureClicked);
    measuring->addWidget(measure);
    auto* autodetection = new QCheckBox("Autodetection", checkBoxParent);
    autodetection->setObjectName("sharpnessAutodetection");
    autodetection->setChecked(m_autodetection);
    connect(autodetection, &QCheckBox::stateChanged, this, &CSharpnessMeasurePlugin::OnAutodetectionChanged);
    measuring->addWidget(autodetection);
    layout->addLayout(measuring);

    auto* methods = new QHBoxLayout;
    methods->addWidget(
        RadioGroup(parent, "Mono-sharpness",
                   {{"Fourier-based", "RadioButtonMono1", false, &CSharpnessMeasurePlugin::UseFourierMonoMethod},
                    {"Edge-based", "RadioButtonMono2", true, &CSharpnessMeasurePlugin::UseEdgeMonoMethod}},
                   this));
    m_worker->SetMonoMethod("EDGE_BASED");
    methods->addWidget(
        RadioGroup(parent, "Stereo-sharpness",
                   {{"Simple correlation", "RadioButtonStereo1", false, &CSharpnessMeasurePlugin::UseSimpleCorrelation},
                    {"Multiple adaptive windows", "RadioButtonStereo2", true,
                     &CSharpnessMeasurePlugin::UseMultipleAdaptiveWindows}},
                   this));
    m_worker->SetStereoMethod("MULTIPLE_ADAPTIVE_WINDOWS");
    layout->addLayout(methods);

    layout->addWidget(
        RadioGroup(parent, "Source image for correlation",
                   {{"Source image", "RadioButtonSrcImage1", false, &CSharpnessMeasurePlugin::UseSourceImage},
                    {"Gradient image", "RadioButtonSrcImage2", true, &CSharpnessMeasurePlugin::UseGradientImage}},
                   this));
    m_worker->SetSourceImage("GRAD");
    // The rebuilt panel shows "Edge-based" checked, and the worker measures
    // edge-based again: the overlay filters its points to match.
    m_edgeBasedMono = true;
    FireUpdated(nullptr);

    auto* mistake = new QPushButton("Inform us about mistake", parent);
    mistake->setObjectName("MeasureSharpnessMistakeButton");
    connect(mistake, &QPushButton::clicked, this, &CSharpnessMeasurePlugin::DumpCase);
    layout->addWidget(mistake);
}

void CSharpnessMeasurePlugin::CreateEdgeBasedOptions(QWidget* parent, QBoxLayout* layout)
{
    auto addMetrics = [&](const char* text, const char* name, bool checked,
                          void (CSharpnessMeasurePlugin::*slot)(int)) {
        auto* box = new QCheckBox(text, parent);
        box->setObjectName(name);
        box->setChecked(checked);
        connect(box, &QCheckBox::stateChanged, this, slot);
        layout->addWidget(box);
    };
    addMetrics("Stereo metrics (edge disparity)", "StereoMetrics", m_showStereoMetrics,
               &CSharpnessMeasurePlugin::SetShowStereoMetrics);
    addMetrics("Mono metrics (edge width)", "MonoMetrics", m_showMonoMetrics,
               &CSharpnessMeasurePlugin::SetShowMonoMetrics);

    auto* group = new QGroupBox("Edge-based metrics options", parent);
    auto* groupLayout = new QVBoxLayout(group);
    const EdgeBasedParameters& p = m_edgeParameters;
    const struct {
        const char* name;
        int minimum, maximum, tick, position;
        void (CSharpnessMeasurePlugin::*slot)(int);
    } sliders[] = {
        {"EdgeBasedMethod_MaximumDisparity", 2, 50, 0, static_cast<int>(p.maxDisparity),
         &CSharpnessMeasurePlugin::OnMaxDisparityChanged},
        {"EdgeBasedMethod_MaximumEdgeWidth", 1, 20, 5, p.maxEdgeWidth, &CSharpnessMeasurePlugin::OnMaxEdgeWidthChanged},
        {"EdgeBasedMethod_MinimumEdgeBrightness", 0, 255, 5, static_cast<int>(p.minEdgeBrightness),
         &CSharpnessMeasurePlugin::OnMinEdgeBrightnessChanged},
        {"EdgeBasedMethod_CannyThreshold1", 1, 50, 5, static_cast<int>(p.cannyThreshold1),
         &CSharpnessMeasurePlugin::OnCannyThreshold1Changed},
        {"EdgeBasedMethod_CannyThreshold2", 2, 100, 5, static_cast<int>(p.cannyThreshold2),
         &CSharpnessMeasurePlugin::OnCannyThreshold2Changed},
        {"EdgeBasedMethod_NetStep", 1, 50, 5, p.netStep, &CSharpnessMeasurePlugin::OnNetStepChanged},
    };
    for (const auto& s : sliders) {
        QSlider* slider = LabelledSlider(parent, groupLayout, s.name, s.minimum, s.maximum, s.position);
        slider->setPageStep(1);
        slider->setSingleStep(1);
        if (s.tick > 0)
            slider->setTickInterval(s.tick);
        if (s.slot == &CSharpnessMeasurePlugin::OnMaxDisparityChanged)
            slider->setWhatsThis("Slider for setting maximal disparity");
        connect(slider, &QSlider::valueChanged, this, s.slot);
    }
    layout->addWidget(group);
}

void CSharpnessMeasurePlugin::CreateDeveloperSliders(QWidget* parent, QBoxLayout* layout)
{
    QSlider* range = LabelledSlider(parent, layout, "disparityRange", 0, 80, m_disparityRange);
    range->setPageStep(4);
    range->setSingleStep(1);
    connect(range, &QSlider::valueChanged, this, &CSharpnessMeasurePlugin::OnDisparityRangeChanged);
    QSlider* net = LabelledSlider(parent, layout, "netSize", 16, 200, m_netSize);
    net->setPageStep(8);
    net->setSingleStep(8);
    net->setTickInterval(8);
    connect(net, &QSlider::valueChanged, this, &CSharpnessMeasurePlugin::OnNetSizeChanged);
    QSlider* threshold =
        LabelledSlider(parent, layout, "fourierThreshold", 5, 500, static_cast<int>(m_fourierThreshold * 100));
    threshold->setPageStep(100);
    threshold->setSingleStep(5);
    connect(threshold, &QSlider::valueChanged, this,
            [this](int value) { OnFourierThresholdChanged(static_cast<float>(value)); });
}

void CSharpnessMeasurePlugin::UseFourierMonoMethod()
{
    m_worker->SetMonoMethod("FOURIER_BLOCK_BASED");
    m_edgeBasedMono = false;
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::UseEdgeMonoMethod()
{
    m_worker->SetMonoMethod("EDGE_BASED");
    m_edgeBasedMono = true;
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::UseSimpleCorrelation()
{
    m_worker->SetStereoMethod("SIMPLE_CORRELATION");
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::UseMultipleAdaptiveWindows()
{
    m_worker->SetStereoMethod("MULTIPLE_ADAPTIVE_WINDOWS");
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::UseSourceImage()
{
    m_worker->SetSourceImage("SRC");
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::UseGradientImage()
{
    m_worker->SetSourceImage("GRAD");
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::DumpCase() { m_worker->DumpCase(); }

void CSharpnessMeasurePlugin::SetShowStereoMetrics(int state)
{
    m_showStereoMetrics = state == Qt::Checked;
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::SetShowMonoMetrics(int state)
{
    m_showMonoMetrics = state == Qt::Checked;
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::SetShowIntegralMetrics(int state) { m_showIntegralMetrics = state == Qt::Checked; }

void CSharpnessMeasurePlugin::SetShowStereoMatch(int state) { m_showStereoMatch = state == Qt::Checked; }

void CSharpnessMeasurePlugin::SetShowInternalPoints(int state) { m_showInternalPoints = state == Qt::Checked; }

void CSharpnessMeasurePlugin::SetShowMonoAreas(int state) { m_showMonoAreas = state == Qt::Checked; }

void CSharpnessMeasurePlugin::SetShowBoundPoints(int state) { m_showBoundPoints = state == Qt::Checked; }

void CSharpnessMeasurePlugin::SetEdgeLabel(const char* name, const QString& text)
{
    if (auto* label = Find<QLabel>(name))
        label->setText(text);
}

void CSharpnessMeasurePlugin::ForwardEdgeParameters()
{
    m_worker->SetEdgeParameters(m_edgeParameters.cannyThreshold1, m_edgeParameters.cannyThreshold2,
                                m_edgeParameters.netStep);
}

namespace {

// A label's text as a text stream in its default settings writes it.
template <class... Items>
QString Compose(const Items&... items)
{
    QString text;
    QTextStream out(&text);
    (out << ... << items);
    out.flush();
    return text;
}

}  // namespace

void CSharpnessMeasurePlugin::UpdateWorkingTimeLabel()
{
    if (auto* label = Find<QLabel>("WorkingTime"))
        label->setText(Compose("Algorithm working time: ", m_worker->GetWorkingTime(), " ms"));
}

void CSharpnessMeasurePlugin::OnMaxDisparityChanged(int value)
{
    m_edgeParameters.maxDisparity = static_cast<float>(value);
    SetEdgeLabel("EdgeBasedMethod_MaximumDisparity",
                 Compose("Maximum disparity: ", "1 pixel, ", m_edgeParameters.maxDisparity, " pixels"));
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::OnMaxEdgeWidthChanged(int value)
{
    m_edgeParameters.maxEdgeWidth = value;
    SetEdgeLabel("EdgeBasedMethod_MaximumEdgeWidth",
                 Compose("Maximum edge width: ", "1 pixel, ", m_edgeParameters.maxEdgeWidth, " pixels"));
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::OnMinEdgeBrightnessChanged(int value)
{
    m_edgeParameters.minEdgeBrightness = static_cast<float>(value);
    SetEdgeLabel("EdgeBasedMethod_MinimumEdgeBrightness",
                 Compose("Minimum edge brightness: ", m_edgeParameters.minEdgeBrightness));
    FireUpdated(nullptr);
}

void CSharpnessMeasurePlugin::OnCannyThreshold1Changed(int value)
{
    m_edgeParameters.cannyThreshold1 = static_cast<float>(value);
    SetEdgeLabel("EdgeBasedMethod_CannyThreshold1", Compose("Canny threshold low: ", m_edgeParameters.cannyThreshold1));
    ForwardEdgeParameters();
}

void CSharpnessMeasurePlugin::OnCannyThreshold2Changed(int value)
{
    m_edgeParameters.cannyThreshold2 = static_cast<float>(value);
    SetEdgeLabel("EdgeBasedMethod_CannyThreshold2",
                 Compose("Canny threshold high: ", m_edgeParameters.cannyThreshold2));
    ForwardEdgeParameters();
}

void CSharpnessMeasurePlugin::OnNetStepChanged(int value)
{
    m_edgeParameters.netStep = value;
    SetEdgeLabel("EdgeBasedMethod_NetStep", Compose("Step for edge processing: ", m_edgeParameters.netStep));
    ForwardEdgeParameters();
}

void CSharpnessMeasurePlugin::OnDisparityRangeChanged(int value)
{
    m_disparityRange = value;
    if (m_worker)
        m_worker->SetDisparityRange(value);
    UpdateParameterLabels();
}

void CSharpnessMeasurePlugin::OnNetSizeChanged(int value)
{
    // The measure object works on nets of whole 8-pixel cells.
    while (value % 8 != 0)
        --value;
    m_netSize = value;
    if (m_worker)
        m_worker->SetNetSize(value, value);
    UpdateParameterLabels();
}

void CSharpnessMeasurePlugin::OnFourierThresholdChanged(float value)
{
    m_fourierThreshold = value / 100.0f;
    if (m_worker)
        m_worker->SetFourierThreshold(m_fourierThreshold);
    UpdateParameterLabels();
}

void CSharpnessMeasurePlugin::UpdateParameterLabels()
{
    auto write = [this](const char* name, auto... items) {
        auto* label = Find<QLabel>(name);
        if (label == nullptr)
            return;
        QString text;
        QTextStream out(&text);
        out.setFieldWidth(4);
        out.setRealNumberPrecision(3);
        (out << ... << items);
        out.flush();
        label->setText(text);
    };
    write("disparityRange", "Max disparity: ", 1, " pixel, ", m_disparityRange, " pixels");
    write("netSize", "Net size: ", 1, " pixel, ", m_netSize, " pixels");
    write("fourierThreshold", "Fourier sharpness metrics threshold: ", m_fourierThreshold * 0.01);
}

void CSharpnessMeasurePlugin::OnMeasureClicked() { MeasureCurrentFrame(); }

void CSharpnessMeasurePlugin::OnAutodetectionChanged(int state)
{
    m_autodetection = state == Qt::Checked;
    for (const char* name : {"MeasureSharpnessButton", "SharpnessTracking"})
        if (auto* widget = Find<QWidget>(name))
            widget->setEnabled(!m_autodetection);
    if (!m_autodetection) {
        m_resultsValid.exchange(false);
        return;
    }
    if (!m_restartTimer->isActive())
        m_restartTimer->start();
}
