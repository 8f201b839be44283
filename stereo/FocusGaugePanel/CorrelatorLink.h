// The plain exports of the Correlator library that the sharpness panel
// creates its objects with, found in the Correlator plug-in's own file.
#pragma once

#include <vk/stereo/ISharpnessPoints.h>

#include <qvl/utils/NamedLibrary.h>

#include <memory>
#include <string>

namespace FocusGauge {

struct CorrelatorExports {
    SharpnessMeasure::ISharpnessMeasurePlug* (*createMeasure)() = nullptr;
    SharpnessMeasure::IPoints* (*createPoints)() = nullptr;
    SharpnessMeasure::IPointsSharpness* (*createPointsSharpness)() = nullptr;
    SharpnessMeasure::ISharpnessTracker1* (*createTracker)() = nullptr;

    bool Complete() const { return createMeasure && createPoints && createPointsSharpness && createTracker; }
};

// The Correlator plug-in loaded from `folder`, kept loaded while it lives.
class CCorrelatorLink {
public:
    explicit CCorrelatorLink(const std::string& folder);
    // Every export found.
    bool IsLoaded() const { return m_exports.Complete(); }
    const CorrelatorExports& Exports() const { return m_exports; }

private:
    std::unique_ptr<qvl::CNamedLibrary> m_library;
    CorrelatorExports m_exports;
};

}  // namespace FocusGauge
