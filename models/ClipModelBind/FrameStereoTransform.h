// The stage pose recorded with a movie frame, as one camera matrix per eye.
// A frame's metadata holds it in one of four forms; the first form present
// wins (see ReadStereoTransform).
#pragma once

#include <qvl/interfaces/ISimpleMap.h>
#include <vk/server/RecordedHardwareAttributes.h>

#include <opencv2/core/matx.hpp>

namespace clipmodelbind {

// Two 4x4 matrices, row-major in OpenSceneGraph's row-vector convention
// (translation in the last row): Left serves the left eye and the main
// camera, Right the right eye.
struct StereoTransform {
    double Left[16];
    double Right[16];
};

// One eye's recorded stage pose: a rotation quaternion (SpinX, SpinY, SpinZ
// the vector part, SpinT the scalar), a translation and the magnification.
using RecordedBasis = vk::server::HardwareBasis;

extern const char* const TransformKey;        // "VK/1.0\Image\Transform"
extern const char* const StereoTransformKey;  // "VK/1.0\Image\StereoTransform"

int ReadStereoTransform(qvl::ISimpleMap* map, StereoTransform* out);
int ReadStereoTransformFromMap(qvl::ISimpleMap* map, const char* prefix, StereoTransform* out);
// Sixteen space-separated numbers; -1 when the key is absent or the text
// holds fewer than sixteen numbers.
int ReadMatrixFromMap(qvl::ISimpleMap* map, double out16[16], const char* key);
int ReadStereoTransformFromBases(qvl::ISimpleMap* map, const char* prefix, StereoTransform* out);
int ReadBasisTransform(qvl::ISimpleMap* map, const char* basisName, double out16[16]);
// A value the record lacks reads as 0. -1 when one of the eight values is
// not finite or the magnification is 0 (also when it is missing): such a
// record describes no camera.
int ReadBasisFromMap(qvl::ISimpleMap* map, const char* basisName, RecordedBasis* basis);
// Row-major 4x4 matrices for column vectors.
cv::Matx44d BasisToMatrix(const RecordedBasis& basis);
cv::Matx44d QuaternionToMatrix(double x, double y, double z, double w);
bool AlmostEqual(double a, double b, int ulp);

}  // namespace clipmodelbind
