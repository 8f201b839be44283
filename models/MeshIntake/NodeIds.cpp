#include "NodeIds.h"

#include <osg/ValueObject>

namespace vk {

OSGNodeIDsInitializer::OSGNodeIDsInitializer()
    : osg::NodeVisitor(osg::NodeVisitor::NODE_VISITOR, osg::NodeVisitor::TRAVERSE_ALL_CHILDREN)
{
}

void OSGNodeIDsInitializer::apply(osg::Node& node)
{
    // setUserValue replaces an existing "id" of any type at its index.
    node.setUserValue("id", m_nextId);
    ++m_nextId;
    traverse(node);
}

void NumberNodes(osg::Node* root)
{
    if (root == nullptr)
        return;
    OSGNodeIDsInitializer numbering;
    root->accept(numbering);
}

}  // namespace vk
