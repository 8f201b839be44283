// Model files for the tests of the 3D renderer, the 3D layer and the whole
// program: a unit cube, written by OpenSceneGraph's own writer for the
// file's extension.
#pragma once

#include <osg/Geode>
#include <osg/Geometry>
#include <osgDB/WriteFile>

#include <string>

namespace shelltest {

// The cube [0, 1]^3 of twelve outward-turning triangles.
inline osg::ref_ptr<osg::Geode> UnitCube()
{
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    for (int i = 0; i < 8; ++i)
        vertices->push_back(osg::Vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    const unsigned int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                      {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
        for (unsigned int index : {q[0], q[1], q[2], q[0], q[2], q[3]})
            faces->push_back(index);
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->addPrimitiveSet(faces.get());
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}

inline bool WriteModel(osg::Node* node, const std::string& path) { return osgDB::writeNodeFile(*node, path); }

}  // namespace shelltest
