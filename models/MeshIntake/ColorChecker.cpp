/*
 * Walks the graph down to its geodes and hands the visitor's one array to their colourless
 * geometries, which then share it.
 */
#include "ColorChecker.h"

#include <osg/Geode>
#include <osg/Geometry>

namespace vk {

CColorCheckerVisitor::CColorCheckerVisitor()
    : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN), m_colorArray(new osg::Vec4Array(1, &m_color))
{
}

void CColorCheckerVisitor::apply(osg::Node& node) { traverse(node); }

void CColorCheckerVisitor::apply(osg::Geode& geode)
{
    for (unsigned int i = 0; i < geode.getNumDrawables(); ++i) {
        osg::Geometry* geometry = geode.getDrawable(i)->asGeometry();
        if (geometry == nullptr || geometry->getColorArray() != nullptr)
            continue;
        // BIND_UNDEFINED leaves the array's binding alone; the next call makes it overall, so one
        // element serves any vertex count.
        geometry->setColorArray(m_colorArray.get(), osg::Array::BIND_UNDEFINED);
        geometry->setColorBinding(osg::Geometry::BIND_OVERALL);
    }
}

}  // namespace vk
