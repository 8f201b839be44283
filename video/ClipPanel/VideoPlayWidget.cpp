/*
 * Builds the play panel and keeps its slider and display in step with the movie in both
 * directions. Slider moves by the user go through onFrameSliderChanged into the layer's view
 * state; frame index, frame count and state changes come back through the overridden hooks and are
 * written to the slider. Since writing the slider emits its signals again, the hooks mark or block
 * their own writes. The panel also adds its actions to the shared video menu and must take its
 * entries out again.
 */
#include "VideoPlayWidget.h"

#include "VideoLayers.h"
#include "VideoPlugin.h"

#include <QSliderEx.h>

#include <vk/IVideoData.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QMenu>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The panel's check lines name it, and the line of each check, as their
// readers know them.
const char* const kFile = "src/VideoPlayWidget";
const clippanel::CPlayControls::CheckLines kPanelLines = {kFile, 187, 193, 194, 229, 263, 141, 144, 129};
constexpr int kNoMenuLine = 35;
constexpr int kMenuMissingLine = 104;
constexpr int kSliderLine = 284;
constexpr int kNoVideoDataLine = 302;
constexpr int kResetLine = 309;

QToolButton* Button(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIconSize(QSize(24, 24));
    button->setText(QCoreApplication::translate("VideoPlayWidget", "..."));
    return button;
}

}  // namespace

// Doubles the digits of the count and adds one for the separator, with at least 9. A count of 2500
// has 4 digits and gives 9, 25000 has 5 and gives 11; zero or a negative count is treated as one
// digit and gives 9.
int VideoPlayWidget::DisplayDigits(int frameCount)
{
    int digits = 1;
    for (int n = std::max(frameCount, 0); n >= 10; n /= 10)
        ++digits;
    return std::max(2 * digits + 1, 9);
}

VideoPlayWidget::VideoPlayWidget(vk::IDataView2* view, vk::IVideoDataViewLayer* layer, QWidget* parent)
    : CPlayControls(kPanelLines, parent)
{
    // A failed check leaves the panel empty, without even its form.
    if (!Attach(view, layer))
        return;
    setObjectName("VideoPlay");
    resize(321, 111);
    setWindowTitle(tr("VideoPlayWidget"));
    MakeActions(true);

    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout");
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);
    auto* first = new QHBoxLayout();
    first->setObjectName("horizontalLayout_3");
    first->setSpacing(6);
    m_slider = new QSliderEx(this);
    m_slider->setObjectName("sldFrame");
    m_slider->setMaximum(10);
    m_slider->setOrientation(Qt::Horizontal);
    first->addWidget(m_slider);
    m_reset = Button(this, "toolButtonResetFrame");
    m_reset->setIcon(QIcon(":/Video/Resources/Video/Reset.png"));
    first->addWidget(m_reset);
    column->addLayout(first);

    auto* second = new QHBoxLayout();
    second->setObjectName("horizontalLayout");
    second->setSpacing(6);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* buttons = new QHBoxLayout(frame);
    buttons->setObjectName("horizontalLayout_2");
    buttons->setSpacing(6);
    buttons->setContentsMargins(11, 11, 11, 11);
    QToolButton* backward = Button(frame, "toolButtonFrameBackward");
    buttons->addWidget(backward);
    QToolButton* play = Button(frame, "toolButtonPlayPause");
    play->setCheckable(true);
    buttons->addWidget(play);
    QToolButton* forward = Button(frame, "toolButtonFrameForward");
    buttons->addWidget(forward);
    second->addWidget(frame);
    m_lcd = new QLCDNumber(this);
    m_lcd->setObjectName("lcdNumber");
    m_lcd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_lcd->setSegmentStyle(QLCDNumber::Flat);
    second->addWidget(m_lcd);
    column->addLayout(second);

    // Without the menu the panel shows its controls, which do nothing: none
    // of them is connected yet.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(createMenuEntries(), kFile, kNoMenuLine);

    backward->setDefaultAction(m_frameBackward);
    play->setDefaultAction(m_playPause);
    forward->setDefaultAction(m_frameForward);
    ConnectActions();
    // One drag step can emit both signals with the same value. The handler sets an absolute frame,
    // so a repeated call asks for the same frame again.
    connect(m_slider, &QSlider::sliderMoved, this, &VideoPlayWidget::onFrameSliderChanged);
    connect(m_slider, &QSlider::valueChanged, this, &VideoPlayWidget::onFrameSliderChanged);
    const int count = m_controller.Get()->GetFrameNumber();
    // Frames are counted from 0, so 100 frames give the range 0 to 99; an empty movie gives 0 to 0
    // instead of a negative maximum.
    m_slider->setRange(0, std::max(count - 1, 0));
    connect(m_reset, &QToolButton::clicked, this, &VideoPlayWidget::OnResetFrameClicked);
    m_lcd->setDigitCount(DisplayDigits(count));

    qvl::Ref<vk::IVideoDataViewState> state;
    if (m_controller.Get()->GetViewState(state.OutParam()) >= 0)
        UpdateFromState(state.Get());
    UpdateFrameText();
    Connect(true);
}

