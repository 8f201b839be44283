/*
 * Keeps layers and inclusions in two index-addressed sequences and turns caller arrays or
 * polyhedra into meshes stored there. Both kinds go in through Store and come out through Entry or
 * ReadBack, so range checks and empty entries are handled in one place. Mesh changes, material
 * changes and option changes each raise their own revision counter, which lets a reader upload
 * just the part that moved. UpdateRelativeIndices derives two of the layer material slots from the
 * others, so it has to run after optics or layer order change and before those slots are read.
 */
#include "Scene.h"

#include "Log.h"

#include <atomic>
#include <cmath>

namespace {

// Largest difference per channel at which SetColor still treats a colour as unchanged.
constexpr float kColorTolerance = 1.1920929e-07f;

// Maps inclusion indices to negative ids, 0 to -1 and 4 to -5. Layers pass their own index from 0
// upwards as the id, so the two ranges never meet; the extra 1 keeps inclusion 0 apart from layer
// 0.
std::int32_t InclusionId(int index) { return -(index + 1); }

std::int32_t NotImplemented(const char* name)
{
    gem::LogError("%s is not implemented\n", name);
    return kLtOk;
}

// Atomic, so scenes constructed on different threads still get different serials. Counting starts
// at 1, which leaves 0 unused by the first scenes.
std::atomic<std::uint64_t> g_nextSerial{1};

}  // namespace

CScene::CScene() : m_serial(g_nextSerial++) {}

void* CScene::QueryInterface(const pvxcom::GUID* iid)
{
    if (!iid)
        return nullptr;
    // Both ids yield the IImmersionScene pointer, so the caller must cast the void pointer back to
    // that type or a base reached through it. The reference count is not touched here.
    if (*iid == lighttracer::kIID_Scene || *iid == pvxcom::kIID_IObjectBase)
        return static_cast<IImmersionScene*>(this);
    return nullptr;
}

// Gives null both for an index out of range and for a gap in the sequence, so callers need a
// single test. The pointer is borrowed: it dies when the entry is replaced or removed.
gem::Mesh* CScene::Entry(Entries& entries, int index)
{
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return nullptr;
    return entries[index].get();  // null for an empty entry
}

// Takes ownership of the mesh and puts it at the index, replacing what was there. On failure the
// sequence, the old mesh and the revision stay as they were.
std::int32_t CScene::Store(Entries& entries, int index, std::unique_ptr<gem::Mesh> mesh, bool isLayer)
{
    if (!mesh || index < 0 || index >= kMaxEntries)
        return kLtFail;
    // Indices may arrive in any order; skipped ones become null entries. Storing at 3 in an empty
    // sequence makes its size 4, with 0 to 2 null.
    if (index >= static_cast<int>(entries.size()))
        entries.resize(index + 1);
    // A replaced mesh hands its material record to the new one, so optics and colours set earlier
    // survive a change of shape. This must happen before the move below destroys the old mesh. A
    // layer without a predecessor gets 1 in slots 4 to 7, the ones SetLayerColor writes.
    if (entries[index])
        mesh->material = entries[index]->material;
    else if (isLayer)
        for (int k = 4; k < 8; ++k)
            mesh->material[k] = 1.0f;
    entries[index] = std::move(mesh);
    ++m_geometryRevision;
    return kLtOk;
}

std::int32_t CScene::SetLayerMesh(int layer, const double* vertices, int vertexCount, const int* triangles,
                                  int triangleCount)
{
    if (layer < 0)
        return kLtFail;
    // If no mesh comes back from the arrays, Store receives null and fails, leaving the previous
    // layer in place.
    return Store(m_layers, layer, gem::MeshFromArrays(vertices, vertexCount, triangles, triangleCount, layer), true);
}

std::int32_t CScene::SetLayerPolyhedron(int layer, const POLYHEDRON* polyhedron)
{
    if (layer < 0 || !polyhedron)
        return kLtFail;
    return Store(m_layers, layer, gem::MeshFromPolyhedron(*polyhedron, layer), true);
}

std::int32_t CScene::SetInclusionMesh(int index, const double* vertices, int vertexCount, const int* triangles,
                                      int triangleCount)
{
    if (index < 0)
        return kLtFail;
    return Store(m_inclusions, index,
                 gem::MeshFromArrays(vertices, vertexCount, triangles, triangleCount, InclusionId(index)), false);
}

std::int32_t CScene::SetInclusionPolyhedron(int index, const POLYHEDRON* polyhedron)
{
    if (index < 0 || !polyhedron)
        return kLtFail;
    return Store(m_inclusions, index, gem::MeshFromPolyhedron(*polyhedron, InclusionId(index)), false);
}

