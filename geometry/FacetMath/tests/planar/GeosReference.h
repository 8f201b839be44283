// Thin wrapper over the GEOS C API: polygons from point loops and the areas and
// lengths of their overlays, the independent reference of the polygon tests.
#pragma once

#include "PlanarTestData.h"

#include <geos_c.h>

#include <cstdarg>
#include <cstdio>

namespace planar_test {

// Owns one GEOS context and hands it to every call. A Geom keeps a copy of the handle and uses it
// again when destroyed, so it must not outlive the Geos that made it. Copying is deleted because
// two owners would finish the same context twice.
class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h_); }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    // Owned geometry handle.
    class Geom {
    public:
        Geom(GEOSContextHandle_t h, GEOSGeometry* g) : h_(h), g_(g) {}
        // Leaves the source null, so just one of the two destructors destroys the geometry.
        Geom(Geom&& o) noexcept : h_(o.h_), g_(o.g_) { o.g_ = nullptr; }
        ~Geom()
        {
            if (g_)
                GEOSGeom_destroy_r(h_, g_);
        }
        GEOSGeometry* get() const { return g_; }

    private:
        GEOSContextHandle_t h_;
        GEOSGeometry* g_;
    };

    // A GEOS ring must repeat its first point at the end, hence one more coordinate than points:
    // for 4 points, index 4 wraps to 0. The modulo needs p to be non-empty.
    Geom polygon(const Points& p) const
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, unsigned(p.size() + 1), 2);
        for (unsigned i = 0; i <= p.size(); ++i) {
            const vel::Vector2& v = p[i % p.size()];
            GEOSCoordSeq_setXY_r(h_, seq, i, v.x, v.y);
        }
        // The ring takes over seq and the polygon takes over the ring, so neither is destroyed
        // here.
        GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h_, seq);
        return Geom(h_, GEOSGeom_createPolygon_r(h_, ring, nullptr, 0));
    }

    Geom line(const vel::Vector2& a, const vel::Vector2& b) const
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, 2, 2);
        GEOSCoordSeq_setXY_r(h_, seq, 0, a.x, a.y);
        GEOSCoordSeq_setXY_r(h_, seq, 1, b.x, b.y);
        return Geom(h_, GEOSGeom_createLineString_r(h_, seq));
    }

    // GEOS answers 2 when the check itself fails; comparing with 1 counts that as not valid.
    bool isValid(const Geom& g) const { return GEOSisValid_r(h_, g.get()) == 1; }
    double area(const Geom& g) const
    {
        double a = 0;
        GEOSArea_r(h_, g.get(), &a);
        return a;
    }
    double length(const Geom& g) const
    {
        double l = 0;
        GEOSLength_r(h_, g.get(), &l);
        return l;
    }
    Geom intersection(const Geom& a, const Geom& b) const { return Geom(h_, GEOSIntersection_r(h_, a.get(), b.get())); }
    Geom difference(const Geom& a, const Geom& b) const { return Geom(h_, GEOSDifference_r(h_, a.get(), b.get())); }
    int parts(const Geom& g) const { return GEOSGetNumGeometries_r(h_, g.get()); }

private:
    GEOSContextHandle_t h_;
};

}  // namespace planar_test
