/*
 * Turns the tracker's sentence and the frame's image count into what the panel shows, with
 * functions whose answers depend on their arguments alone.
 */
#include "TrackingDisplay.h"

namespace FocusGauge {

QString StateColour(const QString& text)
{
    static const struct {
        const char* text;
        const char* colour;
    } kColours[] = {
        {"OK", "#10A030"},
        {"sharpness is increasing", "#00FF00"},
        {"sharpness is decreasing", "#FF0000"},
        {"can't detect", "#FFFF00"},
    };
    for (const auto& entry : kColours)
        if (text == QLatin1String(entry.text))
            return QString::fromLatin1(entry.colour);
    return QString();
}

QString StateLabelText(const QString& text, const QString& colour)
{
    // Only the sentence is escaped; the colour goes into the style sheet as given.
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
               "\"http://www.w3.org/TR/REC-html40/strict.dtd\">"
               "<html><head><style type=text/css>a {color:") +
           colour +
           QStringLiteral(
               "; text-decoration:none;}a:hover {color:#f9e699; text-decoration:underline;}</style></head>"
               "<body><a>") +
           text.toHtmlEscaped() + QStringLiteral("</a></body></html>");
}

ControlStates ControlStatesFor(bool autodetection, bool tracking, int imageCount)
{
    // Tracking over two images leaves just the tracking control enabled; a single image disables
    // all four and sets cannotDetect.
    const bool stereo = imageCount >= 2;
    ControlStates states;
    states.measure = !autodetection && !tracking && stereo;
    states.tracking = !autodetection && stereo;
    states.autodetection = !tracking && stereo;
    states.measureMistake = !autodetection && !tracking && stereo;
    states.cannotDetect = imageCount == 1;
    return states;
}

// A stored 0 counts as the first tick, so 0 to 0 applies the rules while 2 to 2 does not.
bool RefreshAppliesRules(int storedCount, int newCount) { return storedCount == 0 || storedCount != newCount; }

}  // namespace FocusGauge
