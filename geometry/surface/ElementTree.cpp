#include "ElementTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A subtree of this many items or fewer is one leaf; up to kMaxLeafItems when the surface
// area heuristic finds no split worth a node.
constexpr std::uint32_t kLeafItems = 2;
constexpr std::uint32_t kMaxLeafItems = 6;
constexpr int kBins = 12;
// From this depth on splits halve the items, which bounds the depth of the walk's stack.
constexpr int kMedianDepth = 24;
constexpr int kMaxDepth = 64;

struct FloatBox {
    float lower[3], upper[3];

    static FloatBox empty()
    {
        const float inf = std::numeric_limits<float>::infinity();
        return {{inf, inf, inf}, {-inf, -inf, -inf}};
    }
    void grow(const float* lowerBy, const float* upperBy)
    {
        lower[0] = std::min(lower[0], lowerBy[0]);
        lower[1] = std::min(lower[1], lowerBy[1]);
        lower[2] = std::min(lower[2], lowerBy[2]);
        upper[0] = std::max(upper[0], upperBy[0]);
        upper[1] = std::max(upper[1], upperBy[1]);
        upper[2] = std::max(upper[2], upperBy[2]);
    }
    void grow(const FloatBox& b) { grow(b.lower, b.upper); }
    // Of a box that holds something.
    double halfArea() const
    {
        const double x = double(upper[0]) - lower[0], y = double(upper[1]) - lower[1], z = double(upper[2]) - lower[2];
        return x * y + y * z + z * x;
    }
};

// A face with the edges that go with it, or an edge that goes with no face: its box, in
// the tree's frame, and its number.
struct PrimRef {
    float lower[3];
    std::uint32_t item;
    float upper[3];
    float unused;
};

// Twice the centre of the box on one axis; the builder compares no other centre.
inline float centre(const PrimRef& r, int axis) { return r.lower[axis] + r.upper[axis]; }

void growCentre(FloatBox& box, const PrimRef& r)
{
    const float c[3] = {centre(r, 0), centre(r, 1), centre(r, 2)};
    box.grow(c, c);
}

// Single precision just below and just above x: the conversion rounds by less than the
// relative step taken first.
float below(double x) { return static_cast<float>(x - std::fabs(x) * 0x1p-22 - 0x1p-126); }
float above(double x) { return static_cast<float>(x + std::fabs(x) * 0x1p-22 + 0x1p-126); }

}  // namespace

struct ElementTree::Builder {
    ElementTree& tree;
    const EdgeRecord* edges;
    std::vector<PrimRef> prims;
    std::vector<std::uint32_t> itemFace;
    std::vector<std::uint32_t> itemEdgeStart;  // item i's edges are itemEdges[start[i], start[i + 1])
    std::vector<std::uint32_t> itemEdges;
    std::vector<std::uint32_t> faceOrder;  // the face put at each place

    std::int32_t subtree(std::uint32_t begin, std::uint32_t end, int depth, const FloatBox& bounds,
                         const FloatBox& centres);
    std::int32_t leaf(std::uint32_t begin, std::uint32_t end);
};

void ElementTree::clear()
{
    std::vector<Node>().swap(nodes_);
    std::vector<Leaf>().swap(leaves_);
    std::vector<SegmentRecord>().swap(segments_);
    faces_ = nullptr;
}

