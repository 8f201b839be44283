// One-dimensional Gaussian kernels of the scale space: odd length 2r + 1 with
// the anchor at r.
#pragma once

#include <opencv2/core/mat.hpp>

namespace pvx {

class CKernel {
public:
    enum class Kind { Gaussian, FirstDerivative, SecondDerivative };

    // Radius trunc(sigma * radiusFactor) + 1. False (and an empty kernel) when
    // the factor or sigma is not positive or the kernel would be unreasonably long.
    bool Build(Kind kind, float sigma, float radiusFactor);

    int Anchor() const { return m_anchor; }
    int Length() const { return m_coefficients.cols; }
    // One row of single-precision coefficients.
    const cv::Mat1f& Coefficients() const { return m_coefficients; }
    float operator[](int i) const { return m_coefficients(0, i); }

private:
    cv::Mat1f m_coefficients;
    int m_anchor = 0;
};

}  // namespace pvx
