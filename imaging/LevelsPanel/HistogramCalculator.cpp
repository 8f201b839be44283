#include "HistogramCalculator.h"

#include "LevelsPanelPlugin.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace levels {

int PixelBytes(int format)
{
    switch (format) {
    case qvl::IF_GRAY:
        return 1;
    case qvl::IF_RGB:
    case qvl::IF_BGR:
        return 3;
    case qvl::IF_RGBA:
        return 4;
    default:
        return 0;
    }
}

int PixelLevel(const uint8_t* pixel, int format)
{
    switch (format) {
    case qvl::IF_GRAY:
    case qvl::IF_RGBA:
        // A four-byte pixel counts by its first byte alone.
        return pixel[0];
    case qvl::IF_RGB:
    case qvl::IF_BGR:
        return (pixel[0] + pixel[1] + pixel[2]) / 3;
    default:
        return -1;
    }
}

LevelCounts SampleLevels(const std::vector<qvl::Ref<qvl::IConstImage>>& images)
{
    LevelCounts counts;
    counts.bins.fill(0, kBinCount);
    for (const auto& image : images) {
        const int width = image->GetWidth();
        const int height = image->GetHeight();
        counts.pixels += static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
        if (width <= 0 || height <= 0)
            continue;
        const int format = image->GetFormat();
        const int pixelBytes = PixelBytes(format);
        const auto* data = static_cast<const uint8_t*>(image->GetData());
        const int64_t stride = image->GetStride();
        // The walk reads nothing outside the image: a row must hold `width`
        // pixels of the bytes the level reads.
        if (data == nullptr || pixelBytes == 0 || stride < static_cast<int64_t>(width) * pixelBytes)
            continue;
        for (int row = 0; row < height; row += kSampleStep) {
            const uint8_t* line = data + row * stride;
            for (int column = 0; column < width; column += kSampleStep) {
                const uint32_t level = static_cast<uint32_t>(PixelLevel(line + column * pixelBytes, format));
                ++counts.bins[static_cast<int>(level * kBinCount / 256)];
                counts.lowest = std::min(counts.lowest, level);
                counts.highest = std::max(counts.highest, level);
                if (level == 0)
                    ++counts.black;
                if (level == 255)
                    ++counts.white;
            }
        }
    }
    return counts;
}

}  // namespace levels

CHistogramCalculator::CHistogramCalculator()
{
    // Nothing measured yet: every counter reads 0.
    m_result.lowest = 0;
}

CHistogramCalculator::~CHistogramCalculator()
{
    // The owner waits first; this only makes sure no task outlives us.
    WaitForCalculation();
}

void CHistogramCalculator::StartCalculation(qvl::IConstImage* const* images, int count)
{
    if (images == nullptr)
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_pending.empty())
        return;
    for (int i = 0; i < count; ++i)
        if (images[i] != nullptr)
            m_pending.emplace_back(images[i]);
    // A request over no images still gives a (zero) result, so that the
    // reader hears back; with nothing pending it keeps no request out.
    ++m_running;
    QtConcurrent::run(QThreadPool::globalInstance(), [this] { CalculateHistogram(); });
}

void CHistogramCalculator::CalculateHistogram()
{
    {
        // An information line of the performance channel; the panel asks for
        // at most five calculations a second.
        qvl::internal::HPFTimer<CLevelsPanelPlugin> timer("CHistogramCalculator::CalculateHistogram");
        std::vector<qvl::Ref<qvl::IConstImage>> images;
        {
            QMutexLocker lock(&m_mutex);
            images = m_pending;
        }
        levels::LevelCounts counts = levels::SampleLevels(images);
        {
            QMutexLocker lock(&m_mutex);
            m_result = std::move(counts);
            m_pending.clear();
        }
        emit HistogramReady();
    }
    // Only now is the calculator free of this task.
    QMutexLocker lock(&m_mutex);
    --m_running;
    m_finished.wakeAll();
}

void CHistogramCalculator::GetHistogram(QVector<int32_t>& out)
{
    QMutexLocker lock(&m_mutex);
    out = m_result.bins;
}

void CHistogramCalculator::GetCounter(uint32_t levels::LevelCounts::*field, uint32_t* out)
{
    if (out == nullptr)
        return;
    QMutexLocker lock(&m_mutex);
    *out = m_result.*field;
}

void CHistogramCalculator::GetBlackCount(uint32_t* out) { GetCounter(&levels::LevelCounts::black, out); }
void CHistogramCalculator::GetWhiteCount(uint32_t* out) { GetCounter(&levels::LevelCounts::white, out); }
void CHistogramCalculator::GetMinLevel(uint32_t* out) { GetCounter(&levels::LevelCounts::lowest, out); }
void CHistogramCalculator::GetMaxLevel(uint32_t* out) { GetCounter(&levels::LevelCounts::highest, out); }
void CHistogramCalculator::GetPixelCount(uint32_t* out) { GetCounter(&levels::LevelCounts::pixels, out); }

void CHistogramCalculator::WaitForCalculation()
{
    QMutexLocker lock(&m_mutex);
    while (m_running > 0)
        m_finished.wait(&m_mutex);
}
