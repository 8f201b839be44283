// The content of the "Histogram" panel: the level histogram of the chosen eye
// ("L", "R" or both) of one source, a layer's rendered frames, an image or a
// stereo image, with the lamps "Z" (samples at level 0), "S" (samples at
// level 255) and "C" (the share of the level range the samples span). It is
// brought up to date at most every 200 ms, while shown, while the plot is on
// and only when the source changed.
#pragma once

#include "HistogramCalculator.h"
#include "IndicatorWidget.h"

#include <qvl/helpers/NotifyRef.h>
#include <vk/IPictureData.h>
#include <vk/IStereoImage.h>
#include <vk/IVideoData.h>

#include <QPointer>
#include <QReadWriteLock>
#include <QTimer>
#include <QWidget>

class Histogram;

namespace levels {

// Lamp of a count of clipped samples against the pixel count of the images:
// green below 0.01 %, yellow below 0.1 %, red from there on; no lamp (-1)
// without pixels.
int ClippingState(uint32_t count, uint32_t pixels);
// The percentage of the level range between the lowest and highest level.
uint32_t Spread(uint32_t lowest, uint32_t highest);
// Lamp of a spread: red below 40 %, yellow below 75 %, green from there on.
int ContrastState(uint32_t spread);

}  // namespace levels

class HistogramWidget : public QWidget {
    Q_OBJECT
public:
    enum Eye { EyeLeft = 0, EyeRight = 1, EyeBoth = 2 };

    explicit HistogramWidget(QWidget* parent = nullptr);
    ~HistogramWidget() override;

    int SetVideoStream(qvl::IObject* source);
    int SetData(qvl::IObject* data);
    void SetEyeMode(int eye);
    void UpdateHistogram();
    void MarkStale(qvl::NotifyData& data);
    void OnHistogramReady();

    int EyeMode() const { return m_eye; }
    Histogram* Plot() const { return m_plot; }
    CIndicatorWidget* BlackIndicator() const { return m_black; }
    CIndicatorWidget* WhiteIndicator() const { return m_white; }
    CIndicatorWidget* ContrastIndicator() const { return m_contrast; }
    CHistogramCalculator& Calculator() { return m_calculator; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Unbind();
    void StartUpdates();
    void SetStale(bool stale);
    void Request(qvl::IConstImage* first, qvl::IConstImage* second);
    void UpdateIndicators();

    qvl::NotifyWeakRef<vk::IVideoStream> m_stream;
    qvl::NotifyWeakRef<vk::IPictureData> m_image;
    qvl::NotifyWeakRef<vk::IStereoImage1> m_stereo;
    QPointer<CIndicatorWidget> m_black;
    QPointer<CIndicatorWidget> m_white;
    QPointer<CIndicatorWidget> m_contrast;
    QPointer<QTimer> m_timer;
    bool m_stale = false;
    QReadWriteLock m_lock;
    CHistogramCalculator m_calculator;
    Histogram* m_plot = nullptr;
    int m_eye = EyeBoth;
};
