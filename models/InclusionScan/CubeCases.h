// The case tables of marching cubes, the classic ones of Lorensen and Cline as
// Paul Bourke published them: for each of the 256 ways the eight corners of a
// cell can lie at or above the iso value (bit c for corner c), the cell edges
// the surface crosses and its triangles as triples of edge numbers (classic
// numbering). The published tables set a corner's bit below the iso value;
// read with the bit at or above it, each triangle runs the other way round,
// so the polygoniser turns every triangle over.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace MarchingCubes {

struct CubeCases {
    std::array<std::uint16_t, 256> edges{};
    // Three edge numbers per triangle, in the table's order.
    std::array<std::vector<int>, 256> triangles;

    static const CubeCases& Get();
};

}  // namespace MarchingCubes
