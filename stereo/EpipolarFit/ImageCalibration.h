// Calibration from two grey images: blob keypoints, triangle matching over the
// mirror combinations, mutual nearest-neighbour pairing and a robust homography.
#pragma once

#include "BlobDetector.h"
#include "FitRotationAndShift.h"

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <vector>

namespace EpipolarFit {

// Match error reported when no triangle matched.
constexpr float kNoMatchError = 1000.0f;

struct SBlobLists {
    std::vector<cv::KeyPoint> large;
    std::vector<cv::KeyPoint> small;  // only blobs that sit inside a larger blob
};

struct SBestMatch {
    float meanError = kNoMatchError;
    float angle = 0.0f;
    int32_t mirrorX = 1;
    int32_t mirrorY = 1;
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    float centredShiftX = 0.0f;
    float centredShiftY = 0.0f;
};

// Per-image stage: normalisation, detection and the sorting of the blobs into
// large and small ones. An image that cannot be processed gets empty lists.
SBlobLists ExtractBlobLists(const uint8_t* data, int32_t width, int32_t height, int32_t stride);

// Keeps isotropic, strong records, removes overlaps, decides which polarity
// holds the large blobs and keeps the small blobs that lie inside large ones.
SBlobLists SortBlobs(const std::vector<SBlobRecord>& dark, const std::vector<SBlobRecord>& bright);

// Three points too close to a line (or to one point) to fix a rotation.
bool IsDegenerateTriangle(const cv::Point2f& p0, const cv::Point2f& p1, const cv::Point2f& p2);

// The triangle of the first list and the ordered triple of the second whose
// fit, over the four mirror combinations and within +-pi/4, leaves the
// smallest distance. The earliest in search order wins a tie.
SBestMatch MatchTriangles(const std::vector<cv::KeyPoint>& first, const std::vector<cv::KeyPoint>& second,
                          int32_t width, int32_t height);

// Keypoints of the first image moved by the coarse transform and paired with
// those of the second as mutual nearest neighbours of similar size.
void PairKeypoints(const std::vector<cv::KeyPoint>& first, const std::vector<cv::KeyPoint>& second,
                   const SBestMatch& match, int32_t width, int32_t height, std::vector<cv::Point2f>& firstPoints,
                   std::vector<cv::Point2f>& secondPoints);

// Least-median homography from the pairs; false with fewer than four pairs and
// when the estimate is empty, all zero or not finite.
bool EstimateHomography(const std::vector<cv::Point2f>& firstPoints, const std::vector<cv::Point2f>& secondPoints,
                        double* homography);

bool CalibrateImagePair(const uint8_t* firstImage, const uint8_t* secondImage, int32_t width, int32_t height,
                        int32_t stride, double* homography, float* matchError);

}  // namespace EpipolarFit
