// Stone-like models for the comparison tests and the benchmark: cubes and
// spheres centred on the origin, as OpenSceneGraph graphs.
#pragma once

#include <osg/Geode>
#include <osg/Geometry>

#include <cmath>

namespace meshdiff::testing {

// A geode holding one geometry of the given vertices and primitive set.
inline osg::ref_ptr<osg::Geode> GeodeOf(osg::Array* vertices, osg::PrimitiveSet* set)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    geometry->addPrimitiveSet(set);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    return geode;
}

// A cube of the given side from twelve outward-turning triangles, with
// single- or double-precision vertices.
inline osg::ref_ptr<osg::Geode> Cube(double side, bool doubles = false)
{
    osg::ref_ptr<osg::Array> vertices;
    const double h = side / 2;
    auto corner = [h](int i) { return osg::Vec3d((i & 1) ? h : -h, ((i >> 1) & 1) ? h : -h, ((i >> 2) & 1) ? h : -h); };
    if (doubles) {
        osg::ref_ptr<osg::Vec3dArray> array = new osg::Vec3dArray;
        for (int i = 0; i < 8; ++i)
            array->push_back(corner(i));
        vertices = array;
    } else {
        osg::ref_ptr<osg::Vec3Array> array = new osg::Vec3Array;
        for (int i = 0; i < 8; ++i)
            array->push_back(osg::Vec3(corner(i)));
        vertices = array;
    }
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    const unsigned quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
        for (unsigned index : {q[0], q[1], q[2], q[0], q[2], q[3]})
            faces->push_back(index);
    return GeodeOf(vertices, faces);
}

// A closed sphere of `stacks` x `slices` quads (triangles at the poles),
// 2 * slices * (stacks - 1) triangles, outward-turning. With `bumps` the
// radius at polar angle theta and azimuth phi is radius + bumps(theta, phi),
// and `flatten` scales the heights along z.
inline osg::ref_ptr<osg::Geode> Sphere(double radius, unsigned stacks, unsigned slices,
                                       double (*bumps)(double theta, double phi) = nullptr, double flatten = 1)
{
    auto at = [&](double theta, double phi) {
        const double r = radius + (bumps ? bumps(theta, phi) : 0);
        return osg::Vec3(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                         flatten * r * std::cos(theta));
    };
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    auto pole = [&](double theta, double sign) {
        return osg::Vec3(0, 0, sign * flatten * (radius + (bumps ? bumps(theta, 0) : 0)));
    };
    vertices->push_back(pole(0, 1));
    for (unsigned i = 1; i < stacks; ++i) {
        const double theta = M_PI * i / stacks;
        for (unsigned j = 0; j < slices; ++j)
            vertices->push_back(at(theta, 2 * M_PI * j / slices));
    }
    vertices->push_back(pole(M_PI, -1));
    const unsigned south = static_cast<unsigned>(vertices->size() - 1);
    auto ring = [&](unsigned i, unsigned j) { return 1 + (i - 1) * slices + j % slices; };
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned j = 0; j < slices; ++j) {
        for (unsigned index : {0u, ring(1, j), ring(1, j + 1)})
            faces->push_back(index);
        for (unsigned index : {south, ring(stacks - 1, j + 1), ring(stacks - 1, j)})
            faces->push_back(index);
    }
    for (unsigned i = 1; i + 1 < stacks; ++i)
        for (unsigned j = 0; j < slices; ++j)
            for (unsigned index :
                 {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)})
                faces->push_back(index);
    return GeodeOf(vertices, faces);
}

}  // namespace meshdiff::testing
