// A POLYHEDRON as CGAL's Surface_mesh, for the sources that compare with CGAL.
#pragma once

#include "Polyhedron.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <vector>

namespace geometrytest {

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

// Builds the mesh from a polygon soup, where faces meet by sharing vertex indices, so the vertex
// order of the POLYHEDRON is kept in the points. A loop repeats its first corner at the end and
// LoopLength counts that repeat: 0 1 2 3 0 has length 5 and gives four corners.
inline CgalMesh ToCgalMesh(const POLYHEDRON& p)
{
    std::vector<CgalKernel::Point_3> points;
    for (int i = 0; i < p.vertexCount; ++i)
        points.emplace_back(p.vertices[i].x, p.vertices[i].y, p.vertices[i].z);
    std::vector<std::vector<std::size_t>> polygons;
    for (int f = 0; f < p.faceCount; ++f)
        polygons.emplace_back(p.faces[f].loop, p.faces[f].loop + p.LoopLength(f) - 1);
    CgalMesh mesh;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, mesh);
    return mesh;
}

}  // namespace geometrytest
