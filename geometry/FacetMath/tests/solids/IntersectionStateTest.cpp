// The intersection of solids followed step by step: the phases each step leaves, what the
// two passes and the merge of coplanar faces hold between them, and how a face's welded
// loop is written.
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronIntersection.h"
#include "solids/IntersectionState.h"
#include "solids/WorkPolyhedron.h"

#include <gtest/gtest.h>

#include "SolidFixtures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using solidtest::box;
using vel::Plane3;
using vel::Vector3;
using vel::VelPolyhedron;
using vel::intersection::Gran;
using vel::intersection::IntersectionState;
using vel::intersection::intersectionStep;
using vel::intersection::PointWeld;

VelPolyhedron octahedron(const Vector3& centre, double r)
{
    VelPolyhedron p;
    vel::makeOctahedron(p, r);
    vel::translate(p, centre);
    return p;
}

// The phases the steps start in, as runs "phase×steps", and whether only the last step
// reported the end.
std::string phaseRuns(IntersectionState& s, bool& endOnlyAtLast)
{
    std::string runs;
    int last = 0, steps = 0;
    endOnlyAtLast = true;
    for (int guard = 0; guard < 100000; ++guard) {
        if (s.phase != last) {
            if (steps)
                runs += std::to_string(last) + "x" + std::to_string(steps) + " ";
            last = s.phase;
            steps = 0;
        }
        ++steps;
        if (intersectionStep(s)) {
            runs += std::to_string(last) + "x" + std::to_string(steps);
            return runs;
        }
    }
    endOnlyAtLast = false;
    return runs;
}

bool holdsPlane(const std::vector<Gran>& faces, const Plane3& P)
{
    for (const Gran& g : faces)
        if (g.plane == P)
            return true;
    return false;
}

TEST(IntersectionState, PhasesRunInOrderAndEndAsTheInputsAsk)
{
    const VelPolyhedron unit = box({0, 0, 0}, {1, 1, 1}), none;
    struct Case {
        const char* name;
        VelPolyhedron a, b;
        const char* runs;
        unsigned resultFaces;
    };
    const std::vector<Case> cases = {
        // Six faces a pass, six faces written (the seventh step of phase 6 finds the list empty).
        {"half overlap", unit, box({0.5, 0, 0}, {1.5, 1, 1}), "1x6 2x1 3x6 4x1 5x1 6x7 7x1 8x1", 6},
        // No chord survives: both lists stay empty and the merge ends the work.
        {"disjoint", unit, box({2, 0, 0}, {3, 1, 1}), "1x6 2x1 3x6 4x1 9x1", 0},
        // b touches a's top only with its lowest vertex, from the outside.
        {"touching from outside", unit, octahedron({0.5, 0.5, 1.5}, 0.5), "1x8 2x1 3x6 4x1 9x1", 0},
        // An input without faces ends the first step, the result empty.
        {"first without faces", none, unit, "1x1", 0},
        {"second without faces", unit, none, "1x1", 0},
    };
    for (const Case& c : cases) {
        IntersectionState s(c.a, c.b);
        bool endOnlyAtLast = false;
        EXPECT_EQ(phaseRuns(s, endOnlyAtLast), c.runs) << c.name;
        EXPECT_TRUE(endOnlyAtLast) << c.name;
        EXPECT_EQ(s.result.nFaces, c.resultFaces) << c.name;
        VelPolyhedron out;
        ASSERT_TRUE(vel::intersectPolyhedrons(c.a, c.b, out)) << c.name;
        EXPECT_EQ(out.nFaces, c.resultFaces) << c.name;
        if (!c.resultFaces) {
            EXPECT_EQ(out.nVertexes + out.nEdges, 0u) << c.name;
        }
    }
}

// Steps until the state starts the given phase.
void stepTo(IntersectionState& s, int phase)
{
    for (int guard = 0; s.phase != phase && guard < 100000; ++guard)
        ASSERT_EQ(intersectionStep(s), 0) << "ended before phase " << phase;
    ASSERT_EQ(s.phase, phase);
}

