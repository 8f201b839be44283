#include "OSGRendererVisitors.h"

#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

#include <utility>

OSGNodeMasksRestoratorVisitor::OSGNodeMasksRestoratorVisitor() : osg::NodeVisitor(NODE_VISITOR, TRAVERSE_ALL_CHILDREN)
{
    setNodeMaskOverride(0xFFFFFFFFu);
}

void OSGNodeMasksRestoratorVisitor::apply(osg::Node& node)
{
    node.setNodeMask(0xFFFFFFFFu);
    traverse(node);
}

OSGSetNodesInvisibleVisitor::OSGSetNodesInvisibleVisitor(std::set<int32_t> ids)
    : osg::NodeVisitor(NODE_VISITOR, TRAVERSE_ALL_CHILDREN), m_ids(std::move(ids))
{
}

void OSGSetNodesInvisibleVisitor::apply(osg::Node& node)
{
    unsigned int id = 0;
    if (!m_ids.empty() && node.getUserValue("id", id) && m_ids.count(static_cast<int32_t>(id)) != 0)
        node.setNodeMask(0);
    // Nodes below a hidden node are marked too, so that showing the parent
    // again leaves none of them behind.
    traverse(node);
}

OSGVoxelNodeFinder::OSGVoxelNodeFinder() : osg::NodeVisitor(NODE_VISITOR, TRAVERSE_ALL_CHILDREN)
{
    setNodeMaskOverride(0xFFFFFFFFu);
}

void OSGVoxelNodeFinder::apply(osg::Node& node)
{
    if (dynamic_cast<osgVolume::Volume*>(&node) != nullptr) {
        m_found = true;
        return;
    }
    traverse(node);
}

MyBoundsVisitor::MyBoundsVisitor() : osg::ComputeBoundsVisitor(TRAVERSE_ALL_CHILDREN) {}

void MyBoundsVisitor::apply(osg::Node& node)
{
    if (auto* tile = dynamic_cast<osgVolume::VolumeTile*>(&node)) {
        // A tile has no drawables of its own: its sphere stands for it.
        const osg::BoundingSphere& sphere = tile->getBound();
        if (sphere.valid()) {
            osg::BoundingBox box;
            box.expandBy(sphere);
            applyBoundingBox(box);
        }
        return;
    }
    osg::NodeVisitor::apply(node);
}

MyIntersectionVisitor::MyIntersectionVisitor(osgUtil::Intersector* intersector)
    : osgUtil::IntersectionVisitor(intersector)
{
}

void MyIntersectionVisitor::apply(osg::Geode& geode)
{
    // Markers that other plug-ins put on the surface are never hit.
    bool marker = false;
    if (geode.getUserValue("IsIntersectionPoint", marker) && marker)
        return;
    osgUtil::IntersectionVisitor::apply(geode);
}
