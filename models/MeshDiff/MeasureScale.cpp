/*
 * Turns a range of distances into a scale and sorts values into its steps. Init takes the data
 * limits and derives scale limits and a step when none are given; BuildMajorIntervals and then
 * BuildMinorIntervals cut the scale into half-open intervals. A change of limits or step has to be
 * followed by both builds, majors first, since the minors are cut from the majors. Lookups, tick
 * tests and the histogram read the resulting lists. Bounds are sums of steps and carry rounding
 * errors, which is why comparisons allow for kScaleTolerance.
 */
#include "MeasureScale.h"

#include "MeshDiffError.h"

#include <qvl/utils/StringUtils.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace meshdiff {

namespace {

bool Near(double a, double b) { return std::fabs(a - b) < kScaleTolerance; }

}  // namespace

void CInterval::Set(double mn, double mx, int k)
{
    min = mn;
    max = mx;
    kind = k;
    // Equal bounds make a correct interval of zero width; the lookups return such intervals for
    // values off the scale.
    incorrect = min > max;
}

// DBL_MAX stands for "no centre" when the bounds are reversed.
double CInterval::GetCenter() const { return incorrect ? DBL_MAX : (min + max) / 2; }

// Without closedTop a value just below max already belongs to the next interval, whose min it is
// near: 0.1 - 1e-11 is refused by [0, 0.1) and accepted by [0.1, 0.2). The negated first test also
// refuses NaN.
bool CInterval::Contains(double x, bool closedTop) const
{
    if (!(x >= min || Near(x, min)))
        return false;
    if (closedTop)
        return x < max || Near(x, max);
    return max - x >= kScaleTolerance;
}

bool CInterval::SetMin(double x)
{
    min = x;
    incorrect = min > max;
    return incorrect;
}

bool CInterval::SetMax(double x)
{
    max = x;
    incorrect = min > max;
    return incorrect;
}

// Touching intervals stay ordered even if a.max lies a rounding error above b.min; without Near
// they would count as overlapping and share one map entry.
bool IntervalLess::operator()(const CInterval& a, const CInterval& b) const
{
    return a.min < b.min && (b.min > a.max || Near(a.max, b.min));
}

// Keeps clones of its own, so the state is unaffected by later changes of the scale. A null limit
// stays null and makes IsValid false.
CScaleState::CScaleState(const IInterval* data, const IInterval* scale, int major, int minor, double s)
    : dataLimits(data ? data->Clone() : nullptr),
      scaleLimits(scale ? scale->Clone() : nullptr),
      majorCount(major),
      minorCount(minor),
      step(s)
{
}

CScaleState::CScaleState(CScaleState&& other) noexcept
    : dataLimits(other.dataLimits),
      scaleLimits(other.scaleLimits),
      majorCount(other.majorCount),
      minorCount(other.minorCount),
      step(other.step)
{
    // The clones belong to this object now; clearing the source keeps its destructor from deleting
    // them a second time.
    other.dataLimits = nullptr;
    other.scaleLimits = nullptr;
}

CScaleState::~CScaleState()
{
    delete static_cast<CInterval*>(dataLimits);
    delete static_cast<CInterval*>(scaleLimits);
}

bool CScaleState::IsValid() const { return dataLimits && scaleLimits && minorCount >= 1 && step > 0.0; }

const IInterval* CScaleState::GetInterval(int which) const
{
    return which == 1 ? dataLimits : (which == 2 ? scaleLimits : nullptr);
}

