/*
 * Reduces a polyline or closed outline to a few vertices by fitting straight lines to runs of
 * consecutive points and intersecting neighbouring lines. simplifyPolygonQDR loads the points with
 * setPoints and then calls run, which seeds the runs, alternates moving their breaks with dropping
 * short runs and refitting, merges neighbours that one line describes well, and builds the
 * vertices. These stages share points_ and lines_.records, whose records follow point order. A
 * line is held as a unit normal a, b and an offset c, so value gives a signed distance.
 */
#include "FacetMath/planar/FractFinder.h"

#include "FacetMath/VelPolygon.h"
#include "FacetMath/fitting/Moments.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// Unit eigenvector of the smaller eigenvalue of [[sxx, sxy], [sxy, syy]] by one Jacobi
// rotation (the second vector when the eigenvalues are equal).
Vector2 minorAxis(double sxx, double sxy, double syy)
{
    if (sxy == 0)
        return sxx < syy ? Vector2(1, 0) : Vector2(0, 1);
    const double tau = (syy - sxx) / (2 * sxy);
    // t is the tangent of a rotation of at most 45 degrees. For points along y = x with sxx = sxy
    // = syy = 1, tau is 0 and t is 1, so l1 = 0, l2 = 2 and the result is (0.707, -0.707),
    // perpendicular to the points.
    const double t = (tau >= 0 ? 1 : -1) / (std::fabs(tau) + std::sqrt(1 + tau * tau));
    const double c = 1 / std::sqrt(1 + t * t), s = t * c;
    const double l1 = sxx - t * sxy, l2 = syy + t * sxy;
    return l1 < l2 ? Vector2(c, -s) : Vector2(s, c);
}

}  // namespace

bool CProgressiveTLS::start(const Vector2* points, unsigned k)
{
    if (k < 2)
        return false;
    count_ = k;
    mean_ = Vector2(0, 0);
    for (unsigned i = 0; i < k; ++i)
        mean_ += points[i];
    mean_ /= k;
    // The sums are taken about the origin because the mean moves with each added point; solve
    // shifts them to the mean.
    sxx_ = sxy_ = syy_ = 0;
    for (unsigned i = 0; i < k; ++i) {
        sxx_ += points[i].x * points[i].x;
        sxy_ += points[i].x * points[i].y;
        syy_ += points[i].y * points[i].y;
    }
    solve();
    return true;
}

void CProgressiveTLS::add(const Vector2& p)
{
    // The old count turns the mean back into a sum, so count_ must be raised afterwards: a mean x
    // of 1 over 2 points and a new x of 4 give (1 * 2 + 4) / 3 = 2.
    mean_ = (mean_ * count_ + p) / (count_ + 1);
    ++count_;
    sxx_ += p.x * p.x;
    sxy_ += p.x * p.y;
    syy_ += p.y * p.y;
    solve();
}

void CProgressiveTLS::solve()
{
    const double n = count_;
    // For (0, 0) and (2, 0) the x term is 4 - 2 * 1 * 1 = 2 and the y term is 0, so the normal is
    // (0, 1).
    const Vector2 normal =
        minorAxis(sxx_ - n * mean_.x * mean_.x, sxy_ - n * mean_.x * mean_.y, syy_ - n * mean_.y * mean_.y);
    line.a = normal.x;
    line.b = normal.y;
    line.c = -(normal * mean_);
}

void CFractFinder::setPoints(const PolygonRef& polygon, bool closed)
{
    points_.assign(polygon.begin(), polygon.end());
    const unsigned n = polygon.count;
    if (closed && n >= 1) {
        const Vector2 &f = points_.front(), &l = points_.back();
        // Repeating the first point lets later stages treat the closing edge like the others. f
        // refers to an element of points_ itself, which std::vector::push_back handles even when
        // it reallocates.
        if (n == 1 || std::fabs(l.x - f.x) >= 1e-9 || std::fabs(l.y - f.y) >= 1e-9)
            points_.push_back(f);
    }
    centroid_ = Vector2(0, 0);
    for (const Vector2& p : points_)
        centroid_ += p;
    if (!points_.empty())
        centroid_ /= double(points_.size());
}

// Puts the centroid on the non-negative side. moveBreaks subtracts neighbouring lines and relies
// on this common sign, since flipping one of them would select the other bisector.
void CFractFinder::orient(FractLine& l) const
{
    if (l.isSet() && l.value(centroid_) < 0) {
        l.a = -l.a;
        l.b = -l.b;
        l.c = -l.c;
    }
}

