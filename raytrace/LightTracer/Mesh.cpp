#include "Mesh.h"

#include "Polyhedron.h"

namespace gem {

std::unique_ptr<Mesh> MeshFromArrays(const double* vertices, int vertexCount, const int* triangles, int triangleCount,
                                     std::int32_t id)
{
    if (!vertices || !triangles || vertexCount <= 0 || triangleCount <= 0)
        return nullptr;
    auto mesh = std::make_unique<Mesh>();
    mesh->id = id;
    mesh->vertices.assign(vertices, vertices + 3 * static_cast<size_t>(vertexCount));
    mesh->triangles.assign(triangles, triangles + 3 * static_cast<size_t>(triangleCount));
    for (std::int32_t index : mesh->triangles)
        if (index < 0 || index >= vertexCount)
            return nullptr;
    return mesh;
}

std::unique_ptr<Mesh> MeshFromPolyhedron(const POLYHEDRON& polyhedron, std::int32_t id)
{
    const int vertexCount = polyhedron.vertexCount;
    if (vertexCount == 0 || polyhedron.faceCount == 0 || !polyhedron.vertices || !polyhedron.faces)
        return nullptr;
    auto mesh = std::make_unique<Mesh>();
    mesh->id = id;
    mesh->vertices.reserve(3 * static_cast<size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v) {
        mesh->vertices.push_back(static_cast<float>(polyhedron.vertices[v].x));
        mesh->vertices.push_back(static_cast<float>(polyhedron.vertices[v].y));
        mesh->vertices.push_back(static_cast<float>(polyhedron.vertices[v].z));
    }
    for (int f = 0; f < polyhedron.faceCount; ++f) {
        const std::uint16_t* loop = polyhedron.faces[f].loop;
        if (!loop)
            continue;
        // The loop closes by repeating its first index; a record without the repeat
        // within the vertex limit is not ours to read further.
        int length = 1;
        while (length <= vertexCount && loop[length] != loop[0])
            ++length;
        if (length > vertexCount)
            return nullptr;
        for (int k = 0; k < length; ++k)
            if (loop[k] >= vertexCount)
                return nullptr;
        for (int k = 2; k < length; ++k) {
            mesh->triangles.push_back(loop[0]);
            mesh->triangles.push_back(loop[k - 1]);
            mesh->triangles.push_back(loop[k]);
        }
    }
    if (mesh->triangles.empty())
        return nullptr;
    return mesh;
}

}  // namespace gem
