#include "AutoContrast.h"

#include <algorithm>
#include <array>
#include <vector>

namespace rawtone {

namespace {

constexpr int kBins = 200;

// The 201 edges of even bins over [0, range): the first range mod 200 bins
// are one wider than the others.
std::array<uint64_t, kBins + 1> Edges(uint64_t range)
{
    std::array<uint64_t, kBins + 1> e{};
    const uint64_t width = range / kBins, wider = range % kBins;
    for (int k = 1; k <= kBins; ++k)
        e[k] = e[k - 1] + width + (static_cast<uint64_t>(k) <= wider ? 1 : 0);
    return e;
}

}  // namespace

int FindAutoContrastPoints(const SampleRegion& r, int bits, Points previous, Points* out)
{
    const int c = r.channels;
    if (c != 1 && c != 3 && c != 4)
        return -1;
    const uint64_t range = uint64_t{1} << std::clamp(bits, 1, 31);
    const auto e = Edges(range);
    // Bin of every 16-bit sample; samples outside the range count nowhere.
    std::vector<int16_t> binOf(65536, -1);
    for (int k = 0, v = 0; k < kBins && v < 65536; ++k)
        for (; static_cast<uint64_t>(v) < e[k + 1] && v < 65536; ++v)
            binOf[v] = static_cast<int16_t>(k);

    std::vector<std::array<uint64_t, kBins>> histograms(static_cast<size_t>(c));
    for (auto& h : histograms)
        h.fill(0);
    for (int y = 0; y < r.rows; ++y) {
        const uint16_t* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(r.source) +
                                                                static_cast<ptrdiff_t>(y) * r.sourceStride);
        for (int x = 0; x < r.rowSamples; ++x) {
            const int bin = binOf[row[x]];
            if (bin >= 0)
                ++histograms[static_cast<size_t>(x % c)][static_cast<size_t>(bin)];
        }
    }
    const double pixels = static_cast<double>(r.rows) * static_cast<double>(r.rowSamples / c);
    const auto weight = [&](int k) {
        if (c == 1)
            return static_cast<double>(histograms[0][k]);
        return 0.299 * histograms[0][k] + 0.587 * histograms[1][k] + 0.114 * histograms[2][k];
    };
    Points p = previous;
    double sum = 0.0;
    for (int k = 0; k < kBins; ++k) {
        sum += weight(k);
        if (sum >= 0.01 * pixels) {
            p.black = static_cast<double>(e[k + 1]) / static_cast<double>(range);
            break;
        }
    }
    sum = 0.0;
    for (int k = kBins - 1; k >= 0; --k) {
        sum += weight(k);
        if (sum >= 0.005 * pixels) {
            p.white = static_cast<double>(e[k]) / static_cast<double>(range);
            break;
        }
    }
    const auto clamped = [](double black, double white) {
        return Points{std::clamp(black, 0.01, 0.7), std::clamp(white, 0.4, 1.0)};
    };
    const Points found = p;
    p = clamped(found.black, found.white);
    // Pixels that crowd into a few bins can leave the black point's upper
    // edge above the white point's lower edge even after the clamping; the
    // ramp would then invert the picture (dark pixels shown bright), so the
    // two edges change places before they are clamped.
    if (p.black > p.white)
        p = clamped(std::min(found.black, found.white), std::max(found.black, found.white));
    if (p.white <= p.black) {
        const double bin = 1.0 / kBins;
        p.white = std::min(1.0, p.black + bin);
        p.black = std::min(p.black, p.white - bin);
    }
    *out = p;
    return 0;
}

}  // namespace rawtone
