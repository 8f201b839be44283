// The node visitors of the OpenSceneGraph renderer: node masks back to all
// ones, hidden ids to mask 0, the search for a volume, the bounds of what is
// visible (volume tiles by their spheres), and an intersection visitor that
// passes over marker geodes.
#pragma once

#include <osg/ComputeBoundsVisitor>
#include <osg/NodeVisitor>
#include <osgUtil/IntersectionVisitor>

#include <cstdint>
#include <set>

class OSGNodeMasksRestoratorVisitor : public osg::NodeVisitor {
public:
    OSGNodeMasksRestoratorVisitor();
    void apply(osg::Node& node) override;
};

class OSGSetNodesInvisibleVisitor : public osg::NodeVisitor {
public:
    explicit OSGSetNodesInvisibleVisitor(std::set<int32_t> ids);
    void apply(osg::Node& node) override;

private:
    std::set<int32_t> m_ids;
};

class OSGVoxelNodeFinder : public osg::NodeVisitor {
public:
    OSGVoxelNodeFinder();
    void apply(osg::Node& node) override;
    bool Found() const { return m_found; }

private:
    bool m_found = false;
};

class MyBoundsVisitor : public osg::ComputeBoundsVisitor {
public:
    MyBoundsVisitor();
    void apply(osg::Node& node) override;
};

class MyIntersectionVisitor : public osgUtil::IntersectionVisitor {
public:
    explicit MyIntersectionVisitor(osgUtil::Intersector* intersector);
    void apply(osg::Geode& geode) override;
};
