// An interpolating curve through a few control points, piecewise linear or a
// C2 cubic spline with a chosen condition at each end. The tone converters
// build one per table rebuild and evaluate it once per table entry.
#pragma once

#include <vector>

namespace rawtone {

class CubicSpline {
public:
    enum EndKind { FirstDerivative = 0, SecondDerivative = 1, EqualSecondDerivatives = 2 };
    enum Mode { Linear = 0, Cubic = 1 };

    // The converters' curve: natural ends, cubic.
    CubicSpline() = default;
    CubicSpline(int leftKind, double leftValue, int rightKind, double rightValue, int mode);

    // Points may come in any order.
    void AddPoint(double x, double y);
    // Throws std::runtime_error "Spline requires at least 2 points" for fewer
    // than two points, "Unknown BC" for an unknown end kind, and
    // "Singular spline system" when the end conditions leave the curve open.
    void Build();
    double Evaluate(double x);

    struct Segment {
        double x, a, b, c, d;  // d + c t + b t^2 + a t^3, t = x - x_k
    };
    struct Point {
        double x, y;
    };
    const std::vector<Point>& Points() const { return m_points; }
    const std::vector<double>& SecondDerivatives() const { return m_second; }

private:
    double Beyond(double x, bool left) const;
    double EndSlope(bool left) const;

    std::vector<Point> m_points;
    std::vector<Segment> m_segments;
    std::vector<double> m_second;
    bool m_valid = false;
    int m_leftKind = SecondDerivative;
    int m_rightKind = SecondDerivative;
    double m_leftValue = 0.0;
    double m_rightValue = 0.0;
    int m_mode = Cubic;
};

}  // namespace rawtone
