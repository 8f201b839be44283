// The rows of the "RAW Conversion" panel for one gamma-family converter:
// gamma, target colour space, black and white level, bits, automatic
// contrast, contrast, tone curves and the curve, each shown only when the
// converter answers the interface of the row. A change of a control goes
// straight to the converter; the form never reads the converter again.
#pragma once

#include <vk/IRawConverterAlgorithm.h>

#include <QString>

class QWidget;

namespace rawpanel {

// The colour spaces the panel offers, in list order.
struct ColourSpaceEntry {
    const char* text;
    int value;
};
extern const ColourSpaceEntry kColourSpaces[5];

// The text of a value label: v / divisor with one decimal.
QString OneDecimal(int v, int divisor);

// A new form without parent (object name "RawConversion"). A null converter
// gives the rows with the positions their ranges leave.
QWidget* BuildRawConversionForm(vk::IGammaRawConverterAlgorithm* converter);

}  // namespace rawpanel
