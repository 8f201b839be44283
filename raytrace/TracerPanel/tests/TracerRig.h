// What the ray tracer's tests start from: the shell's real value factories,
// image factory and JSON serializer, the plug-in's imports wired to them, the
// plug-in bound to the LightTracer and Geometry libraries of this build, and
// stones made of OpenSceneGraph nodes tagged as the model loader tags them.
#pragma once

#include "OptixRenderer.h"
#include "OptixRendererPlugin.h"
#include "OptixRendererState.h"

#include <ProxyDouble.h>
#include <RendererRig.h>
#include <TriModelFactory.h>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ValueObject>

#include <gtest/gtest.h>

#include <QThreadPool>

#include <cstdlib>
#include <string>
#include <vector>

namespace tracertest {

using qvl::Ref;

inline std::string LibraryFolder() { return std::getenv("QVL_BIN_DIR"); }

inline void Import(const char* property, qvl::IObject* object)
{
    Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    plugin->SetImport(property, Ref<qvl::IObject>(new qvltest::CProxyDouble(object)).Get());
}

// Wires the imports once and binds the plug-in; the deserializer collection
// of the JSON serializer knows the renderer's settings record.
inline Ref<layertest::CDeserializers> Wire()
{
    static Ref<layertest::CDeserializers> deserializers;
    if (deserializers)
        return deserializers;
    deserializers = shelltest::WireImports();
    Ref<qvl::IStringFactory> strings;
    qvl::StringFactory::CreateInterface(strings.OutParam());
    Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    Ref<qvl::ImageFactory> images;
    qvl::ImageFactory::GetInstance(&images);
    Import("StringFactory", strings.Get());
    Import("CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
    Import("ImagePool", static_cast<qvl::IImageFactory*>(images.Get()));
    Ref<COptixRendererStateFactory> states;
    COptixRendererStateFactory::GetInstance(&states);
    states->SetImport("StringFactory", Ref<qvl::IObject>(new qvltest::CProxyDouble(strings.Get())).Get());
    deserializers->factories[COptixRendererState::kClassId] = states.Get();
    Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    EXPECT_EQ(0, plugin->Bind(LibraryFolder()));
    return deserializers;
}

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

inline Ref<vk::ITriModel1> Model(osg::Node* root)
{
    Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    Ref<vk::ITriModel> model;
    EXPECT_EQ(0, factory->Create(root, "stone", model.OutParam()));
    return qvl::QueryRef<vk::ITriModel1>(model.Get());
}

inline Ref<COptixRenderer> NewRenderer()
{
    Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    Ref<qvl::IObject> object;
    EXPECT_EQ(0, plugin->CreateObject(object.OutParam()));
    Ref<vk::IOptixRenderer3> renderer = qvl::QueryRef<vk::IOptixRenderer3>(object.Get());
    return Ref<COptixRenderer>(static_cast<COptixRenderer*>(renderer.Get()));
}

// Lets the set-up jobs end, then runs Qt's events until the renderer has
// installed its scene.
inline bool SetUpDone(COptixRenderer* renderer)
{
    for (int round = 0; round < 5 && renderer->IsSettingUp(); ++round) {
        QThreadPool::globalInstance()->waitForDone();
        renderertest::Pump([renderer] { return !renderer->IsSettingUp(); });
    }
    return !renderer->IsSettingUp();
}

}  // namespace tracertest
