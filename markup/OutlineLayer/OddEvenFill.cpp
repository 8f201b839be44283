#include "OddEvenFill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// An edge over the pixel rows whose centres it passes: from row `first` to
// row `last`, at x = `x` on the centre of the first and `slope` more per row.
struct Edge {
    int first;
    int last;
    double x;
    double slope;
};

// The first pixel column whose centre lies at x or right of it, within
// [0, width].
int FirstColumn(double x, int width)
{
    return static_cast<int>(std::min(static_cast<double>(width), std::max(0.0, std::ceil(x - 0.5))));
}

}  // namespace

QImage FillOddEven(const QPolygonF& polygon, const QBrush& brush, const QRect& area)
{
    const int width = area.width();
    const int height = area.height();
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    const int count = polygon.size();
    if (count < 3 || brush.style() == Qt::NoBrush)
        return image;

    // Each edge is taken for the rows whose centres lie in [top, bottom), so
    // a point shared by two edges is counted once, or twice where it is a
    // peak, as the odd-even rule wants.
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        QPointF a = polygon[i] - area.topLeft();
        QPointF b = polygon[(i + 1) % count] - area.topLeft();
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
            continue;
        if (a.y() == b.y())
            continue;
        if (a.y() > b.y())
            std::swap(a, b);
        const double top = std::max(0.0, std::ceil(a.y() - 0.5));
        const double bottom = std::min(static_cast<double>(height), std::ceil(b.y() - 0.5));
        if (top >= bottom)
            continue;
        const double slope = (b.x() - a.x()) / (b.y() - a.y());
        edges.push_back(
            Edge{static_cast<int>(top), static_cast<int>(bottom) - 1, a.x() + (top + 0.5 - a.y()) * slope, slope});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.first < r.first; });

    // A solid brush is written as it is; any other is painted once over the
    // whole picture and copied where the polygon covers it.
    const bool solid = brush.style() == Qt::SolidPattern;
    const QRgb colour = qPremultiply(brush.color().rgba());
    QImage pattern;
    if (!solid) {
        pattern = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        pattern.fill(Qt::transparent);
        QPainter painter(&pattern);
        painter.setBrushOrigin(-area.topLeft());
        painter.fillRect(pattern.rect(), brush);
    }

    // Each crossing flips the inside of the pixels from its column on; the
    // row is then walked once, so no row sorts its crossings.
    std::vector<size_t> active;
    std::vector<uint8_t> flips(static_cast<size_t>(width) + 1, 0);
    size_t next = 0;
    for (int row = edges.empty() ? height : edges.front().first; row < height; ++row) {
        while (next < edges.size() && edges[next].first == row)
            active.push_back(next++);
        active.erase(std::remove_if(active.begin(), active.end(), [&](size_t e) { return edges[e].last < row; }),
                     active.end());
        if (active.empty()) {
            if (next == edges.size())
                break;
            row = edges[next].first - 1;
            continue;
        }
        for (size_t e : active) {
            const double x = edges[e].x + (row - edges[e].first) * edges[e].slope;
            flips[static_cast<size_t>(FirstColumn(x, width))] ^= 1;
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        const auto* source = solid ? nullptr : reinterpret_cast<const QRgb*>(pattern.constScanLine(row));
        bool inside = false;
        for (int column = 0; column < width; ++column) {
            inside = inside != (flips[static_cast<size_t>(column)] != 0);
            if (inside)
                line[column] = solid ? colour : source[column];
        }
        std::fill(flips.begin(), flips.end(), 0);
    }
    return image;
}
