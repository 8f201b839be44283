// IModelingContext: the optical model that contours are refracted through, nested
// transparent layers with absolute refractive indexes, layer 0 outermost; each layer
// has its ray tracer. Pointers handed out stay valid until the layers change.
#pragma once

#include "Polyhedron.h"
#include "PvxExport.h"

class IRayTracer;
class OrientedBoundingBox;

// Counted as every exported object is: the refraction passes hold a reference.
class IModelingContext : public IPvxExport {
public:
    virtual int GetLayersCount() const = 0;
    // -1.0 for a bad index.
    virtual double GetRefractiveIndex(int layer) const = 0;
    // The library's empty polyhedron for a bad index.
    virtual const POLYHEDRON* GetPolyhedron(int layer) const = 0;
    virtual const POLYHEDRON* GetTracedPolyhedron(int layer) const = 0;
    // Not add-ref'ed; null for a bad index.
    virtual IRayTracer* GetRayTracer(int layer) const = 0;
    virtual void* GetLayerExtra(int layer) const = 0;
    // The box of the IG cube fitted to the cube layer (layer 0 of two, else layer 1),
    // fitted on first request; null with fewer than two layers or when it cannot be
    // fitted.
    virtual const OrientedBoundingBox* GetIGCube() = 0;
};
