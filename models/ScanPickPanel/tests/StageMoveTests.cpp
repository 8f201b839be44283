// The stage move planned from a frame's recorded motor positions: only
// usable axes that differ, each sent to its position as recorded.
#include "StageMotorsStandIn.h"
#include "StageMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using scanpicktest::CStandInMotors;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The lambda keeps its own copy of the map, so the reader stays valid after the argument is gone.
// An absent key returns false and leaves the output untouched.
scanpick::MetadataReader Reader(const std::map<std::string, double>& values)
{
    return [values](const char* key, double* value) {
        const auto found = values.find(key);
        if (found == values.end())
            return false;
        *value = found->second;
        return true;
    };
}

// The text must match the keys of the axis table exactly. In the maps below, kX is axis 0, kY axis
// 1, kZ axis 2 and kRX axis 3.
const char* const kX = "VK/1.0\\Motors\\dX";
const char* const kY = "VK/1.0\\Motors\\dY";
const char* const kZ = "VK/1.0\\Motors\\ZPos";
const char* const kRX = "VK/1.0\\Motors\\dRX";

}  // namespace

// The maps can be compared exactly, without a tolerance, because a planned target is the recorded
// number itself and not a computed one.
TEST(StageMove, PlansOnlyUsableDifferingAxesAtTheirRecordedPositions)
{
    struct Case {
        const char* name;
        std::map<std::string, double> metadata;
        std::map<int, double> positions;
        std::map<int, int> unusable;
        std::map<int, double> expected;
    };
    // In the first row axis 0 stands at 1.0 and was recorded at 1.0005; the distance of 0.0005 is
    // under 0.001, so nothing is planned. In the second, 2.5 against 2.0 plans axis 1 alone.
    const Case cases[] = {
        {"all within 0.001", {{kX, 1.0005}, {kY, 2.0}, {kZ, 3.0}}, {{0, 1.0}, {1, 2.0}, {2, 3.0}}, {}, {}},
        {"one axis differs", {{kX, 1.0}, {kY, 2.5}}, {{0, 1.0}, {1, 2.0}}, {}, {{1, 2.5}}},
        {"missing position counts as 0: 0.0005", {{kRX, 0.0005}}, {}, {}, {}},
        {"missing position counts as 0: 0.002", {{kRX, 0.002}}, {}, {}, {{3, 0.002}}},
        {"far positions pass as recorded", {{kX, 500.0}, {kZ, -80.0}}, {}, {}, {{0, 500.0}, {2, -80.0}}},
        {"not a number is never sent", {{kX, kNaN}, {kY, INFINITY}}, {}, {}, {}},
        {"unusable axis is skipped", {{kX, 3.0}, {kY, 4.0}}, {}, {{0, 1}}, {{1, 4.0}}},
        {"every axis of the table", {{kRX, 1.0}, {"VK/1.0\\Motors\\dRY", -1.0}}, {}, {}, {{3, 1.0}, {4, -1.0}}},
    };
    for (const Case& c : cases) {
        // New motors for each case, so that the recorded calls start empty.
        qvl::Ref<CStandInMotors> motors(new CStandInMotors);
        motors->positions = c.positions;
        motors->unusable = c.unusable;
        EXPECT_EQ(scanpick::PlanStageMove(Reader(c.metadata), motors.Get()), c.expected) << c.name;
        EXPECT_TRUE(motors->calls.empty()) << c.name << ": planning never moves";
    }
}

TEST(StageMove, OneAxisMovesAloneSeveralTogether)
{
    struct Case {
        std::map<int, double> targets;
        std::vector<std::string> calls;
    };
    // The order of the calls counts: the preparation must come before the joint move. The single
    // move passes false for together, the joint one true.
    const Case cases[] = {
        {{}, {}},
        {{{2, 1.5}}, {"MoveAxis false"}},
        {{{0, 1.0}, {1, -1.0}}, {"PrepareMultiAxisMove", "MoveAxes true"}},
    };
    for (const Case& c : cases) {
        qvl::Ref<CStandInMotors> motors(new CStandInMotors);
        EXPECT_EQ(scanpick::ApplyStageMove(c.targets, motors.Get()), 0);
        EXPECT_EQ(motors->calls, c.calls);
        if (!c.targets.empty()) {
            EXPECT_EQ(motors->moved, c.targets);
        }
    }
    // Without motors the precondition fails with -7 and no move is tried.
    EXPECT_EQ(scanpick::ApplyStageMove({{0, 1.0}}, nullptr), -7);
}
