// Geometry::IImmersionRefracter: a stone seen by a camera through nested transparent
// layers (layer 0 outermost, each a convex POLYHEDRON with its absolute refractive
// index). It refracts an outline seen in a photo into the stone, and reprojects
// solids inside the stone into the photo. The interfaces in front of the namespace
// are the caller's: the refracter calls them and never releases them.
#pragma once

#include "Conform.h"
#include "Polygon2d.h"
#include "Polyhedron.h"
#include "PvxExport.h"

#include <cstdint>

class IPhotoDistortion {
public:
    // Each writes the mapped point through the two pointers.
    virtual void MapPoint(double* outX, double* outY, double x, double y) = 0;
    virtual void UnmapPoint(double* outX, double* outY, double x, double y) = 0;

protected:
    ~IPhotoDistortion() = default;
};

class IPhotoCamera {
public:
    virtual std::int32_t GetWidth() = 0;
    virtual std::int32_t GetHeight() = 0;
    // Writes the camera pose into the caller's buffer and returns it.
    virtual CONFORM* GetPose(CONFORM* pose) = 0;
    // Must exceed 1e-10.
    virtual double GetScale() = 0;
    // Null for a photo without lens distortion.
    virtual IPhotoDistortion* GetDistortion() = 0;

protected:
    ~IPhotoCamera() = default;
};

class IPolyhedronList {
public:
    virtual std::int32_t GetCount() = 0;
    virtual const POLYHEDRON* GetPolyhedron(std::int32_t index) = 0;

protected:
    ~IPolyhedronList() = default;
};

class IReprojectionSink {
public:
    virtual bool IsReady() = 0;
    // The array belongs to the refracter and is gone when the call returns.
    virtual bool PutPolygons(std::int32_t index, IPolygon2dArray* polygons) = 0;

protected:
    ~IReprojectionSink() = default;
};

class IModelingContext;

namespace Geometry {

// The last refraction of an outline's path through the layers. Points stay valid
// while the object lives; GetFacetPoint and GetEndPoint take indexes in range only.
class IRefractionInfo : public IPvxExport {
public:
    virtual const VECTOR* GetIncomingDirection() const = 0;
    virtual const VECTOR* GetOutgoingDirection() const = 0;
    virtual const VECTOR* GetFacetNormal() const = 0;
    virtual const VECTOR* GetFacetCentroid() const = 0;
    virtual std::int32_t GetEndPointCount() const = 0;
    virtual const VECTOR* GetFacetPoint(std::int32_t index) const = 0;
    virtual const VECTOR* GetEndPoint(std::int32_t index) const = 0;
    virtual std::int32_t GetFacetIndex() const = 0;
};

// Results of the two reprojection operations.
enum ReprojectionResult : std::int32_t {
    kReprojectionFailed = 0,
    kReprojectionDone = 1,
    kReprojectionSinkNotReady = 2,
    kReprojectionSinkRefused = 3,
    kReprojectionOneLayer = 4,
};

// Status of RefractContour.
enum RefractionStatus : std::int32_t {
    kRefractionFailed = 0,
    kRefractionDone = 1,
    kRefractionNoPath = 2,
};

class IImmersionRefracter : public IPvxExport {
public:
    virtual void ClearLayers() = 0;
    // Puts the layer in front of all others; an empty shape is refused.
    virtual bool InsertOuterLayer(const POLYHEDRON* shape, double refractiveIndex) = 0;
    // A null shape changes only the refractive index.
    virtual bool SetLayer(std::int32_t layer, const POLYHEDRON* shape, double refractiveIndex) = 0;
    virtual bool RemoveLayer(std::int32_t layer) = 0;
    virtual std::int32_t GetLayersCount() = 0;
    // A new info (count 0) of the outline's last refraction, or null; status (when
    // given) is a RefractionStatus.
    virtual IRefractionInfo* RefractContour(const IPolygon2d* outline, IPhotoCamera* photo, std::int32_t* status) = 0;
    // A ReprojectionResult.
    virtual std::int32_t ReprojectPolyhedra(IPhotoCamera* photo, IPolyhedronList* polyhedra, double tolerance,
                                            IReprojectionSink* sink) = 0;
    virtual std::int32_t ReprojectPolyhedronOneRI(IPhotoCamera* photo, const POLYHEDRON* polyhedron,
                                                  IReprojectionSink* sink) = 0;
    virtual void SetSinglePlaneMode(bool on) = 0;
};

}  // namespace Geometry