// Walks the fraction from one non-zero decimal to the next, with i as the decimal's position, and
// raises the first one beyond `digits`. For x = 0.0234 and digits = 0 the first is 2 at i = 2,
// giving 3/100 = 0.03; with digits = 2 the 2 is kept and the 3 is raised, giving 0.024. An exact
// decimal is raised too (0.5 becomes 0.6), while a whole number comes back unchanged.
double RoundAway(double x, int digits)
{
    if (std::fabs(x) <= 1e-7)
        return 0.0;
    const double sign = x < 0 ? -1.0 : 1.0;
    double ip = 0;
    double f = std::modf(x, &ip);
    double result = 0.0;
    int i = 0;
    for (;;) {
        double a = std::fabs(f);
        if (a < 1e-7)
            break;
        a *= 10;
        ++i;
        while (a < 1) {
            a *= 10;
            ++i;
        }
        double d = 0;
        f = std::modf(a, &d);
        // A raised 9 carries by itself: 0.95 with digits = 0 gives 10/10 = 1.
        if (i > digits)
            return result + (d + 1) * sign / std::pow(10.0, i) + ip;
        result += d * sign / std::pow(10.0, i);
    }
    return result + ip;
}

CInterval MakeSymmetric(double a, double b)
{
    // Limits this close to zero would give a scale of almost no width, so a small fixed one is
    // used.
    if (std::fabs(a) <= 1e-5 && std::fabs(b) <= 1e-5)
        return CInterval(-1e-5, 1e-5, 2);
    if (a >= 0)
        return CInterval(-b, b, 2);
    if (b <= 0)
        return CInterval(a, -a, 2);
    // The limits straddle zero here and the one farther from it sets both sides: -0.3 and 0.5 give
    // -0.5 to 0.5.
    if (std::fabs(a) < std::fabs(b))
        return CInterval(-b, b, 2);
    return CInterval(a, -a, 2);
}

CMeasureScale::CMeasureScale(int major) : majorCount(major) {}

CMeasureScale::CMeasureScale(double min, double max)
{
    if (min > max)
        MESHDIFF_THROW_STDERR("Incorect correlation beetwen min and max limits.");
    // The null scale and the zero step ask Init to derive both.
    Init(new CInterval(min, max, 1), nullptr, 0.0, 20, 10);
    BuildMajorIntervals();
    BuildMinorIntervals();
}

CMeasureScale::CMeasureScale(const std::vector<double>& values)
{
    if (!values.empty())
        SetData(values.data(), values.size(), nullptr);
}

CMeasureScale::~CMeasureScale() { Clear(); }

// SetData starts with this, so a call that throws or gets no values leaves an empty scale. The
// interval counts keep their values.
void CMeasureScale::Clear()
{
    delete static_cast<CInterval*>(dataLimits);
    delete static_cast<CInterval*>(scaleLimits);
    dataLimits = nullptr;
    scaleLimits = nullptr;
    majorIntervals.clear();
    minorIntervals.clear();
    step = 0.0;
}

// Ownership passes with the call, even when it throws: both intervals are deleted before the
// exception leaves. Neither may be a pointer this scale already holds, since the old limits are
// deleted before the new ones are stored.
void CMeasureScale::Init(IInterval* data, IInterval* scale, double s, int major, int minor)
{
    if (data == nullptr) {
        delete static_cast<CInterval*>(scale);
        MESHDIFF_THROW_STDERR("Original interval is undefined!");
    }
    if (data->IsIncorrect()) {
        delete static_cast<CInterval*>(data);
        delete static_cast<CInterval*>(scale);
        MESHDIFF_THROW_STDERR("Original interval is incorrect!");
    }
    delete static_cast<CInterval*>(dataLimits);
    dataLimits = data;
    majorCount = major;
    minorCount = minor;
    if (scale != nullptr) {
        delete static_cast<CInterval*>(scaleLimits);
        scaleLimits = scale;
    } else {
        // Data from -0.023 to 0.047 rounds to -0.03 and 0.05, which makes a scale from -0.05 to
        // 0.05 and, with 20 major intervals, a step of 0.005.
        const double lo = RoundAway(data->GetMin(), 0);
        const double hi = RoundAway(data->GetMax(), 0);
        delete static_cast<CInterval*>(scaleLimits);
        scaleLimits = new CInterval(MakeSymmetric(lo, hi));
    }
    // majorCount must not be zero when the step is derived here.
    if (s <= 1e-10)
        s = (scaleLimits->GetMax() - scaleLimits->GetMin()) / majorCount;
    step = s;
}

