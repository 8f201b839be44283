// The numeric core of the distance scale: limits symmetric around zero and
// rounded to short decimals, 20 major intervals of 10 minor ones each, the
// tick tests, limit changes, saved states and the counts per minor interval.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace meshdiff {

// Two values closer than this are equal.
constexpr double kScaleTolerance = 1e-10;

// The form in which scales and states hand intervals around.
class IInterval {
public:
    virtual void Set(double min, double max, int kind) = 0;
    virtual double GetMin() const = 0;
    virtual double GetMax() const = 0;
    virtual double GetCenter() const = 0;
    virtual bool IsIncorrect() const = 0;
    virtual int GetKind() const = 0;
    // closedTop decides whether max itself belongs to the interval.
    virtual bool Contains(double x, bool closedTop) const = 0;
    // SetMin and SetMax return true when the new bound leaves the interval incorrect, so true is
    // not a sign of success.
    virtual bool SetMin(double x) = 0;
    virtual bool SetMax(double x) = 0;
    // The caller owns the copy.
    virtual IInterval* Clone() const = 0;

protected:
    // Protected and not virtual, so deleting through an IInterval pointer does not compile. Owners
    // cast to CInterval first, which means that intervals handed to them must be of that type.
    ~IInterval() = default;
};

class CInterval : public IInterval {
public:
    CInterval() = default;
    CInterval(double min, double max, int kind) { Set(min, max, kind); }
    void Set(double min, double max, int kind) override;
    double GetMin() const override { return min; }
    double GetMax() const override { return max; }
    double GetCenter() const override;
    bool IsIncorrect() const override { return incorrect; }
    int GetKind() const override { return kind; }
    bool Contains(double x, bool closedTop) const override;
    bool SetMin(double x) override;
    bool SetMax(double x) override;
    IInterval* Clone() const override { return new CInterval(*this); }

    // Set, SetMin and SetMax keep this in step with the bounds; writing to min or max directly
    // does not. A default interval is incorrect until it is set.
    bool incorrect = true;
    double min = 0.0;
    double max = 0.0;
    // In this code 1 marks data limits and intervals within them, 2 scale limits and intervals not
    // wholly within the data.
    int kind = 0;
};

// Orders intervals that do not overlap; overlapping ones are equivalent.
struct IntervalLess {
    bool operator()(const CInterval& a, const CInterval& b) const;
};

// The read side of a saved scale, enough for SetData and Restore to rebuild it without the values.
class AbstactState {
public:
    virtual bool IsValid() const = 0;
    // 1 gives the data limits, 2 the scale limits, another number null. The state keeps ownership.
    virtual const IInterval* GetInterval(int which) const = 0;
    virtual int GetMajorCount() const = 0;
    virtual int GetMinorCount() const = 0;
    virtual double GetStep() const = 0;

protected:
    ~AbstactState() = default;
};

class CScaleState : public AbstactState {
public:
    CScaleState(const IInterval* dataLimits, const IInterval* scaleLimits, int majorCount, int minorCount, double step);
    // The source is left without limits and is no longer valid.
    CScaleState(CScaleState&& other) noexcept;
    CScaleState(const CScaleState&) = delete;
    CScaleState& operator=(const CScaleState&) = delete;
    ~CScaleState();

    bool IsValid() const override;
    const IInterval* GetInterval(int which) const override;
    int GetMajorCount() const override { return majorCount; }
    int GetMinorCount() const override { return minorCount; }
    double GetStep() const override { return step; }

private:
    IInterval* dataLimits = nullptr;
    IInterval* scaleLimits = nullptr;
    int majorCount = 0;
    int minorCount = 0;
    double step = 0.0;
};

// Keeps the first `digits` decimals of x and raises the next non-zero one,
// away from zero.
double RoundAway(double x, int digits);
// Expects a <= b and returns an interval of kind 2 centred on zero.
CInterval MakeSymmetric(double a, double b);

// Owns its two limits through raw pointers, which is why copying is disabled. The limits are both
// set or both null.
class CMeasureScale {
public:
    explicit CMeasureScale(int majorCount = 20);
    CMeasureScale(double min, double max);
    explicit CMeasureScale(const std::vector<double>& values);
    ~CMeasureScale();
    CMeasureScale(const CMeasureScale&) = delete;
    CMeasureScale& operator=(const CMeasureScale&) = delete;

    // Takes ownership of both intervals; scaleLimits may be null.
    void Init(IInterval* dataLimits, IInterval* scaleLimits, double step, int majorCount, int minorCount);
    // Throws for values beyond +-100; false (and empty) without values.
    bool SetData(const double* values, size_t count, const AbstactState* state);
    void Restore(const AbstactState* state);
    // The caller deletes the result. A state taken from an empty scale is not valid.
    CScaleState* GetState() const;
    void SetMin(double x, bool round);
    void SetMax(double x, bool round);
    bool Fit();
    void BuildMajorIntervals();
    void BuildMinorIntervals();
    // With `extend`, a value that no interval holds gets a zero-width interval at an end of the
    // scale; otherwise the result is marked incorrect.
    CInterval FindMajorInterval(double x, bool extend) const;
    CInterval FindMinorInterval(double x, bool extend) const;
    int CountDecimals(double x) const;
    bool IsTickOfKind(double x, int kind) const;
    double GetMinLimit(int which) const;
    double GetMaxLimit(int which) const;
    std::vector<CInterval> GetMinorIntervals() const { return minorIntervals; }
    // The reference follows later rebuilds, which invalidate its elements; GetMinorIntervals gives
    // a copy that does not change.
    const std::vector<CInterval>& MinorIntervals() const { return minorIntervals; }
    // The pointer is borrowed and ends with the next Init or SetData.
    const IInterval* GetLimits(int which) const;
    double GetStep() const { return step; }
    bool IsEmpty() const { return dataLimits == nullptr; }

private:
    void Clear();
    void FillIntervals(std::vector<CInterval>& list, double from, double to, double width) const;
    void Widen();

    IInterval* dataLimits = nullptr;
    IInterval* scaleLimits = nullptr;
    std::vector<CInterval> majorIntervals;
    std::vector<CInterval> minorIntervals;
    int majorCount = 20;
    int minorCount = 10;
    double step = 0.0;
};

class CIntervalHistogram {
public:
    void BuildCounts(const CMeasureScale& scale, const std::vector<double>& values);
    void BuildUniform(const CMeasureScale& scale);
    uint64_t GetCount(const CInterval& interval) const;
    uint64_t GetMaxCount() const { return maxCount; }

private:
    // The stored intervals may not overlap, as the order treats overlapping ones as one key.
    std::map<CInterval, uint64_t, IntervalLess> counts;
    uint64_t maxCount = 0;
};

}  // namespace meshdiff
