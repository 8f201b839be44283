// The opacity curve against SciPy's natural cubic spline, and the lookup
// table, slider mapping and property record built on it.
#include "Spline.h"
#include "OSGUtils.h"
#include "VolumeLevels.h"

#include <ReferenceProgram.h>
#include <gtest/gtest.h>
#include <osg/ValueObject>
#include <osgVolume/Property>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

using namespace voxelopacity;

namespace {

using Points = std::vector<std::pair<double, double>>;

// Inputs inside the points' range and on every point itself.
std::vector<double> SampleInputs(const Points& points)
{
    // The points may come in any order, so both ends of the range are searched for; the set must
    // hold at least one point.
    double lo = points[0].first, hi = points[0].first;
    for (const auto& p : points) {
        lo = std::min(lo, p.first);
        hi = std::max(hi, p.first);
    }
    std::vector<double> inputs;
    // The 201 inputs include both ends: i = 0 gives lo and i = 200 gives hi.
    for (int i = 0; i <= 200; ++i)
        inputs.push_back(lo + (hi - lo) * i / 200.0);
    // The even grid can miss a point: over 0 to 10.5 it steps by 0.0525 and passes over the one at
    // 0.001.
    for (const auto& p : points)
        inputs.push_back(p.first);
    return inputs;
}

// Sends all sets through one run of the script, one line per set: the points as pairs, a bar, then
// the inputs. Each output line becomes one row of values, in the order of the sets.
std::vector<std::vector<double>> SciPyValues(const std::vector<Points>& sets)
{
    std::ostringstream input;
    // Seventeen significant digits carry a double through text unchanged, so both splines work on
    // identical numbers.
    input.precision(17);
    for (const Points& points : sets) {
        for (const auto& p : points)
            input << p.first << ' ' << p.second << ' ';
        input << '|';
        for (double u : SampleInputs(points))
            input << ' ' << u;
        input << '\n';
    }
    const std::string command =
        "/usr/bin/python3 " + std::string(std::getenv("QVL_TEST_DATA")) + "/spline_reference.py";
    std::istringstream output(sdktest::RunWithInput(command, input.str(), "the SciPy reference failed"));
    std::vector<std::vector<double>> values;
    std::string line;
    while (std::getline(output, line)) {
        std::istringstream numbers(line);
        // A row is added even for a line without numbers, and reading stops at the first word that
        // is not a number. Either way the row comes out short, which the caller's size check
        // reports.
        values.emplace_back();
        for (double v; numbers >> v;)
            values.back().push_back(v);
    }
    return values;
}

}  // namespace

TEST(Spline, NaturalCubicMatchesSciPy)
{
    // The sets run from two points, where the natural spline is a straight line, to neighbouring
    // intervals of 0.001 and 9.999, which strain the solution most.
    const std::vector<Points> sets = {
        {{0, 0}, {1, 1}},
        {{0, 0}, {0.5, 1}, {1, 0}},
        {{0, 0}, {0.25, 0.45}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}},
        {{0, 0}, {0.25, 1.0}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}},
        {{0, 0}, {0.25, -0.25}, {0.5, 0.0}, {0.75, 0.0}, {1, 1}},
        // Added out of order, unevenly spaced, with negative inputs.
        {{1, 1}, {-2, 3}, {0.1, -0.5}, {4, 2}, {2.5, 0}, {-1, 1}},
        {{0, 5}, {1e-3, 5.001}, {10, -3}, {10.5, 7}},
        {{0, 0},
         {0.1, 0.3},
         {0.2, 0.1},
         {0.3, 0.9},
         {0.4, 0.2},
         {0.5, 0.6},
         {0.6, 0.0},
         {0.7, 1.0},
         {0.8, 0.4},
         {0.9, 0.8},
         {1.0, 0.5}},
    };
    const auto reference = SciPyValues(sets);
    // The size checks are ASSERTs because the loops index the reference by set and by input.
    ASSERT_EQ(reference.size(), sets.size());
    for (size_t s = 0; s < sets.size(); ++s) {
        CSpline spline;
        for (const auto& p : sets[s])
            spline.AddPoint(p.first, p.second);
        const std::vector<double> inputs = SampleInputs(sets[s]);
        ASSERT_EQ(reference[s].size(), inputs.size()) << "set " << s;
        // SampleInputs gives the same inputs in the same order as for the script, so index i pairs
        // the two results. Fit is not called first: Evaluate has to fit the added points itself.
        for (size_t i = 0; i < inputs.size(); ++i)
            EXPECT_NEAR(spline.Evaluate(inputs[i]), reference[s][i], 1e-9) << "set " << s << " at " << inputs[i];
        // Natural ends.
        EXPECT_EQ(spline.SecondDerivatives().front(), 0.0);
        EXPECT_EQ(spline.SecondDerivatives().back(), 0.0);
    }
}

