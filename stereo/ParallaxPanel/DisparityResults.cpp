#include "DisparityResults.h"

#include <cmath>

namespace parallax {

QString StateColour(int state)
{
    switch (state) {
    case 1:
        return "#00FF00";
    case 2:
        return "#FFFF00";
    case 3:
        return "#FF0000";
    default:
        return QString();
    }
}

QString ComposeStateText(const QString& horizontal, int horizontalState, const QString& vertical, int verticalState)
{
    const QString horizontalColour = StateColour(horizontalState);
    QString text = horizontalColour.isEmpty() ? horizontal
                                              : QString("<font color='%1'>%2</font>").arg(horizontalColour, horizontal);
    if (vertical != horizontal) {
        const QString verticalColour = StateColour(verticalState);
        text += verticalColour.isEmpty() ? QString("<br>%1").arg(vertical)
                                         : QString("<br><font color='%1'>%2</font>").arg(verticalColour, vertical);
    }
    return text;
}

std::vector<SDeviceDistance> InitialDeviceDistances(size_t screenCount)
{
    std::vector<SDeviceDistance> list;
    for (size_t i = 0; i < screenCount; ++i)
        list.push_back({0.0f, "Current device" + std::to_string(i)});
    for (const char* name : {"TV 46'' 1280x720", "TV 49'' 1280x720", "TV 49'' 1920x1080"})
        list.push_back({0.0f, name});
    return list;
}

std::vector<SDeviceDistance> ComputeDeviceDistances(float maxDisparity, int verticalState,
                                                    const std::vector<SScreenInfo>& screens, int frameWidth,
                                                    int frameHeight, bool stretched)
{
    std::vector<SDeviceDistance> list;
    if (verticalState == 4)
        return list;
    const double m = maxDisparity;
    // A frame of unknown height cannot be stretched to a display.
    const bool canStretch = stretched && frameHeight > 0;
    for (const SScreenInfo& screen : screens) {
        const int dpi = static_cast<int>(screen.dotsPerInch);
        float d = dpi > 0 ? static_cast<float>(m / (dpi * kComfortAngle) * 2.54) : 0.0f;
        if (canStretch)
            d = static_cast<float>(d * (static_cast<double>(screen.availableHeight) / frameHeight));
        list.push_back({d, "Current device"});
    }

    const float diagonal =
        std::sqrt(static_cast<float>(frameWidth) * frameWidth + static_cast<float>(frameHeight) * frameHeight);
    const float e = std::sin(std::atan(0.5625f));
    const struct {
        const char* name;
        double divisor;
        float pixelsPerInch;
        float inches;
    } kPresets[] = {{"TV 46'' 1280x720", 0.0528, 32.0f, 46.0f},
                    {"TV 49'' 1280x720", 0.0495, 30.0f, 49.0f},
                    {"TV 49'' 1920x1080", 0.07425, 45.0f, 49.0f}};
    for (const auto& preset : kPresets) {
        float d = static_cast<float>(m / preset.divisor);
        if (stretched && diagonal > 0.0f)
            d *= preset.pixelsPerInch / e * preset.inches / diagonal;
        list.push_back({d * 2.54f, preset.name});
    }
    return list;
}

}  // namespace parallax
