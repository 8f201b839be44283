// Small graphs for the model tests, and what a test reads back from them.
#pragma once

#include "MeshIntake.h"
#include "TriModelFactory.h"

#include <vk/ITriModel.h>

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/TriangleFunctor>
#include <osg/ValueObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace modeltest {

// A drawable that is no geometry (shape drawables are geometries in
// OpenSceneGraph 3.6).
class Marker : public osg::Drawable {
public:
    Marker() = default;
    Marker(const Marker& other, const osg::CopyOp& copy) : osg::Drawable(other, copy) {}
    META_Object(modeltest, Marker)
};

// A tetrahedron of four triangles with single-precision vertices.
inline osg::ref_ptr<osg::Geode> Tetrahedron(float offset = 0.0f)
{
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    vertices->push_back(osg::Vec3(offset, 0, 0));
    vertices->push_back(osg::Vec3(offset + 1.5f, 0, 0));
    vertices->push_back(osg::Vec3(offset, 2.25f, 0));
    vertices->push_back(osg::Vec3(offset, 0, 3.125f));
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned int index : {0u, 2u, 1u, 0u, 1u, 3u, 1u, 2u, 3u, 0u, 3u, 2u})
        faces->push_back(index);
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->addPrimitiveSet(faces.get());
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}

using Triangle = std::array<std::array<long, 3>, 3>;

// A triangle of three corners in millimetre units. The writers may start a
// triangle at another corner; its turn stays.
inline Triangle MakeTriangle(const double (&corners)[3][3])
{
    Triangle t;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            t[i][k] = std::lround(corners[i][k] * 1000.0);
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

struct TriangleCollector {
    std::vector<Triangle>* out;
    void operator()(const osg::Vec3& a, const osg::Vec3& b, const osg::Vec3& c)
    {
        const double corners[3][3] = {{a.x(), a.y(), a.z()}, {b.x(), b.y(), b.z()}, {c.x(), c.y(), c.z()}};
        out->push_back(MakeTriangle(corners));
    }
};

class TriangleVisitor : public osg::NodeVisitor {
public:
    TriangleVisitor() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override
    {
        for (unsigned int i = 0; i < geode.getNumDrawables(); ++i) {
            osg::TriangleFunctor<TriangleCollector> functor;
            functor.out = &triangles;
            osg::ref_ptr<osg::Drawable> drawable = geode.getDrawable(i);
            // The functor walks single-precision vertices only.
            const osg::Geometry* geometry = drawable->asGeometry();
            if (geometry != nullptr && dynamic_cast<const osg::Vec3dArray*>(geometry->getVertexArray())) {
                const auto& exact = static_cast<const osg::Vec3dArray&>(*geometry->getVertexArray());
                osg::ref_ptr<osg::Geometry> single = new osg::Geometry(*geometry, osg::CopyOp::SHALLOW_COPY);
                osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
                for (const osg::Vec3d& v : exact)
                    vertices->push_back(osg::Vec3(v));
                single->setVertexArray(vertices.get());
                drawable = single;
            }
            drawable->accept(functor);
        }
    }
    std::vector<Triangle> triangles;
};

// Every triangle of the graph in millimetre units, sorted.
inline std::vector<Triangle> Triangles(osg::Node& node)
{
    TriangleVisitor visitor;
    node.accept(visitor);
    std::sort(visitor.triangles.begin(), visitor.triangles.end());
    return visitor.triangles;
}

// The plug-in's model file loader and saver.
inline qvl::Ref<vk::CMeshIntake> MeshIntake()
{
    qvl::Ref<vk::CMeshIntake> intake;
    vk::CMeshIntake::GetInstance(&intake);
    return intake;
}

// A model item over `node` from the plug-in's own factory.
inline qvl::Ref<vk::ITriModel> MakeModel(osg::Node* node, const char* name = "stone")
{
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    qvl::Ref<vk::ITriModel> model;
    EXPECT_EQ(0, factory->Create(node, name, model.OutParam()));
    return model;
}

// Writes the MME file of one scenario of make_mme.py (QVL_MME_SCRIPT).
inline void MakeMme(const std::string& path, const std::string& scenario)
{
    const char* script = std::getenv("QVL_MME_SCRIPT");
    ASSERT_NE(nullptr, script);
    const std::string command = "/usr/bin/python3 '" + std::string(script) + "' '" + path + "' " + scenario;
    ASSERT_EQ(0, std::system(command.c_str())) << scenario;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline unsigned int IdOf(const osg::Node& node)
{
    unsigned int id = 0xFFFFFFFFu;
    node.getUserValue("id", id);
    return id;
}

}  // namespace modeltest