double CFractFinder::maxSquaredDistance(int from, int to, const FractLine& l) const
{
    double m = 0;
    for (int i = from; i <= to; ++i)
        m = std::max(m, std::fabs(l.value(P(i))));
    return m * m;
}

// Greedy split: a line grows from point a until a point it covers lies too far away. Returns
// increasing end indices, the last being count() - 1 for two or more points. Ten collinear points
// give 6, 7, 9: the first fit covers all ten and moves a to 7, then two short steps follow.
std::vector<int> CFractFinder::segmentRuns(double limit2) const
{
    std::vector<int> breaks;
    const int N = count();
    int a = 0;
    while (a < N - 1) {
        int i = 1;
        // Points within 0.001 of the start say little about direction, so the initial fit reaches
        // to the first one farther away, or to the last point.
        while (a + i < N - 1 && (P(a + i) - P(a)).qmod() < 1e-6)
            ++i;
        CProgressiveTLS tls;
        tls.start(&points_[size_t(a)], unsigned(i + 1));
        int j = i + 1;
        for (int k = a + i + 1; k < N; ++k) {
            // The test covers the j points already in the fit, so a new point is judged after it
            // has joined.
            if (!(maxSquaredDistance(a, a + j - 1, tls.line) < limit2))
                break;
            tls.add(P(k));
            ++j;
        }
        // The next run starts before this one's end, as the last points may belong to the next
        // edge: a = 0 and j = 10 lead to 7. Fewer than four points advance a by one, so the loop
        // ends.
        a += j >= 4 ? j - 3 : 1;
        breaks.push_back(a - 1);
    }
    // a finishes at N - 1, which leaves the last break at N - 2; raising it includes the final
    // point.
    if (!breaks.empty())
        ++breaks.back();
    return breaks;
}

// Weights the points by w, or equally when w is null. l stays untouched when the moments are
// undefined.
bool CFractFinder::momentLine(int from, int to, const double* w, FractLine& l) const
{
    // The principal moments of the run: the normal is the axis of least extent.
    const unsigned k = unsigned(to - from + 1);
    const Vector2* run = &points_[std::size_t(from)];
    const Def<Moment2> m = w ? momentAboutCenter2(run, const_cast<double*>(w), k) : momentAboutCenter2(run, k);
    if (!m)
        return false;
    l.a = m.value.axis2.x;
    l.b = m.value.axis2.y;
    l.c = -(m.value.axis2 * m.value.o);
    if (l.c < 0) {
        l.a = -l.a;
        l.b = -l.b;
        l.c = -l.c;
    }
    return true;
}

// Iteratively reweighted fit: points far from the line lose weight and the line is fitted again,
// at most five times. After a failure l may hold an earlier round's line, so refitLines discards
// it.
bool CFractFinder::robustLine(int from, int to, FractLine& l) const
{
    const int k = to - from + 1;
    if (k < 2)
        return false;
    const std::size_t kk = std::size_t(k);
    std::vector<double> w(kk, 1.0), fresh(kk), r(kk), sorted(kk);
    if (!momentLine(from, to, w.data(), l))
        return false;
    if (k < 4)
        return true;
    for (int iteration = 0; iteration < 5; ++iteration) {
        for (int i = 0; i < k; ++i)
            r[size_t(i)] = std::fabs(l.value(P(from + i)));
        sorted = r;
        // The lower median, index 1 of 4, is barely moved by outliers. Dividing by 0.6745 scales
        // it to the standard deviation of normally distributed errors.
        const size_t mid = size_t((k - 1) / 2);
        std::nth_element(sorted.begin(), sorted.begin() + long(mid), sorted.end());
        const double s = sorted[mid] / 0.6745;
        // At least half the points are then practically on the line, and the weights below would
        // divide by a scale near zero.
        if (s < 1e-8)
            return true;
        double change = 0;
        for (int i = 0; i < k; ++i) {
            // Tukey's biweight: a median residual of 0.1 gives s = 0.148, so points beyond 4.685 *
            // s = 0.69 get weight 0, while a point on the line gets 1.
            const double u = r[size_t(i)] / (4.685 * s);
            fresh[size_t(i)] = u < 1 ? (1 - u * u) * (1 - u * u) : 0;
            change += std::fabs(fresh[size_t(i)] - w[size_t(i)]);
        }
        if (!momentLine(from, to, fresh.data(), l))
            return false;
        w.swap(fresh);
        if (change < 0.01 * k)
            break;
    }
    return true;
}

