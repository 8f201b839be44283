/*
 * Measures, tests and stores a ring of 2D points. The measures lean on the shared polygon
 * functions, and the radius and the orientation are both taken about the area centroid. Save and
 * LoadPoints use the same layout, a count followed by x and y of each point, while Load adds a
 * version check in front.
 */
#include "Contour.h"

#include "ErrorLine.h"
#include "Geometry2d.h"

#include <algorithm>
#include <cmath>

namespace {

const char kUnit[] = "Contour.cpp";
const ClassVersion kContourVersion = MakeClassVersion(0, 1);

}  // namespace

CContour2d::CContour2d(int count) : m_points(count > 0 ? count : 0, VECTOR2(0, 0)) {}

CContour2d::CContour2d(const IPolygon2d& polygon)
{
    const int n = polygon.GetCount();
    m_points.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        m_points.push_back(*polygon.GetPoint(i));
}

void CContour2d::Resize(int n) { m_points.resize(n > 0 ? n : 0, VECTOR2(0, 0)); }

void CContour2d::CopyPointsTo(double* buffer) const
{
    for (const VECTOR2& p : m_points) {
        *buffer++ = p.x;
        *buffer++ = p.y;
    }
}

// The polygon is newly allocated and no pointer to it is kept here.
IPolygon2d* CContour2d::CreatePolygon() const { return new CPolygon(m_points); }

// The absolute value makes the area independent of the orientation.
double CContour2d::GetArea() const { return m_points.size() < 3 ? 0 : std::fabs(PolygonSignedArea(m_points)); }

VECTOR2 CContour2d::GetCenter(bool areaWeighted) const
{
    if (areaWeighted)
        return PolygonCentroid(m_points);
    if (m_points.empty())
        return VECTOR2(0, 0);
    VECTOR2 sum(0, 0);
    for (const VECTOR2& p : m_points)
        sum += p;
    return sum / static_cast<double>(m_points.size());
}

double CContour2d::GetRadius() const
{
    if (m_points.empty())
        return 0;
    const VECTOR2 c = GetCenter(true);
    double radius = 0;
    for (const VECTOR2& p : m_points)
        radius = std::max(radius, (p - c).abs());
    return radius;
}

bool CContour2d::IsConvex() const
{
    const int n = GetCount();
    if (n < 3)
        return false;
    if (n == 3)
        return true;
    // The arrays handed over start at index 1, so entry 0 is left unused.
    std::vector<double> x(n + 1), y(n + 1);
    for (int i = 0; i < n; ++i) {
        x[i + 1] = m_points[i].x;
        y[i + 1] = m_points[i].y;
    }
    return IsConvexPolygon(n, x.data(), y.data());
}

// Takes a vote over neighbouring radii from the centroid, because in a contour that is not convex
// some of them turn against the general sense. Points that repeat the one before are dropped
// first.
int CContour2d::GetOrientation() const
{
    const VECTOR2 c = GetCenter(true);
    std::vector<VECTOR2> radii;
    for (const VECTOR2& p : m_points) {
        const VECTOR2 d = p - c;
        if (radii.empty() || (d - radii.back()).abs() > 1e-10)
            radii.push_back(d);
    }
    if (radii.size() < 2)
        return 2;
    int positive = 0, negative = 0;
    const size_t m = radii.size();
    for (size_t i = 0; i < m; ++i) {
        VECTOR2 a = radii[i], b = radii[(i + 1) % m];
        if (a.abs() < 1e-10 || b.abs() < 1e-10)
            continue;
        a /= a.abs();
        b /= b.abs();
        // The arc cosine covers only the upper half circle, so a negative y is mirrored to reach
        // the full turn.
        double theta = SafeAcos(a.x);
        if (a.y < 0)
            theta = 6.28318530717958 - theta;
        // This is the y part of b after turning a onto the x axis; positive means a left turn. For
        // a = (0, 1) and b = (-1, 0), theta is a quarter turn and s is 1.
        const double s = std::sin(-theta) * b.x + std::cos(-theta) * b.y;
        if (s < 0)
            ++negative;
        else
            ++positive;
    }
    return positive > negative ? 0 : 1;
}

bool CContour2d::Contains(const VECTOR2& p) const
{
    std::vector<int> inside;
    return PointsInPolygon(m_points, {p}, inside) > 0;
}

// The comparisons are strict, so a tolerance of zero adds nothing to Contains. An empty contour
// skips the loop and gives false.
bool CContour2d::ContainsOrNear(const VECTOR2& p, double tolerance) const
{
    if (Contains(p))
        return true;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const Segment2d edge(m_points[i], m_points[(i + 1) % n]);
        if ((p - edge.start).abs() < tolerance || (p - edge.end).abs() < tolerance ||
            DistancePointSegment(edge, p) < tolerance)
            return true;
    }
    return false;
}

// The version is not written here; a caller that wants it checked on loading must keep the value
// of GetVersion itself.
bool CContour2d::Save(IValueStream& writer)
{
    std::int32_t count = GetCount();
    if (!writer.TransferInt(&count))
        return false;
    for (VECTOR2& p : m_points)
        if (!writer.TransferDouble(&p.x) || !writer.TransferDouble(&p.y))
            return false;
    return true;
}

bool CContour2d::Load(IValueStream& reader, int version)
{
    if (version == -1)
        return LoadPoints(reader);
    // Only the major half is compared, so a version with major 0 and any minor number is accepted.
    if ((static_cast<ClassVersion>(version) >> 16) != (kContourVersion >> 16)) {
        GeometryErrorLine(kUnit, 247);
        return false;
    }
    if (!LoadPoints(reader)) {
        GeometryErrorLine(kUnit, 249);
        return false;
    }
    return true;
}

// The count is checked before any memory is sized by it, and up to there a failure leaves the old
// points. A failure in the middle of the points leaves the contour resized and partly overwritten.
bool CContour2d::LoadPoints(IValueStream& reader)
{
    std::int32_t count = 0;
    if (!reader.TransferInt(&count)) {
        GeometryErrorLine(kUnit, 261);
        return false;
    }
    if (count < 0) {
        GeometryErrorLine(kUnit, 262);
        return false;
    }
    if (count > kMaxLoadedPoints) {
        GeometryErrorLine(kUnit, 263);
        return false;
    }
    if (count == 0) {
        m_points.clear();
        return true;
    }
    Resize(count);
    for (VECTOR2& p : m_points) {
        if (!reader.TransferDouble(&p.x)) {
            GeometryErrorLine(kUnit, 270);
            return false;
        }
        if (!reader.TransferDouble(&p.y)) {
            GeometryErrorLine(kUnit, 271);
            return false;
        }
    }
    return true;
}

ClassVersion CContour2d::GetVersion() { return kContourVersion; }
