/*
 * Binds one source at a time and turns its current images into the plot and three lamps. Change
 * events merely raise m_stale; the timer's UpdateHistogram polls that flag, fetches the images for
 * the chosen eye and hands them to m_calculator. That works on a pool thread, and its
 * HistogramReady signal leads back to OnHistogramReady, which copies the results into the child
 * widgets. Rebinding therefore has a fixed order: drop the old source, wait for the calculator,
 * connect the new source, then start the timer.
 */
#include "HistogramWidget.h"

#include "Histogram.h"
#include "IndicatorWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QReadLocker>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWriteLocker>

namespace {

// The binding checks name the widget and the lines as its readers know them.
const char* const kSource = "HistogramWidget";
constexpr int kNoStreamLine = 168;
constexpr int kNoDataLine = 193;

}  // namespace

namespace levels {

// Both limits belong to the worse state. Of 40 000 pixels, 2 give 0.00005 and state 0, 20 give
// 0.0005 and state 1, and 40 give exactly 0.001 and state 2.
int ClippingState(uint32_t count, uint32_t pixels)
{
    if (pixels == 0)
        return -1;
    const double ratio = static_cast<double>(count) / static_cast<double>(pixels);
    if (ratio < 0.0001)
        return 0;
    return ratio < 0.001 ? 1 : 2;
}

uint32_t Spread(uint32_t lowest, uint32_t highest)
{
    // The subtraction below is unsigned, so reversed levels would wrap to a huge number instead of
    // going negative.
    if (highest < lowest)
        return 0;
    // The cast cuts the fraction off: levels 0 to 249 give 24900 / 255 = 97.6, shown as 97.
    return static_cast<uint32_t>(static_cast<double>((highest - lowest) * 100u) / 255.0);
}

int ContrastState(uint32_t spread)
{
    // The states run against the spread, since a wide range is the good case: 97 gives 0, 40 is no
    // longer below 0.4 and gives 1, and 39 gives 2.
    const double share = spread / 100.0;
    if (share < 0.4)
        return 2;
    return share < 0.75 ? 1 : 0;
}

}  // namespace levels

namespace {

const int kUpdateIntervalMs = 200;

// Adding the indicator to the layout makes the frame its parent. The frame itself has no parent
// until the caller adds it to a layout.
QFrame* IndicatorFrame(CIndicatorWidget* indicator)
{
    auto* frame = new QFrame;
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(indicator);
    return frame;
}

}  // namespace

HistogramWidget::HistogramWidget(QWidget* parent) : QWidget(parent)
{
    // An action group is exclusive by default, so checking one eye unchecks the others. The names
    // below are indexed by the Eye values and must keep their order.
    auto* eyes = new QActionGroup(this);
    const char* const names[] = {"L", "R", "L+R"};
    QAction* actions[3] = {};
    for (int eye = EyeLeft; eye <= EyeBoth; ++eye) {
        actions[eye] = new QAction(names[eye], eyes);
        actions[eye]->setCheckable(true);
        actions[eye]->setChecked(eye == m_eye);
        connect(actions[eye], &QAction::triggered, this, [this, eye] { SetEyeMode(eye); });
    }
    resize(400, 204);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");

    auto* frame = new QFrame;
    frame->setObjectName("frame");
    QSizePolicy framePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    frame->setSizePolicy(framePolicy);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* buttons = new QHBoxLayout(frame);
    buttons->setObjectName("horizontalLayout");
    for (int eye = EyeLeft; eye <= EyeBoth; ++eye) {
        auto* button = new QToolButton(frame);
        // The button takes its text and checked state from the action and triggers it when
        // clicked, so no separate connection is needed.
        button->setDefaultAction(actions[eye]);
        if (eye == EyeBoth)
            button->setObjectName("toolButton");
        buttons->addWidget(button);
    }
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vertical->addWidget(frame);

    auto* row = new QFrame;
    auto* rowLayout = new QHBoxLayout(row);
    m_black = new CIndicatorWidget("Z");
    m_white = new CIndicatorWidget("S");
    m_contrast = new CIndicatorWidget("C");
    for (CIndicatorWidget* indicator : {m_black.data(), m_white.data(), m_contrast.data()})
        rowLayout->addWidget(IndicatorFrame(indicator));
    vertical->addWidget(row);

    // The plot is created without a parent; adding it to the widget's own layout below hands over
    // its ownership.
    m_plot = new Histogram;
    m_plot->setObjectName("histogram");
    m_plot->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    m_plot->setMinimumSize(0, 140);
    vertical->addWidget(m_plot);

    // The signal is emitted on a pool thread, so the default connection queues the slot to this
    // widget's thread. A blocking connection would deadlock with WaitForCalculation, which holds
    // this thread until the emission has returned.
    connect(&m_calculator, &CHistogramCalculator::HistogramReady, this, &HistogramWidget::OnHistogramReady);
}

