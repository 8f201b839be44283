// A CPU reference of the stone tracer on Embree: the same optics (refraction at every
// layer, reflections at the stone's exit, inclusions composited along the path inside
// the stone) written from their description, for checking the GPU's pictures.
#pragma once

#include "LightTracerApi.h"
#include "SampleStone.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gem::reference {

using Scene = samples::StoneScene;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::array<float, 4>> colour;  // bottom row first, like the GPU's
    std::vector<std::uint8_t> nearEdge;        // a path came close to a triangle edge, or grazed one
};

// Pixels of a GPU picture (RGBA8, bottom row first) that differ from the reference by
// more than 8-bit rounding, counting only pixels whose path stays clear of triangle
// edges; checked receives how many pixels were compared.
int Mismatches(IImageWrapper& image, const Picture& reference, int& checked);

class Tracer {
public:
    explicit Tracer(const Scene& scene);
    ~Tracer();
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    Picture Render(const RenderCamera& camera) const;
    // Time of the nearest hit of all layer triangles, or a negative value; for the benchmark.
    float Nearest(const float origin[3], const float direction[3]) const;

private:
    struct Hit {
        float t = -1.0f;
        int geometry = -1;
        int primitive = -1;
        float u = 0, v = 0;
    };
    Hit Intersect(void* scene, const float origin[3], const float direction[3], float tNear, float tFar) const;
    std::array<float, 4> Trace(std::array<float, 3> origin, std::array<float, 3> direction, bool& nearEdge) const;

    const Scene& m_scene;
    void* m_device = nullptr;
    void* m_layers = nullptr;
    void* m_inclusions = nullptr;
};

}  // namespace gem::reference
