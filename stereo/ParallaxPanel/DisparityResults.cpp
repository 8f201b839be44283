/*
 * Turns disparity measurements into what a panel can show: coloured state text, lists of viewing
 * distances per display, and a chart of distance against screen diagonal. The functions share no
 * state and need no order of calls; each builds a new value from its arguments. The device list
 * and the chart rest on the same idea: a disparity in pixels becomes a length on the display, and
 * dividing that by kComfortAngle gives a distance. Unknown frame sizes switch stretching off
 * instead of causing a division by zero.
 */
#include "DisparityResults.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace parallax {

// An empty string means "no colour" for states outside 1 to 3; ComposeStateText then leaves the
// text without a font tag.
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

// The vertical text is added on a second line when it differs from the horizontal one. Equal texts
// appear once, in the horizontal state's colour, even if the two states differ.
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

namespace {

// The diagonal in pixels of the 1280 x 720 display the chart's scale is
// drawn for.
float ReferenceDiagonal() { return std::sqrt(2156800.0f); }

}  // namespace

// 0.5625 is 9 / 16, so this is the height of a 16:9 screen as a share of its diagonal, about 0.49.
float SixteenByNineFactor() { return std::sin(std::atan(0.5625f)); }

// The cast to float comes before the multiplication, so large sizes cannot overflow int. A 0 x 0
// frame gives 0, which the chart takes as unknown.
float FrameDiagonal(int frameWidth, int frameHeight)
{
    return std::sqrt(static_cast<float>(frameWidth) * frameWidth + static_cast<float>(frameHeight) * frameHeight);
}

// Distances start at 0. The screens come first, numbered from 0, then three fixed TVs: two screens
// give five entries.
std::vector<SDeviceDistance> InitialDeviceDistances(size_t screenCount)
{
    std::vector<SDeviceDistance> list;
    for (size_t i = 0; i < screenCount; ++i)
        list.push_back({0.0f, "Current device" + std::to_string(i)});
    for (const char* name : {"TV 46'' 1280x720", "TV 49'' 1280x720", "TV 49'' 1920x1080"})
        list.push_back({0.0f, name});
    return list;
}

std::vector<SDeviceDistance> CurrentDeviceDistances(float maxDisparity, const std::vector<SScreenInfo>& screens,
                                                    int frameHeight, bool stretched)
{
    std::vector<SDeviceDistance> list;
    const double m = maxDisparity;
    // A frame of unknown height cannot be stretched to a display.
    const bool canStretch = stretched && frameHeight > 0;
    for (const SScreenInfo& screen : screens) {
        const int dpi = static_cast<int>(screen.dotsPerInch);
        // Pixels / dpi is inches, and 2.54 makes centimetres: 24 pixels at 96 dpi are 0.25 inches
        // or 0.635 cm, then divided by the angle. The density is tested after truncation, so a
        // value below 1 yields distance 0.
        float d = dpi > 0 ? static_cast<float>(m / (dpi * kComfortAngle) * 2.54) : 0.0f;
        // The cast avoids integer division: 1080 / 720 must scale by 1.5, not 1.
        if (canStretch)
            d = static_cast<float>(d * (static_cast<double>(screen.availableHeight) / frameHeight));
        list.push_back({d, "Current device"});
    }
    return list;
}

