/*
 * Walks a graph depth first on a stack of its own and returns the first fault as text. A node is
 * finished only after its children: its height then comes from theirs, and a geometry has its
 * arrays and primitive sets compared with its vertex count. The two maps keyed by node carry the
 * state, so a node with several parents is examined once while its height still counts under each
 * of them.
 */
#include "GraphCheck.h"

#include <osg/Geometry>
#include <osg/Group>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vk {

namespace {

std::string Named(const osg::Object& object)
{
    return std::string(object.libraryName()) + "::" + object.className() +
           (object.getName().empty() ? "" : " \"" + object.getName() + "\"");
}

// Whether every float or double of the array is finite.
bool Finite(const osg::Array& array)
{
    // Counts single numbers, not elements: 4 vertices of 3 components give 12. Both factors are
    // widened before they are multiplied.
    const size_t values = size_t(array.getNumElements()) * size_t(array.getDataSize());
    if (array.getDataType() == GL_FLOAT) {
        const auto* data = static_cast<const float*>(array.getDataPointer());
        for (size_t i = 0; i < values; ++i)
            if (!std::isfinite(data[i]))
                return false;
    } else if (array.getDataType() == GL_DOUBLE) {
        const auto* data = static_cast<const double*>(array.getDataPointer());
        for (size_t i = 0; i < values; ++i)
            if (!std::isfinite(data[i]))
                return false;
    }
    // Arrays of other types, such as integers, are not scanned and pass.
    return true;
}

// Whether the vertices that the primitive set draws are all among the first
// `vertices`.
bool WithinVertices(const osg::PrimitiveSet& set, int64_t vertices)
{
    switch (set.getType()) {
    case osg::PrimitiveSet::DrawArraysPrimitiveType: {
        const auto& arrays = static_cast<const osg::DrawArrays&>(set);
        // The sum is taken in 64 bits: a first of 2147483647 with a count of 1 would overflow an
        // int and could seem to fit.
        return arrays.getFirst() >= 0 && arrays.getCount() >= 0 &&
               int64_t(arrays.getFirst()) + arrays.getCount() <= vertices;
    }
    case osg::PrimitiveSet::DrawArrayLengthsPrimitiveType: {
        const auto& lengths = static_cast<const osg::DrawArrayLengths&>(set);
        // The runs lie end to end from the first vertex, so only the final end matters: first 2
        // with lengths 3 and 4 ends at 9 and needs 9 vertices. A negative length is refused at
        // once, since it could pull the end back below a vertex already drawn.
        int64_t end = lengths.getFirst();
        for (GLsizei length : lengths) {
            if (length < 0)
                return false;
            end += length;
        }
        return lengths.getFirst() >= 0 && end <= vertices;
    }
    case osg::PrimitiveSet::MultiDrawArraysPrimitiveType: {
        const auto& multi = static_cast<const osg::MultiDrawArrays&>(set);
        // Firsts and counts are paired by index, so the loop below may read both only when their
        // sizes agree.
        if (multi.getFirsts().size() != multi.getCounts().size())
            return false;
        for (size_t i = 0; i < multi.getFirsts().size(); ++i)
            if (multi.getFirsts()[i] < 0 || multi.getCounts()[i] < 0 ||
                int64_t(multi.getFirsts()[i]) + multi.getCounts()[i] > vertices)
                return false;
        return true;
    }
    case osg::PrimitiveSet::DrawElementsUBytePrimitiveType:
    case osg::PrimitiveSet::DrawElementsUShortPrimitiveType:
    case osg::PrimitiveSet::DrawElementsUIntPrimitiveType: {
        const unsigned int count = set.getNumIndices();
        for (unsigned int i = 0; i < count; ++i)
            if (int64_t(set.index(i)) >= vertices)
                return false;
        return true;
    }
    default:
        // Sets that take their ranges from a buffer at drawing time cannot
        // be checked here.
        return false;
    }
}

std::string CheckGeometry(const osg::Geometry& geometry)
{
    const osg::Array* vertexArray = geometry.getVertexArray();
    // Without a vertex array the count is 0: a set that draws nothing still passes, one that draws
    // any vertex is refused.
    const int64_t vertices = vertexArray != nullptr ? vertexArray->getNumElements() : 0;
    if (vertexArray != nullptr && !Finite(*vertexArray))
        return Named(geometry) + " has a vertex that is no finite point";
    for (unsigned int i = 0; i < geometry.getNumPrimitiveSets(); ++i) {
        const osg::PrimitiveSet* set = geometry.getPrimitiveSet(i);
        if (set == nullptr || !WithinVertices(*set, vertices))
            return Named(geometry) + " has a primitive set that reaches past its " + std::to_string(vertices) +
                   " vertices";
    }
    // Arrays drawn beside the vertices must hold as many as their binding
    // takes from them.
    std::vector<const osg::Array*> arrays = {geometry.getNormalArray(), geometry.getColorArray(),
                                             geometry.getSecondaryColorArray(), geometry.getFogCoordArray()};
    for (const auto& array : geometry.getTexCoordArrayList())
        arrays.push_back(array.get());
    for (const auto& array : geometry.getVertexAttribArrayList())
        arrays.push_back(array.get());
    for (const osg::Array* array : arrays) {
        if (array == nullptr)
            continue;
        const int64_t size = array->getNumElements();
        const osg::Array::Binding binding = array->getBinding();
        // The need follows the binding: with 8 vertices and 3 primitive sets, a per-vertex array
        // needs 8 elements, an overall one 1 and a per-set one 3. Other bindings are not measured.
        if ((binding == osg::Array::BIND_PER_VERTEX && size < vertices) ||
            (binding == osg::Array::BIND_OVERALL && size < 1) ||
            (binding == osg::Array::BIND_PER_PRIMITIVE_SET && size < int64_t(geometry.getNumPrimitiveSets())))
            return Named(geometry) + " has an array that is shorter than what it is drawn for";
    }
    return std::string();
}

}  // namespace

