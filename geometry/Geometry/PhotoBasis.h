// PhotoBasis: the camera frame of one photo. Image points, in pixels from the image
// centre, lie in the camera's local plane x = 0 as (0, u / 256, -v / (256 scale));
// the camera looks along local -x, and the pose carries local points into space.
#pragma once

#include "Conform.h"
#include "Contour.h"

#include <vector>

class IPhotoCamera;
class IPhotoDistortion;

class PhotoBasis {
public:
    // Unusable: scale -1, identity rotation, zero shift and scale factor 0.
    PhotoBasis();
    PhotoBasis(const CONFORM& pose, double scale);

    bool IsValid() const { return m_scale > 1e-10; }
    bool GetViewDirection(VECTOR& out) const;
    bool ImageToSpace(const CContour2d& contour, std::vector<VECTOR>& out) const;
    // Inverts ImageToSpace for points in the image plane; the depth along the view
    // is dropped.
    bool SpaceToImage(const std::vector<VECTOR>& points, CContour2d& out) const;
    bool ImagePointToSpace(const VECTOR2& point, VECTOR& out) const;
    bool SpacePointToImage(const VECTOR& point, VECTOR2& out) const;

private:
    double m_scale;
    CONFORM m_pose;
};

// Moves every point by half the image size: true turns centre-based pixels into
// corner-based ones, false the reverse. Halves are whole pixels.
void ShiftImageOrigin(CContour2d& contour, int width, int height, bool toCorner);
// Maps every point through the photo's lens distortion (MapPoint, or UnmapPoint when
// useSecond); nothing without a distortion.
void ApplyDistortion(CContour2d& contour, IPhotoDistortion* distortion, bool useSecond);

// The basis of a photo from its pose and scale.
PhotoBasis PhotoBasisOf(IPhotoCamera& photo);
// The mean of the outlines' vertex means, taken back from corner-based pixels through
// the lens distortion to centre-based ones: where the outlines sit for PhotoBasis.
// (0, 0) for no outline.
VECTOR2 MeanImageCentre(const std::vector<CContour2d>& outlines, IPhotoCamera& photo);
