// The level histogram of one or two images, computed on the global Qt thread
// pool: every fifth pixel of every fifth row is sampled and its level (0 to
// 255) counted into 128 bins, with the counts at level 0 and 255, the lowest
// and highest level and the number of pixels. One request at a time; a
// request that arrives while one is pending is dropped.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>

#include <QMutex>
#include <QObject>
#include <QVector>
#include <QWaitCondition>

#include <cstdint>
#include <vector>

namespace levels {

// What the sampling of a set of images found.
struct LevelCounts {
    QVector<int32_t> bins;  // 128 entries
    uint32_t black = 0;     // samples at level 0
    uint32_t white = 0;     // samples at level 255
    uint32_t lowest = 255;  // above the highest while nothing was sampled
    uint32_t highest = 0;
    uint32_t pixels = 0;  // every pixel of the images, sampled or not
};

constexpr int kBinCount = 128;
constexpr int kSampleStep = 5;

// The level of the pixel at `pixel` from its first bytes: the byte of a grey
// pixel, the mean of the three bytes of an RGB or BGR pixel, the first byte
// of an RGBA one. The data type is not looked at: the panel is given display
// images, one byte per channel. -1 for a format that has no level.
int PixelLevel(const uint8_t* pixel, int format);
// Bytes of one pixel as the level reads them; 0 for a format without a level.
int PixelBytes(int format);

// Samples the images into fresh counts. Images whose format has no level, or
// whose rows are shorter than the walk, add their size to the pixel count
// only.
LevelCounts SampleLevels(const std::vector<qvl::Ref<qvl::IConstImage>>& images);

}  // namespace levels

class CHistogramCalculator : public QObject {
    Q_OBJECT
public:
    CHistogramCalculator();
    ~CHistogramCalculator() override;

    // Submits the images of one request (null entries are left out).
    void StartCalculation(qvl::IConstImage* const* images, int count);
    // The calculation itself, on a pool thread.
    void CalculateHistogram();

    void GetHistogram(QVector<int32_t>& out);
    void GetBlackCount(uint32_t* out);
    void GetWhiteCount(uint32_t* out);
    void GetMinLevel(uint32_t* out);
    void GetMaxLevel(uint32_t* out);
    void GetPixelCount(uint32_t* out);

    // Returns once no calculation is pending or running any more, including
    // the emission of its HistogramReady.
    void WaitForCalculation();

signals:
    void HistogramReady();

private:
    void GetCounter(uint32_t levels::LevelCounts::*field, uint32_t* out);

    QMutex m_mutex;
    QWaitCondition m_finished;
    std::vector<qvl::Ref<qvl::IConstImage>> m_pending;
    // Pool tasks started and not yet returned; a task counts until it has
    // emitted its signal, so that nobody destroys the calculator under it.
    int m_running = 0;
    levels::LevelCounts m_result;
};