QImage RenderDistanceChart(QSize size, float maxDisparity, bool drawCurve, int frameWidth, int frameHeight,
                           bool stretched)
{
    const int cw = size.width();
    const int ch = size.height();
    const int n = cw / 45;
    // Grid cells are 45 pixels wide; a chart narrower than that has n = 0 and must not divide by
    // it.
    const int step = n != 0 ? ch / n : 0;
    const int d = qRound(maxDisparity);
    const float reference = ReferenceDiagonal();
    // Top of the vertical scale: the distance in whole inches for a 150-inch display. It is 0 when
    // the disparity rounds to 0, hence the checks on g below.
    const long long g = static_cast<long long>(((d * 150.0f) / reference) / kComfortAngle);
    const float px = cw / 150.0f;
    const float ly = g != 0 ? static_cast<float>(ch) / g : std::numeric_limits<float>::max();

    QImage chart(size, QImage::Format_ARGB32_Premultiplied);
    chart.fill(Qt::transparent);
    QPainter painter(&chart);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (drawCurve) {
        const float e = SixteenByNineFactor();
        const float diagonal = FrameDiagonal(frameWidth, frameHeight);
        // A frame of unknown size cannot be stretched to a display.
        const bool canStretch = stretched && diagonal > 0.0f;
        for (int i = static_cast<int>(std::floor(px * 15 + 0.5f)); i < cw; ++i) {
            const float diagonalInches = i * (135.0f / cw);
            long long hd = static_cast<long long>((d * diagonalInches / reference) / kComfortAngle);
            const float screenHeight = diagonalInches / reference * 720.0f;
            const float density =
                std::fabs(screenHeight) > 1e-6f ? 720.0f / screenHeight : std::numeric_limits<float>::max();
            if (canStretch)
                hd = static_cast<long long>(hd * (density / e * diagonalInches / diagonal));
            // Multiplying before the integer division keeps the fraction: 200 * 5 / 10 is 100,
            // while 5 / 10 first would give 0.
            const int f = g != 0 ? static_cast<int>(ch * hd / g) : 0;
            painter.setPen(QColor(60, 150, 150));
            // y grows downwards, so this fills the column from the curve up to the top edge. The
            // darker points follow it, or the fill would cover them.
            painter.drawLine(i, ch - f, i, 0);
            painter.setPen(QColor(30, 80, 80));
            painter.drawPoint(i, ch - f);
            painter.drawPoint(i, ch - f - 1);
        }
    }

    painter.setFont(QFont("Arial", 7));
    painter.setPen(QPen(QBrush(Qt::white), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    if (n > 1) {
        // At 450 pixels wide px is 3, so the lines at 45, 90 and so on are labelled 15, 30 up to
        // 135 inches.
        for (int k = 1; k < n; ++k) {
            painter.drawLine(45 * k, ch - 1, 45 * k, 1);
            painter.drawText(QRect(QPoint(45 * k + 2, ch - 14), QPoint(45 * k + 30, ch - 5)),
                             QString::number(static_cast<int>(45 * k / px)), QTextOption());
        }
        // k counts from the top but distance grows from the bottom, hence n - k. Dividing by ly
        // turns pixels into inches, and 2.54 gives centimetres.
        for (int k = 1; k < n; ++k) {
            const int y = k * step;
            painter.drawLine(cw - 1, y, 1, y);
            painter.drawText(QRect(QPoint(3, y + 2), QPoint(31, y + 15)),
                             QString::number(static_cast<long long>(static_cast<float>((n - k) * step * 2.54) / ly)),
                             QTextOption());
        }
    }
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(QPoint(cw - 50, ch - 25), QPoint(cw, ch - 1)), "diagonal, ''", QTextOption());
    painter.drawText(QRect(QPoint(5, 1), QPoint(50, 30)), "distance, cm", QTextOption());

    // Must be set before the title's box is sized, because fontMetrics() measures the painter's
    // current font.
    painter.setFont(QFont("Arial", 9, 75));
    painter.setPen(Qt::black);
    painter.drawLine(1, ch - 1, cw - 1, ch - 1);
    painter.drawLine(1, ch - 1, 1, 1);
    // The title's box is 60 pixels wide about the middle, room for its
    // longer word in Arial; a font with wider letters widens it as far as
    // that word needs, which would otherwise break inside the word.
    const int half = std::max(30, (painter.fontMetrics().horizontalAdvance("COMFORT") + 1) / 2 + 1);
    painter.drawText(QRect(QPoint(cw / 2 - half, static_cast<int>(ch * 0.25 - 20)),
                           QPoint(cw / 2 + half, static_cast<int>(ch * 0.25 + 10))),
                     "COMFORT ZONE", QTextOption());
    return chart;
}

}  // namespace parallax