void ElementTree::build(const Vec3& origin, double margin, FaceRecord* faces, const Box* faceBoxes,
                        std::size_t faceCount, const EdgeRecord* edges, const std::uint32_t* edgeFace,
                        std::size_t edgeCount, std::vector<std::uint32_t>& faceMoves)
{
    clear();
    origin_ = origin;
    Builder b{*this, edges, {}, {}, {}, {}, {}};

    // Items: every face, then every edge that goes with no face. The edges of the items
    // in that order, by counting first.
    std::vector<std::uint32_t> alone;
    std::vector<std::uint32_t> count(faceCount + 1, 0);
    for (std::size_t i = 0; i < edgeCount; ++i) {
        const std::uint32_t f = edgeFace[i];
        const EdgeRecord& e = edges[i];
        const Box& box = f < faceCount ? faceBoxes[f] : Box{};
        auto holds = [&box](const Vec3& p) {
            return box.lower.x <= p.x && p.x <= box.upper.x && box.lower.y <= p.y && p.y <= box.upper.y &&
                   box.lower.z <= p.z && p.z <= box.upper.z;
        };
        if (f < faceCount && holds(e.A) && holds(e.B))
            ++count[f + 1];
        else
            alone.push_back(static_cast<std::uint32_t>(i));
    }
    const std::size_t itemCount = faceCount + alone.size();
    if (itemCount == 0)
        return;
    b.itemEdgeStart.resize(itemCount + 1);
    for (std::size_t f = 0; f < faceCount; ++f)
        count[f + 1] += count[f];
    std::copy(count.begin(), count.end(), b.itemEdgeStart.begin());
    for (std::size_t k = 0; k < alone.size(); ++k)
        b.itemEdgeStart[faceCount + k + 1] = static_cast<std::uint32_t>(count[faceCount] + k + 1);
    b.itemEdges.resize(edgeCount);
    std::size_t aloneAt = count[faceCount];
    for (std::size_t i = 0; i < edgeCount; ++i) {
        const std::uint32_t f = edgeFace[i];
        if (aloneAt - count[faceCount] < alone.size() && alone[aloneAt - count[faceCount]] == i)
            b.itemEdges[aloneAt++] = static_cast<std::uint32_t>(i);
        else
            b.itemEdges[count[f]++] = static_cast<std::uint32_t>(i);
    }
    b.itemFace.assign(itemCount, kNoFace);
    for (std::size_t f = 0; f < faceCount; ++f)
        b.itemFace[f] = static_cast<std::uint32_t>(f);

    // Each item's box holds its face and its edges, in the tree's frame.
    b.prims.resize(itemCount);
    FloatBox bounds = FloatBox::empty(), centres = FloatBox::empty();
    for (std::size_t item = 0; item < itemCount; ++item) {
        Box box{{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                 std::numeric_limits<double>::infinity()},
                {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                 -std::numeric_limits<double>::infinity()}};
        auto grow = [&box](const Vec3& lower, const Vec3& upper) {
            box.lower = {std::min(box.lower.x, lower.x), std::min(box.lower.y, lower.y),
                         std::min(box.lower.z, lower.z)};
            box.upper = {std::max(box.upper.x, upper.x), std::max(box.upper.y, upper.y),
                         std::max(box.upper.z, upper.z)};
        };
        if (item < faceCount)
            grow(faceBoxes[item].lower, faceBoxes[item].upper);
        for (std::uint32_t at = b.itemEdgeStart[item]; at < b.itemEdgeStart[item + 1]; ++at) {
            const EdgeRecord& e = edges[b.itemEdges[at]];
            grow(e.A, e.A);
            grow(e.B, e.B);
        }
        PrimRef& r = b.prims[item];
        r.item = static_cast<std::uint32_t>(item);
        r.unused = 0;
        const double o[3] = {origin.x, origin.y, origin.z};
        const double lower[3] = {box.lower.x, box.lower.y, box.lower.z};
        const double upper[3] = {box.upper.x, box.upper.y, box.upper.z};
        for (int k = 0; k < 3; ++k) {
            r.lower[k] = below(lower[k] - o[k] - margin);
            r.upper[k] = above(upper[k] - o[k] + margin);
        }
        bounds.grow(r.lower, r.upper);
        growCentre(centres, r);
    }

    b.faceOrder.reserve(faceCount);
    segments_.reserve(edgeCount);
    nodes_.reserve(itemCount / kLeafItems + 1);
    leaves_.reserve(itemCount / kLeafItems + 1);
    b.subtree(0, static_cast<std::uint32_t>(itemCount), 0, bounds, centres);  // node 0, or leaf 0 alone

    // The face records into leaf order, so that a leaf reads one run of faces.
    faceMoves.assign(faceCount, 0);
    std::vector<FaceRecord> moved(faceCount);
    for (std::size_t at = 0; at < faceCount; ++at) {
        moved[at] = faces[b.faceOrder[at]];
        faceMoves[b.faceOrder[at]] = static_cast<std::uint32_t>(at);
    }
    std::copy(moved.begin(), moved.end(), faces);
    faces_ = faces;
}

