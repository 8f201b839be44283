/*
 * Turns two lists of meshes into flat arrays for the tracer. Build first makes sure that the
 * meshes have their own trees, wraps those with triangles as primitives, and has TopBinaryTree
 * arrange them in a binary tree that is collapsed into a four-wide one. It then rewrites the
 * top-level leaves with running offsets and appends the mesh data in that same leaf order, so the
 * offsets hold only while both loops agree. The primitive list points into m_instances, so it is
 * cleared before the instances are made again.
 */
#include "GeometrySet.h"

#include "Log.h"

#include <algorithm>
#include <cmath>

namespace gem {

// The box is read from the mesh's tree, which must therefore exist before the top level is built.
// An empty box is reported as invalid, with the corners of a default Box.
MeshInstance::Box* MeshInstance::GetBounds(Box* out)
{
    const Aabb& box = mesh->tree->box;
    *out = Box();
    out->valid = !box.Empty();
    for (int a = 0; a < 3 && out->valid; ++a) {
        out->min[a] = box.lo[a];
        out->max[a] = box.hi[a];
    }
    return out;
}

BinnedBuilder::BinnedBuilder(GeometrySet* set, bvh::BVH<float, 3, 2>* tree, std::int32_t leafSize,
                             std::int32_t maxDepth, std::int32_t threadCount)
    : bvh::BinnedBuilder<float, 3, 48>(set, tree, leafSize, maxDepth, threadCount), m_meshes(set)
{
}

// Names the queue builder's Build explicitly, which passes over the Build of the binned base
// class.
void BinnedBuilder::Build(const Box& bounds) { QueueBuilder<float, 3>::Build(bounds); }

void BinnedBuilder::Split(bvh::SplitResult<float, 3>* out, std::int32_t node)
{
    // y and z of an unsplit node are the first and last primitive of its range, both inclusive.
    const std::int32_t first = tree->Node(node).y, last = tree->Node(node).z;
    std::int32_t d = first;
    while (node == 0 && d <= last && m_meshes->Instance(d)->IsLayer())
        ++d;
    // The binned split takes over below the root, and at the root when the range starts with an
    // inclusion or holds layers only, since one side would then be empty.
    if (node != 0 || d == first || d > last) {
        bvh::BinnedBuilder<float, 3, 48>::Split(out, node);
        return;
    }
    // An x of 0 marks an inner node. No primitive has to move, because the layers already stand
    // together at the front: two layers and three inclusions give d = 2, left 0 to 1 and right 2
    // to 4.
    tree->Node(node).x = 0;
    *out = bvh::SplitResult<float, 3>();
    for (std::int32_t k = first; k <= last; ++k) {
        Box box;
        (k < d ? out->left : out->right).Extend(*set->GetPrimitiveBounds(&box, k));
    }
    out->leftFirst = first;
    out->leftLast = d - 1;
    out->rightFirst = d;
    out->rightLast = last;
}

GeometrySet::GeometrySet() { SetBuilder(new BinnedBuilder(this, m_tree.get(), 1, 32, 1)); }

const QuadTree& GeometrySet::QuadBVH() const
{
    if (!m_QBVH)
        EndOnAssertion("m_QBVH != NULL", "Error! BVH was not collapsed into QBVH", "Code/Geometry", __LINE__,
                       __PRETTY_FUNCTION__);
    return *m_QBVH;
}

// The shared check behind the lookups below. The tests run from left to right, so IsLeaf is asked
// only about an index within an existing tree.
const bvh::NodeInfo* GeometrySet::TopLeaf(std::int32_t node) const
{
    if (!m_QBVH || node < 0 || node >= static_cast<std::int32_t>(m_QBVH->NodeCount()) || !m_QBVH->IsLeaf(node))
        return nullptr;
    return &m_QBVH->Node(node);
}

std::int32_t GeometrySet::BvhOffset(std::int32_t node) const
{
    const bvh::NodeInfo* leaf = TopLeaf(node);
    return leaf ? leaf->y : INVALID_OFFSET;
}

std::int32_t GeometrySet::VerticesOffset(std::int32_t node) const
{
    const bvh::NodeInfo* leaf = TopLeaf(node);
    return leaf ? leaf->z : INVALID_OFFSET;
}

std::int32_t GeometrySet::ElementsOffset(std::int32_t node) const
{
    const bvh::NodeInfo* leaf = TopLeaf(node);
    return leaf ? leaf->w : INVALID_OFFSET;
}

const Mesh* GeometrySet::GeometryAt(std::int32_t node) const
{
    const bvh::NodeInfo* leaf = TopLeaf(node);
    if (!leaf)
        return nullptr;
    // The low 24 bits hold the upload position plus one and bit 24 the layer flag: 0x1000003 gives
    // 3 - 1 = 2, the third uploaded mesh.
    const std::int32_t index = (leaf->x & 0xFFFFFF) - 1;
    return index >= 0 && index < static_cast<std::int32_t>(m_instances.size()) ? m_instances[index].mesh : nullptr;
}

BinaryTree GeometrySet::TopBinaryTree(std::vector<std::int32_t>& order)
{
    // The tree is built anew every time: the meshes' boxes may have changed with the
    // list. The build reorders the list; order says where each mesh stood.
    Clear();
    // These are addresses of vector elements, so m_instances must not grow or be rebuilt while the
    // list is in use.
    for (MeshInstance& instance : m_instances)
        myGeometries.push_back(&instance);
    m_dirty = true;
    BinaryTree binary = *GetTree();
    order.clear();
    // Read only after GetTree, whose build permutes the list. An order of {2, 0, 1} means that
    // primitive 0 is the third uploaded mesh.
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(myGeometries.size()); ++p)
        order.push_back(Instance(p)->position);
    // The depth limit can leave several meshes in one leaf, and the tracer takes one
    // mesh per leaf: such a leaf is split in halves until each holds one.
    for (std::size_t n = 0; n < binary.NodeCount(); ++n) {
        // Taken by value, so that the range and level stay at hand while leaves are appended. The
        // loop asks for NodeCount again each time and so reaches the appended leaves too, which
        // splits them further where needed.
        const bvh::NodeInfo node = binary.Node(n);
        if (node.x == 0 || node.y == node.z)
            continue;
        // For the range 4 to 6 the middle is 4 + 3 / 2 = 5, giving 4 to 4 and 5 to 6; the second
        // is split again when the loop reaches it.
        const std::int32_t middle = node.y + (node.z - node.y + 1) / 2;
        const std::int32_t ranges[2][2] = {{node.y, middle - 1}, {middle, node.z}};
        std::int32_t children[2];
        for (int k = 0; k < 2; ++k) {
            Aabb box;
            for (std::int32_t p = ranges[k][0]; p <= ranges[k][1]; ++p)
                box.Grow(m_instances[static_cast<std::size_t>(order[p])].mesh->tree->box);
            children[k] = binary.AppendLeaf(box.lo, box.hi, ranges[k][0], ranges[k][1]);
            binary.Node(children[k]).w = node.w + 1;
        }
        // The former leaf becomes an inner node whose y and z are now child indices instead of a
        // primitive range.
        binary.Node(n) = {0, children[0], children[1], node.w};
        // Levels count from 0 and depth counts levels: splitting a leaf at level 3 puts its
        // children at level 4, so the tree is at least 5 deep.
        binary.depth = std::max(binary.depth, node.w + 2);
    }
    return binary;
}