TEST(IntersectionState, EachPassGivesItsOwnFacesAndTheMergeLeavesSharedOnesOnce)
{
    // a = [0, 1]^3, b = [0.5, 1.5] x [0, 1]^2: the face x = 0.5 comes from b's pass, x = 1
    // from a's; the faces in y = 0, y = 1, z = 0 and z = 1 come from both passes.
    const VelPolyhedron a = box({0, 0, 0}, {1, 1, 1}), b = box({0.5, 0, 0}, {1.5, 1, 1});
    IntersectionState s(a, b);
    // The cut gives its segments back to the pool and the second pass takes them from
    // there: the pool ends smaller than the first pass's spares and the second pass's
    // (the first pass of the swapped pair) together.
    stepTo(s, 3);
    const int firstPass = s.pool.count;
    IntersectionState swapped(b, a);
    stepTo(swapped, 2);
    EXPECT_GT(firstPass, 0);
    EXPECT_GT(swapped.pool.count, 0);
    stepTo(s, 4);
    EXPECT_LT(s.pool.count, firstPass + swapped.pool.count);
    const Plane3 lowX(Vector3(-1, 0, 0), 0.5), highX(Vector3(1, 0, 0), -1);
    EXPECT_TRUE(holdsPlane(s.parked, lowX));
    EXPECT_FALSE(holdsPlane(s.parked, highX));
    EXPECT_TRUE(holdsPlane(s.faces, highX));
    EXPECT_FALSE(holdsPlane(s.faces, lowX));
    const std::vector<Plane3> shared = {
        {Vector3(0, -1, 0), 0}, {Vector3(0, 1, 0), -1}, {Vector3(0, 0, -1), 0}, {Vector3(0, 0, 1), -1}};
    for (const Plane3& P : shared) {
        EXPECT_TRUE(holdsPlane(s.parked, P)) << P.norm.y << " " << P.norm.z;
        EXPECT_TRUE(holdsPlane(s.faces, P)) << P.norm.y << " " << P.norm.z;
    }
    EXPECT_EQ(intersectionStep(s), 0);
    EXPECT_EQ(s.phase, 5);
    EXPECT_TRUE(s.parked.empty());
    ASSERT_EQ(s.faces.size(), 6u);
    for (const Plane3& P : shared)
        EXPECT_TRUE(holdsPlane(s.faces, P));
    EXPECT_TRUE(holdsPlane(s.faces, lowX));
    EXPECT_TRUE(holdsPlane(s.faces, highX));
}

// Solids of 2k faces each search their faces through trees, and a pass cuts the faces
// near the other surface ahead of their steps, leaf by leaf: still each step of phases 1
// and 3 gives only faces of its own face, in that face's plane, and the faces given by
// both passes are the intersection's.
TEST(IntersectionState, EachStepOfAPassGivesTheFacesOfItsOwnFace)
{
    const VelPolyhedron a = solidtest::bumpySphere(32, 33, 0, Vector3(0, 0, 0)),
                        b = solidtest::bumpySphere(33, 32, 0.7, Vector3(0.35, 0.2, 0.1));
    IntersectionState s(a, b);
    std::size_t given = 0, dropped = 0;
    for (int pass : {1, 3}) {
        stepTo(s, pass);
        while (s.phase == pass) {
            const unsigned k = s.faceCounter;
            const Plane3 own = s.current->faces[k].plane;
            const std::size_t before = s.faces.size();
            ASSERT_EQ(intersectionStep(s), 0);
            for (std::size_t i = before; i < s.faces.size(); ++i)
                ASSERT_EQ(s.faces[i].plane, own) << "pass " << pass << ", face " << k;
            given += s.faces.size() - before;
            dropped += s.faces.size() == before;
        }
    }
    // After the second pass the first one's faces are parked; together they cover the
    // surface of the intersection, which the finishing repair changes only by slivers.
    EXPECT_EQ(given, s.faces.size() + s.parked.size());
    EXPECT_GT(s.faces.size(), 100u);
    EXPECT_GT(s.parked.size(), 100u);
    EXPECT_GT(dropped, 100u);
    double area = 0;
    for (const std::vector<Gran>* list : {&s.faces, &s.parked})
        for (const Gran& g : *list) {
            Vector3 twice(0, 0, 0);
            for (std::size_t j = 0; j < g.points.size(); ++j)
                twice += g.points[j] % g.points[(j + 1) % g.points.size()];
            area += 0.5 * std::fabs(twice * g.plane.norm);
        }
    VelPolyhedron out;
    ASSERT_TRUE(vel::intersectPolyhedrons(a, b, out));
    EXPECT_NEAR(area, out.surfaceArea(), 1e-6 * area);
}

