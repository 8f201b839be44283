#include "DistanceField.h"

#include "LowPriorityArena.h"
#include "ScanError.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

namespace inclusionscan {

namespace {

// Lines are transformed a block at a time: neighbouring lines lie side by
// side in memory, so a block's gather reads whole cache lines.
constexpr std::size_t kBlock = 16;

// The parabolas that make up the lower envelope of one line, in the order of
// their sites; start[k] is the first position at which parabola k is lowest.
struct Envelope {
    explicit Envelope(int n) : site(n), start(n), value(n), block(kBlock * static_cast<std::size_t>(n)) {}
    std::vector<std::int64_t> site;
    std::vector<std::int64_t> start;
    std::vector<std::int64_t> value;
    std::vector<std::uint32_t> block;
};

// f[q] for q < n becomes min over sites q' of f[q'] + (q - q')^2, capped at
// reach + 1. Only entries within reach are sites: one beyond it cannot bring
// any position within reach, so leaving it out changes no exact value.
void LowerEnvelope(std::uint32_t* f, int n, std::uint32_t reach, Envelope& e)
{
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (f[q] > reach)
            continue;
        const std::int64_t u = q, fu = f[q];
        // The parabola of u is not above that of an earlier site i exactly
        // from p >= (u^2 - i^2 + fu - fi) / (2 (u - i)) on. One that the new
        // parabola undercuts from its own start on is nowhere lowest any more.
        std::int64_t numerator = 0, denominator = 1;
        while (k >= 0) {
            const std::int64_t i = e.site[k];
            numerator = u * u - i * i + fu - e.value[k];
            denominator = 2 * (u - i);
            if (numerator > e.start[k] * denominator)
                break;
            --k;
        }
        // Past the loop the numerator is positive, so the ceiling is plain.
        const std::int64_t start = k < 0 ? 0 : (numerator + denominator - 1) / denominator;
        if (start >= n)
            continue;
        ++k;
        e.site[k] = u;
        e.start[k] = start;
        e.value[k] = fu;
    }
    const std::int64_t beyond = static_cast<std::int64_t>(reach) + 1;
    if (k < 0) {
        std::fill(f, f + n, static_cast<std::uint32_t>(beyond));
        return;
    }
    for (int p = 0, j = 0; p < n; ++p) {
        while (j < k && e.start[j + 1] <= p)
            ++j;
        const std::int64_t d = p - e.site[j];
        f[p] = static_cast<std::uint32_t>(std::min(e.value[j] + d * d, beyond));
    }
}

// The lower envelopes of `lines` lines of n entries each, entry i of line l
// at base[i * stride + l].
void LowerEnvelopes(std::uint32_t* base, std::size_t lines, std::size_t stride, int n, std::uint32_t reach, Envelope& e)
{
    const std::size_t length = static_cast<std::size_t>(n);
    for (std::size_t first = 0; first < lines; first += kBlock) {
        const std::size_t width = std::min(kBlock, lines - first);
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint32_t* entries = base + i * stride + first;
            for (std::size_t l = 0; l < width; ++l)
                e.block[l * length + i] = entries[l];
        }
        for (std::size_t l = 0; l < width; ++l)
            LowerEnvelope(e.block.data() + l * length, n, reach, e);
        for (std::size_t i = 0; i < length; ++i) {
            std::uint32_t* entries = base + i * stride + first;
            for (std::size_t l = 0; l < width; ++l)
                entries[l] = e.block[l * length + i];
        }
    }
}

// The squared distance along the row to its nearest site, capped.
void RowDistances(const std::uint8_t* voxels, int n, bool zeroSites, std::uint32_t reach, std::uint32_t* out)
{
    const std::int64_t beyond = static_cast<std::int64_t>(reach) + 1;
    const auto squared = [&](std::int64_t d) { return static_cast<std::uint32_t>(std::min(d * d, beyond)); };
    int last = -1;
    for (int x = 0; x < n; ++x) {
        if ((voxels[x] == 0) == zeroSites)
            last = x;
        out[x] = last < 0 ? static_cast<std::uint32_t>(beyond) : squared(x - last);
    }
    last = -1;
    for (int x = n - 1; x >= 0; --x) {
        if ((voxels[x] == 0) == zeroSites)
            last = x;
        if (last >= 0)
            out[x] = std::min(out[x], squared(last - x));
    }
}

}  // namespace

CDistanceField::CDistanceField(const std::vector<cv::Mat>& slices, bool zeroSites, std::uint32_t reach) : m_reach(reach)
{
    if (reach > Farthest())
        INCLUSIONSCAN_THROW("CDistanceField - the reach is beyond the field's range");
    m_slices = static_cast<int>(slices.size());
    if (m_slices == 0)
        return;
    m_rows = slices[0].rows;
    m_columns = slices[0].cols;
    const std::size_t X = static_cast<std::size_t>(m_columns), Y = static_cast<std::size_t>(m_rows);
    const std::size_t count = X * Y * static_cast<std::size_t>(m_slices);
    if (count == 0)
        return;
    m_squared.reset(new std::uint32_t[count]);
    RunInScanArena([&] {
        // Along the rows, then along the columns of each slice.
        tbb::parallel_for(tbb::blocked_range<int>(0, m_slices), [&](const tbb::blocked_range<int>& range) {
            Envelope e(m_rows);
            for (int z = range.begin(); z != range.end(); ++z) {
                std::uint32_t* slice = m_squared.get() + static_cast<std::size_t>(z) * X * Y;
                for (int y = 0; y < m_rows; ++y)
                    RowDistances(slices[z].ptr<std::uint8_t>(y), m_columns, zeroSites, reach, slice + y * X);
                LowerEnvelopes(slice, X, X, m_rows, reach, e);
            }
        });
        // Across the slices, one row of lines at a time.
        tbb::parallel_for(tbb::blocked_range<int>(0, m_rows), [&](const tbb::blocked_range<int>& range) {
            Envelope e(m_slices);
            for (int y = range.begin(); y != range.end(); ++y)
                LowerEnvelopes(m_squared.get() + static_cast<std::size_t>(y) * X, X, X * Y, m_slices, reach, e);
        });
    });
}

}  // namespace inclusionscan
