/*
 * Draws integer bins as a filled curve over a grid and lets a mouse press switch it on and off.
 * SetData stores the bins and asks for a repaint; paintEvent adapts the vertical scale to the peak
 * and builds the polygon. While it is off, new data is dropped and the bins stay empty, which
 * paintEvent shows as a text.
 */
#include "Histogram.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

const QColor kCurve("#016790");

}  // namespace

Histogram::Histogram(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void Histogram::SetData(const QVector<int32_t>& bins)
{
    if (!m_on)
        return;
    m_bins = bins;
    update();
}

void Histogram::SetData(const int32_t* bins, int count)
{
    if (!m_on)
        return;
    // A negative count becomes zero bins, and a null pointer gives count bins of zero, drawn as a
    // flat line.
    m_bins.resize(std::max(count, 0));
    if (bins != nullptr)
        std::copy(bins, bins + m_bins.size(), m_bins.begin());
    else
        m_bins.fill(0);
    update();
}

void Histogram::Clear()
{
    m_bins.clear();
    update();
}

// Keeps the scale until the peak differs by more than 5 percent, so the curve does not jitter:
// from 100, a peak of 104 keeps 100 and 106 gives 106. The scale is a divisor and must not be 0;
// raising the peak to at least 1 keeps it so for empty counts.
int Histogram::FollowPeak(int scale, int peak)
{
    peak = std::max(peak, 1);
    const float change = std::fabs(static_cast<float>(scale) - static_cast<float>(peak)) / static_cast<float>(scale);
    return change > 0.05f ? peak : scale;
}

QVector<int> Histogram::GridLines(int length)
{
    QVector<int> lines;
    if (length <= 0)
        return lines;
    // Rounds down to a power of two of parts, each at least about 40 pixels long. A length of 200
    // gives k = 2, so 4 parts with lines at 50, 100 and 150; lengths well below 80 get none.
    const int k = static_cast<int>(std::log(static_cast<float>(length) / 40.0f) / std::log(2.0f));
    if (k < 1)
        return lines;
    const int parts = 1 << std::min(k, 30);
    for (int i = 1; i < parts; ++i)
        lines.push_back(static_cast<int>(static_cast<float>(i) * length / parts));
    return lines;
}

void Histogram::mousePressEvent(QMouseEvent* event)
{
    // Switching on again brings no curve back by itself: the bins stay empty until the next
    // SetData.
    m_on = !m_on;
    if (!m_on)
        Clear();
    event->accept();
}

void Histogram::paintEvent(QPaintEvent*)
{
    const QRect r = rect();
    const int L = r.left(), R = r.right(), T = r.top(), B = r.bottom();
    const int W = r.width(), H = r.height();
    QPainter painter(this);
    painter.setPen(QPen(QColor("#3A3939"), 1, Qt::SolidLine));
    painter.setBrush(QBrush(QColor("#302F2F"), Qt::SolidPattern));
    painter.drawRect(L, T, R, B);

    painter.setPen(QPen(QColor("#AAAAAA"), 1, Qt::DashDotLine));
    for (int x : GridLines(W))
        painter.drawLine(x, T + 1, x, B - 1);
    for (int y : GridLines(H))
        painter.drawLine(L + 1, y, R - 1, y);

    const int N = m_bins.size();
    if (N == 0) {
        painter.setPen(QPen(kCurve, 1, Qt::DashDotLine));
        painter.drawText(L + 2, B - 2, tr("Histogram off"));
        return;
    }
    m_scale = FollowPeak(m_scale, *std::max_element(m_bins.begin(), m_bins.end()));
    QLinearGradient gradient(0, 0, W, 0);
    painter.setPen(QPen(kCurve, 1, Qt::SolidLine));
    const float f = static_cast<float>(H) / static_cast<float>(m_scale);
    const auto y = [&](int bin) { return static_cast<int>((static_cast<float>(m_scale) - bin) * f + T); };
    QPolygon points;
    // Starts with both bottom corners, so the curve, added from left to right, closes into an area
    // down to the base.
    points << QPoint(R, B) << QPoint(L, B);
    if (N < W) {
        gradient.setColorAt(1.0, Qt::white);
        gradient.setColorAt(0.2, kCurve);
        // One bin spans the whole width.
        const float step = N > 1 ? static_cast<float>(W - 1) / static_cast<float>(N - 1) : 0.0f;
        for (int i = 0; i < N; ++i)
            points << QPoint(static_cast<int>(i * step + L), y(m_bins[i]));
    } else {
        gradient.setColorAt(0.2, Qt::white);
        gradient.setColorAt(1.0, kCurve);
        // With at least as many bins as pixels, each column samples one bin: 256 bins on 86 pixels
        // give a step of 3, so column 10 shows bin 30. The min below keeps a rounded index within
        // the bins.
        const float step = W > 1 ? static_cast<float>(N - 1) / static_cast<float>(W - 1) : 0.0f;
        for (int i = 0; i < W; ++i)
            points << QPoint(L + i, y(m_bins[std::min(static_cast<int>(i * step), N - 1)]));
    }
    painter.setBrush(gradient);
    painter.drawPolygon(points, Qt::OddEvenFill);
}
