// What the sharpness panel shows of tracking: the state sentence in its
// colour, and which measuring controls make sense in the current mode for
// frames of a given number of images.
#pragma once

#include <QString>

namespace FocusGauge {

// The colour ("#RRGGBB") of a tracker state sentence, empty for sentences
// without one ("too few results", "too diffuse image", anything else).
QString StateColour(const QString& text);

// The state label's rich text: the sentence as a link in `colour`, without
// underline, turning "#f9e699" and underlined under the mouse pointer.
QString StateLabelText(const QString& text, const QString& colour);

struct ControlStates {
    bool measure = false;         // "MeasureSharpnessButton"
    bool tracking = false;        // "SharpnessTracking"
    bool autodetection = false;   // "sharpnessAutodetection"
    bool measureMistake = false;  // "MeasureSharpnessMistakeButton"
    // A frame of one image: tracking cannot tell anything ("can't detect").
    bool cannotDetect = false;
};

// The controls enabled for the two automatic modes and the image count of
// the current frame (negative without stream or frame).
ControlStates ControlStatesFor(bool autodetection, bool tracking, int imageCount);

// Whether a refresh tick applies the control rules: on the first tick (no
// stored count yet) and whenever the count changed.
bool RefreshAppliesRules(int storedCount, int newCount);

}  // namespace FocusGauge
