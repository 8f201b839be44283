/*
 * Samples a Gaussian or one of its first two derivatives at whole offsets from -r to r and divides
 * by a sum that fixes the kernel's response. The previous kernel is released first, so a failed
 * Build leaves an empty one.
 */
#include "Kernel.h"

#include <opencv2/core.hpp>

#include <cmath>

namespace pvx {

bool CKernel::Build(Kind kind, float sigma, float radiusFactor)
{
    m_coefficients.release();
    m_anchor = 0;
    // The negated comparisons also reject NaN.
    if (!(radiusFactor > 0.0f) || !(sigma > 0.0f))
        return false;
    const float reach = sigma * radiusFactor;
    if (!(reach < 1e6f))
        return false;
    // Sigma 2.5 with factor 3 reaches 7.5, so r = 8 and the kernel has 17 coefficients.
    const int r = static_cast<int>(reach) + 1;
    const float twoSigmaSq = 2.0f * sigma * sigma;
    const float sigmaSq = sigma * sigma;

    cv::Mat1f k(1, 2 * r + 1);
    float divisor = 0.0f;
    for (int i = 0; i <= 2 * r; ++i) {
        const float h = static_cast<float>(i - r);
        const float g = std::exp(-h * h / twoSigmaSq);
        switch (kind) {
        case Kind::Gaussian:
            k(0, i) = g;
            divisor += g;
            break;
        case Kind::FirstDerivative:
            k(0, i) = -h * g;
            // Scales the response to the ramp h to -1.
            divisor += h * h * g;
            break;
        case Kind::SecondDerivative:
            // Normalised so that the kernel turns the parabola x^2 / 2 into 1.
            k(0, i) = g * (1.0f - h * h / sigmaSq);
            divisor += 0.5f * h * h * g * (1.0f - h * h / sigmaSq);
            break;
        }
    }
    if (divisor == 0.0f || !std::isfinite(divisor))
        return false;
    k /= divisor;
    m_coefficients = k;
    m_anchor = r;
    return true;
}

}  // namespace pvx
