// What the ray tracer's tests start from: the shell's real value factories,
// image factory and JSON serializer, the plug-in's imports wired to them, the
// plug-in bound to the LightTracer and Geometry libraries of this build, and
// stones made of OpenSceneGraph nodes tagged as the model loader tags them.
#pragma once

#include "OptixRenderer.h"
#include "OptixRendererPlugin.h"
#include "OptixRendererState.h"

#include "StoneModels.h"

#include <ProxyDouble.h>
#include <RendererRig.h>
#include <TriModelFactory.h>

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