HistogramWidget::~HistogramWidget()
{
    // The calculation, its signal included, ends before anything goes.
    m_calculator.WaitForCalculation();
    Unbind();
}

// Clears all three sources, so that at most one is set after a new binding; UpdateHistogram uses
// the first that it can lock.
void HistogramWidget::Unbind()
{
    m_stream.ReleaseConnections();
    m_stream = nullptr;
    m_image.ReleaseConnections();
    m_image = nullptr;
    m_stereo.ReleaseConnections();
    m_stereo = nullptr;
}

void HistogramWidget::StartUpdates()
{
    // A timer of an earlier binding would keep asking for the old source.
    delete m_timer;
    m_timer = new QTimer(this);
    m_timer->setInterval(kUpdateIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &HistogramWidget::UpdateHistogram);
    m_timer->start();
    // Raising the flag by hand gets the new source measured at once, without waiting for its first
    // change event or a timer tick.
    SetStale(true);
    UpdateHistogram();
}

int HistogramWidget::SetVideoStream(qvl::IObject* source)
{
    QVL_RETURN_FAIL_IF_NULL_AT(source, kSource, kNoStreamLine);
    Unbind();
    // StartCalculation drops a request while another is pending. Waiting here keeps the first
    // request for the new source from being lost that way.
    m_calculator.WaitForCalculation();
    m_stream = qvl::QueryRef<vk::IVideoStream>(source).Get();
    m_stream.Connect<vk::IVideoStream>(&vk::IVideoStream::FrameChangedEvent, this, &HistogramWidget::MarkStale,
                                       qvl::DELIVERY_OWNER_THREAD);
    StartUpdates();
    return qvl::STATUS_OK;
}

int HistogramWidget::SetData(qvl::IObject* data)
{
    QVL_RETURN_FAIL_IF_AT(data == nullptr, kSource, kNoDataLine);
    Unbind();
    qvl::Ref<vk::IPictureData> image = qvl::QueryRef<vk::IPictureData>(data);
    qvl::Ref<vk::IStereoImage1> stereo = qvl::QueryRef<vk::IStereoImage1>(data);
    m_calculator.WaitForCalculation();
    // Stereo is tested first, so an object that answers both interfaces is shown with its two
    // eyes.
    if (stereo) {
        m_stereo = stereo.Get();
        m_stereo.Connect<vk::IStereoImage1>(&vk::IStereoImage1::UpdatedEvent, this, &HistogramWidget::MarkStale,
                                            qvl::DELIVERY_OWNER_THREAD);
        m_eye = EyeBoth;
    } else if (image) {
        m_image = image.Get();
        m_image.Connect<vk::IPictureData>(&vk::IPictureData::UpdatedEvent, this, &HistogramWidget::MarkStale,
                                          qvl::DELIVERY_OWNER_THREAD);
        // A plain picture is measured under EyeLeft alone; with the default EyeBoth,
        // UpdateHistogram would request nothing for it.
        m_eye = EyeLeft;
    } else {
        // The earlier source is already unbound here, so a refused object leaves the widget with
        // no source.
        return qvl::STATUS_FAIL;
    }
    StartUpdates();
    return qvl::STATUS_OK;
}

void HistogramWidget::SetStale(bool stale)
{
    QWriteLocker lock(&m_lock);
    m_stale = stale;
}

// Only notes the change, so several changes between two ticks cost one calculation.
void HistogramWidget::MarkStale(qvl::NotifyData&) { SetStale(true); }

void HistogramWidget::SetEyeMode(int eye)
{
    {
        QWriteLocker lock(&m_lock);
        m_eye = eye;
    }
    // The source has not changed, but other images are now wanted, so the flag must be raised for
    // UpdateHistogram to go on.
    SetStale(true);
    UpdateHistogram();
}

