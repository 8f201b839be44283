// The Correlator plug-in's exports: the one disparity measurer in its export
// table, and the plain exports that the sharpness panel links by name.
#include "DisparityMeasurer.h"
#include "SharpnessFromDisparity.h"
#include "SharpnessPoints.h"
#include "SharpnessTracker.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(Correlator::CDisparityMeasurer, Correlator::kDisparityMeasurerId);

extern "C" {

__attribute__((visibility("default"))) SharpnessMeasure::IPoints* CreatePoints()
{
    return SharpnessMeasure::NewPoints();
}

__attribute__((visibility("default"))) SharpnessMeasure::IPointsSharpness* CreatePointsSharpness()
{
    return SharpnessMeasure::NewPointsSharpness();
}

__attribute__((visibility("default"))) SharpnessMeasure::ISharpnessMeasurePlug* CreateSharpnessMeasurePlug()
{
    return SharpnessMeasure::NewSharpnessMeasurePlug();
}

__attribute__((visibility("default"))) SharpnessMeasure::ISharpnessTracker1* GetSharpnessTracker()
{
    return SharpnessMeasure::NewSharpnessTracker();
}
}
