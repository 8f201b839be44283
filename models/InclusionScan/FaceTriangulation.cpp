#include "FaceTriangulation.h"

#include <FacetMath/Library.h>
#include <FacetMath/VelArray.h>
#include <FacetMath/VelPolygon3.h>
#include <FacetMath/planar/Triangulation.h>

#include <vector>

namespace inclusionscan {

bool TriangulateFaces(vel::VelPolyhedron& polyhedron)
{
    bool complete = true;
    std::vector<std::vector<unsigned>> loops;
    std::vector<vel::Plane3> planes;  // the plane of the face each loop comes from
    loops.reserve(polyhedron.nFaces);
    for (unsigned f = 0; f < polyhedron.nFaces; ++f) {
        const vel::Face& face = polyhedron.faces[f];
        if (face.count <= 3) {
            loops.emplace_back(face.index, face.index + face.count);
            planes.push_back(face.plane);
            continue;
        }
        std::vector<vel::Vector3> points(face.count);
        for (unsigned i = 0; i < face.count; ++i)
            points[i] = polyhedron.vertexes[face.index[i]];
        vel::VelArray<vel::TriangleIndices> triangles;
        vel::triangulate(vel::Polygon3Ref(points.data(), face.count), triangles);
        if (triangles.count != face.count - 2) {
            complete = false;
            loops.emplace_back(face.index, face.index + face.count);
            planes.push_back(face.plane);
            continue;
        }
        for (unsigned t = 0; t < triangles.count; ++t)
            loops.push_back(
                {face.index[triangles.items[t].a], face.index[triangles.items[t].b], face.index[triangles.items[t].c]});
        planes.resize(loops.size(), face.plane);
    }
    polyhedron.resizeFaces(static_cast<unsigned>(loops.size()), false);
    for (unsigned f = 0; f < loops.size(); ++f)
        polyhedron.faces[f].copyFrom(loops[f].data(), static_cast<unsigned>(loops[f].size()));
    polyhedron.initEdges();
    polyhedron.calcPlanes();
    // A face with points along one of its sides yields triangles without area;
    // they lie in the face's plane, which they keep, so that volumes and
    // normals stay defined.
    for (unsigned f = 0; f < polyhedron.nFaces; ++f)
        if (!(polyhedron.faces[f].plane.dist < vel::cUnset))
            polyhedron.faces[f].plane = planes[f];
    return complete;
}

}  // namespace inclusionscan
