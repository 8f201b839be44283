// The indexed chaining of section segments against extractContour, the plain scan it
// must reproduce exactly: same contours in the same order, same snapped ends, same
// segments left over, on soups of loops, open chains, lone segments and ends that
// match only within the tolerance.
#include "solids/SectionChains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace vel;

namespace {

struct Soup {
    std::string name;
    std::vector<Segment2> segments;
};

std::vector<Segment2> polygonLoop(const Vector2& c, double r, unsigned n, double jitter, std::mt19937& rng)
{
    std::uniform_real_distribution<double> j(-jitter, jitter);
    std::vector<Vector2> p;
    for (unsigned i = 0; i < n; ++i)
        p.emplace_back(c.x + r * std::cos(2 * M_PI * i / n), c.y + r * std::sin(2 * M_PI * i / n));
    std::vector<Segment2> s;
    for (unsigned i = 0; i < n; ++i) {
        // Each end moved a little on its own: the loop closes only within the tolerance.
        const Vector2 a = p[i] + Vector2(j(rng), j(rng)), b = p[(i + 1) % n] + Vector2(j(rng), j(rng));
        s.emplace_back(a, b);
    }
    return s;
}

std::vector<Soup> soups()
{
    std::mt19937 rng(77);
    std::vector<Soup> out;
    for (unsigned loops : {1u, 5u, 40u}) {
        for (double jitter : {0.0, 3e-10}) {
            Soup s{"loops " + std::to_string(loops) + (jitter > 0 ? " jittered" : ""), {}};
            for (unsigned l = 0; l < loops; ++l) {
                auto loop = polygonLoop(Vector2(l * 3.0, (l % 7) * 2.0), 1.0, 5 + l % 30, jitter, rng);
                s.segments.insert(s.segments.end(), loop.begin(), loop.end());
            }
            std::shuffle(s.segments.begin(), s.segments.end(), rng);
            out.push_back(s);
        }
    }
    {
        // Loops listed in chain order, as the sections of a solid whose faces are listed
        // by neighbourhood come, some of them jittered.
        Soup s{"loops in chain order", {}};
        for (unsigned l = 0; l < 40; ++l) {
            auto loop = polygonLoop(Vector2(l * 3.0, (l % 7) * 2.0), 1.0, 5 + l % 30, l % 2 ? 3e-10 : 0.0, rng);
            s.segments.insert(s.segments.end(), loop.begin(), loop.end());
        }
        out.push_back(s);
    }
    {
        // Loops with pieces missing (open chains), lone segments, reversed pieces and
        // repeated segments.
        Soup s{"broken", {}};
        for (unsigned l = 0; l < 30; ++l) {
            auto loop = polygonLoop(Vector2((l % 6) * 2.5, (l / 6) * 2.5), 1.0, 8 + l % 11, 0, rng);
            if (l % 3 == 0)
                loop.erase(loop.begin() + 2);
            if (l % 4 == 1)
                loop.erase(loop.begin() + 1, loop.begin() + 4);
            if (l % 5 == 2)
                std::swap(loop[0].a, loop[0].b);
            if (l % 7 == 3)
                loop.push_back(loop[3]);
            s.segments.insert(s.segments.end(), loop.begin(), loop.end());
        }
        std::uniform_real_distribution<double> u(-5, 20);
        for (int i = 0; i < 20; ++i)
            s.segments.emplace_back(Vector2(u(rng), u(rng)), Vector2(u(rng), u(rng)));
        std::shuffle(s.segments.begin(), s.segments.end(), rng);
        out.push_back(s);
    }
    {
        // Many loops through one point (a star of triangles), so that a cell holds many
        // ends, and far coordinates.
        Soup s{"star and far", {}};
        for (int k = 0; k < 50; ++k) {
            const double a = 2 * M_PI * k / 50, b = 2 * M_PI * (k + 0.5) / 50;
            const Vector2 o(0, 0), p(std::cos(a), std::sin(a)), q(std::cos(b), std::sin(b));
            s.segments.insert(s.segments.end(), {Segment2(o, p), Segment2(p, q), Segment2(q, o)});
        }
        auto far = polygonLoop(Vector2(1e6, -3e6), 10, 60, 0, rng);
        s.segments.insert(s.segments.end(), far.begin(), far.end());
        std::shuffle(s.segments.begin(), s.segments.end(), rng);
        out.push_back(s);
    }
    return out;
}

void fill(OList& list, const std::vector<Segment2>& segments)
{
    for (const Segment2& s : segments)
        list.append(new Otrezok(s.a, s.b));
}

std::vector<Segment2> contents(const OList& list)
{
    std::vector<Segment2> out;
    for (const SL::KelpItem* it = list.first; it; it = it->next)
        out.push_back(*static_cast<const Otrezok*>(it));
    return out;
}

bool same(const std::vector<Segment2>& x, const std::vector<Segment2>& y)
{
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].a.x != y[i].a.x || x[i].a.y != y[i].a.y || x[i].b.x != y[i].b.x || x[i].b.y != y[i].b.y)
            return false;
    return true;
}

TEST(SectionChains, ChainsExactlyAsTheScan)
{
    for (const Soup& soup : soups()) {
        OList plain, indexed;
        fill(plain, soup.segments);
        fill(indexed, soup.segments);
        SectionChains chains(indexed);
        unsigned contours = 0;
        while (plain.first || indexed.first) {
            OList a, b;
            extractContour(plain, a);
            chains.next(b);
            ASSERT_TRUE(same(contents(a), contents(b))) << soup.name << " contour " << contours;
            ASSERT_TRUE(same(contents(plain), contents(indexed))) << soup.name << " left after " << contours;
            ++contours;
        }
        EXPECT_GT(contours, 0u) << soup.name;
    }
}

// One chainer started afresh on section after section, as the intersection keeps it:
// each section chains exactly as with a chainer of its own.
TEST(SectionChains, OneChainerServesSectionAfterSection)
{
    SectionChains chains;
    for (int round = 0; round < 2; ++round)
        for (const Soup& soup : soups()) {
            OList plain, indexed;
            fill(plain, soup.segments);
            fill(indexed, soup.segments);
            chains.start(indexed);
            unsigned contours = 0;
            while (plain.first || indexed.first) {
                OList a, b;
                extractContour(plain, a);
                chains.next(b);
                ASSERT_TRUE(same(contents(a), contents(b)))
                    << soup.name << " round " << round << " contour " << contours;
                ASSERT_TRUE(same(contents(plain), contents(indexed))) << soup.name << " left after " << contours;
                ++contours;
            }
        }
}

}  // namespace
