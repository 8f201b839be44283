#include "FrameStereoTransform.h"

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>
#include <qvl/utils/StringUtils.h>

#include <opencv2/core.hpp>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "CMultiLayerVideo3DController";
// The recorded bases are the hardware attributes of a frame.
const char* const kBasisCheckSource = "RecordedHardwareAttributesToMap";
}  // namespace

namespace clipmodelbind {

const char* const TransformKey = "VK/1.0\\Image\\Transform";
const char* const StereoTransformKey = "VK/1.0\\Image\\StereoTransform";

int ReadStereoTransform(qvl::ISimpleMap* map, StereoTransform* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(map, kCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kCheckSource, __LINE__);
    if (ReadStereoTransformFromMap(map, TransformKey, out) >= 0)
        return 0;
    if (ReadStereoTransformFromMap(map, StereoTransformKey, out) >= 0)
        return 0;
    if (ReadStereoTransformFromBases(map, "", out) >= 0)
        return 0;
    QVL_FORWARD_FAILURE_AT(ReadMatrixFromMap(map, out->Left, TransformKey), kCheckSource, __LINE__);
    std::memcpy(out->Right, out->Left, sizeof(out->Right));
    return 0;
}

int ReadStereoTransformFromMap(qvl::ISimpleMap* map, const char* prefix, StereoTransform* out)
{
    const std::string base(prefix);
    QVL_FORWARD_FAILURE_AT(ReadMatrixFromMap(map, out->Left, (base + "\\Left").c_str()), kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(ReadMatrixFromMap(map, out->Right, (base + "\\Right").c_str()), kCheckSource, __LINE__);
    return 0;
}

int ReadMatrixFromMap(qvl::ISimpleMap* map, double out16[16], const char* key)
{
    QVL_RETURN_FAIL_IF_NULL_AT(map, kCheckSource, __LINE__);
    qvl::Ref<qvl::IString> text;
    QVL_FORWARD_FAILURE_AT(map->GetString(key, text.OutParam()), kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(text, kCheckSource, __LINE__);
    const char* cursor = text->GetString();
    for (int index = 0; index < 16; ++index) {
        if (cursor == nullptr || *cursor == '\0' || *cursor == ' ')
            return qvl::STATUS_FAIL;
        // A piece that is no number, or none that a double holds, fails the
        // source like a short string: a made-up zero or an infinite value
        // would be a wrong camera. A number too small for a double is read
        // as the nearest one. The numbers are C's, whatever the user's locale.
        char* end = nullptr;
        const double value = strtod_l(cursor, &end, qvl::utils::CLocale());
        if (end == cursor || !std::isfinite(value))
            return qvl::STATUS_FAIL;
        out16[index] = value;
        cursor = std::strchr(end, ' ');
        if (cursor != nullptr)
            ++cursor;
        else if (index < 15)
            return qvl::STATUS_FAIL;
    }
    return 0;
}

int ReadStereoTransformFromBases(qvl::ISimpleMap* map, const char* prefix, StereoTransform* out)
{
    const std::string base(prefix);
    QVL_FORWARD_FAILURE_AT(ReadBasisTransform(map, (base + "BasisLeft").c_str(), out->Left), kBasisCheckSource,
                           __LINE__);
    QVL_FORWARD_FAILURE_AT(ReadBasisTransform(map, (base + "BasisRight").c_str(), out->Right), kBasisCheckSource,
                           __LINE__);
    return 0;
}

int ReadBasisTransform(qvl::ISimpleMap* map, const char* basisName, double out16[16])
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(map, kBasisCheckSource, __LINE__);
    qvl::Ref<qvl::ISimpleMap1> sections = qvl::QueryRef<qvl::ISimpleMap1>(map);
    QVL_RETURN_EPOINTER_IF_NULL_AT(sections, kBasisCheckSource, __LINE__);
    qvl::Ref<qvl::ISimpleMap> record;
    const int found = sections->GetSubMap(basisName, record.OutParam());
    QVL_RETURN_FAIL_IF_AT(found == 101 || found < 0, kBasisCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(record, kBasisCheckSource, __LINE__);

    RecordedBasis basis;
    QVL_FORWARD_FAILURE_AT(ReadBasisFromMap(map, basisName, &basis), kBasisCheckSource, __LINE__);
    const cv::Matx44d matrix = BasisToMatrix(basis);
    cv::Matx44d inverse;
    if (cv::invert(matrix, inverse, cv::DECOMP_LU) == 0.0)
        inverse = cv::Matx44d::zeros();
    const cv::Matx44d transposed = inverse.t();
    for (int i = 0; i < 16; ++i)
        out16[i] = transposed.val[i];
    return 0;
}

int ReadBasisFromMap(qvl::ISimpleMap* map, const char* basisName, RecordedBasis* basis)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(map, kBasisCheckSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(basis, kBasisCheckSource, __LINE__);
    const std::string base(basisName);
    struct Field {
        const char* suffix;
        double RecordedBasis::*value;
    };
    static const Field fields[] = {
        {"\\SpinX", &RecordedBasis::SpinX},   {"\\SpinY", &RecordedBasis::SpinY},
        {"\\SpinZ", &RecordedBasis::SpinZ},   {"\\SpinT", &RecordedBasis::SpinT},
        {"\\TransX", &RecordedBasis::TransX}, {"\\TransY", &RecordedBasis::TransY},
        {"\\TransZ", &RecordedBasis::TransZ}, {"\\Magn", &RecordedBasis::Magn},
    };
    // A value the record lacks reads as zero: the translation is not used,
    // and a missing spin or magnification is a fixed value, never an
    // undefined one.
    RecordedBasis read;
    for (const Field& field : fields) {
        read.*field.value = 0.0;
        QVL_FORWARD_FAILURE_AT(map->GetDouble((base + field.suffix).c_str(), &(read.*field.value)), kBasisCheckSource,
                               __LINE__);
    }
    // A spin or magnification that is not finite, or no magnification, gives
    // no camera: the frame keeps the pose of another source. The translation
    // never enters the matrix, so whatever it holds is no reason to refuse.
    for (double value : {read.SpinX, read.SpinY, read.SpinZ, read.SpinT, read.Magn})
        QVL_RETURN_FAIL_IF_AT(!std::isfinite(value), kBasisCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_AT(read.Magn == 0.0, kBasisCheckSource, __LINE__);
    *basis = read;
    return 0;
}

cv::Matx44d BasisToMatrix(const RecordedBasis& basis)
{
    cv::Matx44d r = QuaternionToMatrix(basis.SpinX, basis.SpinY, basis.SpinZ, basis.SpinT);
    r(3, 3) = 1.0 / basis.Magn;
    // Axis order of the stage against the model, and the 256 steps of one
    // magnification unit.
    const cv::Matx44d p(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 256);
    return r * p;
}

cv::Matx44d QuaternionToMatrix(double x, double y, double z, double w)
{
    const double n = x * x + y * y + z * z + w * w;
    const double s = AlmostEqual(n, 0.0, 2) ? 0.0 : 2.0 / n;
    const double xs = x * s, ys = y * s, zs = z * s;
    const double wx = w * xs, wy = w * ys, wz = w * zs;
    const double xx = x * xs, xy = x * ys, xz = x * zs;
    const double yy = y * ys, yz = y * zs, zz = z * zs;
    return cv::Matx44d(1 - (yy + zz), xy - wz, xz + wy, 0, xy + wz, 1 - (xx + zz), yz - wx, 0, xz - wy, yz + wx,
                       1 - (xx + yy), 0, 0, 0, 0, 1);
}

bool AlmostEqual(double a, double b, int ulp)
{
    const double difference = std::fabs(a - b);
    return difference < DBL_EPSILON * std::fabs(a + b) * ulp || difference < DBL_MIN;
}

}  // namespace clipmodelbind
