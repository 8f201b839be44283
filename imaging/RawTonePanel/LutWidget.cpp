#include "LutWidget.h"

#include <QPainter>

#include <cmath>

namespace rawpanel {

LutCopy CopyTable(vk::ILutConverterAlgorithm* lut)
{
    LutCopy copy;
    int n = 0;
    const int32_t* levels = nullptr;
    const int32_t* values = nullptr;
    // The converter keeps the arrays it handed out alive until they are asked
    // for again, also when a conversion swaps in a new table meanwhile; such a
    // table has the same size, which changes only through this panel, on this
    // thread.
    if (lut == nullptr || lut->GetLutSize(&n) < 0 || n <= 0 || lut->GetLutLevels(&levels) < 0 ||
        lut->GetLutValues(&values) < 0 || levels == nullptr || values == nullptr)
        return copy;
    copy.levels.assign(levels, levels + n);
    copy.values.assign(values, values + n);
    return copy;
}

QVector<QLine> CurveSegments(const LutCopy& table, int bits, int colourSpace, int w, int h)
{
    QVector<QLine> segments;
    const size_t n = std::min(table.levels.size(), table.values.size());
    const double largestInput = std::pow(2.0, bits) - 1.0;
    if (n == 0)
        return segments;
    double sx = w / largestInput;
    double m = 255.0;
    if (colourSpace >= 0) {
        m = largestInput;
        if (colourSpace == vk::RAW_COLORSPACE_LAB || colourSpace == vk::RAW_COLORSPACE_LUV) {
            m = (116.0 * std::cbrt(m / 65535.0) - 16.0) * static_cast<double>(655.35f);
            sx = w / m;
        }
    }
    const double sy = h / m;
    // A depth of 0, as a converter that gives none reads, has no largest
    // input to scale by: the levels would be placed at an infinite or
    // undefined column.
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return segments;
    QPoint previous(-1, -1);
    for (size_t i = 0; i < n; ++i) {
        const QPoint point(static_cast<int>(table.levels[i] * sx), (h - 1) - static_cast<int>(table.values[i] * sy));
        if (previous.x() >= 0 && previous.y() >= 0)
            segments.push_back(QLine(previous, point));
        previous = point;
    }
    return segments;
}

}  // namespace rawpanel

CLutWidget::CLutWidget(vk::ILutConverterAlgorithm* lut, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::DefaultType));
    setMinimumHeight(100);
    setMinimumWidth(100);
    resize(100, 100);
    m_lut = lut;
    m_converter = qvl::QueryRef<vk::IRawConverterAlgorithm>(lut).Get();
    if (m_converter)
        m_converter.Connect<vk::IRawConverterAlgorithm>(&vk::IRawConverterAlgorithm::ParamsUpdatedEvent, this,
                                                        &CLutWidget::OnParamsUpdated, qvl::DELIVERY_OWNER_THREAD);
}

CLutWidget::~CLutWidget()
{
    m_converter.ReleaseConnections();
    m_converter = nullptr;
    m_lut = nullptr;
}

void CLutWidget::OnParamsUpdated(qvl::NotifyData&) { update(); }

void CLutWidget::paintEvent(QPaintEvent* event)
{
    qvl::Ref<vk::ILutConverterAlgorithm> lut = m_lut.Lock();
    qvl::Ref<vk::IRawConverterAlgorithm> converter = m_converter.Lock();
    if (!lut || !converter)
        return;
    int bits = 0;
    if (qvl::Ref<vk::IRawConverterAlgorithm1> depth = qvl::QueryRef<vk::IRawConverterAlgorithm1>(converter.Get()))
        depth->GetBits(&bits);
    const rawpanel::LutCopy table = rawpanel::CopyTable(lut.Get());
    if (table.levels.empty())
        return;
    int colourSpace = -1;
    if (qvl::Ref<vk::IColorPlaneBasedConverterAlgorithm> plane =
            qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(lut.Get())) {
        colourSpace = 0;
        plane->GetTargetColorSpace(&colourSpace);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawLines(rawpanel::CurveSegments(table, bits, colourSpace, width(), height()));
    painter.drawRect(0, 0, width() - 2, height() - 2);
    painter.end();
    QWidget::paintEvent(event);
}
