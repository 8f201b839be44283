// Gives every geometry that was read without colours one shared opaque white
// colour for the whole geometry; colours that a geometry has stay.
#pragma once

#include <osg/Array>
#include <osg/NodeVisitor>

namespace vk {

class CColorCheckerVisitor : public osg::NodeVisitor {
public:
    CColorCheckerVisitor();
    void apply(osg::Node& node) override;
    void apply(osg::Geode& geode) override;

private:
    osg::Vec4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    osg::ref_ptr<osg::Vec4Array> m_colorArray;
};

}  // namespace vk
