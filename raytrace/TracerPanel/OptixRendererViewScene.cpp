#include "OptixRendererViewScene.h"

#include "FacetMesh.h"
#include "OSGDiamondNodeExtractor.h"
#include "OptixRendererPlugin.h"

#include <Polyhedron.h>

#include <qvl/helpers/Logger.h>

#include <osg/Node>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A stone or inclusion mesh ready for the scene: the triangulated polyhedron
// record, or, for a mesh too large for the record's 16-bit counts, its
// faces as triangles with 32-bit indices.
struct PreparedMesh {
    std::shared_ptr<POLYHEDRON> polyhedron;
    std::vector<double> vertices;
    std::vector<int> triangles;
};

// Converts and triangulates one collected geometry: 0; 1 when the conversion
// failed or the triangulator refused it; -1 without a triangulator, or when
// its result held no polyhedron.
int Prepare(const tracerpanel::CollectedGeometry& source, PreparedMesh& out)
{
    constexpr int kUnusable = COptixRendererPlugin::kTriangulationRefused;
    tracerpanel::FacetMesh mesh;
    if (tracerpanel::ConvertGeometry(*source.geometry, source.toRoot, mesh) < 0)
        return kUnusable;
    std::shared_ptr<POLYHEDRON> polyhedron;
    if (tracerpanel::MakePolyhedron(mesh, polyhedron) < 0) {
        // Too large for the record: its faces as triangles, and, as the
        // triangulator refuses a mesh without faces, none without them.
        if (mesh.faces.empty())
            return kUnusable;
        tracerpanel::FanTriangles(mesh, out.vertices, out.triangles);
        return qvl::STATUS_OK;
    }
    qvl::Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    return plugin->Triangulate(*polyhedron, out.polyhedron);
}

// The prepared mesh into the scene as layer `index` (stone) or inclusion
// `index`; the scene's result.
int Load(IImmersionScene& scene, const PreparedMesh& mesh, bool stone, int index)
{
    if (mesh.polyhedron)
        return stone ? scene.SetLayerPolyhedron(index, mesh.polyhedron.get())
                     : scene.SetInclusionPolyhedron(index, mesh.polyhedron.get());
    const int vertexCount = static_cast<int>(mesh.vertices.size() / 3);
    const int triangleCount = static_cast<int>(mesh.triangles.size() / 3);
    return stone
               ? scene.SetLayerMesh(index, mesh.vertices.data(), vertexCount, mesh.triangles.data(), triangleCount)
               : scene.SetInclusionMesh(index, mesh.vertices.data(), vertexCount, mesh.triangles.data(), triangleCount);
}

// The stone and the inclusions of the model, converted and triangulated: 0, or
// the failure that leaves the model without a scene.
int Extract(const vk::ITriModel* model, PreparedMesh& stone, std::vector<PreparedMesh>& inclusions)
{
    QVL_CHECK_PRECOND(model != nullptr);
    osg::Node* root = nullptr;
    model->GetNode(&root);
    QVL_RETURN_EPOINTER_IF_NULL(root);
    OSGDiamondNodeExtractor extractor;
    root->accept(extractor);
    if (extractor.stoneGeometries.empty())
        return qvl::STATUS_FAIL;
    // The stone is the first stone geometry; it must be usable.
    if (Prepare(extractor.stoneGeometries.front(), stone) != qvl::STATUS_OK)
        return qvl::STATUS_FAIL;
    // An inclusion that cannot be converted or triangulated is left out and
    // the next moves up; a triangulator that is gone, or whose result holds
    // no polyhedron, ends the build.
    for (const auto& geometry : extractor.inclusionGeometries) {
        PreparedMesh inclusion;
        const int prepared = Prepare(geometry, inclusion);
        if (prepared < 0)
            return qvl::STATUS_FAIL;
        if (prepared == qvl::STATUS_OK)
            inclusions.push_back(std::move(inclusion));
    }
    return qvl::STATUS_OK;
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
    PreparedMesh stone;
    std::vector<PreparedMesh> inclusions;
    QVL_FORWARD_FAILURE(Extract(model, stone, inclusions));
    timer.Checkpoint();

    qvl::Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    pvxcom::Ref<IImmersionInterfaceFactory> factory = plugin->GetInterfaceFactory();
    if (!factory)
        return qvl::STATUS_FAIL;
    IImmersionScene* created = nullptr;
    QVL_FORWARD_FAILURE(factory->CreateScene(&created));
    pvxcom::Ref<IImmersionScene> scene(created);
    QVL_RETURN_FAIL_IF_FALSE(static_cast<bool>(scene));
    QVL_FORWARD_FAILURE(Load(*scene, stone, true, 0));
    timer.Checkpoint();
    scene->SetLayerOptics(0, kDefaultRefractiveIndex, 0.0);
    // A scene that refuses an inclusion is dropped whole.
    for (size_t i = 0; i < inclusions.size(); ++i) {
        const int index = static_cast<int>(i);
        QVL_FORWARD_FAILURE(Load(*scene, inclusions[i], false, index));
        QVL_FORWARD_FAILURE(scene->SetInclusionColor(index, m_color[0], m_color[1], m_color[2], kInclusionAlpha));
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
