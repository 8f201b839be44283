// The medial-axis walk of the largest inscribed circle and the scale walk of the
// largest inscribed copy, on a long staircase corridor whose axis splits the chain of
// sites once per step: the walks must not need a stack that grows with the number of
// sites, so they run here on a thread with a 1 MB stack.
#include "FacetMath/fitting/MaxCircleInPolygon.h"
#include "FacetMath/fitting/MaxPolygonNR.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace vel;

namespace {

// A corridor of the given number of steps, counter-clockwise: the lower staircase goes
// up to the right, the upper one is the same staircase moved up and to the left.
std::vector<Vector2> staircase(unsigned steps)
{
    std::vector<Vector2> lower = {{0, 0}};
    for (unsigned i = 1; i <= steps; ++i) {
        lower.emplace_back(i, i - 1.0);
        lower.emplace_back(i, double(i));
    }
    std::vector<Vector2> p = lower;
    for (auto it = lower.rbegin(); it != lower.rend(); ++it)
        p.push_back(*it + Vector2(-0.4, 0.4));
    return p;
}

// Runs job on a thread whose stack is 1 MB.
void onSmallStack(const std::function<void()>& job)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 1 << 20), 0);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&job)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// Distance from p to the polygon's boundary.
double boundaryDistance(const std::vector<Vector2>& poly, const Vector2& p)
{
    double best = 1e300;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector2 a = poly[i], b = poly[(i + 1) % poly.size()], d = b - a;
        double t = std::max(0.0, std::min(1.0, ((p - a) * d) / d.qmod()));
        best = std::min(best, (a + d * t - p).length());
    }
    return best;
}

bool inside(const std::vector<Vector2>& poly, const Vector2& p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < poly[j].x + (p.y - poly[j].y) * (poly[i].x - poly[j].x) / (poly[i].y - poly[j].y))
            in = !in;
    return in;
}

TEST(DeepWalks, LongCorridorsOnASmallStack)
{
    // The widest place of a corridor does not depend on its length: a short one,
    // checked against a grid of centres, gives what the long one must give.
    const std::vector<Vector2> shortOne = staircase(3);
    const Def<Circle2> ref = maxCircleInPolygon(PolygonRef(shortOne.data(), unsigned(shortOne.size())));
    ASSERT_TRUE(ref);
    EXPECT_NEAR(boundaryDistance(shortOne, ref.value.o), ref.value.r, 1e-12);
    double grid = 0;
    for (double x = -0.5; x <= 3.5; x += 0.01)
        for (double y = -0.5; y <= 3.5; y += 0.01) {
            const Vector2 c(x, y);
            if (!inside(shortOne, c))
                continue;
            grid = std::max(grid, boundaryDistance(shortOne, c));
        }
    EXPECT_GE(ref.value.r, grid - 1e-12);
    EXPECT_LE(ref.value.r, grid + 0.01);

    const std::vector<Vector2> square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Def<Conform2> refCopy = maxConvexPolygonInPolygonNR(PolygonRef(shortOne.data(), unsigned(shortOne.size())),
                                                              PolygonRef(square.data(), unsigned(square.size())));
    ASSERT_TRUE(refCopy);

    for (unsigned steps : {1500u}) {
        const std::vector<Vector2> corridor = staircase(steps);
        const PolygonRef polygon(corridor.data(), unsigned(corridor.size()));
        Def<Circle2> circle;
        Def<Conform2> copy;
        onSmallStack([&] {
            circle = maxCircleInPolygon(polygon);
            copy = maxConvexPolygonInPolygonNR(polygon, PolygonRef(square.data(), unsigned(square.size())));
        });
        ASSERT_TRUE(circle) << steps;
        EXPECT_NEAR(circle.value.r, ref.value.r, 1e-12) << steps;
        EXPECT_NEAR(boundaryDistance(corridor, circle.value.o), circle.value.r, 1e-12) << steps;
        ASSERT_TRUE(copy) << steps;
        EXPECT_NEAR(copy.value.scale, refCopy.value.scale, 1e-12) << steps;
    }
}

}  // namespace
