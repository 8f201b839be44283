// The tone curves of the converters as pure functions of their parameters:
// each gives the table of input levels and output values that the converter
// applies with linear interpolation. Output values are kept as computed, also
// above the output top where a curve overshoots it; applying the table limits
// each interpolated sample to the 16-bit range.
#pragma once

#include <cstdint>
#include <vector>

namespace rawtone {

// The internal colour-space codes, as stored and serialised.
enum ColorSpace : int {
    CS_NONE = 0,
    CS_HSV = 1,
    CS_HSL = 2,
    CS_LAB = 3,
    CS_YCBCR = 4,
    CS_RGB = 5,
    CS_LUV = 6,
};

// Null for a code outside 1..6.
const char* ColorSpaceName(int internalCode);
// -1 for an internal code outside 1..6, and for a public code outside 0..5.
int PublicColorSpace(int internalCode);
int InternalColorSpace(int publicCode);

// Every parameter any converter has; each converter reads its own.
struct ToneParams {
    double gamma = 2.0;
    double blackPoint = 0.03;
    double whitePoint = 1.0;
    double contrast = 0.0;
    double highlights = 0.0;
    double midtones = 0.0;
    double shadows = 0.0;
    int levels = 60;
    int bits = 16;
    int colorSpace = CS_RGB;
};

struct ToneTable {
    std::vector<int32_t> levels;
    std::vector<int32_t> values;
};

// The largest input level for the bit depth: 2^bits - 1, or on the L* scale
// of CIE L*u*v* for the Luv plane.
int64_t MaxLevel(int bits, int colorSpace);
// A table value from a computed one: NaN and negatives become 0, values
// beyond the 32-bit range (infinity among them) its largest value.
int32_t SaturateValue(double value);

// Which sizes and depths a table can be built for: the tables divide by
// levels - 1 and hold levels up to 2^bits - 1 in 32-bit entries. Levels are
// capped at one entry per 16-bit input, so that stored data cannot ask for
// a table of any size.
constexpr int kMaxLevels = 65536;
bool ValidLevels(int levels);
bool ValidBits(int bits);

ToneTable GammaTable(const ToneParams& p);
ToneTable SrgbTable(const ToneParams& p);
ToneTable ContrastTable(const ToneParams& p);
ToneTable CurvesTable(const ToneParams& p);

}  // namespace rawtone
