/*
 * Searches a growing series of Gaussian scales for blobs. Detect drives the loop: at each scale
 * ComputeLevel fills slot 0 of two rings of curvature images, and once three levels stand there
 * SearchExtrema compares the middle one with its neighbours and lets IsIsotropic judge the peaks.
 * RotateRings moves finished levels back so that slot 0 is free for the next. When sigma grows too
 * wide, the working image is halved and the rings are rebuilt, because the search needs all three
 * levels at one resolution. The rings and the working image are shared state, so one detector
 * serves one call at a time.
 */
#include "BlobDetector.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <cmath>

namespace EpipolarFit {
namespace {

const float kInitialSigma = 1.0f;
const float kScaleStep = 1.18920712f;  // 2^(1/4)
// The shorter image side divided by this bounds sigma: 1050 pixels allow scales up to 100.
const float kLargestScaleDivisor = 10.5f;
// Compared with sigma in pixels of the working image, not of the input.
const float kReductionSigma = 50.0f;
const float kResponseThreshold = 0.001f;
const int kIsotropyDirections = 10;
const float kIsotropyLimit = 0.5f;

}  // namespace

// Leaves the eigenvalues of the Hessian at this sigma in slot 0, the larger in m_first. With xx 3,
// yy 1 and xy 0, a is 2 and t is 1, which gives 3 and 1 before scaling.
bool CBlobDetector::ComputeLevel(float sigma)
{
    pvx::CKernel gauss, first, second;
    if (!gauss.Build(pvx::CKernel::Kind::Gaussian, sigma, 3.0f) ||
        !first.Build(pvx::CKernel::Kind::FirstDerivative, sigma, 3.0f) ||
        !second.Build(pvx::CKernel::Kind::SecondDerivative, sigma, 3.5f))
        return false;

    pvx::CImage32f lxx, lxy, lyy;
    tbb::parallel_invoke([&] { lxx = m_working.FilterSeparable(second, gauss); },
                         [&] { lxy = m_working.FilterSeparable(first, first); },
                         [&] { lyy = m_working.FilterSeparable(gauss, second); });

    const int w = m_working.Width(), h = m_working.Height();
    cv::Mat1f l1(h, w), l2(h, w);
    // Derivatives weaken as sigma grows; this factor makes the levels comparable, which the search
    // across scales relies on.
    const float norm = sigma * sigma;
    for (int y = 0; y < h; ++y) {
        const float* xx = lxx.Pixels()[y];
        const float* xy = lxy.Pixels()[y];
        const float* yy = lyy.Pixels()[y];
        float* o1 = l1[y];
        float* o2 = l2[y];
        for (int x = 0; x < w; ++x) {
            const float a = (xx[x] + yy[x]) * 0.5f;
            const float d = (xx[x] - yy[x]) * 0.5f;
            const float t = std::sqrt(d * d + xy[x] * xy[x]);
            o1[x] = (a + t) * norm;
            o2[x] = (a - t) * norm;
        }
    }
    m_first[0] = l1;
    m_second[0] = l2;
    return true;
}

// Slot 0 holds a stale level afterwards, until ComputeLevel replaces it.
void CBlobDetector::RotateRings()
{
    for (Ring* ring : {&m_first, &m_second}) {
        std::swap((*ring)[2], (*ring)[1]);  // 1 -> 2
        std::swap((*ring)[1], (*ring)[0]);  // 0 -> 1, old 2 -> 0
    }
}

// Takes the second derivative along ten lines through the pixel, 18 degrees apart; a half turn is
// enough because the other half repeats the same lines. The spread must stay below half the mean
// size: mean 0.2 with deviation 0.08 gives 0.4 and passes.
bool CBlobDetector::IsIsotropic(int x, int y, float sigma, const pvx::CKernel& profileKernel) const
{
    const int reach = static_cast<int>(std::floor(4.0f * sigma)) + 2;
    const int r = profileKernel.Anchor();
    double sum = 0.0, sumSq = 0.0;
    for (int k = 0; k < kIsotropyDirections; ++k) {
        const double theta = k * CV_PI / kIsotropyDirections;
        const float dx = static_cast<float>(std::cos(theta));
        const float dy = static_cast<float>(std::sin(theta));
        // Only the centre sample of the filtered profile is used, so only the
        // samples under the kernel are taken.
        float response = 0.0f;
        for (int i = -r; i <= r && i >= -reach && i <= reach; ++i)
            response += profileKernel[i + r] * m_working.Sample(x + i * dx, y + i * dy);
        response /= sigma * sigma;
        sum += response;
        sumSq += double(response) * response;
    }
    const double mean = sum / kIsotropyDirections;
    const double variance = sumSq / kIsotropyDirections - mean * mean;
    // Rounding can push the variance slightly below zero, so tiny values count as no spread.
    const double deviation = variance > 1e-4 ? std::sqrt(variance) : 0.0;
    // A zero mean gives NaN or infinity here; neither is below the limit, so the pixel is
    // rejected.
    return deviation / std::fabs(mean) < kIsotropyLimit;
}

// Appends the peaks of the middle level, whose sigma the caller must pass. The sign lets one test
// serve both kinds: with -1, curvatures -0.2 and -0.5 become 0.2 and 0.5, the weaker comes from
// m_first, and the anisotropy is sqrt(2.5), about 1.58.
bool CBlobDetector::SearchExtrema(float sign, float sigma, float factor, std::vector<SBlobRecord>& found) const
{
    pvx::CKernel profileKernel;
    if (!profileKernel.Build(pvx::CKernel::Kind::SecondDerivative, sigma, 4.0f))
        return false;
    const int w = m_working.Width(), h = m_working.Height();
    if (w < 3 || h < 3)
        return true;

    // Rows collect their own records and are joined in row order, so the
    // result does not depend on scheduling.
    std::vector<std::vector<SBlobRecord>> rows(h);
    // Border pixels are left out because a candidate needs its full 3 by 3 neighbourhood. A task
    // writes only to the rows of its own range, so no lock is needed.
    tbb::parallel_for(tbb::blocked_range<int>(1, h - 1), [&](const tbb::blocked_range<int>& range) {
        for (int y = range.begin(); y < range.end(); ++y) {
            for (int x = 1; x < w - 1; ++x) {
                const float e1 = sign * m_first[1](y, x);
                const float e2 = sign * m_second[1](y, x);
                if (e1 < 0.0f || e2 < 0.0f)
                    continue;
                const Ring& ring = e1 < e2 ? m_first : m_second;
                const float m = std::min(e1, e2);
                if (m < kResponseThreshold)
                    continue;

                // One equal neighbour is enough to reject a pixel, so a plateau yields no record;
                // a neighbour of opposite sign rejects it too.
                bool higher = false, tie = false, negative = false;
                for (int level = 0; level < 3 && !higher; ++level) {
                    for (int ny = y - 1; ny <= y + 1 && !higher; ++ny) {
                        const float* row = ring[level][ny];
                        for (int nx = x - 1; nx <= x + 1; ++nx) {
                            if (level == 1 && nx == x && ny == y)
                                continue;
                            const float g = sign * row[nx];
                            if (g > m) {
                                higher = true;
                                break;
                            }
                            tie = tie || g == m;
                            negative = negative || g < 0.0f;
                        }
                    }
                }
                if (higher || tie || negative)
                    continue;
                if (!IsIsotropic(x, y, sigma, profileKernel))
                    continue;

                SBlobRecord record;
                // At factor 2, working column 10 becomes 21 in the input.
                record.x = (x + 0.5f) * factor;
                record.y = (y + 0.5f) * factor;
                record.anisotropy = std::sqrt(std::max(e1, e2) / m);
                record.response = m;
                record.scale = sigma * factor;
                rows[y].push_back(record);
            }
        }
    });
    for (const auto& row : rows)
        found.insert(found.end(), row.begin(), row.end());
    return true;
}

// An image whose shorter side is under 10.5 pixels has room for no level and gives true with empty
// lists. After false, the lists may hold unsorted records from levels already searched.
bool CBlobDetector::Detect(const pvx::CImage32f& image, std::vector<SBlobRecord>& dark,
                           std::vector<SBlobRecord>& bright)
{
    dark.clear();
    bright.clear();
    if (image.Empty())
        return false;
    m_working = pvx::CImage32f(image.Pixels().clone());

    const float largest = std::min(image.Width(), image.Height()) / kLargestScaleDivisor;
    float sigma = kInitialSigma;
    float factor = 1.0f;
    float previous = 0.0f;  // scale of the last level at the current resolution
    int levels = 0;
    if (largest >= sigma) {
        for (;;) {
            ++levels;
            // The first sigma above 50 is about 53.8. It becomes 26.9 at factor 2, after levels
            // 19.0 and 22.6 are rebuilt; sigma * factor is unchanged, so the series of scales
            // continues unbroken.
            if (sigma > kReductionSigma) {
                pvx::CImage32f blurred = m_working.GaussianBlur(1.0f, 3.0f);
                if (blurred.Empty())
                    return false;
                m_working = blurred.HalfSize();
                if (m_working.Empty())
                    return false;
                sigma *= 0.5f;
                factor *= 2.0f;
                previous *= 0.5f;
                // The two previous levels are computed again at the new
                // resolution rather than resampled.
                if (!ComputeLevel(previous / kScaleStep))
                    return false;
                RotateRings();
                if (!ComputeLevel(previous))
                    return false;
            }
            RotateRings();
            if (!ComputeLevel(sigma))
                return false;
            // The newest level serves only as a neighbour here; peaks come from the one before it,
            // hence previous.
            if (levels >= 3) {
                if (!SearchExtrema(+1.0f, previous, factor, dark) || !SearchExtrema(-1.0f, previous, factor, bright))
                    return false;
            }
            previous = sigma;
            sigma *= kScaleStep;
            if (sigma * factor > largest)
                break;
        }
    }

    const auto byResponse = [](const SBlobRecord& a, const SBlobRecord& b) {
        return std::fabs(a.response) > std::fabs(b.response);
    };
    // Among equal responses the finer scale stays first, then the upper row.
    std::stable_sort(dark.begin(), dark.end(), byResponse);
    std::stable_sort(bright.begin(), bright.end(), byResponse);
    return true;
}

bool DetectBlobKeypoints(const pvx::CImage32f& image, std::vector<SBlobRecord>& dark, std::vector<SBlobRecord>& bright)
{
    try {
        CBlobDetector detector;
        return detector.Detect(image, dark, bright);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace EpipolarFit