// Copies the nodes unchanged and in index order, so child indices stay relative to the tree's own
// first node and need its offset added.
void GeometrySet::AppendNodes(const QuadTree& tree)
{
    for (std::size_t n = 0; n < tree.NodeCount(); ++n) {
        const bvh::NodeInfo& node = tree.Node(n);
        m_arrays.nodeInfo.insert(m_arrays.nodeInfo.end(), {node.x, node.y, node.z, node.w});
        const auto& lo = tree.MinPoint(n);
        const auto& hi = tree.MaxPoint(n);
        m_arrays.minPoints.insert(m_arrays.minPoints.end(), lo.begin(), lo.end());
        m_arrays.maxPoints.insert(m_arrays.maxPoints.end(), hi.begin(), hi.end());
    }
}

bool GeometrySet::Build(const std::vector<const Mesh*>& layers, const std::vector<const Mesh*>& inclusions)
{
    m_arrays = {};
    m_meshCount = 0;
    // The list points into the instances, which are made again below.
    Clear();

    // Bottom level: only meshes that never had a tree are built, one after another
    // on this thread.
    for (const auto* group : {&layers, &inclusions})
        for (const Mesh* mesh : *group)
            if (mesh)
                mesh->Tree();

    // Upload order: the layers with triangles, then the inclusions with triangles.
    m_instances.clear();
    std::size_t layerCount = 0;
    for (int g = 0; g < 2; ++g) {
        const auto& meshes = g == 0 ? layers : inclusions;
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            if (!meshes[m])
                continue;
            // Counts meshes without triangles as well, so MeshCount can exceed UploadedCount.
            ++m_meshCount;
            if (meshes[m]->triangles.empty())
                continue;
            // The identifier comes from the place in the caller's list, the position from the
            // place among the uploaded meshes. With layers {A, null, C}, C gets identifier 2 but
            // position 1. Inclusions start at -1, so the sign alone tells the two groups apart.
            m_instances.emplace_back(meshes[m],
                                     g == 0 ? static_cast<std::int32_t>(m) : -static_cast<std::int32_t>(m + 1),
                                     static_cast<std::int32_t>(m_instances.size()));
            layerCount += g == 0 ? 1 : 0;
        }
    }

    // Every mesh has its tree: its leaves lead to triangles.
    m_bottomDepth = 1;
    for (const MeshInstance& instance : m_instances) {
        if (!instance.mesh->tree) {
            EndOnAssertion("aQBVH != NULL", "Error! Failed to update bottom-level BVH of OpenGL element",
                           "Code/Geometry", __LINE__, __PRETTY_FUNCTION__);
        }
        m_bottomDepth = std::max(m_bottomDepth, static_cast<int>(instance.mesh->tree->QuadBVH().Depth()));
    }

    // The top level: the binary tree over the meshes, collapsed with the root's two
    // children kept when it holds layers and inclusions both.
    m_QBVH.reset();
    const bool mixed = layerCount > 0 && layerCount < m_instances.size();
    std::vector<std::int32_t> order;
    m_QBVH = bvh::Collapse(TopBinaryTree(order), mixed);
    if (!m_QBVH)
        EndOnAssertion("aQBVH != NULL", "Error! Failed to update high-level BVH of ray-tracing scene", "Code/Geometry",
                       __LINE__, __PRETTY_FUNCTION__);
    QuadTree& quad = *m_QBVH;
    m_topDepth = quad.Depth();
    // With layers only the roots are 0 and -1, with inclusions only -1 and 0. Without uploaded
    // meshes both are -1.
    m_layerRoot = mixed ? 1 : layerCount > 0 ? 0 : -1;
    m_otherRoot = mixed ? 2 : layerCount < m_instances.size() ? 0 : -1;

    // Every leaf of the top level now names its mesh and where the arrays hold it:
    // the meshes follow the top level's nodes in the order of their leaves.
    std::vector<std::int32_t> leafOrder;
    // Mesh trees are stored behind the top level: with 3 top-level nodes and a first mesh tree of
    // 5, the trees begin at 3 and 8.
    auto nextNode = static_cast<std::int32_t>(quad.NodeCount());
    std::int32_t nextVertex = 0, nextTriangle = 0;
    for (std::size_t q = 0; q < quad.NodeCount(); ++q) {
        if (!quad.IsLeaf(q))
            continue;
        if (quad.StartPrimitive(q) != quad.FinalPrimitive(q))
            EndOnAssertion("aQBVH->StartPrimitive (aNodeID) == aQBVH->FinalPrimitive (aNodeID)",
                           "Error! Invalid leaf node in high-level BVH (contains more than one object)",
                           "Code/Geometry", __LINE__, __PRETTY_FUNCTION__);
        const std::int32_t primitive = quad.StartPrimitive(q);
        // An index outside order is passed on as it is, so that the range check below catches it.
        const std::int32_t g =
            primitive >= 0 && primitive < static_cast<std::int32_t>(order.size()) ? order[primitive] : primitive;
        if (g < 0 || g >= static_cast<std::int32_t>(m_instances.size()))
            EndOnAssertion("aGeomID < static_cast<int> (myGeometries.size())",
                           "Error! Invalid leaf node in high-level BVH (contains out-of-range object)", "Code/Geometry",
                           __LINE__, __PRETTY_FUNCTION__);
        const Mesh& mesh = *m_instances[g].mesh;
        const std::int32_t layer = m_instances[g].id >= 0 ? 1 << 24 : 0;
        // Overwrites the primitive range, which had to be read before this. Adding one keeps x
        // from being 0, the mark of an inner node, even for the first mesh.
        quad.Node(q) = {(g + 1) | layer, nextNode, nextVertex, nextTriangle};
        leafOrder.push_back(g);
        nextNode += static_cast<std::int32_t>(mesh.tree->QuadBVH().NodeCount());
        nextVertex += mesh.VertexCount();
        nextTriangle += mesh.TriangleCount();
    }

    const auto nodes = static_cast<std::size_t>(nextNode);
    m_arrays.nodeInfo.reserve(4 * nodes);
    m_arrays.minPoints.reserve(3 * nodes);
    m_arrays.maxPoints.reserve(3 * nodes);
    m_arrays.vertices.reserve(3 * static_cast<std::size_t>(nextVertex));
    m_arrays.normals.reserve(3 * static_cast<std::size_t>(nextVertex));
    m_arrays.triangles.reserve(4 * static_cast<std::size_t>(nextTriangle));
    // Must follow the loop above, since it copies the leaves with their final offsets.
    AppendNodes(quad);
    for (const std::int32_t g : leafOrder) {
        const Mesh& mesh = *m_instances[g].mesh;
        const MeshTree& tree = *mesh.tree;
        AppendNodes(tree.QuadBVH());
        m_arrays.vertices.insert(m_arrays.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
        m_arrays.normals.insert(m_arrays.normals.end(), tree.normals.begin(), tree.normals.end());
        // Triangles are written in tree order, so that the range in a mesh leaf is one contiguous
        // run in the array.
        for (const std::int32_t t : tree.order)
            m_arrays.triangles.insert(m_arrays.triangles.end(), {mesh.triangles[3 * t], mesh.triangles[3 * t + 1],
                                                                 mesh.triangles[3 * t + 2], m_instances[g].id});
    }
    FillMaterials();
    return true;
}

// Materials stand in upload order, not in leaf order like the geometry, so they are found by the
// position in a top-level leaf. The array is refilled from the start, which lets this run alone
// after a Build.
void GeometrySet::FillMaterials()
{
    m_arrays.materials.clear();
    m_arrays.materials.reserve(8 * m_instances.size());
    for (const MeshInstance& instance : m_instances)
        m_arrays.materials.insert(m_arrays.materials.end(), instance.mesh->material.begin(),
                                  instance.mesh->material.end());
}

}  // namespace gem
