// Maps the zoom slider's range -1000..1000 exponentially onto a range of
// scale factors, so that the slider moves evenly through small and large
// scales.
#pragma once

class CScaleSliderMapping {
public:
    static constexpr int kSliderMin = -1000;
    static constexpr int kSliderMax = 1000;

    CScaleSliderMapping(double lowerBound, double upperBound) : m_lower(lowerBound), m_upper(upperBound) {}

    double ToScale(int sliderValue) const;
    // Truncated toward zero; the slider clamps values outside its range.
    int ToSliderValue(double scale) const;

private:
    double m_lower;
    double m_upper;
};