std::int32_t CScene::SetLayerOptics(int layer, double refractiveIndex, double absorption)
{
    gem::Mesh* mesh = Entry(m_layers, layer);
    if (!mesh)
        return kLtFail;
    // Slots 0 and 2 hold this layer's own values, narrowed to float, so GetLayerOptics may return
    // a slightly rounded number. Slots 1 and 3 depend on the neighbouring layer and keep their old
    // values until UpdateRelativeIndices runs.
    mesh->material[0] = static_cast<float>(refractiveIndex);
    mesh->material[2] = static_cast<float>(absorption);
    ++m_materialRevision;
    return kLtOk;
}

std::int32_t CScene::GetLayerOptics(int layer, double* refractiveIndex, double* absorption)
{
    gem::Mesh* mesh = Entry(m_layers, layer);
    if (!mesh || !refractiveIndex || !absorption)
        return kLtFail;
    *refractiveIndex = mesh->material[0];
    *absorption = mesh->material[2];
    return kLtOk;
}

// Writes four consecutive material slots starting at first: 0 for inclusions, 4 for layers, whose
// lower slots hold optics.
std::int32_t CScene::SetColor(gem::Mesh* mesh, int first, float red, float green, float blue, float alpha)
{
    if (!mesh)
        return kLtFail;
    const float values[4] = {red, green, blue, alpha};
    bool same = true;
    // All four channels must be within tolerance to skip the write and the revision step. A NaN
    // channel never compares as close, so it always counts as a change.
    for (int k = 0; k < 4; ++k)
        same = same && std::fabs(mesh->material[first + k] - values[k]) <= kColorTolerance;
    if (same)
        return kLtOk;
    for (int k = 0; k < 4; ++k)
        mesh->material[first + k] = values[k];
    ++m_materialRevision;
    return kLtOk;
}

std::int32_t CScene::SetInclusionColor(int index, float red, float green, float blue, float alpha)
{
    return SetColor(Entry(m_inclusions, index), 0, red, green, blue, alpha);
}

std::int32_t CScene::SetLayerColor(int layer, float red, float green, float blue, float alpha)
{
    gem::Mesh* mesh = Entry(m_layers, layer);
    if (!mesh)
        return kLtFail;
    gem::LogInfo("Set layer color: %f %f %f (%f)\n", red, green, blue, alpha);
    return SetColor(mesh, 4, red, green, blue, alpha);
}

std::int32_t CScene::SetInclusionMarked(int index, bool marked)
{
    gem::Mesh* mesh = Entry(m_inclusions, index);
    if (!mesh)
        return kLtFail;
    // Setting the state it already has leaves the revision alone, which spares readers a needless
    // material update.
    if (mesh->IsMarked() == marked)
        return kLtOk;
    mesh->SetMarked(marked);
    ++m_materialRevision;
    return kLtOk;
}

std::int32_t CScene::RemoveInclusion(int index)
{
    if (index < 0 || index >= static_cast<int>(m_inclusions.size()))
        return kLtFail;
    // Later inclusions move down by one: after removing 1, the former 2 answers to index 1.
    // Indices held by callers must be adjusted. Empty entries can be removed too.
    m_inclusions.erase(m_inclusions.begin() + index);
    ++m_geometryRevision;
    return kLtOk;
}

std::int32_t CScene::RemoveLayer(int layer)
{
    if (layer < 0 || layer >= static_cast<int>(m_layers.size()))
        return kLtFail;
    // The layer behind the gap now borders a different one, so its relative slots are stale until
    // UpdateRelativeIndices runs again.
    m_layers.erase(m_layers.begin() + layer);
    ++m_geometryRevision;
    return kLtOk;
}

void CScene::SetOption(unsigned mask, bool enable)
{
    // The mask may carry several bits. With options 5, disabling mask 4 leaves 1. The revision
    // rises even when no bit changes.
    m_options = enable ? (m_options | mask) : (m_options & ~mask);
    ++m_optionRevision;
}

std::int32_t CScene::ReadBack(gem::Mesh* mesh, double* vertices, int* vertexCount, int* triangles, int* triangleCount)
{
    // Both counts are required, while either array may be null. Counts are written before copying,
    // so a caller can ask for sizes first, allocate, and call again. The incoming counts are not
    // read as capacities.
    if (!mesh || !vertexCount || !triangleCount)
        return kLtFail;
    *vertexCount = mesh->VertexCount();
    *triangleCount = mesh->TriangleCount();
    if (vertices)
        for (size_t k = 0; k < mesh->vertices.size(); ++k)
            vertices[k] = mesh->vertices[k];
    if (triangles)
        for (size_t k = 0; k < mesh->triangles.size(); ++k)
            triangles[k] = mesh->triangles[k];
    // A call that only asks for sizes therefore returns kLtFail although both counts are filled.
    return vertices && triangles ? kLtOk : kLtFail;
}