std::int32_t ElementTree::Builder::leaf(std::uint32_t begin, std::uint32_t end)
{
    Leaf l;
    l.faceBegin = static_cast<std::uint32_t>(faceOrder.size());
    l.edgeBegin = static_cast<std::uint32_t>(tree.segments_.size());
    for (std::uint32_t i = begin; i < end; ++i) {
        const std::uint32_t item = prims[i].item;
        if (itemFace[item] != kNoFace)
            faceOrder.push_back(itemFace[item]);
        for (std::uint32_t at = itemEdgeStart[item]; at < itemEdgeStart[item + 1]; ++at) {
            const EdgeRecord& e = edges[itemEdges[at]];
            SegmentRecord s;
            s.A = e.A;
            s.B = e.B;
            s.invLength2 = e.invLength2;
            s.order = itemEdges[at];
            tree.segments_.push_back(s);
        }
    }
    l.faceEnd = static_cast<std::uint32_t>(faceOrder.size());
    l.edgeEnd = static_cast<std::uint32_t>(tree.segments_.size());
    tree.leaves_.push_back(l);
    return ~static_cast<std::int32_t>(tree.leaves_.size() - 1);
}

std::int32_t ElementTree::Builder::subtree(std::uint32_t begin, std::uint32_t end, int depth, const FloatBox& bounds,
                                           const FloatBox& centres)
{
    const std::uint32_t count = end - begin;
    if (count <= kLeafItems)
        return leaf(begin, end);

    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (centres.upper[k] - centres.lower[k] > centres.upper[axis] - centres.lower[axis])
            axis = k;
    const double extent = double(centres.upper[axis]) - centres.lower[axis];

    std::uint32_t middle = 0;
    FloatBox firstBounds = FloatBox::empty(), secondBounds = FloatBox::empty();
    FloatBox firstCentres = FloatBox::empty(), secondCentres = FloatBox::empty();
    bool split = false;
    if (depth < kMedianDepth && extent > 0) {
        // Binned surface area heuristic along the widest extent of the centres, with no
        // more bins than items.
        const int bins = static_cast<int>(std::min<std::uint32_t>(kBins, count));
        const double scale = bins / extent, lowest = centres.lower[axis];
        auto binOf = [&](const PrimRef& r) {
            return std::min(bins - 1, static_cast<int>((centre(r, axis) - lowest) * scale));
        };
        FloatBox binBox[kBins];
        std::uint32_t binCount[kBins] = {};
        for (int bin = 0; bin < bins; ++bin)
            binBox[bin] = FloatBox::empty();
        for (std::uint32_t i = begin; i < end; ++i) {
            const int bin = binOf(prims[i]);
            ++binCount[bin];
            binBox[bin].grow(prims[i].lower, prims[i].upper);
        }
        FloatBox rightBox[kBins];
        double rightArea[kBins];
        std::uint32_t rightCount[kBins];
        FloatBox gathered = FloatBox::empty();
        std::uint32_t n = 0;
        for (int bin = bins - 1; bin > 0; --bin) {
            if (binCount[bin]) {
                gathered.grow(binBox[bin]);
                n += binCount[bin];
            }
            rightBox[bin] = gathered;
            rightCount[bin] = n;
            rightArea[bin] = n ? gathered.halfArea() : 0;
        }
        gathered = FloatBox::empty();
        n = 0;
        int bestBin = 0;
        double bestCost = std::numeric_limits<double>::infinity();
        for (int bin = 0; bin + 1 < bins; ++bin) {
            if (binCount[bin]) {
                gathered.grow(binBox[bin]);
                n += binCount[bin];
            }
            if (n == 0 || rightCount[bin + 1] == 0)
                continue;
            const double cost = gathered.halfArea() * n + rightArea[bin + 1] * rightCount[bin + 1];
            if (cost < bestCost) {
                bestCost = cost;
                bestBin = bin + 1;
                firstBounds = gathered;
            }
        }
        if (bestBin > 0) {
            // A node costs about as much as measuring one item.
            const double area = bounds.halfArea();
            if (count <= kMaxLeafItems && area > 0 && 1 + bestCost / area >= count)
                return leaf(begin, end);
            secondBounds = rightBox[bestBin];
            std::uint32_t i = begin, j = end;
            while (i < j) {
                if (binOf(prims[i]) < bestBin) {
                    growCentre(firstCentres, prims[i]);
                    ++i;
                } else {
                    growCentre(secondCentres, prims[i]);
                    std::swap(prims[i], prims[--j]);
                }
            }
            middle = i;
            split = true;
        }
    }
    if (!split) {
        // Deep, or the centres in one point: halve.
        middle = begin + count / 2;
        std::nth_element(prims.begin() + begin, prims.begin() + middle, prims.begin() + end,
                         [axis](const PrimRef& a, const PrimRef& b) { return centre(a, axis) < centre(b, axis); });
        for (std::uint32_t i = begin; i < end; ++i) {
            FloatBox& box = i < middle ? firstBounds : secondBounds;
            box.grow(prims[i].lower, prims[i].upper);
            growCentre(i < middle ? firstCentres : secondCentres, prims[i]);
        }
    }

    const std::int32_t index = static_cast<std::int32_t>(tree.nodes_.size());
    tree.nodes_.emplace_back();
    const std::int32_t first = subtree(begin, middle, depth + 1, firstBounds, firstCentres);
    const std::int32_t second = subtree(middle, end, depth + 1, secondBounds, secondCentres);
    Node& node = tree.nodes_[index];
    node.child[0] = first;
    node.child[1] = second;
    for (int k = 0; k < 3; ++k) {
        node.lower[k][0] = firstBounds.lower[k];
        node.upper[k][0] = firstBounds.upper[k];
        node.lower[k][1] = secondBounds.lower[k];
        node.upper[k][1] = secondBounds.upper[k];
    }
    return index;
}

