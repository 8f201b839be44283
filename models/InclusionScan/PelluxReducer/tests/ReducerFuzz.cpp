// libFuzzer over the reducer library: any triangle soup the input spells
// (coordinates on a small grid so that vertices coincide, indices that may lie
// beyond the vertices, triangles that pinch, fold or repeat) and any accuracy.
// Whatever is accepted must come back as triangles over the returned vertices.
#include "IPelluxReducer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" pellux::IReducerStation* MakeStation();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int vertexCount = data[0] % 24;
    const int triangleCount = data[1] % 48;
    const double accuracy = (static_cast<int>(data[2]) - 16) / 8.0;
    std::size_t at = 3;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    std::vector<double> coordinates(3 * static_cast<std::size_t>(vertexCount));
    for (double& c : coordinates)
        c = (next() % 5) * 0.5;
    std::vector<unsigned> indices(3 * static_cast<std::size_t>(triangleCount));
    for (unsigned& i : indices)
        i = next() % (vertexCount + 2);

    pellux::IReducerStation* station = MakeStation();
    void* object = nullptr;
    if (!station->Query(&pellux::kReducerId, &object) || object == nullptr)
        std::abort();
    auto* reducer = static_cast<pellux::ISimplygon*>(object);
    if (reducer->CreateObject(vertexCount, triangleCount, coordinates.data(), indices.data()) == 0 &&
        reducer->ReducerInitialize(2, 1.0, nullptr) == 0 && reducer->Reduce(12, 0, accuracy) == 0) {
        const int n = reducer->GetReducedVertexCount();
        const int m = reducer->GetReducedTriangleCount();
        if (n < 0 || m < 0)
            std::abort();
        std::vector<double> vertices(3 * static_cast<std::size_t>(n));
        std::vector<unsigned> triangles(3 * static_cast<std::size_t>(m));
        reducer->GetReducedVertices(vertices.data());
        reducer->GetReducedIndices(triangles.data());
        for (unsigned i : triangles)
            if (i >= static_cast<unsigned>(n))
                std::abort();
    }
    reducer->Release();
    station->Release();
    return 0;
}
