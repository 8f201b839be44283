// The rows of the "RAW Conversion" panel for one gamma-family converter:
// gamma, target colour space, black and white level, bits, automatic
// contrast, the equalisation's limit and size, contrast, tone curves and the
// curve, each shown only when the converter answers the interface of the row.
// A change of a control goes straight to the converter; the form never reads
// the converter again.
#pragma once

#include <vk/IRawConverterAlgorithm.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace rawpanel {

// The colour spaces the panel offers, in list order.
struct ColourSpaceEntry {
    const char* text;
    int value;
};
extern const ColourSpaceEntry kColourSpaces[5];

// The text of a value label: v / divisor with one decimal.
QString OneDecimal(int v, int divisor);

// The controls that a custom processor honours only in the RGB colour space:
// the sliders of the levels, the bits, the contrast and the tone curves, with
// their labels. Widgets that are gone are skipped.
using RestrictedControls = std::vector<QPointer<QWidget>>;
extern const char* const kGpuNote;
void SetRestrictedControlsEnabled(const RestrictedControls& controls, bool enable);

// A new form without parent (object name "RawConversion"). A null converter
// gives the rows with the positions their ranges leave. With the converter's
// custom processor (null: none) the rows follow what the processor does;
// the restricted controls are appended to `restricted` when given.
QWidget* BuildRawConversionForm(vk::IGammaRawConverterAlgorithm* converter, qvl::IObject* processor = nullptr,
                                std::shared_ptr<RestrictedControls> restricted = nullptr);

}  // namespace rawpanel