double CFractFinder::meanResidual(int from, int to, const FractLine& l) const
{
    const int k = to - from + 1;
    if (k < 2)
        return 0;
    double s = 0;
    for (int i = from; i <= to; ++i)
        s += std::fabs(l.value(P(i)));
    return s / k;
}

// Neighbouring fits share their break point, because s is set to b and not b + 1. The refit flag
// makes refitLines replace these plain fits with robust ones later.
void CFractFinder::initialLines(double limit2)
{
    lines_.records.clear();
    const std::vector<int> breaks = segmentRuns(limit2);
    if (breaks.size() < 2)
        return;
    int s = 0;
    for (size_t k = 0; k < breaks.size(); ++k) {
        const int b = breaks[k];
        // A first break at 0 would give a run of one point, so that point is left to the next run,
        // which still starts at 0.
        if (k == 0 && b == 0)
            continue;
        FractLine l;
        if (momentLine(s, b, nullptr, l))
            orient(l);
        lines_.records.push_back(Record{l, b, true});
        s = b;
    }
    if (!lines_.records.empty() && lines_.records.back().end != count() - 1) {
        lines_.records.back().end = count() - 1;
        lines_.records.back().refit = true;
    }
}

void CFractFinder::moveBreaks()
{
    std::vector<Record>& R = lines_.records;
    // i carries on from pair to pair, so a later break cannot fall before an earlier one.
    int i = 0;
    for (size_t j = 0; j + 1 < R.size(); ++j) {
        FractLine d;
        d.a = R[j].line.a - R[j + 1].line.a;
        d.b = R[j].line.b - R[j + 1].line.b;
        d.c = R[j].line.c - R[j + 1].line.c;
        // Puts the current point on the non-positive side, so the scan stops where the points
        // cross the bisector. For lines y = 0 and 4 - x = 0, d is x + y - 4; points (0, 0), (2,
        // 0), (3.5, 0.1), (4, 1) give -4, -2, -0.4, 1, so the first run ends at index 2.
        if (i < count() && d.value(P(i)) > 0) {
            d.a = -d.a;
            d.b = -d.b;
            d.c = -d.c;
        }
        while (i <= R[j + 1].end && d.value(P(i)) <= 0)
            ++i;
        if (i != R[j].end + 1) {
            R[j].end = i - 1;
            R[j].refit = R[j + 1].refit = true;
        }
    }
}

void CFractFinder::refitLines()
{
    for (size_t k = 0; k < lines_.records.size(); ++k) {
        Record& r = lines_.records[k];
        if (!r.refit)
            continue;
        FractLine l;
        if (robustLine(runStart(k), r.end, l))
            orient(l);
        else
            l = FractLine();
        r.line = l;
        r.refit = false;
    }
}

// The points of an erased run pass to the following run, so that one is flagged, and k stays put
// to test the enlarged run again.
void CFractFinder::dropShortLines()
{
    std::vector<Record>& R = lines_.records;
    for (size_t k = 0; k < R.size();) {
        if (R[k].end - runStart(k) + 1 < minPoints_) {
            R.erase(R.begin() + long(k));
            if (k == R.size())
                break;
            R[k].refit = true;
        } else {
            ++k;
        }
    }
    refitLines();
    // When the last run was erased, no successor takes its points, so the new last run is
    // stretched over them. Its flag is served by the next call.
    if (!R.empty() && R.back().end != count() - 1) {
        R.back().end = count() - 1;
        R.back().refit = true;
    }
}

