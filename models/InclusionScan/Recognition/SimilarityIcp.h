// Iterative closest points with a scale: the rotation, translation and
// magnification that lay one point cloud onto another, started from each
// proper pairing of the clouds' principal axes.
#pragma once

#include <Eigen/Core>

#include <vector>

namespace recognition {

using Points = std::vector<Eigen::Vector3d>;

struct Similarity {
    Eigen::Matrix3d rotation = Eigen::Matrix3d::Identity();
    Eigen::Vector3d translation = Eigen::Vector3d::Zero();
    double scale = 1.0;
    double rms = 0.0;  // of the matched distances after the placement
    int iterations = 0;
};

// Points spread evenly (by area) over the triangles of a closed surface.
Points SampleSurface(const Points& vertices, const std::vector<unsigned>& triangles, unsigned count);

// The placement of `moving` onto `fixed`: fixed ~ scale * rotation * moving + translation.
// False for clouds of fewer than four points.
bool AlignWithScale(const Points& moving, const Points& fixed, Similarity& out);

}  // namespace recognition
