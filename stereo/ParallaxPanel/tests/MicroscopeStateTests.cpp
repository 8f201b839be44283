// Whether the recorded microscope state of two frames differs, on the real
// metadata maps of the value types.
#include "MicroscopeState.h"

#include <MetadataMaps.h>

#include <gtest/gtest.h>

using parallax::GetStateValueTolerance;
using parallax::HasMicroscopeStateChanged;
using parallax::IsMetadataEmpty;
using stereotest::MapOf;

namespace {

TEST(MicroscopeState, ToleranceGoesByTheLastKeyPartExactly)
{
    EXPECT_EQ(0.1, GetStateValueTolerance("Zoom"));
    EXPECT_EQ(0.0, GetStateValueTolerance("RightGain"));
    EXPECT_EQ(0.00001, GetStateValueTolerance("Magn"));
    EXPECT_EQ(-1.0, GetStateValueTolerance("zoom"));
    EXPECT_EQ(-1.0, GetStateValueTolerance("BasisLeft"));
    EXPECT_EQ(-1.0, GetStateValueTolerance(""));
    EXPECT_EQ(-1.0, GetStateValueTolerance(nullptr));
}

TEST(MicroscopeState, ValuesBeyondTheirToleranceAreAChange)
{
    struct SCase {
        const char* key;
        const char* before;
        const char* after;
        bool changed;
    };
    const SCase cases[] = {
        {"Zoom", "2.00", "2.05", false},
        {"Zoom", "2.00", "2.15", true},
        {"LeftGain", "4", "4", false},
        {"LeftGain", "4", "5", true},
        // A difference equal to the tolerance is no change.
        {"LeftExpTime", "10", "11", false},
        {"LeftExpTime", "10", "12", true},
        {"Camera\\Left\\LeftExpTime", "10", "12", true},
        {"BasisRight\\TransY", "0.5", "0.50002", true},
        {"BasisRight\\TransY", "0.5", "0.500005", false},
        {"zoom", "1", "9", false},
        {"BasisLeft", "1", "9", false},
        {"Aperture", "3", "not a number", true},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(c.changed, HasMicroscopeStateChanged(MapOf({{"ZPos", "0.2"}, {c.key, c.before}}),
                                                       MapOf({{"ZPos", "0.2"}, {c.key, c.after}})))
            << c.key << " " << c.before << " -> " << c.after;
    }
}

TEST(MicroscopeState, OnlyThePreviousFramesKeysAreCompared)
{
    // A value only the newer frame records says nothing about a change ...
    EXPECT_FALSE(HasMicroscopeStateChanged(MapOf({{"Zoom", "2"}}), MapOf({{"Zoom", "2"}, {"ZPos", "7"}})));
    // ... but one it no longer records is no longer known to be the same.
    EXPECT_TRUE(HasMicroscopeStateChanged(MapOf({{"Zoom", "2"}, {"ZPos", "7"}}), MapOf({{"Zoom", "2"}})));
    // Values outside the table may come and go.
    EXPECT_FALSE(HasMicroscopeStateChanged(MapOf({{"Zoom", "2"}, {"Title", "x"}}), MapOf({{"Zoom", "2"}})));
}

TEST(MicroscopeState, EmptinessCountsEveryEntry)
{
    EXPECT_TRUE(IsMetadataEmpty(MapOf({})));
    EXPECT_FALSE(IsMetadataEmpty(MapOf({{"Title", "x"}})));
    EXPECT_FALSE(IsMetadataEmpty(MapOf({{"BasisLeft\\Magn", "1"}})));
}

}  // namespace
