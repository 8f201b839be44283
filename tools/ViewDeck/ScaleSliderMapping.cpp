/*
 * Converts between slider steps and scales along an exponential curve, divided by its full span so
 * that the slider's ends meet the two bounds; ToSliderValue inverts ToScale.
 */
#include "ScaleSliderMapping.h"

#include <cmath>

namespace {

const double kGrowth = 6.8436;
const double kBase = 0.0986;

double Span() { return kBase * std::exp(kGrowth) - kBase; }

}  // namespace

double CScaleSliderMapping::ToScale(int sliderValue) const
{
    // With bounds 0 and 1, slider 0 gives t = 0.5 and a scale of about 0.032.
    const double t = (sliderValue - kSliderMin) / double(kSliderMax - kSliderMin);
    return m_lower + (m_upper - m_lower) * (kBase * std::exp(kGrowth * t) - kBase) / Span();
}

int CScaleSliderMapping::ToSliderValue(double scale) const
{
    const double inner = (Span() * (scale - m_lower) / (m_upper - m_lower) + kBase) / kBase;
    // Below the lower bound the logarithm has no value: the slider's low end.
    if (!(inner > 0.0))
        return kSliderMin;
    const double value = std::log(inner) / kGrowth * (kSliderMax - kSliderMin) + kSliderMin;
    if (value < kSliderMin)
        return kSliderMin;
    if (value > kSliderMax)
        return kSliderMax;
    return static_cast<int>(value);
}
