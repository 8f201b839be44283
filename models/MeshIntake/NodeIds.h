// Gives every node of a model's graph its "id" user value: depth-first,
// pre-order from 0. Renderers and their saved state name nodes by it.
#pragma once

#include <osg/NodeVisitor>

#include <set>

namespace vk {

class OSGNodeIDsInitializer : public osg::NodeVisitor {
public:
    OSGNodeIDsInitializer();
    void apply(osg::Node& node) override;

private:
    unsigned int m_nextId = 0;
    // A node under several parents is met once per path; it keeps the number
    // of its first visit so that every number belongs to exactly one node.
    std::set<const osg::Node*> m_numbered;
};

// Numbers the graph under `root`; a null root is left alone.
void NumberNodes(osg::Node* root);

}  // namespace vk
