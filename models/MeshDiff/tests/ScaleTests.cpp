// The numbers of the distance scale and the colour tables.
#include "ColorTable.h"
#include "MeasureScale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

using namespace meshdiff;

TEST(RoundAway, RaisesTheFirstDroppedDecimalAwayFromZero)
{
    // The second number widens what is kept: -0.1234 with 1 keeps two decimals and goes to -0.13.
    // A value can be raised although nothing is cut off, as 0.1 with 0 goes to 0.2, while 7.0 has
    // no decimals and stays. The tiny 5e-8 becomes zero.
    const struct {
        double x;
        int digits;
        double expected;
    } cases[] = {{2.54, 0, 2.6}, {0.0034, 0, 0.004}, {0.1, 0, 0.2},  {-0.1234, 1, -0.13},
                 {7.0, 0, 7.0},  {2.5, 1, 2.5},      {5e-8, 3, 0.0}, {-0.0234, 0, -0.03}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, RoundAway(c.x, c.digits), 1e-12) << c.x << " " << c.digits;
}

TEST(MeasureScale, BuildsSymmetricRoundedLimitsAndIntervals)
{
    // The larger distance from zero decides both ends: 0.0512 outweighs 0.0234 and is raised to
    // 0.06, so the limits of kind 2 are -0.06 and 0.06.
    const std::vector<double> values = {-0.0234, 0.01, 0.0512};
    CMeasureScale scale(values);
    EXPECT_NEAR(-0.06, scale.GetMinLimit(2), 1e-12);
    EXPECT_NEAR(0.06, scale.GetMaxLimit(2), 1e-12);
    // A tenth of the limit: 0.06 / 10 = 0.006. Each such step is cut into ten minor ones of
    // 0.0006, and 0.12 / 0.0006 gives the 200 intervals.
    EXPECT_NEAR(0.006, scale.GetStep(), 1e-12);
    ASSERT_EQ(200u, scale.GetMinorIntervals().size());
    EXPECT_NEAR(0.0006, scale.GetMinorIntervals()[0].max - scale.GetMinorIntervals()[0].min, 1e-12);
    EXPECT_NEAR(0.06, scale.GetMinorIntervals().back().max, 1e-12);
    EXPECT_TRUE(scale.IsTickOfKind(0.0, 3));
    // 0.012 is two whole steps of 0.006 and so a tick of kind 2. 0.0126 is 21 minor steps of
    // 0.0006 but no whole number of major ones, which leaves it kind 1.
    EXPECT_TRUE(scale.IsTickOfKind(0.012, 2));
    EXPECT_FALSE(scale.IsTickOfKind(0.0126, 2));
    EXPECT_TRUE(scale.IsTickOfKind(0.0126, 1));
    EXPECT_TRUE(scale.IsTickOfKind(0.07, 7));
    EXPECT_EQ(0.0, scale.GetMinLimit(3));

    // Data of zeros alone has no extent, so the scale takes limits of 1e-5 on either side and
    // keeps a step above zero.
    CMeasureScale zeros(std::vector<double>{0.0, 0.0});
    EXPECT_EQ(-1e-5, zeros.GetMinLimit(2));
    EXPECT_NEAR(1e-6, zeros.GetStep(), 1e-18);

    CMeasureScale positive(std::vector<double>{1.0, 3.0});
    // Data on one side of zero still gets a mirrored scale. The whole number 3 has no decimals to
    // raise and stays as it is.
    EXPECT_EQ(-3.0, positive.GetMinLimit(2));
    // The data runs from 1 to 3: the interval found for 0.5, below it, has kind 2, and the one for
    // 1.5, within it, has kind 1.
    EXPECT_EQ(2, positive.FindMajorInterval(0.5, false).GetKind());
    EXPECT_EQ(1, positive.FindMajorInterval(1.5, false).GetKind());
}

TEST(MeasureScale, RefusesDataBeyondAHundredAndKeepsNoneWithoutValues)
{
    CMeasureScale scale;
    const double edge[] = {-1.0, 100.0};
    // The limit itself is still accepted; only values above 100 are refused.
    EXPECT_TRUE(scale.SetData(edge, 2, nullptr));
    const double beyond[] = {-1.0, 100.5};
    ::testing::internal::CaptureStderr();
    EXPECT_THAT([&] { scale.SetData(beyond, 2, nullptr); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    ::testing::HasSubstr("MESSAGE: Incorrect data limits: min = -1 max = 100.5")));
    ::testing::internal::GetCapturedStderr();
    // The refusal also drops the data accepted before it, so a caller that catches the exception
    // holds an empty scale and not the old one.
    EXPECT_TRUE(scale.IsEmpty());
    // No values is no error: the answer is false, without an exception.
    EXPECT_FALSE(scale.SetData(nullptr, 0, nullptr));
    EXPECT_TRUE(scale.MinorIntervals().empty());
}