bool CMeasureScale::SetData(const double* values, size_t count, const AbstactState* state)
{
    Clear();
    if (values == nullptr || count == 0)
        return false;
    // A valid state supplies limits, step and counts, so the values are not scanned and the check
    // against +-100 does not run. An invalid state is treated like none.
    if (state != nullptr && state->IsValid()) {
        Init(state->GetInterval(1)->Clone(), state->GetInterval(2)->Clone(), state->GetStep(), state->GetMajorCount(),
             state->GetMinorCount());
    } else {
        const auto [lo, hi] = std::minmax_element(values, values + count);
        if (*lo < -100 || *hi > 100) {
            // The message goes to the log: its numbers are C's.
            const std::string text =
                "Incorrect data limits: min = " + qvl::utils::FormatInCLocale("%Lg", static_cast<long double>(*lo)) +
                " max = " + qvl::utils::FormatInCLocale("%Lg", static_cast<long double>(*hi));
            MESHDIFF_THROW_STDERR(text);
        }
        Init(new CInterval(*lo, *hi, 1), nullptr, 0.0, 20, 10);
    }
    BuildMajorIntervals();
    BuildMinorIntervals();
    return true;
}

// Unlike SetData this does not test the state, which must be non-null and hold both intervals.
void CMeasureScale::Restore(const AbstactState* state)
{
    Init(state->GetInterval(1)->Clone(), state->GetInterval(2)->Clone(), state->GetStep(), state->GetMajorCount(),
         state->GetMinorCount());
    BuildMajorIntervals();
    BuildMinorIntervals();
}

CScaleState* CMeasureScale::GetState() const
{
    return new CScaleState(dataLimits, scaleLimits, majorCount, minorCount, step);
}

// Appends without clearing, so BuildMinorIntervals can call it once per major interval. Kind 1
// marks an interval that lies wholly within the data limits, kind 2 one that sticks out or lies
// outside.
void CMeasureScale::FillIntervals(std::vector<CInterval>& list, double from, double to, double width) const
{
    // A zero, negative or NaN width would keep the loop from reaching `to`.
    if (!(width > 0))
        return;
    double a = from;
    // Near lets the last interval in when the summed steps overshoot `to` by a rounding error.
    while (a + width < to || Near(a + width, to)) {
        const bool inside = dataLimits && dataLimits->GetMin() <= a && dataLimits->GetMax() >= a + width;
        list.emplace_back(a, a + width, inside ? 1 : 2);
        a += width;
    }
}

void CMeasureScale::BuildMajorIntervals()
{
    majorIntervals.clear();
    if (scaleLimits)
        FillIntervals(majorIntervals, scaleLimits->GetMin(), scaleLimits->GetMax(), step);
}

void CMeasureScale::BuildMinorIntervals()
{
    minorIntervals.clear();
    if (minorCount < 1)
        return;
    // Starting afresh at the bounds of each major interval keeps rounding errors from adding up
    // over the whole scale.
    for (const CInterval& major : majorIntervals)
        FillIntervals(minorIntervals, major.min, major.max, step / minorCount);
    // Closes the gap that rounding may leave, so that the minors end exactly where the majors do.
    if (!minorIntervals.empty() && !majorIntervals.empty())
        minorIntervals.back().SetMax(majorIntervals.back().max);
}

CInterval CMeasureScale::FindMajorInterval(double x, bool extend) const
{
    for (const CInterval& i : majorIntervals)
        if (i.Contains(x, false))
            return i;
    // The top of the scale also arrives here, as the last interval is open at its max. The answer
    // is a zero-width interval at the nearer end.
    if (extend && scaleLimits) {
        const double bound = x < scaleLimits->GetMin() ? scaleLimits->GetMin() : scaleLimits->GetMax();
        return CInterval(bound, bound, 2);
    }
    CInterval none;
    none.incorrect = true;
    return none;
}

