// The measurement of a ruler line: segment lengths in millimetres and the
// inner angles at its vertices, and the texts of their labels.
#pragma once

#include <vk/client/IContext.h>

#include <QString>

#include <vector>

namespace RulerMeasure {

// Marks an angle that has no value: one of its two segments has no length.
constexpr double kNoAngle = -1.0;

// lengths[i]: segment i to i+1, canvas pixels times micronsPerPixel / 1000
// (negative when the scale is unknown, -1). angles[i]: the inner angle at
// vertex i+1 in degrees, 180 for a straight continuation, or kNoAngle.
void Measure(const vk::PointF* points, int count, double micronsPerPixel, std::vector<double>* lengths,
             std::vector<double>* angles);

// "1.000 mm".
QString LengthLabel(double millimetres);
// "90.00°".
QString AngleLabel(double degrees);

}  // namespace RulerMeasure
