// Build time and surface area cost of the tree beside Embree's builder (ours on the
// calling thread and on worker threads), the scene geometry after one mesh changed,
// and frame times of the reprojections renderer on this machine's OpenGL. The binary
// tree is also built beside Embree's binary builder (leaves of four) on kinds of
// triangles (below) of 100,000 and 1,000,000, and a large model of 4,000,000, on
// one thread and on all.
#include "Bvh.h"
#include "GeometrySet.h"
#include "InterfaceFactory.h"
#include "ReprojectionsRenderer.h"
#include "SampleStone.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

const gem::samples::TriangleMesh& Mesh100k()
{
    static const auto mesh = gem::samples::Sphere(100000, 3.0);
    return mesh;
}

void BM_BuildWideBvh(benchmark::State& state)
{
    const auto& mesh = Mesh100k();
    const std::vector<float> vertices(mesh.vertices.begin(), mesh.vertices.end());
    const std::vector<std::int32_t> triangles(mesh.triangles.begin(), mesh.triangles.end());
    gem::BuildSettings settings;
    if (state.range(0) == 0)
        settings.parallelGrain = 0;  // the calling thread alone
    double cost = 0;
    for (auto _ : state) {
        const auto binary = gem::BuildBinaryBvh(gem::TriangleBoxes(vertices, triangles), settings);
        const auto wide = gem::CollapseToWide(binary);
        cost = gem::SahCost(binary);
        benchmark::DoNotOptimize(wide.nodes.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
    state.counters["sah_cost"] = cost;
}
// Argument 0 builds on the calling thread, 1 on the worker threads as well.
BENCHMARK(BM_BuildWideBvh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene geometry after one inclusion of a stone with many changed: only that
// mesh's tree and the small top levels are built again.
void BM_SceneAfterOneChange(benchmark::State& state)
{
    const auto& stone = Mesh100k();
    auto meshOf = [](const gem::samples::TriangleMesh& source) {
        auto mesh = std::make_unique<gem::Mesh>();
        mesh->vertices.assign(source.vertices.begin(), source.vertices.end());
        mesh->triangles.assign(source.triangles.begin(), source.triangles.end());
        return mesh;
    };
    std::vector<std::unique_ptr<gem::Mesh>> inclusions;
    for (int k = 0; k < 50; ++k) {
        const double lo[3] = {-2.0 + 0.08 * k, -0.5, -1.0}, hi[3] = {-1.9 + 0.08 * k, 0.5, 0.0};
        inclusions.push_back(meshOf(gem::samples::Box(lo, hi)));
    }
    const auto layer = meshOf(stone);
    gem::GeometrySet set;
    auto build = [&] {
        std::vector<const gem::Mesh*> others;
        for (const auto& mesh : inclusions)
            others.push_back(mesh.get());
        set.Build({layer.get()}, others);
    };
    build();
    const auto changed = gem::samples::Sphere(2000, 0.3);
    for (auto _ : state) {
        inclusions[7] = meshOf(changed);
        build();
        benchmark::DoNotOptimize(set.Arrays().nodeInfo.data());
    }
    state.counters["triangles"] = static_cast<double>(set.Arrays().triangles.size() / 4);
}
BENCHMARK(BM_SceneAfterOneChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// Embree's own builder on the same boxes, single-threaded like ours; its tree is
// measured with the same cost function through the builder's callbacks.
struct EmbreeNode {
    gem::Aabb box;
    EmbreeNode* child[2] = {nullptr, nullptr};
    int count = 0;
};

void* CreateNode(RTCThreadLocalAllocator alloc, unsigned int, void*)
{
    return new (rtcThreadLocalAlloc(alloc, sizeof(EmbreeNode), 16)) EmbreeNode;
}
void SetChildren(void* node, void** children, unsigned int, void*)
{
    for (int k = 0; k < 2; ++k)
        static_cast<EmbreeNode*>(node)->child[k] = static_cast<EmbreeNode*>(children[k]);
}
void SetBounds(void* node, const RTCBounds** bounds, unsigned int, void*)
{
    auto* n = static_cast<EmbreeNode*>(node);
    for (int k = 0; k < 2; ++k) {
        const float lo[3] = {bounds[k]->lower_x, bounds[k]->lower_y, bounds[k]->lower_z};
        const float hi[3] = {bounds[k]->upper_x, bounds[k]->upper_y, bounds[k]->upper_z};
        n->box.Grow(lo);
        n->box.Grow(hi);
    }
}
void* CreateLeaf(RTCThreadLocalAllocator alloc, const RTCBuildPrimitive* prims, size_t count, void*)
{
    auto* leaf = new (rtcThreadLocalAlloc(alloc, sizeof(EmbreeNode), 16)) EmbreeNode;
    leaf->count = static_cast<int>(count);
    for (size_t k = 0; k < count; ++k) {
        const float lo[3] = {prims[k].lower_x, prims[k].lower_y, prims[k].lower_z};
        const float hi[3] = {prims[k].upper_x, prims[k].upper_y, prims[k].upper_z};
        leaf->box.Grow(lo);
        leaf->box.Grow(hi);
    }
    return leaf;
}

double EmbreeCost(const EmbreeNode* node, double rootArea)
{
    const double area = node->box.Area() / rootArea;
    if (node->count > 0)
        return area * node->count;
    return area + EmbreeCost(node->child[0], rootArea) + EmbreeCost(node->child[1], rootArea);
}

void BM_BuildEmbreeBvh(benchmark::State& state)
{
    const auto& mesh = Mesh100k();
    const std::vector<float> vertices(mesh.vertices.begin(), mesh.vertices.end());
    const std::vector<std::int32_t> triangles(mesh.triangles.begin(), mesh.triangles.end());
    const auto boxes = gem::TriangleBoxes(vertices, triangles);
    RTCDevice device = rtcNewDevice("threads=1");
    RTCBVH bvh = rtcNewBVH(device);
    std::vector<RTCBuildPrimitive> prims(boxes.size());
    double cost = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < boxes.size(); ++k)
            prims[k] = {boxes[k].lo[0], boxes[k].lo[1], boxes[k].lo[2], 0,
                        boxes[k].hi[0], boxes[k].hi[1], boxes[k].hi[2], static_cast<unsigned>(k)};
        RTCBuildArguments arguments = rtcDefaultBuildArguments();
        arguments.buildQuality = RTC_BUILD_QUALITY_MEDIUM;
        arguments.maxBranchingFactor = 2;
        arguments.maxLeafSize = 4;
        arguments.bvh = bvh;
        arguments.primitives = prims.data();
        arguments.primitiveCount = prims.size();
        arguments.primitiveArrayCapacity = prims.size();
        arguments.createNode = CreateNode;
        arguments.setNodeChildren = SetChildren;
        arguments.setNodeBounds = SetBounds;
        arguments.createLeaf = CreateLeaf;
        auto* root = static_cast<EmbreeNode*>(rtcBuildBVH(&arguments));
        cost = EmbreeCost(root, root->box.Area());
    }
    state.counters["sah_cost"] = cost;
    rtcReleaseBVH(bvh);
    rtcReleaseDevice(device);
}
BENCHMARK(BM_BuildEmbreeBvh)->Unit(benchmark::kMillisecond);

// The first three are smooth or even; the others are what a user's scenes hold
// besides: a few large triangles over many small ones (a stone on a table), many
// tiny ones in a few places (fine facets), long thin slivers, many triangles
// repeated at a few places or shrunk to a point, and a soup in order of x.
enum Triangles { kSphere, kSoup, kHeightField, kMixed, kClusters, kSlivers, kCoincident, kSorted };
const char* const kTriangleNames[] = {"sphere",   "soup",    "height field", "mixed sizes",
                                      "clusters", "slivers", "coincident",   "sorted soup"};

// The boxes of count triangles of the given kind.
std::vector<gem::Aabb> MakeBoxes(Triangles kind, int count)
{
    std::vector<float> vertices;
    std::vector<std::int32_t> triangles;
    if (kind == kSphere) {
        const auto mesh = gem::samples::Sphere(count, 3.0);
        vertices.assign(mesh.vertices.begin(), mesh.vertices.end());
        triangles.assign(mesh.triangles.begin(), mesh.triangles.end());
    } else if (kind != kHeightField) {
        std::uint32_t random = 7;
        auto next = [&] {
            random = random * 1664525u + 1013904223u;
            return static_cast<float>(random >> 8) / static_cast<float>(1u << 24);
        };
        // A triangle of three corners about the centre within size, or along a
        // line through it of the given length, a little off it. Without a length
        // it draws no more numbers than the soup always did.
        auto add = [&](const float centre[3], float size, float length) {
            float along[3] = {0, 0, 0};
            if (length > 0)
                for (float& a : along)
                    a = next() - 0.5f;
            for (int c = 0; c < 3; ++c) {
                const float t = length > 0 ? length * (next() - 0.5f) : 0.0f;
                for (int k = 0; k < 3; ++k)
                    vertices.push_back(centre[k] + t * along[k] + size * (next() - 0.5f));
                triangles.push_back(static_cast<std::int32_t>(vertices.size() / 3 - 1));
            }
        };
        for (int t = 0; t < count; ++t) {
            // Triangles of random places, sizes and turns in a cube.
            float centre[3] = {next() * 10, next() * 10, next() * 10}, size = 0.02f + 0.3f * next() * next();
            float length = 0;
            if (kind == kMixed && t % 1000 == 0) {
                size = 4 + 6 * next();  // one in a thousand spans much of the cube
            } else if (kind == kClusters) {
                // Eight places, the triangles thicker towards each one's middle.
                const int place = t % 8;
                for (int k = 0; k < 3; ++k) {
                    const float spread = (next() - 0.5f) * next() * next();
                    centre[k] = 1.0f + 8.0f * static_cast<float>((place >> k) & 1) + spread;
                }
                size = 0.001f + 0.004f * next();
            } else if (kind == kSlivers) {
                size = 0.002f;
                length = 1 + 4 * next();
            } else if (kind == kCoincident && t % 4 != 0) {
                // Three in four repeat one of 64 triangles or shrink to a point.
                const int k = t % 64;
                for (int c = 0; c < 3; ++c)
                    centre[c] = 0.5f + 9.0f * static_cast<float>((k * (c + 3) * 7919) % 64) / 64.0f;
                const float repeated[9] = {0, 0, 0, 0.1f, 0, 0, 0, 0.1f, 0.05f};
                for (int c = 0; c < 3; ++c) {
                    for (int a = 0; a < 3; ++a)
                        vertices.push_back(centre[a] + (t % 8 == 1 ? 0.0f : repeated[3 * c + a]));
                    triangles.push_back(static_cast<std::int32_t>(vertices.size() / 3 - 1));
                }
                continue;
            }
            add(centre, size, length);
        }
        if (kind == kSorted) {
            // The triangles in order of their first corner's x.
            std::vector<std::int32_t> byX(static_cast<size_t>(count));
            for (int t = 0; t < count; ++t)
                byX[t] = t;
            std::stable_sort(byX.begin(), byX.end(),
                             [&](std::int32_t a, std::int32_t b) { return vertices[9 * a] < vertices[9 * b]; });
            std::vector<std::int32_t> sorted;
            for (std::int32_t t : byX)
                sorted.insert(sorted.end(), {3 * t, 3 * t + 1, 3 * t + 2});
            triangles = std::move(sorted);
        }
    } else {
        // A grid of heights, two triangles per square.
        const int side = static_cast<int>(std::sqrt(count / 2.0)) + 1;
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i) {
                vertices.push_back(static_cast<float>(i));
                vertices.push_back(static_cast<float>(j));
                vertices.push_back(static_cast<float>(3 * std::sin(0.05 * i) * std::cos(0.037 * j)));
            }
        for (int j = 0; j < side && static_cast<int>(triangles.size()) < 3 * count; ++j)
            for (int i = 0; i < side && static_cast<int>(triangles.size()) < 3 * count; ++i) {
                const int a = j * (side + 1) + i;
                triangles.insert(triangles.end(), {a, a + 1, a + side + 2, a, a + side + 2, a + side + 1});
            }
        triangles.resize(std::min<size_t>(triangles.size(), 3 * static_cast<size_t>(count)));
    }
    return gem::TriangleBoxes(vertices, triangles);
}

const std::vector<gem::Aabb>& Boxes(Triangles kind, int count)
{
    static std::map<std::pair<int, int>, std::vector<gem::Aabb>> made;
    auto& boxes = made[{kind, count}];
    if (boxes.empty())
        boxes = MakeBoxes(kind, count);
    return boxes;
}

// Arguments: kind of triangles, their number, threads (1, or 0 for all).
void BinaryArgs(benchmark::internal::Benchmark* b)
{
    for (int kind = kSphere; kind <= kSorted; ++kind)
        for (int count : {100000, 1000000})
            for (int threads : {1, 0})
                b->Args({kind, count, threads});
    // A large model.
    for (int kind : {kSphere, kSoup})
        for (int threads : {1, 0})
            b->Args({kind, 4000000, threads});
}

void BM_BuildBinaryBvh(benchmark::State& state)
{
    const auto& boxes = Boxes(static_cast<Triangles>(state.range(0)), static_cast<int>(state.range(1)));
    gem::BuildSettings settings;
    if (state.range(2) == 1)
        settings.parallelGrain = 0;  // the calling thread alone
    double cost = 0;
    for (auto _ : state) {
        const auto binary = gem::BuildBinaryBvh(boxes, settings);
        state.PauseTiming();
        cost = gem::SahCost(binary);
        state.ResumeTiming();
    }
    state.SetLabel(kTriangleNames[state.range(0)]);
    state.counters["sah_cost"] = cost;
}
BENCHMARK(BM_BuildBinaryBvh)->Apply(BinaryArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Embree's binary builder on the same boxes, leaves of up to four, on one thread or
// on all; the primitives are handed to it afresh each time, as it reorders them. One
// BVH object keeps its node memory from build to build; with fresh, each build has a
// new one and touches new memory, as ours does.
void BuildEmbreeBinaryBvh(benchmark::State& state, bool fresh)
{
    const auto& boxes = Boxes(static_cast<Triangles>(state.range(0)), static_cast<int>(state.range(1)));
    RTCDevice device = rtcNewDevice(state.range(2) == 1 ? "threads=1" : nullptr);
    RTCBVH bvh = rtcNewBVH(device);
    std::vector<RTCBuildPrimitive> prims(boxes.size());
    double cost = 0;
    for (auto _ : state) {
        if (fresh) {
            rtcReleaseBVH(bvh);
            bvh = rtcNewBVH(device);
        }
        for (size_t k = 0; k < boxes.size(); ++k)
            prims[k] = {boxes[k].lo[0], boxes[k].lo[1], boxes[k].lo[2], 0,
                        boxes[k].hi[0], boxes[k].hi[1], boxes[k].hi[2], static_cast<unsigned>(k)};
        RTCBuildArguments arguments = rtcDefaultBuildArguments();
        arguments.buildQuality = RTC_BUILD_QUALITY_MEDIUM;
        arguments.maxBranchingFactor = 2;
        arguments.maxLeafSize = 4;
        arguments.bvh = bvh;
        arguments.primitives = prims.data();
        arguments.primitiveCount = prims.size();
        arguments.primitiveArrayCapacity = prims.size();
        arguments.createNode = CreateNode;
        arguments.setNodeChildren = SetChildren;
        arguments.setNodeBounds = SetBounds;
        arguments.createLeaf = CreateLeaf;
        auto* root = static_cast<EmbreeNode*>(rtcBuildBVH(&arguments));
        state.PauseTiming();
        cost = EmbreeCost(root, root->box.Area());
        state.ResumeTiming();
    }
    state.SetLabel(kTriangleNames[state.range(0)]);
    state.counters["sah_cost"] = cost;
    rtcReleaseBVH(bvh);
    rtcReleaseDevice(device);
}
void BM_BuildEmbreeBinaryBvh(benchmark::State& state) { BuildEmbreeBinaryBvh(state, false); }
void BM_BuildEmbreeBinaryBvhFresh(benchmark::State& state) { BuildEmbreeBinaryBvh(state, true); }
BENCHMARK(BM_BuildEmbreeBinaryBvhFresh)->Apply(BinaryArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildEmbreeBinaryBvh)->Apply(BinaryArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFrame(benchmark::State& state)
{
    pvxcom::Ref<IImmersionInterfaceFactory> factory(CreateInterfaceFactory());
    gem::samples::StoneScene stone;
    // A coarse stone with one inclusion, or a fine one with a row of small inclusions
    // more, whose deeper trees and many meshes the traversal walks.
    const int segments = static_cast<int>(state.range(2));
    stone.layers = {gem::samples::RoundStone(segments, 5.0, 1.6, 4.3)};
    stone.refractiveIndices = {2.419};
    const double lo[3] = {-1.5, -0.8, -1.6}, hi[3] = {-0.5, 0.4, -0.6};
    stone.inclusions = {gem::samples::Box(lo, hi)};
    for (int k = 0; segments > 48 && k < 24; ++k) {
        const double boxLo[3] = {-2.4 + 0.2 * k, 1.4 - 0.1 * k, -2.0 + 0.05 * k};
        const double boxHi[3] = {boxLo[0] + 0.15, boxLo[1] + 0.25, boxLo[2] + 0.3};
        stone.inclusions.push_back(gem::samples::Box(boxLo, boxHi));
    }
    stone.colours.assign(stone.inclusions.size(), {0.9f, 0.2f, 0.1f, 0.6f});
    auto scene = gem::samples::MakeScene(*factory, stone);
    IReprojectionsRenderer* rawRenderer = nullptr;
    factory->CreateReprojectionsRenderer(&rawRenderer);
    pvxcom::Ref<IReprojectionsRenderer> renderer(rawRenderer);
    renderer->SetScene(scene.Get());
    renderer->SetReflectionCount(3);
    RenderCamera camera = gem::samples::TopCamera(0, 0, 10, 6.0f, 4.5f, static_cast<int>(state.range(0)),
                                                  static_cast<int>(state.range(1)), 0.0f);
    // The first frame makes the context, builds the programs and uploads the scene.
    IImageWrapper* first = nullptr;
    renderer->Render(&first, &camera);
    pvxcom::Ref<IImageWrapper> firstImage(first);
    int frame = 1;
    for (auto _ : state) {
        camera.origin[0] = 0.001f * (frame++ % 1000);  // a new camera every frame: no cache
        IImageWrapper* image = nullptr;
        renderer->Render(&image, &camera);
        pvxcom::Ref<IImageWrapper> owned(image);
    }
}
BENCHMARK(BM_RenderFrame)
    ->Args({256, 256, 48})
    ->Args({1360, 1024, 48})
    ->Args({1360, 1024, 400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