TEST(Spline, RefusesTooFewPointsAndSeparatesEqualInputs)
{
    CSpline single;
    single.AddPoint(0.5, 0.5);
    try {
        single.Evaluate(0.5);
        // FAIL records the failure and returns from the test, so the handler below deals with
        // Evaluate's exception alone.
        FAIL() << "a single point fitted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Spline requires at least 2 points");
    }
    // Two points at one input would leave an interval of width 0 to divide by. Fit orders them by
    // value, (0, 0) before (0, 1), and moves the second up by 10 epsilon, about 2.2e-15.
    CSpline twins;
    twins.AddPoint(0, 1);
    twins.AddPoint(0, 0);
    twins.Fit();
    EXPECT_EQ(twins.Points()[0], std::make_pair(0.0, 0.0));
    EXPECT_EQ(twins.Points()[1].first, 10 * std::numeric_limits<double>::epsilon());
    EXPECT_EQ(twins.Points()[1].second, 1.0);
}

TEST(Spline, EndRulesBeyondThePoints)
{
    struct Case {
        int kind, condition;
        double value, expectedLeft, expectedRight;
    };
    // Points on the line y = u, evaluated at -1 and 2. With the second
    // derivative 0.5 at both ends the inner M is -0.25 and the end slopes
    // 0.9375 and 1.0625; the quadratic term takes the value itself, not half.
    const Case cases[] = {
        {Linear, SecondDerivative, 0.5, -0.5, 1.5},
        {Cubic, FirstDerivative, 2.0, -2.0, 3.0},
        {Cubic, SecondDerivative, 0.5, -0.4375, 2.5625},
        {Cubic, ParabolicRunout, 0.0, -1.0, 2.0},
    };
    for (const Case& c : cases) {
        CSpline spline;
        spline.kind = c.kind;
        // Both ends get the same rule, so each case checks the left and the right extrapolation;
        // the rules are set before the first Evaluate, as the fit depends on them.
        spline.leftCondition = spline.rightCondition = c.condition;
        spline.leftValue = spline.rightValue = c.value;
        spline.AddPoint(0, 0);
        spline.AddPoint(0.5, 0.5);
        spline.AddPoint(1, 1);
        EXPECT_NEAR(spline.Evaluate(-1), c.expectedLeft, 1e-12) << c.kind << "/" << c.condition;
        EXPECT_NEAR(spline.Evaluate(2), c.expectedRight, 1e-12) << c.kind << "/" << c.condition;
    }
}

