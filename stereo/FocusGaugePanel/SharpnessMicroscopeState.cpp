/*
 * Passes the shared comparison of two metadata maps this panel's tolerance lookup, so the table
 * below settles which values count and how far each may move.
 */
#include "SharpnessMicroscopeState.h"

#include <MicroscopeState.h>

#include <utility>

namespace FocusGauge {

double GetStateValueTolerance(const char* lastKeyPart)
{
    // At 0.0 the slightest difference in a gain counts as a change.
    static const parallax::StateTolerance kTolerances[] = {
        {"Zoom", 0.1},         {"Aperture", 0.9}, {"ZPos", 0.001},    {"LeftExpTime", 1.0},
        {"RightExpTime", 1.0}, {"LeftGain", 0.0}, {"RightGain", 0.0}, {"dX", 0.005},
        {"dY", 0.005},         {"dRX", 0.005},    {"dRY", 0.005},
    };
    return parallax::ToleranceIn(kTolerances, lastKeyPart);
}

bool HasMicroscopeStateChanged(qvl::Ref<qvl::ISimpleMap> previous, qvl::Ref<qvl::ISimpleMap> current)
{
    return parallax::HasMicroscopeStateChanged(std::move(previous), std::move(current), &GetStateValueTolerance);
}

}  // namespace FocusGauge
