// Key points found in a left and a right image, described with BRIEF and
// matched by brute force with the Hamming distance. Measures the horizontal
// disparity at the centre of the area by interpolating it inside triangles
// of matched key points.
#pragma once

#include "Matcher.h"

#include <opencv2/features2d.hpp>

#include <map>
#include <string>
#include <vector>

namespace Correlator {

class CKeypointMatcher : public virtual CMatcher {
public:
    // Outcome of the last point measurement (status).
    enum EStatus { NoNearMatch = 1, TooFewNearMatches = 2, TooFewAgreeing = 3, NoTriangle = 4, Found = 5 };

    CKeypointMatcher(const cv::Size& fullSize, const cv::Size& levelSize);

    // A name not in the table, or one without a usable instance, leaves the
    // selection unchanged.
    void SelectDetector(const std::string& name);
    void SelectExtractor(const std::string& name);
    void SelectMatcher(const std::string& name);

    // All matches of the left image's key points against the right image's.
    // OpenCV errors propagate as cv::Exception.
    void MatchAll(const cv::Mat& left, const cv::Mat& right);
    // Matches whose key points lie less than 15 rows and a quarter of the
    // width apart.
    void MatchFiltered(const cv::Mat& left, const cv::Mat& right);

    // Disparity at the centre of the area; when nothing is found, minus half
    // the search window (in full-resolution pixels) with status telling why.
    int32_t MeasurePointDisparity(const SPyramid& first, const SPyramid& second, bool swap,
                                  const cv::Point& point) override;
    void PrepareLevel(const SPyramid&, const SPyramid&) override {}

    cv::Mat GetKeypointSearchWindow(const cv::Mat& image, bool level) const;

    // The steps of the point measurement, on m_goodMatches.
    int FindCorrespondence(const cv::Point& p, int radius, bool* found, cv::Point* position);
    bool InterpolateCorrespondence(const std::vector<cv::DMatch>& matches, const cv::Point& p,
                                   cv::Point* position) const;
    struct SCandidate {
        int x;
        int y;
        float weight;
    };
    static cv::Point WeightedResult(const std::vector<SCandidate>& candidates);

    std::vector<cv::KeyPoint> m_keypointsLeft;
    std::vector<cv::KeyPoint> m_keypointsRight;
    std::vector<cv::DMatch> m_goodMatches;
    std::vector<cv::DMatch> m_matches;

private:
    void Detect(const cv::Mat& left, const cv::Mat& right);
    cv::Ptr<cv::Feature2D> MakeGood(int maxCorners, double quality) const;

    std::map<std::string, cv::Ptr<cv::Feature2D>> m_detectors;
    std::map<std::string, cv::Ptr<cv::Feature2D>> m_extractors;
    std::map<std::string, cv::Ptr<cv::DescriptorMatcher>> m_matchers;
    std::string m_detectorName;
    cv::Ptr<cv::Feature2D> m_detector;
    cv::Ptr<cv::Feature2D> m_extractor;
    cv::Ptr<cv::DescriptorMatcher> m_matcher;
};

}  // namespace Correlator
