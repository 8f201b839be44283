#include "solids/SectionChains.h"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr double cMatch = 1e-9;

bool matches(const Vector2& p, const Vector2& q)
{
    return std::fabs(p.x - q.x) < cMatch && std::fabs(p.y - q.y) < cMatch;
}

}  // namespace

SectionChains::SectionChains(OList& source) : source_(source)
{
    double extent = 0;
    entries_.reserve(std::size_t(std::max(source.count, 0)));
    for (SL::KelpItem* it = source.first; it; it = it->next) {
        Otrezok* s = static_cast<Otrezok*>(it);
        entries_.push_back(Entry{s, s->a, s->b, true});
        for (double c : {s->a.x, s->a.y, s->b.x, s->b.y})
            extent = std::max(extent, std::fabs(c));
    }
    // Cells far wider than the match distance, so that the points matching a point lie
    // in at most two cells along each axis (nearly always in its own cell alone: a point
    // within the match distance of a cell's side is rare), and coarse enough for their
    // numbers to fit in 32 bits. The ends of a section's segments lie much farther apart
    // than a cell is wide.
    cell_ = std::max(256 * cMatch, extent * 1e-9);
    perCell_ = 1 / cell_;
    highest_ = long(entries_.size()) - 1;
}

std::int64_t SectionChains::index(double x) const
{
    // A point that is not finite matches nothing; any cell will do. The floor by a cast,
    // which spares the call.
    const double t = x * perCell_;
    if (!(std::fabs(t) < 5e9))
        return 0;
    std::int64_t q = std::int64_t(t);
    if (double(q) > t)
        --q;
    return q < 4000000000 && q > -4000000000 ? q : 0;
}

std::uint64_t SectionChains::key(std::int64_t ix, std::int64_t iy)
{
    return (std::uint64_t(std::uint32_t(ix)) << 32) | std::uint32_t(iy);
}

std::uint64_t SectionChains::bucket(std::uint64_t key, std::uint64_t mask)
{
    // A multiplicative hash: neighbouring cells land in unrelated buckets.
    return ((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

void SectionChains::build(Cells& cells, bool starts)
{
    // Buckets by counting: no sort, and each bucket lists its entries in list order.
    std::uint64_t size = 1;
    while (size < 2 * entries_.size())
        size *= 2;
    cells.mask = size - 1;
    cells.first.assign(size + 1, 0);
    std::vector<std::uint64_t> of(entries_.size());
    for (unsigned k = 0; k < entries_.size(); ++k) {
        const Vector2& p = starts ? entries_[k].a : entries_[k].b;
        of[k] = bucket(key(index(p.x), index(p.y)), cells.mask);
        ++cells.first[of[k] + 1];
    }
    for (std::uint64_t b = 0; b < size; ++b)
        cells.first[b + 1] += cells.first[b];
    cells.entries.resize(entries_.size());
    std::vector<unsigned> fill(cells.first.begin(), cells.first.end() - 1);
    for (unsigned k = 0; k < entries_.size(); ++k)
        cells.entries[fill[of[k]]++] = k;
}

long SectionChains::firstMatch(const Vector2& e, const Vector2& s)
{
    long best = -1;
    auto consider = [&](unsigned k, const Vector2& p, bool start) {
        const Entry& en = entries_[k];
        // The ends of a segment still waiting are those indexed: chaining snaps only the
        // segments it takes.
        if (en.alive && (best < 0 || long(k) < best) && matches(start ? en.a : en.b, p))
            best = long(k);
    };
    // A section often lists its segments nearly in chain order, and then a scan in
    // list order finds each continuation at once: the grid is built only when the scans
    // have cost a few passes over the whole section.
    if (!indexed_ && (highest_ - long(lowest_) < long(cScan) || scanned_ < 4 * entries_.size())) {
        for (long k = long(lowest_); k <= highest_ && best < 0; ++k) {
            ++scanned_;
            consider(unsigned(k), e, true);
            consider(unsigned(k), s, false);
        }
        return best;
    }
    if (!indexed_) {
        build(starts_, true);
        build(ends_, false);
        indexed_ = true;
    }
    auto look = [&](const Cells& cells, const Vector2& p, bool start) {
        const double m = 2 * cMatch;
        const std::int64_t x0 = index(p.x - m), x1 = index(p.x + m), y0 = index(p.y - m), y1 = index(p.y + m);
        if (x0 == x1 && y0 == y1) {
            const std::uint64_t b = bucket(key(x0, y0), cells.mask);
            for (unsigned i = cells.first[b]; i < cells.first[b + 1]; ++i)
                consider(cells.entries[i], p, start);
            return;
        }
        for (std::int64_t ix = x0; ix <= x1; ++ix)
            for (std::int64_t iy = y0; iy <= y1; ++iy) {
                const std::uint64_t b = bucket(key(ix, iy), cells.mask);
                for (unsigned i = cells.first[b]; i < cells.first[b + 1]; ++i)
                    consider(cells.entries[i], p, start);
            }
    };
    look(starts_, e, true);
    look(ends_, s, false);
    return best;
}

void SectionChains::take(unsigned k)
{
    entries_[k].alive = false;
    while (lowest_ < entries_.size() && !entries_[lowest_].alive)
        ++lowest_;
    while (highest_ >= 0 && !entries_[std::size_t(highest_)].alive)
        --highest_;
}

void SectionChains::moveTo(unsigned k, OList& contour, bool toFront)
{
    take(k);
    source_.current = entries_[k].segment;
    if (toFront) {
        contour.toFirst();
        source_.moveCurrentBefore(contour);
    } else {
        source_.moveCurrentToEnd(contour);
    }
}

void SectionChains::next(OList& Z)
{
    Z.clear();
    for (;;) {
        if (lowest_ >= entries_.size())
            return;
        moveTo(lowest_, Z, false);
        Vector2 s = Z.top()->a, e = Z.top()->b;
        for (;;) {
            if (lowest_ >= entries_.size())
                break;
            const long k = firstMatch(e, s);
            if (k < 0) {
                // Nothing continues the chain: a chain of one segment is dropped and the
                // last segment of the list starts a new one.
                if (Z.count >= 2)
                    break;
                clean_ = false;
                Z.clear();
                const unsigned last = unsigned(highest_);
                moveTo(last, Z, false);
                s = Z.top()->a;
                e = Z.top()->b;
                continue;
            }
            Otrezok* g = entries_[std::size_t(k)].segment;
            if (matches(g->a, e)) {
                g->a = e;
                e = g->b;
                moveTo(unsigned(k), Z, false);
                if (matches(e, s))
                    break;
            } else {
                g->b = s;
                s = g->a;
                moveTo(unsigned(k), Z, true);
            }
        }
        if (matches(e, s)) {
            Z.bottom()->b = s;
            return;
        }
        clean_ = false;
        if (Z.count >= 2) {
            Z.append(new Otrezok(e, s));
            return;
        }
        Z.clear();
    }
}

}  // namespace vel