TEST(MeasureScale, MovesLimitsWithRoundingAndWidensOrFits)
{
    CMeasureScale scale(std::vector<double>{-1.0, 1.0});  // major intervals of 0.1
    scale.SetMin(-0.1234, true);
    EXPECT_NEAR(-0.13, scale.GetMinLimit(1), 1e-12);
    scale.SetMin(-0.1, true);
    // A limit that already has a single decimal is moved outwards too, from -0.1 to -0.2.
    EXPECT_NEAR(-0.2, scale.GetMinLimit(1), 1e-12);
    // The upper limit is still 1, the larger of the two, so the symmetric scale and its step of
    // 0.1 do not change.
    EXPECT_NEAR(0.1, scale.GetStep(), 1e-12);
    scale.SetMax(1.5, false);
    // 1.5 is raised to 1.6 and is now the larger side: the symmetric scale widens to 1.6 both
    // ways, and the step becomes 0.16.
    EXPECT_NEAR(1.6, scale.GetMaxLimit(1), 1e-12);
    EXPECT_NEAR(-1.6, scale.GetMinLimit(2), 1e-12);
    EXPECT_NEAR(0.16, scale.GetStep(), 1e-12);

    CMeasureScale wide(std::vector<double>{-1.0, 1.0});
    wide.SetMin(-0.3, false);  // stored as -0.4
    wide.SetMax(0.4, false);   // stored as 0.5
    EXPECT_NEAR(0.5, wide.GetMaxLimit(1), 1e-12);
    ASSERT_TRUE(wide.Fit());  // 1.25 times, rounded away: -0.5 and 0.63
    // Of -0.5 and 0.63 the larger distance sets both symmetric limits.
    EXPECT_NEAR(-0.63, wide.GetMinLimit(2), 1e-12);
    EXPECT_NEAR(0.63, wide.GetMaxLimit(2), 1e-12);
    EXPECT_FALSE(CMeasureScale(std::vector<double>{0.0, 1.0}).Fit());
}

// A limit dragged beyond the scale by a whole number of units has no
// decimals to count: the count ends, and the limit keeps its value.
TEST(MeasureScale, AWholeOffsetBeyondTheScaleHasItsDecimalsCounted)
{
    CMeasureScale scale(std::vector<double>{-1.0, 1.0});  // limits -1 and 1
    // The offset from the limit is 3 - 1 = 2, without a fraction. The exact count is left open;
    // what matters is that the call returns.
    const int decimals = scale.CountDecimals(3.0);
    EXPECT_GE(decimals, 0);
    scale.SetMax(3.0, true);
    EXPECT_EQ(3.0, scale.GetMaxLimit(1));
    EXPECT_EQ(3.0, scale.GetMaxLimit(2));
}

TEST(MeasureScale, SavesAndRestoresItsState)
{
    CMeasureScale scale(std::vector<double>{-0.02, 0.05});
    // The caller owns the state that GetState returns. Restore takes a plain pointer and leaves
    // the object usable, which the move below relies on.
    std::unique_ptr<CScaleState> state(scale.GetState());
    ASSERT_TRUE(state->IsValid());
    scale.SetMax(0.09, false);
    scale.Restore(state.get());
    EXPECT_EQ(0.05, scale.GetMaxLimit(1));
    // Moving hands the saved state over, and the source then reports itself invalid.
    CScaleState moved(std::move(*state));
    EXPECT_FALSE(state->IsValid());
    EXPECT_TRUE(moved.IsValid());
}

TEST(IntervalHistogram, CountsPerHalfOpenMinorInterval)
{
    const std::vector<double> values = {0.0, 1e-11, 0.05, -0.03, 0.06};
    CMeasureScale scale(values);  // [-0.06, 0.06]
    CIntervalHistogram histogram;
    histogram.BuildCounts(scale, values);
    // 0.0 and 1e-11 share the minor interval that starts at zero, which gives the highest count of
    // 2.
    EXPECT_EQ(2u, histogram.GetCount(scale.FindMinorInterval(0.0, false)));
    EXPECT_EQ(1u, histogram.GetCount(scale.FindMinorInterval(0.05, false)));
    EXPECT_EQ(2u, histogram.GetMaxCount());
    // The top of the scale lies in no half-open interval.
    EXPECT_EQ(0u, histogram.GetCount(scale.MinorIntervals().back()));
    histogram.BuildUniform(scale);
    EXPECT_EQ(10u, histogram.GetMaxCount());
    EXPECT_EQ(10u, histogram.GetCount(scale.MinorIntervals().back()));
    // A scale without data gives a uniform strip of no bars, still counted as 10.
    CMeasureScale empty;
    histogram.BuildUniform(empty);
    EXPECT_EQ(10u, histogram.GetMaxCount());
    // The interval comes from the earlier scale: building anew from an empty scale must not leave
    // the old bars behind.
    EXPECT_EQ(0u, histogram.GetCount(scale.MinorIntervals().front()));
}

