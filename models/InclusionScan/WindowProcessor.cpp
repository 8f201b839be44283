/*
 * Fits planes to parts of a polyhedron, by two routes. EstimatePlane starts from loose points,
 * collects the connected sides near their plane, repeats this with a wider band and returns a
 * weighted fit with the values of the vertices it met. ProcessWindow takes a listed set of sides,
 * fits a plane to them, traces the edge of the set and puts a flat cap in place of the sides. The
 * helpers hand their results on through arguments and report failure as a status, which both
 * methods forward.
 */
#include "WindowProcessor.h"

#include "ScanError.h"

#include <FacetMath/Edge.h>
#include <FacetMath/Library.h>
#include <FacetMath/VelArray.h>
#include <FacetMath/VelPolygon3.h>
#include <FacetMath/fitting/Fitting.h>
#include <FacetMath/planar/Triangulation.h>
#include <qvl/helpers/Ref.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace inclusionscan {

namespace {

// The source its check lines name, as the processor's readers know it.
const char* const kSource = "WindowProcessor.cpp";

using Points = std::vector<vel::Vector3>;
using Groups = std::vector<std::vector<unsigned>>;

// The vertex; the polyhedron throws for an index it does not hold, and one
// that answers nothing gets the analysis's exception.
const vel::Vector3& VertexAt(InclusionScan::IPolyhedron& polyhedron, unsigned i)
{
    const vel::Vector3* v = polyhedron.GetVertex(i);
    if (v == nullptr)
        INCLUSIONSCAN_THROW("CWindowProcessor - a side names a vertex that does not exist");
    return *v;
}

// A side's loop; empty for a side the polyhedron cannot give.
std::vector<unsigned> Loop(InclusionScan::IPolyhedron& polyhedron, unsigned side)
{
    const unsigned* loop = polyhedron.GetSideInds(side);
    return loop != nullptr ? std::vector<unsigned>(loop, loop + polyhedron.GetSideVerticesCount(side))
                           : std::vector<unsigned>();
}

// Both sides of the plane count alike, and the result is a length only for a unit normal: with
// normal (0, 0, 1) and dist -2, a point at z = 5 is 3 away.
double Distance(const vel::Plane3& plane, const vel::Vector3& p)
{
    return std::fabs(plane.norm.x * p.x + plane.norm.y * p.y + plane.norm.z * p.z + plane.dist);
}

// A least-squares plane; -1 (no message) when the points define none.
int FitPlane(const Points& points, vel::Plane3& out, std::vector<double>* weights = nullptr)
{
    if (points.empty())
        return qvl::STATUS_FAIL;
    const vel::Def<vel::Plane3> fitted =
        weights != nullptr
            ? vel::approximatePlane(points.data(), weights->data(), static_cast<unsigned>(points.size()), vel::Norm2)
            : vel::approximatePlane(points.data(), static_cast<unsigned>(points.size()), vel::Norm2);
    if (!fitted.isDefined())
        return qvl::STATUS_FAIL;
    out = fitted.value;
    return qvl::STATUS_OK;
}

// Fits a plane to the points, then gathers the polyhedron's vertices closer to it than the
// threshold; one exactly at the threshold stays out. An empty point list fails before band is
// touched.
int SelectBand(InclusionScan::IPolyhedron* polyhedron, const Points& points, std::vector<unsigned>& band,
               vel::Plane3& plane, double threshold)
{
    QVL_RETURN_FAIL_IF_NULL_AT(polyhedron, kSource, __LINE__);
    qvl::Ref<InclusionScan::IPolyhedron> held(polyhedron);
    const int fitted = FitPlane(points, plane);
    if (fitted < 0)
        return fitted;
    band.clear();
    for (unsigned i = 0; i < polyhedron->GetVerticesCount(); ++i)
        if (Distance(plane, VertexAt(*polyhedron, i)) < threshold)
            band.push_back(i);
    return qvl::STATUS_OK;
}

// Splits the sides whose vertices all lie in the band into connected groups, by a breadth-first
// walk over shared bones. With sides 0, 1 and 4 inside and a bone only between 0 and 1, the groups
// are {0, 1} and {4}. Success implies at least one group.
int GroupSides(InclusionScan::IPolyhedron* polyhedron, const std::vector<unsigned>& band, Groups& groups)
{
    QVL_RETURN_FAIL_IF_NULL_AT(polyhedron, kSource, __LINE__);
    qvl::Ref<InclusionScan::IPolyhedron> held(polyhedron);
    const std::set<unsigned> inBand(band.begin(), band.end());
    const unsigned sides = polyhedron->GetSidesCount();
    std::vector<char> inside(sides, 0);
    bool any = false;
    for (unsigned s = 0; s < sides; ++s) {
        const std::vector<unsigned> loop = Loop(*polyhedron, s);
        inside[s] = std::all_of(loop.begin(), loop.end(), [&](unsigned v) { return inBand.count(v) != 0; });
        any = any || inside[s];
    }
    if (!any)
        return qvl::STATUS_FAIL;
    std::vector<std::vector<unsigned>> neighbours(sides);
    for (unsigned b = 0; b < polyhedron->GetBonesCount(); ++b) {
        const vel::Edge* bone = polyhedron->GetBone(b);
        if (bone == nullptr)
            continue;
        const unsigned f0 = bone->face0, f1 = bone->face1;
        // The range tests come first because the face numbers then index inside. Only bones with
        // both faces inside link sides, so a group cannot spread through a side that leaves the
        // band.
        if (f0 >= sides || f1 >= sides || !inside[f0] || !inside[f1])
            continue;
        neighbours[f0].push_back(f1);
        neighbours[f1].push_back(f0);
    }
    groups.clear();
    std::vector<char> grouped(sides, 0);
    for (unsigned s = 0; s < sides; ++s) {
        if (!inside[s] || grouped[s])
            continue;
        groups.push_back({s});
        grouped[s] = 1;
        std::deque<unsigned> queue{s};
        while (!queue.empty()) {
            const unsigned current = queue.front();
            queue.pop_front();
            for (unsigned next : neighbours[current])
                if (!grouped[next]) {
                    // Marking on entry to the queue, not on leaving it, keeps a side reached from
                    // two neighbours from being listed twice.
                    grouped[next] = 1;
                    groups.back().push_back(next);
                    queue.push_back(next);
                }
        }
    }
    return qvl::STATUS_OK;
}

qvl::Ref<InclusionScan::IPolyhedron> ReadFace(InclusionScan::IWindows* windows)
{
    return qvl::QueryRef<InclusionScan::IPolyhedron>(windows);
}

// One flag per side, set for those the window names. Numbers past the last side are dropped,
// repeats change nothing, and a null window leaves all flags clear.
std::vector<char> MarkWindow(InclusionScan::IWindows* windows, unsigned index, unsigned sides)
{
    std::vector<char> marked(sides, 0);
    const unsigned* window = windows->GetWindow(index);
    for (unsigned i = 0; window != nullptr && i < windows->GetWindowSize(index); ++i)
        if (window[i] < sides)
            marked[window[i]] = 1;
    return marked;
}

int FitWindowPlane(InclusionScan::IWindows* windows, unsigned index, vel::Plane3& plane)
{
    qvl::Ref<InclusionScan::IPolyhedron> polyhedron = ReadFace(windows);
    QVL_RETURN_FAIL_IF_NULL_AT(polyhedron, kSource, __LINE__);
    Points points;
    const unsigned* window = windows->GetWindow(index);
    for (unsigned i = 0; window != nullptr && i < windows->GetWindowSize(index); ++i) {
        if (window[i] >= polyhedron->GetSidesCount())
            continue;
        // A vertex enters once for each window side that holds it, so shared ones pull harder on
        // the fit: two triangles with a common edge give six points, the edge's two vertices twice
        // each.
        for (unsigned v : Loop(*polyhedron, window[i]))
            points.push_back(VertexAt(*polyhedron, v));
    }
    return FitPlane(points, plane);
}

// Traces the window's edge, the bones with just one marked face, as vertex loops. The walk hops to
// an unused bone through a shared vertex and records that vertex. Bones (1,2), (2,3), (3,4),
// (4,1), started at the first, give 1, 4, 3 from the hops and 2 from the closing step.
int FindVertexChains(InclusionScan::IWindows* windows, unsigned index, Groups& chains)
{
    qvl::Ref<InclusionScan::IPolyhedron> polyhedron = ReadFace(windows);
    QVL_RETURN_FAIL_IF_NULL_AT(polyhedron, kSource, __LINE__);
    const unsigned sides = polyhedron->GetSidesCount();
    const std::vector<char> marked = MarkWindow(windows, index, sides);
    // A face number past the last side counts as unmarked, so a marked side's bone with no second
    // side in range is part of the edge too.
    const auto isMarked = [&](unsigned s) { return s < sides && marked[s]; };
    std::vector<unsigned> boundary;
    std::map<unsigned, std::vector<unsigned>> atVertex;
    for (unsigned b = 0; b < polyhedron->GetBonesCount(); ++b) {
        const vel::Edge* bone = polyhedron->GetBone(b);
        if (bone != nullptr && isMarked(bone->face0) != isMarked(bone->face1)) {
            boundary.push_back(b);
            atVertex[bone->vertex0].push_back(b);
            atVertex[bone->vertex1].push_back(b);
        }
    }
    chains.clear();
    std::set<unsigned> used;
    for (unsigned start : boundary) {
        if (used.count(start) != 0)
            continue;
        used.insert(start);
        chains.emplace_back();
        unsigned current = start;
        for (;;) {
            const vel::Edge* bone = polyhedron->GetBone(current);
            bool moved = false;
            for (unsigned vertex : {bone->vertex0, bone->vertex1}) {
                for (unsigned next : atVertex[vertex])
                    if (used.count(next) == 0) {
                        used.insert(next);
                        chains.back().push_back(vertex);
                        current = next;
                        moved = true;
                        break;
                    }
                if (moved)
                    break;
            }
            if (!moved)
                break;
        }
        // The walk ends on the bone beside the start; its far vertex closes the loop.
        const vel::Edge* last = polyhedron->GetBone(current);
        // With no hop made, as for an edge of a single bone, vertex0 stands in for the tail and
        // the chain is vertex1 alone.
        const unsigned tail = chains.back().empty() ? last->vertex0 : chains.back().back();
        chains.back().push_back(last->vertex0 == tail ? last->vertex1 : last->vertex0);
    }
    return qvl::STATUS_OK;
}

// Projects the chain onto the plane, drops the window's sides and lays triangles over the chain.
// Surviving sides keep their relative order and the triangles follow them, so side and vertex
// numbers taken before the call, the window's included, may no longer apply.
int FlattenWindow(InclusionScan::IWindows* windows, unsigned index, const std::vector<unsigned>& chain,
                  const vel::Plane3& plane)
{
    qvl::Ref<InclusionScan::IPolyhedron1> polyhedron = qvl::QueryRef<InclusionScan::IPolyhedron1>(windows);
    QVL_RETURN_FAIL_IF_NULL_AT(polyhedron, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_AT(chain.empty(), kSource, __LINE__);
    const unsigned sides = polyhedron->GetSidesCount();
    const std::vector<char> marked = MarkWindow(windows, index, sides);
    // Everything is checked before the first edit, so a refused window leaves the polyhedron as it was.
    const unsigned vertices = polyhedron->GetVerticesCount();
    for (unsigned v : chain)
        QVL_RETURN_FAIL_IF_AT(v >= vertices, kSource, __LINE__);
    for (unsigned s = 0; s < sides; ++s)
        for (unsigned v : Loop(*polyhedron, s))
            QVL_RETURN_FAIL_IF_AT(v >= vertices, kSource, __LINE__);

    Points cap;
    for (unsigned v : chain) {
        // cap follows the chain's order, so a triangle corner is a position in the chain.
        // SetVertex has to run before kept is filled, because kept reads the flattened positions
        // back from the polyhedron.
        const vel::Vector3 q = plane.project(VertexAt(*polyhedron, v));
        polyhedron->SetVertex(v, q);
        cap.push_back(q);
    }
    vel::VelArray<vel::TriangleIndices> triangles;
    vel::triangulate(vel::Polygon3Ref(cap.data(), static_cast<unsigned>(cap.size())), triangles);

    // cNoIndex means the vertex is dropped, 0 at first only that it stays; a later pass turns each
    // such 0 into the new index. If 0, 2 and 4 of five vertices stay, they become 0, 1 and 2.
    std::vector<unsigned> renumbered(vertices, vel::cNoIndex);
    std::vector<std::vector<unsigned>> loops;
    for (unsigned s = 0; s < sides; ++s)
        if (!marked[s]) {
            loops.push_back(Loop(*polyhedron, s));
            for (unsigned v : loops.back())
                if (v < vertices)
                    renumbered[v] = 0;
        }
    // The cap is made of the chain's vertices, so they stay. On a closed
    // polyhedron a side outside the window holds each of them anyway; at the
    // open edge of an open one no side may, and the cap would name vertices
    // that were removed.
    for (unsigned v : chain)
        renumbered[v] = 0;
    Points kept;
    for (unsigned v = 0; v < vertices; ++v)
        if (renumbered[v] == 0) {
            renumbered[v] = static_cast<unsigned>(kept.size());
            kept.push_back(VertexAt(*polyhedron, v));
        }
    for (auto& loop : loops)
        for (unsigned& v : loop)
            v = renumbered[v];
    for (unsigned t = 0; t < triangles.count; ++t)
        loops.push_back({renumbered[chain[triangles.items[t].c]], renumbered[chain[triangles.items[t].b]],
                         renumbered[chain[triangles.items[t].a]]});

    // Loops and positions were copied out above, so resizing loses nothing still needed. Vertices
    // are written before the sides that refer to them, and UpdateTopology runs once both are
    // complete.
    polyhedron->SetVerticesCount(static_cast<unsigned>(kept.size()));
    for (unsigned v = 0; v < kept.size(); ++v)
        polyhedron->SetVertex(v, kept[v]);
    polyhedron->SetSidesCount(static_cast<unsigned>(loops.size()));
    for (unsigned s = 0; s < loops.size(); ++s)
        polyhedron->SetSide(s, loops[s].data(), static_cast<unsigned>(loops[s].size()));
    polyhedron->UpdateTopology();
    return qvl::STATUS_OK;
}

// Distances are appended in the order of the points, so the caller can turn them into weights
// index by index. With no points both printed figures are 0.
void PrintSpread(const char* average, const Points& points, const vel::Plane3& plane,
                 std::vector<double>* distances = nullptr)
{
    double sum = 0, worst = 0;
    for (const auto& p : points) {
        const double d = Distance(plane, p);
        sum += d;
        worst = std::max(worst, d);
        if (distances != nullptr)
            distances->push_back(d);
    }
    std::ostringstream lines;
    lines << average << (points.empty() ? 0.0 : sum / static_cast<double>(points.size())) << "\nmaxDist = " << worst
          << "\n";
    std::cout << lines.str() << std::flush;
}

}  // namespace

int CWindowProcessor::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IWindowProcessor;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

// Two rounds each fit a plane, select the band, group its sides and replace the points with the
// vertices of the group that has most sides. A weighted fit to the last group gives the result. A
// null polyhedron, or no points, fails in the first round's SelectBand.
int CWindowProcessor::EstimatePlane(qvl::ICollectionFactory* collectionFactory, qvl::IVariantArray* vertexValues,
                                    InclusionScan::IPolyhedron* polyhedron, const double* points, unsigned pointCount,
                                    qvl::ICollection** outValues, vel::Plane3* outPlane, double distance)
{
    QVL_RETURN_FAIL_IF_NULL_AT(collectionFactory, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(vertexValues, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(outPlane, kSource, __LINE__);
    // The polyhedron's own exceptions (an index it refuses) reach the caller.
    Points list;
    for (unsigned i = 0; points != nullptr && i < pointCount; ++i)
        list.emplace_back(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    vel::Vector3 r(0, 0, 0);
    // Not cleared between the rounds, so the returned values cover the group chosen in either
    // round; the set removes repeats and fixes an ascending order.
    std::set<unsigned> vertices;
    vel::Plane3 plane;
    for (int pass = 0; pass < 2; ++pass) {
        // Dividing by 1 / sqrt(2) widens the second band: a distance of 1 gives thresholds of 1
        // and about 1.414.
        const double threshold = pass == 0 ? distance : distance / (1.0 / std::sqrt(2.0));
        std::vector<unsigned> band;
        QVL_FORWARD_FAILURE_AT(SelectBand(polyhedron, list, band, plane, threshold), kSource, __LINE__);
        Groups groups;
        QVL_FORWARD_FAILURE_AT(GroupSides(polyhedron, band, groups), kSource, __LINE__);
        QVL_RETURN_FAIL_IF_AT(groups.empty(), kSource, __LINE__);
        const auto chosen = std::max_element(groups.begin(), groups.end(),
                                             [](const auto& a, const auto& b) { return a.size() < b.size(); });
        list.clear();
        for (unsigned side : *chosen) {
            for (unsigned v : Loop(*polyhedron, side)) {
                list.push_back(VertexAt(*polyhedron, v));
                vertices.insert(v);
            }
            const vel::Plane3* sidePlane = polyhedron->GetSidePlane(side);
            if (sidePlane == nullptr)
                continue;
            r = vel::Vector3(r.x + sidePlane->norm.x, r.y + sidePlane->norm.y, r.z + sidePlane->norm.z);
        }
        const double n = static_cast<double>(chosen->size());
        r = vel::Vector3(r.x / n, r.y / n, r.z / n);
    }
    std::vector<double> spread;
    // plane is the second round's fit, made to the first group's vertices, while list already
    // holds the second group's; the weights come from measuring one against the other.
    PrintSpread("averageDist = ", list, plane, &spread);
    std::vector<double> weights;
    // A point on the plane weighs 4 / distance, one a full distance away 0.8 / distance, five
    // times less. For a positive distance the added quarter also keeps the divisor above zero.
    for (double d : spread)
        weights.push_back(1.0 / (d + distance / 4));
    vel::Plane3 refined;
    const int fitted = FitPlane(list, refined, &weights);
    if (fitted < 0)
        return fitted;
    PrintSpread("averageDistAfter = ", list, refined);

    qvl::Ref<qvl::ICollection> collection;
    QVL_FORWARD_FAILURE_AT(collectionFactory->CreateCollection(collection.OutParam()), kSource, __LINE__);
    for (unsigned v : vertices) {
        qvl::Ref<qvl::IVariant> element;
        if (vertexValues->GetAt(static_cast<int>(v), element.OutParam()) < 0)
            element.Reset();
        collection->Add(element.Get());
    }
    // Negating both normal and dist keeps the plane and turns its direction: (0, 0, 1) with dist
    // -2, against sides facing (0, 0, -1), becomes (0, 0, -1) with dist 2.
    if (refined.norm.x * r.x + refined.norm.y * r.y + refined.norm.z * r.z < 0)
        refined = vel::Plane3(vel::Vector3(-refined.norm.x, -refined.norm.y, -refined.norm.z), -refined.dist);
    *outPlane = refined;
    // Without a place for the values the plane is still the caller's.
    if (outValues == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *outValues = collection.Detach();
    return qvl::STATUS_OK;
}

// The fit and the trace read the sides the window names, so both must precede FlattenWindow, which
// removes them. A failure before that step leaves the polyhedron unedited.
int CWindowProcessor::ProcessWindow(InclusionScan::IWindows* windows, unsigned windowIndex)
{
    QVL_RETURN_FAIL_IF_NULL_AT(windows, kSource, __LINE__);
    // The polyhedron's own exceptions (an index it refuses) reach the caller.
    vel::Plane3 plane;
    QVL_FORWARD_FAILURE_AT(FitWindowPlane(windows, windowIndex, plane), kSource, __LINE__);
    std::ostringstream line;
    line << "Plane estimated: " << plane.norm.x << ", " << plane.norm.y << " ," << plane.norm.z << ", " << plane.dist
         << "\n";
    std::cout << line.str() << std::flush;
    Groups chains;
    QVL_FORWARD_FAILURE_AT(FindVertexChains(windows, windowIndex, chains), kSource, __LINE__);
    // No chain means no bone parts marked from unmarked sides, as when the window names no valid
    // side or covers a closed polyhedron whole.
    QVL_RETURN_FAIL_IF_AT(chains.empty(), kSource, __LINE__);
    std::cout << "Vertex chains found: " << chains.size() << std::endl;
    // Longest by number of vertices, not by length in space; of equal chains the first found is
    // taken.
    const auto longest = std::max_element(chains.begin(), chains.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    QVL_FORWARD_FAILURE_AT(FlattenWindow(windows, windowIndex, *longest, plane), kSource, __LINE__);
    std::cout << "Model processed " << std::endl;
    return qvl::STATUS_OK;
}

}  // namespace inclusionscan
