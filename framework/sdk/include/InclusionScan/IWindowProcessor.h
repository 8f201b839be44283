// The window processor: fits planes to flat regions of a polyhedron and
// flattens a window of it onto its fitted plane.
#pragma once

#include <InclusionScan/IPolyhedronEditing.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IVariant.h>

namespace InclusionScan {

struct IWindowProcessor : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IWindowProcessor/1.0")
    // The plane of the sides near the points (pointCount x, y, z triples),
    // within `distance`; *outValues receives the elements of vertexValues
    // that belong to the vertices of those sides, in ascending vertex order.
    virtual int EstimatePlane(qvl::ICollectionFactory* collectionFactory, qvl::IVariantArray* vertexValues,
                              IPolyhedron* polyhedron, const double* points, unsigned pointCount,
                              qvl::ICollection** outValues, vel::Plane3* outPlane, double distance) = 0;
    // Replaces the sides of window windowIndex by a flat cap on their fitted plane.
    virtual int ProcessWindow(IWindows* windows, unsigned windowIndex) = 0;
    virtual int Reserved() = 0;

protected:
    ~IWindowProcessor() = default;
};

}  // namespace InclusionScan
