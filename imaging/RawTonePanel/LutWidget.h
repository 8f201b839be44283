// The curve of a converter's table, the last row of the "RAW Conversion"
// panel: input levels across, output values up, inside a thin frame. It
// repaints whenever the converter announces a parameter change and draws from
// the table's levels and values as the converter hands them out.
#pragma once

#include <qvl/helpers/NotifyRef.h>
#include <vk/IRawConverterAlgorithm.h>

#include <QLine>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace rawpanel {

// One copy of a converter's table.
struct LutCopy {
    std::vector<int32_t> levels;
    std::vector<int32_t> values;
};

// The table of the converter; empty when the converter gives none.
LutCopy CopyTable(vk::ILutConverterAlgorithm* lut);

// The curve's segments in a w x h widget: levels across 0..2^bits - 1, values
// up to 255, or to the level range of the converter's colour plane when it
// has one (colourSpace < 0: no plane).
QVector<QLine> CurveSegments(const LutCopy& table, int bits, int colourSpace, int w, int h);

}  // namespace rawpanel

class CLutWidget : public QWidget {
public:
    explicit CLutWidget(vk::ILutConverterAlgorithm* lut, QWidget* parent = nullptr);
    ~CLutWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnParamsUpdated(qvl::NotifyData& data);

    qvl::WeakRef<vk::ILutConverterAlgorithm> m_lut;
    qvl::NotifyWeakRef<vk::IRawConverterAlgorithm> m_converter;
};