// Rescans from the start after a join, because indices and residuals have changed. Each join
// removes a record, so the loop ends.
void CFractFinder::mergeLines(double x)
{
    std::vector<Record>& R = lines_.records;
    bool merged = true;
    while (merged && R.size() >= 2) {
        merged = false;
        for (size_t p = 0; p + 1 < R.size(); ++p) {
            const int s0 = runStart(p), s1 = runStart(p + 1);
            const double mp = meanResidual(s0, R[p].end, R[p].line), mq = meanResidual(s1, R[p + 1].end, R[p + 1].line);
            FractLine U;
            if (!momentLine(s0, R[p + 1].end, nullptr, U))
                continue;
            const double A = meanResidual(s0, R[p + 1].end, U);
            // Residuals of 0.02 and 0.05 admit a joint residual below 0.055. If a third run
            // follows, the pair must also fit better than the second and third would together.
            bool join = A < 1.1 * std::max(mp, mq) || A < x;
            if (join && p + 2 < R.size()) {
                FractLine V;
                join = momentLine(s1, R[p + 2].end, nullptr, V) && A < meanResidual(s1, R[p + 2].end, V);
            }
            if (!join)
                continue;
            orient(U);
            R[p + 1].line = U;
            R[p + 1].refit = false;
            R.erase(R.begin() + long(p));
            merged = true;
            break;
        }
    }
}

// Points up to F are held against A and those from F on against B, so F has to satisfy both.
// Returns -1 when none is farther than m.
int CFractFinder::firstOutlier(int s, int e, const FractLine& A, const FractLine& B, int F, double m) const
{
    for (int i = s; i <= F; ++i)
        if (std::fabs(A.value(P(i))) > m)
            return i;
    for (int i = F; i <= e; ++i)
        if (std::fabs(B.value(P(i))) > m)
            return i;
    return -1;
}

// Gives two end points where the lines are not joined at their intersection. Starting from the
// break itself, it tries points in the second half of the first run with points in the first half
// of the second and keeps the pair with the lowest score.
void CFractFinder::cornerPoints(size_t ia, size_t ib, bool closed, Vector2& q1, Vector2& q2) const
{
    const Record &A = lines_.records[ia], &B = lines_.records[ib];
    const int N = count();
    int q = A.end;
    int r = (closed && ia + 1 == lines_.records.size()) ? 0 : q + 1;
    const int v = runStart(ia), w = A.end, u = runStart(ib), z = B.end;
    if (w - v + 1 >= 2 && z - u + 1 >= 2) {
        std::vector<double> pre(size_t(w - v + 1)), suf(size_t(z - u + 1));
        double run = -1e10;
        for (int i = v; i <= w; ++i)
            pre[size_t(i - v)] = run = std::max(run, std::fabs(A.line.value(P(i))));
        for (int j = z; j >= u; --j)
            suf[size_t(j - u)] = run = std::max(run, std::fabs(B.line.value(P(j))));
        double best = 1e100;
        // Short runs may offer no pair: with u = 5 and z = 6, rr could be at most 4, so q and r
        // keep their defaults.
        for (int qq = (v + w) / 2 + 1; qq <= w; ++qq)
            for (int rr = u; rr <= (u + z) / 2 - 1; ++rr) {
                const Vector2 h1 = A.line.foot(P(qq)), h2 = B.line.foot(P(rr));
                Vector2 n(h1.y - h2.y, h2.x - h1.x);
                const double len = n.length();
                n = len > 0 ? n / len : Vector2(1, 0);
                double worst = 0;
                // The modulo lets the walk pass from the last run into the first.
                for (int k = qq;; k = (k + 1) % N) {
                    worst = std::max(worst, std::fabs(n * (P(k) - h1)));
                    if (k == rr)
                        break;
                }
                const double score = pre[size_t(qq - v)] + worst + suf[size_t(rr - u)];
                if (score < best) {
                    best = score;
                    q = qq;
                    r = rr;
                }
            }
    }
    q1 = A.line.foot(P(q));
    q2 = B.line.foot(P(std::min(r, N - 1)));
}

