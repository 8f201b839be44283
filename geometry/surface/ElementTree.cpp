#include "ElementTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A run of this many items or fewer is one leaf. Measuring an item costs about as much as
// testing a node's two boxes, and a leaf's items lie together in memory.
constexpr std::uint32_t kLeafItems = 8;
// The cells of the order: 2^10 along the largest extent of the items' centres.
constexpr int kOrderBits = 10;
// Splits at the order's bits, then halvings of runs in one cell, bound the walk's stack.
constexpr int kMaxDepth = 3 * kOrderBits + 32;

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
};

// A face with the edges that go with it, or an edge that goes with no face: its box in the
// tree's frame, its number and the cell of its centre.
struct PrimRef {
    float lower[3];
    std::uint32_t item;
    float upper[3];
    std::uint32_t code;
};

// Twice the centre of the box on one axis.
inline float centre(const PrimRef& r, int axis) { return r.lower[axis] + r.upper[axis]; }

// Puts records[order[at]] at every place at, following the permutation's cycles, and
// writes the place every record went to into moves.
template <typename Record>
void permute(Record* records, const std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& moves)
{
    const std::size_t n = order.size();
    moves.assign(n, 0);
    for (std::size_t at = 0; at < n; ++at)
        moves[order[at]] = static_cast<std::uint32_t>(at);
    std::vector<std::uint8_t> placed(n, 0);
    for (std::size_t start = 0; start < n; ++start) {
        if (placed[start])
            continue;
        const Record held = records[start];
        std::size_t at = start;
        for (;;) {
            placed[at] = 1;
            const std::size_t from = order[at];
            if (from == start) {
                records[at] = held;
                break;
            }
            records[at] = records[from];
            at = from;
        }
    }
}

}  // namespace

struct ElementTree::Builder {
    ElementTree& tree;
    std::vector<PrimRef> prims;
    std::vector<std::uint32_t> itemEdgeStart;  // item i's edges are itemEdges[start[i], start[i + 1])
    std::vector<std::uint32_t> itemEdges;
    std::size_t faceCount;                            // items below it are the faces of their number
    std::vector<std::uint32_t> faceOrder, edgeOrder;  // the record put at each place

    void sortByCells(const FloatBox& centres);
    std::int32_t subtree(std::uint32_t begin, std::uint32_t end, FloatBox& bounds);
    std::int32_t leaf(std::uint32_t begin, std::uint32_t end);
};

void ElementTree::clear()
{
    std::vector<Node>().swap(nodes_);
    std::vector<Leaf>().swap(leaves_);
    faces_ = nullptr;
    edges_ = nullptr;
}

void ElementTree::build(const Vec3& origin, double margin, FaceRecord* faces, const Box* faceBoxes,
                        std::size_t faceCount, EdgeRecord* edges, const std::uint32_t* edgeFace, std::size_t edgeCount,
                        std::vector<std::uint32_t>& faceMoves, std::vector<std::uint32_t>& edgeMoves)
{
    clear();
    origin_ = origin;
    faces_ = faces;
    edges_ = edges;
    Builder b{*this, {}, {}, {}, faceCount, {}, {}};

    // Items: every face, then every edge that goes with no face; each edge's item.
    std::vector<std::uint32_t> owner(edgeCount);
    std::size_t itemCount = faceCount;
    for (std::size_t i = 0; i < edgeCount; ++i) {
        const std::uint32_t f = edgeFace[i];
        bool held = f < faceCount;
        for (const Vec3* p : {&edges[i].A, &edges[i].B})
            held = held && faceBoxes[f].lower.x <= p->x && p->x <= faceBoxes[f].upper.x &&
                   faceBoxes[f].lower.y <= p->y && p->y <= faceBoxes[f].upper.y && faceBoxes[f].lower.z <= p->z &&
                   p->z <= faceBoxes[f].upper.z;
        owner[i] = held ? f : static_cast<std::uint32_t>(itemCount++);
    }
    if (itemCount == 0)
        return;
    b.itemEdgeStart.assign(itemCount + 1, 0);
    for (std::uint32_t item : owner)
        ++b.itemEdgeStart[item + 1];
    for (std::size_t item = 0; item < itemCount; ++item)
        b.itemEdgeStart[item + 1] += b.itemEdgeStart[item];
    b.itemEdges.resize(edgeCount);
    {
        std::vector<std::uint32_t> next(b.itemEdgeStart.begin(), b.itemEdgeStart.end() - 1);
        for (std::size_t i = 0; i < edgeCount; ++i)
            b.itemEdges[next[owner[i]]++] = static_cast<std::uint32_t>(i);
    }
    std::vector<std::uint32_t>().swap(owner);

    // Each item's box, in the tree's frame.
    b.prims.resize(itemCount);
    FloatBox centres = FloatBox::empty();
    const double o[3] = {origin.x, origin.y, origin.z};
    for (std::size_t item = 0; item < itemCount; ++item) {
        const double inf = std::numeric_limits<double>::infinity();
        double lower[3] = {inf, inf, inf}, upper[3] = {-inf, -inf, -inf};
        auto grow = [&lower, &upper](const Vec3& from, const Vec3& to) {
            lower[0] = std::min(lower[0], from.x);
            lower[1] = std::min(lower[1], from.y);
            lower[2] = std::min(lower[2], from.z);
            upper[0] = std::max(upper[0], to.x);
            upper[1] = std::max(upper[1], to.y);
            upper[2] = std::max(upper[2], to.z);
        };
        // A face's box holds the edges that go with it.
        if (item < faceCount) {
            grow(faceBoxes[item].lower, faceBoxes[item].upper);
        } else {
            const EdgeRecord& e = edges[b.itemEdges[b.itemEdgeStart[item]]];
            grow(e.A, e.A);
            grow(e.B, e.B);
        }
        PrimRef& r = b.prims[item];
        r.item = static_cast<std::uint32_t>(item);
        for (int k = 0; k < 3; ++k) {
            r.lower[k] = floatBelow(lower[k] - o[k] - margin);
            r.upper[k] = floatAbove(upper[k] - o[k] + margin);
        }
        const float c[3] = {centre(r, 0), centre(r, 1), centre(r, 2)};
        centres.grow(c, c);
    }

    b.sortByCells(centres);
    b.faceOrder.reserve(faceCount);
    b.edgeOrder.reserve(edgeCount);
    nodes_.reserve(2 * itemCount / kLeafItems + 1);
    leaves_.reserve(2 * itemCount / kLeafItems + 1);
    FloatBox bounds;
    b.subtree(0, static_cast<std::uint32_t>(itemCount), bounds);  // node 0, or leaf 0 alone

    // The records into leaf order, so that a leaf reads one run of faces and one of edges.
    permute(faces, b.faceOrder, faceMoves);
    permute(edges, b.edgeOrder, edgeMoves);
}

