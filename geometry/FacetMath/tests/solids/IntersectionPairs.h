// The five kinds of pairs of non-convex solids that the intersection benchmark times and
// the large-pair test checks against CGAL's corefinement, at a size given by rings
// (about 2 * rings^2 triangles each: 32, 63, 100, 127 and 179 give 2k, 8k, 20k, 32k
// and 64k; the box of kind 3 has 12):
// 0: bumpy spheres offset so that their bumps cross;
// 1: bumps whose number grows with the size on two spheres of nearly the same radius,
//    so that the surfaces cross all over (the crossings grow with the faces);
// 2: two smooth spheres of the same radius offset by 0.002: the crossing is one long
//    circle where the surfaces meet at a grazing angle, in long thin slivers;
// 3: the bumpy sphere of kind 0 cut by a box whose faces pass through it, so that one
//    face of the box takes a long wavy contour;
// 4: two staircases of unit cubes (as voxel surfaces are), shifted by whole and half
//    units, so that many faces of the two lie in common planes.
// Without a generator the pairs are the benchmark's; with one, the turn, the offsets and
// the staircases' heights are drawn from it. The second solid of kinds 0, 1, 2 and 4 may
// take a size of its own (ringsB); the bumps of kind 1 follow the first one's size.
#pragma once

#include "FacetMath/solids/PolyhedronBuilders.h"

#include "SolidFixtures.h"

#include <random>

namespace solidtest {

struct IntersectionPair {
    IntersectionPair(unsigned rings, int kind, std::mt19937* random = nullptr, unsigned ringsB = 0)
    {
        const unsigned rb = ringsB ? ringsB : rings;
        std::mt19937 own(rings);
        std::mt19937& rng = random ? *random : own;
        auto draw = [&](double lo, double hi, double fixed) {
            return random ? lo + (hi - lo) * (rng() / 4294967296.0) : fixed;
        };
        const vel::Vector3 zero(0, 0, 0);
        if (kind == 0) {
            a = bumpySphere(rings, rings + 1, 0, zero);
            b = bumpySphere(rb + 1, rb, draw(0.2, 2.5, 0.7),
                            vel::Vector3(draw(0.2, 0.5, 0.35), draw(0.1, 0.3, 0.2), draw(0, 0.2, 0.1)));
        } else if (kind == 1) {
            Bumps fine;
            fine.amplitude = 0.03;
            fine.thetaWaves = int(rings / 6);
            fine.phiWaves = int(rings / 5);
            a = bumpySphere(rings, rings + 1, 0, zero, fine);
            b = bumpySphere(rb + 1, rb, draw(0.2, 2.5, 0.7),
                            vel::Vector3(draw(0, 0.02, 0.01), draw(0, 0.03, 0.02), draw(0, 0.02, 0.015)), fine);
        } else if (kind == 4) {
            // Of about the same number of triangles as the spheres.
            const int n = int(rings) * 3 / 10;
            a = staircaseSolid(risingHeights(n, rng), zero);
            const int nb = int(rb) * 3 / 10;
            const vel::Vector3 shift =
                random ? vel::Vector3(0.5 * int(rng() % 5), 0.5 * int(rng() % 5), 0.5 * int(rng() % 3))
                       : vel::Vector3(1, 0.5, 0);
            b = staircaseSolid(risingHeights(nb, rng), shift);
        } else if (kind == 3) {
            a = bumpySphere(rings, rings + 1, 0, zero);
            // The box's squares split into triangles, which CGAL's mesh needs.
            vel::VelPolyhedron box;
            vel::makeParallelepiped(box, 1.2, 1.2, 1.2);
            vel::translate(box, vel::Vector3(draw(0.4, 0.7, 0.55), draw(0.3, 0.6, 0.45), draw(0.2, 0.5, 0.35)));
            std::vector<std::vector<unsigned>> triangles;
            for (unsigned f = 0; f < box.nFaces; ++f)
                for (unsigned j = 1; j + 1 < box.faces[f].count; ++j)
                    triangles.push_back({box.faces[f][0], box.faces[f][j], box.faces[f][j + 1]});
            b = makeSolid(std::vector<vel::Vector3>(box.vertexes, box.vertexes + box.nVertexes), triangles);
        } else {
            Bumps smooth;
            smooth.amplitude = 0;
            a = bumpySphere(rings, rings + 1, 0, zero, smooth);
            b = bumpySphere(rb + 1, rb, draw(0.2, 2.5, 0.7),
                            vel::Vector3(draw(0.001, 0.01, 0.002), draw(0, 0.002, 0), 0), smooth);
        }
    }
    vel::VelPolyhedron a, b;
};

}  // namespace solidtest
