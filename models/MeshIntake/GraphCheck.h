// Checks a graph that a model file gave before anything draws or walks it:
// a primitive set that reaches past its vertices, or an array bound per
// vertex that is shorter than the vertices, sends drawing out of its arrays
// (OpenSceneGraph crashes computing the first bound); a vertex that is no
// finite point spoils every bound and view; a graph nested too deep, or that
// holds itself, overflows the stack of every walk over it.
#pragma once

#include <osg/Node>

#include <string>

namespace vk {

// Node levels a model may have below its root.
constexpr int kMaxNodeDepth = 256;

// Why the graph cannot be shown, in words for the user; empty when it can.
std::string CheckGraph(osg::Node& root);

}  // namespace vk
