/*
 * Turns a SpaceTransform into text and number entries of a map, and derives a matrix and a pixel
 * scale from it. TransformMatrix fills a row-major array of sixteen numbers, the layout that
 * MatrixText reads and MatrixToMap stores as one string. The functions share no state.
 */
#include "TransformsMap.h"

#include <qvl/Result.h>
#include <qvl/utils/StringUtils.h>

#include <opencv2/core.hpp>

#include <cfloat>
#include <cmath>

namespace PictureKit {

// Each key is the prefix, one backslash and the field's name, as in "A\SpinX" for the prefix "A".
// The map must not be null.
int TransformsToMap(qvl::ISimpleMap* map, const std::string& prefix, const SpaceTransform& t)
{
    map->SetDouble((prefix + "\\SpinX").c_str(), t.SpinX);
    map->SetDouble((prefix + "\\SpinY").c_str(), t.SpinY);
    map->SetDouble((prefix + "\\SpinZ").c_str(), t.SpinZ);
    map->SetDouble((prefix + "\\SpinT").c_str(), t.SpinT);
    map->SetDouble((prefix + "\\TransX").c_str(), t.TransX);
    map->SetDouble((prefix + "\\TransY").c_str(), t.TransY);
    map->SetDouble((prefix + "\\TransZ").c_str(), t.TransZ);
    map->SetDouble((prefix + "\\Magn").c_str(), t.Magn);
    return 0;
}

std::string MatrixText(const double values[16])
{
    std::string text;
    // The transpose row by row: the matrix column by column, each number in
    // C's "%g" form whatever the user's locale.
    for (int column = 0; column < 4; ++column) {
        // The entry at row 0, column 3 (values[3]) therefore comes out thirteenth.
        for (int row = 0; row < 4; ++row) {
            if (!text.empty())
                text += ' ';
            text += qvl::utils::FormatInCLocale("%g", values[row * 4 + column] + 0.0);  // no "-0"
        }
    }
    return text;
}

int MatrixToMap(const double values[16], const std::string& key, qvl::ISimpleMap* map)
{
    QVL_RETURN_FAIL_IF_NULL_AT(map, "Math3DSpaceUtils/TransformsToMap", 61);
    return map->SetString(key.c_str(), MatrixText(values).c_str());
}

void TransformMatrix(const SpaceTransform& t, double out[16])
{
    const double w = t.SpinT, x = t.SpinX, y = t.SpinY, z = t.SpinZ;
    const double n = w * w + x * x + y * y + z * z;
    // Dividing by the squared norm lets a quaternion of any length give a pure rotation; one of
    // almost no length gives the identity instead of a division by zero.
    const double s = n < DBL_MIN ? 0.0 : 2.0 / n;
    const double r[3][3] = {{1 - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y)},
                            {s * (x * y + w * z), 1 - s * (x * x + z * z), s * (y * z - w * x)},
                            {s * (x * z - w * y), s * (y * z + w * x), 1 - s * (x * x + y * y)}};
    const double g = 1.0 / t.Magn;
    const double trans[3] = {t.TransX, t.TransY, t.TransZ};
    cv::Matx44d p;
    for (int i = 0; i < 3; ++i) {
        // The rotation's columns go in the order 1, 2, 0. With no rotation, Magn 256 and
        // translation (1, 2, 3), the inverse's last column is (-2, -3, -1, 1).
        p(i, 0) = r[i][1];
        p(i, 1) = r[i][2];
        p(i, 2) = r[i][0];
        p(i, 3) = 256.0 * trans[i] * g;
    }
    p(3, 0) = p(3, 1) = p(3, 2) = 0.0;
    p(3, 3) = 256.0 * g;
    cv::Matx44d q;
    if (cv::invert(p, q, cv::DECOMP_LU) == 0.0)
        q = cv::Matx44d::zeros();
    for (int i = 0; i < 16; ++i)
        out[i] = q.val[i];
}

double MicronsInPixels(const SpaceTransform& t)
{
    const double w = t.SpinT, x = t.SpinX, y = t.SpinY, z = t.SpinZ;
    // f(1,0,0) - f(0,0,0) = Magn / 256 * Rraw * (0, 1, 0): the raw rotation's
    // second column.
    const double column[3] = {2 * (x * y - w * z), w * w - x * x + y * y - z * z, 2 * (y * z + w * x)};
    // The quaternion is not normalised here, so the length is its squared norm: 1 for a unit
    // quaternion, where Magn 0.256 gives 1.0, but 4 for (2, 0, 0, 0).
    const double length = std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
    return 1000.0 * std::fabs(t.Magn) * length / 256.0;
}

}  // namespace PictureKit
