#include "Refracter3d.h"

#include "ErrorLine.h"

bool CRefracter3d::RefractContour(const std::vector<VECTOR>& contour, const VECTOR& view,
                                  const std::vector<double>& depths, RefractedContour& out)
{
    if (!IsReady()) {
        GeometryErrorLine("Refracter3d.cpp", 41);
        return false;
    }
    return CBasicRefracter::RefractContour(contour, view, depths, out);
}
