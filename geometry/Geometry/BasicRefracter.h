// CBasicRefracter: bends the line of sight of a photo at one plane by Snell's law. It
// refracts the view direction into the medium behind the plane and maps a contour,
// drawn where the camera sees it, onto the plane and on to its true position behind
// it. Subclasses say which plane and which relative index (behind over in front).
#pragma once

#include "Plane.h"

#include <vector>

struct RefractedContour {
    VECTOR refractedDirection;      // unit
    std::vector<VECTOR> projected;  // the contour moved along the view onto the plane
    std::vector<VECTOR> refracted;  // the contour's true positions behind the plane
    VECTOR projectedCenter;
    VECTOR planeNormal;  // unit
};

class CBasicRefracter {
public:
    // depths holds at least one value per contour point: how far behind the apparent
    // position (along the view) the point was already taken to lie.
    virtual bool RefractContour(const std::vector<VECTOR>& contour, const VECTOR& view,
                                const std::vector<double>& depths, RefractedContour& out);
    virtual bool RefractDirection(const VECTOR& view, VECTOR& out);
    // After a false result: true when the direction itself could not be refracted
    // (total internal reflection, or a degenerate ray).
    virtual bool GetRefractionFailed() const { return m_refractionFailed; }
    virtual PLANE& GetPlane(PLANE& out) const = 0;
    virtual double GetRefractiveIndex() const = 0;
    virtual bool IsReady() const = 0;

protected:
    ~CBasicRefracter() = default;

private:
    bool m_refractionFailed = false;
};

// Snell's law in vector form: the direction after the plane with unit normal
// (either sense) for the relative index n. False for total internal reflection.
bool RefractUnitDirection(double n, const VECTOR& incident, const VECTOR& normal, VECTOR& out);
