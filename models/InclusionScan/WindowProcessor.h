// The window processor: plane estimation over the sides near a few points,
// and the flattening of a window (a set of sides) onto its fitted plane.
#pragma once

#include <InclusionScan/IWindowProcessor.h>
#include <qvl/ObjectImpl.h>

namespace inclusionscan {

class CWindowProcessor : public InclusionScan::IWindowProcessor, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CWindowProcessor)
public:
    CWindowProcessor() = default;
    virtual ~CWindowProcessor() = default;

    int QueryInterface(const char* id, void** out) override;
    int EstimatePlane(qvl::ICollectionFactory* collectionFactory, qvl::IVariantArray* vertexValues,
                      InclusionScan::IPolyhedron* polyhedron, const double* points, unsigned pointCount,
                      qvl::ICollection** outValues, vel::Plane3* outPlane, double distance) override;
    int ProcessWindow(InclusionScan::IWindows* windows, unsigned windowIndex) override;
    int Reserved() override { return 0; }
};

}  // namespace inclusionscan
