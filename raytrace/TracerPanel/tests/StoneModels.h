// Stones made of OpenSceneGraph nodes, tagged by "ModelType" as the model
// loaders tag them: a box stone with small box inclusions inside.
#pragma once

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/ValueObject>

#include <string>
#include <vector>

namespace tracertest {

// A geometry of polygon facets.
inline osg::ref_ptr<osg::Geometry> Facets(const std::vector<osg::Vec3>& points,
                                          const std::vector<std::vector<unsigned>>& faces)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(new osg::Vec3Array(points.begin(), points.end()));
    for (const auto& face : faces) {
        osg::ref_ptr<osg::DrawElementsUInt> set = new osg::DrawElementsUInt(osg::PrimitiveSet::POLYGON);
        for (unsigned index : face)
            set->push_back(index);
        geometry->addPrimitiveSet(set);
    }
    return geometry;
}

// An axis-aligned box as six quad facets, counter-clockwise seen from outside.
inline osg::ref_ptr<osg::Geometry> Box(const osg::Vec3& low, const osg::Vec3& high)
{
    std::vector<osg::Vec3> p;
    for (int i = 0; i < 8; ++i)
        p.emplace_back(i & 1 ? high.x() : low.x(), i & 2 ? high.y() : low.y(), i & 4 ? high.z() : low.z());
    return Facets(p, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
}

inline osg::ref_ptr<osg::Geode> Tagged(osg::Geometry* geometry, const std::string& type)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    geode->setUserValue("ModelType", type);
    return geode;
}

// A box stone of 4 x 4 x 3 with `inclusions` small boxes inside it.
inline osg::ref_ptr<osg::Group> Stone(int inclusions = 2)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(Tagged(Box({-2, -2, -1.5f}, {2, 2, 1.5f}), "Diamond"));
    for (int i = 0; i < inclusions; ++i) {
        const float x = -1.2f + 1.2f * static_cast<float>(i);
        root->addChild(Tagged(Box({x, -0.4f, -0.4f}, {x + 0.6f, 0.4f, 0.4f}), "Inclusion"));
    }
    return root;
}

}  // namespace tracertest