TEST(IntersectionState, ASolidInsideKeepsItsFacesWholeAndTheOtherGivesNone)
{
    struct Case {
        const char* name;
        VelPolyhedron inner;
        bool untouched;  // no face of the inner solid is cut at all
    };
    // The octahedron touches every face of the box from inside with one vertex: the
    // zero-length chords there are dropped, and its faces, cut by the box's sections,
    // come back whole, their loops lifted back from the plane.
    const std::vector<Case> cases = {{"box", box({1, 1, 1}, {2, 2, 2}), true},
                                     {"touching octahedron", octahedron({1.5, 1.5, 1.5}, 1.5), false}};
    const VelPolyhedron outer = box({0, 0, 0}, {3, 3, 3});
    for (const Case& c : cases) {
        IntersectionState s(outer, c.inner);
        stepTo(s, 4);
        EXPECT_TRUE(s.faces.empty()) << c.name;
        ASSERT_EQ(s.parked.size(), c.inner.nFaces) << c.name;
        for (unsigned f = 0; f < c.inner.nFaces; ++f) {
            const vel::Face& face = c.inner.faces[f];
            const Gran& g = s.parked[f];
            EXPECT_EQ(g.plane, face.plane) << c.name << " " << f;
            ASSERT_EQ(g.points.size(), face.count) << c.name << " " << f;
            for (unsigned j = 0; j < face.count && c.untouched; ++j)
                EXPECT_EQ(g.points[j], c.inner.vertexes[face.index[j]]) << c.name << " " << f;
        }
        VelPolyhedron out;
        ASSERT_TRUE(vel::intersectPolyhedrons(outer, c.inner, out));
        EXPECT_EQ(out.nFaces, c.inner.nFaces) << c.name;
        EXPECT_NEAR(out.volume(), c.inner.volume(), 1e-12) << c.name;
    }
}

TEST(IntersectionState, IdenticalSolidsLeaveEachFaceOnce)
{
    const VelPolyhedron a = box({0, 0, 0}, {1, 1, 1});
    IntersectionState s(a, a);
    stepTo(s, 4);
    EXPECT_EQ(s.faces.size(), 6u);
    EXPECT_EQ(s.parked.size(), 6u);
    intersectionStep(s);
    ASSERT_EQ(s.faces.size(), 6u);
    for (unsigned f = 0; f < a.nFaces; ++f)
        EXPECT_TRUE(holdsPlane(s.faces, a.faces[f].plane)) << f;
}

// Phase 6 welds a face's points (within 1e-9) and drops what repeats; a face left with
// fewer than two entries keeps its record without a loop; an empty list ends the phase.
TEST(IntersectionState, WritingAFaceWeldsItsPointsAndDropsRepeats)
{
    const VelPolyhedron a = box({0, 0, 0}, {1, 1, 1});
    IntersectionState s(a, a);
    stepTo(s, 6);
    s.faces.clear();
    const Plane3 P(Vector3(0, 0, 1), 0);
    const Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0), p3(0, 1, 0), tiny(4e-10, -3e-10, 0);
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        std::vector<unsigned> loop;
    };
    // Numbers as the weld gives them: the points of the first face first.
    const std::vector<Case> cases = {
        {"square", {p0, p1, p2, p3}, {0, 1, 2, 3}},
        {"welded repeat", {p0, p1, p1 + tiny, p2, p3}, {0, 1, 2, 3}},
        {"spike", {p0, p1, p2, p1 + tiny, p3}, {0, 1, 3}},
        {"two entries", {p2, p3}, {2, 3}},
        {"one point", {p0, p0 + tiny, p0}, {}},
    };
    for (auto it = cases.rbegin(); it != cases.rend(); ++it)
        s.faces.push_back(Gran{it->points, P});
    for (const Case& c : cases) {
        EXPECT_EQ(intersectionStep(s), 0) << c.name;
        EXPECT_EQ(s.phase, 6) << c.name;
        ASSERT_FALSE(s.loops.empty()) << c.name;
        EXPECT_EQ(s.loops.back(), c.loop) << c.name;
        EXPECT_EQ(s.planes.back(), P) << c.name;
    }
    EXPECT_EQ(s.faceCounter, cases.size());
    EXPECT_EQ(intersectionStep(s), 0);
    EXPECT_EQ(s.phase, 7);
    EXPECT_EQ(intersectionStep(s), 0);
    EXPECT_EQ(s.phase, 8);
    ASSERT_EQ(s.vertexes.size(), 4u);
    EXPECT_EQ(s.vertexes[3], p3);
    EXPECT_EQ(intersectionStep(s), 1);
}

