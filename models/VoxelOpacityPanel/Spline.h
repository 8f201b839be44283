// The opacity curve of the volume panel: a spline through control points,
// linear or cubic, with a chosen condition at each end. A new spline is the
// natural cubic spline (second derivative 0 at both ends).
#pragma once

#include <utility>
#include <vector>

enum SplineBoundary : int { FirstDerivative = 0, SecondDerivative = 1, ParabolicRunout = 2 };
enum SplineKind : int { Linear = 0, Cubic = 1 };

// For t = u - x the curve is ((a t + b) t + c) t + d.
struct SplineSegment {
    double x, a, b, c, d;
};

class CSpline {
public:
    void AddPoint(double x, double y);
    // Throws std::runtime_error with fewer than two points.
    void Fit();
    double Evaluate(double u);

    const std::vector<std::pair<double, double>>& Points() const { return m_points; }
    const std::vector<double>& SecondDerivatives() const { return m_secondDerivatives; }

    int leftCondition = SecondDerivative;
    int rightCondition = SecondDerivative;
    double leftValue = 0.0;
    double rightValue = 0.0;
    int kind = Cubic;

private:
    double EndValue(bool left, double t) const;

    std::vector<std::pair<double, double>> m_points;
    std::vector<SplineSegment> m_segments;
    std::vector<double> m_secondDerivatives;
    bool m_fitted = false;
};
