/*
 * Converts between the pixels of a photo and points in space. Image points are placed in the
 * camera's local plane and carried out by the pose; the way back applies the inverted pose and the
 * inverse scaling. The single-point methods go through the contour methods, so the formula exists
 * once in each direction. Outlines in corner-based pixels need ApplyDistortion and then
 * ShiftImageOrigin before they fit this frame, as MeanImageCentre does.
 */
#include "PhotoBasis.h"

#include "ErrorLine.h"
#include "IImmersionRefracter.h"
#include "Similarity.h"

namespace {

const char kUnit[] = "PhotoBasis.cpp";

}  // namespace

PhotoBasis::PhotoBasis() : m_scale(-1), m_pose(getIdentitySpin(), VECTOR(0, 0, 0), 0) {}

PhotoBasis::PhotoBasis(const CONFORM& pose, double scale) : m_scale(scale), m_pose(pose) {}

bool PhotoBasis::GetViewDirection(VECTOR& out) const
{
    if (!IsValid()) {
        GeometryErrorLine(kUnit, 90);
        return false;
    }
    // The rotation alone is applied, because a direction must not pick up the shift of the pose.
    const VECTOR d = m_pose.rotation(VECTOR(-1, 0, 0));
    const double length = d.abs();
    if (length < 1e-10) {
        GeometryErrorLine(kUnit, 95);
        return false;
    }
    out = d / length;
    return true;
}

bool PhotoBasis::ImageToSpace(const CContour2d& contour, std::vector<VECTOR>& out) const
{
    if (!IsValid()) {
        GeometryErrorLine(kUnit, 105);
        return false;
    }
    const SIMILARITY pose(m_pose);
    out.resize(contour.GetCount());
    for (int i = 0; i < contour.GetCount(); ++i) {
        const VECTOR2& p = *contour.GetPoint(i);
        // The factor 0.00390625 is 1 / 256. With scale 2, pixel (256, 128) becomes local (0, 1,
        // -0.25), and SpaceToImage turns that back into (256, 128).
        out[i] = pose(VECTOR(0, p.x * 0.00390625, -p.y / (m_scale * 256)));
    }
    return true;
}

bool PhotoBasis::SpaceToImage(const std::vector<VECTOR>& points, CContour2d& out) const
{
    if (!IsValid()) {
        GeometryErrorLine(kUnit, 146);
        return false;
    }
    const SIMILARITY inverse(~m_pose);
    out.Resize(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        const VECTOR q = inverse(points[i]);
        *out.GetPoint(static_cast<int>(i)) = VECTOR2(q.y * 256, q.z * -256 * m_scale);
    }
    return true;
}

bool PhotoBasis::ImagePointToSpace(const VECTOR2& point, VECTOR& out) const
{
    std::vector<VECTOR> space;
    if (!ImageToSpace(CContour2d(std::vector<VECTOR2>{point}), space) || space.size() != 1) {
        GeometryErrorLine(kUnit, 136);
        return false;
    }
    out = space[0];
    return true;
}

bool PhotoBasis::SpacePointToImage(const VECTOR& point, VECTOR2& out) const
{
    CContour2d image;
    if (!SpaceToImage({point}, image) || image.GetCount() != 1) {
        GeometryErrorLine(kUnit, 176);
        return false;
    }
    out = *image.GetPoint(0);
    return true;
}

void ShiftImageOrigin(CContour2d& contour, int width, int height, bool toCorner)
{
    // Integer division rounds towards zero for both signs: a width of 5 gives 2 and -2, so
    // shifting there and back cancels exactly.
    const VECTOR2 offset = toCorner ? VECTOR2(width / 2, height / 2) : VECTOR2(width / -2, height / -2);
    for (VECTOR2& p : contour.Points())
        p += offset;
}

void ApplyDistortion(CContour2d& contour, IPhotoDistortion* distortion, bool useSecond)
{
    if (distortion == nullptr)
        return;
    for (VECTOR2& p : contour.Points()) {
        // The call writes into p, so the input coordinates are copied first.
        const double x = p.x, y = p.y;
        if (useSecond)
            distortion->UnmapPoint(&p.x, &p.y, x, y);
        else
            distortion->MapPoint(&p.x, &p.y, x, y);
    }
}

PhotoBasis PhotoBasisOf(IPhotoCamera& photo)
{
    const double scale = photo.GetScale();
    CONFORM pose;
    photo.GetPose(&pose);
    return PhotoBasis(pose, scale);
}

VECTOR2 MeanImageCentre(const std::vector<CContour2d>& outlines, IPhotoCamera& photo)
{
    VECTOR2 mean(0, 0);
    if (outlines.empty())
        return mean;
    for (const CContour2d& outline : outlines) {
        CContour2d copy = outline;
        // The distortion is applied while the pixels are still corner-based; the shift must come
        // after it.
        ApplyDistortion(copy, photo.GetDistortion(), false);
        ShiftImageOrigin(copy, photo.GetWidth(), photo.GetHeight(), false);
        // Each outline counts once, however many points it has.
        mean += copy.GetCenter(false);
    }
    mean /= static_cast<double>(outlines.size());
    return mean;
}