VideoPlayWidget::~VideoPlayWidget() { removeMenuEntries(); }

// Fails when there is no menu to add to, and the constructor then stops before connecting
// anything.
int VideoPlayWidget::createMenuEntries()
{
    bool created = false;
    QMenu* menu = CVideoPlugin::GetVideoMenu(&created);
    QVL_RETURN_FAIL_IF_NULL_AT(menu, kFile, kMenuMissingLine);
    // m_menu is set only by the panel that caused the menu to be made, and that alone makes
    // removeMenuEntries delete it. A menu found ready is left in place.
    if (created)
        m_menu = menu;
    m_separator = menu->addSeparator();
    menu->addAction(m_playPause);
    menu->addAction(m_frameBackward);
    menu->addAction(m_frameForward);
    return qvl::STATUS_OK;
}

// May run twice, once from the plug-in and once from the destructor. Both members are QPointers,
// which turn null when their object dies, so the second call finds nothing to delete, even if the
// main window removed the menu first.
void VideoPlayWidget::removeMenuEntries()
{
    // The actions are the panel's own and leave the menu with it; the
    // separator is the menu's.
    delete m_separator.data();
    if (m_menu)
        delete m_menu.data();
    m_menu = nullptr;
}

// The base class writes the buttons first; the slider is null when Attach failed or before it is
// built.
void VideoPlayWidget::WriteFromState(vk::IVideoDataViewState* state)
{
    CPlayControls::WriteFromState(state);
    if (m_slider != nullptr)
        m_slider->setValue(state->GetBaseFrame());
}

void VideoPlayWidget::ShowFrameText(const QString& text)
{
    if (m_lcd != nullptr)
        m_lcd->display(text);
}

void VideoPlayWidget::OnFrameIndex(int index)
{
    QMutexLocker lock(&m_mutex);
    // setValue emits valueChanged at once and so calls onFrameSliderChanged within this call. The
    // flag marks that change as written by the controls, not by the user.
    m_updating = true;
    m_slider->setValue(index);
    m_updating = false;
}

void VideoPlayWidget::OnFrameNumber(int count)
{
    int clamped = -1;
    {
        QMutexLocker lock(&m_mutex);
        const bool blocked = blockSignals(true);
        const QSignalBlocker quiet(m_slider);
        const int before = m_slider->value();
        // Lowering the maximum can pull the value down with it. With the slider at 80 and a new
        // count of 50, the maximum and the value become 49, and clamped takes 49. It stays -1 when
        // the value did not move, which no slider value can equal since the minimum is 0.
        m_slider->setMaximum(std::max(count - 1, 0));
        if (m_slider->value() != before)
            clamped = m_slider->value();
        blockSignals(blocked);
    }
    // A value clamped by the new bound reaches the layer as the slider's own
    // change would, once the lock is free: the state it applies comes back
    // here at once and takes the lock again.
    if (clamped >= 0)
        onFrameSliderChanged(clamped);
}

void VideoPlayWidget::onFrameSliderChanged(int value)
{
    ChangeState([value](vk::IVideoDataViewState* state) { state->SetBaseFrame(value, false); }, kSliderLine);
}

// Works on the layer's state directly, not through ChangeState as the slider does.
void VideoPlayWidget::OnResetFrameClicked()
{
    // The reset works even while the controls write themselves: it takes the
    // layer's state first, then the movie's default frames shift.
    qvl::Ref<vk::IDataViewLayer> layer = m_layer.Lock();
    if (!layer)
        return;
    qvl::Ref<vk::IDataViewLayerState> state;
    qvl::Ref<vk::IVideoDataViewState> video = clippanel::VideoStateOf(layer.Get(), &state);
    if (!video) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_NULL", kFile, kResetLine);
        return;
    }
    qvl::Ref<vk::IData> data;
    layer->GetData(data.OutParam());
    qvl::Ref<vk::IVideoData6> movie = qvl::QueryRef<vk::IVideoData6>(data.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(movie, kFile, kNoVideoDataLine);
    int shift = 0;
    movie->GetMonoFramesShift(&shift);
    // The reset frame is the movie's own shift, not necessarily 0; shift starts at 0 for the case
    // that the call leaves it unset. Frame and pause are applied together by SetState.
    video->SetBaseFrame(shift, false);
    video->SetPlay(false);
    layer->SetState(state.Get());
}