std::int32_t CScene::GetInclusionMesh(int index, double* vertices, int* vertexCount, int* triangles, int* triangleCount)
{
    return ReadBack(Entry(m_inclusions, index), vertices, vertexCount, triangles, triangleCount);
}

std::int32_t CScene::GetLayerMesh(int layer, double* vertices, int* vertexCount, int* triangles, int* triangleCount)
{
    return ReadBack(Entry(m_layers, layer), vertices, vertexCount, triangles, triangleCount);
}

void CScene::UpdateRelativeIndices()
{
    // Starts from air, index 1 and no absorption, and carries each layer's own values to the next
    // one inwards. With indices 1.5 and 2.4, slot 1 becomes 1.5 and then 1.6. Empty entries are
    // passed over, so the layer after a gap is measured against the last one present.
    float outerIndex = 1.0f, outerAbsorption = 0.0f;
    for (auto& layer : m_layers) {
        if (!layer)
            continue;
        layer->material[1] = layer->material[0] / outerIndex;
        layer->material[3] = outerAbsorption;
        outerIndex = layer->material[0];
        outerAbsorption = layer->material[2];
    }
}

std::int32_t CScene::SetLightIntensity(double intensity)
{
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!(intensity >= 0.0))
        return kLtFail;
    return NotImplemented("SetLightIntensity");
}

void CScene::GetLightIntensity(double*) { NotImplemented("GetLightIntensity"); }

std::int32_t CScene::GetCubeOrientation(double* first, double* second, double* third)
{
    if (!first || !second || !third)
        return kLtFail;
    return NotImplemented("GetCubeOrientation");
}

std::int32_t CScene::GetLayerSizeAlongDirection(int layer, const double*, double*)
{
    if (layer < 0 || layer >= GetLayerCount())
        return kLtFail;
    return NotImplemented("GetLayerSizeAlongDirection");
}

std::int32_t CScene::CreateAbsorptionNet(void*) { return NotImplemented("CreateAbsorptionNet"); }
void CScene::GetAbsorptionNetParameters(void*) { NotImplemented("GetAbsorptionNetParameters"); }
std::int32_t CScene::SetAbsorptionMap(void*) { return NotImplemented("SetAbsorptionMap"); }
std::int32_t CScene::GetAbsorptionMap(void*) { return NotImplemented("GetAbsorptionMap"); }
std::int32_t CScene::SetDiffusorDistance(double) { return NotImplemented("SetDiffusorDistance"); }
void CScene::SetVoxelMapBasis(void*) { NotImplemented("SetVoxelMapBasis"); }
std::int32_t CScene::SetAtomicIndicesMap(void*) { return NotImplemented("SetAtomicIndicesMap"); }
std::int32_t CScene::SetSegmentationMap(void*) { return NotImplemented("SetSegmentationMap"); }
std::int32_t CScene::SetInclusionColorMap(void*) { return NotImplemented("SetInclusionColorMap"); }
std::int32_t CScene::AddLine(void*) { return NotImplemented("AddLine"); }
std::int32_t CScene::DeleteLine(int) { return NotImplemented("DeleteLine"); }
std::int32_t CScene::GetTotalLines(int*) { return NotImplemented("GetTotalLines"); }
bool CScene::GetLine(int, void*)
{
    NotImplemented("GetLine");
    return true;
}
std::int32_t CScene::AddExtraModel(int index, const POLYHEDRON*)
{
    return index < 0 ? kLtFail : NotImplemented("AddExtraModel");
}
std::int32_t CScene::AddExtraModel(int index, const double*, int)
{
    return index < 0 ? kLtFail : NotImplemented("AddExtraModel");
}
std::int32_t CScene::SetExtraModelColor(int, float, float, float, float)
{
    return NotImplemented("SetExtraModelColor");
}
std::int32_t CScene::SetBackgroundTexture(void*) { return NotImplemented("SetBackgroundTexture"); }
std::int32_t CScene::GetBackgroundTexture(void**) { return NotImplemented("GetBackgroundTexture"); }

void CScene::FixLayer(int layer)
{
    if (layer < 0 || layer >= GetLayerCount())
        gem::LogError("Error! Layer not found\n");
    NotImplemented("FixLayer");
}