// The counts agree with the interval search value by value, bounds included.
TEST(IntervalHistogram, CountsAgreeWithTheIntervalSearch)
{
    std::vector<double> values;
    for (int i = -600; i <= 600; ++i)
        values.push_back(i * 0.0001);  // every bound of the minor intervals, and between them
    // Lies above the top limit of 0.06, so it must be counted nowhere.
    values.push_back(0.0601);
    CMeasureScale scale(std::vector<double>{-0.0234, 0.0512});
    CIntervalHistogram histogram;
    histogram.BuildCounts(scale, values);
    // Keyed by the lower bound of the interval. The keys must agree bit for bit, which holds
    // because search and list take their intervals from the same scale.
    std::map<double, uint64_t> expected;
    for (double v : values) {
        const CInterval i = scale.FindMinorInterval(v, false);
        // Kind 0 marks a value that lies in no interval.
        if (i.GetKind() != 0)
            ++expected[i.min];
    }
    // An interval without values has no entry yet; the map then creates one of 0, so empty
    // intervals are compared as well.
    for (const CInterval& i : scale.MinorIntervals())
        ASSERT_EQ(expected[i.min], histogram.GetCount(i)) << i.min;
}

namespace {
// Rounds each channel to the nearest byte. Cutting off the fraction could turn a stored 134 into
// 133 when the division by 255 is not exact. Alpha is left out.
std::string Hex(const RGBA& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
    return text;
}
}  // namespace

TEST(ColorTable, PicksColumnsOfTheMiddleRow)
{
    CColorTable polar(4, -1, 1, 0);
    ASSERT_TRUE(polar.IsValid());
    EXPECT_EQ("07079F", Hex(polar.GetColor(-1)));
    EXPECT_EQ("3F3FFF", Hex(polar.GetColor(-0.8)));
    EXPECT_EQ("FFF2F2", Hex(polar.GetColor(0)));
    EXPECT_EQ("9F0707", Hex(polar.GetColor(1)));
    // A value beyond the range takes the colour of the nearer end.
    EXPECT_EQ("9F0707", Hex(polar.GetColor(7)));

    CColorTable greyRed(3, -1, 1, 0.05);
    // The sensitivity of 0.05 is a band around zero with its bound included: 0.05 and -0.04 take
    // the middle colour, and 0.06 no longer does.
    EXPECT_EQ("868486", Hex(greyRed.GetColor(0.05)));
    EXPECT_EQ("868486", Hex(greyRed.GetColor(-0.04)));
    EXPECT_NE("868486", Hex(greyRed.GetColor(0.06)));
    EXPECT_EQ("00007F", Hex(greyRed.GetColor(-1)));
    EXPECT_EQ("7F0101", Hex(greyRed.GetColor(1)));

    // Each half of the row is stretched over its own side of the range.
    CColorTable asymmetric(4, -2, 1, 0);
    CColorTable reference(4, -1, 1, 0);
    // -1 is halfway down a side that reaches to -2, as -0.5 is on a side that reaches to -1. The
    // upper sides are equal, so 0.5 keeps its colour.
    EXPECT_EQ(Hex(reference.GetColor(-0.5)), Hex(asymmetric.GetColor(-1)));
    EXPECT_EQ(Hex(reference.GetColor(0.5)), Hex(asymmetric.GetColor(0.5)));
}

// A distance of zero takes the exact middle of the middle row, which each
// table gives as its own colour.
TEST(ColorTable, ZeroTakesEachTablesMiddleColour)
{
    const std::pair<int, const char*> middles[] = {{1, "FFFFFF"}, {2, "FBFBFB"}, {3, "868486"},
                                                   {4, "FFF2F2"}, {5, "FFF9F9"}, {6, "FAF5F5"},
                                                   {7, "FFFFFF"}, {8, "C0CAB9"}, {9, "C3C3C3"}};
    for (const auto& [type, middle] : middles)
        EXPECT_EQ(middle, Hex(CColorTable(type, -1, 1, 0).GetColor(0))) << "table " << type;
}

TEST(ColorTable, NamesTablesAndGivesBlackWhenUnusable)
{
    EXPECT_EQ("MeshLab Jet", GetColorTableName(10));
    EXPECT_EQ("Unknown set", GetColorTableName(11));
    EXPECT_EQ("", GetColorTableImagePath(0));
    for (int type = 1; type <= 10; ++type)
        EXPECT_TRUE(CColorTable(type, -1, 1, 0).IsValid()) << type;
    // A distance that is not a number takes the middle colour.
    EXPECT_EQ(Hex(CColorTable(4, -1, 1, 0).GetColor(0)),
              Hex(CColorTable(4, -1, 1, 0).GetColor(std::numeric_limits<double>::quiet_NaN())));
    // Type 0 names no table, yet GetColor may still be called: it gives opaque black.
    CColorTable none(0, -1, 1, 0);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(0.0, none.GetColor(0.5).r);
    EXPECT_EQ(1.0, none.GetColor(0.5).a);
    // A range whose lower end lies above its upper end makes the table unusable, and a negative
    // sensitivity is refused.
    EXPECT_FALSE(CColorTable(3, 1, -1, 0).IsValid());
    EXPECT_FALSE(none.SetSensitivity(-1));
    EXPECT_EQ(0.1, CColorTable(6, -1, 1, 0).GetLabelColor().r);
    EXPECT_EQ(1.0, CColorTable(8, -1, 1, 0).GetLabelColor().r);
}
