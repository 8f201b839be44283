// What a finished disparity check shows: the coloured state sentences and the
// minimum viewing distances at which the vertical disparity stays comfortable.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

namespace parallax {

// The largest angle, in radians, that a vertical disparity may subtend at the
// viewer's eye.
constexpr double kComfortAngle = 0.00165;

// "#00FF00", "#FFFF00" or "#FF0000" for the grades 1 to 3; empty otherwise.
QString StateColour(int state);

// The horizontal sentence and, when it differs, the vertical one below it,
// each in its grade's colour.
QString ComposeStateText(const QString& horizontal, int horizontalState, const QString& vertical, int verticalState);

struct SDeviceDistance {
    float distance;  // cm
    std::string name;
};

struct SScreenInfo {
    double dotsPerInch;
    int availableHeight;  // pixels
};

// The list before any check: one entry per screen, then the television
// presets, all at distance 0.
std::vector<SDeviceDistance> InitialDeviceDistances(size_t screenCount);

// The "Current device" entries for the largest vertical disparity
// `maxDisparity` (pixels), one per screen: the distance at which it subtends
// the comfort angle on that screen's pixels. With `stretched` the frame of
// frameHeight pixels is taken as filling each screen's height.
std::vector<SDeviceDistance> CurrentDeviceDistances(float maxDisparity, const std::vector<SScreenInfo>& screens,
                                                    int frameHeight, bool stretched);

// The height of a 16:9 display per unit of its diagonal.
float SixteenByNineFactor();

// The diagonal of a frame in pixels.
float FrameDiagonal(int frameWidth, int frameHeight);

// The chart of the minimum viewing distance over the display diagonal for the
// largest vertical disparity `maxDisparity` (pixels) of a frame of frameWidth
// x frameHeight pixels: axes, grid and their figures always, the comfort
// curve with `drawCurve`. Transparent where nothing is drawn.
QImage RenderDistanceChart(QSize size, float maxDisparity, bool drawCurve, int frameWidth, int frameHeight,
                           bool stretched);

}  // namespace parallax
