// How 16-bit samples become samples meant for the 8-bit range: the
// interpolating table expanded over every 16-bit input, its application to
// all samples or to one plane of a colour space, and the plain bit shift.
#pragma once

#include "ToneCurves.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rawtone {

// A region of samples: rows of `rowSamples` samples (pixels x channels).
struct SampleRegion {
    const uint16_t* source;
    int sourceStride;       // bytes
    uint16_t* destination;  // the intermediate image: values above 255 are cut later
    int destinationStride;  // bytes
    int rowSamples;
    int rows;
    int channels;
    int format;  // qvl::ImageFormat: the channel order of colour images
};

// A table ready for mapping: the interpolated 16-bit result for every
// input, and for the RGB plane that result already shifted by bits - 8.
struct DenseTable {
    std::vector<uint16_t> mapped;   // 65536 entries
    std::vector<uint16_t> display;  // 65536 entries
    int shift = 0;
};

// The linear look-up of one sample: values[k] + (v - levels[k]) * slope
// between levels[k] <= v < levels[k+1], to the nearest integer (halves up);
// inputs below the first or at or above the last level keep their value.
// Null for a table of fewer than two entries.
std::shared_ptr<const DenseTable> Expand(const ToneTable& table, int bits);

// Maps the region through the table in the colour space (internal code);
// rows are spread over the worker threads. -1 for a channel count the
// colour space cannot handle.
int MapThroughTable(const DenseTable& table, int colorSpace, const SampleRegion& region);

// The curve a custom RAW processor gets: a ramp of 16384 entries over the
// 16-bit range mapped through the table, its ends pinned to 0 and 65535,
// stretched from the top level `top` to 65535.
std::vector<uint16_t> BuildProcessorCurve(const DenseTable* table, int64_t top);

// Keeps the top eight of `bits` significant bits.
int MapByShift(int bits, const SampleRegion& region);

}  // namespace rawtone
