#include "CorrelatorLink.h"

namespace FocusGauge {

CCorrelatorLink::CCorrelatorLink(const std::string& folder)
    : m_library(std::make_unique<qvl::CNamedLibrary>(folder, "Correlator.qvllib"))
{
    if (!m_library->Load())
        return;
    auto find = [this](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(m_library->Symbol(name));
    };
    find(m_exports.createMeasure, "CreateSharpnessMeasurePlug");
    find(m_exports.createPoints, "CreatePoints");
    find(m_exports.createPointsSharpness, "CreatePointsSharpness");
    find(m_exports.createTracker, "GetSharpnessTracker");
}

}  // namespace FocusGauge