CInterval CMeasureScale::FindMinorInterval(double x, bool extend) const
{
    // BuildCounts flattens values around zero in the same way, so both put such a value into the
    // same interval.
    if (std::fabs(x) <= kScaleTolerance)
        x = 0.0;
    for (const CInterval& i : minorIntervals)
        if (i.Contains(x, false))
            return i;
    if (extend && scaleLimits) {
        const double bound = x < scaleLimits->GetMin() ? scaleLimits->GetMin() : scaleLimits->GetMax();
        return CInterval(bound, bound, 2);
    }
    CInterval none;
    none.incorrect = true;
    return none;
}

// Counts the zero decimals that precede the first non-zero one in the distance from x to the bound
// of its major interval nearer zero. With a step of 0.005, x = 0.0234 lies in [0.02, 0.025); the
// distance 0.0034 has two, so RoundAway keeps two decimals and gives 0.024.
int CMeasureScale::CountDecimals(double x) const
{
    const CInterval v = FindMajorInterval(x, true);
    const double d = x < 0 ? std::fabs(x - v.max) : std::fabs(x - v.min);
    if (d <= 1e-7)
        return 0;
    // The whole part of the distance is ignored. The limit of 400 ends the loop when no fraction
    // is left to scale up.
    double ip = 0;
    double f = std::modf(d, &ip) * 10;
    int n = 1;
    // A decimal that sums of steps left a hair below a digit still counts.
    while (f < 1 - 1e-9 && n < 400) {
        f *= 10;
        ++n;
    }
    return n - 1;
}

// Needs both limits and leaves the interval lists stale; SetMin and SetMax rebuild them
// afterwards.
void CMeasureScale::Widen()
{
    const CInterval s = MakeSymmetric(dataLimits->GetMin(), dataLimits->GetMax());
    scaleLimits->Set(s.min, s.max, s.kind);
    step = (s.max - s.min) / majorCount;
}

void CMeasureScale::SetMin(double x, bool round)
{
    if (!dataLimits || !scaleLimits)
        return;
    const double r = RoundAway(x, round ? CountDecimals(x) : 0);
    dataLimits->SetMin(r);
    if (scaleLimits->GetMin() > r)
        Widen();
    BuildMajorIntervals();
    BuildMinorIntervals();
}

void CMeasureScale::SetMax(double x, bool round)
{
    if (!dataLimits || !scaleLimits)
        return;
    const double r = RoundAway(x, round ? CountDecimals(x) : 0);
    dataLimits->SetMax(r);
    // Widen sets both ends: on a scale of +-0.05 with data from -0.023, a new maximum of 0.08 also
    // moves the lower end to -0.08.
    if (r > scaleLimits->GetMax())
        Widen();
    BuildMajorIntervals();
    BuildMinorIntervals();
}

bool CMeasureScale::Fit()
{
    if (!dataLimits || !scaleLimits)
        return false;
    if (!(scaleLimits->GetMin() / dataLimits->GetMin() >= 2.0 && scaleLimits->GetMax() / dataLimits->GetMax() >= 2.0))
        return false;
    const double lowRaw = 1.25 * dataLimits->GetMin();
    double lo = RoundAway(lowRaw, CountDecimals(lowRaw));
    // A minimum distance from zero on both sides keeps the new scale from collapsing when the data
    // limits are tiny.
    if (lo > -0.001)
        lo = -0.001;
    const double highRaw = 1.25 * dataLimits->GetMax();
    double hi = RoundAway(highRaw, CountDecimals(highRaw));
    if (hi < 0.001)
        hi = 0.001;
    const CInterval s = MakeSymmetric(lo, hi);
    scaleLimits->Set(s.min, s.max, s.kind);
    step = (s.max - s.min) / majorCount;
    BuildMajorIntervals();
    BuildMinorIntervals();
    return true;
}

