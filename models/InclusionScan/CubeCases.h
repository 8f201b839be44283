// The case tables of marching cubes: for each of the 256 ways the eight corners
// of a cell can lie at or above the iso value, the cell edges the surface
// crosses and its triangles as triples of edge numbers (classic numbering).
// On a face with two diagonal corners above the iso value those corners are
// cut off separately; every cell sees a shared face the same way, so the
// surface is closed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace MarchingCubes {

struct CubeCases {
    std::array<std::uint16_t, 256> edges{};
    // Three edge numbers per triangle, counter-clockwise seen from below the iso value.
    std::array<std::vector<int>, 256> triangles;

    static const CubeCases& Get();
};

}  // namespace MarchingCubes