// The weld of the written faces keeps its vertexes sorted by x, a newcomer before the
// vertexes of its x: of two vertexes that both lie within 1e-9 of a point, at one x, the
// later one is taken. A vertex 1e-9 or more below in x is passed over, even exactly 1e-9.
TEST(IntersectionState, TheWeldTakesTheLatestVertexOfOneX)
{
    PointWeld weld(true);
    EXPECT_EQ(weld.find(Vector3(0, 0, 0)), 0u);
    EXPECT_EQ(weld.find(Vector3(0, 1.5e-9, 0)), 1u);
    EXPECT_EQ(weld.find(Vector3(0, 0.75e-9, 0)), 1u);
    EXPECT_EQ(weld.find(Vector3(0, -0.75e-9, 0)), 0u);
    EXPECT_EQ(weld.find(Vector3(1e-9, 0, 0)), 2u);
    EXPECT_EQ(weld.find(Vector3(0.5e-9, 0, 0)), 0u);
    EXPECT_EQ(weld.points.size(), 3u);
}

// Phase 6 pairs each face's half-edges as the face is written: the closed box leaves none
// waiting; without one of its faces, the four half-edges of its neighbours that ran back
// along it wait.
TEST(IntersectionState, WrittenFacesPairTheirHalfEdgesAsTheyGo)
{
    const VelPolyhedron a = box({0, 0, 0}, {1, 1, 1}), b = box({0.5, 0, 0}, {1.5, 1, 1});
    for (const bool dropOne : {false, true}) {
        IntersectionState s(a, b);
        stepTo(s, 6);
        std::vector<Vector3> missing;
        if (dropOne) {
            missing = s.faces.back().points;
            s.faces.pop_back();
        }
        stepTo(s, 7);
        EXPECT_EQ(s.halfEdgeTable.faces(), dropOne ? 5u : 6u);
        std::vector<std::pair<Vector3, Vector3>> waiting;
        s.halfEdgeTable.forEachWaiting([&](const vel::HalfEdgeTable::HalfEdge& e) {
            waiting.emplace_back(s.vertexIndex.points[e.from], s.vertexIndex.points[e.to]);
        });
        ASSERT_EQ(waiting.size(), missing.size()) << dropOne;
        for (std::size_t k = 0; k < missing.size(); ++k) {
            const std::pair<Vector3, Vector3> back(missing[(k + 1) % missing.size()], missing[k]);
            EXPECT_NE(std::find(waiting.begin(), waiting.end(), back), waiting.end()) << k;
        }
    }
}

// The working copy keeps 16 bits of every index and cuts a loop at the first repetition
// of its first entry; written back, indices widen without sign, and a face without a loop
// keeps what it had but takes the plane.
TEST(IntersectionState, TheWorkingCopyHoldsSixteenBitLoopsAndWidensThemBack)
{
    VelPolyhedron p = box({0, 0, 0}, {1, 1, 1});
    p.edges[0] = vel::Edge(0x10002u, 1, vel::cNoIndex, 3);
    p.faces[1].resize(4, false);
    const unsigned repeating[4] = {4, 5, 4, 6};
    std::copy(repeating, repeating + 4, p.faces[1].index);
    p.faces[2].resize(0, false);
    vel::WorkPolyhedron w;
    vel::toLegacy(p, w);
    ASSERT_EQ(w.nFaces, 6);
    EXPECT_EQ(w.edges[0].vertex0, 2u);
    EXPECT_EQ(w.edges[0].face0, 0xFFFFu);
    EXPECT_EQ(w.faces[2].loop, nullptr);
    EXPECT_EQ(vel::loopLength(w.faces[1]), 2u);

    VelPolyhedron back = box({0, 0, 0}, {2, 2, 2});
    const unsigned* kept = back.faces[0].index;
    vel::fromLegacy(w, back);
    vel::releaseWorkPolyhedron(w);
    EXPECT_EQ(w.faces, nullptr);
    EXPECT_EQ(back.edges[0].vertex0, 2u);
    EXPECT_EQ(back.edges[0].face0, 65535u);
    EXPECT_EQ(back.faces[0].index, kept);  // the same length keeps the array
    EXPECT_EQ(back.vertexes[6], p.vertexes[6]);
    for (unsigned f = 0; f < p.nFaces; ++f)
        EXPECT_EQ(back.faces[f].plane, p.faces[f].plane) << f;
    EXPECT_EQ(std::vector<unsigned>(back.faces[1].index, back.faces[1].index + back.faces[1].count),
              (std::vector<unsigned>{4, 5}));
    EXPECT_EQ(back.faces[2].count, 4u);  // no loop: the old entries stay
    EXPECT_EQ(std::vector<unsigned>(back.faces[3].index, back.faces[3].index + 4),
              std::vector<unsigned>(p.faces[3].index, p.faces[3].index + 4));
}

