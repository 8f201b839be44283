#include "OptixRendererViewScene.h"

#include "FacetMesh.h"
#include "OSGDiamondNodeExtractor.h"
#include "OptixRendererPlugin.h"

#include <Polyhedron.h>

#include <qvl/helpers/Logger.h>

#include <osg/Node>

#include <cmath>

namespace {

// One mesh into the scene as layer `index` (stone) or inclusion `index`:
// through a triangulated polyhedron record while the mesh fits its 16-bit
// counts, otherwise as triangles with 32-bit indices.
int LoadMesh(IImmersionScene& scene, const tracerpanel::CollectedGeometry& source, bool stone, int index)
{
    tracerpanel::FacetMesh mesh;
    QVL_RETURN_FAIL_IF_FAILED(tracerpanel::ConvertGeometry(*source.geometry, source.toRoot, mesh));
    if (mesh.faces.empty())
        return qvl::STATUS_FAIL;
    std::shared_ptr<POLYHEDRON> polyhedron;
    if (tracerpanel::MakePolyhedron(mesh, polyhedron) >= 0) {
        qvl::Ref<COptixRendererPlugin> plugin;
        COptixRendererPlugin::GetInstance(&plugin);
        std::shared_ptr<POLYHEDRON> triangles;
        if (plugin->Triangulate(*polyhedron, triangles) < 0)
            return qvl::STATUS_FAIL;
        return stone ? scene.SetLayerPolyhedron(index, triangles.get())
                     : scene.SetInclusionPolyhedron(index, triangles.get());
    }
    std::vector<double> vertices;
    std::vector<int> indices;
    tracerpanel::FanTriangles(mesh, vertices, indices);
    const int vertexCount = static_cast<int>(vertices.size() / 3), triangleCount = static_cast<int>(indices.size() / 3);
    return stone ? scene.SetLayerMesh(index, vertices.data(), vertexCount, indices.data(), triangleCount)
                 : scene.SetInclusionMesh(index, vertices.data(), vertexCount, indices.data(), triangleCount);
}

}  // namespace

COptixRendererViewScene::COptixRendererViewScene(const vk::ITriModel* model) { CreateScene(model); }

int COptixRendererViewScene::QueryInterface(const char* id, void** out)
{
    using vk::IOptixRendererViewScene1;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IOptixRendererViewScene1>(IOptixRendererViewScene1::IID(), this),
                                qvl::QueryPart<IOptixRendererViewScene1>(vk::IOptixRendererViewScene::IID(), this),
                                qvl::QueryPart<IOptixRendererViewScene1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IOptixRendererViewScene1>(qvl::IObjectBase::IID(), this)});
}

int COptixRendererViewScene::CreateScene(const vk::ITriModel* model)
{
    qvl::internal::HPFTimer<COptixRendererPlugin> timer("COptixRendererViewScene::CreateScene");
    QVL_CHECK_PRECOND(model != nullptr);
    osg::Node* root = nullptr;
    model->GetNode(&root);
    QVL_RETURN_EPOINTER_IF_NULL(root);
    OSGDiamondNodeExtractor extractor;
    root->accept(extractor);
    if (extractor.stoneGeometries.empty())
        return qvl::STATUS_FAIL;
    timer.Checkpoint();

    qvl::Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    pvxcom::Ref<IImmersionInterfaceFactory> factory = plugin->GetInterfaceFactory();
    QVL_RETURN_FAIL_IF_FALSE(static_cast<bool>(factory));
    IImmersionScene* created = nullptr;
    QVL_FORWARD_FAILURE(factory->CreateScene(&created));
    pvxcom::Ref<IImmersionScene> scene(created);
    QVL_RETURN_FAIL_IF_FALSE(static_cast<bool>(scene));
    QVL_FORWARD_FAILURE(LoadMesh(*scene, extractor.stoneGeometries.front(), true, 0));
    timer.Checkpoint();
    scene->SetLayerOptics(0, kDefaultRefractiveIndex, 0.0);
    // An inclusion that cannot be converted is left out; the next moves up.
    int loaded = 0;
    for (const auto& inclusion : extractor.inclusionGeometries) {
        if (LoadMesh(*scene, inclusion, false, loaded) < 0)
            continue;
        QVL_FORWARD_FAILURE(scene->SetInclusionColor(loaded, m_color[0], m_color[1], m_color[2], kInclusionAlpha));
        ++loaded;
    }
    timer.Checkpoint();
    m_scene = scene;
    return qvl::STATUS_OK;
}

int COptixRendererViewScene::GetScene(IImmersionScene** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_scene.Get();
    return qvl::STATUS_OK;
}

int COptixRendererViewScene::SetRefractiveIndex(int layer, double refractiveIndex, double absorption)
{
    QVL_CHECK_PRECOND(m_scene);
    double currentIndex = 0.0, currentAbsorption = 0.0;
    GetRefractiveIndex(layer, &currentIndex, &currentAbsorption);
    if (!(std::fabs(currentIndex - refractiveIndex) > 1e-6) && !(std::fabs(currentAbsorption - absorption) > 1e-6))
        return qvl::STATUS_OK;
    if (m_scene->SetLayerOptics(layer, refractiveIndex, absorption) < 0)
        return qvl::STATUS_FAIL;
    FireUpdated();
    return qvl::STATUS_OK;
}

int COptixRendererViewScene::GetRefractiveIndex(int layer, double* refractiveIndex, double* absorption)
{
    QVL_CHECK_PRECOND(m_scene);
    QVL_CHECK_PRECOND(refractiveIndex != nullptr);
    QVL_CHECK_PRECOND(absorption != nullptr);
    return m_scene->GetLayerOptics(layer, refractiveIndex, absorption);
}

int COptixRendererViewScene::NotifyUpdated()
{
    FireUpdated();
    return qvl::STATUS_OK;
}

int COptixRendererViewScene::SetInclusionColor(float red, float green, float blue)
{
    m_color[0] = red;
    m_color[1] = green;
    m_color[2] = blue;
    for (int i = 0; m_scene && i < m_scene->GetInclusionCount(); ++i)
        m_scene->SetInclusionColor(i, red, green, blue, kInclusionAlpha);
    FireUpdated();
    return qvl::STATUS_OK;
}

int COptixRendererViewScene::GetInclusionColor(float* red, float* green, float* blue)
{
    QVL_CHECK_PRECOND(red != nullptr);
    QVL_CHECK_PRECOND(green != nullptr);
    QVL_CHECK_PRECOND(blue != nullptr);
    *red = m_color[0];
    *green = m_color[1];
    *blue = m_color[2];
    return qvl::STATUS_OK;
}

int COptixRendererViewScene::InclusionCount() { return m_scene ? m_scene->GetInclusionCount() : 0; }

void COptixRendererViewScene::FireUpdated()
{
    m_events.Fire(vk::IOptixRendererViewScene::IID(), "Updated", static_cast<vk::IOptixRendererViewScene1*>(this),
                  nullptr);
}
