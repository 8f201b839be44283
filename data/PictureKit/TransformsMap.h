// The stage transform of an image as metadata entries.
#pragma once

#include <qvl/interfaces/ISimpleMap.h>

#include <string>

namespace PictureKit {

// The record under entry 65537 of an image's extra-data block: a rotation
// quaternion, a translation and a magnification (one pixel step spans
// Magn / 256 length units), as eight little-endian doubles.
struct SpaceTransform {
    double SpinT, SpinX, SpinY, SpinZ;
    double TransX, TransY, TransZ;
    double Magn;
};
static_assert(sizeof(SpaceTransform) == 64, "the record is 64 bytes");

int TransformsToMap(qvl::ISimpleMap* map, const std::string& prefix, const SpaceTransform& t);
int MatrixToMap(const double values[16], const std::string& key, qvl::ISimpleMap* map);

// The inverse of the homogeneous stage matrix, row by row (zero when the
// matrix is singular).
void TransformMatrix(const SpaceTransform& t, double out[16]);
double MicronsInPixels(const SpaceTransform& t);
// Sixteen numbers in general notation with six significant digits.
std::string MatrixText(const double values[16]);

}  // namespace PictureKit