std::string CheckGraph(osg::Node& root)
{
    // A walk of our own, without recursion, that meets every node once and
    // knows each node's height: the longest way down from it.
    enum class State { Open, Done };
    struct Step {
        osg::Node* node;
        unsigned int next;
    };
    // A node absent from this map has not been met, Open means it is on the current path, and Done
    // means its height is known.
    std::unordered_map<const osg::Node*, State> seen;
    std::unordered_map<const osg::Node*, int> height;
    std::vector<Step> path{{&root, 0}};
    seen[&root] = State::Open;
    while (!path.empty()) {
        Step& step = path.back();
        osg::Group* group = step.node->asGroup();
        if (group != nullptr && step.next < group->getNumChildren()) {
            // The index moves on before the child is pushed, because the push may reallocate the
            // path and leave step dangling; the loop takes a new reference on its next turn.
            osg::Node* child = group->getChild(step.next++);
            if (child == nullptr)
                return Named(*group) + " has an empty place among its children";
            const auto known = seen.find(child);
            // An Open child is an ancestor of this group, or the group itself, hence a cycle. A
            // Done child is merely shared and is not walked again.
            if (known != seen.end()) {
                if (known->second == State::Open)
                    return Named(*child) + " is among its own children";
                continue;
            }
            // The path's size equals the child's depth below the root: with only the root on it,
            // the child is at level 1. Level 256 is accepted and 257 refused, which also bounds
            // the path.
            if (int(path.size()) > kMaxNodeDepth)
                return "its nodes are nested more than " + std::to_string(kMaxNodeDepth) + " levels deep";
            seen[child] = State::Open;
            path.push_back({child, 0});
            continue;
        }
        // The path alone misses depth behind a shared node. If one of height 200 is met first
        // right below the root and again under a chain of 100 nodes, it is skipped there, but the
        // heights add up along the chain and pass 256. By now every child is Done, so each lookup
        // finds a stored height; a leaf gets 0.
        int own = 0;
        if (group != nullptr)
            for (unsigned int i = 0; i < group->getNumChildren(); ++i)
                own = std::max(own, height[group->getChild(i)] + 1);
        if (own > kMaxNodeDepth)
            return "its nodes are nested more than " + std::to_string(kMaxNodeDepth) + " levels deep";
        height[step.node] = own;
        seen[step.node] = State::Done;
        if (const osg::Geometry* geometry = step.node->asGeometry()) {
            const std::string fault = CheckGeometry(*geometry);
            if (!fault.empty())
                return fault;
        }
        path.pop_back();
    }
    return std::string();
}

}  // namespace vk