// Puts the items in the order of their centres' cells along a Morton curve over cubic
// cells, so that every cell of every level of an octree over the items is one run of it.
void ElementTree::Builder::sortByCells(const FloatBox& centres)
{
    double largest = 0;
    for (int k = 0; k < 3; ++k)
        largest = std::max(largest, double(centres.upper[k]) - centres.lower[k]);
    const std::uint32_t last = (1u << kOrderBits) - 1;
    const double scale = largest > 0 ? last / largest : 0;
    // The bits of v spread to every third place.
    auto spread = [](std::uint32_t v) {
        v = (v | (v << 16)) & 0x030000FF;
        v = (v | (v << 8)) & 0x0300F00F;
        v = (v | (v << 4)) & 0x030C30C3;
        v = (v | (v << 2)) & 0x09249249;
        return v;
    };
    for (PrimRef& r : prims) {
        r.code = 0;
        for (int k = 0; k < 3; ++k) {
            const double cell = (centre(r, k) - double(centres.lower[k])) * scale;
            r.code |= spread(std::min(last, static_cast<std::uint32_t>(cell))) << (2 - k);
        }
    }
    std::sort(prims.begin(), prims.end(), [](const PrimRef& a, const PrimRef& b) {
        return a.code < b.code || (a.code == b.code && a.item < b.item);
    });
}

// A run of the sorted items splits where the highest bit in which its codes differ
// changes: into the two halves of the smallest octree cell that holds it.
std::int32_t ElementTree::Builder::subtree(std::uint32_t begin, std::uint32_t end, FloatBox& bounds)
{
    const std::uint32_t count = end - begin;
    if (count <= kLeafItems) {
        bounds = FloatBox::empty();
        for (std::uint32_t i = begin; i < end; ++i)
            bounds.grow(prims[i].lower, prims[i].upper);
        return leaf(begin, end);
    }
    std::uint32_t middle = begin + count / 2;
    const std::uint32_t differ = prims[begin].code ^ prims[end - 1].code;
    if (differ) {
        std::uint32_t bit = 1u << 31;
        while (!(differ & bit))
            bit >>= 1;
        middle = static_cast<std::uint32_t>(std::partition_point(prims.begin() + begin, prims.begin() + end,
                                                                 [bit](const PrimRef& r) { return !(r.code & bit); }) -
                                            prims.begin());
    }
    const std::int32_t index = static_cast<std::int32_t>(tree.nodes_.size());
    tree.nodes_.emplace_back();
    FloatBox firstBounds, secondBounds;
    const std::int32_t first = subtree(begin, middle, firstBounds);
    const std::int32_t second = subtree(middle, end, secondBounds);
    Node& node = tree.nodes_[index];
    node.child[0] = first;
    node.child[1] = second;
    for (int k = 0; k < 3; ++k) {
        node.lower[k][0] = firstBounds.lower[k];
        node.upper[k][0] = firstBounds.upper[k];
        node.lower[k][1] = secondBounds.lower[k];
        node.upper[k][1] = secondBounds.upper[k];
    }
    bounds = firstBounds;
    bounds.grow(secondBounds);
    return index;
}

std::int32_t ElementTree::Builder::leaf(std::uint32_t begin, std::uint32_t end)
{
    Leaf l;
    l.faceBegin = static_cast<std::uint32_t>(faceOrder.size());
    l.edgeBegin = static_cast<std::uint32_t>(edgeOrder.size());
    for (std::uint32_t i = begin; i < end; ++i) {
        const std::uint32_t item = prims[i].item;
        if (item < faceCount)
            faceOrder.push_back(item);
        for (std::uint32_t at = itemEdgeStart[item]; at < itemEdgeStart[item + 1]; ++at)
            edgeOrder.push_back(itemEdges[at]);
    }
    l.faceEnd = static_cast<std::uint32_t>(faceOrder.size());
    l.edgeEnd = static_cast<std::uint32_t>(edgeOrder.size());
    tree.leaves_.push_back(l);
    return ~static_cast<std::int32_t>(tree.leaves_.size() - 1);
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
            measureEdge(edges_[e], p, s);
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
