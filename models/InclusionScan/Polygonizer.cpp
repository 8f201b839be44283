#include "Polygonizer.h"

#include "InclusionPolyhedron.h"
#include "VoxelCube.h"

#include <qvl/Result.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace inclusionscan {

namespace {

// The source its check lines name, as the polygoniser's readers know it.
const char* const kSource = "Polygonizer.cpp";

// A padded cube seen as a function: zero outside the chosen slices. The
// engine reads every sample, so the rows are looked up once beforehand.
class CVoxelCubeAsAFunction : public MarchingCubes::IFunctionToPolygonize {
public:
    CVoxelCubeAsAFunction(CVoxelCube* cube, unsigned first, unsigned last) : m_cube(cube), m_first(first), m_last(last)
    {
        m_rows = static_cast<int>(m_cube->GetVoxelsCount(1));
        const int slices = static_cast<int>(m_cube->GetVoxelsCount(2));
        m_zeros.assign(m_cube->GetVoxelsCount(0), 0);
        m_row.reserve(static_cast<std::size_t>(m_rows) * slices);
        for (int z = 0; z < slices; ++z)
            for (int y = 0; y < m_rows; ++y)
                m_row.push_back(m_cube->GetVoxelPtr(0, y, z));
    }
    int GetSize(int dimension) override { return static_cast<int>(m_cube->GetVoxelsCount(dimension)); }
    double GetValue(int x, int y, int z) override
    {
        if (static_cast<unsigned>(z) < m_first || static_cast<unsigned>(z) > m_last)
            return 0.0;
        return m_row[static_cast<std::size_t>(z) * m_rows + y][x];
    }
    const std::uint8_t* GetByteRow(int y, int z) override
    {
        if (static_cast<unsigned>(z) < m_first || static_cast<unsigned>(z) > m_last)
            return m_zeros.data();
        return m_row[static_cast<std::size_t>(z) * m_rows + y];
    }
    void ReleaseData() override
    {
        std::vector<std::uint8_t>().swap(m_zeros);
        std::vector<const std::uint8_t*>().swap(m_row);
        m_cube->Clear();
    }

private:
    qvl::Ref<CVoxelCube> m_cube;
    unsigned m_first, m_last;
    int m_rows = 0;
    std::vector<const std::uint8_t*> m_row;
    // The row of a slice outside the range.
    std::vector<std::uint8_t> m_zeros;
};

}  // namespace

void MeshToPolyhedron(const MarchingCubes::Mesh& mesh, vel::VelPolyhedron& out)
{
    out.clear();
    const unsigned vertices = static_cast<unsigned>(mesh.vertices.size() / 3);
    const unsigned faces = static_cast<unsigned>(mesh.triangles.size() / 3);
    out.resizeVertexes(vertices, false);
    for (unsigned v = 0; v < vertices; ++v)
        out.vertexes[v] = vel::Vector3(mesh.vertices[v * 3], mesh.vertices[v * 3 + 1], mesh.vertices[v * 3 + 2]);
    out.resizeFaces(faces, false);
    // The tables' triangles face the corners below the iso value: each is
    // taken the other way round, third corner first, to face outwards.
    for (unsigned f = 0; f < faces; ++f) {
        out.faces[f].resize(3, false);
        for (unsigned k = 0; k < 3; ++k)
            out.faces[f].index[k] = static_cast<unsigned>(mesh.triangles[f * 3 + 2 - k]);
    }
    out.initEdges();
    out.calcPlanes();
}

CPolygonizer::CPolygonizer(InclusionScan::IVoxelCube* cube, MarchingCubes::ProgressCallback progress)
    : m_cube(cube), m_progress(std::move(progress))
{
    const std::size_t slices = m_cube ? m_cube->GetVoxelsCount(2) : 0;
    m_last = slices > 0 ? static_cast<unsigned>(slices - 1) : 0;
}

bool CPolygonizer::SetSliceRange(unsigned first, unsigned last)
{
    const unsigned top = static_cast<unsigned>(m_cube->GetVoxelsCount(2)) - 1;
    m_first = 0;
    m_last = top;
    QVL_RETURN_FALSE_IF_AT(first > top || first > last, kSource, __LINE__);
    m_first = first;
    m_last = std::min(last, top);
    return true;
}

bool CPolygonizer::Pieces(std::vector<MarchingCubes::Mesh>& pieces)
{
    qvl::Ref<CVoxelCube> padded(new CVoxelCube(*m_cube));
    m_cube->Clear();
    padded->AddPadding(1);
    CVoxelCubeAsAFunction function(padded.Get(), m_first + 1, m_last + 1);
    padded.Reset();
    MarchingCubes::CMarchingCubes engine(function, static_cast<int>(m_first) + 1, static_cast<int>(m_last) + 1,
                                         m_progress);
    // The padding taken off every coordinate as the vertices are placed.
    engine.SetVertexOffset(-1.0f);
    return engine.Polygonize(128.0, pieces);
}

bool CPolygonizer::Polygonize(vel::VelPolyhedron& out)
{
    std::vector<MarchingCubes::Mesh> pieces;
    if (!Pieces(pieces))
        return false;
    out.clear();
    double best = -1.0;
    for (const auto& piece : pieces) {
        vel::VelPolyhedron candidate;
        MeshToPolyhedron(piece, candidate);
        const double volume = candidate.volume();
        if (volume > best) {
            best = volume;
            out = candidate;
        }
    }
    // A sample exactly at the iso value puts the vertices of all its edges at its
    // centre; they become one.
    MergeCoincidentVertices(out);
    double basis[16] = {};
    m_cube->GetVoxelCubeBasis(basis);
    TransformPolyhedron(out, basis);
    return true;
}

}  // namespace inclusionscan