TEST(Levels, LookupTableFollowsTheLevels)
{
    // Default levels shift nothing. The 100 entries span 99 steps, so entry 99 stands at exactly
    // 1.
    VolumeLevels diagonal;
    std::vector<float> table = ComputeLut(diagonal, 100);
    ASSERT_EQ(table.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(table[i], i / 99.0, 1e-6) << i;

    // The offset is subtracted and negative results become 0: entry 49 is 0.495 - 0.5, below zero,
    // and entry 50 is 0.505 - 0.5, the first one above it.
    VolumeLevels half;
    half.offset = 0.5;
    table = ComputeLut(half, 100);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(table[i], 0.0f) << i;
    for (int i = 50; i < 100; ++i)
        EXPECT_NEAR(table[i], i / 99.0 - 0.5, 1e-6) << i;

    // With the full offset even the last entry, 1 - 1, is 0.
    VolumeLevels all;
    all.offset = 1.0;
    for (float v : ComputeLut(all, 100))
        EXPECT_EQ(v, 0.0f);

    // Overshoot above 1 is kept, not clamped.
    VolumeLevels shadows;
    // The shift lifts the curve's point at 0.25 to 1.0. Entries 25 and 26 lie at 0.2525 and
    // 0.2626, just past that point, where the spline still runs above it.
    shadows.shadowsShift = 0.75;
    table = ComputeLut(shadows, 100);
    EXPECT_GT(table[25], 1.0f);
    EXPECT_GT(table[26], 1.0f);
}

TEST(Levels, SliderPositionsAndLabels)
{
    struct Case {
        int row;
        double value;
        int position;
        const char* label;
    };
    // Rows 0 to 2 count 1000 positions per unit and their labels add the rest place 0.25, 0.5 or
    // 0.75: -0.123 goes to -123 and reads 0.5 - 0.123 = 0.377, shown as 0.38. Row 3 counts 100 per
    // unit and shows one decimal. The value -0.0025 scales to -2.5, which rounds up to -2.
    const Case cases[] = {
        {0, 0.0, 0, "0.25"},    {1, -0.123, -123, "0.38"}, {2, 0.0, 0, "0.75"},      {3, 0.0, 0, "0.0"},
        {0, 0.75, 750, "1.00"}, {3, 0.5, 50, "0.5"},       {1, -0.0025, -2, "0.50"}, {3, 1.0, 100, "1.0"},
    };
    for (const Case& c : cases) {
        const LevelSlider& slider = LevelSliders()[c.row];
        EXPECT_EQ(SliderPosition(slider, c.value), c.position) << slider.name << " " << c.value;
        EXPECT_EQ(LevelLabel(slider, c.position), c.label) << slider.name << " " << c.position;
    }
    // Halves go towards positive infinity, unlike std::round, which would turn -2.5 into -3.
    EXPECT_EQ(RoundHalfUp(-2.5), -2);
    EXPECT_EQ(RoundHalfUp(2.5), 3);
}

TEST(Levels, PropertyRecordRoundTripsAndNeverAccumulates)
{
    // The four values are, in order, the shifts of shadows, midtones and highlights, and the
    // offset.
    VolumeLevels levels{0.1, -0.2, 0.05, 0.3};
    osg::ref_ptr<osgVolume::CompositeProperty> record = new osgVolume::CompositeProperty;
    record->setName("VolumeLayerProperties");
    osg::ref_ptr<osgVolume::Property> other = new osgVolume::Property;
    other->setName("Other");
    // The unrelated property goes in first, so the levels' record lands at index 1 and a lookup
    // that merely returned the first entry would be noticed.
    record->addProperty(other.get());

    osg::ref_ptr<osgVolume::CompositeProperty> written = WriteLevels(record.get(), levels);
    EXPECT_EQ(written.get(), record.get());
    // A second write has to replace the levels' record inside the same composite; appending would
    // make the count 3.
    written = WriteLevels(record.get(), levels);
    ASSERT_EQ(record->getNumProperties(), 2u);
    EXPECT_EQ(record->getProperty(0), other.get());
    EXPECT_EQ(meshdiff::FindVolumeAlphaPropertiesIndex(record.get()), 1u);

    // Reading starts from default levels, so the values can only come from the record. They are
    // compared exactly, as doubles must pass through it unrounded.
    VolumeLevels read;
    ReadLevels(record.get(), read);
    EXPECT_EQ(read.shadowsShift, 0.1);
    EXPECT_EQ(read.midtonesShift, -0.2);
    EXPECT_EQ(read.highlightsShift, 0.05);
    EXPECT_EQ(read.offset, 0.3);

    // Another property is replaced by a fresh record.
    osg::ref_ptr<osgVolume::Property> foreign = new osgVolume::Property;
    written = WriteLevels(foreign.get(), levels);
    // A plain Property cannot hold children, so the caller has to go on with the returned record
    // and not with the one passed in.
    EXPECT_NE(written.get(), foreign.get());
    EXPECT_EQ(written->getName(), "VolumeLayerProperties");
    EXPECT_EQ(written->getNumProperties(), 1u);

    // A record holding only the offset changes only the offset.
    osg::ref_ptr<osgVolume::CompositeProperty> partial = new osgVolume::CompositeProperty;
    // The nesting ReadLevels walks is built by hand: the layer record holds the alpha record,
    // which holds one property per level.
    partial->setName("VolumeLayerProperties");
    osg::ref_ptr<osgVolume::CompositeProperty> alpha = new osgVolume::CompositeProperty;
    alpha->setName("VolumeAlphaProperties");
    osg::ref_ptr<osgVolume::Property> offset = new osgVolume::Property;
    offset->setName("Offset");
    // The name serves twice, as the property's name and as the key of its value. The value is
    // stored as a double, and OSG finds a user value only under the type it was stored with.
    offset->setUserValue("Offset", 0.7);
    alpha->addProperty(offset.get());
    partial->addProperty(alpha.get());
    // All four start at nonzero values, so a level reset to its default would show as clearly as
    // one overwritten.
    VolumeLevels kept{0.1, 0.2, 0.3, 0.4};
    ReadLevels(partial.get(), kept);
    EXPECT_EQ(kept.shadowsShift, 0.1);
    EXPECT_EQ(kept.midtonesShift, 0.2);
    EXPECT_EQ(kept.highlightsShift, 0.3);
    EXPECT_EQ(kept.offset, 0.7);
}