void CFractFinder::buildVertices(double m, bool closed, std::vector<Vector2>& V) const
{
    V.clear();
    const std::vector<Record>& R = lines_.records;
    if (R.empty())
        return;
    auto appendIfNew = [&V](const Vector2& q) {
        if (V.empty() || (q - V.back()).qmod() > 1e-10)
            V.push_back(q);
    };
    // Returns the distance and stores the index in at. An empty range leaves at alone and gives
    // 1e150, which fails the comparison with m.
    auto nearest = [this](const Vector2& X, int from, int to, int& at) {
        double best = 1e300;
        for (int i = from; i <= to; ++i) {
            const double d = (P(i) - X).qmod();
            if (d < best) {
                best = d;
                at = i;
            }
        }
        return std::sqrt(best);
    };
    V.push_back(R[0].line.foot(P(0)));
    for (size_t k = 1; k < R.size(); ++k) {
        const FractLine &A = R[k - 1].line, &B = R[k].line;
        // With unit normals t is the sine of the angle between the lines, so near zero there is no
        // usable intersection.
        const double t = A.a * B.b - B.a * A.b;
        Vector2 q1, q2;
        if (std::fabs(t) <= 1e-10) {
            cornerPoints(k - 1, k, closed, q1, q2);
            appendIfNew(q1);
            if ((q2 - q1).qmod() >= m * m)
                appendIfNew(q2);
            continue;
        }
        const Vector2 X((A.b * B.c - B.b * A.c) / t, (B.a * A.c - A.a * B.c) / t);
        const int s0 = runStart(k - 1), eP = R[k - 1].end, eC = R[k].end;
        int F = s0;
        // X must lie forward of the previous vertex and not past the break as seen from the end of
        // the next run. The order of the tests matters: nearest sets F, which firstOutlier uses as
        // its split.
        const bool accept = (X - V.back()) * (P(eP) - V.back()) >= 0 && (X - P(eC)) * (P(eP) - P(eC)) >= 0 &&
                            nearest(X, s0, eC, F) < m && firstOutlier(s0, eC, A, B, F, m) < 0;
        if (accept) {
            appendIfNew(X);
        } else {
            cornerPoints(k - 1, k, closed, q1, q2);
            appendIfNew(q1);
            appendIfNew(q2);
        }
    }
    const int N = count();
    const FractLine& last = R.back().line;
    if (!closed) {
        appendIfNew(last.foot(P(N - 1)));
        return;
    }
    const FractLine& first = R.front().line;
    const double t = last.a * first.b - first.a * last.b;
    if (std::fabs(t) <= 1e-10) {
        Vector2 q1, q2;
        cornerPoints(R.size() - 1, 0, closed, q1, q2);
        appendIfNew(q1);
        if ((q2 - q1).qmod() >= m * m)
            V.front() = q2;
        return;
    }
    const Vector2 X((last.b * first.c - first.b * last.c) / t, (first.a * last.c - last.a * first.c) / t);
    const int sL = runStart(R.size() - 1), eL = R.back().end, eF = R.front().end;
    int F = sL, F2 = 0;
    double d = nearest(X, sL, eL, F);
    const double d2 = nearest(X, 0, eF, F2);
    if (d2 < d) {
        d = d2;
        F = F2;
    }
    // If the nearest point is in the first run, points 0 to F come before the corner and are held
    // against the last line.
    const int outlier = F > eF ? firstOutlier(sL, eL, last, first, F, m) : firstOutlier(0, eF, last, first, F, m);
    // An accepted corner overwrites the foot of P(0) stored as the first vertex; otherwise that
    // foot stays and the final point's foot is added.
    if ((X - V.back()) * (P(eL) - V.back()) >= 0 && (X - P(eF)) * (P(eL) - P(eF)) >= 0 && d < m && outlier < 0)
        V.front() = X;
    else
        appendIfNew(last.foot(P(N - 1)));
}

// dropShortLines refits the flagged runs, so the next moveBreaks works on updated lines. tolerance
// steers just the initial split; merging uses mergeThreshold_ and corners a fixed 0.01.
void CFractFinder::run(double tolerance, bool closed, std::vector<Vector2>& vertices)
{
    lines_.records.clear();
    if (count() > 1)
        initialLines(tolerance * tolerance);
    if (count() >= 2 && !lines_.records.empty()) {
        for (int k = 0; k < 5; ++k) {
            moveBreaks();
            dropShortLines();
        }
        mergeLines(mergeThreshold_);
        dropShortLines();
    }
    buildVertices(0.01, closed, vertices);
}

VelPolygon& simplifyPolygonQDR(const PolygonRef& polygon, bool closed, double tolerance, VelPolygon& out)
{
    std::vector<Vector2> vertices;
    if (polygon.count >= 2) {
        CFractFinder finder;
        finder.setPoints(polygon, closed);
        finder.run(tolerance, closed, vertices);
    }
    if (vertices.empty())
        return out.copyFrom(nullptr, 0);
    // out is first touched here, after the points were copied, so polygon may refer to the points
    // of out.
    out.resize(unsigned(vertices.size()), false);
    std::copy(vertices.begin(), vertices.end(), out.data());
    return out;
}

}  // namespace vel