namespace {

// Squared distances from q to the boxes of both children of a node, never above the true
// distances to the points in them.
inline void childDistances(const float (&lower)[3][2], const float (&upper)[3][2], const double q[3], double& first,
                           double& second)
{
    double sum[2] = {0, 0};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 2; ++c) {
            const double gap = std::max(std::max(lower[k][c] - q[k], q[k] - upper[k][c]), 0.0);
            sum[c] += gap * gap;
        }
    first = sum[0];
    second = sum[1];
}

}  // namespace

void ElementTree::nearest(const Vec3& p, NearestElement& s) const
{
    if (leaves_.empty())
        return;
    auto measureLeaf = [&](const Leaf& l) {
        for (std::uint32_t f = l.faceBegin; f < l.faceEnd; ++f)
            measureFace(faces_[f], p, s);
        for (std::uint32_t e = l.edgeBegin; e < l.edgeEnd; ++e)
            measureEdge(segments_[e], p, s);
    };
    if (nodes_.empty()) {
        measureLeaf(leaves_[0]);
        return;
    }
    const double q[3] = {p.x - origin_.x, p.y - origin_.y, p.z - origin_.z};
    struct Pending {
        std::int32_t ref;
        double distance2;
    };
    Pending pending[kMaxDepth];
    int waiting = 0;
    std::int32_t ref = 0;
    for (;;) {
        if (ref < 0) {
            measureLeaf(leaves_[~ref]);
        } else {
            const Node& node = nodes_[ref];
            double near, far;
            childDistances(node.lower, node.upper, q, near, far);
            std::int32_t nearChild = node.child[0], farChild = node.child[1];
            if (far < near) {
                std::swap(near, far);
                std::swap(nearChild, farChild);
            }
            const double bound = s.best * s.best;
            if (near <= bound) {
                if (far <= bound)
                    pending[waiting++] = {farChild, far};
                ref = nearChild;
                continue;
            }
        }
        // The subtree put aside last that can still hold something as near.
        for (;;) {
            if (waiting == 0)
                return;
            const Pending& next = pending[--waiting];
            if (next.distance2 <= s.best * s.best) {
                ref = next.ref;
                break;
            }
        }
    }
}