// The passes read working copies of the inputs, so the output may be either of them.
TEST(IntersectionState, TheOutputMayBeAnInput)
{
    const VelPolyhedron a = box({0, 0, 0}, {1, 1, 1}), b = octahedron({1, 0.5, 0.5}, 0.8);
    VelPolyhedron expected;
    ASSERT_TRUE(vel::intersectPolyhedrons(a, b, expected));
    ASSERT_GT(expected.nFaces, 0u);
    for (const bool intoFirst : {true, false}) {
        VelPolyhedron x = a, y = b;
        VelPolyhedron& out = intoFirst ? x : y;
        ASSERT_TRUE(vel::intersectPolyhedrons(x, y, out));
        ASSERT_EQ(out.nVertexes, expected.nVertexes) << intoFirst;
        ASSERT_EQ(out.nFaces, expected.nFaces) << intoFirst;
        for (unsigned v = 0; v < out.nVertexes; ++v)
            EXPECT_EQ(out.vertexes[v], expected.vertexes[v]) << intoFirst << " " << v;
        EXPECT_EQ(out.volume(), expected.volume()) << intoFirst;
    }
}

TEST(IntersectionState, ALoopVisitingAVertexTwiceSetsThePartBetweenAside)
{
    struct Case {
        std::vector<unsigned> loop, kept;
    };
    const std::vector<Case> cases = {
        {{0, 1, 2, 3}, {0, 1, 2, 3}},
        {{0, 0, 1, 2}, {0, 1, 2}},
        {{0, 1, 0, 2, 3}, {0, 2, 3}},
        // The part 0 1 2 3 between the two visits of 0 is set aside; the rest is written.
        {{0, 1, 2, 3, 0, 4, 5}, {0, 4, 5}},
        // With less than two entries left, the newest part set aside is written.
        {{0, 1, 2, 3, 0}, {0, 1, 2, 3}},
        // Set-aside parts are cleaned in turn: 5 1 2 3 4 1 leaves 5 1.
        {{5, 1, 2, 3, 4, 1, 5}, {5, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vel::intersection::cleanLoop(c.loop), c.kept) << ::testing::PrintToString(c.loop);
}

// A face of the other solid may cross the cutting plane more than once: its chords go
// into the section together, in their order along the section line, each face's after
// the section's current item, which is then the last chord put in, so the section holds
// the faces from the last to the first. The plane y = 1.5 of a face of b crosses both
// arms of a U-shaped prism a: each arm gives a rectangle of four chords, one from each
// side face, one from the top cap and one from the bottom cap, and each cap gives its two
// chords, one per arm, side by side. The contours are chained from the section's first
// chord, so that order decides where each arm's face starts; had the bottom cap's chords
// gone in between the top cap's two, the right arm's would start at (3, 1.5, 0).
TEST(IntersectionState, AFaceCrossingThePlaneTwiceKeepsItsChordsTogetherInTheSection)
{
    const VelPolyhedron a = solidtest::prism({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0);
    const VelPolyhedron b = box({-1, -1, -1}, {4, 1.5, 2});
    IntersectionState s(a, b);
    ASSERT_EQ(s.current->faces[4].plane, Plane3(Vector3(0, 1, 0), -1.5));
    while (s.phase == 1 && s.faceCounter < 4)
        ASSERT_EQ(intersectionStep(s), 0);
    const std::size_t before = s.faces.size();
    ASSERT_EQ(intersectionStep(s), 0);
    ASSERT_EQ(s.faces.size(), before + 2);
    const std::vector<Vector3> right = {{2, 1.5, 1}, {3, 1.5, 1}, {3, 1.5, 0}, {2, 1.5, 0}},
                               left = {{0, 1.5, 1}, {1, 1.5, 1}, {1, 1.5, 0}, {0, 1.5, 0}};
    EXPECT_EQ(s.faces[before].points, right);
    EXPECT_EQ(s.faces[before + 1].points, left);
}

}  // namespace
