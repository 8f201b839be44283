// The polygoniser: the surface of a mask cube (voxels 0 or 255) where it
// crosses 128, over a range of slices, as the closed polyhedron of its largest
// piece in model coordinates (the cube's basis applied to voxel centres).
#pragma once

#include "MarchingCubes.h"

#include <FacetMath/VelPolyhedron.h>
#include <InclusionScan/IVoxelCube.h>
#include <qvl/helpers/Ref.h>

#include <vector>

namespace inclusionscan {

// One mesh as a polyhedron of triangles, each turned over (the vertices as
// they are, unmoved).
void MeshToPolyhedron(const MarchingCubes::Mesh& mesh, vel::VelPolyhedron& out);

class CPolygonizer {
public:
    explicit CPolygonizer(InclusionScan::IVoxelCube* cube, MarchingCubes::ProgressCallback progress = {});

    // [first, last] of the cube's slices; a last beyond the cube ends at its last
    // slice. False, with the whole cube in force, when first lies beyond it or after last.
    bool SetSliceRange(unsigned first, unsigned last);
    // The largest piece; the cube handed in is emptied (its basis stays). A
    // cancelled run succeeds with an empty polyhedron.
    bool Polygonize(vel::VelPolyhedron& out);
    // Every piece, in voxel units (voxel centres at +0.5), for the tests and the benchmark.
    bool Pieces(std::vector<MarchingCubes::Mesh>& pieces);

private:
    qvl::Ref<InclusionScan::IVoxelCube> m_cube;
    MarchingCubes::ProgressCallback m_progress;
    unsigned m_first = 0, m_last = 0;
};

}  // namespace inclusionscan
