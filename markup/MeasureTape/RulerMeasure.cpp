#include "RulerMeasure.h"

#include <cmath>

namespace RulerMeasure {

void Measure(const vk::PointF* points, int count, double micronsPerPixel, std::vector<double>* lengths,
             std::vector<double>* angles)
{
    lengths->assign(static_cast<size_t>(std::max(count - 1, 0)), 0.0);
    angles->assign(static_cast<size_t>(std::max(count - 2, 0)), kNoAngle);
    for (int i = 0; i + 1 < count; ++i) {
        const float dx = points[i + 1].x - points[i].x;
        const float dy = points[i + 1].y - points[i].y;
        const float length = std::sqrt(dy * dy + dx * dx);
        (*lengths)[i] = static_cast<double>(length) * micronsPerPixel / 1000.0;
        if (i + 2 >= count)
            continue;
        const float ex = points[i + 2].x - points[i + 1].x;
        const float ey = points[i + 2].y - points[i + 1].y;
        const float next = std::sqrt(ey * ey + ex * ex);
        // Two coincident points make no angle.
        if (length <= 0.0f || next <= 0.0f)
            continue;
        const float dot = -(ey * dy + ex * dx);
        // Rounding may carry the cosine a hair past 1.
        const double cosine =
            std::max(-1.0, std::min(1.0, static_cast<double>(dot) / (static_cast<double>(next) * length)));
        (*angles)[i] = std::acos(cosine) * 180.0 / 3.141592653589793;
    }
}

QString LengthLabel(double millimetres) { return QString("%1 mm").arg(millimetres, 0, 'f', 3); }

QString AngleLabel(double degrees) { return QString("%1").arg(degrees, 0, 'f', 2) + QChar(0x00B0); }

}  // namespace RulerMeasure
