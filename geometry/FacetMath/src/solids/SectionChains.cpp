#include "solids/SectionChains.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vel {
namespace {

constexpr double cMatch = 1e-9;

bool matches(const Vector2& p, const Vector2& q)
{
    return std::fabs(p.x - q.x) < cMatch && std::fabs(p.y - q.y) < cMatch;
}

}  // namespace

SectionChains::SectionChains(OList& source) { start(source); }

void SectionChains::start(OList& source)
{
    source_ = &source;
    indexed_ = false;
    clean_ = true;
    scanned_ = 0;
    searches_ = 0;
    forward_ = backward_ = Found{};
    lowest_ = 0;
    double extent = 0;
    entries_.clear();
    entries_.reserve(std::size_t(std::max(source.count, 0)));
    for (SL::KelpItem* it = source.first; it; it = it->next) {
        Otrezok* s = static_cast<Otrezok*>(it);
        entries_.push_back(Entry{s, s->a, s->b, true});
        extent = std::max(extent, std::fabs(s->a.x));
        extent = std::max(extent, std::fabs(s->a.y));
        extent = std::max(extent, std::fabs(s->b.x));
        extent = std::max(extent, std::fabs(s->b.y));
    }
    // Cells far wider than the match distance, so that the points matching a point lie
    // in at most two cells along each axis (nearly always in its own cell alone: a point
    // within the match distance of a cell's side is rare), and coarse enough for their
    // numbers to fit in 32 bits. The ends of a section's segments lie much farther apart
    // than a cell is wide.
    cell_ = std::max(256 * cMatch, extent * 1e-9);
    perCell_ = 1 / cell_;
    // The margin of the search (twice the match distance) in cells, doubled against the
    // rounding of a point's place in its cell.
    inner_ = 4 * cMatch * perCell_;
    highest_ = long(entries_.size()) - 1;
    alive_ = entries_.size();
}

void SectionChains::build()
{
    // Each bucket chains its entries from the first in a table of heads; the cells of
    // the two ends are found once for both tables, which have one size.
    std::uint64_t size = 1;
    while (size < 2 * entries_.size())
        size *= 2;
    const std::uint64_t mask = size - 1;
    for (Cells* cells : {&starts_, &ends_}) {
        cells->mask = mask;
        // Every head empty: cNone is all ones in every byte.
        cells->head.resize(size);
        std::memset(cells->head.data(), 0xFF, size * sizeof(unsigned));
        cells->next.resize(entries_.size());
    }
    // From the last entry down, so that every chain runs in rising order.
    for (unsigned k = unsigned(entries_.size()); k-- > 0;) {
        const Entry& en = entries_[k];
        const std::uint64_t a = bucket(key(index(en.a.x), index(en.a.y)), mask);
        const std::uint64_t b = bucket(key(index(en.b.x), index(en.b.y)), mask);
        starts_.next[k] = starts_.head[a];
        starts_.head[a] = k;
        ends_.next[k] = ends_.head[b];
        ends_.head[b] = k;
    }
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
    // have cost a few passes over the whole section, or when they take far more than a
    // few entries a search (a section listed in no order of its chains).
    ++searches_;
    if (!indexed_)
        settle();
    if (!indexed_ && (highest_ - long(lowest_) < long(cScan) ||
                      (scanned_ < 4 * entries_.size() && scanned_ <= 8 * searches_ + 64))) {
        for (long k = long(lowest_); k <= highest_ && best < 0; ++k) {
            ++scanned_;
            consider(unsigned(k), e, true);
            consider(unsigned(k), s, false);
        }
        return best;
    }
    if (!indexed_) {
        build();
        indexed_ = true;
    }
    auto scan = [&](const Cells& cells, std::uint64_t b, const Vector2& p, bool start) {
        for (unsigned k = cells.head[b]; k != cNone; k = cells.next[k])
            consider(k, p, start);
    };
    // The first entry of one table matching p, into best.
    auto look = [&](const Cells& cells, const Vector2& p, bool start) {
        // Nearly always every point within the match distance of p lies in p's own cell:
        // p lies well inside it, farther from its sides than the rounding can move.
        const double tx = p.x * perCell_, ty = p.y * perCell_;
        if (std::fabs(tx) < 1e9 && std::fabs(ty) < 1e9) {
            const std::int64_t ix = floorOf(tx), iy = floorOf(ty);
            const double rx = tx - double(ix), ry = ty - double(iy);
            if (rx > inner_ && rx < 1 - inner_ && ry > inner_ && ry < 1 - inner_) {
                scan(cells, bucket(key(ix, iy), cells.mask), p, start);
                return;
            }
        }
        const double m = 2 * cMatch;
        const std::int64_t x0 = index(p.x - m), x1 = index(p.x + m), y0 = index(p.y - m), y1 = index(p.y + m);
        for (std::int64_t ix = x0; ix <= x1; ++ix)
            for (std::int64_t iy = y0; iy <= y1; ++iy)
                scan(cells, bucket(key(ix, iy), cells.mask), p, start);
    };
    // Each end of the chain keeps its first match while that end stays and the match
    // waits: entries are only ever taken, so no earlier one can come to match it. A step
    // moves one end, and only that end is looked up again.
    auto first = [&](const Cells& cells, const Vector2& p, bool start, Found& found) {
        if (!(found.at >= -1 && found.p.x == p.x && found.p.y == p.y &&
              (found.at < 0 || entries_[std::size_t(found.at)].alive))) {
            best = -1;
            look(cells, p, start);
            found = Found{p, best};
        }
        return found.at;
    };
    const long atE = first(starts_, e, true, forward_), atS = first(ends_, s, false, backward_);
    return atE < 0 ? atS : atS < 0 ? atE : std::min(atE, atS);
}

void SectionChains::take(unsigned k)
{
    entries_[k].alive = false;
    --alive_;
}

void SectionChains::settle()
{
    while (lowest_ < entries_.size() && !entries_[lowest_].alive)
        ++lowest_;
    while (highest_ >= 0 && !entries_[std::size_t(highest_)].alive)
        --highest_;
}

void SectionChains::moveTo(unsigned k, OList& contour, bool toFront)
{
    take(k);
    source_->current = entries_[k].segment;
    if (toFront) {
        contour.toFirst();
        source_->moveCurrentBefore(contour);
    } else {
        source_->moveCurrentToEnd(contour);
    }
}

void SectionChains::next(OList& Z)
{
    Z.clear();
    for (;;) {
        if (alive_ == 0)
            return;
        settle();
        moveTo(lowest_, Z, false);
        Vector2 s = Z.top()->a, e = Z.top()->b;
        for (;;) {
            if (alive_ == 0)
                break;
            const long k = firstMatch(e, s);
            if (k < 0) {
                // Nothing continues the chain: a chain of one segment is dropped and the
                // last segment of the list starts a new one.
                if (Z.count >= 2)
                    break;
                clean_ = false;
                Z.clear();
                settle();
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
