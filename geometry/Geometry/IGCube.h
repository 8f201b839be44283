// IGCube: an oriented box fitted to the facets of a block-shaped body (an immersion
// cell, a stone cut square): its axes are the directions in which most facet area
// lies, its extents the area-weighted positions of the facets facing each way.
#pragma once

#include "OrientedBoundingBox.h"

#include <vector>

class IGCube {
public:
    bool Build(const POLYHEDRON& body, OrientedBoundingBox& box);

private:
    // Always true.
    bool CollectFaces(const POLYHEDRON& body);
    bool ComputeCenter();
    bool FindAxes();
    bool FitExtents(double min[3], double max[3]);
    void CenterFromExtents(const double min[3], const double max[3]);
    void OrderAxes();
    double ParallelArea(int face, const std::vector<int>& faces) const;
    VECTOR AverageNormal(int face, const std::vector<int>& faces, std::vector<int>& rest) const;

    VECTOR m_centre{0, 0, 0};
    VECTOR m_axis[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    VECTOR m_size{0, 0, 0};
    std::vector<VECTOR> m_faceCentres;
    std::vector<VECTOR> m_faceNormals;
    std::vector<double> m_faceAreas;
};
