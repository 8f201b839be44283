// Replacement of a dense polyline or closed contour by the corners of a few straight
// lines fitted to runs of its points: the lines are grown point by point with a
// total-least-squares fit, their break points moved and the lines refitted robustly,
// neighbours that fit as well together as apart merged, and each pair of consecutive
// lines contributes its intersection or, where that is not acceptable, two points
// bridging the corner.
#pragma once

#include "FacetMath/Vector2.h"

#include <cstddef>
#include <vector>

namespace vel {

class PolygonRef;
class VelPolygon;

// The corners of the lines fitted to polygon (a closed contour when closed); tolerance
// bounds the distance of a run's points from its growing line. Out is emptied when
// there are none.
FACETMATH_API VelPolygon& simplifyPolygonQDR(const PolygonRef& polygon, bool closed, double tolerance, VelPolygon& out);

// A line a*x + b*y + c with a unit normal (a, b).
struct FractLine {
    double a = cUnset, b = cUnset, c = cUnset;
    double value(const Vector2& p) const { return a * p.x + b * p.y + c; }
    Vector2 foot(const Vector2& p) const { return p - Vector2(a, b) * value(p); }
    bool isSet() const { return a != cUnset; }
};

// Total-least-squares line of a growing point set, updated in O(1) per point.
class CProgressiveTLS {
public:
    virtual ~CProgressiveTLS() = default;
    bool start(const Vector2* points, unsigned k);
    void add(const Vector2& p);
    FractLine line;

private:
    void solve();
    unsigned count_ = 0;
    Vector2 mean_{0, 0};
    double sxx_ = 0, sxy_ = 0, syy_ = 0;  // raw second sums
};

class CInitContour {
public:
    virtual ~CInitContour() = default;
};

class CLineContainer {
public:
    virtual ~CLineContainer() = default;
    struct Record {
        FractLine line;
        int end;
        bool refit;
    };
    std::vector<Record> records;
};

class CFractFinder {
public:
    virtual ~CFractFinder() = default;

    void setPoints(const PolygonRef& polygon, bool closed);
    void run(double tolerance, bool closed, std::vector<Vector2>& vertices);

private:
    using Record = CLineContainer::Record;
    std::vector<int> segmentRuns(double limit2) const;
    void initialLines(double limit2);
    void moveBreaks();
    void dropShortLines();
    void refitLines();
    void mergeLines(double threshold);
    void buildVertices(double m, bool closed, std::vector<Vector2>& v) const;
    void cornerPoints(std::size_t a, std::size_t b, bool closed, Vector2& q1, Vector2& q2) const;
    int firstOutlier(int s, int e, const FractLine& A, const FractLine& B, int F, double m) const;
    double meanResidual(int from, int to, const FractLine& l) const;
    bool momentLine(int from, int to, const double* weights, FractLine& l) const;
    bool robustLine(int from, int to, FractLine& l) const;
    double maxSquaredDistance(int from, int to, const FractLine& l) const;
    int runStart(std::size_t k) const { return k == 0 ? 0 : lines_.records[k - 1].end + 1; }
    void orient(FractLine& l) const;
    const Vector2& P(int i) const { return points_[std::size_t(i)]; }
    int count() const { return int(points_.size()); }

    std::vector<Vector2> points_;
    Vector2 centroid_{0, 0};
    CLineContainer lines_;
    int minPoints_ = 3;
    double mergeThreshold_ = 0.0015;
    CInitContour init_;
};

}  // namespace vel