void HistogramWidget::UpdateHistogram()
{
    // Returning before the flag is touched keeps a change noted while the plot is off; the first
    // tick after it is switched on picks it up.
    if (!m_plot->IsOn())
        return;
    {
        QReadLocker lock(&m_lock);
        if (!m_stale)
            return;
    }
    // Cleared before the images are fetched: a change that arrives during the fetch raises the
    // flag again and is seen at the next tick.
    SetStale(false);
    if (qvl::Ref<vk::IVideoStream> stream = m_stream.Lock()) {
        qvl::Ref<vk::server::IConstFramePile> frame;
        if (stream->GetCurrentFrame(frame.OutParam()) < 0 || !frame)
            return;
        const int count = frame->GetCount();
        if (count <= 0)
            return;
        qvl::Ref<qvl::IConstImage> first, second;
        frame->GetConstImage(0, first.OutParam());
        // A pile of one image serves as both eyes. Under L+R it is counted twice, which leaves the
        // ratios alone: 20 black of 40 000 pixels become 40 of 80 000, still 0.05 %.
        if (count >= 2)
            frame->GetConstImage(1, second.OutParam());
        else
            second = first;
        Request(first.Get(), second.Get());
    } else if (qvl::Ref<vk::IPictureData> picture = m_image.Lock()) {
        qvl::Ref<qvl::IConstImage> image;
        if (picture->GetImage(image.OutParam()) < 0 || !image)
            return;
        if (m_eye == EyeLeft) {
            qvl::IConstImage* images[] = {image.Get()};
            m_calculator.StartCalculation(images, 1);
        }
    } else if (qvl::Ref<vk::IStereoImage1> stereo = m_stereo.Lock()) {
        qvl::Ref<qvl::IConstImage> left, right;
        if (stereo->GetLeftImage(left.OutParam()) < 0 || stereo->GetRightImage(right.OutParam()) < 0)
            return;
        if (left && right)
            Request(left.Get(), right.Get());
    }
}

// Passing the address of a parameter or a local array is enough, because StartCalculation builds
// its own references from the entries before it returns.
void HistogramWidget::Request(qvl::IConstImage* first, qvl::IConstImage* second)
{
    if (m_eye == EyeLeft && first != nullptr) {
        m_calculator.StartCalculation(&first, 1);
    } else if (m_eye == EyeRight && second != nullptr) {
        m_calculator.StartCalculation(&second, 1);
    } else if (m_eye == EyeBoth && first != nullptr && second != nullptr) {
        qvl::IConstImage* both[] = {first, second};
        m_calculator.StartCalculation(both, 2);
    }
}

void HistogramWidget::OnHistogramReady()
{
    QVector<int32_t> bins;
    m_calculator.GetHistogram(bins);
    UpdateIndicators();
    m_plot->SetData(bins);
}

void HistogramWidget::UpdateIndicators()
{
    if (!m_black || !m_white || !m_contrast)
        return;
    uint32_t black = 0, white = 0, lowest = 0, highest = 0, pixels = 0;
    m_calculator.GetBlackCount(&black);
    m_calculator.GetWhiteCount(&white);
    m_calculator.GetMinLevel(&lowest);
    m_calculator.GetMaxLevel(&highest);
    m_calculator.GetPixelCount(&pixels);
    // The clipped samples are weighed against every pixel of the images, so
    // the lamps' thresholds apply to one sample in 25 of them.
    m_black->SetText(QString::number(black));
    m_black->SetState(levels::ClippingState(black, pixels));
    m_white->SetText(QString::number(white));
    m_white->SetState(levels::ClippingState(white, pixels));
    // Without samples the lowest level (255) stays above the highest (0):
    // there is no range to speak of.
    if (lowest > highest) {
        m_contrast->SetText(QString());
        m_contrast->SetState(-1);
        return;
    }
    // A flat image has equal levels and passes the test above: 128 to 128 gives 0 % and a red
    // lamp.
    const uint32_t spread = levels::Spread(lowest, highest);
    m_contrast->SetText(QString("%1%").arg(spread));
    m_contrast->SetState(levels::ContrastState(spread));
}

void HistogramWidget::showEvent(QShowEvent* event)
{
    // There is no timer before the first binding. Changes noted while hidden are still in m_stale
    // and are handled at the first tick after this restart.
    if (m_timer)
        m_timer->start();
    QWidget::showEvent(event);
}

void HistogramWidget::hideEvent(QHideEvent* event)
{
    if (m_timer)
        m_timer->stop();
    QWidget::hideEvent(event);
}