// Kind 0 is a point on the scale, 1 a minor bound, 2 a major bound, 3 zero or an end of the scale,
// and 7 a point off the scale. The kinds overlap: a major bound is a minor bound as well. Without
// limits kind 0 fails, so kind 7 holds.
bool CMeasureScale::IsTickOfKind(double x, int kind) const
{
    auto onBound = [x](const std::vector<CInterval>& list) {
        return std::any_of(list.begin(), list.end(),
                           [x](const CInterval& i) { return Near(x, i.min) || Near(x, i.max); });
    };
    switch (kind) {
    case 0:
        return scaleLimits && scaleLimits->GetMin() <= x && x <= scaleLimits->GetMax();
    case 1:
        return onBound(minorIntervals);
    case 2:
        return onBound(majorIntervals);
    case 3:
        return Near(x, 0.0) || (scaleLimits && (Near(x, scaleLimits->GetMin()) || Near(x, scaleLimits->GetMax())));
    case 7:
        return !IsTickOfKind(x, 0);
    default:
        return false;
    }
}

const IInterval* CMeasureScale::GetLimits(int which) const
{
    return which == 1 ? dataLimits : (which == 2 ? scaleLimits : nullptr);
}

double CMeasureScale::GetMinLimit(int which) const
{
    const IInterval* i = GetLimits(which);
    return i ? i->GetMin() : 0.0;
}

double CMeasureScale::GetMaxLimit(int which) const
{
    const IInterval* i = GetLimits(which);
    return i ? i->GetMax() : 0.0;
}

// Values off the scale are not counted, nor is one at its very top, since the last interval is
// open there.
void CIntervalHistogram::BuildCounts(const CMeasureScale& scale, const std::vector<double>& values)
{
    counts.clear();
    const std::vector<CInterval>& minors = scale.MinorIntervals();
    std::vector<uint64_t> perInterval(minors.size(), 0);
    for (double v : values) {
        if (std::fabs(v) <= kScaleTolerance)
            v = 0.0;
        // The intervals ascend without overlap: the one holding v is the last
        // that starts at or below it, or a neighbour within the tolerance;
        // the first of these that holds v is the one a linear search finds.
        const auto above =
            std::upper_bound(minors.begin(), minors.end(), v, [](double x, const CInterval& i) { return x < i.min; });
        // With intervals starting at 0, 0.1 and 0.2 and v = 0.15, `at` is 2, so indices 0 to 2 are
        // tried and [0.1, 0.2) takes the value.
        const size_t at = static_cast<size_t>(above - minors.begin());
        const size_t from = at >= 2 ? at - 2 : 0;
        for (size_t i = from; i < std::min(minors.size(), at + 1); ++i)
            if (minors[i].Contains(v, false)) {
                ++perInterval[i];
                break;
            }
    }
    maxCount = 0;
    for (size_t i = 0; i < minors.size(); ++i) {
        // Intervals that IntervalLess finds equivalent share an entry, so their counts are added
        // instead of lost. Intervals without values get an entry of 0.
        auto entry = counts.emplace(minors[i], 0).first;
        entry->second += perInterval[i];
        maxCount = std::max(maxCount, entry->second);
    }
}

void CIntervalHistogram::BuildUniform(const CMeasureScale& scale)
{
    counts.clear();
    for (const CInterval& i : scale.MinorIntervals())
        counts.emplace(i, 10);
    // The strip of a scale without intervals is empty, not a failure to draw.
    maxCount = 10;
}

// The lookup goes by position: an interval overlapping a stored one finds that entry, whatever its
// kind.
uint64_t CIntervalHistogram::GetCount(const CInterval& interval) const
{
    auto it = counts.find(interval);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace meshdiff
