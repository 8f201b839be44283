// Gives every node of a model's graph its "id" user value: depth-first,
// pre-order from 0. Renderers and their saved state name nodes by it.
#pragma once

#include <osg/NodeVisitor>

namespace vk {

class OSGNodeIDsInitializer : public osg::NodeVisitor {
public:
    OSGNodeIDsInitializer();
    void apply(osg::Node& node) override;

private:
    // Counts every visit: a node under several parents is met once per path
    // and keeps the number of its last visit, which saved renderer states and
    // the preset node finders of other stations count on.
    unsigned int m_nextId = 0;
};

// Numbers the graph under `root`; a null root is left alone.
void NumberNodes(osg::Node* root);

}  // namespace vk
